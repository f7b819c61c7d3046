#pragma once

// The question index of the process's one model: each call loads the model
// first when it is not loaded yet.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "qv/question/capability_index.hpp"

namespace civil {

std::shared_ptr<const qv::CapabilityIndex> capability_index();
std::string search_capabilities(std::string_view query, std::size_t count);
std::optional<qv::FormTemplate> form_template(const qv::Json& form);

}  // namespace civil
