/*
 * Lays out a math tree to measure its box, and provides a windowless ImGui context to lay it out
 * in. The tree is validated before layout and its box is tested after it, so a caller gets either
 * a size or a text saying why there is none. The font holder takes its context first, because its
 * font system is bound to that context.
 */
#include "typeset_check.hpp"

#include <imgui.h>

#include <cmath>

#include "math_layout.hpp"
#include "qv/base/number_text.hpp"

namespace desktop {

namespace {

constexpr std::uint32_t OPAQUE_WHITE = 0xFFFFFFFFu;

ImGuiContext& new_context(ImGuiContext*& previous) {
  previous = ImGui::GetCurrentContext();
  ImGuiContext* context = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // Null names keep ImGui from reading or writing its settings and log files on disk.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.DisplaySize = ImVec2(1024, 768);
  io.DisplayFramebufferScale = ImVec2(1, 1);
  io.DeltaTime = 1.0f / 60.0f;
  install_fonts(*context);
  ImGui::NewFrame();
  ImGui::EndFrame();
  return *context;
}

}  // namespace

std::string float_text(float value) { return qv::float32_plain(value); }

qv::Result<TypesetSize, std::string> typeset_check(FontSystem& fonts, const MathNode& node, float size) {
  if (auto error = check_math_node(node)) return std::move(*error);
  const MathContext context{fonts, OPAQUE_WHITE, OPAQUE_WHITE};
  const MathBox box = layout_math_node(context, node, {size, size, true});
  // NaN <= 0 is false, so the finiteness tests must catch a NaN width.
  if (!std::isfinite(box.width) || !std::isfinite(box.ascent) || !std::isfinite(box.descent) ||
      box.width <= 0)
    return "empty or not finite: " + float_text(box.width) + " x " + float_text(box.ascent) + "+" +
           float_text(box.descent);
  return TypesetSize{box.width, box.ascent, box.descent};
}

// previous_ is declared first, so its null initialiser has run before new_context writes to it.
HeadlessFonts::HeadlessFonts()
    : context_(&new_context(previous_)), fonts_(*context_) {}

HeadlessFonts::~HeadlessFonts() {
  ImGui::DestroyContext(context_);
  ImGui::SetCurrentContext(previous_);
}

FontSystem& HeadlessFonts::fonts() {
  fonts_ = ImGuiFontSystem(*context_);
  return fonts_;
}

void HeadlessFonts::begin_frame() {
  ImGui::SetCurrentContext(context_);
  ImGui::NewFrame();
}

void HeadlessFonts::end_frame() { ImGui::Render(); }

}  // namespace desktop
