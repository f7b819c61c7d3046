#include "pages.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "command_line.hpp"
#include "fonts.hpp"
#include "formula_glue.hpp"
#include "jobs.hpp"
#include "model_index.hpp"
#include "open_capability.hpp"
#include "qv/base/number_text.hpp"
#include "qv/base/unicode.hpp"
#include "qv/question/lexicon.hpp"
#include "qv/solver/units.hpp"
#include "ui/ui.hpp"

namespace desktop {

namespace {

const std::string BOLD(FAMILY_BOLD);
const std::string MONO(FAMILY_MONOSPACE);

// The Compute button's fill in both themes: the light accent.
constexpr ImU32 COMPUTE_FILL = IM_COL32(0xE0, 0x30, 0x6F, 0xFF);

ui::Text small(ImU32 colour) { return {"", current_text_styles().small.size, colour}; }

void card(const Palette& palette, const std::function<void()>& content) {
  ui::begin_card(palette.card, palette.border);
  content();
  ui::end_card();
}

std::string entry_text(const SearchEntry& entry) { return entry.name + " (" + entry.model_name + ")"; }

}  // namespace

int form_column_count(float available_width) {
  const int n = std::min(3, int(std::floor(available_width / 330.0f)));
  return n <= 0 ? 1 : n;
}

int topic_column_count(float available_width) {
  const int n = std::min(3, int(std::floor(available_width / 360.0f)));
  return n <= 0 ? 1 : n;
}

int figure_column_count(float available_width) { return available_width >= 900 ? 2 : 1; }

PageColumn page_column(float available_width) {
  const float width = std::min(available_width - 14, 1180.0f);
  const float left = std::max((available_width - width) * 0.5f, 0.0f);
  return {width, float(std::round(double(left) * 32.0) / 32.0)};
}

bool has_unit_field(const FormInput& input) { return !input.si_unit.empty() && input.si_unit != "1"; }

std::optional<std::string> unit_typed_with_value(const FormInput& input) {
  if (!has_unit_field(input)) return std::nullopt;
  std::optional<std::string> own = own_unit_text(input, trim_unicode(input.value));
  if (!own || own->empty() || !qv::parse_unit(*own).ok()) return std::nullopt;
  return own;
}

namespace {

// Whether the form draws a text field of this id now.
bool form_has_field(const CapabilityForm& form, std::string_view id) {
  for (const FormInput& input : form.inputs) {
    if (form.target && input.symbol == *form.target) continue;
    const bool typed = input.input_type != "choice" && input.input_type != "boolean";
    if (typed && id == "value-" + input.symbol) return true;
    if (id == "unit-" + input.symbol) return !unit_typed_with_value(input) && has_unit_field(input);
  }
  return false;
}

}  // namespace

void keyboard_to_form(DesktopApp& app, bool where_typed_last) {
  const CapabilityPage* page = app.capability_page();
  if (page == nullptr) {
    app.give_keyboard_to("ask");
    return;
  }
  const CapabilityForm& form = page->form;
  if (where_typed_last && form_has_field(form, page->keyboard_field)) {
    app.give_keyboard_to(page->keyboard_field);
    return;
  }
  for (const FormInput& input : form.inputs)
    if (form_has_field(form, "value-" + input.symbol)) {
      app.give_keyboard_to("value-" + input.symbol, true);
      return;
    }
  app.give_keyboard_to("ask");
}

float value_field_width(float row_width, const FormInput& input) {
  const float unit = has_unit_field(input) || !input.list_unit.empty() ? 96.0f : 0.0f;
  return std::max(row_width - unit - 8, 60.0f);
}

std::string elapsed_text(double ms) {
  char text[64];
  if (ms < 1)
    std::snprintf(text, sizeof text, "%.2f ms", ms);
  else if (ms < 100)
    std::snprintf(text, sizeof text, "%.1f ms", ms);
  else
    std::snprintf(text, sizeof text, "%.0f ms", ms);
  return text;
}

std::string outcome_heading(std::string_view code) {
  if (code == "SOLVED") return "Answer";
  if (code == "AMBIGUOUS") return "More than one reading";
  if (code == "NO_SOLUTION") return "No admissible answer";
  if (code == "OUT_OF_SCOPE") return "Outside this model";
  if (code == "MISSING_INPUT") return "A value is missing";
  if (code == "INVALID_INPUT") return "An input cannot be used";
  if (code == "UNRECOGNIZED_FORMAT") return "Not understood";
  return "Not computed";
}

std::string shown_value_text(std::string_view shown) {
  const std::u32string wide = qv::utf8_decode(shown);
  if (wide.size() <= 1500) return std::string(shown);
  return qv::utf8_encode(std::u32string_view(wide).substr(0, 1500)) + " \xE2\x80\xA6";
}

const char* stale_note(const CapabilityPage& page) {
  if (!shows_stale_outcome(page)) return nullptr;
  const bool answered = page.outcome->answered;
  if (computing_present_entries(page)) return answered ? STALE_NOTE_COMPUTING : STALE_NOTE_COMPUTING_UNANSWERED;
  return answered ? STALE_NOTE : STALE_NOTE_UNANSWERED;
}

std::string copy_text(const ValueLine& line) {
  if (line.asked) return line.asked->digits + " " + line.asked->unit;
  return line.unit.empty() ? line.digits : line.digits + " " + line.unit;
}

std::string thousands(std::size_t count) {
  const std::string digits = std::to_string(count);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::size_t capability_count(const IndexModel& record) {
  std::size_t count = 0;
  for (const IndexTopic& topic : record.topics) count += topic.caps.size();
  return count;
}

std::string home_counts_text(const IndexModel& record) {
  return std::to_string(capability_count(record)) + " capabilities in " + std::to_string(record.topics.size()) +
         " topics \xC2\xB7 version " + record.version;
}

std::string about_counts_text(const std::vector<IndexModel>& index) {
  std::size_t count = 0;
  for (const IndexModel& record : index) count += capability_count(record);
  if (index.size() == 1)
    return thousands(count) + " capabilities in " + std::to_string(index.front().topics.size()) +
           " topics (model version " + index.front().version +
           "). The Quelta application with all of our models is at quelta.example.";
  return std::to_string(index.size()) + " models, " + thousands(count) + " capabilities.";
}

// ---- compute form -------------------------------------------------------

namespace {

std::string choice_line(const FormInput& input) { return input.symbol + " \xE2\x80\x94 " + input.meaning; }

void form_header_ui(CapabilityForm& form) {
  ui::label("Find", {BOLD});
  std::string selected;
  if (form.target && !form.target->empty()) {
    selected = *form.target;
    for (const FormInput& input : form.inputs)
      if (input.symbol == *form.target) {
        selected = choice_line(input);
        break;
      }
  }
  if (ui::begin_combo("find-" + form.key, std::min(ui::avail_width() - 8, 460.0f), selected)) {
    for (const FormInput& input : form.inputs) {
      const bool is_selected = form.target == input.symbol;
      if (ui::selectable(choice_line(input), is_selected) && !is_selected) form.target = input.symbol;
    }
    ui::end_combo();
  }
}

// The choice before or after the selected one, in the list's order (an
// optional input's default, the empty value, first); the ends stay.
std::string stepped_choice(const FormInput& input, const std::vector<std::string>& choices, int step) {
  std::vector<std::string> listed;
  if (!input.required) listed.emplace_back();
  listed.insert(listed.end(), choices.begin(), choices.end());
  if (listed.empty()) return input.value;
  const auto at = std::find(listed.begin(), listed.end(), input.value);
  if (at == listed.end()) return step > 0 ? listed.front() : listed.back();
  const long next = std::clamp(long(at - listed.begin()) + step, 0L, long(listed.size()) - 1);
  return listed[std::size_t(next)];
}

// What the form's text fields do with the keyboard in this frame: the
// requests they take, and which of them held it.
struct FormKeys {
  const std::optional<std::string>& focus_input;
  const std::optional<FieldRequest>& give;
  std::string& held;
};

// Gives the field `id` the keyboard when asked to, and notes it when it
// holds the keyboard after it is drawn (call it so around the field).
void give_when_asked(const FormKeys& keys, const std::string& id, const std::string& value) {
  if (keys.give && keys.give->id == id) ui::give_field(id, value, keys.give->select_all);
}
void note_holder(const FormKeys& keys, const std::string& id) {
  if (ImGui::IsItemActive()) keys.held = id;
}

void input_field_ui(std::size_t index, FormInput& input, const FormKeys& keys, FormFlags& flags, ImU32 weak) {
  const float row = ui::avail_width();
  const float value_width = value_field_width(row, input);
  const std::string& type = input.input_type;
  if (type == "choice" || type == "boolean") {
    const std::vector<std::string> choices =
        type == "boolean" ? std::vector<std::string>{"true", "false"} : input.choices;
    const std::string shown = !input.value.empty() ? input.value
                              : input.required     ? "\xE2\x80\x94 choose \xE2\x80\x94"
                                                   : "\xE2\x80\x94 default \xE2\x80\x94";
    int step = 0;
    if (ui::begin_combo(std::to_string(index) + "-" + input.symbol, value_width, shown, &step)) {
      if (!input.required && ui::selectable("\xE2\x80\x94 default \xE2\x80\x94", input.value.empty()))
        input.value.clear();
      for (const std::string& choice : choices) {
        const bool is_selected = input.value == choice;
        if (ui::selectable(choice, is_selected) && !is_selected) input.value = choice;
      }
      ui::end_combo();
    }
    if (step != 0) input.value = stepped_choice(input, choices, step);
  } else {
    const bool station = has_unit_field(input) && qv::names_station(input.meaning);
    const char* hint = type == "vector"   ? "e.g. 1, 2, 3"
                       : type == "matrix" ? "e.g. [[1, 2], [3, 4]]"
                       : station          ? (input.required ? STATION_HINT : STATION_HINT_OPTIONAL)
                       : !input.required  ? "leave empty for the default"
                                          : nullptr;
    const bool focus = keys.focus_input && *keys.focus_input == input.symbol;
    const std::string id = "value-" + input.symbol;
    give_when_asked(keys, id, input.value);
    const ui::FieldResult field = ui::text_field(id, &input.value, hint, value_width, ImVec2(6, 4), focus);
    note_holder(keys, id);
    if (station) ui::hover_text(STATION_HOVER);
    if (field.lost_focus && ui::enter_pressed()) flags.compute = true;
  }
  if (!input.list_unit.empty()) {
    ui::label(input.list_unit, {"", 0, weak});
    const std::string hover = "The numbers are in " + input.list_unit +
                              ". Another unit of the same kind may follow the list or each number.";
    ui::hover_text(hover.c_str());
  }
  if (!has_unit_field(input)) return;
  // A unit typed with the value is the one used: the unit field shows it,
  // and keeps its own text for a value typed without one.
  if (const std::optional<std::string> own = unit_typed_with_value(input)) {
    ui::shown_field("unit-" + input.symbol, *own, 84, ImVec2(6, 4));
    const std::string hover = *own + ", typed with the value, is used; a value typed without a unit is in " +
                              (trim_unicode(input.unit).empty() ? input.si_unit : trim_unicode(input.unit)) + ".";
    ui::hover_text(hover.c_str());
    return;
  }
  const std::string id = "unit-" + input.symbol;
  give_when_asked(keys, id, input.unit);
  const ui::FieldResult unit = ui::text_field(id, &input.unit, nullptr, 84, ImVec2(6, 4), false);
  note_holder(keys, id);
  const std::string hover = "Unit (any unit of the same kind, e.g. " + input.si_unit + ")";
  ui::hover_text(hover.c_str());
  if (unit.lost_focus && ui::enter_pressed()) flags.compute = true;
}

void form_rows_ui(std::size_t index, FormInput& input, const FormKeys& keys, FormFlags& flags, ImU32 weak,
                  ImU32 accent) {
  ui::begin_wrap_row();
  ui::label(input.symbol, {MONO, current_text_styles().monospace.size, accent});
  // Some meanings already end by saying so.
  const bool say_optional = !input.required && !input.meaning.ends_with("(optional)");
  ui::label(input.meaning + (say_optional ? " (optional)" : ""), small(weak));
  ui::end_wrap_row();
  ui::begin_wrap_row();
  input_field_ui(index, input, keys, flags, weak);
  ui::end_wrap_row();
}

void form_buttons_ui(const CapabilityPage& page, FormFlags& flags, ImU32 weak) {
  ui::ButtonOptions compute;
  compute.fill = COMPUTE_FILL;
  compute.text_colour = IM_COL32_WHITE;
  compute.family = BOLD;
  compute.min_size = ImVec2(110, 30);
  compute.enabled = !page.busy;
  compute.hover = "Enter";
  compute.keyboard = true;
  if (ui::button("Compute", compute)) flags.compute = true;
  ui::ButtonOptions reset;
  reset.min_size = ImVec2(80, 30);
  reset.hover = "Back to the worked example";
  reset.keyboard = true;
  if (ui::button("Reset", reset)) flags.reset = true;
  if (page.busy) ui::spinner(current_text_styles().interact_height);
  ui::label("Runs on this computer, offline.", {"", 0, weak});
}

bool question_gave_values(const CapabilityPage& page) {
  const auto& rows = page.question_entries.rows;
  return std::any_of(rows.begin(), rows.end(), [](const auto& row) { return !trim_unicode(row.first).empty(); });
}

}  // namespace

void compute_form_ui(CapabilityPage& page, const std::optional<std::string>& focus_input,
                     const std::optional<FieldRequest>& give, std::optional<std::size_t> question_unplaced,
                     FormFlags& flags, ImU32 weak, ImU32 accent) {
  CapabilityForm& form = page.form;
  const FormKeys keys{focus_input, give, page.keyboard_field};
  ui::label("Compute", {BOLD, 17});
  // Values read but not placed are no "nothing read".
  const std::string hint = form.choose_target            ? FORM_HINT_TARGET
                           : !page.filled_from_question ? FORM_HINT_PLAIN
                           : !question_unplaced         ? FORM_HINT_EDIT
                           : question_gave_values(page) ? FORM_HINT_QUESTION
                           : *question_unplaced > 0     ? unplaced_hint(*question_unplaced)
                                                        : FORM_HINT_NOTHING_READ;
  ui::label(hint, {"", 0, weak});
  ui::space(6);
  if (form.choose_target) {
    ui::begin_wrap_row();
    form_header_ui(form);
    ui::end_wrap_row();
    ui::space(4);
  }
  std::vector<std::size_t> shown;
  for (std::size_t i = 0; i < form.inputs.size(); ++i)
    if (!(form.target && form.inputs[i].symbol == *form.target)) shown.push_back(i);
  const int n = form_column_count(ui::avail_width());
  for (std::size_t group = 0; group < shown.size(); group += std::size_t(n)) {
    ui::columns(n, [&](int k) {
      const std::size_t at = group + std::size_t(k);
      if (at < shown.size()) form_rows_ui(shown[at], form.inputs[shown[at]], keys, flags, weak, accent);
    });
    ui::space(4);
  }
  ui::space(6);
  ui::begin_wrap_row();
  form_buttons_ui(page, flags, weak);
  ui::end_wrap_row();
}

// ---- question sections --------------------------------------------------

namespace {

// The question wraps whole at any width; one too long to be read is cut,
// and its whole text shows on hover as far as the screen holds it.
void your_question_ui(std::string_view ask, ImU32 weak) {
  const std::string question = trim_unicode(ask);
  const QuestionQuote quote = question_quote(question);
  ui::label(quote.text, {"", 0, weak, true});
  if (quote.cut) ui::hover_text(question.c_str());
}

// What the user entered in a form the question filled, once it computed.
void entered_ui(const CapabilityPage& page, ImU32 weak) {
  const std::string entered =
      user_entries_text(page.form.inputs, page.question_entries, page.shown_entries, page.outcome->unread);
  if (page.filled_from_question && !entered.empty()) ui::label(entered, small(weak));
}

}  // namespace

void question_header_ui(std::string_view ask, ImU32 weak, ImU32 red, const std::string& message,
                        const std::vector<SearchEntry>& closest, std::string_view page_below, Picked& picked) {
  ui::label("Not read", {BOLD});
  your_question_ui(ask, weak);
  ui::label(as_sentence(message, {}), {"", 0, red});
  if (!closest.empty()) {
    ui::begin_wrap_row();
    ui::label("Closest capabilities:", {"", 0, weak});
    for (const SearchEntry& entry : closest)
      if (ui::link(entry_text(entry))) picked = CapabilityRef{entry.model_id, entry.key};
    ui::end_wrap_row();
  }
  if (!page_below.empty()) ui::label(page_below_text(page_below), {"", 0, weak});
}

std::string page_below_text(std::string_view name) {
  return "Below: " + std::string(name) + ", as it was before your question.";
}

void read_from_question_ui(const CapabilityPage& page, std::string_view page_model, ImU32 weak, ImU32 accent, ImU32 red,
                           bool is_own, std::string_view ask, const AskReading& reading, Picked& picked) {
  const std::vector<FormInput>& form_inputs = page.form.inputs;
  ui::begin_wrap_row();
  ui::label("Read as:", {BOLD});
  ui::label(page.name, {BOLD, 0, accent});
  if (!is_own) ui::label("(your choice)", small(weak));
  ui::end_wrap_row();
  your_question_ui(ask, weak);
  // Why a refused question was refused, or what another reading lacks,
  // until the form has computed: then what the user entered is said
  // instead, beside what of the question stays unused.
  const bool computed = page.outcome.has_value();
  // The answer's own reading of this capability, when it offered one.
  const OfferedReading* offered = reading_offered(reading, page.key);
  if (is_own || offered != nullptr) {
    const AskReading shown = offered != nullptr ? as_offered(reading, *offered) : reading;
    const Headline headline = refusal_headline(shown, form_inputs);
    // The reading's own message says why the answer is not solved, also
    // where it offers others.
    const AskReading& told = is_own ? reading : shown;
    if (!computed) {
      if (const std::string whole = headline.whole(); !whole.empty()) ui::label(whole, {BOLD, 0, red});
      if (!told.answered && !told.message.empty())
        ui::label(message_below_headline(told.message, headline, form_inputs), {"", 0, red});
      // The answer shows a result in the unit asked; a refusal says which.
      if (is_own && !told.answered && reading.asked_unit)
        ui::label(asked_unit_text(*reading.asked_unit), {"", 0, red});
    } else if (!headline.reasons.empty()) {
      ui::label(headline.reasons, {"", 0, red});
    }
    if (!shown.inputs.empty()) ui::label(read_inputs_text(shown, form_inputs), small(weak));
    if (computed) entered_ui(page, weak);
    if (const std::string aside = left_aside_text(shown); !aside.empty()) ui::label(aside, small(weak));
  } else {
    const CarriedTexts carried = carried_texts(reading, page.form);
    if (!computed && !carried.missing.empty()) ui::label(carried.missing, {BOLD, 0, red});
    if (carried.carried.empty()) ui::label(NOTHING_CARRIED_NOTE, small(weak));
    for (const std::string* text : {&carried.carried, &carried.not_taken})
      if (!text->empty()) ui::label(*text, small(weak));
    if (computed) entered_ui(page, weak);
  }
  std::vector<SearchEntry> others;
  auto consider = [&](const SearchEntry& entry) {
    if (!(entry.model_id == page_model && entry.key == page.key)) others.push_back(entry);
  };
  consider(reading.capability);
  for (const SearchEntry& entry : reading.alternatives) consider(entry);
  if (others.empty()) return;
  ui::begin_wrap_row();
  ui::label("Or read as:", {"", 0, weak});
  for (const SearchEntry& entry : others)
    if (ui::link(entry.model_id == page_model ? entry.name : entry_text(entry)))
      picked = CapabilityRef{entry.model_id, entry.key};
  ui::end_wrap_row();
}

// ---- model page, overview, top bar, About ------------------------------

void model_home_ui(DesktopApp& app, const Palette& palette, std::string_view model_id) {
  const IndexModel* record = find_index_model(model_index(), model_id);
  if (record == nullptr) return;
  card(palette, [&] {
    ui::label(upper_case(record->field), {BOLD, 11.5f, palette.weak});
    ui::label(record->display, {BOLD, 26});
    ui::label(record->summary, {"", 0, palette.weak});
    ui::label(home_counts_text(*record), {"", 0, palette.accent});
  });
  ui::space(10);
  std::optional<std::string> picked;
  const int n = topic_column_count(ui::avail_width());
  for (std::size_t group = 0; group < record->topics.size(); group += std::size_t(n)) {
    ui::columns(n, [&](int k) {
      const std::size_t at = group + std::size_t(k);
      if (at >= record->topics.size()) return;
      const IndexTopic& topic = record->topics[at];
      card(palette, [&] {
        ui::label(topic.name, {BOLD, 15});
        ui::space(2);
        for (const IndexCapability& cap : topic.caps) {
          ImGui::PushID(cap.key.c_str());
          if (ui::link(cap.name)) picked = cap.key;
          ImGui::PopID();
        }
      });
    });
    ui::space(6);
  }
  if (picked) {
    open_capability(app, model_id, *picked, true);
    keyboard_to_form(app, false);
  }
}

void model_overview_section(std::string_view field, const Picked& reveal, const Picked& current, ImU32 weak,
                            std::optional<std::string>& open_model, Picked& picked) {
  for (const IndexModel& record : model_index()) {
    if (record.field != field || record.id != OWN_MODEL_ID) continue;
    if (ui::link("Overview \xC2\xB7 " + std::to_string(capability_count(record)) + " capabilities"))
      open_model = record.id;
    for (const IndexTopic& topic : record.topics) {
      const bool reveal_here = reveal && reveal->first == record.id &&
                               std::any_of(topic.caps.begin(), topic.caps.end(),
                                           [&](const IndexCapability& cap) { return cap.key == reveal->second; });
      if (reveal_here) ImGui::SetNextItemOpen(true);
      // Section titles without a frame.
      ImGui::PushStyleColor(ImGuiCol_Text, weak);
      ImGui::PushStyleColor(ImGuiCol_Header, IM_COL32(0, 0, 0, 0));
      ImGui::PushStyleColor(ImGuiCol_HeaderHovered, IM_COL32(0, 0, 0, 0));
      ImGui::PushStyleColor(ImGuiCol_HeaderActive, IM_COL32(0, 0, 0, 0));
      const std::string id = topic.name + "##" + record.id + "/" + topic.name;
      bool open = false;
      {
        ui::FontSize font(13.5f);
        ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
        open = ImGui::CollapsingHeader(id.c_str());
        ImGui::PopStyleVar();
      }
      ImGui::PopStyleColor(4);
      ui::record("section", topic.name, weak);
      if (!open) continue;
      for (const IndexCapability& cap : topic.caps) {
        const bool selected = current && current->first == record.id && current->second == cap.key;
        ImGui::PushID(cap.key.c_str());
        if (ui::selectable(cap.name, selected, 13.5f)) picked = CapabilityRef{record.id, cap.key};
        ImGui::PopID();
        if (selected && reveal) ImGui::SetScrollHereY(0.5f);
      }
    }
  }
}

void theme_switch_ui(DesktopApp& app) {
  // Laid out from the right: the theme button, then About to its left.
  const char* theme_text = app.dark ? "\xE2\x98\x80 Light" : "\xE2\x98\xBE Dark";
  const ImGuiStyle& style = ImGui::GetStyle();
  auto width = [&](const char* text) { return ImGui::CalcTextSize(text).x + style.FramePadding.x * 2; };
  const float total = width("About") + style.ItemSpacing.x + width(theme_text);
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  ImGui::SameLine();
  ImGui::SetCursorScreenPos(ImVec2(std::max(ImGui::GetCursorScreenPos().x, right - total), ImGui::GetCursorScreenPos().y));
  if (ui::button("About")) app.about_open = true;
  ImGui::SameLine();
  ui::ButtonOptions theme;
  theme.hover = "Switch theme";
  if (ui::button(theme_text, theme)) {
    app.switch_theme_requested = true;
    // Over About, the keyboard goes back as About closes.
    app.give_back_keyboard = !app.about_open;
  }
}

std::string ask_hint(float width) {
  static const std::string whole = std::string(ASK_HINT_LEAD) + ASK_EXAMPLE;
  return ui::first_line(whole, {"", ImGui::GetFontSize()}, width);
}

void top_panel_ui(ImU32 accent, DesktopApp& app) {
  ui::ButtonOptions home;
  home.frame = false;
  home.family = BOLD;
  home.size = 19;
  home.text_colour = accent;
  home.hover = "Home";
  // Clear of the search box just below.
  home.hover_place = ui::HoverPlace::snug;
  if (ui::button("QUELTA", home)) {
    app.page = HomePage{};
    app.ask_reading.reset();
    app.scroll_to_top = true;
    app.give_keyboard_to("ask");
  }
  ImGui::SameLine(0, 10);
  const float room = ImGui::GetContentRegionAvail().x;
  const float width = std::max(room - 190, 160.0f) - 70;
  ImGui::SetNextItemWidth(width);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(8, 5));
  const std::string hint = ask_hint(width - 2 * 8);
  ui::field_stop("##ask");
  ui::take_up_outside_change("ask", app.ask);
  if (app.give_keyboard && app.give_keyboard->id == "ask") ui::give_field("ask", app.ask, app.give_keyboard->select_all);
  ui::keep_typed_when_given(&app.ask, ImGui::InputTextWithHint("##ask", hint.c_str(), &app.ask));
  ImGui::PopStyleVar();
  const bool ask_lost_focus = ImGui::IsItemDeactivated();
  ui::note_focused_field();
  ui::record("field", "ask");
  if (!ui::recorded().empty()) ui::recorded().back().hint = hint;
  ImGui::SameLine();
  ui::ButtonOptions ask;
  ask.enabled = !trim_unicode(app.ask).empty();
  const bool asked = ui::button("Ask", ask);
  // Asked, the box keeps the keyboard: what is typed next edits the question.
  if (asked || (ask_lost_focus && ui::enter_pressed())) submit_question(app);
  theme_switch_ui(app);
}

void about_window_ui(ImU32 weak, ImU32 accent) {
  ui::label(app_title(), {BOLD, 24, accent});
  ui::label(std::string("Version ") + PROGRAM_VERSION);
  ui::label(about_counts_text(model_index()));
  ui::space(6);
  ui::label("Everything is computed on this computer. The app makes no network connection.");
  ui::space(6);
  ui::label(
      "Keyboard: Ctrl+K search \xC2\xB7 Enter compute \xC2\xB7 \xE2\x86\x91 \xE2\x86\x93 choose a search result "
      "\xC2\xB7 Esc clear the search",
      small(ImGui::GetColorU32(ImGuiCol_Text)));
  ui::space(6);
  ui::label("quelta.example \xC2\xB7 help@quelta.example \xC2\xB7 licensing@quelta.example",
            small(ImGui::GetColorU32(ImGuiCol_Text)));
  ui::label(
      "\xC2\xA9 Quelta. All rights reserved. The DejaVu fonts are used under the DejaVu Fonts licence "
      "(Bitstream Vera and Arev terms).",
      small(weak));
  // The question reader's English words come from WordNet, whose licence
  // asks that its notice and statements appear on every copy.
  ui::label("English word data: WordNet 3.0 Copyright 2006 by Princeton University. All rights reserved.",
            small(weak));
  ImGuiStorage* memory = ImGui::GetStateStorage();
  const ImGuiID licence_key = ImGui::GetID("wordnet-licence");
  const bool licence_open = memory->GetBool(licence_key);
  if (ui::link(licence_open ? "Hide the WordNet licence" : "The WordNet licence", small(accent)))
    memory->SetBool(licence_key, !licence_open);
  if (licence_open) {
    ImGui::BeginChild("##wordnet-licence", ImVec2(0, 160));
    ui::label(qv::wordnet_notice(), small(weak));
    ImGui::EndChild();
  }
}

// ---- capability page ----------------------------------------------------

namespace {

void equation_section_ui(const CapabilityPage& page, const Palette& palette) {
  const IndexModel* record = find_index_model(model_index(), page.model ? page.model->id : OWN_MODEL_ID);
  const std::string display = record ? record->display : std::string(page.model ? page.model->id : OWN_MODEL_ID);
  ui::label(upper_case(display + " \xC2\xB7 " + page.topic), {BOLD, 11.5f, palette.weak});
  ui::label(page.name, {BOLD, 24});
  const CapData* data = page.cap_data;
  if (data == nullptr) return;
  if (!data->eq.empty() || data->math) {
    ui::space(4);
    ui::begin_card(palette.contrast, palette.border, 0, 8, ImVec2(14, 10));
    paint_formula_for(*data, palette);
    ui::end_card();
  }
  if (!data->purpose.empty()) {
    ui::space(4);
    ui::label(data->purpose);
  }
  if (!data->conditions.empty()) {
    ui::space(4);
    section_heading_ui(palette.weak, "Holds when");
    for (std::size_t i = 0; i < data->conditions.size(); ++i) {
      ImGui::PushID(int(i));
      ui::begin_wrap_row();
      condition_row_for(*data, i, palette);
      ui::end_wrap_row();
      ImGui::PopID();
    }
  }
}

void value_line_ui(const ValueLine& line, const Palette& palette, AppHost& host, bool stale) {
  std::vector<ui::Run> runs{{line.symbol, {MONO, 17, palette.accent}}, {" = ", {MONO, 17, palette.weak}}};
  // In the unit the question asked, first; the value in its own unit beside.
  if (line.asked) {
    runs.push_back({shown_value_text(line.asked->shown), {BOLD, 19, palette.text}, false, true});
    runs.push_back({" " + line.asked->unit, {"", 16, palette.text}, true});
    runs.push_back({" (" + shown_value_text(line.shown) + (line.unit.empty() ? "" : " " + line.unit) + ")",
                    {"", 16, palette.weak}});
  } else {
    runs.push_back({shown_value_text(line.shown), {BOLD, 19, palette.text}, false, true});
    if (!line.unit.empty()) runs.push_back({" " + line.unit, {"", 16, palette.text}, true});
  }
  const float row_right = ImGui::GetCursorScreenPos().x + ui::avail_width();
  const ImVec2 row_start = ImGui::GetCursorScreenPos();
  ui::runs_label(runs, ui::avail_width() - 60, line.asked ? line.asked->digits.c_str() : line.digits.c_str());
  const float after = ImGui::GetCursorScreenPos().y;
  ui::ButtonOptions copy;
  copy.small = true;
  copy.hover = stale ? COPY_STALE_HOVER : "Copy every digit";
  ImGui::PushID(line.symbol.c_str());
  // The button says it copied until the pointer leaves it.
  ImGuiStorage* memory = ImGui::GetStateStorage();
  const ImGuiID copied_key = ImGui::GetID("copied");
  const bool copied = memory->GetBool(copied_key);
  const char* copy_label = copied ? "Copied" : "Copy";
  const float copy_width = ImGui::CalcTextSize(copy_label).x + 8;
  ImGui::SetCursorScreenPos(ImVec2(row_right - copy_width, row_start.y));
  if (ui::button(std::string(copy_label) + "###copy", copy)) {
    host.set_clipboard(copy_text(line));
    memory->SetBool(copied_key, true);
    // Shown in a frame of its own, even when the pointer rests.
    host.repaint();
  } else if (copied && !ImGui::IsItemHovered()) {
    memory->SetBool(copied_key, false);
  }
  ImGui::PopID();
  ImGui::SetCursorScreenPos(ImVec2(row_start.x, std::max(after, ImGui::GetCursorScreenPos().y)));
  // Shown in the unit asked, its meaning does not name its own unit as well.
  std::string meaning = line.meaning;
  if (line.asked && !line.unit.empty() && meaning.ends_with(" (" + line.unit + ")"))
    meaning.resize(meaning.size() - line.unit.size() - 3);
  if (!meaning.empty()) ui::label(meaning, {"", 0, palette.weak});
  if (!line.asked_refused.empty()) ui::label(line.asked_refused, {"", 0, palette.red});
}

void outcome_body_ui(const ComputeOutcome& outcome, const Palette& palette, AppHost& host, bool stale) {
  ui::label(outcome_heading(outcome.code), {BOLD, 17, outcome.answered ? palette.green : palette.red});
  if (!outcome.answered) {
    ui::label(outcome.message);
    return;
  }
  for (const ValueLine& line : outcome.lines) {
    ui::begin_card(palette.contrast, 0, 0, 8, ImVec2(12, 8));
    value_line_ui(line, palette, host, stale);
    ui::end_card();
    ui::space(2);
  }
  if (!outcome.method_line.empty()) ui::label(outcome.method_line, small(palette.weak));
  if (!outcome.assumptions.empty()) {
    std::string joined;
    for (const std::string& a : outcome.assumptions) joined += (joined.empty() ? "" : "; ") + a;
    ui::label("Assumes: " + joined, small(palette.weak));
  }
  ui::label("Computed in " + elapsed_text(outcome.ms) + " on this computer.", small(palette.weak));
}

// A stale outcome says so first, plainly, and the rest is dimmed. Below an
// unread question's card, the answer says whose it is.
void outcome_ui(const ComputeOutcome& outcome, const Palette& palette, AppHost& host, const char* note,
                bool below_unread_question) {
  if (below_unread_question) ui::label(NOT_FOR_QUESTION_NOTE, {BOLD, 0, palette.text});
  if (note != nullptr) ui::label(note, {BOLD, 0, palette.text});
  const int faded_from = ui::draw_mark();
  outcome_body_ui(outcome, palette, host, note != nullptr);
  if (note != nullptr) ui::fade_since(faded_from, STALE_OPACITY);
}

void figure_panel_ui(const FigureView& view, const Palette& palette) {
  ui::label(view.figure.title, {BOLD, 15});
  if (!view.texture || !view.figure.image) {
    ui::label("This figure could not be drawn.", {"", 0, palette.red});
  } else {
    const float pw = float(view.figure.image->width), ph = float(view.figure.image->height);
    const float w = std::min(ui::avail_width(), pw * 0.5f * 1.6f);
    const float h = ph * w / pw;
    const float offset = std::max(0.0f, (ui::avail_width() - w) * 0.5f);
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x + offset, ImGui::GetCursorScreenPos().y));
    ui::image(view.texture->id(), ImVec2(w, h));
  }
  if (!view.figure.caption.empty()) ui::label(view.figure.caption, small(palette.weak));
}

}  // namespace

