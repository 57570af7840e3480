// MD5 and SHA-1 against OpenSSL's libcrypto: every short length, random pieces, context
// reuse, both SHA-1 compressions, and the 32-bit length field from 512 MiB on. Native only.
#define OPENSSL_SUPPRESS_DEPRECATED  // the low-level MD5/SHA1 interface reaches the bit count
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/md5.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "utils/text.h"
#include "scan/md5_digest.h"
#include "scan/sha1_digest.h"

#if defined(__SANITIZE_ADDRESS__)
#define VORUNDA_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORUNDA_UNDER_SANITIZER 1
#endif
#endif

namespace vorunda {
namespace {

// Hex text written here, independently of hexDigest.
std::string hexOf(const uint8_t* bytes, size_t length) {
  std::string text;
  char pair[3];
  for (size_t i = 0; i < length; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
    text += pair;
  }
  return text;
}

std::string opensslHex(const EVP_MD* type, const uint8_t* data, size_t length) {
  uint8_t digest[EVP_MAX_MD_SIZE];
  unsigned size = 0;
  EXPECT_EQ(EVP_Digest(data, length, digest, &size, type, nullptr), 1);
  return hexOf(digest, size);
}

std::vector<uint8_t> randomBytes(size_t length, uint32_t seed) {
  std::mt19937 generator(seed);
  std::vector<uint8_t> bytes(length);
  for (auto& b : bytes) b = uint8_t(generator());
  return bytes;
}

// Our digest of data fed in the given pieces, as binary hex and as its own text; both
// must agree with the expected hex.
struct Ours {
  std::string binaryHex;
  std::string text;
};

Ours ourMd5(Md5Digest& context, const uint8_t* data, const std::vector<size_t>& pieces) {
  uint8_t binary[16];
  char16_t text[33];
  context.initialise();
  for (size_t piece : pieces) {
    if (piece != 0) context.update(data, piece);
    data += piece;
  }
  context.final(binary, text);
  return {hexOf(binary, 16), toUtf8(text)};
}

struct Sha1Path {
  const char* name;
  Sha1CompressFunction compress;
};

// The SHA-1 compressions this processor can run.
std::vector<Sha1Path> sha1Paths() {
  std::vector<Sha1Path> paths = {{"portable", sha1CompressPortable}};
  if (sha1ShaExtensionsAvailable()) {
    paths.push_back({"SHA extensions", sha1CompressShaExtensions});
  } else {
    std::printf("note: this processor lacks the SHA extensions; only the portable SHA-1 path "
                "is compared with OpenSSL\n");
  }
  return paths;
}

Ours ourSha1(Sha1Digest& context, const uint8_t* data, const std::vector<size_t>& pieces,
             Sha1CompressFunction compress) {
  uint8_t binary[20];
  char16_t text[41];
  context.initialise(compress);
  for (size_t piece : pieces) {
    if (piece != 0) context.update(data, piece);
    data += piece;
  }
  context.final(binary, text);
  return {hexOf(binary, 20), toUtf8(text)};
}

TEST(DigestsAgainstOpenSsl, EveryLengthUpTo200) {
  const std::vector<uint8_t> input = randomBytes(200, 1);
  const std::vector<Sha1Path> paths = sha1Paths();
  Md5Digest md5;  // one context for all lengths: each is a reinitialisation
  Sha1Digest sha1;
  for (size_t length = 0; length <= 200; ++length) {
    SCOPED_TRACE("length " + std::to_string(length));
    const std::string md5Expected = opensslHex(EVP_md5(), input.data(), length);
    const std::string sha1Expected = opensslHex(EVP_sha1(), input.data(), length);
    const Ours md5Result = ourMd5(md5, input.data(), {length});
    EXPECT_EQ(md5Result.binaryHex, md5Expected);
    EXPECT_EQ(md5Result.text, md5Expected);
    for (const Sha1Path& path : paths) {
      const Ours sha1Result = ourSha1(sha1, input.data(), {length}, path.compress);
      EXPECT_EQ(sha1Result.binaryHex, sha1Expected) << path.name;
      EXPECT_EQ(sha1Result.text, sha1Expected) << path.name;
    }
  }
}

TEST(DigestsAgainstOpenSsl, RandomPiecesOfRandomInputs) {
  const std::vector<Sha1Path> paths = sha1Paths();
  std::mt19937 generator(2024);
  Md5Digest md5;
  Sha1Digest sha1;
  for (int trial = 0; trial < 300; ++trial) {
    const size_t length = generator() % 5000;
    const std::vector<uint8_t> input = randomBytes(length, uint32_t(trial));
    std::vector<size_t> pieces;
    // Small pieces in some trials, block-sized and larger in others.
    const size_t largest = trial % 3 == 0 ? 8 : trial % 3 == 1 ? 130 : 2000;
    for (size_t left = length; left > 0;) {
      const size_t piece = std::min(left, size_t(1 + generator() % largest));
      pieces.push_back(piece);
      left -= piece;
    }
    SCOPED_TRACE("trial " + std::to_string(trial) + ", length " + std::to_string(length) +
                 ", " + std::to_string(pieces.size()) + " pieces");
    const std::string md5Expected = opensslHex(EVP_md5(), input.data(), length);
    const std::string sha1Expected = opensslHex(EVP_sha1(), input.data(), length);
    const Ours md5Result = ourMd5(md5, input.data(), pieces);
    EXPECT_EQ(md5Result.binaryHex, md5Expected);
    EXPECT_EQ(md5Result.text, md5Expected);
    for (const Sha1Path& path : paths) {
      const Ours sha1Result = ourSha1(sha1, input.data(), pieces, path.compress);
      EXPECT_EQ(sha1Result.binaryHex, sha1Expected) << path.name;
      EXPECT_EQ(sha1Result.text, sha1Expected) << path.name;
    }
  }
}

// Each compression, called directly, against OpenSSL's block transform from random
// chaining values, one block per call and several blocks in one call.
TEST(DigestsAgainstOpenSsl, BothSha1CompressionsMatchTheBlockTransform) {
  const std::vector<Sha1Path> paths = sha1Paths();
  std::mt19937 generator(9);
  const std::vector<uint8_t> blocks = randomBytes(8 * 64, 4);
  for (const Sha1Path& path : paths) {
    for (size_t count = 1; count <= 8; ++count) {
      for (int trial = 0; trial < 25; ++trial) {
        SHA_CTX reference;
        SHA1_Init(&reference);
        uint32_t ours[5];
        for (int i = 0; i < 5; ++i) ours[i] = uint32_t(generator());
        reference.h0 = ours[0];
        reference.h1 = ours[1];
        reference.h2 = ours[2];
        reference.h3 = ours[3];
        reference.h4 = ours[4];
        for (size_t n = 0; n < count; ++n) SHA1_Transform(&reference, blocks.data() + 64 * n);
        path.compress(ours, blocks.data(), count);
        const uint32_t expected[5] = {reference.h0, reference.h1, reference.h2, reference.h3,
                                      reference.h4};
        for (int i = 0; i < 5; ++i) {
          EXPECT_EQ(ours[i], expected[i])
              << path.name << ", " << count << " blocks, trial " << trial << ", word " << i;
        }
      }
    }
  }
}

// What our 32-bit byte counter implies for the padding: the length field holds
// (8 × length) mod 2^32 in its lower word and 0 in its upper word. OpenSSL keeps the bit
// count in two words, Nl (lower) and Nh (upper), and writes both into the padding, so
// clearing Nh before finalising gives exactly that padding. For our result we assert:
// equal to OpenSSL's digest with Nh cleared, and different from the published digest of
// the same bytes (the deviation shows at 2^29 bytes, where 8 × length is 2^32).
template <typename Ctx>
void expectThirtyTwoBitLengthField(Ctx reference, int (*finalise)(unsigned char*, Ctx*),
                                   size_t digestSize, const Ours& ours, const char* what) {
  Ctx published = reference;
  uint8_t publishedDigest[20];
  finalise(publishedDigest, &published);
  reference.Nh = 0;
  uint8_t expectedDigest[20];
  finalise(expectedDigest, &reference);
  const std::string expected = hexOf(expectedDigest, digestSize);
  EXPECT_EQ(ours.binaryHex, expected) << what;
  EXPECT_EQ(ours.text, expected) << what;
  EXPECT_NE(ours.binaryHex, hexOf(publishedDigest, digestSize)) << what;
}

TEST(DigestsAgainstOpenSsl, LengthFieldKeepsOnly32BitsFrom512MiB) {
#if defined(VORUNDA_UNDER_SANITIZER)
  GTEST_SKIP() << "feeds 512 MiB through our MD5 and SHA-1, which run at about 5 MB/s "
                  "unoptimised under the sanitizers (minutes); the native build runs it";
#endif
  // One stream of 2^29 + 1,000,003 bytes (so the end leaves a partial block), fed in
  // pieces of varied sizes and offsets; at exactly 2^29 bytes every context is copied
  // and the copies finalised, so one pass checks both lengths.
  constexpr uint64_t kThreshold = uint64_t(1) << 29;
  constexpr uint64_t kTotal = kThreshold + 1000003;
  const size_t pieceSizes[] = {(1u << 20) + 61, 4093, 65536, 1, 777777, 63, (1u << 20)};
  const std::vector<uint8_t> source = randomBytes((1u << 20) + 61 + 64, 29);

  Md5Digest md5;
  Sha1Digest sha1;
  md5.initialise();
  sha1.initialise();
  MD5_CTX md5Reference;
  SHA_CTX sha1Reference;
  MD5_Init(&md5Reference);
  SHA1_Init(&sha1Reference);

  auto check = [&](Md5Digest md5Copy, Sha1Digest sha1Copy, const char* what) {
    uint8_t binary[20];
    char16_t text[41];
    md5Copy.final(binary, text);
    const Ours md5Result{hexOf(binary, 16), toUtf8(text)};
    sha1Copy.final(binary, text);
    const Ours sha1Result{hexOf(binary, 20), toUtf8(text)};
    expectThirtyTwoBitLengthField<MD5_CTX>(md5Reference, MD5_Final, 16, md5Result, what);
    expectThirtyTwoBitLengthField<SHA_CTX>(sha1Reference, SHA1_Final, 20, sha1Result, what);
  };

  uint64_t fed = 0;
  bool thresholdChecked = false;
  for (size_t i = 0; fed < kTotal; ++i) {
    uint64_t piece = std::min<uint64_t>(pieceSizes[i % std::size(pieceSizes)], kTotal - fed);
    if (fed < kThreshold) piece = std::min<uint64_t>(piece, kThreshold - fed);
    const uint8_t* data = source.data() + (i * 37) % 64;
    md5.update(data, size_t(piece));
    sha1.update(data, size_t(piece));
    MD5_Update(&md5Reference, data, size_t(piece));
    SHA1_Update(&sha1Reference, data, size_t(piece));
    fed += piece;
    if (fed == kThreshold) {
      check(md5, sha1, "at 2^29 bytes");
      thresholdChecked = true;
    }
  }
  EXPECT_TRUE(thresholdChecked);
  check(md5, sha1, "at 2^29 + 1000003 bytes");
}

}  // namespace
}  // namespace vorunda
