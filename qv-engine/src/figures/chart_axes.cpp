#include "qv/figures/chart_axes.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "base/plain_text.hpp"
#include "figures/figure_text.hpp"
#include "qv/runtime/py_format.hpp"

namespace qv {

namespace {

std::int32_t saturate_i32(double value) {
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(value);
}

std::vector<double> log_ticks(const AxisScale& axis) {
  const std::int64_t e_lo = saturate_i32(std::ceil(std::log10(axis.low)));
  const std::int64_t e_hi = saturate_i32(std::floor(std::log10(axis.high)));
  const std::int64_t n = std::max<std::int64_t>(e_hi - e_lo + 1, 1);
  const std::int64_t stride = std::max<std::int64_t>((n + 5) / 6, 1);
  if (e_hi < e_lo) return {axis.low * std::sqrt(axis.high / axis.low)};
  std::vector<double> ticks;
  for (std::int64_t e = e_lo; e <= e_hi; e += stride) ticks.push_back(std::pow(10.0, static_cast<double>(e)));
  return ticks;
}

std::vector<double> linear_ticks(const AxisScale& axis) {
  const double span = axis.high - axis.low;
  if (!(std::isfinite(span) && span > 0)) return {axis.low};
  const double raw = span / 5;
  const double mag = std::pow(10.0, std::floor(std::log10(raw)));
  const double r = raw / mag;
  const double multiplier = r < 1.5 ? 1 : r < 3 ? 2 : r < 7 ? 5 : 10;
  const double step = multiplier * mag;
  const double tol = 1e-9 * step;
  std::vector<double> ticks;
  // Each tick is the previous one plus step, not a fresh multiple of step.
  for (double v = std::ceil(axis.low / step) * step; v <= axis.high + tol && ticks.size() < 12; v = v + step) {
    ticks.push_back(std::fabs(v) < tol ? 0.0 : v);
  }
  return ticks;
}

// Plain decimals while they stay short, otherwise every tick in exponent
// form: one axis never mixes "5000" with "1e+04".
bool plain_ticks(const std::vector<double>& ticks) {
  for (double v : ticks) {
    const double a = std::fabs(v);
    if (a != 0 && (a < 1e-4 || a >= 1e6)) return false;
  }
  return true;
}

// The fewest decimals that give the tick back to a billionth of the
// axis's largest tick.
int tick_decimals(double v, double largest) {
  for (int d = 0; d < 10; ++d) {
    const double scale = std::pow(10.0, d);
    if (std::fabs(std::round(v * scale) / scale - v) <= 1e-9 * largest) return d;
  }
  return 10;
}

std::string exponent_text(double v) {
  if (v == 0) return "0";
  int e = static_cast<int>(std::floor(std::log10(std::fabs(v))));
  double mantissa = std::round(v / std::pow(10.0, e) * 1000) / 1000;
  if (std::fabs(mantissa) >= 10) {
    mantissa = mantissa / 10;
    e = e + 1;
  }
  std::string out = format_sig(mantissa, 4);
  out += e < 0 ? "e-" : "e+";
  if (std::abs(e) < 10) out += '0';
  out += std::to_string(std::abs(e));
  return out;
}

// Advance widths of the printable ASCII characters in the sans-serif face
// that draws the figures (DejaVu Sans, regular and bold), in 1/2048 em.
constexpr std::array<std::uint16_t, 95> SANS_ADVANCE = {
    651, 821, 942, 1716, 1303, 1946, 1597, 563, 799, 799, 1024, 1716, 651, 739, 651, 690,
    1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 690, 690, 1716, 1716, 1716, 1087,
    2048, 1401, 1405, 1430, 1577, 1294, 1178, 1587, 1540, 604, 604, 1343, 1141, 1767, 1532, 1612,
    1235, 1612, 1423, 1300, 1251, 1499, 1401, 2025, 1403, 1251, 1403, 799, 690, 799, 1716, 1024,
    1024, 1255, 1300, 1126, 1300, 1260, 721, 1300, 1298, 569, 569, 1186, 569, 1995, 1298, 1253,
    1300, 1300, 842, 1067, 803, 1298, 1212, 1675, 1212, 1212, 1075, 1303, 690, 1303, 1716,
};
constexpr std::array<std::uint16_t, 95> SANS_BOLD_ADVANCE = {
    713, 934, 1067, 1716, 1425, 2052, 1786, 627, 936, 936, 1071, 1716, 778, 850, 778, 748,
    1425, 1425, 1425, 1425, 1425, 1425, 1425, 1425, 1425, 1425, 819, 819, 1716, 1716, 1716, 1188,
    2048, 1585, 1561, 1503, 1700, 1399, 1399, 1681, 1714, 762, 762, 1587, 1305, 2038, 1714, 1741,
    1501, 1741, 1577, 1475, 1397, 1663, 1585, 2259, 1579, 1483, 1485, 936, 748, 936, 1716, 1024,
    1024, 1382, 1466, 1214, 1466, 1389, 891, 1466, 1458, 702, 702, 1362, 702, 2134, 1458, 1407,
    1466, 1466, 1010, 1219, 979, 1458, 1335, 1892, 1321, 1335, 1192, 1458, 748, 1458, 1716,
};
// Any other character: about a digit's width.
constexpr std::uint16_t OTHER_ADVANCE = 1303;

// Character width of the tick font (monospace at 14 px).
constexpr double TICK_CHAR = 8.5;
constexpr double DOCUMENT_RIGHT = 520;

}  // namespace

std::vector<std::string> tick_labels(const std::vector<double>& ticks) {
  std::vector<std::string> out;
  if (plain_ticks(ticks)) {
    double largest = 0;
    for (double v : ticks) largest = std::max(largest, std::fabs(v));
    for (double v : ticks) out.push_back(fixed_digits(v == 0 ? 0.0 : v, tick_decimals(v, largest)));
  } else {
    for (double v : ticks) out.push_back(exponent_text(v));
  }
  return out;
}

double text_width(std::string_view text, double size, bool bold) {
  const std::array<std::uint16_t, 95>& advance = bold ? SANS_BOLD_ADVANCE : SANS_ADVANCE;
  std::uint64_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = plain_text::next_code_point(text, i);
    units += c >= 32 && c < 127 ? advance[c - 32] : OTHER_ADVANCE;
  }
  return static_cast<double>(units) * size / 2048;
}

