#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/json_bytes.hpp"
#include "qv/base/json.hpp"

namespace qv {

namespace {

// The escape of a byte a JSON string cannot hold as it stands; at most
// six characters.
char* write_escape(unsigned char c, char* p) {
  static constexpr char HEX[] = "0123456789abcdef";
  *p++ = '\\';
  switch (c) {
    case '"': *p++ = '"'; break;
    case '\\': *p++ = '\\'; break;
    case '\b': *p++ = 'b'; break;
    case '\f': *p++ = 'f'; break;
    case '\n': *p++ = 'n'; break;
    case '\r': *p++ = 'r'; break;
    case '\t': *p++ = 't'; break;
    default:
      std::memcpy(p, "u00", 3);
      p[3] = HEX[c >> 4];
      p[4] = HEX[c & 0xF];
      p += 5;
  }
  return p;
}

}  // namespace

void json_write_string(std::string_view text, std::string& out) {
  JsonWriter writer(out, text.size() + 2);
  writer.string(text);
  writer.finish();
}

JsonWriter::JsonWriter(std::string& out, std::size_t expected) : out_(out) {
  const std::size_t used = out_.size();
  out_.resize(used + expected);
  next_ = out_.data() + used;
  end_ = out_.data() + out_.size();
}

void JsonWriter::grow(std::size_t n) {
  const std::size_t used = static_cast<std::size_t>(next_ - out_.data());
  out_.resize(std::max(2 * out_.size(), used + n));
  next_ = out_.data() + used;
  end_ = out_.data() + out_.size();
}

void JsonWriter::finish() {
  out_.resize(static_cast<std::size_t>(next_ - out_.data()));
  end_ = next_ = out_.data() + out_.size();
}

void JsonWriter::raw(std::string_view text) {
  char* p = room(text.size());
  std::memcpy(p, text.data(), text.size());
  advance(p + text.size());
}

void JsonWriter::string(std::string_view text) {
  const char* s = text.data();
  const char* const end = s + text.size();
  // The quotes and the text as it stands; each escape asks for its own room.
  char* p = room(text.size() + 2);
  *p++ = '"';
  if (!has_escape(s, text.size())) {
    // Most strings need no escape: one copy.
    copy_bytes(p, s, text.size());
    p += text.size();
    s = end;
  }
  // Plain bytes are copied as they are scanned, eight at a time where they
  // can be.
  while (s != end) {
    if (end - s >= 8) {
      std::uint64_t word;
      std::memcpy(&word, s, 8);
      if (!has_string_stop(word)) {
        std::memcpy(p, &word, 8);
        s += 8;
        p += 8;
        continue;
      }
    }
    const auto c = static_cast<unsigned char>(*s);
    if (c != '"' && c != '\\' && c >= 0x20) {
      *p++ = *s++;
      continue;
    }
    advance(p);
    p = write_escape(c, room(6 + static_cast<std::size_t>(end - s)));
    ++s;
  }
  *p++ = '"';
  advance(p);
}

namespace {

template <class Value>
void write_value(JsonWriter& writer, const Value& value) {
  switch (value.type()) {
    case Json::Type::Null: writer.raw("null"); break;
    case Json::Type::Bool: writer.raw(value.as_bool() ? "true" : "false"); break;
    case Json::Type::Number: writer.raw(value.number_text()); break;
    case Json::Type::String: writer.string(value.as_string()); break;
    case Json::Type::Array: {
      writer.raw('[');
      bool first = true;
      for (const Value& item : value.items()) {
        if (!first) writer.raw(',');
        first = false;
        write_value(writer, item);
      }
      writer.raw(']');
      break;
    }
    case Json::Type::Object: {
      writer.raw('{');
      bool first = true;
      for_each_member(value, [&](std::string_view key, const Value& item) {
        if (!first) writer.raw(',');
        first = false;
        writer.string(key);
        writer.raw(':');
        write_value(writer, item);
      });
      writer.raw('}');
      break;
    }
  }
}

}  // namespace

void JsonWriter::value(const Json& value) { write_value(*this, value); }
void JsonWriter::value(const JsonView& value) { write_value(*this, value); }

void json_write(const Json& value, std::string& out) {
  JsonWriter writer(out);
  writer.value(value);
  writer.finish();
}

std::string json_write(const Json& value) {
  std::string out;
  json_write(value, out);
  return out;
}

}  // namespace qv