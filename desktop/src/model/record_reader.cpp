/*
 * Reads JSON text into a tree and checks its values against declared shapes, turning a mismatch
 * into a message with line and column. parse_records builds the tree, then walks the raw text
 * again for repeated keys, which the tree no longer shows. The RecordReader functions check tree
 * values and throw a RecordFailure that carries a path instead of a position. locate_failure walks
 * the text once more to find that path, so positions are worked out only after a read has failed.
 * Scanner and RecordPath must spell paths alike; a change to one needs the same change in the
 * other.
 */
#include "record_reader.hpp"

#include <optional>

namespace desktop {

namespace {

// Separates the steps of a path; it cannot occur unescaped in a JSON text.
constexpr char STEP = '\x1f';

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A second walk over a text that json_read accepted: it notes the keys given
// twice in one object (the tree keeps only the last) and finds where the
// value at a path starts.
class Scanner {
 public:
  // The walk checks no syntax and few bounds, so the text must have passed json_read first.
  explicit Scanner(std::string_view text) : text_(text) {}

  // Every repeated key, as the path of its member; stops early at `target`
  // when one is given, answering the offset of its value.
  std::optional<std::size_t> scan(std::unordered_set<std::string>* repeated, const std::string* target) {
    struct Frame {
      bool object;
      std::string path;
      std::size_t index = 0;
      std::unordered_set<std::string> keys;
    };
    std::vector<Frame> stack;
    std::string path;  // of the value about to be read
    while (true) {
      skip_blanks();
      if (!stack.empty() && stack.back().object) {
        Frame& frame = stack.back();
        std::string key = read_key();
        // Keys are compared decoded, and a path is recorded once however often its key comes back.
        if (!frame.keys.insert(key).second && repeated != nullptr) repeated->insert(frame.path + STEP + key);
        path = frame.path + STEP + key;
        skip_blanks();
        ++pos_;  // ':'
        skip_blanks();
      } else if (!stack.empty()) {
        // An item's step is "#0", "#1" and so on. A member named "#0" cannot be confused with it,
        // since one container is either an object or an array.
        path = stack.back().path + STEP + "#" + std::to_string(stack.back().index);
      }
      // The root has the empty path, so an empty target stops at the first value, past leading
      // blanks.
      if (target != nullptr && path == *target) return pos_;
      const char c = text_[pos_];
      if (c == '{' || c == '[') {
        ++pos_;
        skip_blanks();
        const char close = c == '{' ? '}' : ']';
        // An empty container gets no frame: its closing sign is consumed below and it ends like a
        // scalar.
        if (text_[pos_] != close) {
          stack.push_back({c == '{', path, 0, {}});
          continue;
        }
        ++pos_;
      } else if (c == '"') {
        skip_string();
      } else {
        while (pos_ < text_.size() && !blank(text_[pos_]) && text_[pos_] != ',' && text_[pos_] != ']' &&
               text_[pos_] != '}') {
          ++pos_;
        }
      }
      // After a value: the next item, or the end of one or more containers.
      while (true) {
        if (stack.empty()) return std::nullopt;
        skip_blanks();
        // Anything but a comma closes the innermost container, which is then a finished value
        // itself, so the loop goes on behind it. In [[1],2] the first ] pops the inner frame, and
        // the comma after it moves the outer index to 1.
        const char next = text_[pos_++];
        if (next == ',') {
          ++stack.back().index;
          break;
        }
        stack.pop_back();
      }
    }
  }

 private:
  void skip_blanks() {
    while (pos_ < text_.size() && blank(text_[pos_])) ++pos_;
  }
  // A backslash is skipped together with the byte after it, so an escaped quote does not end the
  // string.
  void skip_string() {
    ++pos_;
    while (text_[pos_] != '"') pos_ += text_[pos_] == '\\' ? 2 : 1;
    ++pos_;
  }
  std::string read_key() {
    const std::size_t start = pos_;
    skip_string();
    const std::string_view raw = text_.substr(start + 1, pos_ - start - 2);
    if (raw.find('\\') == std::string_view::npos) return std::string(raw);
    auto decoded = qv::json_read(text_.substr(start, pos_ - start));
    return decoded ? decoded.value().as_string() : std::string(raw);
  }

