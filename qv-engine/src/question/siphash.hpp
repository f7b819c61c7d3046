#pragma once

#include <cstdint>
#include <string_view>

namespace qv {

// SipHash-1-3 (one round per block, three to finish) with both keys zero.
std::uint64_t siphash13(std::string_view bytes);

}  // namespace qv
