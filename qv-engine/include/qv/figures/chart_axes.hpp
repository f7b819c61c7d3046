#pragma once

// The base of the chart toolkit: the one layout of every figure (a 520 x 340
// document, plot area x 96..504, y 44..278), axes with nice ticks, and the
// text primitives for markup. Charts are appended to one growing text, with
// no whitespace between elements and attributes in a fixed order.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qv/base/number_text.hpp"

namespace qv {

inline constexpr double PLOT_LEFT = 96;
inline constexpr double PLOT_RIGHT = 504;
inline constexpr double PLOT_TOP = 44;
inline constexpr double PLOT_BOTTOM = 278;

// One axis. Renderers keep low < high, both finite, and 0 < low on a
// logarithmic axis; positions are not clamped to the plot area.
struct AxisScale {
  double low = 0.0;
  double high = 1.0;
  double pixel_from = 0.0;
  double pixel_to = 1.0;
  bool log = false;

  double position(double value) const;
};

inline AxisScale x_axis(double low, double high, bool log = false) {
  return AxisScale{low, high, PLOT_LEFT, PLOT_RIGHT, log};
}
inline AxisScale y_axis(double low, double high, bool log = false) {
  return AxisScale{low, high, PLOT_BOTTOM, PLOT_TOP, log};
}

// Tick values in increasing order; never empty.
std::vector<double> nice_ticks(const AxisScale& axis);

// The labels of one axis's ticks, all in one form: plain decimals, or all
// in exponent form when a tick is below 1e-4
// or from 1e6 up.
std::vector<std::string> tick_labels(const std::vector<double>& ticks);

// Characters that fit: the x axis title centred under the plot, and the top
// note from x 96 to the document's right edge (bold 15 px type).
inline constexpr std::size_t X_TITLE_CHARS = 46;
inline constexpr std::size_t NOTE_CHARS = 46;

// The width in pixels of a text in the figures' sans-serif type at this
// size: legends and labels are laid out by it.
double text_width(std::string_view text, double size, bool bold = false);

// A title of at most n characters, cut at a word, keeping a closing unit
// such as " (m^3/s)".
std::string fit_title(std::string_view title, std::size_t n);

// Grid lines with tick labels, the frame, the axis titles and the top note.
void draw_axes(std::string& out, const std::optional<AxisScale>& x, const std::optional<AxisScale>& y,
               std::string_view x_label, std::string_view y_label, std::string_view note);

// The note at the top left; nothing for an empty note.
void write_top_note(std::string& out, std::string_view note);

// &, <, > and " as entities; the apostrophe stays.
std::string xml_escape(std::string_view text);
void append_escaped(std::string& out, std::string_view text);

// ".." and the last n - 2 characters when the text has more than n. n >= 2.
std::string truncate_head(std::string_view text, std::size_t n);

// Positions in attribute values: fixed point with one decimal.
inline void append_1dec(std::string& out, double value) { append_fixed(out, value, 1); }

// `<rect class="C" x=".." y=".." width=".." height=".."` in 1-dec, left open
// for further attributes.
void open_rect(std::string& out, std::string_view class_name, double x, double y, double width, double height);
// `<text class="C" x=".." y=".."` in 1-dec, left open.
void open_text(std::string& out, std::string_view class_name, double x, double y);
// Ends an opened text element with the escaped content.
void close_text(std::string& out, std::string_view content);

}  // namespace qv
