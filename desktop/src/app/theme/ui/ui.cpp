#include "ui.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "fonts.hpp"
#include "theme.hpp"

namespace desktop::ui {

namespace {

struct RowState {
  bool first = true;
};

struct Area {
  float right;
  ImGuiWindow* window;
  float old_content_right;
  float old_work_right;
};

enum class StopKind { field, list, button };
struct Stop {
  ImGuiID id;
  StopKind kind;
};

struct FrameState {
  std::vector<Area> areas;
  std::vector<RowState> rows;
  std::vector<ImDrawListSplitter*> splitters;
  std::vector<std::pair<ImVec2, ImVec4>> cards;  // start, (width, margin, radius, unused)
  std::vector<std::pair<ImU32, ImU32>> card_colours;
  std::vector<ImVec2> card_inner;
  bool animate = false;
  std::optional<std::pair<ImVec2, ImVec2>> focused_field;
  bool recording = false;
  std::vector<WidgetRecord> records;
  // The keyboard path as this frame draws it and as the last one drew it.
  std::vector<Stop> stops, last_stops;
  ImGuiID held = 0;        // the list or button that holds the keyboard
  ImGuiID path_at = 0;     // where Tab last moved the keyboard
  ImGuiID give_field = 0;  // the text field Tab gives the keyboard in this frame
  ImGuiID given = 0;       // the text field give_field gives it in this frame
  ImGuiID gave = 0;        // the field given it that held it as it was drawn
  ImGuiID last_field = 0;  // the text field that held the keyboard last
  std::vector<std::pair<ImGuiID, ImVec2>> scrolls;  // of each window, as last noted
  std::vector<ImWchar> typed_when_given;
  bool reveal_held = false;
};

FrameState& state() {
  static auto* s = new FrameState();
  return *s;
}

// Sets a family's font to a size for the toolkit's own widgets, restoring
// both on scope exit.
class FontScope {
 public:
  FontScope(std::string_view family, float size) {
    font_ = family_font(family.empty() ? FAMILY_PROPORTIONAL : family);
    if (font_ == nullptr) return;
    old_scale_ = font_->Scale;
    font_->Scale = (size > 0 ? size : current_text_styles().body.size) / font_->FontSize;
    ImGui::PushFont(font_);
  }
  ~FontScope() {
    if (font_ == nullptr) return;
    font_->Scale = old_scale_;
    ImGui::PopFont();
  }
  FontScope(const FontScope&) = delete;
  FontScope& operator=(const FontScope&) = delete;

 private:
  ImFont* font_ = nullptr;
  float old_scale_ = 1;
};

}  // namespace

FontSize::FontSize(float size, std::string_view family) : scope_(new FontScope(family, size)) {}
FontSize::~FontSize() { delete static_cast<FontScope*>(scope_); }

namespace {

ImU32 default_text_colour() { return ImGui::GetColorU32(ImGuiCol_Text); }

float body_size() { return current_text_styles().body.size; }

// The ring around what holds the keyboard, clear of its frame, in the
// accent of the theme unless another colour is given.
void ring_last_item(std::optional<ImU32> colour = std::nullopt) {
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  const float gap = 3;
  ImGui::GetWindowDrawList()->AddRect(ImVec2(min.x - gap, min.y - gap), ImVec2(max.x + gap, max.y + gap),
                                      colour.value_or(ImGui::GetColorU32(ImGuiCol_NavHighlight)),
                                      ImGui::GetStyle().FrameRounding + gap, 0, 2.0f);
}

const Stop* last_stop(ImGuiID id) {
  for (const Stop& stop : state().last_stops)
    if (stop.id == id) return &stop;
  return nullptr;
}

bool key_pressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), true); }

struct Measured {
  ImFont* font;
  float size;
  ImVec2 extent;
  ImU32 colour;
  std::vector<TextLine> lines;
};

std::vector<TextLine> font_lines(const ImFont& font, float size, std::string_view text, float wrap) {
  const float scale = size / font.FontSize;
  return wrap_lines(text, wrap, [&font, scale](unsigned c) {
    return (c <= 0xFFFF ? font.GetCharAdvance(ImWchar(c)) : font.FallbackAdvanceX) * scale;
  });
}

ImVec2 lines_extent(const std::vector<TextLine>& lines, float size) {
  float width = 0;
  for (const TextLine& line : lines) width = std::max(width, line.width);
  return ImVec2(width, size * float(std::max<std::size_t>(lines.size(), 1)));
}

// Line by line: no one call reserves more vertices than 16-bit indices
// reach, and lines outside the clip rectangle cost nothing.
void draw_lines(ImDrawList* draw, const Measured& m, ImVec2 at, std::string_view text) {
  const ImVec4 clip = draw->_ClipRectStack.back();
  for (std::size_t i = 0; i < m.lines.size(); ++i) {
    const float y = at.y + m.size * float(i);
    if (y + m.size < clip.y) continue;
    if (y > clip.w) break;
    draw->AddText(m.font, m.size, ImVec2(at.x, y), m.colour, text.data() + m.lines[i].begin,
                  text.data() + m.lines[i].end);
  }
}

Measured measure(std::string_view text, const Text& style, float wrap) {
  std::string family = style.family;
  if (style.italic) family = std::string(FAMILY_MATH_ITALIC);
  ImFont* font = family_font(family.empty() ? FAMILY_PROPORTIONAL : family);
  const float size = style.size > 0 ? style.size : body_size();
  Measured m{font, size, ImVec2(0, size), style.colour.value_or(default_text_colour()), {}};
  if (font) {
    m.lines = font_lines(*font, size, text, wrap);
    m.extent = lines_extent(m.lines, size);
  }
  return m;
}

