#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <imgui.h>

// The widgets the pages are made of, over ImGui 1.86: labels in a family,
// size and colour that wrap at the area's width, links, buttons, combo
// boxes, text fields, cards, columns and wrapping rows. Every widget can be
// recorded for the tests, which click by label and read what was drawn.
namespace desktop::ui {

ImFont* family_font(std::string_view family);

// The toolkit's own widgets in a family and size until the scope ends.
class FontSize {
 public:
  explicit FontSize(float size, std::string_view family = {});
  ~FontSize();
  FontSize(const FontSize&) = delete;
  FontSize& operator=(const FontSize&) = delete;

 private:
  void* scope_;
};

// The area's right edge bounds the width of what is laid out in it.
float avail_width();
void set_area_width(float width);
void push_area(float right);
void pop_area();

struct Text {
  std::string family;  // empty: proportional
  float size = 0;      // 0: Body
  std::optional<ImU32> colour{};
  bool italic = false;
};

// A line of wrapped text: the bytes [begin, end) of the text and their width.
struct TextLine {
  std::size_t begin = 0, end = 0;
  float width = 0;
};
// Breaks `text` into lines at most `width` wide, at blanks only, so a number
// such as 0.015 or 1,800 is never split over two lines. A word wider than a
// line breaks inside, before a number it holds rather than within it (a
// number wider than the line itself breaks where it must). Line feeds end
// lines; a width of 0 or less wraps nothing. `advance` gives the width of
// one character.
std::vector<TextLine> wrap_lines(std::string_view text, float width, const std::function<float(unsigned)>& advance);

void label(std::string_view text, const Text& style = {});
// The first line of `text` as a label of this style `width` wide shows it:
// up to a line feed, and cut after a word with " …" where it would wrap.
std::string first_line(std::string_view text, const Text& style, float width);
// Several runs laid out as one text, wrapping at `wrap` (a value line). Its
// hover text (a value's full digits) stands where it covers nothing else the
// user reads: in the blank beside the runs, or over the runs it stands for
// (`covered_by_hover`). A run kept with the one before it (a value's unit)
// never starts a line alone.
struct Run {
  std::string text;
  Text style;
  bool keep_with_previous = false;
  bool covered_by_hover = false;
};
void runs_label(const std::vector<Run>& runs, float wrap, const char* hover);
bool link(std::string_view text, const Text& style = {});

// Where a hover text stands, wrapped to the room it has and sized to its
// text: under its item from its left edge (above it where the screen ends),
// clear of the item's neighbours in its row; `snug`, in small type right
// under it, for an item with little room below before what follows (the
// Home button over the search box).
enum class HoverPlace { below, snug };
void hover_text(const char* text, HoverPlace place = HoverPlace::below);
struct ButtonOptions {
  std::optional<ImU32> fill;
  std::optional<ImU32> text_colour;
  ImVec2 min_size{0, 0};
  bool enabled = true;
  bool frame = true;
  bool small = false;
  std::string family;
  float size = 0;
  const char* hover = nullptr;
  HoverPlace hover_place = HoverPlace::below;
  bool keyboard = false;  // on the keyboard path (see below)
};
bool button(std::string_view text, const ButtonOptions& options = {});
bool selectable(std::string_view text, bool selected, float size = 0);

// A list on the keyboard path: while it holds the keyboard, Up and Down ask
// for the choice before or after the selected one (`step` -1 or 1).
bool begin_combo(const std::string& id, float width, std::string_view selected, int* step = nullptr);
void end_combo();

struct FieldResult {
  bool changed = false;
  bool lost_focus = false;
};
FieldResult text_field(const std::string& id, std::string* value, const char* hint, float width, ImVec2 margin,
                       bool request_focus);

// The text field `id` (as text_field names it; "##" + id for the toolkit)
// takes the keyboard as it is drawn next in this frame, without scrolling to
// it: the caret where the user left it when that field held the keyboard
// last, else after `text`, its value; `select_all` selects the value instead,
// so that typing replaces it. Nothing else is selected.
void give_field(std::string_view id, std::string_view text, bool select_all = false);
// Called right after drawing a field given the keyboard so (text_field does
// so itself): what was typed in the frame it took the keyboard goes into it,
// which the toolkit would drop. `changed`: what the toolkit's field said.
void keep_typed_when_given(std::string* value, bool changed);
// The text field that held the keyboard last takes it back as it is drawn
// in this frame, its caret where it was, when no widget holds it: after a
// button that leads nowhere else (the theme, About). Called before any
// widget of the frame.
void give_back_keyboard();
// A field asked for by give_field holds the keyboard at the end of this
// frame. (It may lose it again in a frame in which a window first shows.)
bool field_was_given();

// A value the program changed while its field holds the keyboard: the field
// takes it up, the caret after it (the toolkit would write its own text
// back). text_field does so itself; call it before a field drawn otherwise.
void take_up_outside_change(std::string_view id, const std::string& value);

// A field that only shows `text`, greyed, off the keyboard path.
void shown_field(const std::string& id, const std::string& text, float width, ImVec2 margin);

// This frame's key-down events of Enter, repeats included.
bool enter_pressed();

// The keyboard path: every text field, every list of a form and the buttons
// that join it, in the order they are drawn, which is their reading order.
// Tab moves the keyboard to the next of them and Shift+Tab to the one before,
// wrapping around, in place of the toolkit's own Tab, which passes only
// through the text fields of one window. A text field holds the keyboard as
// the toolkit's active field; a list or a button as the path's own focus,
// where Enter or Space presses the button. Whatever holds the keyboard has a
// ring around it. Called before any widget of the frame; while the path is
// not open (a window over it), Tab does nothing.
void take_tab_keys(bool path_open);
// A new window's path: nothing holds the keyboard.
void reset_keyboard_path();
// A button holds the keyboard: Enter is its own.
bool keyboard_on_button();
// A text field drawn with the toolkit's label `label` next joins the path;
// true when Tab gives it the keyboard, which it takes as it is drawn.
bool field_stop(std::string_view label);

void spinner(float size);
// Scrolls the area the least that shows the last item whole; one taller than
// the area shows its top.
void scroll_into_view();
void space(float height);

// What is drawn into the current window after a mark can be faded to a share
// of its opacity: results shown beside inputs they no longer belong to.
int draw_mark();
void fade_since(int mark, float opacity);
void image(ImTextureID texture, ImVec2 size);

// A framed group of the area's whole width; its fill is drawn after the
// content is measured, beneath it.
void begin_card(ImU32 fill, ImU32 border, float margin = 16, float radius = 10, ImVec2 inner = {-1, -1});
void end_card();

// `n` equal columns side by side; `column(k)` lays out column k.
void columns(int n, const std::function<void(int)>& column);

// Items placed side by side, wrapping to a new line when the next does not fit.
void begin_wrap_row();
void end_wrap_row();
// Places an item of this width in the current row.
void place(float width);

// Widgets asked for frames to keep coming (a spinner); reset per frame.
bool wants_animation();
void reset_frame_state();

// Seconds until a blinking caret whose blink timer reads `anim` next shows
// or hides (a text field's caret is on for 0.8 s of every 1.2 s, and stays on
// while the timer is below 0), a little past the change.
double caret_change_in(float anim);
// The same for the focused text field; negative when no text field has the
// keyboard focus or carets do not blink.
double focused_caret_change_in();
// The frame of the text field that held the keyboard focus in this frame,
// as drawn (its caret is drawn inside it); none when no field held it.
std::optional<std::pair<ImVec2, ImVec2>> focused_field();
// Whether a window scrolled, or showed, since the last call: a frame that
// scrolled changed more than a blinking caret. Called once a frame, after it
// is laid out.
bool windows_scrolled();
// Notes the text field just drawn as the focused one when it has the focus,
// and rings it.
void note_focused_field();

struct WidgetRecord {
  std::string kind;
  std::string label;
  ImVec2 min, max;
  ImU32 colour = 0;
  bool enabled = true;
  std::string family;
  float size = 0;
  std::string hint;  // of a text field; the text a row shows when it is cut
};
void set_recording(bool on);
std::vector<WidgetRecord>& recorded();
void record(std::string kind, std::string_view label, ImU32 colour = 0, bool enabled = true, std::string family = {},
            float size = 0);

}  // namespace desktop::ui
