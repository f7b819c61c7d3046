#pragma once

#include <string>
#include <string_view>

namespace desktop {

// The one-line fields drop line breaks and tabs, which would glue the lines
// of a pasted data sheet or message together ("0.25\n2 pipes" as 0.252).
// Pasted and started texts show each line break as this mark instead, a tab
// as a blank; the ask box gives the reader its line breaks back.
inline constexpr std::string_view LINE_BREAK_MARK = "\xE2\x86\xB5";  // U+21B5

std::string one_line_text(std::string_view text);
std::string text_lines(std::string_view text);

}  // namespace desktop
