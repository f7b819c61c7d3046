/*
 * Joins texts, writes SVG attributes and fits model points to the plot area. plane_scale gives
 * both axes the same units per pixel, so shapes keep their proportions.
 */
#include <algorithm>
#include <cmath>
#include <utility>

#include "figures/builder_parts.hpp"
#include "qv/figures/chart_axes.hpp"

namespace qv {

std::string joined(const std::vector<std::string>& items, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += separator;
    out += items[i];
  }
  return out;
}

void append_attribute(std::string& out, std::string_view name, double value) {
  out += ' ';
  out += name;
  out += "=\"";
  append_1dec(out, value);
  out += '"';
}

PlaneScale plane_scale(const std::vector<PlanePoint>& points) {
  double x_min = INFINITY;
  double x_max = -INFINITY;
  double y_min = INFINITY;
  double y_max = -INFINITY;
  for (const PlanePoint& p : points) {
    if (!std::isnan(p.x)) {
      x_min = std::min(x_min, p.x);
      x_max = std::max(x_max, p.x);
    }
    if (!std::isnan(p.y)) {
      y_min = std::min(y_min, p.y);
      y_max = std::max(y_max, p.y);
    }
  }
  const double span = std::max(std::max(x_max - x_min, y_max - y_min), 1e-300);
  // 0.58 is half of 1.16, and 408 / 234 is the plot's width over its height. A span of 10 gives
  // half-ranges of 5.8 in y and about 10.11 in x.
  const double h = 0.58 * span;
  const double hx = h * 408 / 234;
  const auto widened = [](double low, double high) {
    // Identical points leave a half-range too small to move a centre such as 5, so low equals high
    // and px would divide by zero. The pad makes it 4.5 to 5.5.
    if (!(high > low) || !std::isfinite(high - low)) {
      const double pad = low == 0 ? 1.0 : 0.1 * std::fabs(low);
      return std::pair{low - pad, high + pad};
    }
    return std::pair{low, high};
  };
  const double cx = (x_min + x_max) / 2;
  const double cy = (y_min + y_max) / 2;
  const auto [x_low, x_high] = widened(cx - hx, cx + hx);
  const auto [y_low, y_high] = widened(cy - h, cy + h);
  return PlaneScale{x_low, x_high, y_low, y_high};
}

}  // namespace qv