bool blank(unsigned c) { return c == ' ' || c == '\t'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

// The comma at `at` separates thousands (1,800 or 12,500,000), not the items
// of a list (0.5,1.5 or 3001.0,1500.5).
bool thousands_comma(std::string_view t, std::size_t at) {
  auto digit_at = [&t](std::size_t i) { return i < t.size() && digit(t[i]); };
  if (!(digit_at(at + 1) && digit_at(at + 2) && digit_at(at + 3)) || digit_at(at + 4)) return false;
  std::size_t group = at;
  while (group > 0 && digit(t[group - 1])) --group;
  return group < at && at - group <= 3 && (group == 0 || t[group - 1] != '.');
}

// A break before byte `at` would split a number: 0.|015, 1,|800, -|0.5,
// 1e|-5, 37|.16.
bool splits_number(std::string_view t, std::size_t at) {
  if (at == 0 || at >= t.size()) return false;
  auto digit_at = [&t](std::size_t i) { return i < t.size() && digit(t[i]); };
  const char before = t[at - 1], next = t[at];
  if (digit(before) && digit(next)) return true;
  if (digit(before) && next == '.' && digit_at(at + 1)) return true;
  if (digit(before) && next == ',') return thousands_comma(t, at);
  if (before == '.' && digit(next)) return true;
  if (before == ',' && digit(next)) return thousands_comma(t, at - 1);
  if ((before == '-' || before == '+') && (digit(next) || next == '.')) return true;
  if ((before == 'e' || before == 'E') && at >= 2 && digit_at(at - 2) && (digit(next) || next == '-' || next == '+'))
    return true;
  if (digit(before) && (next == 'e' || next == 'E'))
    return digit_at(at + 1) || (at + 2 < t.size() && (t[at + 1] == '-' || t[at + 1] == '+') && digit_at(at + 2));
  return false;
}

// The lines of one paragraph (no line feed in [begin, end)).
void wrap_paragraph(std::string_view text, std::size_t begin, std::size_t end, float width,
                    const std::function<float(unsigned)>& advance, std::vector<TextLine>& lines) {
  const bool wraps = width > 0;
  TextLine line{begin, begin, 0};
  bool has_word = false;
  struct Char {
    std::size_t at;
    float width;
  };
  std::vector<Char> word;
  std::size_t i = begin;
  auto next_char = [&](std::size_t at, unsigned& c) {
    const int n = ImTextCharFromUtf8(&c, text.data() + at, text.data() + end);
    return at + std::size_t(std::max(n, 1));
  };
  while (i < end) {
    float blanks = 0;
    unsigned c = 0;
    while (i < end) {
      const std::size_t after = next_char(i, c);
      if (!blank(c)) break;
      blanks += advance(c);
      i = after;
    }
    if (i >= end) {
      // Blanks that end the paragraph count, as the toolkit measures them
      // (" = " between runs), unless the line is full.
      if ((has_word || line.begin == begin) && (!wraps || line.width + blanks <= width)) {
        line.width += blanks;
        line.end = end;
      }
      break;
    }
    word.clear();
    float word_width = 0;
    while (i < end) {
      const std::size_t after = next_char(i, c);
      if (blank(c)) break;
      word.push_back({i, advance(c)});
      word_width += word.back().width;
      i = after;
    }
    if (has_word) {
      if (!wraps || line.width + blanks + word_width <= width) {
        line.width += blanks + word_width;
        line.end = i;
        continue;
      }
      lines.push_back(line);
      line = {word.front().at, word.front().at, 0};
      blanks = 0;
    } else if (line.begin != begin || blanks == 0) {
      line.begin = word.front().at;
      blanks = 0;
    }
    // The first word of a line; the paragraph's leading blanks stay with it.
    if (!wraps || blanks + word_width <= width) {
      line.width = blanks + word_width;
      line.end = i;
      has_word = true;
      continue;
    }
    // Wider than a line: in pieces, each as long as fits (one character at
    // least), ending before a number rather than inside it.
    float x = blanks;
    std::size_t k = 0;
    while (k < word.size()) {
      std::size_t stop = k;
      float piece = x;
      while (stop < word.size() && (stop == k || piece + word[stop].width <= width)) piece += word[stop++].width;
      if (stop == word.size()) {
        line.end = i;
        line.width = piece;
        break;
      }
      std::size_t back = stop;
      while (back > k && splits_number(text, word[back].at)) --back;
      if (back > k) stop = back;
      piece = x;
      for (std::size_t j = k; j < stop; ++j) piece += word[j].width;
      line.end = word[stop].at;
      line.width = piece;
      lines.push_back(line);
      line = {word[stop].at, word[stop].at, 0};
      x = 0;
      k = stop;
    }
    has_word = true;
  }
  lines.push_back(line);
}

}  // namespace

ImFont* family_font(std::string_view family) {
  ImGuiContext* context = ImGui::GetCurrentContext();
  if (context == nullptr) return nullptr;
  ImGuiFontSystem fonts(*context);
  return const_cast<ImFont*>(fonts.font(family));
}

std::vector<TextLine> wrap_lines(std::string_view text, float width, const std::function<float(unsigned)>& advance) {
  std::vector<TextLine> lines;
  std::size_t begin = 0;
  for (;;) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) end = text.size();
    // A final line feed opens no empty line.
    if (begin < end || end < text.size() || lines.empty()) wrap_paragraph(text, begin, end, width, advance, lines);
    if (end >= text.size()) break;
    begin = end + 1;
  }
  return lines;
}

