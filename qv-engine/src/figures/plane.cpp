/*
 * Draws two-dimensional data in a plane, in one of two forms. plane_figure scans the inputs for a
 * two-column matrix and for two-entry vectors. With a matrix, points_form plots its rows, coloured
 * by a matching list of labels, and adds other point sets, single vectors and a separating line on
 * the same scale. Without one, vectors_form draws input and output vectors as lines from the
 * origin, provided at least one of them was computed. Both forms collect everything that must be
 * visible before fixing the scale, then append SVG in painting order.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "figures/builder_parts.hpp"
#include "figures/builders.hpp"
#include "figures/figure_text.hpp"
#include "qv/figures/chart_axes.hpp"
#include "qv/figures/line_chart.hpp"
#include "qv/runtime/py_format.hpp"
#include "solver/coerce.hpp"

namespace qv {

namespace {

// With at least 3 rows, a two-entry vector can never match the row count, so a star or w is never
// mistaken for a list of point labels.
constexpr std::size_t MIN_POINT_ROWS = 3;
constexpr std::size_t MAX_POINT_ROWS = 400;
constexpr std::size_t MAX_INPUT_SET_ROWS = 20;
constexpr std::size_t MAX_SQUARES = 40;
constexpr std::size_t MAX_VECTORS = 5;
constexpr std::size_t MAX_LEGEND_CLASSES = 4;
constexpr std::size_t MAX_LIST_ENTRIES = 400;

// A named pair of numbers. from_output tells which table its unit is looked up in and how it is
// styled.
struct PlaneVector {
  std::string name;
  double x = 0.0;
  double y = 0.0;
  bool from_output = false;
};

struct PointSet {
  std::string name;
  std::vector<PlanePoint> points;
};

void draw_plane_axes(std::string& body, const PlaneScale& scale, std::string_view x_label, std::string_view y_label,
                     std::string_view note) {
  // Passes the scale's own bounds to the axes, so that tick marks and points placed through px and
  // py refer to the same range.
  draw_axes(body, x_axis(scale.x_low, scale.x_high), y_axis(scale.y_low, scale.y_high), x_label, y_label, note);
}

std::string pair_text(double x, double y) { return "(" + format_sig(x, 4) + ", " + format_sig(y, 4) + ")"; }

std::vector<std::string> number_texts(const std::vector<double>& values) {
  std::vector<std::string> out;
  for (double v : values) out.push_back(format_sig(v, 4));
  return out;
}

// Reads the first two entries of each row without checking, so callers test for a width of 2
// beforehand.
std::vector<PlanePoint> as_points(const std::vector<std::vector<double>>& rows) {
  std::vector<PlanePoint> out;
  for (const std::vector<double>& row : rows) out.push_back(PlanePoint{row[0], row[1]});
  return out;
}

// An input and an output may share a name, so from_output selects the table to search. An unknown
// name gives an empty unit, the same result as a vector without one.
std::string unit_of(const FigureContext& context, const PlaneVector& vector) {
  if (vector.from_output) {
    for (const FigureOutput& output : context.outputs) {
      if (output.symbol == vector.name) return output.unit;
    }
    return std::string();
  }
  const FigureInputSpec* spec = find_input_spec(context.input_specs, vector.name);
  return spec ? spec->unit : std::string();
}

// Gives the typed value of an input, or nothing if it has no usable spec or does not coerce.
// Callers treat the latter as "skip this input", not as an error.
std::optional<CoercedValue> coerced_input(const FigureContext& context, std::string_view name,
                                          const InputValue& value) {
  const FigureInputSpec* spec = find_input_spec(context.input_specs, name);
  if (!spec || !spec->input_spec) return std::nullopt;
  auto coerced = coerce_input(*spec->input_spec, value);
  if (!coerced) return std::nullopt;
  return std::move(*coerced);
}

struct MainMatrix {
  std::string name;
  std::vector<PlanePoint> rows;
};

// Draws the rows of the main matrix as dots with everything related to them on top. Labels are
// sought in the outputs first, so a computed grouping wins over one given as input.
FigureDraft points_form(const FigureContext& context, const MainMatrix& main, const std::vector<PlaneVector>& vectors) {
  const std::size_t count = main.rows.size();
  std::optional<std::pair<std::string, std::vector<std::string>>> labels;
  for (const FigureOutput& output : context.outputs) {
    const Json& value = output.value;
    if (!value.is_array() || value.size() != count) continue;
    const auto& items = value.items();
    // Requiring plain numbers or strings keeps out matrices that happen to have as many rows as
    // the main one, since their items are arrays.
    if (!std::all_of(items.begin(), items.end(), [](const Json& v) { return v.is_number() || v.is_string(); })) {
      continue;
    }
    std::vector<std::string> texts;
    for (const Json& item : items) {
      // Labels are compared as text later on, so numbers that agree to 4 significant digits fall
      // into one class. A number without a finite value is labelled as 0.
      texts.push_back(item.is_string() ? item.as_string() : format_sig(json_finite_number(item).value_or(0.0), 4));
    }
    labels.emplace(output.symbol, std::move(texts));
    break;
  }
  if (!labels) {
    for (const auto& [name, value] : context.inputs) {
      std::optional<CoercedValue> coerced = coerced_input(context, name, value);
      if (!coerced || coerced->kind() != CoercedValue::Kind::Vector || coerced->as_vector().size() != count) continue;
      labels.emplace(name, number_texts(coerced->as_vector()));
      break;
    }
  }
  std::vector<PointSet> sets;
  for (const FigureOutput& output : context.outputs) {
    std::optional<std::vector<std::vector<double>>> rows = json_matrix_rows(output.value);
    if (rows && rows->front().size() == 2) sets.push_back(PointSet{output.symbol, as_points(*rows)});
  }
  for (const auto& [name, value] : context.inputs) {
    if (name == main.name) continue;
    std::optional<CoercedValue> coerced = coerced_input(context, name, value);
    if (!coerced || coerced->kind() != CoercedValue::Kind::Matrix) continue;
    const CoercedValue::Matrix& rows = coerced->as_matrix();
    // A second two-column input counts as a marked set only when it is small, at most 20 rows.
    // Computed sets above have no such limit here.
    if (rows.empty() || rows.front().size() != 2 || rows.size() > MAX_INPUT_SET_ROWS) continue;
    sets.push_back(PointSet{name, as_points(rows)});
  }
  std::vector<const PlaneVector*> stars;
  const PlaneVector* w = nullptr;
  for (const PlaneVector& vector : vectors) {
    // A vector named w is read as the coefficients of a line, together with the input b, and not
    // as a place in the plane. It is therefore not a star and does not stretch the scale.
    if (vector.name != "w") {
      stars.push_back(&vector);
    } else if (!w) {
      w = &vector;
    }
  }
  std::optional<double> b;
  for (const auto& [name, value] : context.inputs) {
    if (name != "b") continue;
    if (std::optional<std::string> text = input_text(value)) {
      // Only the number is used; a unit written after b is dropped.
      if (std::optional<NumberWithUnit> number = split_number_unit(*text)) b = number->value;
    }
    break;
  }

  // The scale must cover sets and stars as well as the main rows, because they share the axes. The
  // line is left out: it has no ends of its own and is cut to the scale instead.
  std::vector<PlanePoint> all = main.rows;
  for (const PointSet& set : sets) all.insert(all.end(), set.points.begin(), set.points.end());
  for (const PlaneVector* star : stars) all.push_back(PlanePoint{star->x, star->y});
  const PlaneScale scale = plane_scale(all);

  std::string body;
  draw_plane_axes(body, scale, "First column", "Second column", context.answer_note);
  // Opens a group that the closing tag after the stars must end. It is needed because the line's
  // ends are fixed in one direction only and may lie far outside the other range.
  body += PLOT_CLIP_GROUP;
  if (w && b) {
    const double w1 = w->x;
    const double w2 = w->y;
    std::optional<std::pair<PlanePoint, PlanePoint>> line;
    // Solves w1 x + w2 y + b = 0 for y at both ends of the x range. With w = (1, 2), b = -4 and x
    // from 0 to 4, the line runs from (0, 2) to (4, 0). When w2 is practically zero the division
    // is impossible and the line is vertical at x = -b / w1: w = (2, 0) and b = -6 give x = 3.
    if (std::fabs(w2) > 1e-300) {
      line.emplace(PlanePoint{scale.x_low, -(w1 * scale.x_low + *b) / w2},
                   PlanePoint{scale.x_high, -(w1 * scale.x_high + *b) / w2});
    } else if (std::fabs(w1) > 1e-300) {
      line.emplace(PlanePoint{-*b / w1, scale.y_low}, PlanePoint{-*b / w1, scale.y_high});
    }
    if (line) {
      body += R"(<line class="qvp-c4" stroke-dasharray="6 4")";
      append_attribute(body, "x1", scale.px(line->first.x));
      append_attribute(body, "y1", scale.py(line->first.y));
      append_attribute(body, "x2", scale.px(line->second.x));
      append_attribute(body, "y2", scale.py(line->second.y));
      body += "/>";
    }
  }
  std::vector<std::string> classes;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t k = 0;
    if (labels) {
      const std::string& label = labels->second[i];
      auto found = std::find(classes.begin(), classes.end(), label);
      // Classes are numbered by first appearance, so labels b, a, b give 0, 1, 0. The iterator
      // returned by insert has to replace the old one, because growing the vector may move its
      // elements. Without labels all dots stay in class 0.
      if (found == classes.end()) found = classes.insert(classes.end(), label);
      k = static_cast<std::size_t>(found - classes.begin());
    }
    body += "<circle class=\"";
    body += series_dot_class(k);
    body += '"';
    append_attribute(body, "cx", scale.px(main.rows[i].x));
    append_attribute(body, "cy", scale.py(main.rows[i].y));
    body += " r=\"5\"/>";
  }
  for (const PointSet& set : sets) {
    for (std::size_t j = 0; j < std::min(set.points.size(), MAX_SQUARES); ++j) {
      body += "<rect class=\"qvp-k\"";
      // A rectangle is placed by its top left corner, so half of its 12 pixel side is taken off to
      // centre it on the point.
      append_attribute(body, "x", scale.px(set.points[j].x) - 6);
      append_attribute(body, "y", scale.py(set.points[j].y) - 6);
      body += " width=\"12\" height=\"12\"/>";
    }
  }
  for (const PlaneVector* star : stars) {
    const double px = scale.px(star->x);
    const double py = scale.py(star->y);
    // The corners are listed so that each step skips a neighbour: top, lower right, upper left,
    // upper right, lower left. Joined in this order they form a five-pointed star; going round the
    // edge would give a pentagon.
    const PlanePoint corners[] = {{px, py - 9}, {px + 8, py + 6}, {px - 8, py - 3}, {px + 8, py - 3}, {px - 8, py + 6}};
    body += "<path class=\"qvp-m\" d=\"";
    for (std::size_t j = 0; j < 5; ++j) {
      body += j == 0 ? "M" : " L";
      append_1dec(body, corners[j].x);
      body += ',';
      append_1dec(body, corners[j].y);
    }
    body += " Z\"/>";
  }
  body += "</g>";
  // Beyond 4 classes the legend is left out, while the dots keep their class colours. This also
  // covers labels that are really continuous numbers with a different value at almost every point.
  if (labels && classes.size() <= MAX_LEGEND_CLASSES) {
    std::vector<LegendItem> legend;
    for (std::size_t k = 0; k < classes.size(); ++k) {
      legend.push_back(LegendItem{labels->first + " " + classes[k], series_dot_class(k)});
    }
    legend_row(body, legend);
  }

  FigureDraft draft;
  draft.title = "The points of " + main.name + " in the plane";
  draft.body = std::move(body);
  std::string caption =
      "The " + std::to_string(count) + " rows of " + main.name + " as points (first column across, second up)";
  if (labels) caption += ", coloured by " + labels->first;
  caption += ".";
  for (const PointSet& set : sets) {
    caption += " Squares: " + set.name + " (" + std::to_string(set.points.size()) + " points).";
  }
  for (const PlaneVector* star : stars) caption += " Star: " + star->name + " = " + pair_text(star->x, star->y) + ".";
  if (w && b) caption += " Line: where w.x + b = 0.";
  draft.caption = std::move(caption);
  return draft;
}

// Takes the vectors by value because it extends and filters them. Inputs come first and computed
// pairs are appended after them, and the filters below keep that order.
std::optional<FigureDraft> vectors_form(const FigureContext& context, std::vector<PlaneVector> vectors) {
  for (const FigureOutput& output : context.outputs) {
    if (!output.value.is_array() || output.value.size() < 1 || output.value.size() > MAX_LIST_ENTRIES) continue;
    std::optional<std::vector<double>> numbers = json_number_list(output.value.items());
    if (numbers && numbers->size() == 2)
      vectors.push_back(PlaneVector{output.symbol, (*numbers)[0], (*numbers)[1], true});
  }
  const auto first_output =
      std::find_if(vectors.begin(), vectors.end(), [](const PlaneVector& v) { return v.from_output; });
  if (first_output != vectors.end()) {
    // One pair of axes can show only one unit, and the first computed vector decides which. The
    // unit is copied out before erasing, since erase_if shifts the elements that first_output
    // refers to.
    const std::string unit = unit_of(context, *first_output);
    std::erase_if(vectors, [&](const PlaneVector& v) { return unit_of(context, v) != unit; });
  }
  std::vector<std::string> zeros;
  // A zero vector has no direction to draw, so it is removed but remembered for the caption. This
  // runs after the unit filter, so vectors dropped for their unit are not reported as zero.
  std::erase_if(vectors, [&](const PlaneVector& v) {
    if (v.x != 0 || v.y != 0) return false;
    zeros.push_back(v.name);
    return true;
  });
  // Checked after both filters, because they may remove the last computed vector or leave a single
  // one, and then there is nothing to compare.
  if (vectors.size() < 2 ||
      std::none_of(vectors.begin(), vectors.end(), [](const PlaneVector& v) { return v.from_output; })) {
    return std::nullopt;
  }
  if (vectors.size() > MAX_VECTORS) vectors.resize(MAX_VECTORS);

  // The origin is put in first so that it falls within the scale; every line starts there, even
  // when all the vectors lie far away on one side.
  std::vector<PlanePoint> all{{0, 0}};
  for (const PlaneVector& v : vectors) all.push_back(PlanePoint{v.x, v.y});
  const PlaneScale scale = plane_scale(all);
  std::string body;
  draw_plane_axes(body, scale, "First entry", "Second entry", context.answer_note);
  const double ox = scale.px(0);
  const double oy = scale.py(0);
  std::string items;
  for (std::size_t i = 0; i < vectors.size(); ++i) {
    const PlaneVector& v = vectors[i];
    const double px = scale.px(v.x);
    const double py = scale.py(v.y);
    body += "<line class=\"";
    // The index counts all vectors, not just computed ones: after one input, two answers at
    // positions 1 and 2 get classes 1 and 2. Inputs share one separate style.
    body += v.from_output ? series_line_class(i % 3) : "qvp-c4";
    body += '"';
    append_attribute(body, "x1", ox);
    append_attribute(body, "y1", oy);
    append_attribute(body, "x2", px);
    append_attribute(body, "y2", py);
    body += "/><circle class=\"";
    body += v.from_output ? series_dot_class(i % 3) : "qvp-d4";
    body += '"';
    append_attribute(body, "cx", px);
    append_attribute(body, "cy", py);
    body += " r=\"4.5\"/><text class=\"qvp-bt\"";
    append_attribute(body, "x", px + 7);
    append_attribute(body, "y", py - 7);
    body += ">" + xml_escape(v.name + " " + pair_text(v.x, v.y)) + "</text>";
    items += (i > 0 ? ", " : "") + v.name + " = " + pair_text(v.x, v.y);
  }
  FigureDraft draft;
  draft.title = "The vectors in the plane";
  draft.body = std::move(body);
  draft.caption = "Each vector drawn from the origin: " + items + " (answers drawn bold).";
  if (!zeros.empty()) {
    std::string names;
    for (std::size_t i = 0; i < zeros.size(); ++i) names += (i > 0 ? ", " : "") + zeros[i];
    draft.caption += " Zero (not drawn): " + names + ".";
  }
  return draft;
}

}  // namespace

// Chooses the form after reading all inputs, so the order of matrix and vectors does not matter.
// Returns nothing if an input is declared as edges, or if vectors_form finds too little to draw.
std::optional<FigureDraft> plane_figure(const FigureContext& context) {
  std::optional<MainMatrix> main;
  std::vector<PlaneVector> vectors;
  for (const auto& [name, value] : context.inputs) {
    const FigureInputSpec* spec = find_input_spec(context.input_specs, name);
    if (spec && spec->type == "edges") return std::nullopt;
    std::optional<CoercedValue> coerced = coerced_input(context, name, value);
    if (!coerced) continue;
    if (coerced->kind() == CoercedValue::Kind::Matrix) {
      const CoercedValue::Matrix& rows = coerced->as_matrix();
      // The first matrix that fits becomes the main one. Later two-column matrices are not lost:
      // points_form goes through the inputs again, skips the main one by name and draws the small
      // ones as squares.
      if (!main && !rows.empty() && rows.front().size() == 2 && rows.size() >= MIN_POINT_ROWS &&
          rows.size() <= MAX_POINT_ROWS) {
        main = MainMatrix{name, as_points(rows)};
      }
    } else if (coerced->kind() == CoercedValue::Kind::Vector && coerced->as_vector().size() == 2) {
      vectors.push_back(PlaneVector{name, coerced->as_vector()[0], coerced->as_vector()[1], false});
    }
  }
  if (main) return points_form(context, *main, vectors);
  return vectors_form(context, std::move(vectors));
}

}  // namespace qv
