/*
 * Wraps drawn figure bodies into complete SVG documents and packs the finished list as JSON. Each
 * draft is first scanned for numbers that are not finite, then given a number, an id and a slug,
 * and joined with the stylesheet, title and description. The number comes from the length of the
 * list being filled, so figures must be pushed in the order they are to appear, and a rejected
 * draft uses up no number.
 */
#include "qv/figures/figure_document.hpp"

#include "base/plain_text.hpp"
#include "qv/base/json.hpp"
#include "qv/base/unicode.hpp"
#include "qv/figures/chart_axes.hpp"

namespace qv {

// Texts keep 4.5:1 against the light card (#ffffff); the window swaps in the
// dark theme's colours. Texts inside the plot stand on a halo of the card's
// colour, which hides the grid lines and bands beneath their letters. Nodes
// have fills of their own, dark enough for their white numbers.
const std::string_view FIGURE_STYLESHEET =
    ".qvp-g{stroke:#8a879455;stroke-width:1}"
    ".qvp-f{fill:none;stroke:#8a8794}"
    ".qvp-t{fill:#6b6878;font-family:ui-monospace,Menlo,Consolas,monospace;font-size:14px}"
    ".qvp-l{fill:#66636f;font-size:15px;font-weight:600}"
    ".qvp-c{fill:none;stroke:#e0306f;stroke-width:2.6;stroke-linejoin:round;stroke-linecap:round}"
    ".qvp-c2,.qvp-c3,.qvp-c4{fill:none;stroke-width:2.4;stroke-linejoin:round;stroke-linecap:round}"
    ".qvp-c2{stroke:#18a874}"
    ".qvp-c3{stroke:#7a5cf0}"
    ".qvp-c4{stroke:#8a8794;stroke-width:1.8}"
    ".qvp-m{fill:#b35f00;stroke:#8a8794;stroke-width:1}"
    ".qvp-mt{fill:#b35f00;font-family:ui-monospace,Menlo,Consolas,monospace;font-size:15px;font-weight:600}"
    ".qvp-d{fill:#e0306f}"
    ".qvp-d2{fill:#18a874}"
    ".qvp-d3{fill:#7a5cf0}"
    ".qvp-d4{fill:#8a8794}"
    ".qvp-b{fill:#e0306f99}"
    ".qvp-b2{fill:#18a87499}"
    ".qvp-b3{fill:#7a5cf099}"
    ".qvp-b4{fill:#8a879473}"
    ".qvp-s{fill:#e0306f40}"
    ".qvp-s2{fill:#18a87440}"
    ".qvp-s3{fill:#7a5cf040}"
    ".qvp-s4{fill:#8a879440}"
    ".qvp-bt{fill:#66636f;font-size:13px;font-weight:600}"
    ".qvp-nt{fill:#ffffff;font-size:13px;font-weight:600}"
    ".qvp-n{fill:#6b6878}"
    ".qvp-nf{fill:#c02a60}"
    ".qvp-lt{fill:#66636f;font-size:13px}"
    ".qvp-k{fill:none;stroke:#8a8794;stroke-width:2}"
    ".qvp-vt{fill:#0f7f55;font-family:ui-monospace,Menlo,Consolas,monospace;font-size:13px}"
    ".qvp-hp{fill:#e0306f}"
    ".qvp-hn{fill:#7a5cf0}"
    ".qvp-ht{fill:#66636f;font-family:ui-monospace,Menlo,Consolas,monospace}"
    ".qvp-mt,.qvp-bt,.qvp-vt{stroke:#ffffff;stroke-width:4px;stroke-linejoin:round;paint-order:stroke}";

std::string figure_slug_base(std::string_view key) { return plain_text::replace_all(key, "_", "-"); }

namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Where a number starts in an attribute value: after its quote, a comma, a
// blank, a parenthesis or a command letter of path data, with a minus sign
// of its own.
bool number_starts(std::string_view markup, std::size_t i) {
  // For "-inf" the scan stands on the "i", so this steps back over the minus and the character
  // before it is tested instead.
  if (i > 0 && markup[i - 1] == '-') --i;
  return i > 0 && std::string_view("\", (MLHVCSQTAZ").find(markup[i - 1]) != std::string_view::npos;
}

}  // namespace

