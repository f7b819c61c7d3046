/*
 * Hashes bytes to 64 bits, handed over whole or in pieces. Bytes gather little-endian into 64-bit
 * words, each full word is mixed into four state words, and finish adds the leftover bytes and the
 * length. Where the pieces are cut does not change the result, because length_ carries the
 * position in the current word between calls.
 */
#include "question/siphash.hpp"

#include <bit>

namespace qv {

namespace {

[[gnu::always_inline]] inline void sip_round(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
  v0 += v1;
  v1 = std::rotl(v1, 13);
  v1 ^= v0;
  v0 = std::rotl(v0, 32);
  v2 += v3;
  v3 = std::rotl(v3, 16);
  v3 ^= v2;
  v0 += v3;
  v3 = std::rotl(v3, 21);
  v3 ^= v0;
  v2 += v1;
  v1 = std::rotl(v1, 17);
  v1 ^= v2;
  v2 = std::rotl(v2, 32);
}

}  // namespace

void SipHash13::block(std::uint64_t m) {
  v3_ ^= m;
  sip_round(v0_, v1_, v2_, v3_);
  v0_ ^= m;
}

void SipHash13::update_byte(unsigned char byte) {
  // With length_ at 11, 11 % 8 is 3, so the byte is shifted by 24 bits.
  tail_ |= static_cast<std::uint64_t>(byte) << (8 * (length_ % 8));
  ++length_;
  if (length_ % 8 == 0) {
    block(tail_);
    tail_ = 0;
  }
}

void SipHash13::update(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size();
  // Completing the partial word first leaves tail_ empty, so the block loop can bypass it.
  while (n > 0 && length_ % 8 != 0) {
    update_byte(*p++);
    --n;
  }
  // Whole blocks on local words, so that they stay in registers.
  std::uint64_t v0 = v0_, v1 = v1_, v2 = v2_, v3 = v3_;
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t m = 0;
    for (int i = 0; i < 8; ++i) m |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    v3 ^= m;
    sip_round(v0, v1, v2, v3);
    v0 ^= m;
    length_ += 8;
  }
  v0_ = v0;
  v1_ = v1;
  v2_ = v2;
  v3_ = v3;
  for (; n > 0; --n) update_byte(*p++);
}

std::uint64_t SipHash13::finish() const {
  std::uint64_t v0 = v0_, v1 = v1_, v2 = v2_, v3 = v3_;
  // At most seven bytes wait in tail_, so the top byte is free for the length modulo 256.
  const std::uint64_t last = tail_ | (static_cast<std::uint64_t>(length_) << 56);
  v3 ^= last;
  sip_round(v0, v1, v2, v3);
  v0 ^= last;
  v2 ^= 0xff;
  sip_round(v0, v1, v2, v3);
  sip_round(v0, v1, v2, v3);
  sip_round(v0, v1, v2, v3);
  return v0 ^ v1 ^ v2 ^ v3;
}

std::uint64_t siphash13(std::string_view bytes) {
  SipHash13 hash;
  hash.update(bytes);
  return hash.finish();
}

}  // namespace qv
