#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "math_fonts.hpp"
#include "qv/base/json.hpp"

// Math trees of the model document and the boxes they are laid out into.
namespace desktop {

// A JSON array: element 0 is the tag, the rest are its arguments.
using MathNode = qv::Json;

// The first error of a depth-first, left-to-right walk, none for a
// well-formed tree. Layout relies on this check: it never meets a
// structural node with too few arguments.
std::optional<std::string> check_math_node(const MathNode& node);

// Box coordinates: origin at the left end of the baseline, y downwards.
struct MathPoint {
  float x = 0;
  float y = 0;
  bool operator==(const MathPoint&) const = default;
};

struct MathText {
  LaidTextRef layout;
  MathPoint pos;  // where the laid text's top-left corner goes
};
struct MathRect {
  MathPoint min;
  MathPoint max;
};
struct MathPolyline {
  std::vector<MathPoint> points;
  float width = 0;
};
struct MathDot {
  MathPoint center;
  float radius = 0;
};
struct MathRing {
  MathPoint center;
  float radius = 0;
  float width = 0;
};

// Only text carries a colour; the painter gives the shapes the formula's.
using MathItem = std::variant<MathText, MathRect, MathPolyline, MathDot, MathRing>;

struct MathBox {
  std::vector<MathItem> items;
  float width = 0;
  float ascent = 0;
  float descent = 0;
  // Only an identifier of exactly one character: scripts and accents
  // follow the slant of an italic letter.
  bool single_glyph = false;
};

struct MathStyle {
  float size = 0;
  float base_size = 0;  // the formula's size; nothing shrinks below half of it
  bool display = false;
};

// Colours are ImGui's packed 32-bit RGBA (IM_COL32).
struct MathContext {
  FontSystem& fonts;
  std::uint32_t color = 0;
  std::uint32_t prose_color = 0;
};

void push_math_item(std::vector<MathItem>& items, MathItem item);
void move_math_item(MathItem& item, float dx, float dy);
// Moves the child's items into the parent and widens its extent; the
// parent's width is the caller's business.
void append_box(MathBox& parent, MathBox child, float dx, float dy);

}  // namespace desktop
