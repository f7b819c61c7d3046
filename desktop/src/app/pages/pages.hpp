#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_state.hpp"
#include "model_index.hpp"
#include "question_texts.hpp"
#include "theme.hpp"

namespace desktop {

// Layout rules of the pages, as plain functions.
int form_column_count(float available_width);   // inputs per row
int topic_column_count(float available_width);  // topic cards per row
int figure_column_count(float available_width);
struct PageColumn {
  float width;
  float left;
};
PageColumn page_column(float available_width);
float value_field_width(float row_width, const FormInput& input);
bool has_unit_field(const FormInput& input);
// The unit typed with the value ("380 mm"), which the unit field then only
// shows; none when the value carries no unit that reads.
std::optional<std::string> unit_typed_with_value(const FormInput& input);
// Gives the keyboard to the shown page's form: to the text field the user
// typed in last (`where_typed_last`, after Compute), else to its first one,
// its value selected; to the ask box where no form has a text field.
void keyboard_to_form(DesktopApp& app, bool where_typed_last);

std::string elapsed_text(double ms);
std::string outcome_heading(std::string_view code);
std::string shown_value_text(std::string_view shown);
std::string copy_text(const ValueLine& line);
// What the answer card says of an outcome that belongs to earlier entries of
// the form; none while it belongs to the present ones.
const char* stale_note(const CapabilityPage& page);
inline constexpr const char* STALE_NOTE =
    "These results are for the previous inputs: press Compute (or Enter) to update.";
inline constexpr const char* STALE_NOTE_UNANSWERED =
    "This outcome is for the previous inputs: press Compute (or Enter) to update.";
inline constexpr const char* STALE_NOTE_COMPUTING =
    "These results are for the previous inputs: the new ones are being computed.";
inline constexpr const char* STALE_NOTE_COMPUTING_UNANSWERED =
    "This outcome is for the previous inputs: the new one is being computed.";
inline constexpr const char* FIGURES_HEADING = "Figures for these inputs";
inline constexpr const char* FIGURES_STALE_HEADING = "Figures for the previous inputs";
inline constexpr const char* COPY_STALE_HOVER = "Copy every digit of this result for the previous inputs";
// How much of its opacity a stale result keeps.
inline constexpr float STALE_OPACITY = 0.4f;
// The unread question's card names the capability page below it.
std::string page_below_text(std::string_view name);
inline constexpr const char* NOT_FOR_QUESTION_NOTE = "This answer is for this page's inputs, not for your question.";
std::string thousands(std::size_t count);
std::string home_counts_text(const IndexModel& record);
std::string about_counts_text(const std::vector<IndexModel>& index);
std::size_t capability_count(const IndexModel& record);

inline constexpr const char* FORM_HINT_PLAIN = "Fill in the inputs (prefilled with a worked example), then press Compute.";
inline constexpr const char* FORM_HINT_QUESTION = "Check the values read from your question, then press Compute.";
inline constexpr const char* FORM_HINT_NOTHING_READ =
    "No value was read from your question: type each input (any unit of the right kind), then press Compute.";
// A form an earlier question filled, whose card has gone.
inline constexpr const char* FORM_HINT_EDIT = "Fill in the inputs (any unit of the right kind), then press Compute.";
// A length that names a station takes the surveyors' notation too.
inline constexpr const char* STATION_HINT = "a station such as 1+000 (1000), or a length";
inline constexpr const char* STATION_HINT_OPTIONAL = "leave empty for the default, or a station such as 1+000";
inline constexpr const char* STATION_HOVER =
    "A station as surveyors write it: 1+000 is 1000 and 12+345.6 is 12345.6 in the unit beside; "
    "10+00 ft is 1000 ft.";
inline constexpr const char* FORM_HINT_TARGET =
    "Choose the quantity to find, fill in the others (any unit of the right kind), then press Compute.";

// The ask box's example: a worked question of this model, so that asking it
// answers.
inline constexpr const char* ASK_EXAMPLE =
    "Critical depth in a rectangular channel with discharge = 8 m^3/s and width = 3 m.";
inline constexpr const char* ASK_HINT_LEAD = "Ask in words, e.g. ";
// The ask box's hint as a field of this inner width shows it: cut after a
// word where it would not fit.
std::string ask_hint(float width);

struct FormFlags {
  bool compute = false;
  bool reset = false;
};
// `question_unplaced`: the card of the question that filled the form stands
// above it, and says that this many of its values could not be placed.
// `focus_input` asks the field of that input to take the keyboard (and come
// into view); `give` asks one of the form's fields to take it where it is.
void compute_form_ui(CapabilityPage& page, const std::optional<std::string>& focus_input,
                     const std::optional<FieldRequest>& give, std::optional<std::size_t> question_unplaced,
                     FormFlags& flags, ImU32 weak, ImU32 accent);

using Picked = std::optional<CapabilityRef>;
void question_header_ui(std::string_view ask, ImU32 weak, ImU32 red, const std::string& message,
                        const std::vector<SearchEntry>& closest, std::string_view page_below, Picked& picked);
void read_from_question_ui(const CapabilityPage& page, std::string_view page_model, ImU32 weak, ImU32 accent, ImU32 red,
                           bool is_own, std::string_view ask, const AskReading& reading, Picked& picked);

void model_home_ui(DesktopApp& app, const Palette& palette, std::string_view model_id);
void model_overview_section(std::string_view field, const Picked& reveal, const Picked& current, ImU32 weak,
                            std::optional<std::string>& open_model, Picked& picked);
void top_panel_ui(ImU32 accent, DesktopApp& app);
void theme_switch_ui(DesktopApp& app);
void about_window_ui(ImU32 weak, ImU32 accent);

void central_panel_ui(DesktopApp& app, const Palette& palette);
void page_ui(DesktopApp& app, const Palette& palette, float column_width);

// The side panel until the search lands: the overview of the model.

}  // namespace desktop
