// Fuzz target: a feed file of arbitrary bytes, split into lines and read in the format its
// first byte picks; every row it accepts is written back as a line of each export format.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "server/signature_feeds.h"

using namespace vorunda::server;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static constexpr FeedFormat kFormats[] = {FeedFormat::Tsv, FeedFormat::Hdb,   FeedFormat::Hsb,
                                            FeedFormat::Mdb, FeedFormat::Plain, FeedFormat::Csv};
  const FeedFormat format = kFormats[data[0] % 6];
  // Half the inputs give a name, which CSV files without a name column need.
  FeedReader reader(format, (feedCarriesNames(format) || (data[0] & 0x80)) ? "" : "Fuzz.Name");
  std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  FeedLines lines(in);
  std::string line, written, why;
  size_t number = 0;
  bool tooLong = false;
  while (lines.next(line, number, tooLong)) {
    if (tooLong) continue;
    const FeedLine read = reader.read(line);
    if (read.kind == FeedLineKind::Fatal) break;
    for (const SignatureRow& row : read.rows) {
      // What a reader accepts is a row the store takes.
      if (!validSignatures(row.name, {row}, why)) __builtin_trap();
      for (FeedFormat out : {FeedFormat::Hdb, FeedFormat::Hsb, FeedFormat::Mdb, FeedFormat::Plain, FeedFormat::Csv})
        feedLine(out, row, written, why);
    }
  }
  return 0;
}
