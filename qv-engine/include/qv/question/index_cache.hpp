#pragma once

#include <cstdint>
#include <memory>

#include "qv/question/capability_index.hpp"

namespace qv {

// The index of `model`, built once and shared: a process-wide cache of at
// most 64 entries keyed by the Model's address and fingerprint.
std::shared_ptr<const CapabilityIndex> capability_index(const Model& model);

// SipHash-1-3 with zero keys over the Model's id, version, form count,
// relation keys and each procedure's key, name, template and input counts.
std::uint64_t model_fingerprint(const Model& model);

}  // namespace qv
