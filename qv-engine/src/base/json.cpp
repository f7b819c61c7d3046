#include "qv/base/json.hpp"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>

#include "qv/base/unicode.hpp"

namespace qv {

// Growing vectors of values must move them, not copy whole subtrees.
static_assert(std::is_nothrow_move_constructible_v<Json> && std::is_nothrow_move_assignable_v<Json>);

namespace {

// Moves the non-empty arrays and objects directly inside `value` to `pending`.
void take_nested(Json& value, std::vector<Json>& pending) {
  auto take = [&pending](Json& child) {
    if ((child.is_array() || child.is_object()) && child.size() > 0) pending.push_back(std::move(child));
  };
  if (value.is_array()) {
    for (Json& child : value.items()) take(child);
  } else if (value.is_object()) {
    for (auto& member : value.members()) take(member.second);
  }
}

}  // namespace

Json::~Json() {
  if (!is_array() && !is_object()) return;
  std::vector<Json> pending;
  take_nested(*this, pending);
  while (!pending.empty()) {
    Json next = std::move(pending.back());
    pending.pop_back();
    // What is left in `next` is flat, so its own destruction is shallow.
    take_nested(next, pending);
  }
}

Json Json::number(std::string text) {
  assert(is_number_text(text));
  Json out;
  out.data_ = NumberText{std::move(text)};
  return out;
}

Json Json::integer(long long value) { return number(std::to_string(value)); }

Json Json::array() {
  Json out;
  out.data_ = std::vector<Json>();
  return out;
}

Json Json::object() {
  Json out;
  out.data_ = Members();
  return out;
}

bool Json::as_bool() const {
  assert(is_bool());
  return *std::get_if<bool>(&data_);
}

const std::string& Json::number_text() const {
  assert(is_number());
  return std::get_if<NumberText>(&data_)->text;
}

bool Json::is_integer_text() const {
  if (!is_number()) return false;
  return number_text().find_first_of(".eE") == std::string::npos;
}

const std::string& Json::as_string() const {
  assert(is_string());
  return *std::get_if<std::string>(&data_);
}

std::vector<Json>& Json::items() {
  assert(is_array());
  return *std::get_if<std::vector<Json>>(&data_);
}

const std::vector<Json>& Json::items() const {
  assert(is_array());
  return *std::get_if<std::vector<Json>>(&data_);
}

void Json::push_back(Json value) { items().push_back(std::move(value)); }

Json::Members& Json::members() {
  assert(is_object());
  return *std::get_if<Members>(&data_);
}

const Json::Members& Json::members() const {
  assert(is_object());
  return *std::get_if<Members>(&data_);
}

const Json* Json::find(std::string_view key) const {
  const Members* members = std::get_if<Members>(&data_);
  if (members == nullptr) return nullptr;
  for (const auto& [name, value] : *members) {
    if (name == key) return &value;
  }
  return nullptr;
}

Json* Json::find(std::string_view key) { return const_cast<Json*>(std::as_const(*this).find(key)); }

void Json::set(std::string key, Json value) {
  if (Json* existing = find(key)) {
    *existing = std::move(value);
  } else {
    members().emplace_back(std::move(key), std::move(value));
  }
}

std::size_t Json::size() const {
  if (const auto* items = std::get_if<std::vector<Json>>(&data_)) return items->size();
  if (const auto* members = std::get_if<Members>(&data_)) return members->size();
  return 0;
}

bool Json::operator==(const Json& other) const { return data_ == other.data_; }

bool Json::is_number_text(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto digit = [&](std::size_t k) { return k < n && text[k] >= '0' && text[k] <= '9'; };
  if (i < n && text[i] == '-') ++i;
  if (!digit(i)) return false;
  if (text[i] == '0') {
    ++i;
  } else {
    while (digit(i)) ++i;
  }
  if (i < n && text[i] == '.') {
    ++i;
    if (!digit(i)) return false;
    while (digit(i)) ++i;
  }
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    if (!digit(i)) return false;
    while (digit(i)) ++i;
  }
  return i == n;
}

