#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "app_state.hpp"

namespace desktop {

// Makes the capability the current page with a fresh form; nothing for
// another model or an unknown key.
void open_capability(DesktopApp& app, std::string_view model_id, std::string_view key, bool compute_now);

// Starts a computation the user asked for: its answer, or the reason there
// is none, is scrolled into view when it arrives.
void compute_in_view(DesktopApp& app);

// Opens the capability a question was read as and fills its form from the
// reading.
void apply_ask_result(DesktopApp& app, std::string_view model_id, std::string_view key);

// Reads the ask field's question: stores a reading or a miss and applies a
// reading. Blanks change nothing.
void submit_question(DesktopApp& app);
// What the reader answered to the trimmed question, stored and applied as
// submit_question does.
void show_ask_result(DesktopApp& app, const std::string& question, AskResult result);

}  // namespace desktop