float avail_width() { return std::max(ImGui::GetContentRegionAvail().x, 1.0f); }

// The window's content edge moves with the area, so every widget and the
// formula painter see the area's width as the available width.
void push_area(float right) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  state().areas.push_back({right, window, window->ContentRegionRect.Max.x, window->WorkRect.Max.x});
  window->ContentRegionRect.Max.x = right;
  window->WorkRect.Max.x = right;
}
void pop_area() {
  if (state().areas.empty()) return;
  const Area area = state().areas.back();
  state().areas.pop_back();
  area.window->ContentRegionRect.Max.x = area.old_content_right;
  area.window->WorkRect.Max.x = area.old_work_right;
}
void set_area_width(float width) {
  // Moves the innermost area's edge; outside any area the window's edge holds.
  if (state().areas.empty()) return;
  Area& area = state().areas.back();
  if (area.window != ImGui::GetCurrentWindow()) return;
  area.right = ImGui::GetCursorScreenPos().x + width;
  area.window->ContentRegionRect.Max.x = area.right;
  area.window->WorkRect.Max.x = area.right;
}

// The height of the item before, when the next one joins its line; else 0.
float place_in_row(float width) {
  auto& rows = state().rows;
  if (rows.empty()) return 0;
  RowState& row = rows.back();
  float joined = 0;
  if (!row.first) {
    const float next_x = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x;
    const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    if (next_x + width <= right + 0.5f) {
      joined = ImGui::GetItemRectSize().y;
      ImGui::SameLine();
    }
  }
  row.first = false;
  return joined;
}

void place(float width) { place_in_row(width); }

void begin_wrap_row() {
  state().rows.push_back({});
  ImGui::BeginGroup();
}
void end_wrap_row() {
  ImGui::EndGroup();
  if (!state().rows.empty()) state().rows.pop_back();
}

void record(std::string kind, std::string_view text, ImU32 colour, bool enabled, std::string family, float size) {
  if (!state().recording) return;
  state().records.push_back({std::move(kind), std::string(text), ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                             colour, enabled, std::move(family), size, {}});
}

void label(std::string_view text, const Text& style) {
  // Measured unwrapped first: in a row it goes where it fits whole.
  Measured m = measure(text, style, 0);
  const float beside = place_in_row(std::min(m.extent.x, avail_width()));
  const float wrap = avail_width();
  if (m.extent.x > wrap) m = measure(text, style, wrap);
  // Centred on a taller item it follows (a button, a field).
  if (beside > m.extent.y + 1) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + std::floor((beside - m.extent.y) * 0.5f)));
  }
  ImGui::Dummy(ImVec2(m.extent.x, m.extent.y));
  if (m.font && ImGui::IsItemVisible()) draw_lines(ImGui::GetWindowDrawList(), m, ImGui::GetItemRectMin(), text);
  record("label", text, m.colour, true, style.italic ? "italic" : style.family, m.size);
}

std::string first_line(std::string_view text, const Text& style, float width) {
  const std::string_view line = text.substr(0, text.find('\n'));
  if (measure(line, style, width).lines.size() <= 1) return std::string(line);
  const std::string_view ellipsis = " \xE2\x80\xA6";
  const Measured cut = measure(line, style, std::max(width - measure(ellipsis, style, 0).extent.x, 1.0f));
  if (cut.lines.empty()) return std::string(ellipsis.substr(1));
  std::string_view kept = line.substr(cut.lines[0].begin, cut.lines[0].end - cut.lines[0].begin);
  while (!kept.empty() && blank(static_cast<unsigned char>(kept.back()))) kept.remove_suffix(1);
  return std::string(kept) + std::string(ellipsis);
}

namespace {

const ImVec2 HOVER_PADDING(8, 5);

// The lines of a hover text wrapped at `wrap` (0: unwrapped) in the
// toolkit's font at `size`, at most `most_height` tall: a longer text ends in
// an ellipsis (Copy has it all). `shown` is the text the lines are of.
Measured hover_lines(const char* text, float size, float wrap, float most_height, std::string& shown) {
  Measured m{ImGui::GetFont(), size, ImVec2(0, 0), ImGui::GetColorU32(ImGuiCol_Text), {}};
  shown = text;
  m.lines = font_lines(*m.font, m.size, shown, wrap > 0 ? std::max(wrap, 40.0f) : 0);
  const std::size_t most = std::size_t(std::max(most_height / m.size, 1.0f));
  if (m.lines.size() > most) {
    m.lines.resize(most);
    TextLine& last = m.lines.back();
    // The last line gives up a few characters for the ellipsis.
    std::size_t end = last.end;
    for (int k = 0; k < 3 && end > last.begin; ++k)
      do --end; while (end > last.begin && (shown[end] & 0xC0) == 0x80);
    shown = shown.substr(0, end) + "\xE2\x80\xA6";
    last.end = shown.size();
  }
  m.extent = lines_extent(m.lines, m.size);
  return m;
}

ImVec2 hover_size(const Measured& m, ImVec2 padding) {
  return ImVec2(m.extent.x + 2 * padding.x + 2, m.extent.y + 2 * padding.y + 2);
}

// `least`: the least size of the text's area, for a box that hides what it
// lies over.
void show_hover(const char* text, const std::string& shown, const Measured& m, ImVec2 at, ImVec2 padding,
                ImVec2 least = {}) {
  ImGui::SetNextWindowPos(at);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
  ImGui::BeginTooltip();
  ImGui::PopStyleVar();
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(std::max(m.extent.x, least.x), std::max(m.extent.y, least.y)));
  draw_lines(ImGui::GetWindowDrawList(), m, origin, shown);
  record("hover", text);
  ImGui::EndTooltip();
}

