/*
 * Renders JSON and input values as Python-style literals, either in full or as a shortened echo.
 * One recursive writer appends to a shared output string, and the byte limit passed down tells it
 * whether it may stop early. The echo functions then cut the result to MAX_ECHO_CHARS characters
 * and mark the cut with an ellipsis.
 */
#include "qv/solver/value_text.hpp"

#include <cmath>
#include <limits>

#include "base/plain_text.hpp"
#include "qv/base/number_text.hpp"
#include "qv/runtime/py_text.hpp"

namespace qv {

namespace {

// The first `n` characters of `text` as a view, the whole text when it is
// no longer.
std::string_view first_chars(std::string_view text, std::size_t n) {
  // A byte offset that moves one code point per step, so the cut does not split a multi-byte
  // character.
  std::size_t end = 0;
  for (std::size_t count = 0; count < n && end < text.size(); ++count) plain_text::next_code_point(text, end);
  return text.substr(0, end);
}

// An echo of a value needs only the start of its Python form: past `stop`
// bytes nothing more is written, and a text is written from its first
// MAX_ECHO_CHARS + 1 characters.
constexpr std::size_t ECHO_STOP = 4 * (MAX_ECHO_CHARS + 1);
// No size exceeds this value, so the early returns in append_py_text never fire.
constexpr std::size_t NO_STOP = std::numeric_limits<std::size_t>::max();

std::string text_repr(std::string_view text, std::size_t stop) {
  // The one extra character keeps the repr of a cut text longer than MAX_ECHO_CHARS, so echo_text
  // still adds its ellipsis.
  return str_repr(stop == NO_STOP ? text : first_chars(text, MAX_ECHO_CHARS + 1));
}

void append_py_text(const Json& value, std::string& out, std::size_t stop) {
  switch (value.type()) {
    case Json::Type::Null: out += "None"; return;
    case Json::Type::Bool: out += value.as_bool() ? "True" : "False"; return;
    case Json::Type::Number: {
      const std::string& text = value.number_text();
      // Integers in the 64-bit range skip the double, which would turn 9007199254740993 into
      // 9007199254740992.
      if (auto whole = plain_text::read_i64(text)) {
        out += std::to_string(*whole);
        return;
      }
      auto real = parse_double(text);
      out += !real || std::isinf(*real) ? "nan" : float_repr(*real);
      return;
    }
    case Json::Type::String: out += text_repr(value.as_string(), stop); return;
    case Json::Type::Array: {
      out += "[";
      bool first = true;
      for (const Json& item : value.items()) {
        // The size covers what outer levels wrote too, so nested containers also stop. The missing
        // bracket does not show: a UTF-8 character takes at most 4 bytes, so more than ECHO_STOP
        // bytes exceed MAX_ECHO_CHARS characters and echo_text cuts again.
        if (out.size() > stop) return;
        if (!first) out += ", ";
        first = false;
        append_py_text(item, out, stop);
      }
      out += "]";
      return;
    }
    case Json::Type::Object: {
      out += "{";
      bool first = true;
      for (const auto& [key, item] : value.members()) {
        if (out.size() > stop) return;
        if (!first) out += ", ";
        first = false;
        out += text_repr(key, stop);
        out += ": ";
        append_py_text(item, out, stop);
      }
      out += "}";
      return;
    }
  }
  out += "None";
}

}  // namespace

std::string echo_text(std::string_view text) {
  const std::string_view kept = first_chars(text, MAX_ECHO_CHARS);
  if (kept.size() == text.size()) return std::string(text);
  return std::string(kept) + "\u2026";
}

std::string json_to_py_text(const Json& value) {
  std::string out;
  append_py_text(value, out, NO_STOP);
  return out;
}

std::string input_value_text(const InputValue& value) {
  switch (value.kind()) {
    case InputValue::Kind::Text: return str_repr(value.as_text());
    case InputValue::Kind::Int: return std::to_string(value.as_int());
    case InputValue::Kind::Float: return float_repr(value.as_float());
    case InputValue::Kind::Json: return json_to_py_text(value.as_json());
  }
  return "None";
}

std::string input_plain_text(const InputValue& value) {
  return value.is_text() ? value.as_text() : input_value_text(value);
}

std::string input_echo_text(const InputValue& value) {
  // Text is cut before quoting, so the ellipsis stands inside the quotes. JSON is cut after
  // rendering and may lose its closing bracket.
  if (value.is_text()) return str_repr(echo_text(value.as_text()));
  if (!value.is_json()) return input_value_text(value);
  std::string out;
  append_py_text(value.as_json(), out, ECHO_STOP);
  return echo_text(out);
}

std::string input_list_echo_text(const std::vector<InputValue>& values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (out.size() > ECHO_STOP) return echo_text(out);
    if (i > 0) out += ", ";
    out += input_echo_text(values[i]);
  }
  return echo_text(out + "]");
}

}  // namespace qv
