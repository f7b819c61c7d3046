#pragma once

// The one model of the process: the embedded model data, loaded once, with
// the native hook installed. After loading it never changes, so every thread
// reads it without a lock.

#include <string_view>

#include "qv/solver/model_data.hpp"

namespace civil {

// Loads the model unless it is loaded already; concurrent callers wait for
// the one load. A load failure (impossible with the bundled data) throws
// std::logic_error "the bundled model data is valid: \"<loader text>\"" out
// of this call, stores nothing, and a later call tries again.
void ensure_model_loaded();

// The loaded model; the same reference on every call.
const qv::Model& shared_model();

// One load of a model data text with the hook installed, or the exception
// above. The one-time initialiser calls it with the embedded text.
qv::Model load_model_data(std::string_view text);

}  // namespace civil