bool finite_markup(std::string_view markup) {
  // Two flags track whether the scan is in text, in a tag or in a quoted value. Only quoted values
  // are checked, so a label that reads "NaN" passes. This relies on attributes using double quotes
  // and on text having its "<" escaped.
  bool in_tag = false;
  bool in_value = false;
  for (std::size_t i = 0; i < markup.size(); ++i) {
    const char c = markup[i];
    if (in_value) {
      if (c == '"') {
        in_value = false;
      } else if ((markup.substr(i).starts_with("NaN") || markup.substr(i).starts_with("inf")) &&
                 number_starts(markup, i) && (i + 3 >= markup.size() || !is_letter(markup[i + 3]))) {
        // In "M-inf,3" the word follows a command letter and its sign and ends at a comma, so the
        // markup is refused. A class name such as "info" passes, because a letter follows its
        // first three characters.
        return false;
      }
    } else if (in_tag) {
      // Inside a value a ">" does not close the tag, since the branch for values is taken first.
      if (c == '"') in_value = true;
      if (c == '>') in_tag = false;
    } else if (c == '<') {
      in_tag = true;
    }
  }
  return true;
}

void push_figure(std::string_view note, std::string_view slug_base, std::vector<Figure>& figures,
                 std::optional<FigureDraft> draft) {
  // A figure whose values overflow the drawing's numbers is left out.
  if (!draft || !finite_markup(draft->body)) return;
  std::string caption = std::move(draft->caption);
  caption += note;
  if (figures.size() >= MAX_FIGURES) return;
  // Numbers count from 1. With the base "pipe-flow" and two figures already stored, the id is
  // "qvr-pipe-flow-3" and the slug "pipe-flow-live-3".
  const std::string number = std::to_string(figures.size() + 1);
  std::string element_id = "qvr-";
  element_id += slug_base;
  element_id += "-" + number;
  std::string slug(slug_base);
  slug += "-live-" + number;

  std::string svg;
  // Only an estimate: a long title or caption makes the string grow further.
  svg.reserve(draft->body.size() + FIGURE_STYLESHEET.size() + 512);
  svg += "<svg class=\"qvp\" viewBox=\"0 0 520 340\" role=\"img\" aria-labelledby=\"";
  svg += element_id;
  svg += "-t\" aria-describedby=\"";
  svg += element_id;
  svg +=
      "-d\" xmlns=\"http://www.w3.org/2000/svg\" font-family=\"system-ui, sans-serif\" font-size=\"12\" "
      "width=\"520\" height=\"340\"><style>";
  svg += FIGURE_STYLESHEET;
  svg += "</style><title id=\"";
  svg += element_id;
  svg += "-t\">";
  // Title and caption are plain text and are escaped here. The body goes in as markup, so whoever
  // draws it must have escaped its labels already.
  append_escaped(svg, draft->title);
  svg += "</title><desc id=\"";
  svg += element_id;
  svg += "-d\">";
  append_escaped(svg, caption);
  svg += "</desc>";
  // Ids are shared by everything on one page, so the placeholder becomes an id of this figure
  // alone, such as "qvr-pipe-flow-3-k". Otherwise two inlined figures could pick up each other's
  // clip path.
  svg += plain_text::replace_all(draft->body, "CLIPID", element_id + "-k");
  svg += "</svg>";
  // The title and caption are moved out here, so nothing may read them after this line.
  figures.push_back(Figure{std::move(slug), std::move(draft->title), std::move(svg), std::move(caption)});
}

std::string figures_to_json(const std::vector<Figure>& figures) {
  Json list = Json::array();
  for (const Figure& figure : figures) {
    for (const std::string* text : {&figure.slug, &figure.title, &figure.svg, &figure.caption}) {
      // One text that is not valid UTF-8 empties the whole list, not just its own figure. The
      // caller still receives well-formed JSON.
      if (!utf8_valid(*text)) return "[]";
    }
    Json item = Json::object();
    item.set("slug", Json(figure.slug));
    item.set("title", Json(figure.title));
    item.set("svg", Json(figure.svg));
    item.set("caption", Json(figure.caption));
    list.push_back(std::move(item));
  }
  return json_write(list);
}

}  // namespace qv
