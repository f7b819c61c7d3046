/*
 * Plans how formulas, conditions and plain equation labels fit a given width, and paints the plans
 * into the current ImGui window. Planning needs only a font system and yields boxes with their
 * allotted size; painting reserves that size as an ImGui item and then sends the items to a
 * painter. The painter is an interface with two forms here, one drawing to an ImGui draw list and
 * one recording the calls as shapes. A formula whose tree is absent or malformed is shown as
 * wrapped rich text instead, a condition as plain text.
 */
#include "math_paint.hpp"

#include <imgui.h>

#include <cmath>
#include <utility>

#include "fonts.hpp"
#include "math_layout.hpp"
#include "qv/base/number_text.hpp"

namespace desktop {

namespace {

using qv::Json;

// The least factor a formula line is shrunk by; whatever is still too wide after that is cut off
// by the clip rectangle.
constexpr float LEAST_SHRINK = 0.7f;
constexpr float BREAK_THRESHOLD = 0.99f;
constexpr float LINE_MARGIN = 2.0f;
// Lower bound of the font size when a condition is shrunk to fit.
constexpr float CONDITION_LEAST_SIZE = 11.625f;
constexpr float CONDITION_MARGIN = 1.0f;
// Ink may reach this far beyond the allotted rectangle before it is clipped.
constexpr float CLIP_MARGIN = 2.0f;
constexpr float RICH_NORMAL_SIZE = 20.0f;
constexpr float RICH_SCRIPT_SIZE = 13.2f;

ImVec2 im(MathPoint p) { return {p.x, p.y}; }

MathNode row_node(std::vector<Json> children) { return make_row_node(std::move(children)); }

// One em wide, so it takes up exactly the font size that plan_formula adds for it when joining
// pieces.
MathNode break_space() {
  Json space = Json::array();
  space.push_back("s");
  space.push_back(Json::number("1.0"));
  return space;
}

// A space node of at least the threshold is where a line may break.
bool is_break_space(const Json& node) {
  if (!node.is_array() || node.size() < 2 || !node.items()[0].is_string() || node.items()[0].as_string() != "s")
    return false;
  const Json& em = node.items()[1];
  if (!em.is_number()) return false;
  const std::optional<double> value = qv::parse_double(em.number_text());
  // The width is in em: 0.5 is ordinary spacing, 1 or 2 is a break. A number that does not parse
  // is no break either.
  return value && *value >= BREAK_THRESHOLD;
}

// The pieces between the quad spaces of a top-level row; a space before
// anything was collected stays in the piece.
std::vector<MathNode> formula_pieces(const MathNode& tree) {
  // Anything but a row has no top-level spaces to break at and stays in one piece.
  const bool row = tree.is_array() && tree.size() > 0 && tree.items()[0].is_string() &&
                   tree.items()[0].as_string() == "g";
  if (!row) return {tree};
  std::vector<MathNode> pieces;
  std::vector<Json> current;
  if (tree.size() > 1 && tree.items()[1].is_array()) {
    for (const Json& child : tree.items()[1].items()) {
      // The space that ends a piece is dropped. For a, space, space, b the first space closes the
      // piece with a, and the second is kept at the start of the piece with b.
      if (is_break_space(child) && !current.empty()) {
        pieces.push_back(row_node(std::move(current)));
        current.clear();
        continue;
      }
      current.push_back(child);
    }
  }
  if (!current.empty()) pieces.push_back(row_node(std::move(current)));
  return pieces;
}

// Turns a box into a line no wider than the area. An ascent of 14 and descent of 6 with margin 2
// give height 24 and baseline 16.
FormulaLine allot(MathBox box, float area_width, float margin) {
  FormulaLine line;
  line.width = std::fmax(std::fmin(box.width, area_width), 0.0f);
  line.height = box.ascent + box.descent + 2 * margin;
  line.baseline = margin + box.ascent;
  line.clip_margin = CLIP_MARGIN;
  // The box is moved last because its measures are read above.
  line.box = std::move(box);
  return line;
}

// Allots the line in the current window and paints it when visible.
void paint_line(const FormulaLine& line, std::uint32_t color) {
  // The space is reserved even when the line is scrolled out of view, so the content height does
  // not depend on visibility.
  ImGui::Dummy(ImVec2(line.width, line.height));
  if (!ImGui::IsItemVisible()) return;
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  DrawListPainter painter(*ImGui::GetWindowDrawList());
  painter.push_clip({min.x - line.clip_margin, min.y - line.clip_margin},
                    {max.x + line.clip_margin, max.y + line.clip_margin});
  // Box coordinates start at the baseline, hence the shift down from the item's top.
  paint_math_items(painter, {min.x, min.y + line.baseline}, line.box.items, color);
  painter.pop_clip();
}

float available_width() { return ImGui::GetContentRegionAvail().x; }

// Words with the blanks after them, so a row breaks between words.
std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> found;
  std::size_t start = 0;
  // Nothing is lost between words: "a  b c" gives "a  ", "b " and "c", and leading blanks form a
  // word of their own. Each round takes at least one character, so the loop ends.
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    while (end < text.size() && text[end] == ' ') ++end;
    found.push_back(text.substr(start, end - start));
    start = end;
  }
  return found;
}

}  // namespace

