#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "qv/question/capability_index.hpp"

// The capability index as bytes, so that a program can embed the index of
// its model at build time and load it at start instead of building it. The
// bytes are canonical: hashed sets and maps are written in key order, so an
// index and its loaded copy write the same bytes.
namespace qv {

// The image of `index`, marked with the fingerprint of its Model
// (model_fingerprint).
std::string write_index_image(const CapabilityIndex& index, std::uint64_t fingerprint);

// The index of an image, or nothing when the bytes are not a whole image
// marked with `fingerprint`.
std::optional<CapabilityIndex> read_index_image(std::span<const unsigned char> bytes, std::uint64_t fingerprint);

}  // namespace qv
