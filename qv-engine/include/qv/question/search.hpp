#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "qv/solver/model_data.hpp"

namespace qv {

// The search box: a compact JSON array of at most `count` hits
// {"key","name","kind","topic","score","snippet"}, best first.
std::string search_capabilities(const Model& model, std::string_view query, std::size_t count);

}  // namespace qv
