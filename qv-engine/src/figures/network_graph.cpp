/*
 * Draws a graph of nodes and edges as SVG, with the edges taken from an input or, failing that,
 * from the outputs. graph_figure lists the nodes in order of first appearance, and that index ties
 * together names, positions and labels through the rest of the method. Nodes sit at coordinates
 * from a two-column matrix input when every name is a row number of it, otherwise on a circle.
 * Outputs then decide which nodes are filled and what is written under them, and inputs decide
 * which are ringed. Without edges, or with too many edges or nodes, no figure is returned.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>

#include "base/plain_text.hpp"
#include "figures/builder_parts.hpp"
#include "figures/builders.hpp"
#include "figures/figure_text.hpp"
#include "figures/sweep.hpp"
#include "qv/figures/chart_axes.hpp"
#include "qv/runtime/py_format.hpp"
#include "solver/coerce.hpp"

namespace qv {

namespace {

constexpr std::size_t MAX_EDGES = 60;
constexpr std::size_t MAX_NODES = 32;
constexpr std::size_t MAX_WEIGHTED_EDGES = 30;
constexpr std::size_t MAX_NAMED_ENTRIES = 64;

bool contains(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

void add_once(std::vector<std::string>& names, const std::string& name) {
  if (!contains(names, name)) names.push_back(name);
}

// A JSON number written as a whole number in the signed 64-bit range.
std::optional<std::string> whole_number_name(const Json& value) {
  // Parsing and printing again gives one spelling for comparison with node names. A number outside
  // the 64-bit range makes from_chars report an error, so it yields no name rather than a wrong
  // one.
  if (!value.is_number() || !value.is_integer_text()) return std::nullopt;
  const std::string& text = value.number_text();
  std::int64_t n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return std::to_string(n);
}

// Gives the text under which an output value could match a node: a string unchanged, or a whole
// number in decimal. Fractions, arrays and other values have no name.
std::optional<std::string> entry_name(const Json& value) {
  if (value.is_string()) return value.as_string();
  return whole_number_name(value);
}

// A row number of a matrix: decimal digits with an optional '+'.
std::optional<std::size_t> row_number(std::string_view name, std::size_t rows) {
  // from_chars does not accept a leading plus, so it is removed first. The digit check then
  // rejects signs and spaces. Rows count from zero: with 5 rows, "+4" gives 4, while "5" and "-1"
  // give nothing.
  if (name.starts_with('+')) name.remove_prefix(1);
  if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint64_t n = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), n);
  if (error != std::errc() || end != name.data() + name.size() || n >= rows) return std::nullopt;
  return static_cast<std::size_t>(n);
}

void value_text(std::string& out, double x, double y, std::string_view text) {
  out += "<text class=\"qvp-vt\"";
  append_attribute(out, "x", x);
  append_attribute(out, "y", y);
  out += " text-anchor=\"middle\">";
  out += xml_escape(text);
  out += "</text>";
}

}  // namespace

// Splits text at commas, semicolons and spaces and drops empty pieces, so "a, b;c" gives a, b and
// c. The pieces are copied into strings, so the result does not depend on the caller's text
// staying alive.
std::vector<std::string> name_tokens(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // Runs one step past the end on purpose: the last index acts as a separator and flushes the
  // final piece. The size test must come first, because text[i] would be out of bounds there.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != ',' && text[i] != ';' && text[i] != ' ') continue;
    const std::string_view piece = plain_text::trim(text.substr(start, i - start));
    if (!piece.empty()) out.emplace_back(piece);
    start = i + 1;
  }
  return out;
}

std::optional<FigureDraft> graph_figure(const FigureContext& context) {
  std::vector<Edge> edges;
  std::string source;
  bool from_input = false;
  for (const auto& [name, value] : context.inputs) {
    const FigureInputSpec* spec = find_input_spec(context.input_specs, name);
    if (!spec || spec->type != "edges" || !spec->input_spec) continue;
    auto coerced = coerce_input(*spec->input_spec, value);
    if (!coerced || coerced->kind() != CoercedValue::Kind::Edges) continue;
    edges = coerced->as_edges();
    // An edges input that coerces to an empty list leaves from_input false, so the outputs are
    // searched instead. The search through the inputs still ends here, and later edges inputs are
    // not consulted.
    if (!edges.empty()) {
      source = name;
      from_input = true;
    }
    break;
  }
  if (!from_input) {
    for (const FigureOutput& output : context.outputs) {
      if (output.symbol.find("edge") == std::string::npos || !output.value.is_array()) continue;
      const std::vector<Json>& items = output.value.items();
      for (std::size_t i = 0; i < std::min(items.size(), MAX_EDGES); ++i) {
        const Json& item = items[i];
        // One entry that is not an array of at least two items abandons the whole figure. Items
        // after the second are ignored, so edges taken from outputs carry no weight.
        if (!item.is_array() || item.size() < 2) return std::nullopt;
        const auto name = [](const Json& v) { return v.is_string() ? v.as_string() : json_write(v); };
        edges.push_back(Edge{name(item.items()[0]), name(item.items()[1]), std::nullopt});
      }
      source = output.symbol;
    }
  }
  if (edges.empty() || edges.size() > MAX_EDGES) return std::nullopt;
  std::vector<std::string> nodes;
  for (const Edge& edge : edges) {
    add_once(nodes, edge.first);
    add_once(nodes, edge.second);
  }
  if (nodes.size() > MAX_NODES) return std::nullopt;
  const std::size_t n = nodes.size();
  // Returns n for an unknown name, which would index past the positions. The lookups below use
  // edge endpoints only, and all of those were added to nodes above.
  const auto node_index = [&](std::string_view name) {
    return static_cast<std::size_t>(std::find(nodes.begin(), nodes.end(), name) - nodes.begin());
  };

  std::optional<std::vector<PlanePoint>> coordinates;
  for (const auto& [name, value] : context.inputs) {
    const FigureInputSpec* spec = find_input_spec(context.input_specs, name);
    if (!spec || spec->type != "matrix" || !spec->input_spec) continue;
    auto coerced = coerce_input(*spec->input_spec, value);
    if (!coerced || coerced->kind() != CoercedValue::Kind::Matrix) continue;
    const CoercedValue::Matrix& rows = coerced->as_matrix();
    if (rows.empty() || rows.front().size() != 2) continue;
    std::vector<PlanePoint> found;
    // A matrix counts as coordinates only if every node name is one of its row numbers. With nodes
    // 0, 1 and 4 and a matrix of 4 rows, the loop stops at 4 with two points found, and the size
    // test below rejects the matrix. Spare rows do no harm.
    for (const std::string& node : nodes) {
      const std::optional<std::size_t> row = row_number(node, rows.size());
      if (!row) break;
      found.push_back(PlanePoint{rows[*row][0], rows[*row][1]});
    }
    if (found.size() == n) coordinates = std::move(found);
  }

  std::vector<std::string> filled;
  std::optional<std::pair<std::string, std::vector<std::string>>> labels;
  for (const FigureOutput& output : context.outputs) {
    const Json& value = output.value;
    if (value.is_array() && value.size() >= 1 && value.size() <= MAX_NAMED_ENTRIES) {
      std::vector<std::optional<std::string>> names;
      for (const Json& item : value.items()) names.push_back(entry_name(item));
      // The same array can be read as node names or as numbers, so names take precedence. With
      // nodes 0 to 3, [0, 2] fills two nodes and [0.5, 1, 2, 3] becomes labels, since 0.5 names no
      // node. [0, 1, 1, 2] is neither: all entries are node names, but there are not fewer than n
      // of them.
      const bool all_nodes = std::all_of(names.begin(), names.end(), [&](const std::optional<std::string>& name) {
        return name && contains(nodes, *name);
      });
      std::optional<std::vector<double>> numbers;
      if (!labels && value.size() == n) numbers = json_number_list(value.items());
      if (numbers && !all_nodes) {
        std::vector<std::string> texts;
        for (double x : *numbers) texts.push_back(format_sig(x, 3));
        labels.emplace(output.symbol, std::move(texts));
      } else if (all_nodes && names.size() < n) {
        for (const std::optional<std::string>& name : names) add_once(filled, *name);
      }
      continue;
    }
    std::optional<std::string> name = entry_name(value);
    if (!name || !contains(nodes, *name)) continue;
    // A single value is filled only when the output's symbol suggests that it names a node,
    // because a plain count could equal a node name by chance. The break keeps a symbol such as
    // nearest_node, which holds two of the words, from adding the name twice.
    for (const char* word : {"best", "most", "node", "nearest", "farthest"}) {
      if (output.symbol.find(word) != std::string::npos) {
        filled.push_back(*name);
        break;
      }
    }
  }

  std::vector<std::string> ringed;
  for (const auto& [name, value] : context.inputs) {
    // The input that supplied the edges mentions the nodes anyway, so it cannot single any out.
    if (name == source) continue;
    const FigureInputSpec* spec = find_input_spec(context.input_specs, name);
    if (!spec) continue;
    const std::string text = input_text(value).value_or("");
    std::vector<std::string> tokens;
    if (spec->type == "text" || spec->type == "integer" || spec->type == "vector") {
      tokens = name_tokens(text);
    } else if (spec->type == "number") {
      tokens = {std::string(plain_text::trim(text))};
    } else {
      continue;
    }
    // An input naming as many nodes as the graph has marks nothing special, and one token that is
    // not a node rules out the whole input. An empty token list passes both tests but adds
    // nothing.
    if (tokens.size() >= n) continue;
    if (!std::all_of(tokens.begin(), tokens.end(), [&](const std::string& t) { return contains(nodes, t); })) continue;
    for (const std::string& token : tokens) add_once(ringed, token);
  }

  std::vector<PlanePoint> positions;
  if (!coordinates) {
    for (std::size_t i = 0; i < n; ++i) {
      // Subtracting a quarter turn puts the first node at the top, at (300, 56). SVG y grows
      // downward, so the rest follow clockwise: with 4 nodes the second lands at (436.25, 165), on
      // the right.
      const double theta =
          2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n) - std::numbers::pi / 2;
      positions.push_back(PlanePoint{300 + 136.25 * std::cos(theta), 165 + 109 * std::sin(theta)});
    }
  } else {
    const PlaneScale scale = plane_scale(*coordinates);
    for (const PlanePoint& p : *coordinates) {
      positions.push_back(PlanePoint{scale.px(p.x), scale.py(p.y)});
    }
  }
  // The ring and the label offset are computed from r, while the disc's own radius is written as
  // text further down. Both use the same limit of 16 nodes and must change together.
  const double r = n <= 16 ? 13 : 9;

  std::string body;
  write_top_note(body, context.answer_note);
  bool weighted = false;
  // Edges come before nodes because SVG paints in document order, so the discs and names end up on
  // top of the line ends.
  for (const Edge& edge : edges) {
    const PlanePoint& a = positions[node_index(edge.first)];
    const PlanePoint& b = positions[node_index(edge.second)];
    body += "<line class=\"qvp-k\"";
    append_attribute(body, "x1", a.x);
    append_attribute(body, "y1", a.y);
    append_attribute(body, "x2", b.x);
    append_attribute(body, "y2", b.y);
    body += "/>";
    if (!edge.weight) continue;
    weighted = true;
    if (edges.size() <= MAX_WEIGHTED_EDGES) {
      // The weight sits just right of and above the middle of its edge. For ends at (100, 200) and
      // (200, 100) the text goes to (154, 146).
      value_text(body, (a.x + b.x) / 2 + 4, (a.y + b.y) / 2 - 4, format_sig(*edge.weight, 4));
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    const PlanePoint& p = positions[i];
    if (contains(ringed, nodes[i])) {
      body += "<circle class=\"qvp-k\"";
      append_attribute(body, "cx", p.x);
      append_attribute(body, "cy", p.y);
      append_attribute(body, "r", r + 5);
      body += "/>";
    }
    body += "<circle class=\"";
    body += contains(filled, nodes[i]) ? "qvp-nf" : "qvp-n";
    body += '"';
    append_attribute(body, "cx", p.x);
    append_attribute(body, "cy", p.y);
    body += n <= 16 ? " r=\"13\"/>" : " r=\"9\"/>";
    body += "<text class=\"qvp-nt\"";
    append_attribute(body, "x", p.x);
    append_attribute(body, "y", p.y + 4.5);
    body += " text-anchor=\"middle\">";
    body += xml_escape(truncate_text(nodes[i], 4));
    body += "</text>";
    // The labels were accepted only with exactly n entries, so index i is valid; entry i belongs
    // to the node that appeared i-th in the edges.
    if (labels) value_text(body, p.x, p.y + r + 15, labels->second[i]);
  }

  FigureDraft draft;
  draft.title = from_input ? "The network of " + source + " (" + std::to_string(n) + " nodes, " +
                                 std::to_string(edges.size()) + " edges)"
                           : "The computed " + source + " as a graph";
  draft.body = std::move(body);
  std::string caption = "The " + std::to_string(edges.size()) + " edges as given" +
                        (weighted ? " (weights written on them)" : "") + ", drawn " +
                        (coordinates ? "at the given coordinates" : "with the nodes on a circle") + ".";
  if (!filled.empty()) caption += " Filled: nodes named by the answer (" + joined(filled, ", ") + ").";
  if (!ringed.empty()) caption += " Ringed: nodes named in the inputs (" + joined(ringed, ", ") + ").";
  if (labels) caption += " Under each node: its " + labels->first + ".";
  draft.caption = std::move(caption);
  return draft;
}

}  // namespace qv