std::string JsonError::text() const {
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

namespace {

constexpr std::uint64_t HIGH_BITS = 0x8080808080808080u;

// Whether one of the eight bytes of `word` is '"', '\\' or a control byte:
// a byte a string's text cannot hold as it stands.
inline bool has_string_stop(std::uint64_t word) {
  constexpr std::uint64_t ONES = 0x0101010101010101u;
  const std::uint64_t quote = word ^ (ONES * '"'), backslash = word ^ (ONES * '\\');
  const std::uint64_t stops =
      ((quote - ONES) & ~quote) | ((backslash - ONES) & ~backslash) | ((word - ONES * 0x20) & ~word);
  return (stops & HIGH_BITS) != 0;
}

// Objects larger than this get a hash index of their keys while they are
// read, so duplicate checks stay linear in the document size.
constexpr std::size_t INDEXED_OBJECT_SIZE = 16;

class Reader {
 public:
  Reader(std::string_view text, const JsonReadOptions& options) : text_(text), options_(options) {}

  Result<Json, JsonError> read();

 private:
  // An array or object being read. For an object, `key` is the key of the
  // value being read and `slot` the member it replaces, if any.
  struct Frame {
    Json value;
    std::string key;
    std::size_t slot = NO_SLOT;
    std::unique_ptr<std::unordered_map<std::string, std::size_t>> index;
  };
  static constexpr std::size_t NO_SLOT = static_cast<std::size_t>(-1);

  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return text_[pos_]; }
  void skip_white_space() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      ++pos_;
    }
  }

  JsonError error_at(std::size_t pos, std::string message) const;
  JsonError error(std::string message) const { return error_at(pos_, std::move(message)); }

  std::optional<JsonError> read_scalar(Json& out);
  std::optional<JsonError> read_string(std::string& out);
  std::optional<JsonError> read_number(Json& out);
  std::optional<JsonError> read_hex4(unsigned& out);
  // Reads `"key" :` into the frame and finds the member it names.
  std::optional<JsonError> read_key(Frame& frame);
  void store(Frame& frame, Json value);

  std::string_view text_;
  const JsonReadOptions& options_;
  std::size_t pos_ = 0;
};

