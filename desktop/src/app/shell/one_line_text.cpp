/*
 * Swaps line breaks for a visible mark and back; the way back yields "\n" whatever the break was,
 * and leaves tabs as blanks.
 */
#include "one_line_text.hpp"

namespace desktop {

std::string one_line_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      // CR LF is one break and gets one mark, not two.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += LINE_BREAK_MARK;
    } else {
      out += c == '\t' ? ' ' : c;
    }
  }
  return out;
}

std::string text_lines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text.substr(i, LINE_BREAK_MARK.size()) == LINE_BREAK_MARK) {
      out += '\n';
      i += LINE_BREAK_MARK.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

}  // namespace desktop
