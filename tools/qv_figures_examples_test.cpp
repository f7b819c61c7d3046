// The figures of every capability's first solved worked question, as a user
// meets them: the same documents on every run, titles, captions and every
// text of the drawing whole, no two figures of an answer under one title,
// only finite numbers in the markup, and every text readable on what lies
// under it in both themes. And a request whose values overflow draws no NaN.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "civil/model_instance.hpp"
#include "figure_render.hpp"
#include "qv/base/json.hpp"
#include "qv/base/number_text.hpp"
#include "qv/base/unicode.hpp"
#include "qv/figures/chart_axes.hpp"
#include "qv/figures/figure_document.hpp"
#include "qv/figures/figures_entry.hpp"
#include "theme.hpp"

namespace {

// A clock that stands still: the figures then stop on their planned work
// alone, as on any machine that is not four times too slow.
const qv::MicrosecondClock STILL = [] { return std::uint64_t{1000}; };

// Takes a request along the path qv-figures uses, reader then builder, but passes STILL as the
// clock, so what comes back does not hang on how fast the machine is. The request must be valid
// JSON, because value() is called without a check.
std::vector<qv::Figure> figures_of(const std::string& request) {
  const qv::FigureRequest read = qv::read_figure_request(qv::json_read(request).value());
  return qv::build_figures(civil::shared_model(), read.key, read.inputs, read.target, read.budget, read.ms,
                           std::nullopt, STILL);
}

// The first solved worked request of every capability, as qv-figures gets it.
std::vector<std::string> worked_requests() {
  // Keeps the order of the model's forms, so the first solved form of a key stands for that
  // capability.
  std::vector<std::string> out;
  std::set<std::string> done;
  for (const qv::Json& form : civil::shared_model().forms) {
    const qv::Json* outcome = form.find("outcome");
    const qv::Json* key = form.find("key");
    const qv::Json* inputs = form.find("inputs");
    // The null checks come first because the later operands dereference the pointers, and
    // is_string comes before as_string for the same reason.
    if (!outcome || !key || !inputs || !outcome->is_string() || outcome->as_string() != "SOLVED") continue;
    // The key is marked as done only after the filter above, so an unsolved form does not use up
    // its key and a later solved one still counts.
    if (!done.insert(key->as_string()).second) continue;
    // Both parts go back through json_write, which quotes and escapes them, so the pieces join
    // into one valid JSON object.
    out.push_back(R"({"key":)" + qv::json_write(*key) + R"(,"inputs":)" + qv::json_write(*inputs) + "}");
  }
  return out;
}

// Where a text was shortened other than by a list going on with ", ...".
bool cut(const std::string& text) {
  for (std::size_t at = text.find("..."); at != std::string::npos; at = text.find("...", at + 3)) {
    // In "a, b, ..." the dots start at 6 and the two characters before them are ", ", so the text
    // is whole; in "Crit..." they are "it", so it is cut. Testing at < 2 first keeps the unsigned
    // at - 2 from wrapping, and counts a text that begins with dots as cut.
    if (at < 2 || text.compare(at - 2, 2, ", ") != 0) return true;
  }
  return false;
}

// What a text of a figure looks like on the card the window lays the figure
// on: colours from the document's own style sheet (the dark theme's as the
// window swaps them), boxes measured in the figures' type.
struct Colour {
  // Channels run from 0 to 1 and are still gamma-encoded; an alpha of 1 is opaque.
  double r = 0, g = 0, b = 0, a = 1;
};

// Undoes the sRGB encoding of one channel, with a straight line near black and a power curve above
// it. Luminance has to be summed from these linear values, not from the encoded ones.
double channel(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
// The three weights add up to 1, so white gives 1 and black gives 0.
double luminance(const Colour& c) { return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b); }
// The WCAG contrast ratio, the same whichever colour comes first: 1 for equal colours and 1.05 /
// 0.05 = 21 for black on white. Alpha plays no part, so a background of several layers has to be
// flattened with over first.
double contrast(const Colour& a, const Colour& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
// Lays one colour over another that is taken as opaque, so the result is opaque too and can be the
// under of the next call. Black at alpha 0.5 over white gives 0.5 in each channel.
Colour over(const Colour& top, const Colour& under) {
  return {top.r * top.a + under.r * (1 - top.a), top.g * top.a + under.g * (1 - top.a),
          top.b * top.a + under.b * (1 - top.a), 1};
}

// Reads "#rrggbb" and "#rrggbbaa"; "#ff000080" is red with alpha 128 / 255, about 0.5. A value
// such as "none" gives nullopt, which the callers take as no paint at all.
std::optional<Colour> hex_colour(std::string_view text) {
  if (!text.starts_with('#') || (text.size() != 7 && text.size() != 9)) return std::nullopt;
  const auto byte = [&](std::size_t at) { return std::stoi(std::string(text.substr(at, 2)), nullptr, 16) / 255.0; };
  return Colour{byte(1), byte(3), byte(5), text.size() == 9 ? byte(7) : 1.0};
}

Colour card_colour(bool dark) {
  // Red sits in the lowest byte of the packed colour, then green, then blue. The alpha byte is
  // dropped, because the card is the opaque ground on which the layers are stacked.
  const ImU32 c = desktop::palette_for(dark).card;
  return {(c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0, 1};
}

// What one class of the style sheet says, with defaults for what it leaves out. When stroke_first
// is set the outline is painted before the glyphs, so it surrounds them as a halo instead of
// eating into them.
struct Style {
  std::optional<Colour> fill;
  std::optional<Colour> stroke;
  double font_size = 12;
  bool bold = false;
  bool mono = false;
  bool stroke_first = false;
  double stroke_width = 0;
};

// ".a,.b{fill:#..;font-size:14px}" rule by rule, later properties over
// earlier ones.
std::map<std::string, Style> read_stylesheet(std::string_view css) {
  std::map<std::string, Style> styles;
  while (!css.empty()) {
    const std::size_t open = css.find('{');
    const std::size_t close = css.find('}', open);
    // A missing opening brace makes the second search fail as well, so one test ends the loop on
    // trailing text or an unfinished rule.
    if (open == std::string_view::npos || close == std::string_view::npos) break;
    std::vector<std::string> names;
    std::stringstream selectors{std::string(css.substr(0, open))};
    // Each selector is taken to be a single class, and dropping its first character removes the
    // dot: ".a,.b" gives "a" and "b", the form in which class attributes name them.
    for (std::string name; std::getline(selectors, name, ',');) names.push_back(name.substr(1));
    std::stringstream body{std::string(css.substr(open + 1, close - open - 1))};
    for (std::string property; std::getline(body, property, ';');) {
      const std::size_t colon = property.find(':');
      // Neither key nor value is trimmed, so the comparisons below count on a sheet written
      // without spaces around its colons and semicolons.
      const std::string key = property.substr(0, colon);
      const std::string value = property.substr(colon + 1);
      for (const std::string& name : names) {
        // Looking up the name creates a default style the first time and finds the same one later,
        // so rules add up: ".a{font-size:14px}" followed by ".a{font-weight:600}" leaves a bold
        // style of size 14.
        Style& style = styles[name];
        if (key == "fill") style.fill = hex_colour(value);
        if (key == "stroke") style.stroke = hex_colour(value);
        // stod stops at the unit, so "14px" reads as 14.
        if (key == "font-size") style.font_size = std::stod(value);
        // Weights have to be numbers, since stoi throws on a word such as "bold".
        if (key == "font-weight") style.bold = std::stoi(value) >= 600;
        if (key == "font-family") style.mono = value.find("monospace") != std::string::npos;
        if (key == "paint-order") style.stroke_first = value == "stroke";
        if (key == "stroke-width") style.stroke_width = std::stod(value);
      }
    }
    css.remove_prefix(close + 1);
  }
  return styles;
}

// An upright rectangle in SVG coordinates, where y grows downwards and top is therefore the
// smaller value. Points on the edge count as inside.
struct Box {
  double left, top, right, bottom;
  bool contains(double x, double y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// One start tag with its attributes as written. The text is filled in for text and style elements
// alone.
struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string text;
  std::optional<Box> clip;  // the clip path's rectangle, for elements of a clipped group

  // A missing or unreadable attribute counts as 0, which is also SVG's default for positions such
  // as x and cx. Where absence must mean something else, as with font-size, the caller asks
  // attributes.contains first.
  double number(const std::string& key) const {
    const auto found = attributes.find(key);
    return found == attributes.end() ? 0.0 : qv::parse_double(found->second).value_or(0.0);
  }
  std::string attribute(const std::string& key) const {
    const auto found = attributes.find(key);
    return found == attributes.end() ? std::string() : found->second;
  }
};

std::string unescaped(std::string text) {
  // The ampersand has to come last: "&amp;lt;" then ends as the literal "&lt;", whereas replacing
  // it first would leave an entity for the "<" pass to turn into "<". Going on from at + 1 keeps a
  // fresh "&" from being read again.
  for (const auto& [entity, plain] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}}) {
    for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) {
      text.replace(at, std::string_view(entity).size(), plain);
    }
  }
  return text;
}

// The drawn elements in order; a clip path's rectangle goes to the
// elements of the group it clips.
std::vector<Element> drawn_elements(std::string_view svg) {
  // Document order is paint order in SVG, so an element's index here tells what lies under or over
  // it; unreadable_texts relies on that.
  std::vector<Element> out;
  bool in_clip = false;
  std::optional<Box> clip_rect;
  std::optional<Box> clip;
  for (std::size_t at = svg.find('<'); at != std::string_view::npos; at = svg.find('<', at + 1)) {
    const std::size_t end = svg.find('>', at);
    const std::string_view tag = svg.substr(at + 1, end - at - 1);
    // The search for the end of the name starts at 1, so a closing tag keeps its slash and "/g"
    // can be told from "g".
    const std::string name(tag.substr(0, tag.find_first_of(" />", 1)));
    if (name == "clipPath") in_clip = !tag.ends_with('/');
    if (name == "/clipPath") in_clip = false;
    // The group takes the rectangle read last, so a clip path has to stand before the group that
    // uses it.
    if (name == "g" && tag.find("clip-path=") != std::string_view::npos) clip = clip_rect;
    // The first closing group tag ends the clipping, which fits clipped groups that hold no groups
    // of their own.
    if (name == "/g") clip.reset();
    if (name.empty() || name[0] == '/') continue;
    Element element{name, {}, {}, clip};
    // Each attribute is found by its equals sign and opening quote; the name is read backwards to
    // the space before it and the value forwards to the closing quote. Moving q to that quote
    // makes the next search start behind the value.
    for (std::size_t q = tag.find("=\""); q != std::string_view::npos; q = tag.find("=\"", q + 1)) {
      std::size_t start = q;
      while (start > 0 && tag[start - 1] != ' ') --start;
      const std::size_t value_end = tag.find('"', q + 2);
      element.attributes[std::string(tag.substr(start, q - start))] = std::string(tag.substr(q + 2, value_end - q - 2));
      q = value_end;
    }
    if (name == "text" || name == "style") {
      // The content ends at the next tag, so it is complete for elements that hold characters
      // only.
      element.text = unescaped(std::string(svg.substr(end + 1, svg.find('<', end) - end - 1)));
    }
    if (in_clip) {
      if (name == "rect") {
        clip_rect = Box{element.number("x"), element.number("y"), element.number("x") + element.number("width"),
                        element.number("y") + element.number("height")};
      }
      // Shapes inside a clip path are never painted, so they stay out of the list, where they
      // would pass for filled areas under a text.
      continue;
    }
    out.push_back(std::move(element));
  }
  return out;
}

// Where a text's glyphs lie: from the cap height to the descenders.
Box text_box(const Element& text, const Style& style) {
  // A size on the element itself wins over the one from its class.
  const double size = text.attributes.contains("font-size") ? text.number("font-size") : style.font_size;
  double width = 0;
  if (style.mono) {
    // Every monospace glyph is taken as 0.602 of the size wide, so code points are counted, not
    // bytes: ten characters at size 12 are 72.24 wide.
    width = 0.602 * size * static_cast<double>(qv::utf8_decode(text.text).size());
  } else {
    width = qv::text_width(text.text, size, style.bold);
  }
  const std::string anchor = text.attribute("text-anchor");
  // SVG puts x at the start, middle or end of the text according to the anchor; shift is how far
  // the left edge lies before x.
  const double shift = anchor == "middle" ? width / 2 : anchor == "end" ? width : 0;
  const std::string transform = text.attribute("transform");
  if (transform.starts_with("translate(")) {
    // A title turned a quarter left about its point.
    const std::size_t comma = transform.find(',');
    const double x = qv::parse_double(transform.substr(10, comma - 10)).value_or(0);
    const double y = qv::parse_double(transform.substr(comma + 1, transform.find(')') - comma - 1)).value_or(0);
    // The turned text runs upwards, so its width lies along y and its cap height points left. With
    // width 100, a middle anchor and y = 200, it spans 150 to 250.
    return {x - 0.72 * size, y - width + shift, x + 0.2 * size, y + shift};
  }
  const double x = text.number("x") - shift;
  const double y = text.number("y");
  // y is the baseline: at size 10 and y = 50 the box runs from 42.8 to 52.
  return {x, y - 0.72 * size, x + width, y + 0.2 * size};
}

struct Segment {
  double x1, y1, x2, y2;
};

// Narrows the part of the segment, from t = 0 to 1, that lies within all four sides. A segment
// wholly inside keeps the full range, so it counts as crossing too.
bool crosses(const Segment& s, const Box& box) {
  // Liang-Barsky against the box.
  const double dx = s.x2 - s.x1;
  const double dy = s.y2 - s.y1;
  const std::array<double, 4> p = {-dx, dx, -dy, dy};
  const std::array<double, 4> q = {s.x1 - box.left, box.right - s.x1, s.y1 - box.top, box.bottom - s.y1};
  double t0 = 0;
  double t1 = 1;
  for (std::size_t i = 0; i < 4; ++i) {
    // The segment runs parallel to this side, so it is either wholly outside it or not limited by
    // it; the division below would fail here.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    // A negative p means the segment enters through this side, a positive one that it leaves. From
    // (0,5) to (10,5) against a box from x = 2 to 4, entering gives t0 = 0.2 and leaving t1 = 0.4,
    // so it crosses.
    if (p[i] < 0) t0 = std::max(t0, r);
    if (p[i] > 0) t1 = std::min(t1, r);
  }
  return t0 <= t1;
}

// The strokes of an element as straight pieces. Names not handled here, such as text and style,
// give an empty list and so never cross anything.
std::vector<Segment> segments_of(const Element& element) {
  std::vector<Segment> out;
  if (element.name == "line") {
    out.push_back({element.number("x1"), element.number("y1"), element.number("x2"), element.number("y2")});
  } else if (element.name == "rect") {
    const double x = element.number("x");
    const double y = element.number("y");
    const double r = x + element.number("width");
    const double b = y + element.number("height");
    out = {{x, y, r, y}, {r, y, r, b}, {r, b, x, b}, {x, b, x, y}};
  } else if (element.name == "path") {
    // Our paths are "M x,y L x,y ..." alone.
    std::stringstream d(element.attribute("d"));
    std::optional<std::pair<double, double>> previous;
    for (std::string word; d >> word;) {
      const std::size_t comma = word.find(',');
      // The command letter is glued to its x, so "M3,4" is split after the letter and at the comma
      // into 3 and 4.
      const double x = qv::parse_double(word.substr(1, comma - 1)).value_or(0);
      const double y = qv::parse_double(word.substr(comma + 1)).value_or(0);
      // An M only moves the pen, so no piece joins two separate strokes of one path.
      if (word[0] == 'L' && previous) out.push_back({previous->first, previous->second, x, y});
      previous = std::pair{x, y};
    }
  }
  return out;
}

bool circle_meets(const Element& circle, const Box& box) {
  const double cx = circle.number("cx");
  const double cy = circle.number("cy");
  // The gap from the centre to the nearest point of the box along this axis, 0 when the centre
  // lies within the box's span.
  const double dx = std::max({box.left - cx, 0.0, cx - box.right});
  const double dy = std::max({box.top - cy, 0.0, cy - box.bottom});
  // Strictly less, so touching is not meeting: a radius of 3 centred 3 to the right of the box
  // stays clear of it.
  return std::hypot(dx, dy) < circle.number("r");
}

bool circle_holds(const Element& circle, double x, double y) {
  return std::hypot(x - circle.number("cx"), y - circle.number("cy")) <= circle.number("r");
}

bool circle_holds_box(const Element& circle, const Box& box) {
  // A disc is convex, so holding the four corners means holding the whole box.
  return circle_holds(circle, box.left, box.top) && circle_holds(circle, box.right, box.top) &&
         circle_holds(circle, box.left, box.bottom) && circle_holds(circle, box.right, box.bottom);
}

std::optional<Colour> fill_of(const Element& element, const std::map<std::string, Style>& styles) {
  const auto style = styles.find(element.attribute("class"));
  if (style == styles.end() || !style->second.fill) return std::nullopt;
  Colour fill = *style->second.fill;
  // The element's own opacity multiplies the alpha of the class colour; it does not replace it.
  if (element.attributes.contains("fill-opacity")) fill.a *= element.number("fill-opacity");
  return fill;
}

// Text of 15 px and more in bold reads as large; smaller text as body text.
constexpr double LARGE_TEXT_CONTRAST = 3.0;
constexpr double BODY_TEXT_CONTRAST = 4.5;

// Every text of one figure in one theme: its least contrast against what
// lies under it, and nothing drawn across it but grid lines under its halo.
std::vector<std::string> unreadable_texts(const std::string& svg, bool dark) {
  // The swap is done on the whole document before parsing, so the style sheet and everything
  // looked up in it belong to the same theme.
  const std::string document = dark ? desktop::swap_to_dark_palette(svg) : svg;
  const std::vector<Element> elements = drawn_elements(document);
  std::map<std::string, Style> styles;
  // The styles are collected in a pass of their own, so the checks below do not depend on where
  // the style element stands.
  for (const Element& e : elements) {
    if (e.name == "style") styles = read_stylesheet(e.text);
  }
  const Colour card = card_colour(dark);
  std::vector<std::string> faults;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const Element& text = elements[i];
    if (text.name != "text" || text.text.empty()) continue;
    const Style& style = styles[text.attribute("class")];
    const Box box = text_box(text, style);
    // Only an opaque outline painted under the glyphs hides what is behind it, so only that counts
    // as a halo.
    const bool halo = style.stroke_first && style.stroke && style.stroke->a == 1;
    const auto fault = [&](const std::string& what) {
      faults.push_back(std::string(dark ? "dark: " : "light: ") + "\"" + text.text + "\" " + what);
    };
    if (cut(text.text)) fault("is cut short");
    // The filled shapes beneath the text, bottom first.
    std::vector<std::pair<const Element*, Colour>> beneath;
    // Only elements before the text can lie beneath it. They are kept in paint order, which the
    // blending below needs.
    for (std::size_t j = 0; j < i; ++j) {
      const Element& shape = elements[j];
      const std::optional<Colour> fill = fill_of(shape, styles);
      if (!fill || (shape.name != "rect" && shape.name != "circle")) continue;
      if (shape.name == "circle" && !circle_meets(shape, box)) continue;
      if (shape.name == "rect" && !(shape.number("x") <= box.right && shape.number("x") + shape.number("width") >= box.left &&
                                    shape.number("y") <= box.bottom &&
                                    shape.number("y") + shape.number("height") >= box.top)) {
        continue;
      }
      beneath.emplace_back(&shape, *fill);
    }
    double least = INFINITY;
    // Samples the box every 2 px and keeps the worst spot, so a text half on a dark bar is judged
    // by its worse half. The extra 1 lets the last step reach the far edge: a width of 5 is
    // sampled at 0, 2, 4 and 6.
    for (double y = box.top; y <= box.bottom + 1; y += 2) {
      for (double x = box.left; x <= box.right + 1; x += 2) {
        Colour under = card;
        for (const auto& [shape, fill] : beneath) {
          const bool inside = shape->name == "rect" ? Box{shape->number("x"), shape->number("y"),
                                                          shape->number("x") + shape->number("width"),
                                                          shape->number("y") + shape->number("height")}
                                                          .contains(x, y)
                                                    : circle_holds(*shape, x, y);
          if (inside) under = over(fill, under);
        }
        // The halo is opaque here, so it replaces whatever was blended beneath it and the contrast
        // is measured against the halo alone.
        if (halo) under = over(*style.stroke, under);
        // Relies on the class of each text giving it a hex fill, as the optional is read without a
        // check.
        least = std::min(least, contrast(*style.fill, under));
      }
    }
    const double needed = style.bold && style.font_size >= 15 ? LARGE_TEXT_CONTRAST : BODY_TEXT_CONTRAST;
    if (least < needed) fault("has contrast " + qv::fixed_digits(least, 2) + ":1");
    // A halo covers what it reaches: the text and its halo keep off lines.
    const double reach = halo ? style.stroke_width / 2 : -0.5;
    // A stroke lies half outside the outline it follows, so a halo of width 3 widens the box by
    // 1.5. Without a halo the box shrinks by half a pixel on each side, so a line that merely
    // grazes the text is no fault.
    const Box inner{box.left - reach, box.top - reach, box.right + reach, box.bottom + reach};
    // A text on a node hides what the node covers.
    std::size_t covered_before = 0;
    for (std::size_t j = 0; j < i; ++j) {
      if (elements[j].name == "circle" && fill_of(elements[j], styles) && circle_holds_box(elements[j], inner)) {
        // The loop climbs in paint order, so the topmost filled circle that holds the whole text
        // wins; lines drawn before it are hidden by it and are skipped below.
        covered_before = j;
      }
    }
    for (std::size_t j = covered_before; j < elements.size(); ++j) {
      const Element& shape = elements[j];
      const std::string class_name = shape.attribute("class");
      if (shape.name == "circle") {
        // A circle may either keep clear of the text or lie beneath it and hold it whole. A rim
        // running through the text, or a circle painted later that reaches it, is a fault.
        if (circle_meets(shape, inner) && !(j < i && circle_holds_box(shape, inner))) fault("meets a circle");
        continue;
      }
      // Other rectangles are backgrounds whose edges may pass under a text; they fail only when
      // they are filled, painted later and cover its middle. The two classes named here go on to
      // the segment test, so their edges must keep off the text.
      if (shape.name == "rect" && class_name != "qvp-f" && class_name != "qvp-k") {
        if (j > i && fill_of(shape, styles) && Box{shape.number("x"), shape.number("y"),
                                                   shape.number("x") + shape.number("width"),
                                                   shape.number("y") + shape.number("height")}
                                                   .contains((inner.left + inner.right) / 2,
                                                             (inner.top + inner.bottom) / 2)) {
          fault("is covered");
        }
        continue;
      }
      const bool grid = class_name == "qvp-g";
      Box seen = inner;
      if (shape.clip) {
        // Only the part within the clip rectangle is drawn, so the text's box is cut down to it; a
        // curve that leaves the plot cannot then be blamed for crossing a label outside.
        seen = {std::max(inner.left, shape.clip->left), std::max(inner.top, shape.clip->top),
                std::min(inner.right, shape.clip->right), std::min(inner.bottom, shape.clip->bottom)};
        if (seen.left > seen.right || seen.top > seen.bottom) continue;
      }
      for (const Segment& s : segments_of(shape)) {
        if (!crosses(s, seen)) continue;
        // A grid line painted before a text with a halo is hidden where they meet. One painted
        // later, or behind a text without a halo, still counts.
        if (grid && halo && j < i) continue;
        fault(grid ? "is crossed by a grid line" : "is crossed by a " + shape.name + " of " + class_name);
        // One fault for each shape is enough; a curve of many pieces would otherwise report the
        // same text again and again.
        break;
      }
    }
  }
  return faults;
}

