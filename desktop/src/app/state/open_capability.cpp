#include "open_capability.hpp"

#include <algorithm>
#include <memory>
#include <utility>
#include <variant>

#include "ask.hpp"
#include "jobs.hpp"
#include "model_index.hpp"

namespace desktop {

void open_capability(DesktopApp& app, std::string_view model_id, std::string_view key, bool compute_now) {
  if (model_id != OWN_MODEL_ID) return;
  std::optional<CapabilityForm> form = build_capability_form(key);
  if (!form) return;
  auto page = std::make_unique<CapabilityPage>();
  page->key = std::string(key);
  const ModelDocument* document = model_document(model_id);
  const CapData* data = nullptr;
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
    for (const IndexTopic& topic : record->topics) {
      const bool lists = std::any_of(topic.caps.begin(), topic.caps.end(),
                                     [&](const IndexCapability& cap) { return cap.key == key; });
      if (lists) {
        page->topic = topic.name;
        break;
      }
    }
  }
  page->form = std::move(*form);
  for (const ModelEntry& entry : model_entries())
    if (entry.id == model_id) page->model = &entry;
  page->cap_data = data;
  page->figures_dark = app.dark;
  page->serial = ++app.next_serial;
  app.page = std::move(page);
  app.reveal = CapabilityRef{std::string(model_id), std::string(key)};
  app.asked.reset();
  app.scroll_to_top = true;
  if (compute_now) start_compute(app);
}

void apply_ask_result(DesktopApp& app, std::string_view model_id, std::string_view key) {
  if (!app.ask_reading) {
    open_capability(app, model_id, key, true);
    return;
  }
  const AskReading reading = *app.ask_reading;
  const bool own = reading.capability.model_id == model_id && reading.capability.key == key;
  open_capability(app, model_id, key, false);
  app.asked = CapabilityRef{std::string(model_id), std::string(key)};
  CapabilityPage* page = app.capability_page();
  if (page == nullptr) return;
  CapabilityForm& form = page->form;
  if (form.choose_target && reading.target &&
      std::any_of(form.inputs.begin(), form.inputs.end(),
                  [&](const FormInput& input) { return input.symbol == *reading.target; }))
    form.target = reading.target;
  const std::optional<std::string> target = form.target;
  auto is_target = [&](const FormInput& input) { return target && input.symbol == *target; };
  auto read_value = [&](const std::string& symbol) -> const std::array<std::string, 3>* {
    for (const auto& input : reading.inputs)
      if (input[0] == symbol) return &input;
    return nullptr;
  };
  if (!own) {
    const auto matched = std::count_if(form.inputs.begin(), form.inputs.end(), [&](const FormInput& input) {
      return !is_target(input) && read_value(input.symbol) != nullptr;
    });
    if (reading.inputs.empty() || matched == 0) {
      start_compute(app);
      return;
    }
  }
  for (FormInput& input : form.inputs) {
    if (is_target(input)) continue;
    if (const auto* read = read_value(input.symbol)) {
      input.value = (*read)[1];
      if (!input.si_unit.empty() && input.si_unit != "1") input.unit = (*read)[2];
    } else {
      input.value.clear();
    }
  }
  std::optional<std::string> missing;
  for (const FormInput& input : form.inputs) {
    if (is_target(input)) continue;
    if (input.required && trim_unicode(input.value).empty()) {
      missing = input.symbol;
      break;
    }
  }
  if (own) {
    if (reading.answered) {
      start_compute(app);
    } else {
      app.focus_input = reading.needs.empty() ? missing : std::optional<std::string>(reading.needs.front());
    }
    return;
  }
  if (!missing) {
    start_compute(app);
  } else {
    app.focus_input = missing;
  }
}

void submit_question(DesktopApp& app) {
  const std::string question = trim_unicode(app.ask);
  if (question.empty()) return;
  AskResult result = ask_in_words(question);
  if (auto* reading = std::get_if<AskReading>(&result)) {
    app.ask_miss.reset();
    const std::string model_id = reading->capability.model_id;
    const std::string key = reading->capability.key;
    app.ask_reading = std::move(*reading);
    apply_ask_result(app, model_id, key);
  } else {
    app.ask_reading.reset();
    app.ask_miss = std::move(std::get<AskMiss>(result));
  }
}

}  // namespace desktop
