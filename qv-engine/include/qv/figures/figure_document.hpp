#pragma once

// Finished figures: numbered, complete SVG documents with the engine's
// stylesheet, and their JSON form.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// What a figure kind produces. The body may hold "CLIPID" wherever the id of
// a clip path is needed; title and caption are plain, unescaped text.
struct FigureDraft {
  std::string title;
  std::string body;
  std::string caption;
};

struct Figure {
  std::string slug;
  std::string title;
  std::string svg;
  std::string caption;

  bool operator==(const Figure&) const = default;
};

inline constexpr std::size_t MAX_FIGURES = 4;

// The content of every document's style element.
extern const std::string_view FIGURE_STYLESHEET;

// Whether every attribute value of the markup is free of the "NaN", "inf"
// and "-inf" that a number that is not finite is written as.
bool finite_markup(std::string_view markup);

// Frames the draft as figure number (list length + 1) and appends it, unless
// the list already holds four figures or the draft's markup holds a number
// that is not finite. `note` is the request's inputs note,
// appended to the caption.
void push_figure(std::string_view note, std::string_view slug_base, std::vector<Figure>& figures,
                 std::optional<FigureDraft> draft);

// The capability key with every "_" as "-".
std::string figure_slug_base(std::string_view key);

// A JSON array of {"slug", "title", "svg", "caption"} objects; "[]" when a
// text cannot be written as JSON.
std::string figures_to_json(const std::vector<Figure>& figures);

}  // namespace qv
