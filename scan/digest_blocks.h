// The 64-byte block buffering that MD5 and SHA-1 share. Bytes wait in one block until it
// is whole; whole blocks of the input are compressed where they lie, in one call, so a
// compression keeps its chaining value in registers from block to block. The padding ends
// the message with 0x80, zeros and an eight-byte length field. The byte counter is 32 bits
// wide and wraps, so the length field carries only the lower 32 bits of the bit count (the
// form the lookup service knows; see md5_digest.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vorunda {

class DigestBlocks {
 public:
  void clear() {
    byteCount_ = 0;
    fill_ = 0;
  }

  // Consumes `length` bytes; compress(blocks, count) takes `count` whole 64-byte blocks.
  // A length of 0 does nothing (bytes may then be null).
  template <typename Compress>
  void feed(const uint8_t* bytes, size_t length, Compress&& compress) {
    if (length == 0) return;
    // Bytes left over from an earlier feed complete the waiting block first.
    if (fill_ != 0) {
      size_t take = 64u - fill_;
      if (take > length) take = length;
      std::memcpy(block_ + fill_, bytes, take);
      fill_ = uint8_t(fill_ + take);
      bytes += take;
      length -= take;
      if (fill_ < 64) return;
      compress(static_cast<const uint8_t*>(block_), size_t(1));
      byteCount_ += 64;
      fill_ = 0;
    }
    const size_t wholeBlocks = length / 64;
    if (wholeBlocks != 0) {
      compress(bytes, wholeBlocks);
      byteCount_ += uint32_t(wholeBlocks * 64);  // modulo 2^32
      bytes += wholeBlocks * 64;
      length -= wholeBlocks * 64;
    }
    if (length != 0) {
      std::memcpy(block_, bytes, length);
      fill_ = uint8_t(length);
    }
  }

  // Pads the waiting bytes and compresses the last block or two. writeLength(field,
  // bitCount) fills the eight-byte length field in the digest's byte order.
  template <typename Compress, typename WriteLength>
  void finish(Compress&& compress, WriteLength&& writeLength) {
    byteCount_ += fill_;
    const uint32_t bitCount = byteCount_ * 8u;  // modulo 2^32
    block_[fill_++] = 0x80;
    if (fill_ > 56) {
      std::memset(block_ + fill_, 0, 64u - fill_);
      compress(static_cast<const uint8_t*>(block_), size_t(1));
      fill_ = 0;
    }
    std::memset(block_ + fill_, 0, 56u - fill_);
    writeLength(block_ + 56, bitCount);
    compress(static_cast<const uint8_t*>(block_), size_t(1));
    fill_ = 0;
  }

 private:
  uint32_t byteCount_ = 0;  // wraps at 2^32
  uint8_t block_[64] = {};
  uint8_t fill_ = 0;  // bytes waiting in block_, 0 to 63
};

}  // namespace vorunda
