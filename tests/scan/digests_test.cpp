// MD5 and SHA-1 against published test vectors, fed whole and in pieces, with context
// reuse, the digest text, and both SHA-1 compressions. Runs natively and under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "utils/text.h"
#include "scan/hex_digest.h"
#include "scan/md5_digest.h"
#include "scan/sha1_digest.h"

namespace vorunda {
namespace {

const uint8_t* bytesOf(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

std::string md5Text(const std::string& message) {
  Md5Digest context;
  uint8_t binary[16];
  char16_t text[33];
  md5OneShot(context, message.size(), bytesOf(message), binary, text);
  return toUtf8(text);
}

std::string sha1Text(const std::string& message, Sha1CompressFunction compress) {
  Sha1Digest context;
  uint8_t binary[20];
  char16_t text[41];
  context.initialise(compress);
  if (!message.empty()) context.update(bytesOf(message), message.size());
  context.final(binary, text);
  return toUtf8(text);
}

std::vector<uint8_t> randomBytes(size_t length, uint32_t seed) {
  std::mt19937 generator(seed);
  std::vector<uint8_t> bytes(length);
  for (auto& b : bytes) b = uint8_t(generator());
  return bytes;
}

// The SHA-1 compressions this processor can run, each through the whole digest.
struct Sha1Path {
  const char* name;
  Sha1CompressFunction compress;
};

std::vector<Sha1Path> sha1Paths() {
  std::vector<Sha1Path> paths = {{"portable", sha1CompressPortable}};
  if (sha1ShaExtensionsAvailable()) paths.push_back({"SHA extensions", sha1CompressShaExtensions});
  return paths;
}

struct Vector {
  std::string message;
  const char* expected;
};

TEST(Md5Digest, PublishedVectors) {
  const Vector vectors[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      // 62 bytes: the padding spills into a second block.
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
      {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
  };
  for (const auto& v : vectors) {
    SCOPED_TRACE(v.message.substr(0, 80));
    EXPECT_EQ(md5Text(v.message), v.expected);
  }
}

TEST(Sha1Digest, PublishedVectors) {
  const Vector vectors[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      // 56 bytes: the padding spills into a second block.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {"The quick brown fox jumps over the lazy dog", "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const Sha1Path& path : sha1Paths()) {
    for (const auto& v : vectors) {
      SCOPED_TRACE(std::string(path.name) + ": " + v.message.substr(0, 80));
      EXPECT_EQ(sha1Text(v.message, path.compress), v.expected);
    }
  }
  // The context's own choice.
  Sha1Digest context;
  uint8_t binary[20];
  char16_t text[41];
  context.initialise();
  context.update(bytesOf("abc"), 3);
  context.final(binary, text);
  EXPECT_EQ(toUtf8(text), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

// Lengths where the padding fits one final block or spills into a second; the values
// were computed with the openssl command-line tool over runs of 'a'.
TEST(Digests, PaddingAtBlockBoundaries) {
  struct Case {
    size_t length;
    const char* md5;
    const char* sha1;
  };
  const Case cases[] = {
      {55, "ef1772b6dff9a122358552954ad0df65", "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
      {56, "3b0c8ac703f828b04c6c197006d17218", "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
      {63, "b06521f39153d618550606be297466d5", "03f09f5b158a7a8cdad920bddc29b81c18a551f5"},
      {64, "014842d480b571495a4a0363793f7367", "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
      {65, "c743a45e0d2e6a95cb859adae0248435", "11655326c708d70319be2610e8a57d9a5b959d3b"},
      {119, "8a7bd0732ed6a28ce75f6dabc90e1613", "ee971065aaa017e0632a8ca6c77bb3bf8b1dfc56"},
      {120, "5f61c0ccad4cac44c75ff505e1f1e537", "f34c1488385346a55709ba056ddd08280dd4c6d6"},
      {128, "e510683b3f5ffe4093d021808bc6ff70", "ad5b3fdbcb526778c2839d2f151ea753995e26a0"},
  };
  for (const Case& c : cases) {
    const std::string message(c.length, 'a');
    SCOPED_TRACE("length " + std::to_string(c.length));
    EXPECT_EQ(md5Text(message), c.md5);
    for (const Sha1Path& path : sha1Paths()) {
      EXPECT_EQ(sha1Text(message, path.compress), c.sha1) << path.name;
    }
  }
}

// The binary digest and the text agree, and the text is terminated right after 32 or 40
// units without touching what follows.
TEST(Digests, BinaryAndTextAgree) {
  const std::string message = "abc";
  Md5Digest md5;
  uint8_t md5Binary[16];
  char16_t md5Buffer[40];
  std::fill(std::begin(md5Buffer), std::end(md5Buffer), u'#');
  md5OneShot(md5, message.size(), bytesOf(message), md5Binary, md5Buffer);
  const uint8_t md5Expected[16] = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                                   0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};
  EXPECT_EQ(std::memcmp(md5Binary, md5Expected, 16), 0);
  EXPECT_EQ(md5Buffer[32], 0);
  EXPECT_EQ(md5Buffer[33], u'#');

  Sha1Digest sha1;
  uint8_t sha1Binary[20];
  char16_t sha1Buffer[48];
  std::fill(std::begin(sha1Buffer), std::end(sha1Buffer), u'#');
  sha1.initialise();
  sha1.update(bytesOf(message), message.size());
  sha1.final(sha1Binary, sha1Buffer);
  const uint8_t sha1Expected[20] = {0xa9, 0x99, 0x3e, 0x36, 0x47, 0x06, 0x81, 0x6a, 0xba, 0x3e,
                                    0x25, 0x71, 0x78, 0x50, 0xc2, 0x6c, 0x9c, 0xd0, 0xd8, 0x9d};
  EXPECT_EQ(std::memcmp(sha1Binary, sha1Expected, 20), 0);
  EXPECT_EQ(sha1Buffer[40], 0);
  EXPECT_EQ(sha1Buffer[41], u'#');
}

TEST(HexDigest, LowerCaseTwoUnitsPerByteTerminated) {
  const uint8_t bytes[] = {0x00, 0x0f, 0xa0, 0xff, 0x5c, 0xe9};
  char16_t text[16];
  std::fill(std::begin(text), std::end(text), u'#');
  hexDigest(bytes, sizeof bytes, text);
  EXPECT_EQ(std::u16string(text), u"000fa0ff5ce9");
  EXPECT_EQ(text[13], u'#');
  hexDigest(bytes, 0, text);
  EXPECT_EQ(text[0], 0);
}

// Pieces of every size around the block length, and random ones, give the digest of the
// whole; the input crosses block boundaries at every offset.
TEST(Digests, PiecesGiveTheDigestOfTheWhole) {
  const std::vector<uint8_t> input = randomBytes(3000, 7);
  uint8_t wholeMd5[16], wholeSha1[20], binaryMd5[16], binarySha1[20];
  char16_t wholeMd5Text[33], wholeSha1Text[41], md5Text[33], sha1Text[41];
  Md5Digest md5;
  Sha1Digest sha1;
  md5OneShot(md5, input.size(), input.data(), wholeMd5, wholeMd5Text);
  sha1.initialise();
  sha1.update(input.data(), input.size());
  sha1.final(wholeSha1, wholeSha1Text);

  std::mt19937 generator(11);
  const size_t fixedSizes[] = {1, 2, 3, 7, 55, 56, 63, 64, 65, 127, 128, 129, 1000};
  for (size_t round = 0; round < 40; ++round) {
    const bool fixed = round < std::size(fixedSizes);
    SCOPED_TRACE(fixed ? "pieces of " + std::to_string(fixedSizes[round]) : "random pieces");
    md5.initialise();
    sha1.initialise();
    size_t offset = 0;
    while (offset < input.size()) {
      size_t piece = fixed ? fixedSizes[round] : 1 + generator() % 200;
      piece = std::min(piece, input.size() - offset);
      md5.update(input.data() + offset, piece);
      sha1.update(input.data() + offset, piece);
      md5.update(nullptr, 0);  // an empty update changes nothing, even mid-block
      sha1.update(nullptr, 0);
      offset += piece;
    }
    md5.final(binaryMd5, md5Text);
    sha1.final(binarySha1, sha1Text);
    EXPECT_EQ(std::memcmp(binaryMd5, wholeMd5, 16), 0);
    EXPECT_EQ(std::memcmp(binarySha1, wholeSha1, 20), 0);
    EXPECT_EQ(std::u16string(md5Text), std::u16string(wholeMd5Text));
    EXPECT_EQ(std::u16string(sha1Text), std::u16string(wholeSha1Text));
  }
}

// A context that has digested other data, or was left in the middle of a block, gives
// after initialisation the same digest as a fresh one.
TEST(Digests, ReinitialisedContextEqualsFreshOne) {
  const std::string first(100, 'x');
  const std::string second = "message digest";
  Md5Digest md5;
  Sha1Digest sha1;
  uint8_t binary[20];
  char16_t text[41];

  md5OneShot(md5, first.size(), bytesOf(first), binary, text);
  md5OneShot(md5, second.size(), bytesOf(second), binary, text);
  EXPECT_EQ(toUtf8(text), "f96b697d7cb7938d525a2f31aaf161d0");
  md5.initialise();
  md5.update(bytesOf(first), 37);  // abandoned mid-block
  md5OneShot(md5, second.size(), bytesOf(second), binary, text);
  EXPECT_EQ(toUtf8(text), "f96b697d7cb7938d525a2f31aaf161d0");
  md5OneShot(md5, 0, nullptr, binary, text);
  EXPECT_EQ(toUtf8(text), "d41d8cd98f00b204e9800998ecf8427e");

  sha1.initialise();
  sha1.update(bytesOf(first), first.size());
  sha1.final(binary, text);
  sha1.initialise();
  sha1.update(bytesOf(first), 37);  // abandoned mid-block
  sha1.initialise();
  sha1.update(bytesOf("abc"), 3);
  sha1.final(binary, text);
  EXPECT_EQ(toUtf8(text), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

// The single padded block of "abc" compressed from the initial chaining value.
void expectAbcFromCompression(Sha1CompressFunction compress) {
  uint8_t block[64] = {'a', 'b', 'c', 0x80};
  block[63] = 24;  // bit count
  uint32_t state[5] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};
  compress(state, block, 1);
  const uint32_t expected[5] = {0xa9993e36, 0x4706816a, 0xba3e2571, 0x7850c26c, 0x9cd0d89d};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(state[i], expected[i]) << "word " << i;
}

TEST(Sha1Compression, PortablePathKnownAnswer) { expectAbcFromCompression(sha1CompressPortable); }

TEST(Sha1Compression, ShaExtensionsPathMatchesPortable) {
  if (!sha1ShaExtensionsAvailable()) {
    GTEST_SKIP() << "this processor lacks the SHA extensions (or SSSE3/SSE4.1); the "
                    "SHA-extensions path cannot run here";
  }
  expectAbcFromCompression(sha1CompressShaExtensions);
  // Random chaining values and runs of one to five blocks: the state carried from block
  // to block inside one call must match block-by-block portable compression.
  std::mt19937 generator(3);
  const std::vector<uint8_t> blocks = randomBytes(5 * 64, 5);
  for (size_t count = 1; count <= 5; ++count) {
    for (int trial = 0; trial < 20; ++trial) {
      uint32_t portable[5], extensions[5];
      for (int i = 0; i < 5; ++i) portable[i] = extensions[i] = uint32_t(generator());
      for (size_t n = 0; n < count; ++n) sha1CompressPortable(portable, blocks.data() + 64 * n, 1);
      sha1CompressShaExtensions(extensions, blocks.data(), count);
      for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(extensions[i], portable[i]) << count << " blocks, trial " << trial << ", word " << i;
      }
    }
  }
}

#if defined(__linux__) && (defined(__x86_64__) || defined(__i386__))
// The run-time check agrees with the processor flags the kernel reports.
TEST(Sha1Compression, ShaExtensionsDetectedAsTheKernelReports) {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line) && line.rfind("flags", 0) != 0) {
  }
  ASSERT_EQ(line.rfind("flags", 0), 0u) << "no flags line in /proc/cpuinfo";
  std::istringstream words(line.substr(line.find(':') + 1));
  std::set<std::string> flags{std::istream_iterator<std::string>(words),
                              std::istream_iterator<std::string>()};
  const bool expected = flags.count("sha_ni") && flags.count("ssse3") && flags.count("sse4_1");
  EXPECT_EQ(sha1ShaExtensionsAvailable(), expected);
}
#endif

}  // namespace
}  // namespace vorunda