// A value's full digits stand where they cover nothing else the user reads:
// on one line in the blank beside the shown value (from `end`, the end of its
// last line, `end_line` tall), or else over the shown value itself, which
// they spell out and hide whole: from `value_at` to `cover` (the shown
// value's right and bottom), wrapped short of `right` (where Copy stands),
// within the visible part of the window. What does not fit there ends in an
// ellipsis (Copy has it all).
void value_hover(const char* text, ImVec2 value_at, ImVec2 end, float end_line, ImVec2 cover, float right) {
  const ImRect visible = ImGui::GetCurrentWindow()->InnerRect;
  right = std::min(right, visible.Max.x);
  const float size = ImGui::GetFontSize();
  const float frame_y = 2 * HOVER_PADDING.y + 2;
  std::string shown;
  Measured m = hover_lines(text, size, 0, size, shown);
  const float beside = end.x + 12;
  if (m.lines.size() == 1 && shown == text && beside + hover_size(m, HOVER_PADDING).x <= right) {
    show_hover(text, shown, m, ImVec2(beside, end.y + (end_line - m.size - frame_y) * 0.5f), HOVER_PADDING);
    return;
  }
  // The digits' first line on the value's.
  const float top = std::max(value_at.y, visible.Min.y + HOVER_PADDING.y + 1);
  const float bottom = std::min(cover.y, visible.Max.y - HOVER_PADDING.y - 1);
  m = hover_lines(text, size, right - value_at.x - HOVER_PADDING.x - 1, std::max(bottom - top, size), shown);
  show_hover(text, shown, m, ImVec2(value_at.x - HOVER_PADDING.x, top - HOVER_PADDING.y), HOVER_PADDING,
             ImVec2(std::min(cover.x, right) - value_at.x, bottom - top));
}

}  // namespace

void runs_label(const std::vector<Run>& given, float wrap, const char* hover) {
  // Runs flow one after another; each breaks at the wrap width on its own.
  std::vector<Run> runs = given;
  std::vector<bool> break_before(runs.size(), false);
  ImVec2 start = ImGui::GetCursorScreenPos();
  float x = 0, y = 0, line = 0, width = 0;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  std::string all;
  std::optional<ImVec2> covered;
  // Runs of different sizes share a baseline: the larger ascent sets it.
  float largest = 0;
  for (const Run& run : runs) largest = std::max(largest, run.style.size > 0 ? run.style.size : body_size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    Measured m = measure(runs[i].text, runs[i].style, 0);
    if (x > 0 && (break_before[i] || x + m.extent.x > wrap)) {
      x = 0;
      y += line;
      line = 0;
    }
    const float room = std::max(wrap - x, 1.0f);
    if (m.extent.x > room) m = measure(runs[i].text, runs[i].style, room);
    // A run kept with the one before it (a value's unit) never starts a line
    // alone: the last word before it goes down with it.
    if (i + 1 < runs.size() && runs[i + 1].keep_with_previous && !m.lines.empty() &&
        x + m.lines.back().width + measure(runs[i + 1].text, runs[i + 1].style, 0).extent.x > wrap) {
      const std::string_view text = runs[i].text;
      const TextLine last = m.lines.back();
      const std::size_t blank = last.end > last.begin ? text.rfind(' ', last.end - 1) : std::string_view::npos;
      if (blank != std::string_view::npos && blank > last.begin) {
        Run tail{std::string(text.substr(blank + 1)), runs[i].style};
        runs[i].text.resize(blank);
        runs.insert(runs.begin() + long(i) + 1, std::move(tail));
        break_before.insert(break_before.begin() + long(i) + 1, true);
        m = measure(runs[i].text, runs[i].style, room);
      } else if (x > 0 && m.lines.size() == 1) {
        // One word after others on its line: it goes down whole.
        x = 0;
        y += line;
        line = 0;
        m = measure(runs[i].text, runs[i].style, 0);
        if (m.extent.x > wrap) m = measure(runs[i].text, runs[i].style, wrap);
      }
    }
    if (runs[i].covered_by_hover && !covered) covered = ImVec2(start.x + x, start.y + y);
    const ImVec2 at(start.x + x, start.y + y + (largest - m.size) * 0.76f);
    if (m.font) draw_lines(draw, m, at, runs[i].text);
    // Each run where it starts, for the tests.
    if (state().recording)
      state().records.push_back(
          {"run", runs[i].text, at, ImVec2(at.x + m.extent.x, at.y + m.extent.y), 0, true, {}, m.size, {}});
    if (m.lines.size() > 1) {  // wrapped over lines: the next run follows the last
      y += m.size * float(m.lines.size() - 1);
      width = std::max(width, x + m.extent.x);
      x += m.lines.back().width;
    } else {
      x += m.extent.x;
    }
    line = std::max(line, m.size * 1.2f);
    width = std::max(width, x);
    all += runs[i].text + (i + 1 < runs.size() && break_before[i + 1] ? " " : "");
  }
  ImGui::Dummy(ImVec2(std::min(width, wrap), y + line));
  if (hover && ImGui::IsItemHovered())
    value_hover(hover, covered.value_or(start), ImVec2(start.x + x, start.y + y), line,
                ImGui::GetItemRectMax(), start.x + wrap);
  record("label", all, given.empty() ? 0 : given.front().style.colour.value_or(0));
}

