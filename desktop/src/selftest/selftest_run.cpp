#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>

#include "ask.hpp"
#include "civil/model_instance.hpp"
#include "qv/base/thread.hpp"
#include "selftest.hpp"
#include "typeset_check.hpp"

namespace desktop {

int run_selftest() {
  SelftestServices services;
  services.title = app_title();
  services.index_model = [](std::string_view id) { return find_index_model(model_index(), id); };
  services.document = [](std::string_view id) { return model_document(id); };
  services.form = [](std::string_view key) { return build_capability_form(key); };
  services.compute = [](std::string_view model_id, const CapabilityForm& form) {
    for (const ModelEntry& entry : model_entries()) {
      if (entry.id == model_id) return compute_outcome(entry, form);
    }
    throw std::logic_error("no model entry " + std::string(model_id));
  };
  services.figures = [](std::string_view request) {
    return compute_figures(civil::shared_model, request, false, 1.0f);
  };
  // A miss counts nothing; a reading names its capability and alternatives.
  services.ask = [](std::string_view question) -> std::optional<SelftestReading> {
    const AskResult result = ask_in_words(question);
    const auto* reading = std::get_if<AskReading>(&result);
    if (reading == nullptr) return std::nullopt;
    SelftestReading read{reading->capability.model_id, reading->capability.key, {}};
    for (const SearchEntry& other : reading->alternatives) read.alternatives.emplace_back(other.model_id, other.key);
    return read;
  };
  // One headless context for the whole formula check, made when it starts.
  auto headless = std::make_shared<std::unique_ptr<HeadlessFonts>>();
  services.typeset = [headless](const MathNode& tree, float size) -> std::optional<std::string> {
    if (!*headless) *headless = std::make_unique<HeadlessFonts>();
    auto checked = typeset_check((*headless)->fonts(), tree, size);
    if (checked) return std::nullopt;
    return checked.error();
  };
  services.clock = [] { return std::chrono::steady_clock::now(); };
  services.processor_count = [] { return qv::usable_processors(); };
  services.environment = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
  services.out = &std::cout;
  services.err = &std::cerr;
  // The figure renderer's libraries and fonts load beside the model, not
  // after it in the first figures every worker waits for.
  std::optional<qv::StackThread> renderer = qv::start_thread(qv::WORKER_STACK_BYTES, [] {
    try {
      figure_render_options();
    } catch (...) {
      // The first figure tries again and counts what fails.
    }
  });
  const int code = run_selftest(services);
  if (renderer) renderer->join();
  return code;
}

}  // namespace desktop