void DrawListPainter::text(MathPoint top_left, const LaidText& text, std::uint32_t fallback_color) {
  if (text.text.empty() || !text.font) return;
  // A text colour of 0 means that the text has none of its own and takes the formula's.
  const std::uint32_t color = text.color ? text.color : fallback_color;
  list_.AddText(text.font, text.size, im(top_left), color, text.text.data(), text.text.data() + text.text.size());
}

void DrawListPainter::rect(MathPoint min, MathPoint max, std::uint32_t color) {
  list_.AddRectFilled(im(min), im(max), color, 0.0f);
}

void DrawListPainter::polyline(std::span<const MathPoint> points, float width, std::uint32_t color) {
  ImVector<ImVec2> path;
  path.reserve(static_cast<int>(points.size()));
  for (MathPoint p : points) path.push_back(im(p));
  // The line is left open: its last point is not joined to the first.
  list_.AddPolyline(path.Data, path.Size, color, ImDrawFlags_None, width);
}

void DrawListPainter::disc(MathPoint center, float radius, std::uint32_t color) {
  list_.AddCircleFilled(im(center), radius, color);
}

void DrawListPainter::circle(MathPoint center, float radius, float width, std::uint32_t color) {
  // A segment count of 0 lets ImGui choose one from the radius.
  list_.AddCircle(im(center), radius, color, 0, width);
}

// The new rectangle is intersected with the current one, so a formula cannot paint outside its
// window's clip.
void DrawListPainter::push_clip(MathPoint min, MathPoint max) { list_.PushClipRect(im(min), im(max), true); }

void DrawListPainter::pop_clip() { list_.PopClipRect(); }

// Resolves the colour as the drawing painter does, but records text that is empty or has no font
// as well.
void RecordingPainter::text(MathPoint top_left, const LaidText& text, std::uint32_t fallback_color) {
  shapes.push_back({Kind::Text, {top_left}, 0, 0, text.text, text.size, text.color ? text.color : fallback_color});
}

void RecordingPainter::rect(MathPoint min, MathPoint max, std::uint32_t color) {
  shapes.push_back({Kind::Rect, {min, max}, 0, 0, {}, 0, color});
}

void RecordingPainter::polyline(std::span<const MathPoint> points, float width, std::uint32_t color) {
  shapes.push_back({Kind::Polyline, {points.begin(), points.end()}, 0, width, {}, 0, color});
}

void RecordingPainter::disc(MathPoint center, float radius, std::uint32_t color) {
  shapes.push_back({Kind::Disc, {center}, radius, 0, {}, 0, color});
}

void RecordingPainter::circle(MathPoint center, float radius, float width, std::uint32_t color) {
  shapes.push_back({Kind::Circle, {center}, radius, width, {}, 0, color});
}

void RecordingPainter::push_clip(MathPoint min, MathPoint max) {
  shapes.push_back({Kind::PushClip, {min, max}, 0, 0, {}, 0, 0});
}

void RecordingPainter::pop_clip() { shapes.push_back({Kind::PopClip, {}, 0, 0, {}, 0, 0}); }

// Paints items in list order, so later ones cover earlier ones. The origin is the left end of the
// baseline; the items keep their own coordinates.
void paint_math_items(MathPainter& painter, MathPoint origin, const std::vector<MathItem>& items,
                      std::uint32_t color) {
  auto at = [&](MathPoint p) { return MathPoint{origin.x + p.x, origin.y + p.y}; };
  for (const MathItem& item : items) {
    if (const auto* text = std::get_if<MathText>(&item)) {
      if (text->layout && !text->layout->text.empty()) painter.text(at(text->pos), *text->layout, color);
    } else if (const auto* rect = std::get_if<MathRect>(&item)) {
      painter.rect(at(rect->min), at(rect->max), color);
    } else if (const auto* line = std::get_if<MathPolyline>(&item)) {
      // Written as a negation so that a NaN width is skipped along with zero and negative ones.
      if (!(line->width > 0)) continue;
      std::vector<MathPoint> points;
      points.reserve(line->points.size());
      for (MathPoint p : line->points) points.push_back(at(p));
      painter.polyline(points, line->width, color);
    } else if (const auto* dot = std::get_if<MathDot>(&item)) {
      painter.disc(at(dot->center), dot->radius, color);
    } else if (const auto* ring = std::get_if<MathRing>(&item)) {
      painter.circle(at(ring->center), ring->radius, ring->width, color);
    }
  }
}

