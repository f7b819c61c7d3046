#pragma once

// The question index of the process's one model: each call loads the model
// first when it is not loaded yet.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "qv/question/capability_index.hpp"

namespace civil {

std::shared_ptr<const qv::CapabilityIndex> capability_index();
std::string search_capabilities(std::string_view query, std::size_t count);
std::optional<qv::FormTemplate> form_template(const qv::Json& form);

// The image of the model's index, built with the model data at build time.
std::span<const unsigned char> question_index_image();

}  // namespace civil
