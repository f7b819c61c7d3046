/*
 * Turns a parsed JSON document into one line of text whose layout depends on its content and not
 * on the order of its object members. A recursive writer walks the values, sorts the members of
 * each object by key and sends keys and strings through the same escaper. That escaper leaves
 * printable ASCII in the output, so any other character appears as an escape.
 */
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "civil/model_data.hpp"

namespace civil {
namespace {

void write_hex4(std::uint32_t unit, std::string& out) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += DIGITS[(unit >> shift) & 0xF];
}

// Decodes one UTF-8 sequence; the JSON reader has already refused invalid
// UTF-8, so a stray byte is escaped as itself rather than dropped.
std::uint32_t next_code_point(const std::string& text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  // A sequence cut off by the end of the text is read as a single byte, so byte(i + k) stays
  // inside the string.
  if (i + extra >= text.size()) extra = 0;
  // The mask keeps the payload bits of the lead byte. For C3 A9, extra is 1 and the mask 0x1F, so
  // 3 shifted by 6 and joined with 0x29 gives 0xE9.
  std::uint32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (byte(i + k) & 0x3F);
  i += 1 + extra;
  return cp;
}

void write_string(const std::string& text, std::string& out) {
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
          if (c < 0x20 || c == 0x7F) {
            write_hex4(c, out);
          } else {
            out += static_cast<char>(c);
          }
      }
      continue;
    }
    std::uint32_t cp = next_code_point(text, i);
    // JSON escapes hold 16 bits, so a higher code point becomes a surrogate pair: U+1F600 less
    // 0x10000 is 0xF600, which gives d83d and de00.
    if (cp > 0xFFFF) {
      cp -= 0x10000;
      write_hex4(0xD800 + (cp >> 10), out);
      write_hex4(0xDC00 + (cp & 0x3FF), out);
    } else {
      write_hex4(cp, out);
    }
  }
  out += '"';
}

void write_value(const qv::Json& value, std::string& out) {
  switch (value.type()) {
    case qv::Json::Type::Null: out += "null"; break;
    case qv::Json::Type::Bool: out += value.as_bool() ? "true" : "false"; break;
    case qv::Json::Type::Number: out += value.number_text(); break;
    case qv::Json::Type::String: write_string(value.as_string(), out); break;
    case qv::Json::Type::Array: {
      out += '[';
      bool first = true;
      for (const qv::Json& item : value.items()) {
        if (!first) out += ", ";
        first = false;
        write_value(item, out);
      }
      out += ']';
      break;
    }
    case qv::Json::Type::Object: {
      // Pointers are sorted, so no subtree is copied and the document keeps its own order. Keys
      // compare bytewise, which puts "B" before "a".
      std::vector<const qv::Json::Members::value_type*> members;
      for (const auto& member : value.members()) members.push_back(&member);
      std::sort(members.begin(), members.end(),
                [](const auto* a, const auto* b) { return a->first < b->first; });
      out += '{';
      bool first = true;
      for (const auto* member : members) {
        if (!first) out += ", ";
        first = false;
        write_string(member->first, out);
        out += ": ";
        write_value(member->second, out);
      }
      out += '}';
      break;
    }
  }
}

}  // namespace

std::string model_data_text(const qv::Json& document) {
  std::string out;
  write_value(document, out);
  return out;
}

}  // namespace civil
