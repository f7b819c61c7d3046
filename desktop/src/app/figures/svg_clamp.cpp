#include "svg_clamp.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "qv/base/number_text.hpp"

namespace desktop {

namespace {

constexpr double NUMBER_LIMIT = 100000;
constexpr double CLIP_THRESHOLD = 3000;
constexpr double BOX_X_MIN = -4000, BOX_X_MAX = 4520, BOX_Y_MIN = -4000, BOX_Y_MAX = 4340;

constexpr std::array<std::string_view, 15> GEOMETRY_ATTRIBUTES = {
    "d", "x", "y", "r", "cx", "cy", "x1", "y1", "x2", "y2", "rx", "ry", "width", "height", "points"};

bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool name_char(char c) { return ascii_letter(c) || ascii_digit(c) || c == '-' || c == '_'; }

bool geometry_attribute(std::string_view name) {
  for (std::string_view known : GEOMETRY_ATTRIBUTES) {
    if (known == name) return true;
  }
  return false;
}

// The decimal reading of a token; a leading '+' is part of the number.
std::optional<double> read_number(std::string_view token) {
  if (!token.empty() && token[0] == '+') {
    token.remove_prefix(1);
    if (!token.empty() && (token[0] == '+' || token[0] == '-')) return std::nullopt;
  }
  return qv::parse_double(token);
}

struct Point {
  double x, y;
  bool operator==(const Point&) const = default;
};

struct Segment {
  char command;
  std::vector<double> numbers;
};

bool inside(const Point& p) { return p.x >= BOX_X_MIN && p.x <= BOX_X_MAX && p.y >= BOX_Y_MIN && p.y <= BOX_Y_MAX; }

// Liang-Barsky: the part of a to b inside the box, if any.
std::optional<std::pair<Point, Point>> clip(const Point& a, const Point& b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - BOX_X_MIN, BOX_X_MAX - a.x, a.y - BOX_Y_MIN, BOX_Y_MAX - a.y};
  double t0 = 0, t1 = 1;
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return std::nullopt;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, r);
    } else {
      t1 = std::min(t1, r);
    }
  }
  if (t0 > t1) return std::nullopt;
  return std::pair{Point{a.x + t0 * dx, a.y + t0 * dy}, Point{a.x + t1 * dx, a.y + t1 * dy}};
}

void write_point(char command, const Point& p, std::string& out) {
  out += command;
  out += format_svg_number(p.x);
  out += ',';
  out += format_svg_number(p.y);
  out += ' ';
}

std::string clip_path(const std::vector<Segment>& segments) {
  std::string out;
  std::optional<Point> previous;
  std::optional<Point> last_written;
  bool pen_down = false;
  for (const Segment& segment : segments) {
    for (std::size_t i = 0; i + 1 < segment.numbers.size(); i += 2) {
      const Point point{segment.numbers[i], segment.numbers[i + 1]};
      const bool line_end = previous && (segment.command == 'L' || i > 0);
      if (!line_end) {
        pen_down = inside(point);
        if (pen_down) {
          write_point('M', point, out);
          last_written = point;
        }
      } else if (auto part = clip(*previous, point)) {
        if (!pen_down || !last_written || part->first != *last_written) write_point('M', part->first, out);
        write_point('L', part->second, out);
        pen_down = true;
        last_written = part->second;
      }
      previous = point;
    }
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '\t' || out.back() == '\n' || out.back() == '\r')) {
    out.pop_back();
  }
  return out.empty() ? "M0,0" : out;
}

std::string clamp_path(std::string_view value) {
  std::vector<Segment> segments;
  bool simple = true;
  bool any_large = false;
  std::string number;
  auto end_number = [&] {
    if (number.empty()) return;
    const auto read = read_number(number);
    if (!read || segments.empty()) {
      simple = false;
    } else {
      segments.back().numbers.push_back(*read);
      if (!(std::fabs(*read) <= CLIP_THRESHOLD)) any_large = true;
    }
    number.clear();
  };
  for (char c : value) {
    if (ascii_letter(c) && c != 'e' && c != 'E') {
      end_number();
      segments.push_back({c, {}});
    } else if (c == ' ' || c == ',') {
      end_number();
    } else if (c == '-' && !(!number.empty() && (number.back() == 'e' || number.back() == 'E'))) {
      end_number();
      number.push_back('-');  // end_number() left it empty
    } else {
      number += c;
    }
  }
  end_number();
  for (const Segment& segment : segments) {
    if ((segment.command != 'M' && segment.command != 'L') || segment.numbers.size() % 2 != 0) simple = false;
  }
  if (!simple) return clamp_svg_numbers(value);
  if (!any_large) return std::string(value);
  return clip_path(segments);
}

}  // namespace

std::string format_svg_number(double value) {
  if (!std::isfinite(value)) return "0";
  std::string text = qv::fixed_digits(value, 2);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  if (text.empty() || text == "-") return "0";
  return text;
}

void flush_svg_number(std::string& token, std::string& out) {
  if (token.empty()) return;
  const auto read = read_number(token);
  if (!read || std::fabs(*read) <= NUMBER_LIMIT) {
    out += token;
  } else if (std::isinf(*read)) {
    out += '0';
  } else {
    out += format_svg_number(std::clamp(*read, -NUMBER_LIMIT, NUMBER_LIMIT));
  }
  token.clear();
}

std::string clamp_svg_numbers(std::string_view text) {
  std::string out;
  std::string token;
  for (char c : text) {
    if (ascii_digit(c) || c == '.') {
      token += c;
    } else if (c == '+' || c == '-') {
      if (token.empty() || token.back() == 'e' || token.back() == 'E') {
        token += c;
      } else {
        flush_svg_number(token, out);
        out += c;
      }
    } else if ((c == 'e' || c == 'E') && !token.empty()) {
      token += c;
    } else {
      flush_svg_number(token, out);
      out += c;
    }
  }
  flush_svg_number(token, out);
  return out;
}

std::string clamp_svg_geometry(std::string_view svg) {
  std::string out;
  out.reserve(svg.size());
  std::size_t pos = 0;
  while (true) {
    const std::size_t equals = svg.find("=\"", pos);
    if (equals == std::string_view::npos) break;
    std::size_t start = equals;
    while (start > 0 && name_char(svg[start - 1])) --start;
    const std::size_t value_start = equals + 2;
    const std::size_t close = svg.find('"', value_start);
    if (close == std::string_view::npos) break;
    out.append(svg.substr(pos, value_start - pos));
    const std::string_view name = svg.substr(start, equals - start);
    const std::string_view value = svg.substr(value_start, close - value_start);
    if (geometry_attribute(name) && start > 0 && svg[start - 1] == ' ') {
      out += name == "d" ? clamp_path(value) : clamp_svg_numbers(value);
    } else {
      out.append(value);
    }
    out += '"';
    pos = close + 1;
  }
  out.append(svg.substr(pos));
  return out;
}

}  // namespace desktop