  std::string_view text_;
  // Moves only forward and is not reset, so a Scanner serves one scan.
  std::size_t pos_ = 0;
};

std::string describe(const qv::Json& value) {
  switch (value.type()) {
    case qv::Json::Type::Null:
      return "null";
    case qv::Json::Type::Bool:
      return std::string("boolean `") + (value.as_bool() ? "true" : "false") + "`";
    case qv::Json::Type::Number:
      return std::string(value.is_integer_text() ? "integer `" : "floating point `") + value.number_text() + "`";
    case qv::Json::Type::String:
      return "string " + qv::json_write(value);
    case qv::Json::Type::Array:
      return "sequence";
    case qv::Json::Type::Object:
      return "map";
  }
  return "value";
}

}  // namespace

std::string RecordError::text() const {
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

RecordPath RecordPath::key(std::string_view name) const { return RecordPath(text_ + STEP + std::string(name)); }

RecordPath RecordPath::item(std::size_t index) const {
  return RecordPath(text_ + STEP + "#" + std::to_string(index));
}

// A null pointer means the field was absent; a JSON null that was given is returned like any other
// value.
const qv::Json& RecordFields::required(std::size_t field) const {
  if (values_[field] == nullptr) {
    RecordReader::fail(paths_[field], "missing field `" + std::string(names_[field]) + "`");
  }
  return *values_[field];
}

void RecordReader::fail(const RecordPath& path, std::string message) {
  throw RecordFailure{std::move(message), path.text()};
}

void RecordReader::fail_type(const qv::Json& found, const RecordPath& path, std::string_view expected) {
  fail(path, "invalid type: " + describe(found) + ", expected " + std::string(expected));
}

// The result points into `value` and views the declared names, so both must outlive it. Slots
// follow the order of `names`, whichever order the text uses.
RecordFields RecordReader::record(const qv::Json& value, const RecordPath& path, std::string_view what,
                                  std::initializer_list<std::string_view> names) const {
  RecordFields fields;
  fields.names_.assign(names.begin(), names.end());
  fields.values_.assign(names.size(), nullptr);
  for (std::string_view name : names) fields.paths_.push_back(path.key(name));
  if (value.is_object()) {
    for (const auto& [key, member] : value.members()) {
      for (std::size_t i = 0; i < fields.names_.size(); ++i) {
        if (fields.names_[i] != key) continue;
        // Checked for declared names only; a repeated undeclared key passes unnoticed.
        if (repeated_.count(fields.paths_[i].text())) fail(fields.paths_[i], "duplicate field `" + key + "`");
        fields.values_[i] = &member;
      }
    }
  } else if (value.is_array()) {
    const auto& items = value.items();
    // Too many items are refused, but fewer are accepted: the slots left over stay null until
    // required() asks for one.
    if (items.size() > names.size()) {
      fail(path, "invalid length " + std::to_string(items.size()) + ", expected " + std::string(what) + " with " +
                     std::to_string(names.size()) + " elements");
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
      fields.values_[i] = &items[i];
      // The value was found by index, so its path must use the index too, or the scan would not
      // find it.
      fields.paths_[i] = path.item(i);
    }
    // A required field past the end is reported at the array.
    for (std::size_t i = items.size(); i < names.size(); ++i) fields.paths_[i] = path;
  } else {
    fail_type(value, path, what);
  }
  return fields;
}

const qv::Json::Members& RecordReader::map(const qv::Json& value, const RecordPath& path) const {
  if (!value.is_object()) fail_type(value, path, "a map");
  return value.members();
}

const std::vector<qv::Json>& RecordReader::sequence(const qv::Json& value, const RecordPath& path) const {
  if (!value.is_array()) fail_type(value, path, "a sequence");
  return value.items();
}

const std::vector<qv::Json>& RecordReader::tuple(const qv::Json& value, const RecordPath& path,
                                                 std::size_t size) const {
  const std::string expected = "a tuple of size " + std::to_string(size);
  if (!value.is_array()) fail_type(value, path, expected);
  if (value.size() != size) fail(path, "invalid length " + std::to_string(value.size()) + ", expected " + expected);
  return value.items();
}

std::string RecordReader::text(const qv::Json& value, const RecordPath& path) const {
  if (!value.is_string()) fail_type(value, path, "a string");
  return value.as_string();
}

std::uint8_t RecordReader::u8(const qv::Json& value, const RecordPath& path) const {
  if (!value.is_number() || !value.is_integer_text()) fail_type(value, path, "u8");
  const std::string& digits = value.number_text();
  // The length test comes before std::stoi, so a long number cannot overflow it: "1000" fails on
  // its four digits, "256" on its value. The minus test refuses "-0" as well.
  if (digits[0] == '-' || digits.size() > 3 || std::stoi(digits) > 255) {
    fail(path, "invalid value: integer `" + digits + "`, expected u8");
  }
  return static_cast<std::uint8_t>(std::stoi(digits));
}

qv::Result<qv::Json, RecordError> parse_records(std::string_view text, std::unordered_set<std::string>& repeated) {
  auto root = qv::json_read(text);
  if (!root) {
    const qv::JsonError& e = root.error();
    return RecordError{e.message, e.line, e.column};
  }
  Scanner(text).scan(&repeated, nullptr);
  return std::move(root).value();
}

RecordError locate_failure(std::string_view text, const RecordFailure& failure) {
  const std::size_t at = Scanner(text).scan(nullptr, &failure.path).value_or(0);
  RecordError error{failure.message, 1, 1};
  for (std::size_t i = 0; i < at; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n') {
      ++error.line;
      error.column = 1;
    } else if ((byte & 0xC0) != 0x80) {
      // Columns count code points: UTF-8 continuation bytes (10xxxxxx) add nothing, so a two-byte
      // letter moves the column by one.
      ++error.column;
    }
  }
  return error;
}

}  // namespace desktop