bool link(std::string_view text, const Text& style) {
  Text link_style = style;
  if (!link_style.colour) link_style.colour = ImGui::GetColorU32(ImGuiCol_NavHighlight);
  Measured m = measure(text, link_style, 0);
  place(std::min(m.extent.x, avail_width()));
  // Wraps within its area like a label.
  const float wrap = avail_width();
  if (m.extent.x > wrap) m = measure(text, link_style, wrap);
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  ImGui::PushID(text.data(), text.data() + text.size());
  const bool clicked = ImGui::InvisibleButton("##link", ImVec2(std::max(m.extent.x, 1.0f), m.extent.y));
  ImGui::PopID();
  if (m.font) {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw_lines(draw, m, pos, text);
    if (ImGui::IsItemHovered()) {
      ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
      for (std::size_t i = 0; i < m.lines.size(); ++i) {
        const float under = pos.y + m.size * float(i + 1);
        draw->AddLine(ImVec2(pos.x, under), ImVec2(pos.x + m.lines[i].width, under), m.colour);
      }
    }
  }
  record("link", text, m.colour);
  return clicked;
}

bool button(std::string_view text, const ButtonOptions& options) {
  const std::string shown(text);
  const float size = options.size > 0 ? options.size : current_text_styles().button.size;
  FontScope font(options.family, size);
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImVec2 text_size = ImGui::CalcTextSize(shown.c_str(), nullptr, true);
  ImVec2 extent(text_size.x + style.FramePadding.x * 2, text_size.y + style.FramePadding.y * 2);
  if (!options.small) extent.y = std::max(extent.y, current_text_styles().interact_height);
  extent.x = std::max(extent.x, options.min_size.x);
  extent.y = std::max(extent.y, options.min_size.y);
  if (options.small) extent = ImVec2(text_size.x + 8, text_size.y + 2);
  place(extent.x);
  // An accent ring around a button filled with the accent (Compute) would
  // read as its border: the theme's text colour stands out from both.
  // Taken before the colours below are pushed.
  const ImU32 text_colour = ImGui::GetColorU32(ImGuiCol_Text);
  int colours = 0;
  if (options.fill) {
    ImGui::PushStyleColor(ImGuiCol_Button, *options.fill);
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, *options.fill);
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, *options.fill);
    colours += 3;
  }
  if (!options.frame) {
    ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, IM_COL32(0, 0, 0, 0));
    colours += 3;
  }
  if (options.text_colour) {
    ImGui::PushStyleColor(ImGuiCol_Text, *options.text_colour);
    ++colours;
  }
  if (options.small) ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4, 1));
  if (!options.frame) ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
  if (!options.enabled) {
    ImGui::PushItemFlag(ImGuiItemFlags_Disabled, true);
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, ImGui::GetStyle().Alpha * 0.5f);
  }
  const ImGuiID id = ImGui::GetID(shown.c_str());
  if (options.keyboard) state().stops.push_back({id, StopKind::button});
  bool clicked = ImGui::Button(shown.c_str(), extent);
  if (options.keyboard && state().held == id) {
    ring_last_item(options.fill ? std::optional<ImU32>(text_colour) : std::nullopt);
    if (std::exchange(state().reveal_held, false)) scroll_into_view();
    clicked = clicked || enter_pressed() || key_pressed(ImGuiKey_Space);
  }
  if (!options.enabled) {
    ImGui::PopStyleVar();
    ImGui::PopItemFlag();
  }
  if (options.small) ImGui::PopStyleVar();
  if (!options.frame) ImGui::PopStyleVar();
  ImGui::PopStyleColor(colours);
  // Recorded before its hover text, which is the last item drawn after it.
  record("button", text.substr(0, text.find("##")), options.fill.value_or(0), options.enabled, options.family, size);
  if (options.hover) hover_text(options.hover, options.hover_place);
  return clicked && options.enabled;
}

void hover_text(const char* text, HoverPlace place) {
  if (!ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) return;
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const ImVec2 low = viewport->WorkPos, high(low.x + viewport->WorkSize.x, low.y + viewport->WorkSize.y);
  const ImVec2 item_min = ImGui::GetItemRectMin(), item_max = ImGui::GetItemRectMax();
  // Snug: small type right under its item, in the gap above what follows.
  const bool snug = place == HoverPlace::snug;
  const ImVec2 padding = snug ? ImVec2(6, 2) : HOVER_PADDING;
  const float gap = snug ? 1 : 4;
  // Wrapped to the screen's width and no taller than half the screen, so
  // that it finds room on one side of its item.
  std::string shown;
  const Measured m = hover_lines(text, snug ? current_text_styles().small.size : ImGui::GetFontSize(),
                                 high.x - low.x - 2 * padding.x - 2, viewport->WorkSize.y * 0.5f - 2 * padding.y - 2,
                                 shown);
  const ImVec2 size = hover_size(m, padding);
  ImVec2 at(std::max(low.x, std::min(item_min.x, high.x - size.x)), item_max.y + gap);
  if (size.y > high.y - item_max.y - gap) at.y = std::max(low.y, item_min.y - gap - size.y);
  show_hover(text, shown, m, at, padding);
}

bool selectable(std::string_view text, bool selected, float size) {
  FontScope font({}, size);
  const std::string whole(text);
  const ImVec2 text_size = ImGui::CalcTextSize(whole.c_str());
  place(text_size.x);
  // A row too long for the panel ends in an ellipsis and shows its whole
  // text on hover.
  const bool cut = text_size.x > avail_width();
  const std::string shown = (cut ? first_line(text, {"", ImGui::GetFontSize()}, avail_width()) : whole) + "###" + whole;
  // Rows of whole points: the toolkit pads each row's box by half the
  // spacing between rows, and a fraction left over would make two boxes
  // share a line of pixels.
  const bool clicked = ImGui::Selectable(shown.c_str(), selected, 0, ImVec2(0, std::ceil(text_size.y)));
  // The row a click would open, also at the boundary of two.
  if (cut && ImGui::GetHoveredID() == ImGui::GetItemID()) hover_text(whole.c_str());
  record("selectable", text, selected ? 1u : 0u);
  if (state().recording && cut) state().records.back().hint = shown.substr(0, shown.find("###"));
  return clicked;
}

