/*
 * Draws truth tables and Karnaugh maps as SVG elements appended to one string, which the caller
 * gets back. Both drawings share one key, the row number of an assignment, whose most significant
 * bit is the first variable; it indexes the cells and picks the ringed row. Layout is computed
 * first from the numbers of rows and columns, so that the drawing shrinks to fit a fixed area, and
 * the small helpers then append texts, boxes and lines at those positions. Order matters, since
 * SVG paints later elements over earlier ones: a ring is appended after the cell or row it
 * surrounds.
 */
#include <algorithm>
#include <cmath>

#include "figures/builder_parts.hpp"
#include "figures/figure_text.hpp"
#include "figures/truth_table.hpp"
#include "qv/figures/chart_axes.hpp"
#include "qv/runtime/py_format.hpp"

namespace qv {

namespace {

// A text already escaped, anchored at (x, y); a size of 0 keeps the
// class's own font size.
void label(std::string& out, std::string_view class_name, double x, double y, std::string_view anchor,
           std::string_view escaped, double size = 0) {
  // open_text leaves the start tag unclosed, so that the attributes below can still be added; the
  // '>' further down ends it. The text is written as it comes, so the caller must have escaped it.
  open_text(out, class_name, x, y);
  out += " text-anchor=\"";
  out += anchor;
  out += '"';
  if (size > 0) {
    out += " font-size=\"";
    append_plain(out, size);
    out += '"';
  }
  out += '>';
  out += escaped;
  out += "</text>";
}

// A centred text: T1 in the bold class, T3 in the monospace one.
void centred_text(std::string& out, std::string_view class_name, double x, double y, double size,
                  std::string_view escaped) {
  label(out, class_name, x, y, "middle", escaped, size);
}

void box(std::string& out, std::string_view class_name, double x, double y, double width, double height) {
  open_rect(out, class_name, x, y, width, height);
  out += "/>";
}

// The caller must have checked has_value, because the number is printed without looking at the
// flag. (x, y) is the box's corner and (tx, ty) the text's anchor. Any non-zero value, NaN
// included, gets the class qvp-b.
void value_cell(std::string& out, const TruthCell& cell, double x, double y, double width, double height, double tx,
                double ty, double size) {
  box(out, cell.value != 0 ? "qvp-b" : "qvp-b4", x, y, width, height);
  centred_text(out, "qvp-bt", tx, ty, size, xml_escape(format_sig(cell.value, 4)));
}

void line(std::string& out, double x1, double y1, double x2, double y2) {
  out += "<line class=\"qvp-g\"";
  append_attribute(out, "x1", x1);
  append_attribute(out, "y1", y1);
  append_attribute(out, "x2", x2);
  append_attribute(out, "y2", y2);
  out += "/>";
}

std::string joined(const std::vector<std::string>& names, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) out += (i > from ? " " : "") + names[i];
  return out;
}

}  // namespace

std::string assignment_bits(std::size_t value, std::size_t low, std::size_t high) {
  std::string out;
  // p stands one above the bit it tests, so the unsigned counter can stop at low = 0 without
  // wrapping. Value 6 with low 0 and high 3 gives "110"; low >= high gives an empty string.
  for (std::size_t p = high; p > low; --p) out += ((value >> (p - 1)) & 1) ? '1' : '0';
  return out;
}

