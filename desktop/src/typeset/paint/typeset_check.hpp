#pragma once

#include <string>
#include <string_view>

#include "fonts.hpp"
#include "math_tree.hpp"
#include "qv/base/result.hpp"

struct ImGuiContext;

namespace desktop {

struct TypesetSize {
  float width = 0;
  float ascent = 0;
  float descent = 0;
};

// The self-test's check of one tree: validated, laid out in display style,
// and failed when the box is empty or not finite.
qv::Result<TypesetSize, std::string> typeset_check(FontSystem& fonts, const MathNode& node, float size);

// The shortest decimal that reads back as the same float, positional:
// "0", "10.8", "-0", "NaN", "inf", "-inf".
std::string float_text(float value);

// A windowless ImGui context with the program's fonts installed at one pixel
// per point and one empty frame run, for the self-test, the tests and
// tools/qv-typeset. It is the current context while it lives.
class HeadlessFonts {
 public:
  HeadlessFonts();
  ~HeadlessFonts();
  HeadlessFonts(const HeadlessFonts&) = delete;
  HeadlessFonts& operator=(const HeadlessFonts&) = delete;

  ImGuiContext& context() { return *context_; }
  // Taken afresh on every call: a new install replaces the atlas's fonts.
  FontSystem& fonts();
  // A frame with empty input, for drawing into a window in tests.
  void begin_frame();
  void end_frame();

 private:
  ImGuiContext* previous_ = nullptr;
  ImGuiContext* context_ = nullptr;
  ImGuiFontSystem fonts_;
};

}  // namespace desktop
