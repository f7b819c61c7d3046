#pragma once

// Pieces the figure builders share: joined texts, one-decimal attributes,
// the clip group of the plot area, and the one scale of drawings in model
// coordinates.

#include <string>
#include <string_view>
#include <vector>

namespace qv {

std::string joined(const std::vector<std::string>& items, std::string_view separator);

// ` name="12.3"`, with the leading blank.
void append_attribute(std::string& out, std::string_view name, double value);

// Opens a group clipped to the plot area; the figure puts its own id for
// CLIPID.
inline constexpr std::string_view PLOT_CLIP_GROUP =
    R"(<clipPath id="CLIPID"><rect x="96" y="44" width="408" height="234"/></clipPath>)"
    R"svg(<g clip-path="url(#CLIPID)">)svg";

struct PlanePoint {
  double x = 0.0;
  double y = 0.0;
};

// Model coordinates on one scale for both axes, centred on the data: the
// larger span, times 1.16, fills the plot height.
struct PlaneScale {
  double x_low = 0.0;
  double x_high = 1.0;
  double y_low = 0.0;
  double y_high = 1.0;

  double px(double x) const { return 96 + (x - x_low) / (x_high - x_low) * 408; }
  double py(double y) const { return 278 - (y - y_low) / (y_high - y_low) * 234; }
};

// NaN coordinates are passed over.
PlaneScale plane_scale(const std::vector<PlanePoint>& points);

}  // namespace qv
