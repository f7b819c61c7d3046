/*
 * Turns JSON values into display text and fills explanation templates with them.
 * render_explanation copies the template piece by piece, looks up each {in:name}, {out:name},
 * {val:name} or {unit:name} in the "inputs" and "outputs" maps, and formats what it finds through
 * list_text, which calls itself for nested lists and objects. A value without a text makes
 * everything around it empty too, up to the whole explanation, so a reader gets no half-filled
 * sentence.
 */
#include "qv/solver/explain.hpp"

#include <cmath>
#include <limits>

#include "qv/base/number_text.hpp"
#include "qv/runtime/py_format.hpp"

namespace qv {

namespace {

constexpr std::uint64_t DISPLAY_DIGITS = 6;

double number_value(const Json& number) {
  auto read = parse_double(number.number_text());
  // NaN stands in for a number text that parse_double cannot read, so the formatting goes on
  // instead of failing.
  return read ? *read : std::numeric_limits<double>::quiet_NaN();
}

bool is_name(std::string_view name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

// A missing or non-object map counts as empty.
const Json* entry_in(const Json& values, const char* map, std::string_view name) {
  const Json* entries = values.find(map);
  if (entries == nullptr || !entries->is_object()) return nullptr;
  return entries->find(name);
}

std::optional<std::string> unit_text(const Json& entry) {
  const Json* unit = entry.find("unit");
  if (unit == nullptr || unit->is_null()) return std::nullopt;
  std::string text = unit->is_string() ? unit->as_string() : json_write(*unit);
  // A dimensionless quantity shows no unit; an empty unit text is none
  // either, so no blank is left before the next word.
  if (text == "1" || text.empty()) return std::nullopt;
  return text;
}

std::optional<std::string> complex_text(const Json& re, const Json& im) {
  if (!re.is_number() || !im.is_number()) return std::nullopt;
  const double imaginary = number_value(im);
  // The sign is written apart from the magnitude, so an imaginary part of -2 gives "- 2i" and not
  // "+ -2i". signbit also catches negative zero, and NaN gets a plus.
  const char sign = std::signbit(imaginary) && !std::isnan(imaginary) ? '-' : '+';
  return format_sig(number_value(re), DISPLAY_DIGITS) + " " + sign + " " +
         format_sig(std::fabs(imaginary), DISPLAY_DIGITS) + "i";
}

// Declared ahead because value_to_text calls it before its definition further down.
std::optional<std::string> list_text(const Json& value, bool shortened);

}  // namespace

std::string short_list_text(const std::vector<std::string>& entries) {
  std::string out;
  auto add = [&out](const std::string& entry) { out += (out.empty() ? "" : ", ") + entry; };
  if (entries.size() <= SHORT_LIST_MOST) {
    for (const std::string& entry : entries) add(entry);
    return out;
  }
  for (std::size_t i = 0; i < SHORT_LIST_ENDS; ++i) add(entries[i]);
  // The count is what the two ends leave out: with 20 entries and 3 at each end it would be 14.
  // The subtraction is unsigned, so SHORT_LIST_MOST must not be so small that a list shorter than
  // both ends together gets here.
  add("\u2026 " + std::to_string(entries.size() - 2 * SHORT_LIST_ENDS) + " more");
  for (std::size_t i = entries.size() - SHORT_LIST_ENDS; i < entries.size(); ++i) add(entries[i]);
  return out;
}

std::optional<std::string> value_to_text(const Json& value) { return list_text(value, false); }

namespace {

// The display text, with every list shortened when `shortened`.
std::optional<std::string> list_text(const Json& value, bool shortened) {
  switch (value.type()) {
    case Json::Type::Null:
      return std::nullopt;
    case Json::Type::Bool:
      return value.as_bool() ? "yes" : "no";
    case Json::Type::Number: {
      const std::string& text = value.number_text();
      // Whole numbers keep their own digits and skip the double, which would round long ones; only
      // texts with a point or an exponent are cut to DISPLAY_DIGITS.
      if (text.find_first_of(".eE") == std::string::npos) return text == "-0" ? "0" : text;
      return format_sig(number_value(value), DISPLAY_DIGITS);
    }
    case Json::Type::String:
      return value.as_string();
    case Json::Type::Array: {
      std::vector<std::string> entries;
      entries.reserve(value.size());
      for (const Json& item : value.items()) {
        auto text = list_text(item, shortened);
        // One null item, however deep, leaves the whole list without a text.
        if (!text) return std::nullopt;
        entries.push_back(std::move(*text));
      }
      if (shortened) return "[" + short_list_text(entries) + "]";
      std::string out = "[";
      for (std::size_t i = 0; i < entries.size(); ++i) out += (i > 0 ? ", " : "") + entries[i];
      return out + "]";
    }
    case Json::Type::Object: {
      const Json::Members& members = value.members();
      // Exactly the two members "re" and "im" mean a complex number. If either is not a number the
      // result is nothing, with no fallback to the braces form below.
      if (members.size() == 2) {
        const Json* re = value.find("re");
        const Json* im = value.find("im");
        if (re && im) return complex_text(*re, *im);
      }
      std::string out = "{";
      bool first = true;
      for (const auto& [key, member] : members) {
        auto text = list_text(member, shortened);
        if (!text) return std::nullopt;
        if (!first) out += ", ";
        out += key + ": " + *text;
        first = false;
      }
      return out + "}";
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> render_explanation(std::string_view template_text, const Json& values) {
  std::string out;
  bool complete = true;
  std::size_t pos = 0;
  while (true) {
    const std::size_t brace = template_text.find('{', pos);
    if (brace == std::string_view::npos) {
      out.append(template_text.substr(pos));
      break;
    }
    out.append(template_text.substr(pos, brace - pos));
    pos = brace + 1;

    const std::string_view rest = template_text.substr(pos);
    const std::size_t colon = rest.find(':');
    const std::string_view space = colon == std::string_view::npos ? std::string_view() : rest.substr(0, colon);
    // A known space also proves that a colon was found, which the colon + 1 below relies on.
    const bool known_space = space == "in" || space == "out" || space == "val" || space == "unit";
    const std::size_t close = known_space ? rest.find('}', colon + 1) : std::string_view::npos;
    const std::string_view name =
        close == std::string_view::npos ? std::string_view() : rest.substr(colon + 1, close - colon - 1);
    // pos already stands just behind the brace, so the text after it is scanned again: in "{a
    // {in:x}" the first brace is copied and the placeholder is still found.
    if (!known_space || close == std::string_view::npos || !is_name(name)) {
      // Not a placeholder: the brace is ordinary text.
      out += '{';
      continue;
    }
    // close counts from the start of rest, which is pos, so this lands just behind the closing
    // brace.
    pos += close + 1;

    const Json* entry = nullptr;
    if (space == "in") {
      entry = entry_in(values, "inputs", name);
    } else if (space == "out") {
      entry = entry_in(values, "outputs", name);
    } else {
      entry = entry_in(values, "outputs", name);
      // An output hides an input of the same name, even when the output's entry is not an object
      // and so fails the next test.
      if (entry == nullptr) entry = entry_in(values, "inputs", name);
    }
    if (entry == nullptr || !entry->is_object()) {
      complete = false;
      continue;
    }
    auto unit = unit_text(*entry);
    if (space == "unit") {
      if (unit) {
        out += *unit;
      } else {
        // unit_text gives nothing for the unit "1", so asking for the unit of a dimensionless
        // quantity drops the whole explanation, while the other placeholders just omit the unit.
        complete = false;
      }
      continue;
    }
    const Json* value = entry->find("value");
    // Lists are shortened here, unlike in value_to_text, which writes them in full.
    auto text = value ? list_text(*value, true) : std::nullopt;
    if (!text) {
      complete = false;
      continue;
    }
    out += *text;
    if (unit) out += " " + *unit;
  }
  if (!complete) return std::nullopt;
  return out;
}

}  // namespace qv