void page_ui(DesktopApp& app, const Palette& palette, float column_width) {
  ui::set_area_width(column_width);
  // An unread question's card stands above the page shown when it was asked.
  if (app.ask_miss && app.shown_page() != app.miss_page) app.ask_miss.reset();
  if (app.ask_miss) {
    Picked picked;
    const AskMiss miss = *app.ask_miss;
    const CapabilityPage* below = app.capability_page();
    card(palette, [&] {
      question_header_ui(app.asked_question, palette.weak, palette.red, miss.message, miss.closest,
                         below != nullptr ? std::string_view(below->name) : std::string_view(), picked);
    });
    ui::space(10);
    if (picked) {
      app.ask_miss.reset();
      open_capability(app, picked->first, picked->second, true);
      keyboard_to_form(app, false);
    }
  }
  if (app.open_failure && !std::holds_alternative<HomePage>(app.page)) app.open_failure.reset();
  if (app.open_failure) {
    card(palette, [&] { ui::label(*app.open_failure, {"", 0, palette.red}); });
    ui::space(10);
  }
  if (std::holds_alternative<HomePage>(app.page)) {
    model_home_ui(app, palette, OWN_MODEL_ID);
  } else if (const auto* model = std::get_if<ModelPage>(&app.page)) {
    const std::string id = model->model_id;
    model_home_ui(app, palette, id);
  } else if (CapabilityPage* page = app.capability_page()) {
    const std::optional<std::string> focus_input = std::move(app.focus_input);
    app.focus_input.reset();
    const std::optional<FieldRequest> give = app.give_keyboard;
    const std::string model_id(page->model ? page->model->id : OWN_MODEL_ID);
    Picked alternative;
    // The question's card stands above the form: how many of its values it
    // could not place.
    std::optional<std::size_t> question_unplaced;
    if (app.asked && app.asked->first == model_id && app.asked->second == page->key && app.ask_reading) {
      const AskReading reading = *app.ask_reading;
      auto same = [&](const SearchEntry& e) { return e.model_id == model_id && e.key == page->key; };
      const bool own = same(reading.capability);
      if (own || std::any_of(reading.alternatives.begin(), reading.alternatives.end(), same)) {
        card(palette, [&] {
          read_from_question_ui(*page, model_id, palette.weak, palette.accent, palette.red, own, app.asked_question,
                                reading, alternative);
        });
        page->reason_top = ImGui::GetItemRectMin().y - ImGui::GetWindowPos().y + ImGui::GetScrollY();
        ui::space(10);
        const OfferedReading* offered = reading_offered(reading, page->key);
        question_unplaced = own || offered != nullptr
                                ? refusal_headline(offered != nullptr ? as_offered(reading, *offered) : reading,
                                                   page->form.inputs)
                                      .unplaced
                                : 0;
      }
    }
    card(palette, [&] { equation_section_ui(*page, palette); });
    ui::space(10);
    FormFlags flags;
    card(palette,
         [&] { compute_form_ui(*page, focus_input, give, question_unplaced, flags, palette.weak, palette.accent); });
    ui::space(10);
    const char* note = stale_note(*page);
    if (page->outcome) {
      card(palette, [&] { outcome_ui(*page->outcome, palette, *app.host, note, app.ask_miss.has_value()); });
      if (std::exchange(page->reveal_outcome, false)) ui::scroll_into_view();
      ui::space(10);
      if (page->outcome->answered && page->outcome->explanation) {
        card(palette, [&] {
          const int faded_from = ui::draw_mark();
          ui::label("What this means", {BOLD, 17});
          ui::label(*page->outcome->explanation);
          if (note != nullptr) ui::fade_since(faded_from, STALE_OPACITY);
        });
        ui::space(10);
      }
    }
    int figures_from = ui::draw_mark();
    if (!page->figures.empty()) {
      // Where the figures are scrolled into view, their heading says whose
      // inputs they are for.
      section_heading_ui(palette.weak, note != nullptr ? FIGURES_STALE_HEADING : FIGURES_HEADING);
      if (note != nullptr) {
        ui::label(note, {BOLD, 0, palette.text});
        figures_from = ui::draw_mark();
      }
      const int n = figure_column_count(ui::avail_width());
      for (std::size_t row = 0; row < page->figures.size(); row += std::size_t(n)) {
        ui::columns(n, [&](int k) {
          const std::size_t at = row + std::size_t(k);
          if (at >= page->figures.size()) return;
          ImGui::PushID(int(at));
          card(palette, [&] { figure_panel_ui(page->figures[at], palette); });
          ImGui::PopID();
        });
        ui::space(8);
      }
    } else if (page->outcome && page->outcome->answered && !page->busy) {
      ui::label("No figure is drawn for these inputs.", {"", 0, palette.weak});
    }
    if (note != nullptr) ui::fade_since(figures_from, STALE_OPACITY);
    if (flags.reset) {
      for (FormInput& input : page->form.inputs) {
        input.value = input.example_value;
        input.unit = input.example_unit;
      }
      page->form.target = page->form.default_target;
      page->filled_from_question = false;
      // The worked example is no reading of the question: its card goes,
      // and with it the unit the question asked its result in.
      app.asked.reset();
      page->form.asked_unit.reset();
    }
    if (flags.compute || flags.reset) {
      compute_in_view(app);
      // A button on the keyboard path keeps the keyboard.
      if (!ui::keyboard_on_button()) keyboard_to_form(app, !flags.reset);
    }
    if (alternative) {
      apply_ask_result(app, alternative->first, alternative->second);
      // A value the reading lacks is asked for in its field.
      if (!app.focus_input) keyboard_to_form(app, false);
    }
  }
  ui::space(24);
}

void central_panel_ui(DesktopApp& app, const Palette& palette) {
  // Set before the area begins, so a new page's first frame is already at its top.
  if (app.scroll_to_top) {
    app.scroll_to_top = false;
    ImGui::SetNextWindowScroll(ImVec2(-1.0f, 0.0f));
  }
  // Set before the area begins, so that it replaces the toolkit's own scroll
  // to a field that has just taken the focus.
  if (CapabilityPage* page = app.capability_page(); page != nullptr && page->reveal_reason_frames > 0) {
    --page->reveal_reason_frames;
    ImGui::SetNextWindowScroll(ImVec2(-1.0f, std::max(page->reason_top, 0.0f)));
  }
  ImGui::BeginChild("page-scroll", ImVec2(0, 0), false);
  const float available = ImGui::GetContentRegionAvail().x;
  const PageColumn column = page_column(available);
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + column.left);
  ImGui::BeginGroup();
  ui::push_area(ImGui::GetCursorScreenPos().x + column.width);
  page_ui(app, palette, column.width);
  ui::pop_area();
  ImGui::EndGroup();
  ImGui::EndChild();
}

}  // namespace desktop
