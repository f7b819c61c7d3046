/*
 * Turns a capability key or a typed question into the page on show, fills its form, and decides
 * between computing at once and asking for a missing value. A question goes from submit_question
 * to show_ask_result, which stores the reading, then to apply_ask_result, which reads it back from
 * the application. That in turn calls open_capability, which replaces the whole page, so the form
 * can be filled only afterwards. Computations leave through start_compute, which works on whatever
 * page is current at that moment.
 */
#include "open_capability.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "ask.hpp"
#include "jobs.hpp"
#include "model_index.hpp"
#include "one_line_text.hpp"

namespace desktop {

namespace {

bool is_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A number the reader gives as JSON ("60.0", "2.5e-05") as a user writes it
// ("60", "2.5e-5"); any other text is left as it is.
std::optional<std::string> user_number_text(std::string_view text) {
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  const std::size_t e = text.find_first_of("eE");
  // Without an exponent `e` is npos, and the substring then runs to the end of the text.
  std::string_view whole = text.substr(0, e);
  std::string_view exponent = e == std::string_view::npos ? std::string_view() : text.substr(e + 1);
  std::string_view fraction;
  if (const std::size_t dot = whole.find('.'); dot != std::string_view::npos) {
    fraction = whole.substr(dot + 1);
    whole = whole.substr(0, dot);
    if (!is_digits(fraction)) return std::nullopt;
  }
  if (!is_digits(whole)) return std::nullopt;
  std::string out = (negative ? "-" : "") + std::string(whole);
  // The fraction is dropped only when it is all zeros: "60.0" gives "60", while "2.50" stays
  // "2.50". A bare point, as in "60.", has already been turned away because its fraction holds no
  // digit.
  if (fraction.find_first_not_of('0') != std::string_view::npos) out += "." + std::string(fraction);
  if (e == std::string_view::npos) return out;
  const bool negative_exponent = !exponent.empty() && exponent[0] == '-';
  if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+')) exponent.remove_prefix(1);
  if (!is_digits(exponent)) return std::nullopt;
  // Strips leading zeros but keeps the last digit: "05" becomes "5", and "00", where the search
  // finds nothing, becomes "0". The digit check above guarantees at least one character, so size()
  // - 1 cannot wrap.
  exponent.remove_prefix(std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
  return out + (negative_exponent ? "e-" : "e") + std::string(exponent);
}

}  // namespace

void open_capability(DesktopApp& app, std::string_view model_id, std::string_view key, bool compute_now) {
  // Both early returns come before anything in `app` is touched, so the page on show stays as it
  // was.
  if (model_id != OWN_MODEL_ID) return;
  std::optional<CapabilityForm> form = build_capability_form(key);
  if (!form) return;
  auto page = std::make_unique<CapabilityPage>();
  page->key = std::string(key);
  const ModelDocument* document = model_document(model_id);
  const CapData* data = nullptr;
  // `data` stays null when there is no document or it has no such key; the name is then made from
  // the key, "heat_loss" giving "heat loss".
  if (document) {
    auto found = document->caps.find(page->key);
    if (found != document->caps.end()) data = &found->second;
  }
  if (data) {
    page->name = data->name;
  } else {
    page->name = page->key;
    std::replace(page->name.begin(), page->name.end(), '_', ' ');
  }
  if (const IndexModel* record = find_index_model(model_index(), OWN_MODEL_ID)) {
    // The first topic that lists the key wins; the topic stays empty when none does.
    for (const IndexTopic& topic : record->topics) {
      const bool lists = std::any_of(topic.caps.begin(), topic.caps.end(),
                                     [&](const IndexCapability& cap) { return cap.key == key; });
      if (lists) {
        page->topic = topic.name;
        break;
      }
    }
  }
  // Must be read before the form is moved from in the next statement.
  page->computing_entries = page->shown_entries = form_entries(*form);
  page->form = std::move(*form);
  for (const ModelEntry& entry : model_entries())
    if (entry.id == model_id) page->model = &entry;
  page->cap_data = data;
  page->figures_dark = app.dark;
  // Raised before use, so the first page gets 1 and 0 stays free to mean no capability page. A
  // result stamped for an earlier page fails is_current by this number.
  page->serial = ++app.next_serial;
  // Destroys the page shown before, and with it whatever pointers into it a caller still holds.
  // `model_id` and `key` are read again below, so they must not view strings of that old page.
  app.page = std::move(page);
  app.reveal = CapabilityRef{std::string(model_id), std::string(key)};
  // Cleared for every opening; apply_ask_result sets it again after this call returns.
  app.asked.reset();
  app.scroll_to_top = true;
  // Comes last because start_compute takes the form, the model and the serial from the page now in
  // place.
  if (compute_now) start_compute(app);
}

void compute_in_view(DesktopApp& app) {
  start_compute(app);
  // The job reports through the channel and never touches the page, so the flag can be set after
  // the launch.
  if (CapabilityPage* page = app.capability_page()) page->reveal_next_outcome = true;
}

void apply_ask_result(DesktopApp& app, std::string_view model_id, std::string_view key) {
  // With no reading there is nothing to fill in: the capability opens with the form as built and
  // is computed straight away.
  if (!app.ask_reading) {
    open_capability(app, model_id, key, true);
    return;
  }
  // A copy, so the references taken from it below hold whatever becomes of app.ask_reading.
  const AskReading reading = *app.ask_reading;
  const bool own = reading.capability.model_id == model_id && reading.capability.key == key;
  // Another reading the answer offered is filled as it was read, as the
  // reading's own is; one it said nothing of takes the values read by symbol.
  const OfferedReading* offered = own ? nullptr : reading_offered(reading, key);
  const auto& inputs = offered != nullptr ? offered->inputs : reading.inputs;
  open_capability(app, model_id, key, false);
  app.asked = CapabilityRef{std::string(model_id), std::string(key)};
  CapabilityPage* page = app.capability_page();
  if (page == nullptr) return;
  CapabilityForm& form = page->form;
  // The reading's target is taken only if this form lets one be chosen and has an input of that
  // symbol; otherwise the form keeps its own.
  if (form.choose_target && reading.target &&
      std::any_of(form.inputs.begin(), form.inputs.end(),
                  [&](const FormInput& input) { return input.symbol == *reading.target; }))
    form.target = reading.target;
  if (own) {
    form.asked = reading.asked;
    form.asked_unit = reading.asked_unit;
  }
  // Taken after the reading's target was applied. The target input is left out of the matching,
  // the filling and the search for missing values.
  const std::optional<std::string> target = form.target;
  auto is_target = [&](const FormInput& input) { return target && input.symbol == *target; };
  auto read_value = [&](const std::string& symbol) -> const std::array<std::string, 3>* {
    for (const auto& input : inputs)
      if (input[0] == symbol) return &input;
    return nullptr;
  };
  // For a capability the answer did not offer, values carry over by symbol alone. If none fits an
  // input other than the target, the form keeps the values it was built with and is computed as it
  // is.
  if (!own && offered == nullptr) {
    const auto matched = std::count_if(form.inputs.begin(), form.inputs.end(), [&](const FormInput& input) {
      return !is_target(input) && read_value(input.symbol) != nullptr;
    });
    if (inputs.empty() || matched == 0) {
      compute_in_view(app);
      return;
    }
  }
  for (FormInput& input : form.inputs) {
    if (is_target(input)) continue;
    if (const auto* read = read_value(input.symbol)) {
      const auto& [symbol, value, unit] = *read;
      // A bare number is in the kind's own unit; a list's numbers are
      // written as a user types them too.
      const std::optional<std::string> number = unit.empty() ? user_number_text(value) : std::nullopt;
      // With no unit, "60.0" for an input whose si_unit is "kg" becomes "60" with unit "kg". With
      // unit "g" the value is kept as read and the unit becomes "g". Inputs whose si_unit is empty
      // or "1" keep their unit field untouched.
      input.value = number ? *number : unit.empty() && input.input_type == "vector" ? typed_number_text(value) : value;
      if (!input.si_unit.empty() && input.si_unit != "1") input.unit = number ? input.si_unit : unit;
    } else {
      // A value the form was built with must not pass for one the question gave; once blank, a
      // required input is found missing below.
      input.value.clear();
    }
  }
  page->filled_from_question = true;
  // Recorded after the loop, so it holds the values as filled in, blanks included.
  page->question_entries = form_entries(form);
  std::optional<std::string> missing;
  for (const FormInput& input : form.inputs) {
    if (is_target(input)) continue;
    if (input.required && trim_unicode(input.value).empty()) {
      missing = input.symbol;
      break;
    }
  }
  if (own || offered != nullptr) {
    // Here the reader's verdict decides, not the blanks in the form. The first of its needs gets
    // the focus; the first blank required input stands in only when it lists none.
    const bool complete = own ? reading.answered : offered->complete();
    const std::vector<std::string>& needs = own ? reading.needs : offered->needs;
    if (complete) {
      compute_in_view(app);
    } else {
      app.focus_input = needs.empty() ? missing : std::optional<std::string>(needs.front());
      page->reveal_reason_frames = 3;
    }
    return;
  }
  if (!missing) {
    compute_in_view(app);
  } else {
    app.focus_input = missing;
  }
}

void submit_question(DesktopApp& app) {
  // Asked or not, the ask box keeps the keyboard: what is typed next edits
  // the question.
  app.give_keyboard_to("ask");
  const std::string question = trim_unicode(app.ask);
  if (question.empty()) return;
  show_ask_result(app, question, ask_in_words(text_lines(question)));
}

void show_ask_result(DesktopApp& app, const std::string& question, AskResult result) {
  app.asked_question = question;
  if (auto* reading = std::get_if<AskReading>(&result)) {
    app.ask_miss.reset();
    // Copied out before the reading is moved away; they also stay alive while open_capability
    // replaces the page. The reading must be stored before the call, since apply_ask_result looks
    // for it in `app`.
    const std::string model_id = reading->capability.model_id;
    const std::string key = reading->capability.key;
    app.ask_reading = std::move(*reading);
    apply_ask_result(app, model_id, key);
    // The card names a value the reading lacks; the keyboard stays with
    // the question.
    app.focus_input.reset();
  } else {
    app.ask_reading.reset();
    app.ask_miss = std::move(std::get<AskMiss>(result));
    app.miss_page = app.shown_page();
    // Its header stands at the top of the page.
    app.scroll_to_top = true;
  }
}

}  // namespace desktop