bool begin_combo(const std::string& id, float width, std::string_view selected, int* step) {
  place(width);
  ImGui::SetNextItemWidth(width);
  const std::string preview(selected);
  const std::string label = "##" + id;
  const ImGuiID list = ImGui::GetID(label.c_str());
  state().stops.push_back({list, StopKind::list});
  const bool open = ImGui::BeginCombo(label.c_str(), preview.c_str());
  if (!open && state().held == list) {
    ring_last_item();
    if (std::exchange(state().reveal_held, false)) scroll_into_view();
    if (step != nullptr) *step = key_pressed(ImGuiKey_UpArrow) ? -1 : key_pressed(ImGuiKey_DownArrow) ? 1 : 0;
  }
  record("combo", id + "|" + preview);
  return open;
}

void end_combo() { ImGui::EndCombo(); }

namespace {

// The field takes the keyboard as it is drawn in this frame, as by a keyboard
// activation: the toolkit's focus request would take two frames more, and a
// key pressed meanwhile would find no field that holds the keyboard. As the
// navigation's item it is drawn also out of view, to be scrolled to.
void activate_field(ImGuiID id) {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  g.NavActivateId = g.NavActivateInputId = g.NavId = id;
  g.NavInputSource = ImGuiInputSource_Keyboard;
}

// The text a field holds while it has the keyboard.
std::string field_text(const ImGuiInputTextState& edit) {
  const ImWchar* text = edit.TextW.Data;
  if (text == nullptr) return {};
  std::string out(std::size_t(ImTextCountUtf8BytesFromStr(text, text + edit.CurLenW)), '\0');
  // Room for the terminating zero the toolkit writes, which the string has.
  ImTextStrToUtf8(out.data(), int(out.size()) + 1, text, text + edit.CurLenW);
  return out;
}

std::size_t code_points(std::string_view text) {
  return std::size_t(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

void give_field(std::string_view id, std::string_view text, bool select_all) {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  const std::string label = "##" + std::string(id);
  const ImGuiID field = ImGui::GetID(label.c_str());
  if (g.ActiveId == field) {
    state().gave = field;
    return;
  }
  ImGuiInputTextState& edit = g.InputTextState;
  const int end = int(code_points(text));
  // The toolkit keeps the caret of the field that held the keyboard last;
  // for another field it would start at the text's start, or select it all.
  if (edit.ID != field || select_all) {
    edit.ID = field;
    edit.ScrollX = 0;
    edit.Stb = {};
    edit.Stb.single_line = 1;
    edit.Stb.undostate.redo_point = STB_TEXTEDIT_UNDOSTATECOUNT;
    edit.Stb.undostate.redo_char_point = STB_TEXTEDIT_UNDOCHARCOUNT;
    edit.Stb.cursor = end;
    edit.Stb.select_start = select_all ? 0 : end;
    edit.Stb.select_end = end;
  } else {
    edit.Stb.cursor = std::min(edit.Stb.cursor, end);
    edit.Stb.select_start = edit.Stb.select_end = edit.Stb.cursor;
  }
  // The text scrolls to show the caret.
  edit.CursorFollow = true;
  activate_field(field);
  g.NavActivateFlags = ImGuiActivateFlags_TryToPreserveState;
  state().given = field;
  // What is typed in this frame: the toolkit drops it as the field takes the
  // keyboard.
  state().typed_when_given.assign(g.IO.InputQueueCharacters.begin(), g.IO.InputQueueCharacters.end());
}

void give_back_keyboard() {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  FrameState& s = state();
  if (s.last_field == 0 || g.ActiveId != 0) return;
  // The last field to hold the keyboard: the toolkit keeps its caret.
  activate_field(s.last_field);
  g.NavActivateFlags = ImGuiActivateFlags_TryToPreserveState;
  s.given = s.last_field;
  s.typed_when_given.assign(g.IO.InputQueueCharacters.begin(), g.IO.InputQueueCharacters.end());
}

void keep_typed_when_given(std::string* value, bool changed) {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  const ImGuiID field = ImGui::GetItemID();
  if (state().given != field || field == 0) return;
  state().given = 0;
  if (g.ActiveId == field) state().gave = field;
  ImGuiInputTextState* edit = ImGui::GetInputTextState(field);
  // Chords are no typing; typing the toolkit took is in already.
  if (changed || g.ActiveId != field || edit == nullptr || (g.IO.KeyCtrl && !g.IO.KeyAlt)) return;
  // The field's text is a string that grows as it is typed in; the toolkit
  // notes so only in the frames after this one.
  edit->Flags |= ImGuiInputTextFlags_CallbackResize;
  bool typed = false;
  for (const ImWchar c : state().typed_when_given)
    if (c >= 32 && c != 127) {
      edit->OnKeyPressed(int(c));
      typed = true;
    }
  if (typed) *value = field_text(*edit);
}

void take_up_outside_change(std::string_view id, const std::string& value) {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  const std::string label = "##" + std::string(id);
  const ImGuiID field = ImGui::GetID(label.c_str());
  const ImGuiInputTextState* edit = g.ActiveId == field ? ImGui::GetInputTextState(field) : nullptr;
  if (edit == nullptr) return;
  if (field_text(*edit) == value) return;
  ImGui::ClearActiveID();
  // The caret after the new value, not where it stood in the old one.
  g.InputTextState.ID = 0;
  give_field(id, value);
}

FieldResult text_field(const std::string& id, std::string* value, const char* hint, float width, ImVec2 margin,
                       bool request_focus) {
  take_up_outside_change(id, *value);
  place(width);
  FieldResult result;
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, margin);
  ImGui::SetNextItemWidth(width);
  const std::string label = "##" + id;
  bool tabbed = field_stop(label);
  // Taken at once as Tab's field is, so that keys typed in the next frame
  // reach it; one out of view is the toolkit's to scroll to and focus.
  if (request_focus && !tabbed) {
    if (ImGui::IsRectVisible(ImVec2(width, ImGui::GetFrameHeight()))) {
      activate_field(ImGui::GetID(label.c_str()));
      tabbed = true;
    } else {
      ImGui::SetKeyboardFocusHere();
    }
  }
  result.changed = ImGui::InputTextWithHint(label.c_str(), hint ? hint : "", value);
  const std::string before = *value;
  keep_typed_when_given(value, result.changed);
  result.changed = result.changed || *value != before;
  ImGui::PopStyleVar();
  // A field typed in comes into view, also one that took the keyboard out
  // of view.
  if (tabbed || (result.changed && ImGui::IsItemActive())) scroll_into_view();
  result.lost_focus = ImGui::IsItemDeactivated();
  note_focused_field();
  record("field", id);
  if (state().recording) state().records.back().hint = hint ? hint : "";
  return result;
}

void shown_field(const std::string& id, const std::string& text, float width, ImVec2 margin) {
  place(width);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, margin);
  ImGui::SetNextItemWidth(width);
  std::string shown = text;
  ImGui::BeginDisabled();
  ImGui::InputText(("##" + id).c_str(), &shown, ImGuiInputTextFlags_ReadOnly);
  ImGui::EndDisabled();
  ImGui::PopStyleVar();
  record("field", id, 0, false);
  if (state().recording) state().records.back().hint = text;
}

bool enter_pressed() { return key_pressed(ImGuiKey_Enter) || key_pressed(ImGuiKey_KeyPadEnter); }

void take_tab_keys(bool path_open) {
  FrameState& s = state();
  ImGuiContext& g = *ImGui::GetCurrentContext();
  s.give_field = 0;
  const ImGuiID active = g.ActiveId != 0 && ImGui::GetInputTextState(g.ActiveId) != nullptr ? g.ActiveId : 0;
  // The pointer takes the keyboard from a list or a button.
  if (ImGui::IsMouseClicked(0)) s.held = s.path_at = 0;
  if (s.held != 0 && (active != 0 || last_stop(s.held) == nullptr)) s.held = 0;
  if (!key_pressed(ImGuiKey_Tab) || g.IO.KeyCtrl || g.IO.KeyAlt) return;
  // The toolkit's own request, made as the frame began, is dropped.
  if (g.NavMoveSubmitted && (g.NavMoveFlags & ImGuiNavMoveFlags_Tabbing) != 0 &&
      (g.NavMoveFlags & ImGuiNavMoveFlags_FocusApi) == 0)
    ImGui::NavMoveRequestCancel();
  const std::vector<Stop>& path = s.last_stops;
  if (!path_open || path.empty()) return;
  const ImGuiID from = active != 0 ? active : s.held != 0 ? s.held : s.path_at;
  std::size_t at = path.size();
  for (std::size_t i = 0; i < path.size(); ++i)
    if (path[i].id == from) at = i;
  const bool back = g.IO.KeyShift;
  const std::size_t next = at == path.size() ? (back ? path.size() - 1 : 0)
                                             : (at + (back ? path.size() - 1 : 1)) % path.size();
  if (active != 0) ImGui::ClearActiveID();
  s.path_at = path[next].id;
  if (path[next].kind == StopKind::field) {
    s.give_field = path[next].id;
    s.held = 0;
  } else {
    s.held = path[next].id;
    s.reveal_held = true;
  }
}

void reset_keyboard_path() {
  FrameState& s = state();
  s.stops.clear();
  s.last_stops.clear();
  s.held = s.path_at = s.give_field = 0;
  s.reveal_held = false;
}

bool keyboard_on_button() {
  const Stop* stop = last_stop(state().held);
  return stop != nullptr && stop->kind == StopKind::button;
}

bool field_stop(std::string_view label) {
  FrameState& s = state();
  const ImGuiID id = ImGui::GetID(label.data(), label.data() + label.size());
  s.stops.push_back({id, StopKind::field});
  if (s.give_field != id) return false;
  s.give_field = 0;
  activate_field(id);
  return true;
}

void spinner(float size) {
  place(size);
  ImGui::Dummy(ImVec2(size, size));
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 centre(min.x + size * 0.5f, min.y + size * 0.5f);
  const float radius = size * 0.5f - 2;
  const float start = float(ImGui::GetTime()) * 6.0f;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->PathArcTo(centre, radius, start, start + 4.2f, 24);
  draw->PathStroke(ImGui::GetColorU32(ImGuiCol_Text), 0, 2.5f);
  state().animate = true;
  record("spinner", "");
}

void scroll_into_view() { ImGui::ScrollToItem(ImGuiScrollFlags_KeepVisibleEdgeY); }

void space(float height) { ImGui::Dummy(ImVec2(0, std::max(0.0f, height - ImGui::GetStyle().ItemSpacing.y))); }

int draw_mark() { return ImGui::GetWindowDrawList()->VtxBuffer.Size; }

// Vertices are appended to one buffer whatever channel a card draws in, so
// everything after the mark is faded, fills and text alike.
void fade_since(int mark, float opacity) {
  ImVector<ImDrawVert>& vertices = ImGui::GetWindowDrawList()->VtxBuffer;
  for (int i = std::max(mark, 0); i < vertices.Size; ++i) {
    ImU32& colour = vertices[i].col;
    const float alpha = float((colour >> IM_COL32_A_SHIFT) & 0xFF) * opacity;
    colour = (colour & ~IM_COL32_A_MASK) | (ImU32(std::lround(alpha)) << IM_COL32_A_SHIFT);
  }
}

void image(ImTextureID texture, ImVec2 size) {
  ImGui::Image(texture, size);
  record("image", "");
}

void begin_card(ImU32 fill, ImU32 border, float margin, float radius, ImVec2 inner) {
  FrameState& s = state();
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float width = avail_width();
  auto* splitter = new ImDrawListSplitter();
  splitter->Split(ImGui::GetWindowDrawList(), 2);
  splitter->SetCurrentChannel(ImGui::GetWindowDrawList(), 1);
  s.splitters.push_back(splitter);
  const ImVec2 pad = inner.x >= 0 ? inner : ImVec2(margin, margin);
  s.cards.push_back({start, ImVec4(width, pad.x, radius, pad.y)});
  s.card_colours.push_back({fill, border});
  ImGui::SetCursorScreenPos(ImVec2(start.x + pad.x, start.y + pad.y));
  ImGui::BeginGroup();
  push_area(start.x + width - pad.x);
}

void end_card() {
  FrameState& s = state();
  pop_area();
  ImGui::EndGroup();
  const auto [start, shape] = s.cards.back();
  const auto [fill, border] = s.card_colours.back();
  s.cards.pop_back();
  s.card_colours.pop_back();
  const float bottom = ImGui::GetItemRectMax().y + shape.w;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  ImDrawListSplitter* splitter = s.splitters.back();
  s.splitters.pop_back();
  splitter->SetCurrentChannel(draw, 0);
  const ImVec2 end(start.x + shape.x, bottom);
  draw->AddRectFilled(start, end, fill, shape.z);
  if ((border >> IM_COL32_A_SHIFT) != 0) draw->AddRect(start, end, border, shape.z, 0, 1.0f);
  splitter->Merge(draw);
  delete splitter;
  ImGui::SetCursorScreenPos(start);
  ImGui::Dummy(ImVec2(shape.x, bottom - start.y));
  record("card", "", fill);
}

void columns(int n, const std::function<void(int)>& column) {
  n = std::max(n, 1);
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float total = avail_width();
  const float gap = ImGui::GetStyle().ItemSpacing.x;
  const float width = (total - gap * float(n - 1)) / float(n);
  float bottom = start.y;
  for (int k = 0; k < n; ++k) {
    const float x = start.x + float(k) * (width + gap);
    ImGui::SetCursorScreenPos(ImVec2(x, start.y));
    ImGui::BeginGroup();
    push_area(x + width);
    column(k);
    pop_area();
    ImGui::EndGroup();
    bottom = std::max(bottom, ImGui::GetItemRectMax().y);
  }
  ImGui::SetCursorScreenPos(start);
  ImGui::Dummy(ImVec2(total, bottom - start.y));
}

bool wants_animation() { return state().animate; }

double caret_change_in(float anim) {
  constexpr double ON = 0.8, PERIOD = 1.2, PAST = 1.0 / 120;
  if (anim <= 0) return ON - anim + PAST;
  const double phase = std::fmod(double(anim), PERIOD);
  return (phase <= ON ? ON - phase : PERIOD - phase) + PAST;
}

std::optional<std::pair<ImVec2, ImVec2>> focused_field() { return state().focused_field; }

bool windows_scrolled() {
  std::vector<std::pair<ImGuiID, ImVec2>> now;
  bool scrolled = false;
  const std::vector<std::pair<ImGuiID, ImVec2>>& before = state().scrolls;
  for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
    if (!window->WasActive) continue;
    now.emplace_back(window->ID, window->Scroll);
    const auto was = std::find_if(before.begin(), before.end(), [&](const auto& w) { return w.first == window->ID; });
    scrolled = scrolled || was == before.end() || was->second.x != window->Scroll.x || was->second.y != window->Scroll.y;
  }
  state().scrolls = std::move(now);
  return scrolled;
}

// A window that shows for the first time takes the keyboard from a field in
// another, after that field was drawn.
bool field_was_given() { return state().gave != 0 && ImGui::GetActiveID() == state().gave; }

void note_focused_field() {
  if (!ImGui::IsItemActive()) return;
  state().last_field = ImGui::GetItemID();
  state().focused_field = std::make_pair(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  ring_last_item();
}

double focused_caret_change_in() {
  ImGuiContext* context = ImGui::GetCurrentContext();
  if (context == nullptr || !context->IO.ConfigInputTextCursorBlink || context->ActiveId == 0) return -1;
  const ImGuiInputTextState* field = ImGui::GetInputTextState(context->ActiveId);
  return field != nullptr ? caret_change_in(field->CursorAnim) : -1;
}

void reset_frame_state() {
  FrameState& s = state();
  s.areas.clear();
  s.rows.clear();
  s.animate = false;
  s.given = 0;
  s.gave = 0;
  s.focused_field.reset();
  s.last_stops = std::move(s.stops);
  s.stops.clear();
  if (s.recording) s.records.clear();
}

void set_recording(bool on) {
  state().recording = on;
  state().records.clear();
}

std::vector<WidgetRecord>& recorded() { return state().records; }

}  // namespace desktop::ui
