/*
 * Checks the shape of a math tree before layout and supplies the helpers that fill and join
 * laid-out boxes. The check picks a rule by tag, tests the arguments and descends into child
 * nodes, handing the first error straight up; an empty optional means the tree is well formed. The
 * box helpers change items in place: joining shifts each item of a child by an offset, moves it
 * into the parent and then widens the parent's ascent and descent.
 */
#include "math_tree.hpp"

#include <cmath>
#include <string_view>
#include <utility>

namespace desktop {

namespace {

using qv::Json;

// n counts the arguments without the tag, so ["f", x] is reported as "unknown node f with 1
// arguments".
std::string unknown_node(std::string_view tag, std::size_t n) {
  return "unknown node " + std::string(tag) + " with " + std::to_string(n) + " arguments";
}

std::string text_error(std::string_view tag) { return std::string(tag) + ": text"; }

std::optional<std::string> check_node(const Json& node);

std::optional<std::string> check_optional(const Json& value) {
  if (value.is_null()) return std::nullopt;
  return check_node(value);
}

std::optional<std::string> check_node(const Json& node) {
  if (!node.is_array() || node.size() == 0 || !node.items()[0].is_string())
    return "not a node: " + qv::json_write(node);
  const std::vector<Json>& e = node.items();
  const std::string& tag = e[0].as_string();
  const std::size_t n = e.size() - 1;
  // The one tag of two characters has to be matched before the length test below, which turns away
  // everything but single characters.
  if (tag == "^_") {
    if (n != 3) return unknown_node(tag, n);
    for (std::size_t k = 1; k <= 3; ++k)
      if (auto error = check_node(e[k])) return error;
    return std::nullopt;
  }
  // This also stops an empty tag, so tag[0] is a real character in the switch.
  if (tag.size() != 1) return unknown_node(tag, n);
  switch (tag[0]) {
    case 'i': case 'k': case 'n': case 'o': case 'p': case 'r': case 't':
      // The count is tested before e[1] is touched; arguments after the first are ignored.
      if (n < 1 || !e[1].is_string()) return text_error(tag);
      return std::nullopt;
    case 'g':
      if (n < 1 || !e[1].is_array()) return "g: row";
      for (const Json& child : e[1].items())
        if (auto error = check_node(child)) return error;
      return std::nullopt;
    case 's':
      if (n < 1 || !e[1].is_number()) return "s: em";
      return std::nullopt;
    case 'q':
      if (n < 1) return unknown_node(tag, n);
      if (auto error = check_node(e[1])) return error;
      // The second child is optional, and a third or later one is not looked at.
      if (n >= 2) return check_node(e[2]);
      return std::nullopt;
    case 'f':
      if (n < 2) return unknown_node(tag, n);
      if (auto error = check_node(e[1])) return error;
      return check_node(e[2]);
    case '^': case '_':
      if (n != 2) return unknown_node(tag, n);
      if (auto error = check_node(e[1])) return error;
      return check_node(e[2]);
    case 'L':
      if (n != 3) return unknown_node(tag, n);
      if (!e[1].is_string()) return text_error(tag);
      // Either of these two arguments may be null, but both must be present.
      if (auto error = check_optional(e[2])) return error;
      return check_optional(e[3]);
    case 'a':
      if (n != 2) return unknown_node(tag, n);
      if (!e[1].is_string()) return text_error(tag);
      return check_node(e[2]);
    case 'd':
      if (n != 3) return unknown_node(tag, n);
      if (!e[1].is_string() || !e[2].is_string()) return text_error(tag);
      return check_node(e[3]);
    case 'm':
      if (n < 3) return unknown_node(tag, n);
      if (!e[1].is_array()) return "m: rows";
      // Every row is known to be an array before any cell is entered, so a malformed last row is
      // reported ahead of a bad cell in the first.
      for (const Json& row : e[1].items())
        if (!row.is_array()) return "m: row";
      for (const Json& row : e[1].items())
        for (const Json& cell : row.items())
          if (auto error = check_node(cell)) return error;
      if (!e[2].is_string() || !e[3].is_string()) return text_error(tag);
      return std::nullopt;
    default:
      return unknown_node(tag, n);
  }
}

void move_point(MathPoint& p, float dx, float dy) {
  p.x += dx;
  p.y += dy;
}

}  // namespace

std::optional<std::string> check_math_node(const MathNode& node) { return check_node(node); }

void push_math_item(std::vector<MathItem>& items, MathItem item) { items.push_back(std::move(item)); }

void move_math_item(MathItem& item, float dx, float dy) {
  std::visit(
      [&](auto& it) {
        using T = std::decay_t<decltype(it)>;
        if constexpr (std::is_same_v<T, MathText>) {
          move_point(it.pos, dx, dy);
        } else if constexpr (std::is_same_v<T, MathRect>) {
          move_point(it.min, dx, dy);
          move_point(it.max, dx, dy);
        } else if constexpr (std::is_same_v<T, MathPolyline>) {
          for (MathPoint& p : it.points) move_point(p, dx, dy);
        } else {
          // Dots and rings share this branch; a new item type without a center fails to compile
          // here until it gets a branch of its own.
          move_point(it.center, dx, dy);
        }
      },
      item);
}

// With y downwards, a positive dy lowers the child: ascent 5 and descent 2 at dy 3 count as 2 and
// 5 in the parent's extent.
void append_box(MathBox& parent, MathBox child, float dx, float dy) {
  parent.items.reserve(parent.items.size() + child.items.size());
  for (MathItem& item : child.items) {
    move_math_item(item, dx, dy);
    parent.items.push_back(std::move(item));
  }
  // fmax keeps the parent's value when the child's is NaN.
  parent.ascent = std::fmax(parent.ascent, child.ascent - dy);
  parent.descent = std::fmax(parent.descent, child.descent + dy);
}

}  // namespace desktop