std::string fit_title(std::string_view title, std::size_t n) {
  if (plain_text::code_point_count(title) <= n) return std::string(title);
  // Keep a short closing unit, "(m^3/s)", and cut the words before it.
  std::string_view head = title;
  std::string_view unit;
  const std::size_t open = title.rfind(" (");
  if (open != std::string_view::npos && title.ends_with(')') && title.size() - open <= 14) {
    head = title.substr(0, open);
    unit = title.substr(open);
  }
  const std::size_t unit_count = plain_text::code_point_count(unit);
  const std::size_t room = n > unit_count + 8 ? n - unit_count - 3 : 5;
  std::string cut = truncate_text(head, room + 3);
  if (cut.ends_with("...")) {
    cut.resize(cut.size() - 3);
    const std::size_t blank = cut.rfind(' ');
    if (blank != std::string::npos && blank > cut.size() / 2) cut.resize(blank);
    while (!cut.empty() && (cut.back() == ' ' || cut.back() == ',')) cut.pop_back();
    cut += "...";
  }
  return cut + std::string(unit);
}

namespace {

// Bold 15 px axis titles: the y title runs along the document's height beside
// the tick labels, the x title under the plot, centred on x 300.
constexpr double TITLE_SIZE = 15;
constexpr double Y_TITLE_LENGTH = 290;
constexpr double X_TITLE_LENGTH = 424;
// A y title in two lines needs tick labels of at most this many characters
// beside it.
constexpr std::size_t Y_TITLE_TICK_CHARS = 6;

double title_width(std::string_view text) { return text_width(text, TITLE_SIZE, true); }

// The title in one line, or in two split at the blank that balances them
// best (never inside the closing unit), each at most `length` wide; none
// when neither fits.
std::optional<std::vector<std::string>> title_lines(std::string_view title, double length, bool two) {
  if (title_width(title) <= length) return std::vector<std::string>{std::string(title)};
  if (!two) return std::nullopt;
  const std::size_t unit = title.ends_with(')') ? title.rfind(" (") : std::string_view::npos;
  std::optional<std::vector<std::string>> best;
  double best_width = INFINITY;
  for (std::size_t at = title.find(' '); at != std::string_view::npos && at < unit; at = title.find(' ', at + 1)) {
    const std::string_view first = title.substr(0, at);
    const std::string_view second = title.substr(at + 1);
    const double widest = std::max(title_width(first), title_width(second));
    if (widest <= length && widest < best_width) {
      best_width = widest;
      best = std::vector<std::string>{std::string(first), std::string(second)};
    }
  }
  if (unit != std::string_view::npos && !best) {
    const std::string_view first = title.substr(0, unit);
    const std::string_view second = title.substr(unit + 1);
    if (std::max(title_width(first), title_width(second)) <= length) {
      best = std::vector<std::string>{std::string(first), std::string(second)};
    }
  }
  return best;
}

// "Flow in each pipe, positive from its first node (m^3/s)" names its
// quantity before the comma: "Flow in each pipe (m^3/s)".
std::string without_note(std::string_view title) {
  const std::size_t comma = title.find(", ");
  if (comma == std::string_view::npos) return std::string(title);
  const std::size_t unit = title.ends_with(')') ? title.rfind(" (") : std::string_view::npos;
  if (unit == std::string_view::npos || unit < comma) return std::string(title.substr(0, comma));
  return std::string(title.substr(0, comma)) + std::string(title.substr(unit));
}

// Wrapped, or named without its note, before it is ever cut.
std::vector<std::string> fitted_title(std::string_view title, double length, bool two, std::size_t chars) {
  if (auto lines = title_lines(title, length, two)) return *lines;
  if (auto lines = title_lines(without_note(title), length, two)) return *lines;
  return {fit_title(title, chars)};
}

// One text element a line: `head` and `tail` surround the line's place,
// which is the first of `places` for one line, the second and third for two.
void write_title(std::string& out, const std::vector<std::string>& lines, std::string_view head,
                 const std::array<const char*, 3>& places, std::string_view tail) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    out += head;
    out += places[lines.size() == 1 ? 0 : i + 1];
    out += tail;
    append_escaped(out, lines[i]);
    out += "</text>";
  }
}

}  // namespace

