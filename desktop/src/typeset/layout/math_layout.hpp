#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "math_fonts.hpp"
#include "math_tree.hpp"

// Layout of math trees into boxes. Every length is a multiple of the node's
// font size; nothing is kept between calls.
namespace desktop {

// Lays out a tree that check_math_node accepted; anything that is not a node
// gives an empty box.
MathBox layout_math_node(const MathContext& context, const MathNode& node, const MathStyle& style);

// One text run; ascent and descent come from fixed character sets, not from
// the font, so boxes of one size line up.
MathBox layout_text_run(FontSystem& fonts, std::string_view text, std::string_view family, float size,
                        std::uint32_t color);

MathBox layout_group(const MathContext& context, const std::vector<MathNode>& children,
                     const MathStyle& style);

MathBox layout_fraction(const MathContext& context, const MathNode& numerator,
                        const MathNode& denominator, bool rule, const MathStyle& style);
// Either script may be null (absent).
MathBox layout_scripts(const MathContext& context, const MathNode& base, const MathNode* subscript,
                       const MathNode* superscript, const MathStyle& style);
// A null limit is no limit.
MathBox layout_big_operator(const MathContext& context, std::string_view op, const MathNode& lower,
                            const MathNode& upper, const MathStyle& style);
MathNode make_row_node(std::vector<MathNode> children);

MathBox layout_accent(const MathContext& context, std::string_view name, const MathNode& body,
                      const MathStyle& style);
MathBox layout_delimited(FontSystem& fonts, std::uint32_t color, std::string_view opening,
                         std::string_view closing, MathBox body, float size);
// From `top` above the baseline to `bottom` below it.
MathBox stretch_delimiter(FontSystem& fonts, std::uint32_t color, std::string_view text, float top,
                          float bottom, float size);
std::vector<MathPoint> paren_arc_points(float top_y, float bottom_y, float width, bool closing);
MathBox layout_matrix(const MathContext& context, const MathNode& rows, std::string_view opening,
                      std::string_view closing, std::string_view alignment, float size,
                      float base_size);

}  // namespace desktop
