#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "math_fonts.hpp"
#include "qv/base/json.hpp"

namespace desktop_testing {

// Every character advances half the size; the baseline lies 0.8 of the
// size below the top. Exact numbers, whatever the real fonts do.
class FakeFonts final : public desktop::FontSystem {
 public:
  desktop::LaidTextRef lay_out(std::string_view text, std::string_view family, float size,
                               std::uint32_t color) override {
    auto laid = std::make_shared<desktop::LaidText>();
    laid->text = std::string(text);
    laid->size = size;
    laid->color = color;
    std::size_t characters = 0;
    for (unsigned char c : text) characters += (c & 0xC0) != 0x80;
    laid->width = 0.5f * size * static_cast<float>(characters);
    laid->height = size;
    if (!text.empty()) laid->first_baseline = 0.8f * size;
    last_family = std::string(family);
    ++calls;
    return laid;
  }

  std::string last_family;
  int calls = 0;
};

inline qv::Json json(std::string_view text) {
  auto read = qv::json_read(text);
  if (!read) throw std::runtime_error(read.error().text());
  return std::move(read).value();
}

}  // namespace desktop_testing