double AxisScale::position(double value) const {
  const double t =
      log ? (std::log10(value) - std::log10(low)) / (std::log10(high) - std::log10(low)) : (value - low) / (high - low);
  return pixel_from + t * (pixel_to - pixel_from);
}

std::vector<double> nice_ticks(const AxisScale& axis) { return axis.log ? log_ticks(axis) : linear_ticks(axis); }

void draw_axes(std::string& out, const std::optional<AxisScale>& x, const std::optional<AxisScale>& y,
               std::string_view x_label, std::string_view y_label, std::string_view note) {
  if (x) {
    const std::vector<double> ticks = nice_ticks(*x);
    const std::vector<std::string> labels = tick_labels(ticks);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
      const double px = x->position(ticks[i]);
      // The last label stays inside the document.
      const double half = TICK_CHAR * static_cast<double>(plain_text::code_point_count(labels[i])) / 2;
      out += "<line class=\"qvp-g\" x1=\"";
      append_1dec(out, px);
      out += "\" y1=\"44\" x2=\"";
      append_1dec(out, px);
      out += "\" y2=\"278\"/><text class=\"qvp-t\" x=\"";
      append_1dec(out, std::min(px, DOCUMENT_RIGHT - 2 - half));
      out += "\" y=\"298\" text-anchor=\"middle\">";
      append_escaped(out, labels[i]);
      out += "</text>";
    }
  }
  std::size_t y_tick_chars = 0;
  if (y) {
    const std::vector<double> ticks = nice_ticks(*y);
    const std::vector<std::string> labels = tick_labels(ticks);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
      y_tick_chars = std::max(y_tick_chars, plain_text::code_point_count(labels[i]));
      const double v = ticks[i];
      const double py = y->position(v);
      out += "<line class=\"qvp-g\" x1=\"96\" y1=\"";
      append_1dec(out, py);
      out += "\" x2=\"504\" y2=\"";
      append_1dec(out, py);
      out += "\"/><text class=\"qvp-t\" x=\"90\" y=\"";
      append_1dec(out, py + 5);
      out += "\" text-anchor=\"end\">";
      append_escaped(out, labels[i]);
      out += "</text>";
    }
  }
  out += "<rect class=\"qvp-f\" x=\"96\" y=\"44\" width=\"408\" height=\"234\"/>";
  // A title in two lines moves up, or left, to keep clear of the tick
  // labels and the document's edge.
  if (!x_label.empty()) {
    write_title(out, fitted_title(x_label, X_TITLE_LENGTH, true, X_TITLE_CHARS), "<text class=\"qvp-l\" x=\"300.0\" y=\"",
                {"326", "316", "333"}, "\" text-anchor=\"middle\">");
  }
  if (!y_label.empty()) {
    write_title(out, fitted_title(y_label, Y_TITLE_LENGTH, y_tick_chars <= Y_TITLE_TICK_CHARS, 34),
                "<text class=\"qvp-l\" transform=\"translate(", {"16", "13", "30"},
                ",161.0) rotate(-90)\" text-anchor=\"middle\">");
  }
  write_top_note(out, note);
}

void open_text(std::string& out, std::string_view class_name, double x, double y) {
  out += "<text class=\"";
  out += class_name;
  out += "\" x=\"";
  append_1dec(out, x);
  out += "\" y=\"";
  append_1dec(out, y);
  out += '"';
}

void open_rect(std::string& out, std::string_view class_name, double x, double y, double width, double height) {
  out += "<rect class=\"";
  out += class_name;
  for (auto [name, value] :
       {std::pair{"\" x=\"", x}, {"\" y=\"", y}, {"\" width=\"", width}, {"\" height=\"", height}}) {
    out += name;
    append_1dec(out, value);
  }
  out += '"';
}

void close_text(std::string& out, std::string_view content) {
  out += '>';
  append_escaped(out, content);
  out += "</text>";
}

void write_top_note(std::string& out, std::string_view note) {
  if (note.empty()) return;
  out += "<text class=\"qvp-mt\" x=\"96\" y=\"20\">";
  append_escaped(out, truncate_text(note, NOTE_CHARS));
  out += "</text>";
}

void append_escaped(std::string& out, std::string_view text) {
  // One pass gives the same text as replacing &, <, > and " in turn.
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out.push_back(c);
    }
  }
}

std::string xml_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_escaped(out, text);
  return out;
}

std::string truncate_head(std::string_view text, std::size_t n) {
  const std::size_t count = plain_text::code_point_count(text);
  if (count <= n) return std::string(text);
  std::size_t i = 0;
  for (std::size_t skip = count - (n < 2 ? 0 : n - 2); skip > 0; --skip) plain_text::next_code_point(text, i);
  return ".." + std::string(text.substr(i));
}

}  // namespace qv
