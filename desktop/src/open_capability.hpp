#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "app_state.hpp"

namespace desktop {

// Makes the capability the current page with a fresh form; nothing for
// another model or an unknown key.
void open_capability(DesktopApp& app, std::string_view model_id, std::string_view key, bool compute_now);

// Opens the capability a question was read as and fills its form from the
// reading.
void apply_ask_result(DesktopApp& app, std::string_view model_id, std::string_view key);

// The reader of questions in words, which lands later; until then a test
// double may be set. Stores a reading or a miss and applies a reading.
void submit_question(DesktopApp& app);
using QuestionReader = std::variant<AskReading, AskMiss> (*)(std::string_view question);
void set_question_reader(QuestionReader reader);

std::string trim_unicode(std::string_view text);

}  // namespace desktop