MathBox layout_formula_in_fonts(FontSystem& fonts, std::uint32_t color, const MathNode& node, float size,
                                bool display) {
  const MathContext context{fonts, color, color};
  // The size is also passed as the base size, so the floor for scripts follows a formula that is
  // laid out smaller.
  return layout_math_node(context, node, {size, size, display});
}

// Tries the whole formula first, then breaks it at wide spaces, and shrinks only lines that are
// still too wide.
FormulaPlan plan_formula(FontSystem& fonts, std::uint32_t color, const MathNode& tree, float available_width) {
  const float F = FORMULA_SIZE;
  FormulaPlan plan;
  // fmax also takes a NaN width as the least.
  const float W = std::fmax(available_width, LEAST_AREA_WIDTH);
  plan.area_width = W;
  MathBox whole = layout_formula_in_fonts(fonts, color, tree, F);
  if (whole.width <= W) {
    plan.lines.push_back(allot(std::move(whole), W, LINE_MARGIN));
    return plan;
  }

  std::vector<MathNode> pieces = formula_pieces(tree);
  std::vector<std::vector<Json>> lines;
  float running = 0;
  for (MathNode& piece : pieces) {
    const float w = layout_formula_in_fonts(fonts, color, piece, F).width;
    // Fills lines greedily, counting one em for the space between pieces. With F 20 and W 200,
    // pieces of 100 and 60 share a line at 180; a third of 50 would make 250 and starts the next
    // line.
    if (!lines.empty() && F + running + w <= W) {
      lines.back().push_back(break_space());
      lines.back().push_back(std::move(piece));
      running += F + w;
    } else {
      lines.emplace_back().push_back(std::move(piece));
      running = w;
    }
  }
  for (std::vector<Json>& nodes : lines) {
    const MathNode line = row_node(std::move(nodes));
    // The joined row is laid out afresh, as the running sum only decided where to break.
    MathBox box = layout_formula_in_fonts(fonts, color, line, F);
    // With W 200, a line of 250 is laid out at 0.8 of the size; one of 400 would need 0.5 and
    // stops at 0.7.
    if (box.width > W) box = layout_formula_in_fonts(fonts, color, line, F * std::fmax(W / box.width, LEAST_SHRINK));
    plan.lines.push_back(allot(std::move(box), W, LINE_MARGIN));
  }
  return plan;
}

// A condition is never broken, only shrunk: for W 200 and a box of 250 the size is multiplied by
// 0.8, but not taken below the least size.
FormulaLine plan_condition(FontSystem& fonts, std::uint32_t color, const MathNode& tree, float available_width) {
  const float W = std::fmax(available_width, LEAST_AREA_WIDTH);
  MathBox box = layout_formula_in_fonts(fonts, color, tree, CONDITION_SIZE, false);
  if (box.width > W)
    box = layout_formula_in_fonts(fonts, color, tree,
                                  std::fmax(CONDITION_SIZE * W / box.width, CONDITION_LEAST_SIZE), false);
  return allot(std::move(box), W, CONDITION_MARGIN);
}

