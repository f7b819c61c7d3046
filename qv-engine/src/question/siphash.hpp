#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qv {

// SipHash-1-3 (one round per block, three to finish) with both keys zero,
// fed piece by piece.
class SipHash13 {
 public:
  void update(std::string_view bytes);
  void update_byte(unsigned char byte);
  std::uint64_t finish() const;

 private:
  void block(std::uint64_t m);

  // The initial words "somepseudorandomlygeneratedbytes" xor zero keys.
  std::uint64_t v0_ = 0x736f6d6570736575ULL;
  std::uint64_t v1_ = 0x646f72616e646f6dULL;
  std::uint64_t v2_ = 0x6c7967656e657261ULL;
  std::uint64_t v3_ = 0x7465646279746573ULL;
  std::uint64_t tail_ = 0;  // bytes not yet in a block, little-endian
  std::size_t length_ = 0;
};

std::uint64_t siphash13(std::string_view bytes);

}  // namespace qv
