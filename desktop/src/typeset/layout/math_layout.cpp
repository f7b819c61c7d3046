/*
 * Turns a math tree, nested JSON arrays that start with a string tag, into boxes of placed text
 * runs, lines, rectangles and dots. Coordinates are relative to a baseline at y = 0 with y growing
 * downward, while ascent and descent are distances above and below it. layout_math_node picks a
 * layout by tag, and the layouts call it again for their parts, so the recursion follows the tree.
 * A layout first builds the boxes of its parts, then places them by their width, ascent and
 * descent. Boxes are moved into their parent, so any measure needed later has to be read before
 * the move.
 */
#include "math_layout.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "qv/base/number_text.hpp"
#include "qv/base/unicode.hpp"

namespace desktop {

namespace {

using qv::Json;

constexpr float PI = 3.14159265358979323846f;

// One of these in a run gives the whole run the tall ascent. Capitals and the digits 0 to 9 count
// too, but layout_text_run tests them separately.
constexpr std::u32string_view ASCENDERS = U"bdfhklt()[]{}|/∑∏∫√‖⌊⌋⌈⌉ℓ∂";
constexpr std::u32string_view DESCENDERS = U"gjpqyβγζημξρφχψ()[]{}|/,;∫⌊⌋";
// In a row these get narrower space than other operators, and none at all when used as a sign.
constexpr std::u32string_view BINARY_OPERATORS = U"+−·×÷±∓∩∪∖∧∨⊕⊗⊙∘∗∙⊔";
// Integrals are drawn larger than other big operators and carry their limits at the side, even in
// display style.
constexpr std::u32string_view INTEGRALS = U"∫∬∭∮∯";
constexpr std::u32string_view PRIMES = U"′″‴";
// Only the stretchable delimiters outside ASCII; is_stretchy compares the ASCII ones itself.
constexpr std::u32string_view STRETCHY = U"⌊⌈⌋⌉‖⟨⟩";

// This and EMPTY_TEXT stand in for absent arguments. The helpers below return references, so the
// fallback has to outlive the call.
const Json NULL_JSON;
const std::string EMPTY_TEXT;

bool contains(std::u32string_view set, char32_t c) { return set.find(c) != std::u32string_view::npos; }

bool is_node(const Json& value) {
  return value.is_array() && value.size() > 0 && value.items()[0].is_string();
}

// Reads the first item unchecked, so the value must already have passed is_node or the same test.
const std::string& tag_of(const Json& node) { return node.items()[0].as_string(); }

// Index 0 is the tag, so the first argument is k = 1. An index past the end gives NULL_JSON
// instead of failing.
const Json& argument(const Json& node, std::size_t k) {
  return k < node.size() ? node.items()[k] : NULL_JSON;
}

// A text argument, or the empty text when it is absent or not a string.
const std::string& text_argument(const Json& node, std::size_t k) {
  const Json& value = argument(node, k);
  return value.is_string() ? value.as_string() : EMPTY_TEXT;
}

std::size_t code_points(std::string_view text) { return qv::utf8_length(text); }

// The one code point of a text, or 0 when it has another length.
char32_t single_code_point(std::string_view text) {
  // Callers test for 0 before searching a character set, so an empty or longer text never matches
  // one.
  std::u32string decoded = qv::utf8_decode(text);
  return decoded.size() == 1 ? decoded[0] : 0;
}

// Each level shrinks to 71 percent but stops at half the base size: from 20 the sizes run 14.2,
// 10.08, then 10. The display flag is dropped, so nothing nested in a script is set in display
// style.
MathStyle child_style(const MathStyle& style) {
  return {std::fmax(0.71f * style.size, 0.5f * style.base_size), style.base_size, false};
}

MathBox space_box(float width) {
  MathBox box;
  box.width = width;
  return box;
}

// Appends a box at the cursor and moves the cursor past it.
void append_at(MathBox& row, MathBox child, float& cursor) {
  // The width is read first because the child is moved away on the next line.
  const float width = child.width;
  append_box(row, std::move(child), cursor, 0);
  cursor += width;
}

// Rule flag of a fraction: only the number written as the unsigned whole
// number 0 drops the rule.
bool fraction_rule(const Json& node) {
  // The flag is the fourth item, after the tag and the two parts. It is compared as written: 0
  // drops the rule, while 0.0, -0, 1, a missing flag or a flag of another type keeps it.
  if (node.size() < 4) return true;
  const Json& flag = node.items()[3];
  if (!flag.is_number()) return true;
  const std::string& text = flag.number_text();
  for (char c : text)
    if (c != '0') return true;
  return text.empty();
}

// Draws the sign as one polyline whose last stroke is the bar over the body. E is the height of
// the bar above the baseline, Q the width of the sign, and H the room an index needs to its left.
MathBox layout_root(const MathContext& context, const Json& node, const MathStyle& style) {
  const float F = style.size;
  MathBox B = layout_math_node(context, argument(node, 1), style);
  const float E = B.ascent + 0.16f * F;
  const float Q = 0.62f * F;
  const float bottom = B.descent + 0.04f * F;
  MathBox R;
  float H = 0;
  if (node.size() >= 3) {
    // The index shrinks two steps at once, with the same floor as child_style: at size and base
    // size 20 it is set at 10.08.
    const MathStyle index_style{
        std::fmax(0.71f * std::fmax(0.71f * F, 0.5f * style.base_size), 0.5f * style.base_size),
        style.base_size, false};
    MathBox I = layout_math_node(context, node.items()[2], index_style);
    // The index may overlap the first 35 percent of the sign, and only the excess moves the sign
    // right. At size 20, Q is 12.4 and the overlap 4.34, so an index 10 wide gives H = 5.66 and
    // one 4 wide gives 0.
    H = std::fmax(I.width - 0.35f * Q, 0.0f);
    // Puts the bottom of the index 0.15 E + 0.1 F above the baseline, whatever its own descent.
    const float dy = -(0.15f * E + I.descent + 0.1f * F);
    append_box(R, std::move(I), 0, dy);
  }
  const float t = std::fmax(0.06f * F, 1.0f);
  push_math_item(R.items, MathPolyline{{{H, -0.3f * E},
                                        {H + 0.18f * Q, -0.4f * E},
                                        {H + 0.48f * Q, bottom},
                                        {H + Q, -E},
                                        {H + Q + B.width + 0.1f * F, -E}},
                                       t});
  const float body_width = B.width;
  append_box(R, std::move(B), H + Q + 0.05f * F, 0);
  // The maximum keeps the extent of an index that rises above the bar.
  R.ascent = std::fmax(R.ascent, E + t);
  R.descent = std::fmax(R.descent, bottom);
  R.width = H + Q + body_width + 0.16f * F;
  R.single_glyph = false;
  return R;
}

// True for an "r" leaf of at least two letters, such as "sin". A single letter, a bracket or a
// text with a digit in it fails, so it gets no word spacing in layout_group.
bool is_function_word(const Json& node) {
  if (tag_of(node) != "r") return false;
  const std::u32string text = qv::utf8_decode(text_argument(node, 1));
  if (text.size() < 2) return false;
  for (char32_t c : text) {
    const bool ascii_letter = (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
    if (!ascii_letter && !(c >= 0xAA && qv::is_alphabetic(c))) return false;
  }
  return true;
}

// Tags that a function word is spaced from, before or after. "r" is not among them, so "sin"
// directly followed by a "(" leaf stays tight.
bool is_operand_tag(std::string_view tag) {
  return tag == "^" || tag == "_" || tag == "^_" || tag == "a" || tag == "d" || tag == "f" ||
         tag == "g" || tag == "i" || tag == "k" || tag == "n" || tag == "q";
}

// What a row remembers of its last node.
enum class Previous { Nothing, Open, Close, Tag };

// Accepts exactly one prime character in an "r" leaf. A double prime passes as its own single code
// point, but two simple primes in one text do not.
bool is_prime_leaf(const Json& node) {
  if (!is_node(node) || tag_of(node) != "r") return false;
  const char32_t c = single_code_point(text_argument(node, 1));
  return c != 0 && contains(PRIMES, c);
}

bool is_integral(std::string_view op) {
  const char32_t c = single_code_point(op);
  return c != 0 && contains(INTEGRALS, c);
}

bool is_stretchy(std::string_view text) {
  if (text == "(" || text == ")" || text == "[" || text == "]" || text == "{" || text == "}" ||
      text == "|")
    return true;
  const char32_t c = single_code_point(text);
  return c != 0 && contains(STRETCHY, c);
}

// Rises from 0 to 1 with a flat slope at both ends. It does not clamp, so x must already lie
// between 0 and 1.
float smoothstep(float x) { return x * x * (3 - 2 * x); }

// Horizontal position of an opening brace's stroke at height y, as a fraction of its width. r is
// the distance from the middle M, 0 there and 1 at the ends: r = 1 gives 0.82 for the tips, r =
// 0.5 gives 0.45 for the straight part, and r = 0 gives 0.08 for the point.
float brace_profile(float y, float T, float D, float M) {
  const float r = std::fmin(std::fabs(y - M) / ((D - T) / 2), 1.0f);
  if (r > 0.82f) return 0.45f + 0.37f * smoothstep((r - 0.82f) / 0.18f);
  if (r < 0.18f) return 0.45f - 0.37f * smoothstep((0.18f - r) / 0.18f);
  return 0.45f;
}

}  // namespace

MathBox layout_text_run(FontSystem& fonts, std::string_view text, std::string_view family, float size,
                        std::uint32_t color) {
  LaidTextRef laid = fonts.lay_out(text, family, size, color);
  // Without a glyph there is no measured baseline, so an estimate from the size takes its place.
  const float b = laid->first_baseline ? *laid->first_baseline : 0.93f * size;
  bool tall = false;
  bool deep = false;
  // One tall or deep character settles it for the whole run, and the loop ends once both are
  // known. At size 20, "x" gets ascent 10.8 and descent 0.4, "p" 10.8 and 4.4, and "(" 14.8 and
  // 4.4.
  for (char32_t c : qv::utf8_decode(text)) {
    if (!tall && (qv::is_uppercase(c) || (c >= U'0' && c <= U'9') || contains(ASCENDERS, c)))
      tall = true;
    if (!deep && contains(DESCENDERS, c)) deep = true;
    if (tall && deep) break;
  }
  MathBox box;
  box.width = laid->width;
  box.ascent = (tall ? 0.74f : 0.54f) * size;
  box.descent = (deep ? 0.22f : 0.02f) * size;
  // The text is placed by its top edge, so raising it by b puts its first baseline at y = 0. The
  // move comes last because the width is read from laid above.
  box.items.push_back(MathText{std::move(laid), {0, -b}});
  return box;
}

MathBox layout_math_node(const MathContext& context, const MathNode& node, const MathStyle& style) {
  if (!node.is_array() || node.size() == 0 || !node.items()[0].is_string()) return {};
  const std::string& tag = tag_of(node);
  // A row whose argument is not an array is laid out as an empty row.
  if (tag == "g") {
    const Json& children = argument(node, 1);
    static const std::vector<Json> none;
    return layout_group(context, children.is_array() ? children.items() : none, style);
  }
  if (tag == "i") {
    const std::string& text = text_argument(node, 1);
    MathBox box = layout_text_run(context.fonts, text, FAMILY_MATH_ITALIC, style.size, context.color);
    // Scripts, primes and accents shift further right on a single glyph than on other boxes, so
    // this flag affects their placement.
    box.single_glyph = code_points(text) == 1;
    return box;
  }
  if (tag == "k")
    return layout_text_run(context.fonts, text_argument(node, 1), FAMILY_MATH_BOLD, style.size,
                           context.color);
  if (tag == "n" || tag == "o" || tag == "p" || tag == "r")
    return layout_text_run(context.fonts, text_argument(node, 1), FAMILY_MATH, style.size, context.color);
  if (tag == "t")
    return layout_text_run(context.fonts, text_argument(node, 1), FAMILY_PROSE, 0.94f * style.size,
                           context.prose_color);
  if (tag == "s") {
    // The argument is a width in multiples of the font size: 0.5 at size 20 gives 10. Anything
    // that is not a number, or does not parse, gives no space.
    const Json& em = argument(node, 1);
    const std::optional<double> value = em.is_number() ? qv::parse_double(em.number_text()) : std::nullopt;
    return space_box(static_cast<float>(value.value_or(0.0)) * style.size);
  }
  if (tag == "q") return layout_root(context, node, style);
  if (tag == "f")
    return layout_fraction(context, argument(node, 1), argument(node, 2), fraction_rule(node), style);
  // A missing script argument arrives as a pointer to NULL_JSON, not as nullptr. On an ordinary
  // base it is laid out as an empty box; on an "L" base it counts as no limit.
  if (tag == "^") return layout_scripts(context, argument(node, 1), nullptr, &argument(node, 2), style);
  if (tag == "_") return layout_scripts(context, argument(node, 1), &argument(node, 2), nullptr, style);
  if (tag == "^_")
    return layout_scripts(context, argument(node, 1), &argument(node, 2), &argument(node, 3), style);
  if (tag == "L")
    return layout_big_operator(context, text_argument(node, 1), argument(node, 2), argument(node, 3),
                               style);
  if (tag == "a") return layout_accent(context, text_argument(node, 1), argument(node, 2), style);
  if (tag == "d") {
    // The body keeps the full style, display flag included, and is laid out first because its
    // height decides how the delimiters are drawn.
    MathBox body = layout_math_node(context, argument(node, 3), style);
    return layout_delimited(context.fonts, context.color, text_argument(node, 1), text_argument(node, 2),
                            std::move(body), style.size);
  }
  if (tag == "m") {
    const Json& alignment = argument(node, 4);
    return layout_matrix(context, argument(node, 1), text_argument(node, 2), text_argument(node, 3),
                         alignment.is_string() ? std::string_view(alignment.as_string()) : "c",
                         style.size, style.base_size);
  }
  return {};
}

// Walks the children once from left to right with a cursor. The space around a child depends on
// what came before it, and for function words also on what follows. Children that are not nodes
// are skipped and leave the remembered state untouched.
MathBox layout_group(const MathContext& context, const std::vector<MathNode>& children,
                     const MathStyle& style) {
  MathBox row;
  float cursor = 0;
  Previous previous = Previous::Nothing;
  // A view into the tag string held by the tree, so the children must not change during the loop.
  std::string_view previous_tag;
  // False inside scripts and other reduced parts, where operator spacing is cut to 60 percent. The
  // 0.99 leaves room for rounding.
  const bool text_size = style.size >= 0.99f * style.base_size || style.display;
  auto add_space = [&](float width) { cursor += width; };
  auto operand_before = [&] {
    return previous == Previous::Close || (previous == Previous::Tag && is_operand_tag(previous_tag));
  };

  // The node laid out last, where it started and where it ended.
  const Json* previous_child = nullptr;
  float previous_start = 0;
  float previous_end = 0;
  for (std::size_t k = 0; k < children.size(); ++k) {
    const Json& child = children[k];
    if (!is_node(child)) continue;
    const std::string& tag = tag_of(child);
    // A comma after a bracket with a power tucks under the power, next to
    // the bracket, rather than standing alone beyond it; what follows it
    // still starts after the power.
    std::optional<float> resume;
    if (tag == "p" && previous_child && previous_tag == "^" && is_node(argument(*previous_child, 1)) &&
        tag_of(argument(*previous_child, 1)) == "d") {
      // The bracket's own box has already been merged into the previous one, so it is laid out
      // again just for its width. At size 20, a bracket starting at 0 and 30 wide puts the comma
      // at 30.8.
      const float tucked =
          previous_start + layout_math_node(context, argument(*previous_child, 1), style).width + 0.04f * style.size;
      if (tucked < cursor) {
        resume = previous_end;
        cursor = tucked;
      }
    }
    // A comma after a fraction stands off it: at the baseline, close to the
    // denominator, it would read as a prime.
    if (tag == "p" && previous_child && previous_tag == "f") add_space(0.12f * style.size);
    previous_child = &child;
    previous_start = cursor;
    if (tag == "o") {
      const std::string& text = text_argument(child, 1);
      // An operator is a sign, not a binary operator, at the start of a row or after an opening
      // bracket, another operator, a comma or a space.
      const bool unary = previous == Previous::Nothing || previous == Previous::Open ||
                         (previous == Previous::Tag &&
                          (previous_tag == "o" || previous_tag == "p" || previous_tag == "s"));
      const char32_t c = single_code_point(text);
      float f = 0.28f;
      // At full size 20, "+" between operands gets 4.4 on each side, a leading "−" gets 0, and an
      // operator outside the set, such as "=", gets 5.6.
      if (c != 0 && contains(BINARY_OPERATORS, c)) f = unary ? 0.0f : 0.22f;
      f *= style.size;
      if (!text_size) f *= 0.6f;
      add_space(f);
      append_at(row, layout_text_run(context.fonts, text, FAMILY_MATH, style.size, context.color), cursor);
      add_space(f);
      previous = Previous::Tag;
      previous_tag = tag;
      continue;
    }
    const bool function_word = is_function_word(child);
    if (function_word && operand_before()) add_space(0.2f * style.size);
    append_at(row, layout_math_node(context, child, style), cursor);
    // Taken before the space after a comma is added, so it marks the edge of the box itself. A
    // tucked comma returns the cursor to this edge.
    previous_end = cursor;
    if (tag == "p") add_space(0.17f * style.size);
    // With a power ending at 42 and a tucked comma whose space ends at 39.2, the next child starts
    // at 42. A comma reaching further right keeps its own end.
    if (resume) cursor = std::fmax(cursor, *resume);
    if (function_word && k + 1 < children.size() && is_node(children[k + 1]) &&
        is_operand_tag(tag_of(children[k + 1])))
      add_space(0.2f * style.size);
    previous = Previous::Tag;
    previous_tag = tag;
    // Only bracket leaves set Open or Close. A "d" node stays a Tag and counts as an operand
    // through is_operand_tag.
    if (tag == "r") {
      const std::string& text = text_argument(child, 1);
      if (text == "(" || text == "[" || text == "{") previous = Previous::Open;
      if (text == ")" || text == "]" || text == "}") previous = Previous::Close;
    }
  }
  // The cursor is the width, so space after a last operator or comma is part of the row.
  row.width = cursor;
  row.single_glyph = false;
  return row;
}

// Centers the rule, or the empty place for it, at a = 0.3 S above the baseline and stacks both
// parts around it. In display style the parts keep their size but lose the display flag, so a
// fraction nested directly inside is set smaller.
MathBox layout_fraction(const MathContext& context, const MathNode& numerator,
                        const MathNode& denominator, bool rule, const MathStyle& style) {
  const float S = style.size;
  const MathStyle part = style.display ? MathStyle{S, style.base_size, false} : child_style(style);
  MathBox N = layout_math_node(context, numerator, part);
  MathBox D = layout_math_node(context, denominator, part);
  const float t = std::fmax(0.055f * S, 1.0f);
  const float gap = (style.display ? 0.16f : 0.10f) * S;
  const float pad = 0.12f * S;
  const float a = 0.3f * S;
  const float W = std::fmax(N.width, D.width) + 2 * pad;
  MathBox box;
  const float nx = (W - N.width) / 2;
  // Leaves exactly gap between each part and the rule. In display style at size 20, a = 6, t = 1.1
  // and gap = 3.2: a numerator with descent 0.4 goes to y = -10.15, and a denominator with ascent
  // 14.8 to y = 12.55.
  const float ny = -(a + t / 2 + gap + N.descent);
  const float dx = (W - D.width) / 2;
  const float dy = t / 2 - a + gap + D.ascent;
  append_box(box, std::move(N), nx, ny);
  append_box(box, std::move(D), dx, dy);
  // Without the rule the parts keep the same distance. The rule ends half a pad inside each side,
  // so adjacent fractions do not join into one line.
  if (rule) push_math_item(box.items, MathRect{{pad / 2, -a - t / 2}, {W - pad / 2, -a + t / 2}});
  box.width = W;
  return box;
}

// Builds the same form a parsed row has, the tag "g" and an array of children, so layout_math_node
// accepts it. The children are moved out of the argument.
MathNode make_row_node(std::vector<MathNode> children) {
  Json children_array = Json::array();
  for (MathNode& child : children) children_array.push_back(std::move(child));
  Json row = Json::array();
  row.push_back("g");
  row.push_back(std::move(children_array));
  return row;
}

MathBox layout_scripts(const MathContext& context, const MathNode& base, const MathNode* subscript,
                       const MathNode* superscript, const MathStyle& style) {
  const float S = style.size;
  // Scripts on a big operator become its limits, and an absent one is passed as a null node.
  if (is_node(base) && tag_of(base) == "L")
    return layout_big_operator(context, text_argument(base, 1), subscript ? *subscript : NULL_JSON,
                               superscript ? *superscript : NULL_JSON, style);

  MathBox B = layout_math_node(context, base, style);

  // A prime is set right after the base; what follows it in its row stays
  // a superscript.
  std::optional<MathNode> remaining;
  const MathNode* prime = nullptr;
  if (superscript && is_prime_leaf(*superscript)) {
    prime = superscript;
  } else if (superscript && is_node(*superscript) && tag_of(*superscript) == "g") {
    const Json& children = argument(*superscript, 1);
    if (children.is_array() && children.size() > 0 && is_prime_leaf(children.items()[0])) {
      prime = &children.items()[0];
      // Copies everything after the prime into a new row: a superscript of a prime and 2 sets the
      // prime beside the base and only the 2 as a script.
      if (children.size() > 1)
        remaining = make_row_node(std::vector<Json>(children.items().begin() + 1, children.items().end()));
    }
  }
  if (prime) {
    MathBox P = layout_text_run(context.fonts, text_argument(*prime, 1), FAMILY_MATH, 0.92f * S,
                                context.color);
    const float k = B.single_glyph ? 0.17f : 0.04f;
    const float prime_width = P.width;
    append_box(B, std::move(P), B.width + k * S, -0.06f * S);
    // Reads the width after the append, so it relies on append_box leaving the width of B alone.
    B.width = B.width + k * S + prime_width;
    B.single_glyph = false;
    superscript = remaining ? &*remaining : nullptr;
    // The prime was the whole superscript and there is no subscript, so no script spacing is
    // added.
    if (!subscript && !superscript) return B;
  }

  const MathStyle small = child_style(style);
  std::optional<MathBox> Sb;
  std::optional<MathBox> Sp;
  if (subscript) Sb = layout_math_node(context, *subscript, small);
  if (superscript) Sp = layout_math_node(context, *superscript, small);

  float u = 0;
  float d = 0;
  // The raise is the largest of three needs: a minimum of 0.42 S, staying near the top of a tall
  // base, and keeping the script's bottom 0.25 S above the baseline. At size 20, a base with
  // ascent 10.8 gives 8.4 and one with ascent 20 gives 14, if the script is shallow.
  if (Sp) u = std::fmax(std::fmax(0.42f * S, B.ascent - 0.3f * S), Sp->descent + 0.25f * S);
  // Likewise the drop is at least 0.18 S, reaches below a deep base, and keeps the script's top no
  // higher than 0.55 S above the baseline.
  if (Sb) d = std::fmax(std::fmax(0.18f * S, B.descent + 0.06f * S), Sb->ascent - 0.55f * S);
  if (Sp && Sb) {
    d = std::fmax(d, 0.25f * S);
    // g is the gap between the two scripts, and only the subscript moves to widen it. At size 20
    // with u = 8.4, a superscript descent of 3.124, a subscript ascent of 10.508 and d = 5, g is
    // -0.232, so d grows to 7.632 and the gap becomes 2.4.
    const float g = (u - Sp->descent) - (Sb->ascent - d);
    if (g < 0.12f * S) d += 0.12f * S - g;
  }
  const float p = B.single_glyph ? 0.06f : 0.02f;
  float e = 0;
  // Both scripts start from this saved width, so they stack above each other, and the wider one
  // decides the final width.
  const float base_width = B.width;
  if (Sp) {
    e = std::fmax(e, p * S + Sp->width);
    append_box(B, std::move(*Sp), base_width + p * S, -u);
  }
  if (Sb) {
    e = std::fmax(e, 0.02f * S + Sb->width);
    append_box(B, std::move(*Sb), base_width + 0.02f * S, d);
  }
  B.width = base_width + e + 0.04f * S;
  B.single_glyph = false;
  return B;
}

MathBox layout_big_operator(const MathContext& context, std::string_view op, const MathNode& lower,
                            const MathNode& upper, const MathStyle& style) {
  const float S = style.size;
  const MathStyle small = child_style(style);
  std::optional<MathBox> Lo;
  std::optional<MathBox> Up;
  if (!lower.is_null()) Lo = layout_math_node(context, lower, small);
  if (!upper.is_null()) Up = layout_math_node(context, upper, small);

  MathBox O;
  bool limits_beside = false;
  const bool integral = is_integral(op);
  // An operator written as a word, such as "lim", stays at normal size and takes its limits above
  // and below in every style.
  if (code_points(op) > 1) {
    O = layout_text_run(context.fonts, op, FAMILY_MATH, S, context.color);
  } else {
    const float m = integral ? (style.display ? 1.75f : 1.25f) : (style.display ? 1.45f : 1.1f);
    // e and d are the assumed height and depth of the enlarged symbol, and c shifts it so that its
    // middle lies 0.3 S above the baseline. For a sum in display style at size 20, e = 22.33, d =
    // 7.25 and c = 1.54, giving ascent 20.79 and descent 8.79, centered at 6.
    const float e = (integral ? 0.93f : 0.77f) * S * m;
    const float d = (integral ? 0.26f : 0.25f) * S * m;
    const float c = (e - d) / 2 - 0.3f * S;
    MathBox run = layout_text_run(context.fonts, op, FAMILY_MATH, S * m, context.color);
    const float run_width = run.width;
    append_box(O, std::move(run), 0, c);
    O.width = run_width;
    // Replaces the extent based on character sets, so that limits are placed against the symbol's
    // assumed outline.
    O.ascent = e - c;
    O.descent = d + c;
    limits_beside = integral || !style.display;
  }

  MathBox box;
  if (!limits_beside) {
    // The operator and its limits are centered on the widest of them, so a long limit widens the
    // box instead of overhanging its neighbours.
    float N = O.width;
    if (Up) N = std::fmax(N, Up->width);
    if (Lo) N = std::fmax(N, Lo->width);
    const float o_ascent = O.ascent;
    const float o_descent = O.descent;
    const float o_width = O.width;
    append_box(box, std::move(O), (N - o_width) / 2, 0);
    if (Up) {
      const float x = (N - Up->width) / 2;
      const float y = -(o_ascent + 0.12f * S + Up->descent);
      append_box(box, std::move(*Up), x, y);
    }
    if (Lo) {
      const float x = (N - Lo->width) / 2;
      const float y = o_descent + 0.12f * S + Lo->ascent;
      append_box(box, std::move(*Lo), x, y);
    }
    box.width = N + 0.1f * S;
  } else {
    // Beside an integral, the upper limit starts at the right edge and the lower one 0.18 S
    // further left, following the slant of the sign. Other operators set the upper limit 0.04 S
    // off and the lower one at the edge.
    const float q = integral ? 0.0f : 0.04f;
    const float r = integral ? 0.18f : 0.0f;
    const float o_ascent = O.ascent;
    const float o_descent = O.descent;
    const float o_width = O.width;
    append_box(box, std::move(O), 0, 0);
    float side = 0;
    if (Up) {
      side = std::fmax(side, Up->width);
      // At most 0.1 S of the upper limit's descent counts, so a deep limit is not lifted by its
      // full depth.
      const float y = -(o_ascent - 0.35f * S + std::fmin(Up->descent, 0.1f * S));
      append_box(box, std::move(*Up), o_width + q * S, y);
    }
    if (Lo) {
      side = std::fmax(side, Lo->width);
      const float y = o_descent - 0.1f * S + 0.5f * Lo->ascent;
      append_box(box, std::move(*Lo), o_width - r * S, y);
    }
    box.width = o_width + side + 0.12f * S;
  }
  box.single_glyph = false;
  return box;
}

// Draws the mark straight into the body's box, with o as its lower edge, u as its center and h as
// half its width. The box keeps the body's width.
MathBox layout_accent(const MathContext& context, std::string_view name, const MathNode& body,
                      const MathStyle& style) {
  const float S = style.size;
  MathBox B = layout_math_node(context, body, style);
  const float t = 0.08f * S;
  const float r = std::fmax(0.05f * S, 1.0f);
  const float o = B.ascent + 0.1f * S;
  const float u = 0.5f * B.width + (B.single_glyph ? 0.08f * S : 0.0f);
  // A body 10 wide at size 20 gives 4.5. A very narrow one still gets 3.6, and a very wide one
  // stops at 40.
  const float h = std::fmin(std::fmax(0.45f * B.width, 0.18f * S), 2 * S);
  if (name == "hat") {
    push_math_item(B.items, MathPolyline{{{u - h, -o}, {u, -o - 0.16f * S}, {u + h, -o}}, r});
  } else if (name == "bar") {
    push_math_item(B.items, MathRect{{u - h, -o - r}, {u + h, -o}});
  } else if (name == "vec") {
    push_math_item(B.items, MathPolyline{{{u - h, -o - t}, {u + h, -o - t}}, r});
    push_math_item(B.items,
                   MathPolyline{{{u + h - 0.12f * S, -o - 2 * t}, {u + h, -o - t}, {u + h - 0.12f * S, -o}}, r});
  } else if (name == "dot") {
    push_math_item(B.items, MathDot{{u, -o - 0.06f * S}, 0.055f * S});
  } else if (name == "ddot") {
    push_math_item(B.items, MathDot{{u - 0.12f * S, -o - 0.06f * S}, 0.055f * S});
    push_math_item(B.items, MathDot{{u + 0.12f * S, -o - 0.06f * S}, 0.055f * S});
  } else if (name == "ring") {
    push_math_item(B.items, MathRing{{u, -o - 0.09f * S}, t, 0.8f * r});
  } else {
    // Any other name ends up here as a tilde: 13 points along one full sine wave, from u - h to u
    // + h.
    MathPolyline tilde{{}, r};
    for (int i = 0; i <= 12; ++i)
      tilde.points.push_back({u - h + (static_cast<float>(i) / 12) * 2 * h,
                              -o - t - 0.06f * S * std::sin(2 * PI * static_cast<float>(i) / 12)});
    push_math_item(B.items, std::move(tilde));
  }
  // Reserves the same height for every mark, so accented boxes over equal bodies match.
  B.ascent = std::fmax(B.ascent, o + 0.22f * S);
  B.single_glyph = false;
  return B;
}

MathBox layout_delimited(FontSystem& fonts, std::uint32_t color, std::string_view opening,
                         std::string_view closing, MathBox body, float size) {
  const float S = size;
  // Up to 1.15 times the size the font's own glyphs are used; above that the delimiters are drawn.
  // At size 20, a body with ascent 18 and descent 8 is 26 high, over the limit of 23, and gets
  // delimiters from 19.6 above to 9.6 below the baseline.
  const bool tall = body.ascent + body.descent > 1.15f * S;
  auto delimiter = [&](std::string_view text) {
    // An omitted delimiter still leaves a sliver of space, so a one-sided pair does not touch its
    // neighbour.
    if (text.empty()) return space_box(0.05f * S);
    if (!tall) return layout_text_run(fonts, text, FAMILY_MATH, S, color);
    return stretch_delimiter(fonts, color, text, 0.08f * S + std::fmax(0.74f * S, body.ascent),
                             0.08f * S + std::fmax(0.22f * S, body.descent), S);
  };
  const float g = (tall ? 0.1f : 0.04f) * S;
  // Both delimiters are built before the body is appended, because the lambda reads the body's
  // extent and the body is moved away below.
  MathBox open = delimiter(opening);
  MathBox close = delimiter(closing);
  MathBox box;
  float cursor = 0;
  append_at(box, std::move(open), cursor);
  cursor += g;
  append_at(box, std::move(body), cursor);
  cursor += g;
  append_at(box, std::move(close), cursor);
  box.width = cursor;
  box.single_glyph = false;
  return box;
}

// Samples half a sine wave at 17 evenly spaced heights. An opening arc runs from 0.7 of the width
// at its ends to 0.25 in the middle; a closing one mirrors it, from 0.3 to 0.75.
std::vector<MathPoint> paren_arc_points(float top_y, float bottom_y, float width, bool closing) {
  std::vector<MathPoint> points;
  points.reserve(17);
  for (int i = 0; i <= 16; ++i) {
    const float bulge = 0.45f * width * std::sin(PI * static_cast<float>(i) / 16);
    const float x = closing ? 0.3f * width + bulge : 0.7f * width - bulge;
    points.push_back({x, top_y + (static_cast<float>(i) / 16) * (bottom_y - top_y)});
  }
  return points;
}

MathBox stretch_delimiter(FontSystem& fonts, std::uint32_t color, std::string_view text, float top,
                          float bottom, float size) {
  // Text that cannot stretch is set as an ordinary run, and top and bottom are ignored.
  if (!is_stretchy(text)) return layout_text_run(fonts, text, FAMILY_MATH, size, color);
  const float W = 0.45f * size;
  const float s = std::fmax(0.075f * size, 1.3f);
  // top is a distance above the baseline, so it changes sign to become a y coordinate.
  const float T = -top;
  const float D = bottom;
  const float M = (D + T) / 2;
  MathBox box;
  box.width = W;
  box.ascent = top;
  box.descent = bottom;
  auto line = [&](std::vector<MathPoint> points) { push_math_item(box.items, MathPolyline{std::move(points), s}); };
  if (text == "(" || text == ")") {
    line(paren_arc_points(T, D, W, text == ")"));
  } else if (text == "[") {
    line({{0.8f * W, T}, {0.35f * W, T}, {0.35f * W, D}, {0.8f * W, D}});
  } else if (text == "]") {
    line({{0.2f * W, T}, {0.65f * W, T}, {0.65f * W, D}, {0.2f * W, D}});
  } else if (text == "⌈") {
    line({{0.8f * W, T}, {0.35f * W, T}, {0.35f * W, D}});
  } else if (text == "⌊") {
    line({{0.35f * W, T}, {0.35f * W, D}, {0.8f * W, D}});
  } else if (text == "⌉") {
    line({{0.2f * W, T}, {0.65f * W, T}, {0.65f * W, D}});
  } else if (text == "⌋") {
    line({{0.65f * W, T}, {0.65f * W, D}, {0.2f * W, D}});
  } else if (text == "|") {
    line({{0.5f * W, T}, {0.5f * W, D}});
  } else if (text == "‖") {
    line({{0.35f * W, T}, {0.35f * W, D}});
    line({{0.65f * W, T}, {0.65f * W, D}});
  } else if (text == "⟨") {
    line({{0.8f * W, T}, {0.25f * W, M}, {0.8f * W, D}});
  } else if (text == "⟩") {
    line({{0.2f * W, T}, {0.75f * W, M}, {0.2f * W, D}});
  } else {
    // Only the two braces reach this branch. A character added to STRETCHY without a branch above
    // would be drawn as an opening brace.
    const bool closing = text == "}";
    std::vector<MathPoint> points;
    points.reserve(49);
    for (int i = 0; i <= 48; ++i) {
      const float y = T + (static_cast<float>(i) / 48) * (D - T);
      const float f = brace_profile(y, T, D, M);
      points.push_back({(closing ? 1 - f : f) * W, y});
    }
    line(std::move(points));
  }
  return box;
}

// Works in two passes: all cells are laid out first to find the column widths and row heights,
// then placed on that grid. Rows may differ in length, and the longest sets the number of columns.
MathBox layout_matrix(const MathContext& context, const MathNode& rows, std::string_view opening,
                      std::string_view closing, std::string_view alignment, float size,
                      float base_size) {
  const float S = size;
  const MathStyle cell_style{S, base_size, false};
  std::vector<std::vector<MathBox>> cells;
  std::size_t columns = 0;
  if (rows.is_array()) {
    for (const Json& row : rows.items()) {
      // A row that is not an array stays as an empty row and still takes the minimum height.
      std::vector<MathBox>& laid = cells.emplace_back();
      if (row.is_array())
        for (const Json& cell : row.items()) laid.push_back(layout_math_node(context, cell, cell_style));
      columns = std::max(columns, laid.size());
    }
  }
  std::vector<float> column_width(columns, 0.0f);
  std::vector<float> row_ascent;
  std::vector<float> row_descent;
  for (const std::vector<MathBox>& row : cells) {
    // Minimum extents, so rows holding only low letters, or nothing, keep an even spacing.
    float a = 0.7f * S;
    float d = 0.2f * S;
    for (std::size_t j = 0; j < row.size(); ++j) {
      column_width[j] = std::fmax(column_width[j], row[j].width);
      a = std::fmax(a, row[j].ascent);
      d = std::fmax(d, row[j].descent);
    }
    row_ascent.push_back(a);
    row_descent.push_back(d);
  }
  float H = 0;
  for (std::size_t i = 0; i < cells.size(); ++i) H += row_ascent[i] + row_descent[i];
  // The check matters because size() - 1 on an empty matrix would wrap around to a huge number.
  if (!cells.empty()) H += 0.28f * S * static_cast<float>(cells.size() - 1);
  // Centers the grid 0.3 S above the baseline. Two minimal rows at size 20 give H = 36 + 5.6 =
  // 41.6, so the grid reaches from 26.8 above to 14.8 below.
  const float tp = H / 2 + 0.3f * S;

  const bool left = alignment == "l";
  const bool right_left = alignment == "rl";
  std::vector<float> column_x(columns, 0.0f);
  float x = 0;
  for (std::size_t j = 0; j < columns; ++j) {
    column_x[j] = x;
    x += column_width[j];
    if (j + 1 < columns) x += left ? S : right_left ? (j % 2 == 0 ? S : 0.0f) : 0.8f * S;
  }
  MathBox body;
  float row_top = -tp;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const float baseline = row_top + row_ascent[i];
    for (std::size_t j = 0; j < cells[i].size(); ++j) {
      MathBox& cell = cells[i][j];
      float offset = (column_width[j] - cell.width) / 2;
      // With "rl", even columns are flush right and odd ones flush left, so each pair meets at a
      // common edge. Any alignment other than "l" and "rl" centers the cells.
      if (left || (right_left && j % 2 == 1)) offset = 0;
      else if (right_left) offset = column_width[j] - cell.width;
      append_box(body, std::move(cell), column_x[j] + offset, baseline);
    }
    row_top += row_ascent[i] + row_descent[i] + 0.28f * S;
  }
  body.width = x;
  // Cells may be lower than the minimum row height, so the box is extended to cover the whole
  // grid.
  body.ascent = std::fmax(body.ascent, tp);
  body.descent = std::fmax(body.descent, H - tp);
  // A bare grid returns without the side margins that delimiters bring.
  if (opening.empty() && closing.empty()) return body;

  // Read before the body is moved into the outer box, since the closing delimiter is built after
  // that move.
  const float top = body.ascent + 0.06f * S;
  const float bottom = body.descent + 0.06f * S;
  MathBox box;
  float cursor = 0;
  // Either side may be missing, as with a single opening brace. Nothing is drawn there, but the
  // 0.18 S margin stays.
  if (!opening.empty())
    append_at(box, stretch_delimiter(context.fonts, context.color, opening, top, bottom, S), cursor);
  cursor += 0.18f * S;
  append_at(box, std::move(body), cursor);
  cursor += 0.18f * S;
  if (!closing.empty())
    append_at(box, stretch_delimiter(context.fonts, context.color, closing, top, bottom, S), cursor);
  box.width = cursor;
  box.single_glyph = false;
  return box;
}

}  // namespace desktop
