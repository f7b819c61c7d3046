#pragma once

#include <string>
#include <string_view>

#include "qv/base/json.hpp"

namespace civil {

// The model data as embedded at build time: one line of ASCII JSON.
std::string_view model_data_json();

// The one layout of the model data text: a single line, object keys in
// ascending byte order at every level, ", " between items, ": " after keys,
// and every character outside printable ASCII escaped as \uXXXX. The build
// writes the embedded document with it, so reading that document and
// writing it again gives the same bytes.
std::string model_data_text(const qv::Json& document);

}  // namespace civil
