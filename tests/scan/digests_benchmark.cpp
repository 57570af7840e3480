// Our MD5 and SHA-1 (both compressions) beside OpenSSL's, over 4 KiB, 64 KiB and 8 MiB,
// in one run; a summary of the speed ratios (ours / OpenSSL's) follows the table.
// OpenSSL picks its own fastest code for this processor; run with
// OPENSSL_ia32cap=":~0x20000000" to take the SHA extensions away from it as well.
#define OPENSSL_SUPPRESS_DEPRECATED  // the low-level interface: no provider overhead
#include <benchmark/benchmark.h>
#include <openssl/md5.h>
#include <openssl/sha.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "scan/md5_digest.h"
#include "scan/sha1_digest.h"

namespace {

using namespace vorunda;

// The 8 MiB of pseudo-random bytes from a generator seeded with 1 are built on the first call and
// kept. Every benchmark therefore hashes a prefix of the same data, and each size reads from the
// same start.
const std::vector<uint8_t>& input() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> b(8u << 20);
    std::mt19937 generator(1);
    for (auto& x : b) x = uint8_t(generator());
    return b;
  }();
  return bytes;
}

void finish(benchmark::State& state) {
  // The bytes count is the iterations times the argument length, for example 1000 iterations at
  // 4096 give 4,096,000 bytes. The library turns this into the bytes_per_second counter that
  // RatioReporter reads.
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void Md5Ours(benchmark::State& state) {
  const size_t length = size_t(state.range(0));
  Md5Digest context;
  uint8_t binary[16];
  char16_t text[33];
  for (auto _ : state) {
    // One context serves every iteration, and each call also writes the 32-unit text plus its
    // terminator. OpenSSL's side produces only the binary digest.
    md5OneShot(context, length, input().data(), binary, text);
    benchmark::DoNotOptimize(binary);
  }
  finish(state);
}

void Md5OpenSsl(benchmark::State& state) {
  const size_t length = size_t(state.range(0));
  uint8_t binary[16];
  for (auto _ : state) {
    // OpenSSL's context is set up fresh in every iteration, so initialisation is timed on both
    // sides.
    MD5_CTX context;
    MD5_Init(&context);
    MD5_Update(&context, input().data(), length);
    MD5_Final(binary, &context);
    benchmark::DoNotOptimize(binary);
  }
  finish(state);
}

void sha1Ours(benchmark::State& state, Sha1CompressFunction compress) {
  const size_t length = size_t(state.range(0));
  Sha1Digest context;
  uint8_t binary[20];
  char16_t text[41];
  for (auto _ : state) {
    // Initialising with the chosen compression resets the reused context. Without it, each
    // iteration would continue the previous stream.
    context.initialise(compress);
    context.update(input().data(), length);
    context.final(binary, text);
    benchmark::DoNotOptimize(binary);
  }
  finish(state);
}

void Sha1OursShaExtensions(benchmark::State& state) {
  if (!sha1ShaExtensionsAvailable()) {
    // Error runs are skipped by ReportRuns, so this column prints n/a in the ratio summary.
    state.SkipWithError("this processor lacks the SHA extensions");
    return;
  }
  sha1Ours(state, sha1CompressShaExtensions);
}

void Sha1OursPortable(benchmark::State& state) { sha1Ours(state, sha1CompressPortable); }

void Sha1OpenSsl(benchmark::State& state) {
  const size_t length = size_t(state.range(0));
  uint8_t binary[20];
  for (auto _ : state) {
    SHA_CTX context;
    SHA1_Init(&context);
    SHA1_Update(&context, input().data(), length);
    SHA1_Final(binary, &context);
    benchmark::DoNotOptimize(binary);
  }
  finish(state);
}

// The arguments give the run names Name/4096, Name/65536 and Name/8388608. These are the keys
// printRatios looks up.
#define DIGEST_SIZES ->Arg(4 << 10)->Arg(64 << 10)->Arg(8 << 20)
BENCHMARK(Md5Ours) DIGEST_SIZES;
BENCHMARK(Md5OpenSsl) DIGEST_SIZES;
BENCHMARK(Sha1OursShaExtensions) DIGEST_SIZES;
BENCHMARK(Sha1OursPortable) DIGEST_SIZES;
BENCHMARK(Sha1OpenSsl) DIGEST_SIZES;

// Prints the table as usual and remembers each benchmark's throughput (the median when
// repetitions are asked for), for the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const auto rate = run.counters.find("bytes_per_second");
      if (rate == run.counters.end()) continue;
      // Only median aggregates and plain iteration runs are kept. Means, deviations and other
      // aggregates are dropped.
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      const bool single = run.run_type == Run::RT_Iteration;
      if (!median && !single) continue;
      const std::string name = run.run_name.str();
      // A median overrides the single repetitions of the same benchmark.
      if (median || !medians_.count(name)) throughput_[name] = rate->second.value;
      // Once a median is recorded for a name, later single runs with that name no longer replace
      // its throughput.
      if (median) medians_[name] = true;
    }
  }

  void printRatios() const {
    // medians_ is empty only when no median was reported, so the heading then says single runs.
    std::printf("\nSpeed ratios, ours / OpenSSL's (%s):\n",
                medians_.empty() ? "single runs" : "medians of the repetitions");
    if (const char* mask = std::getenv("OPENSSL_ia32cap")) {
      std::printf("  (OpenSSL's choice of code restricted by OPENSSL_ia32cap=%s)\n", mask);
    }
    // These strings must equal the DIGEST_SIZES arguments exactly, because ratio builds its keys
    // as name plus "/" plus size.
    const char* sizes[] = {"4096", "65536", "8388608"};
    const char* labels[] = {"4 KiB", "64 KiB", "8 MiB"};
    for (int i = 0; i < 3; ++i) {
      std::printf("  %-7s MD5 %s   SHA-1 SHA-extensions %s   SHA-1 portable %s\n", labels[i],
                  ratio("Md5Ours", "Md5OpenSsl", sizes[i]).c_str(),
                  ratio("Sha1OursShaExtensions", "Sha1OpenSsl", sizes[i]).c_str(),
                  ratio("Sha1OursPortable", "Sha1OpenSsl", sizes[i]).c_str());
    }
  }

 private:
  std::string ratio(const std::string& ours, const std::string& theirs,
                    const std::string& size) const {
    const auto a = throughput_.find(ours + "/" + size);
    const auto b = throughput_.find(theirs + "/" + size);
    // A missing rate on either side, or a non-positive OpenSSL rate, gives n/a instead of a
    // division.
    if (a == throughput_.end() || b == throughput_.end() || b->second <= 0) return "  n/a";
    char text[16];
    // For example, 900e6 over 600e6 bytes per second prints 1.500.
    std::snprintf(text, sizeof text, "%5.3f", a->second / b->second);
    return text;
  }

  std::map<std::string, double> throughput_;
  std::map<std::string, bool> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Arguments the library does not recognise end the program with status 1 before anything runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("SHA-extensions path %s on this processor\n",
              sha1ShaExtensionsAvailable() ? "available" : "NOT available");
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // This runs after RunSpecifiedBenchmarks has returned, so every run has already been through
  // ReportRuns.
  reporter.printRatios();
  benchmark::Shutdown();
  return 0;
}