JsonError Reader::error_at(std::size_t pos, std::string message) const {
  pos = std::min(pos, text_.size());
  std::size_t line = 1, line_start = 0;
  for (std::size_t i = 0; i < pos; ++i) {
    if (text_[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  return JsonError{std::move(message), line, utf8_length(text_.substr(line_start, pos - line_start)) + 1};
}

Result<Json, JsonError> Reader::read() {
  std::vector<Frame> stack;
  for (;;) {
    // Read a value, or open a container and read its first value.
    skip_white_space();
    if (at_end()) return error("unexpected end of input");
    Json value;
    const char c = peek();
    if (c == '[' || c == '{') {
      if (stack.size() + 1 >= options_.max_depth) {
        return error("nested too deeply (limit " + std::to_string(options_.max_depth) + " levels)");
      }
      ++pos_;
      skip_white_space();
      const char close = c == '[' ? ']' : '}';
      if (!at_end() && peek() == close) {
        ++pos_;
        value = c == '[' ? Json::array() : Json::object();
      } else {
        stack.emplace_back();
        stack.back().value = c == '[' ? Json::array() : Json::object();
        if (c == '{') {
          if (auto err = read_key(stack.back())) return *err;
        }
        continue;
      }
    } else if (auto err = read_scalar(value)) {
      return *err;
    }

    // Hand the value to the enclosing containers, closing those that end.
    for (;;) {
      if (stack.empty()) {
        skip_white_space();
        if (!at_end()) return error("unexpected text after the value");
        return value;
      }
      Frame& top = stack.back();
      const bool is_array = top.value.is_array();
      store(top, std::move(value));
      skip_white_space();
      if (at_end()) return error("unexpected end of input");
      const char next = peek();
      if (next == ',') {
        ++pos_;
        skip_white_space();
        if (!at_end() && peek() == (is_array ? ']' : '}')) return error("trailing comma");
        if (!is_array) {
          if (auto err = read_key(top)) return *err;
        }
        break;
      }
      if (next != (is_array ? ']' : '}')) return error(is_array ? "expected ',' or ']'" : "expected ',' or '}'");
      ++pos_;
      value = std::move(top.value);
      stack.pop_back();
    }
  }
}

void Reader::store(Frame& frame, Json value) {
  if (frame.value.is_array()) {
    frame.value.push_back(std::move(value));
    return;
  }
  Json::Members& members = frame.value.members();
  if (frame.slot != NO_SLOT) {
    members[frame.slot].second = std::move(value);
    return;
  }
  if (frame.index) frame.index->emplace(frame.key, members.size());
  members.emplace_back(std::move(frame.key), std::move(value));
  if (!frame.index && members.size() > INDEXED_OBJECT_SIZE) {
    frame.index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
    for (std::size_t i = 0; i < members.size(); ++i) frame.index->emplace(members[i].first, i);
  }
}

std::optional<JsonError> Reader::read_key(Frame& frame) {
  skip_white_space();
  if (at_end()) return error("unexpected end of input");
  if (peek() != '"') return error("expected a string key");
  const std::size_t key_pos = pos_;
  frame.key.clear();
  if (auto err = read_string(frame.key)) return err;
  skip_white_space();
  if (at_end()) return error("unexpected end of input");
  if (peek() != ':') return error("expected ':'");
  ++pos_;

  frame.slot = NO_SLOT;
  const Json::Members& members = frame.value.members();
  if (frame.index) {
    auto found = frame.index->find(frame.key);
    if (found != frame.index->end()) frame.slot = found->second;
  } else {
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (members[i].first == frame.key) {
        frame.slot = i;
        break;
      }
    }
  }
  if (frame.slot != NO_SLOT && options_.reject_duplicate_keys) {
    return error_at(key_pos, "duplicate key \"" + frame.key + "\"");
  }
  return std::nullopt;
}

std::optional<JsonError> Reader::read_scalar(Json& out) {
  const char c = peek();
  if (c == '"') {
    std::string text;
    if (auto err = read_string(text)) return err;
    out = Json(std::move(text));
    return std::nullopt;
  }
  if (c == '-' || (c >= '0' && c <= '9')) return read_number(out);
  for (std::string_view word : {"true", "false", "null"}) {
    if (text_.substr(pos_, word.size()) == word) {
      pos_ += word.size();
      out = word == "null" ? Json() : Json(word == "true");
      return std::nullopt;
    }
  }
  return error("expected a value");
}

std::optional<JsonError> Reader::read_number(Json& out) {
  const std::size_t start = pos_;
  auto digit = [&] { return !at_end() && peek() >= '0' && peek() <= '9'; };
  if (peek() == '-') ++pos_;
  if (!digit()) return error("invalid number");
  if (peek() == '0') {
    ++pos_;
    if (digit()) return error("leading zero in a number");
  } else {
    while (digit()) ++pos_;
  }
  if (!at_end() && peek() == '.') {
    ++pos_;
    if (!digit()) return error("invalid number");
    while (digit()) ++pos_;
  }
  if (!at_end() && (peek() == 'e' || peek() == 'E')) {
    ++pos_;
    if (!at_end() && (peek() == '+' || peek() == '-')) ++pos_;
    if (!digit()) return error("invalid number");
    while (digit()) ++pos_;
  }
  out = Json::number(std::string(text_.substr(start, pos_ - start)));
  return std::nullopt;
}

std::optional<JsonError> Reader::read_hex4(unsigned& out) {
  out = 0;
  for (int k = 0; k < 4; ++k) {
    if (at_end()) return error("unexpected end of input");
    const char h = peek();
    unsigned v;
    if (h >= '0' && h <= '9') {
      v = static_cast<unsigned>(h - '0');
    } else if (h >= 'a' && h <= 'f') {
      v = static_cast<unsigned>(h - 'a' + 10);
    } else if (h >= 'A' && h <= 'F') {
      v = static_cast<unsigned>(h - 'A' + 10);
    } else {
      return error("invalid \\u escape");
    }
    out = out * 16 + v;
    ++pos_;
  }
  return std::nullopt;
}

std::optional<JsonError> Reader::read_string(std::string& out) {
  ++pos_;  // the opening quote
  for (;;) {
    const std::size_t run_start = pos_;
    bool ascii = true;
    // Eight bytes at a time while none of them ends the run; the byte loop
    // below finds the exact stop.
    std::uint64_t high_bits = 0;
    while (pos_ + 8 <= text_.size()) {
      std::uint64_t word;
      std::memcpy(&word, text_.data() + pos_, 8);
      if (has_string_stop(word)) break;
      high_bits |= word;
      pos_ += 8;
    }
    ascii = (high_bits & HIGH_BITS) == 0;
    while (!at_end()) {
      const auto b = static_cast<unsigned char>(peek());
      if (b == '"' || b == '\\' || b < 0x20) break;
      ascii = ascii && b < 0x80;
      ++pos_;
    }
    const std::string_view run = text_.substr(run_start, pos_ - run_start);
    if (!ascii) {
      // '"', '\' and control bytes never sit inside a multi-byte sequence,
      // so the run can be checked on its own.
      const std::size_t valid = utf8_valid_length(run);
      if (valid != run.size()) return error_at(run_start + valid, "invalid UTF-8");
    }
    out.append(run);
    if (at_end()) return error("unterminated string");
    const char c = peek();
    if (c == '"') {
      ++pos_;
      return std::nullopt;
    }
    if (c != '\\') return error("control character in a string");

    const std::size_t escape_pos = pos_;
    ++pos_;
    if (at_end()) return error("unexpected end of input");
    const char e = peek();
    ++pos_;
    switch (e) {
      case '"': out.push_back('"'); break;
      case '\\': out.push_back('\\'); break;
      case '/': out.push_back('/'); break;
      case 'b': out.push_back('\b'); break;
      case 'f': out.push_back('\f'); break;
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case 'u': {
        unsigned unit = 0;
        if (auto err = read_hex4(unit)) return err;
        char32_t code_point = unit;
        if (unit >= 0xDC00 && unit <= 0xDFFF) return error_at(escape_pos, "lone surrogate");
        if (unit >= 0xD800 && unit <= 0xDBFF) {
          if (text_.substr(pos_, 2) != "\\u") return error_at(escape_pos, "lone surrogate");
          pos_ += 2;
          unsigned low = 0;
          if (auto err = read_hex4(low)) return err;
          if (low < 0xDC00 || low > 0xDFFF) return error_at(escape_pos, "lone surrogate");
          code_point = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        utf8_append(out, code_point);
        break;
      }
      default:
        return error_at(escape_pos, "invalid escape");
    }
  }
}


}  // namespace

Result<Json, JsonError> json_read(std::string_view text, const JsonReadOptions& options) {
  return Reader(text, options).read();
}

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
  // Plain bytes are copied as they are scanned, eight at a time where they
  // can be.
  char* p = room(text.size() + 2);
  *p++ = '"';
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

void JsonWriter::value(const Json& value) {
  switch (value.type()) {
    case Json::Type::Null: raw("null"); break;
    case Json::Type::Bool: raw(value.as_bool() ? "true" : "false"); break;
    case Json::Type::Number: raw(value.number_text()); break;
    case Json::Type::String: string(value.as_string()); break;
    case Json::Type::Array: {
      raw('[');
      bool first = true;
      for (const Json& item : value.items()) {
        if (!first) raw(',');
        first = false;
        this->value(item);
      }
      raw(']');
      break;
    }
    case Json::Type::Object: {
      raw('{');
      bool first = true;
      for (const auto& [key, item] : value.members()) {
        if (!first) raw(',');
        first = false;
        string(key);
        raw(':');
        this->value(item);
      }
      raw('}');
      break;
    }
  }
}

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
