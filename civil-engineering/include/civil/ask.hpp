#pragma once

// The question reader over the process's one model, loaded first when it is
// not loaded yet.

#include <string_view>

#include "qv/base/json.hpp"

namespace civil {

qv::Json ask(std::string_view question);

}  // namespace civil
