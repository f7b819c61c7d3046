#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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
  advance(p + text.size());
  // Mostly a number's text: short, copied without a call.
  copy_bytes(p, text.data(), text.size());
}

void JsonWriter::string(std::string_view text) {
  const std::size_t n = text.size();
  // Most strings are short with nothing to escape and room at hand: the
  // quotes and one copy, on a path that calls nothing.
  if (n > 16 || static_cast<std::size_t>(end_ - next_) < n + 2 || has_escape(text.data(), n)) {
    return any_string(text);
  }
  char* p = next_;
  next_ = p + n + 2;
  p[0] = '"';
  p[n + 1] = '"';
  copy_small(p + 1, text.data(), n);
}

void JsonWriter::any_string(std::string_view text) {
  const std::size_t n = text.size();
  if (has_escape(text.data(), n)) return escaped_string(text);
  // No escape: the quotes and one copy, kept apart from the escaping loop
  // (and the copy last) so that this path stays short.
  char* p = room(n + 2);
  advance(p + n + 2);
  p[0] = '"';
  p[n + 1] = '"';
  copy_bytes(p + 1, text.data(), n);
}

void JsonWriter::escaped_string(std::string_view text) {
  // The quotes and the text as it stands; each escape asks for its own room.
  char* p = room(text.size() + 2);
  const char* s = text.data();
  const char* const end = s + text.size();
  *p++ = '"';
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

// Depth to which values are written by plain recursion; deeper ones are
// written from an explicit stack.
constexpr unsigned RECURSIVE_WRITE_DEPTH = 64;

std::string_view key_at(const Json& object, std::size_t i) { return object.members()[i].first; }
std::string_view key_at(const JsonView& object, std::size_t i) { return object.keys()[i]; }
const Json& item_at(const Json& container, std::size_t i) {
  return container.is_array() ? container.items()[i] : container.members()[i].second;
}
const JsonView& item_at(const JsonView& container, std::size_t i) { return container.items()[i]; }

// Writes a scalar; false for an array or object, left to the caller.
template <class Value>
bool write_scalar(JsonWriter& writer, const Value& value) {
  switch (value.type()) {
    case Json::Type::Null: writer.raw("null"); return true;
    case Json::Type::Bool: writer.raw(value.as_bool() ? "true" : "false"); return true;
    case Json::Type::Number: writer.raw(value.number_text()); return true;
    case Json::Type::String: writer.string(value.as_string()); return true;
    case Json::Type::Array:
    case Json::Type::Object: return false;
  }
  return true;
}

// The same output as write_value, with the open arrays and objects on a
// stack of their own.
template <class Value>
[[gnu::noinline]] void write_deep(JsonWriter& writer, const Value& value) {
  struct Open {
    const Value* container;
    std::size_t next;
  };
  std::vector<Open> open;
  auto start = [&](const Value& v) {
    if (write_scalar(writer, v)) return;
    writer.raw(v.is_array() ? '[' : '{');
    open.push_back({&v, 0});
  };
  start(value);
  while (!open.empty()) {
    Open& top = open.back();
    const Value& container = *top.container;
    if (top.next == container.size()) {
      writer.raw(container.is_array() ? ']' : '}');
      open.pop_back();
      continue;
    }
    const std::size_t i = top.next++;
    if (i > 0) writer.raw(',');
    if (container.is_object()) {
      writer.string(key_at(container, i));
      writer.raw(':');
    }
    start(item_at(container, i));
  }
}

template <class Value>
void write_value(JsonWriter& writer, const Value& value, unsigned depth) {
  if (write_scalar(writer, value)) return;
  if (depth == RECURSIVE_WRITE_DEPTH) return write_deep(writer, value);
  if (value.is_array()) {
    writer.raw('[');
    bool first = true;
    for (const Value& item : value.items()) {
      if (!first) writer.raw(',');
      first = false;
      write_value(writer, item, depth + 1);
    }
    writer.raw(']');
  } else {
    writer.raw('{');
    bool first = true;
    for_each_member(value, [&](std::string_view key, const Value& item) {
      if (!first) writer.raw(',');
      first = false;
      writer.string(key);
      writer.raw(':');
      write_value(writer, item, depth + 1);
    });
    writer.raw('}');
  }
}

}  // namespace

void JsonWriter::value(const Json& value) { write_value(*this, value, 0); }
void JsonWriter::value(const JsonView& value) { write_value(*this, value, 0); }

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