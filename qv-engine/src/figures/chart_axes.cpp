#include "qv/figures/chart_axes.hpp"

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
    for (double v : nice_ticks(*x)) {
      const double px = x->position(v);
      out += "<line class=\"qvp-g\" x1=\"";
      append_1dec(out, px);
      out += "\" y1=\"44\" x2=\"";
      append_1dec(out, px);
      out += "\" y2=\"278\"/><text class=\"qvp-t\" x=\"";
      append_1dec(out, px);
      out += "\" y=\"298\" text-anchor=\"middle\">";
      append_escaped(out, format_sig(v, 4));
      out += "</text>";
    }
  }
  if (y) {
    for (double v : nice_ticks(*y)) {
      const double py = y->position(v);
      out += "<line class=\"qvp-g\" x1=\"96\" y1=\"";
      append_1dec(out, py);
      out += "\" x2=\"504\" y2=\"";
      append_1dec(out, py);
      out += "\"/><text class=\"qvp-t\" x=\"90\" y=\"";
      append_1dec(out, py + 5);
      out += "\" text-anchor=\"end\">";
      append_escaped(out, format_sig(v, 4));
      out += "</text>";
    }
  }
  out += "<rect class=\"qvp-f\" x=\"96\" y=\"44\" width=\"408\" height=\"234\"/>";
  if (!x_label.empty()) {
    out += "<text class=\"qvp-l\" x=\"300.0\" y=\"326\" text-anchor=\"middle\">";
    append_escaped(out, truncate_text(x_label, 62));
    out += "</text>";
  }
  if (!y_label.empty()) {
    out += "<text class=\"qvp-l\" transform=\"translate(16,161.0) rotate(-90)\" text-anchor=\"middle\">";
    append_escaped(out, truncate_text(y_label, 34));
    out += "</text>";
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
  append_escaped(out, note);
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