TEST(FiguresWorkedExamples, RepeatableWholeDistinctFiniteAndReadable) {
  const std::vector<std::string> requests = worked_requests();
  // A capability without a solved worked question makes the counts differ and stops the test here,
  // so none is left out unnoticed.
  ASSERT_EQ(requests.size(), civil::shared_model().procedures.size());
  std::size_t count = 0;
  for (const std::string& request : requests) {
    const std::vector<qv::Figure> figures = figures_of(request);
    // Builds the figures a second time and compares them whole, which shows up any dependence on
    // state left by the first run.
    EXPECT_EQ(figures_of(request), figures) << request;
    std::set<std::string> titles;
    for (const qv::Figure& figure : figures) {
      ++count;
      EXPECT_FALSE(cut(figure.title)) << figure.slug << ": " << figure.title;
      EXPECT_FALSE(cut(figure.caption)) << figure.slug << ": " << figure.caption;
      // The set is new for each request, so figures of different answers may share a title.
      EXPECT_TRUE(titles.insert(figure.title).second) << figure.slug << " repeats the title " << figure.title;
      EXPECT_TRUE(qv::finite_markup(figure.svg)) << figure.slug;
      for (const bool dark : {false, true}) {
        for (const std::string& fault : unreadable_texts(figure.svg, dark)) ADD_FAILURE() << figure.slug << ": " << fault;
      }
    }
  }
  // Empty answers would pass every check in the loop, so the total guards against a run that drew
  // little or nothing.
  EXPECT_GT(count, 150u);
}

TEST(FiguresWorkedExamples, ValuesThatOverflowDrawNoFigure) {
  // A footing 1e300 km wide: bearing capacities near the largest double,
  // whose bar axis would reach past it.
  const std::vector<qv::Figure> figures = figures_of(
      R"({"key": "terzaghi_bearing_capacity", "inputs": {"c": "20000 Pa", "gam": "18000 N/m^3", "B": "1e300 km",
          "Df": "1.5 m", "Nc": 37.16, "Nq": 22.46, "Ngamma": 19.13, "shape": "square"}})");
  // An empty list passes as well; whatever does come back must hold finite numbers only.
  for (const qv::Figure& figure : figures) {
    EXPECT_TRUE(qv::finite_markup(figure.svg)) << figure.slug;
    EXPECT_EQ(figure.svg.find("NaN"), std::string::npos) << figure.slug;
  }
}

}  // namespace