std::string truth_table_svg(const std::vector<std::string>& variables, const std::vector<TruthColumn>& columns,
                            bool ring, std::size_t ring_row, std::string_view note) {
  const std::size_t k = variables.size();
  const std::size_t n = k + columns.size();
  const std::size_t m = std::size_t{1} << k;
  // One row more than the assignments, for the header. Two variables and one column give 5 rows, h
  // = 24, w = 72, y0 = 124 and x0 = 152: the size caps apply and the table is centred. Four
  // variables give 17 rows and h of about 17.6.
  const double rows = static_cast<double>(m + 1);
  const double h = std::min(300 / rows, 24.0);
  const double w = std::min(440 / static_cast<double>(n), 72.0);
  const double y0 = (300 - h * rows) / 2 + 34;
  const double x0 = (520 - w * static_cast<double>(n)) / 2;
  const double width = w * static_cast<double>(n);
  const double fs = std::min(14.0, std::max(8.0, 0.72 * h));
  const double t = 0.72 * h;

  std::string out;
  write_top_note(out, note);
  const double fit = std::floor(w / 6.8);
  // Names are cut to the characters that fit at about 6.8 units each: w = 72 leaves 10, w = 55
  // leaves 8. The floor of 3 keeps a very narrow column from getting a length near zero.
  const std::size_t cut = fit >= 4 ? static_cast<std::size_t>(fit) : 3;
  for (std::size_t j = 0; j < n; ++j) {
    const std::string& name = j < k ? variables[j] : columns[j - k].name;
    centred_text(out, "qvp-bt", x0 + (static_cast<double>(j) + 0.5) * w, y0 + t, fs,
                 xml_escape(truncate_text(name, cut)));
  }
  const double split = x0 + static_cast<double>(k) * w;
  line(out, split, y0, split, y0 + h * rows);
  line(out, x0, y0 + h, x0 + width, y0 + h);
  for (std::size_t r = 0; r < m; ++r) {
    const double yr = y0 + static_cast<double>(r + 1) * h;
    for (std::size_t i = 0; i < k; ++i) {
      // Shifting by k - 1 - i puts the first variable at the top bit. With k = 3, row 4 reads 1,
      // 0, 0.
      centred_text(out, "qvp-t", x0 + (static_cast<double>(i) + 0.5) * w, yr + t, fs,
                   ((r >> (k - 1 - i)) & 1) ? "1" : "0");
    }
    for (std::size_t j = 0; j < columns.size(); ++j) {
      const double x = x0 + static_cast<double>(k + j) * w;
      const std::vector<TruthCell>& cells = columns[j].cells;
      // A column may hold fewer cells than there are rows; the missing ones print "-" like cells
      // without value. The size test must come first, as it guards the access.
      if (r < cells.size() && cells[r].has_value) {
        value_cell(out, cells[r], x + 3, yr + 1, w - 6, h - 2, x + w / 2, yr + t, fs);
      } else {
        centred_text(out, "qvp-t", x + w / 2, yr + t, fs, "-");
      }
    }
    if (ring && r == ring_row) box(out, "qvp-k", x0 - 2, yr, width + 4, h);
  }
  return out;
}

std::string karnaugh_map_svg(const std::vector<std::string>& variables, const std::vector<TruthCell>& cells, bool ring,
                             std::size_t ring_row, std::string_view note) {
  const std::size_t k = variables.size();
  // With an odd count the extra variable goes to the columns: 5 variables give 4 rows by 8 columns
  // with v = 47.5, and 6 give 8 by 8 with v = 30.
  const std::size_t r = k / 2;
  const std::size_t c = k - r;
  const std::size_t row_count = std::size_t{1} << r;
  const std::size_t column_count = std::size_t{1} << c;
  const double columns = static_cast<double>(column_count);
  const double v = std::min({380 / columns, 240 / static_cast<double>(row_count), 48.0});
  const double fs = std::min(14.0, std::max(8.0, 0.4 * v));
  const double b = (380 - columns * v) / 2 + 120;

  std::string out;
  write_top_note(out, note);
  out += "<text class=\"qvp-l\"";
  append_attribute(out, "x", b + columns * v / 2);
  out += " y=\"48\" text-anchor=\"middle\">";
  out += xml_escape(joined(variables, r, k));
  out += "</text>";
  label(out, "qvp-l", b - 40, 68, "end", xml_escape(joined(variables, 0, r)));
  for (std::size_t i = 0; i < column_count; ++i) {
    // i ^ (i >> 1) is the Gray code of i, so neighbouring headers differ in one bit. Three bits
    // run 000, 001, 011, 010, 110, 111, 101, 100.
    label(out, "qvp-lt", b + (static_cast<double>(i) + 0.5) * v, 68, "middle", assignment_bits(i ^ (i >> 1), 0, c));
  }
  for (std::size_t e = 0; e < row_count; ++e) {
    const std::size_t ge = e ^ (e >> 1);
    const double y = 74 + static_cast<double>(e) * v;
    label(out, "qvp-lt", b - 6, y + v / 2 + 4, "end", assignment_bits(ge, 0, r));
    for (std::size_t j = 0; j < column_count; ++j) {
      // Turns the map position back into a row number: the row's Gray code supplies the high bits
      // and the column's the low c bits. With c = 3, e = 2 and j = 3 give (3 << 3) | 2 = 26. Cells
      // and ring_row are both addressed by this number, not by the position.
      const std::size_t index = (ge << c) | (j ^ (j >> 1));
      const double x = b + static_cast<double>(j) * v;
      if (index < cells.size() && cells[index].has_value) {
        value_cell(out, cells[index], x, y, v - 2, v - 2, x + v / 2 - 1, y + v / 2 + 0.35 * fs, fs);
      } else {
        box(out, "qvp-f", x, y, v - 2, v - 2);
      }
      if (ring && index == ring_row) box(out, "qvp-k", x - 2, y - 2, v + 2, v + 2);
    }
  }
  return out;
}

}  // namespace qv
