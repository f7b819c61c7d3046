#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "qv/question/capability_index.hpp"

namespace qv {

// The index of `model`, built once and shared: a process-wide cache of at
// most 64 entries keyed by the Model's address and fingerprint.
std::shared_ptr<const CapabilityIndex> capability_index(const Model& model);

// The image of `model`'s index made at build time (write_index_image): the
// first capability_index call for `model` loads it instead of building the
// index, unless it is not an image of this Model. The image is found by the
// Model's address, so it suits a Model that lives as long as the process;
// the bytes must live as long.
void register_index_image(const Model& model, std::span<const unsigned char> image);

// SipHash-1-3 with zero keys over the Model's id, version, form count,
// relation keys and each procedure's key, name, template and input counts.
std::uint64_t model_fingerprint(const Model& model);

}  // namespace qv