RichLabel plan_rich_label(FontSystem& fonts, std::uint32_t color, std::span<const EquationPiece> pieces,
                          float wrap_width) {
  struct Placed {
    LaidTextRef text;
    float x;
    int kind;
  };
  // Starts with one row, which stays empty only if there are no words; every later row gets a word
  // as soon as it is added.
  std::vector<std::vector<Placed>> rows(1);
  float x = 0;
  RichLabel label;
  for (const EquationPiece& piece : pieces) {
    // Kinds 1 and 2 are the small raised and lowered runs; any other value is treated as normal
    // text.
    const int kind = piece.kind == 1 || piece.kind == 2 ? piece.kind : 0;
    const float size = kind == 0 ? RICH_NORMAL_SIZE : RICH_SCRIPT_SIZE;
    for (std::string_view word : words(piece.text)) {
      LaidTextRef laid = fonts.lay_out(word, FAMILY_PROSE, size, color);
      // For a word of blanks only, npos + 1 wraps to 0 and the ink is empty.
      std::string_view ink = word.substr(0, word.find_last_not_of(' ') + 1);
      const float ink_width = ink.size() == word.size() ? laid->width : fonts.lay_out(ink, FAMILY_PROSE, size, color)->width;
      // Trailing blanks do not force a wrap: at x 70 with limit 100, a word of 35 whose ink is 30
      // still fits. The test on x keeps a word wider than the limit on a row of its own rather
      // than adding empty rows.
      if (x > 0 && x + ink_width > wrap_width) {
        rows.emplace_back();
        x = 0;
      }
      const float width = laid->width;
      rows.back().push_back({std::move(laid), x, kind});
      // The advance includes the trailing blanks, so the label's width can exceed the limit by
      // them.
      x += width;
      label.width = std::fmax(label.width, x);
    }
  }
  float top = 0;
  for (const std::vector<Placed>& row : rows) {
    if (row.empty()) continue;
    float height = 0;
    for (const Placed& placed : row) height = std::fmax(height, placed.text->height);
    for (const Placed& placed : row) {
      const float h = placed.text->height;
      // Kind 1 sits at the top of the row, kind 2 at its bottom and the rest in the middle: in a
      // row of height 24, a run of height 16 is placed 0, 8 or 4 below the top.
      const float y = placed.kind == 1 ? top : placed.kind == 2 ? top + height - h : top + (height - h) / 2;
      label.runs.push_back({placed.text, {placed.x, y}});
    }
    top += height;
  }
  label.height = top;
  return label;
}

EquationRecord equation_record(const CapData& cap) {
  EquationRecord record;
  // Points into cap, which therefore has to outlive the record.
  record.math = cap.math ? &*cap.math : nullptr;
  record.eq.reserve(cap.eq.size());
  for (const EqPiece& piece : cap.eq) record.eq.push_back({piece.text, piece.style});
  return record;
}

const MathNode* formula_tree(const EquationRecord& record) {
  // The check returns an error when it fails, so a filled optional rejects the tree. Layout relies
  // on this test having passed.
  if (!record.math || record.math->is_null() || check_math_node(*record.math)) return nullptr;
  return record.math;
}

void paint_formula(const EquationRecord& record, std::uint32_t formula_color) {
  // Made anew on each call, so its font pointers come from the atlas as it is now, even after a
  // rebuild.
  ImGuiFontSystem fonts(*ImGui::GetCurrentContext());
  if (const MathNode* tree = formula_tree(record)) {
    const FormulaPlan plan = plan_formula(fonts, formula_color, *tree, available_width());
    for (const FormulaLine& line : plan.lines) paint_line(line, formula_color);
    return;
  }
  const RichLabel label = plan_rich_label(fonts, formula_color, record.eq, available_width());
  // The whole label is one item, while a planned formula reserves one item per line.
  ImGui::Dummy(ImVec2(label.width, label.height));
  if (!ImGui::IsItemVisible()) return;
  const ImVec2 min = ImGui::GetItemRectMin();
  DrawListPainter painter(*ImGui::GetWindowDrawList());
  for (const RichRun& run : label.runs)
    painter.text({min.x + run.pos.x, min.y + run.pos.y}, *run.text, formula_color);
}

// Gives null for an index past the end, an unset entry, a JSON null or a malformed tree; otherwise
// a pointer into the caller's span.
const MathNode* condition_tree(std::span<const std::optional<MathNode>> cond_math, std::size_t index) {
  if (index >= cond_math.size() || !cond_math[index] || cond_math[index]->is_null()) return nullptr;
  return check_math_node(*cond_math[index]) ? nullptr : &*cond_math[index];
}

std::string condition_text(const qv::Json& condition) {
  // A string is shown without quotes; any other value is shown as its JSON text.
  return condition.is_string() ? condition.as_string() : qv::json_write(condition);
}

void conditions_ui(std::uint32_t formula_color, std::uint32_t bullet_color, const MathNode* tree,
                   const qv::Json& condition) {
  ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(bullet_color), "%s", "\xE2\x80\xA2");
  // Has to come before the width is measured below, so that the condition gets only what is left
  // beside the bullet.
  ImGui::SameLine();
  if (tree) {
    ImGuiFontSystem fonts(*ImGui::GetCurrentContext());
    paint_line(plan_condition(fonts, formula_color, *tree, available_width()), formula_color);
    return;
  }
  // Passed as an argument, not as the format, so a percent sign in the condition is printed as it
  // stands.
  ImGui::TextWrapped("%s", condition_text(condition).c_str());
}

}  // namespace desktop
