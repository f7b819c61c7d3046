#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>

#include "base/json_bytes.hpp"
#include "base/json_document.hpp"
#include "base/json_items.hpp"
#include "qv/base/json.hpp"
#include "qv/base/unicode.hpp"

namespace qv {

namespace {

// Objects larger than this get a hash index of their keys while they are
// read, so duplicate checks stay linear in the document size.
constexpr std::size_t INDEXED_OBJECT_SIZE = 16;

// The keys of one large object being read, as positions in the reader's key
// stack (positions stay valid while that stack grows, where views of its
// short strings would not), in an open-addressing table kept at most half
// full.
template <class Key>
class KeyIndex {
 public:
  explicit KeyIndex(const std::vector<Key>& keys) : keys_(&keys), slots_(64, EMPTY) {}

  void add(std::size_t position) {
    if (2 * (count_ + 1) > slots_.size()) {
      std::vector<std::size_t> old(2 * slots_.size(), EMPTY);
      old.swap(slots_);
      for (std::size_t kept : old) {
        if (kept != EMPTY) place(kept);
      }
    }
    place(position);
    ++count_;
  }

  std::optional<std::size_t> find(std::string_view key) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash(key) & mask; slots_[i] != EMPTY; i = (i + 1) & mask) {
      if (std::string_view((*keys_)[slots_[i]]) == key) return slots_[i];
    }
    return std::nullopt;
  }

 private:
  static constexpr std::size_t EMPTY = static_cast<std::size_t>(-1);
  static std::size_t hash(std::string_view key) { return std::hash<std::string_view>{}(key); }

  void place(std::size_t position) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash((*keys_)[position]) & mask;
    while (slots_[i] != EMPTY) i = (i + 1) & mask;
    slots_[i] = position;
  }

  const std::vector<Key>* keys_;
  std::vector<std::size_t> slots_;  // a power of two of them
  std::size_t count_ = 0;
};

// A string as read: a view of the text where it has no escapes, else the
// decoded text in `buffer`.
struct StringRead {
  // The view in two words, each stored and loaded on its own: a view
  // copied whole is loaded as one 16-byte word just after two 8-byte
  // stores, which the processor cannot forward and stalls on.
  const char* data = nullptr;
  std::size_t size = 0;
  bool decoded = false;
  std::string buffer;

  std::string_view view() const { return {data, size}; }
  void set_view(std::string_view text) {
    data = text.data();
    size = text.size();
  }
};

// Builds Json values for json_read.
struct TreeSink {
  using Value = Json;
  using Key = std::string;

  static std::string text(StringRead& s) { return s.decoded ? std::move(s.buffer) : std::string(s.view()); }
  void string(std::vector<Json>& values, StringRead& s) { values.emplace_back(text(s)); }
  void key(std::vector<std::string>& keys, StringRead& s) { keys.push_back(text(s)); }
  void number(std::vector<Json>& values, std::string_view text) { values.push_back(Json::number(std::string(text))); }
  void boolean(std::vector<Json>& values, bool value) { values.emplace_back(value); }
  void null(std::vector<Json>& values) { values.emplace_back(); }
  void empty(std::vector<Json>& values, bool array) { values.push_back(array ? Json::array() : Json::object()); }
  void defer(Value&, std::string_view) {}

  // Replace values[first..] with the array or object holding them.
  void array(std::vector<Json>& values, std::size_t first) {
    Json out = Json::array();
    std::vector<Json>& items = out.items();
    items.reserve(values.size() - first);
    std::move(values.begin() + static_cast<std::ptrdiff_t>(first), values.end(), std::back_inserter(items));
    replace(values, first, std::move(out));
  }
  void object(std::vector<Json>& values, std::size_t first, std::vector<std::string>& keys, std::size_t first_key) {
    Json out = Json::object();
    Json::Members& members = out.members();
    members.reserve(values.size() - first);
    for (std::size_t v = first, k = first_key; v < values.size(); ++v, ++k) {
      members.emplace_back(std::move(keys[k]), std::move(values[v]));
    }
    replace(values, first, std::move(out));
  }
  static void replace(std::vector<Json>& values, std::size_t first, Json container) {
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(first), values.end());
    values.push_back(std::move(container));
  }
};

}  // namespace

// Builds the views of a JsonDocument: the items of each container are copied
// to the end of the node table when it closes, its keys to the key table.
struct JsonViewBuilder {
  using Value = JsonView;
  using Key = std::string_view;

  JsonDocumentStorage* storage;

  std::string_view text(StringRead& s) {
    if (!s.decoded) [[likely]] return s.view();
    return keep_decoded(s);
  }
  [[gnu::noinline]] std::string_view keep_decoded(StringRead& s) {
    return *storage->decoded.emplace_back(std::make_unique<std::string>(std::move(s.buffer)));
  }
  // Scalars are pushed and then filled in place. A view made first and then
  // pushed is stored piece by piece on the call stack and copied 16 bytes at
  // a time, a load the processor cannot forward from those stores and
  // stalls on; the same goes for a key.
  JsonView& push(std::vector<JsonView>& values, Json::Type type) {
    JsonView& view = values.emplace_back();
    view.storage_ = storage;
    view.type_ = static_cast<std::uint8_t>(type);
    return view;
  }
  void string(std::vector<JsonView>& values, StringRead& s) {
    const std::string_view value = text(s);
    push(values, Json::Type::String).text_ = value;
  }
  void key(std::vector<std::string_view>& keys, StringRead& s) {
    if (!s.decoded) [[likely]] {
      keys.emplace_back(s.data, s.size);
    } else {
      keys.push_back(keep_decoded(s));
    }
  }
  void number(std::vector<JsonView>& values, std::string_view text) { push(values, Json::Type::Number).text_ = text; }
  void boolean(std::vector<JsonView>& values, bool value) { push(values, Json::Type::Bool).flag_ = value; }
  void null(std::vector<JsonView>& values) { push(values, Json::Type::Null); }
  void empty(std::vector<JsonView>& values, bool array) { push(values, array ? Json::Type::Array : Json::Type::Object); }
  void defer(Value& value, std::string_view text) {
    value.flag_ = true;
    value.text_ = text;
  }

  // Replaces values[first..] with the array or object holding them.
  JsonView& close(std::vector<JsonView>& values, std::size_t first, Json::Type type) {
    const auto first_node = static_cast<std::uint32_t>(storage->nodes.size());
    const auto count = static_cast<std::uint32_t>(values.size() - first);
    storage->nodes.insert(storage->nodes.end(), values.begin() + static_cast<std::ptrdiff_t>(first), values.end());
    values.resize(first);
    JsonView& view = push(values, type);
    view.first_ = first_node;
    view.count_ = count;
    return view;
  }
  void array(std::vector<JsonView>& values, std::size_t first) { close(values, first, Json::Type::Array); }
  void object(std::vector<JsonView>& values, std::size_t first, std::vector<std::string_view>& keys,
              std::size_t first_key) {
    close(values, first, Json::Type::Object).first_key_ = static_cast<std::uint32_t>(storage->keys.size());
    storage->keys.insert(storage->keys.end(), keys.begin() + static_cast<std::ptrdiff_t>(first_key), keys.end());
  }
};

namespace {

// Reads without recursion. Finished values wait on one stack and the keys of
// open objects on another; a closing bracket hands its container's values to
// the sink, which builds the container at its exact size. Values inside a
// deferred member are checked the same way but not built.
template <class Sink>
class Reader {
 public:
  using Value = typename Sink::Value;
  using Key = typename Sink::Key;

  // The stacks come from the thread's spare ones, so that reading many
  // small documents allocates nothing for them; a read from inside a read
  // finds the spare taken and starts its own.
  Reader(std::string_view text, const JsonReadOptions& options, Sink sink)
      : text_(text), options_(options), sink_(std::move(sink)) {
    Scratch& spare = spare_scratch();
    stack_.swap(spare.stack);
    values_.swap(spare.values);
    keys_.swap(spare.keys);
    if (stack_.capacity() == 0) {
      stack_.reserve(16);
      values_.reserve(64);
      keys_.reserve(64);
    }
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // Gives the stacks back empty; those grown by a large document are freed.
  ~Reader() {
    constexpr std::size_t KEPT = 4096;
    if (values_.capacity() > KEPT || keys_.capacity() > KEPT || stack_.capacity() > KEPT) return;
    stack_.clear();
    values_.clear();
    keys_.clear();
    // Whatever the spare holds now (a read from inside this one gave it
    // back) is freed with this reader.
    Scratch& spare = spare_scratch();
    stack_.swap(spare.stack);
    values_.swap(spare.values);
    keys_.swap(spare.keys);
  }

  // The top-level object's members named in `deferred` are only checked,
  // or only matched bracket for bracket when not `check_deferred`.
  Result<Value, JsonError> read(std::span<const std::string_view> deferred = {}, bool check_deferred = true);

 private:
  // An array or object being read: its values are values_[first..] and an
  // object's keys keys_[first_key..] (kept where values are built or
  // duplicates refused). For an object, `slot` is the member that the value
  // being read replaces, if any.
  struct Frame {
    bool is_array = true;
    bool build = true;        // the container itself
    bool build_value = true;  // the value being read in it
    bool keep_keys = true;
    std::size_t first = 0;
    std::size_t first_key = 0;
    std::size_t slot = NO_SLOT;
    std::unique_ptr<KeyIndex<Key>> index;
  };
  static constexpr std::size_t NO_SLOT = static_cast<std::size_t>(-1);

  struct Scratch {
    std::vector<Frame> stack;
    std::vector<Value> values;
    std::vector<Key> keys;
  };
  static Scratch& spare_scratch() {
    static thread_local Scratch spare;
    return spare;
  }

  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return text_[pos_]; }
  [[gnu::always_inline]] void skip_white_space() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      // Most bytes met here are no blank: one test tells them.
      if (static_cast<unsigned char>(c) > ' ' || (c != ' ' && c != '\t' && c != '\n' && c != '\r')) break;
      ++pos_;
    }
  }
  // Whether values read now are members of the top-level object and some
  // are deferred; asked about every value, so kept as the stack changes.
  bool at_member_level() const { return member_level_; }
  void stack_changed() { member_level_ = !deferred_.empty() && stack_.size() == 1 && !stack_.front().is_array; }

  JsonError error_at(std::size_t pos, std::string message) const;
  JsonError error(std::string message) const { return error_at(pos_, std::move(message)); }

  std::optional<JsonError> read_value();
  std::optional<JsonError> read_scalar(bool build);
  // Reads the string at pos_; only checks it when `out` is null.
  std::optional<JsonError> read_string(StringRead* out);
  // The same for any string: escapes, non-ASCII text, errors.
  [[gnu::noinline]] std::optional<JsonError> read_any_string(StringRead* out);
  std::optional<JsonError> read_number(bool build);
  std::optional<JsonError> read_hex4(unsigned& out);
  // Reads `"key" :` for the frame and finds the member it names.
  std::optional<JsonError> read_key(Frame& frame);

  std::string_view text_;
  const JsonReadOptions& options_;
  Sink sink_;
  std::size_t pos_ = 0;
  std::vector<Frame> stack_;
  std::vector<Value> values_;
  std::vector<Key> keys_;
  StringRead string_;

  std::span<const std::string_view> deferred_;
  bool check_deferred_ = true;
  std::size_t member_start_ = 0;
  bool member_level_ = false;
};

template <class Sink>
JsonError Reader<Sink>::error_at(std::size_t pos, std::string message) const {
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

template <class Sink>
Result<typename Sink::Value, JsonError> Reader<Sink>::read(std::span<const std::string_view> deferred,
                                                           bool check_deferred) {
  deferred_ = deferred;
  check_deferred_ = check_deferred;
  if (auto err = read_value()) return *err;
  return std::move(values_.back());
}

template <class Sink>
std::optional<JsonError> Reader<Sink>::read_value() {
  bool build = true;
  for (;;) {
    // Read a value, or open a container and read its first value.
    skip_white_space();
    if (at_end()) return error("unexpected end of input");
    if (at_member_level()) member_start_ = pos_;
    const char c = peek();
    if (!build && !check_deferred_ && at_member_level() && (c == '[' || c == '{')) {
      const char* const value_end = skip_container(text_.data() + pos_, text_.data() + text_.size());
      pos_ = static_cast<std::size_t>(value_end - text_.data());
    } else if (c == '[' || c == '{') {
      if (stack_.size() + 1 >= options_.max_depth) {
        return error("nested too deeply (limit " + std::to_string(options_.max_depth) + " levels)");
      }
      ++pos_;
      skip_white_space();
      const char close = c == '[' ? ']' : '}';
      if (!at_end() && peek() == close) {
        ++pos_;
        if (build) sink_.empty(values_, c == '[');
      } else {
        Frame& frame = stack_.emplace_back();
        frame.is_array = c == '[';
        frame.build = build;
        frame.build_value = build;
        frame.keep_keys = build || options_.reject_duplicate_keys;
        frame.first = values_.size();
        frame.first_key = keys_.size();
        stack_changed();
        if (c == '{') {
          if (auto err = read_key(frame)) return err;
        }
        build = frame.build_value;
        continue;
      }
    } else if (auto err = read_scalar(build)) {
      return err;
    }

    // Hand the value to the enclosing containers, closing those that end.
    for (;;) {
      if (stack_.empty()) {
        skip_white_space();
        if (!at_end()) return error("unexpected text after the value");
        return std::nullopt;
      }
      Frame& top = stack_.back();
      if (top.build_value && top.slot != NO_SLOT) {
        values_[top.first + top.slot] = std::move(values_.back());
        values_.pop_back();
      }
      if (at_member_level() && !top.build_value) {
        const std::size_t member = top.slot != NO_SLOT ? top.slot : values_.size() - 1 - top.first;
        sink_.defer(values_[top.first + member], text_.substr(member_start_, pos_ - member_start_));
      }
      skip_white_space();
      if (at_end()) return error("unexpected end of input");
      const char next = peek();
      if (next == ',') {
        ++pos_;
        skip_white_space();
        if (!at_end() && peek() == (top.is_array ? ']' : '}')) return error("trailing comma");
        if (!top.is_array) {
          if (auto err = read_key(top)) return err;
        }
        build = top.build_value;
        break;
      }
      if (next != (top.is_array ? ']' : '}')) {
        return error(top.is_array ? "expected ',' or ']'" : "expected ',' or '}'");
      }
      ++pos_;
      if (top.build) {
        if (top.is_array) {
          sink_.array(values_, top.first);
        } else {
          sink_.object(values_, top.first, keys_, top.first_key);
        }
      }
      if (top.keep_keys && !top.is_array) keys_.resize(top.first_key);
      stack_.pop_back();
      stack_changed();
    }
  }
}

template <class Sink>
std::optional<JsonError> Reader<Sink>::read_key(Frame& frame) {
  skip_white_space();
  if (at_end()) return error("unexpected end of input");
  if (peek() != '"') return error("expected a string key");
  const std::size_t key_pos = pos_;
  if (auto err = read_string(frame.keep_keys ? &string_ : nullptr)) return err;
  skip_white_space();
  if (at_end()) return error("unexpected end of input");
  if (peek() != ':') return error("expected ':'");
  ++pos_;
  if (!frame.keep_keys) return std::nullopt;

  const std::string_view key = string_.decoded ? std::string_view(string_.buffer) : string_.view();
  frame.slot = NO_SLOT;
  if (options_.keys_unique && !options_.reject_duplicate_keys) {
    // Nothing to find.
  } else if (frame.index) {
    if (auto found = frame.index->find(key)) frame.slot = *found - frame.first_key;
  } else {
    for (std::size_t i = frame.first_key; i < keys_.size(); ++i) {
      if (same_text(keys_[i], key)) {
        frame.slot = i - frame.first_key;
        break;
      }
    }
  }
  if (at_member_level() && &frame == &stack_.front()) {
    frame.build_value = std::find(deferred_.begin(), deferred_.end(), key) == deferred_.end();
    // A deferred member keeps its place among the values.
    if (!frame.build_value && frame.slot == NO_SLOT) sink_.null(values_);
  }
  if (frame.slot != NO_SLOT) {
    if (options_.reject_duplicate_keys) return error_at(key_pos, "duplicate key \"" + std::string(key) + "\"");
    return std::nullopt;
  }
  sink_.key(keys_, string_);
  const std::size_t position = keys_.size() - 1;
  if (options_.keys_unique && !options_.reject_duplicate_keys) {
    // No index to keep.
  } else if (frame.index) {
    frame.index->add(position);
  } else if (position - frame.first_key >= INDEXED_OBJECT_SIZE) {
    frame.index = std::make_unique<KeyIndex<Key>>(keys_);
    for (std::size_t i = frame.first_key; i <= position; ++i) frame.index->add(i);
  }
  return std::nullopt;
}

template <class Sink>
std::optional<JsonError> Reader<Sink>::read_scalar(bool build) {
  const char c = peek();
  if (c == '"') {
    if (!build) return read_string(nullptr);
    if (auto err = read_string(&string_)) return err;
    sink_.string(values_, string_);
    return std::nullopt;
  }
  if (c == '-' || (c >= '0' && c <= '9')) return read_number(build);
  const std::string_view rest = text_.substr(pos_);
  if (rest.starts_with("true") || rest.starts_with("false")) {
    const bool value = c == 't';
    pos_ += value ? 4 : 5;
    if (build) sink_.boolean(values_, value);
    return std::nullopt;
  }
  if (rest.starts_with("null")) {
    pos_ += 4;
    if (build) sink_.null(values_);
    return std::nullopt;
  }
  return error("expected a value");
}

template <class Sink>
std::optional<JsonError> Reader<Sink>::read_number(bool build) {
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
  if (build) sink_.number(values_, text_.substr(start, pos_ - start));
  return std::nullopt;
}

template <class Sink>
std::optional<JsonError> Reader<Sink>::read_hex4(unsigned& out) {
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

template <class Sink>
inline std::optional<JsonError> Reader<Sink>::read_string(StringRead* out) {
  // Most strings are plain ASCII text up to the closing quote: their text
  // as it stands.
  const char* const start = text_.data() + pos_ + 1;
  const char* const end = text_.data() + text_.size();
  bool non_ascii = false;
  const char* const stop = plain_run_end(start, end, non_ascii);
  if (stop == end || *stop != '"' || non_ascii) [[unlikely]] return read_any_string(out);
  if (out) {
    out->decoded = false;
    out->data = start;
    out->size = static_cast<std::size_t>(stop - start);
  }
  pos_ = static_cast<std::size_t>(stop + 1 - text_.data());
  return std::nullopt;
}

template <class Sink>
std::optional<JsonError> Reader<Sink>::read_any_string(StringRead* out) {
  ++pos_;  // the opening quote
  const char* const end = text_.data() + text_.size();
  if (out) {
    out->decoded = false;
    out->buffer.clear();
  }
  for (;;) {
    const char* const run = text_.data() + pos_;
    bool non_ascii = false;
    const char* const p = plain_run_end(run, end, non_ascii);
    const std::string_view text(run, static_cast<std::size_t>(p - run));
    pos_ += text.size();
    if (non_ascii) {
      // '"', '\' and control bytes never sit inside a multi-byte sequence,
      // so the run can be checked on its own.
      const std::size_t valid = utf8_valid_length(text);
      if (valid != text.size()) return error_at(pos_ - text.size() + valid, "invalid UTF-8");
    }
    if (at_end()) return error("unterminated string");
    const char c = peek();
    if (c == '"') {
      ++pos_;
      if (out) {
        // Without escapes the string is its text as it stands.
        if (out->decoded) {
          out->buffer.append(text);
        } else {
          out->set_view(text);
        }
      }
      return std::nullopt;
    }
    if (c != '\\') return error("control character in a string");
    if (out) {
      out->decoded = true;
      out->buffer.append(text);
    }

    const std::size_t escape_pos = pos_;
    ++pos_;
    if (at_end()) return error("unexpected end of input");
    const char e = peek();
    ++pos_;
    char plain = 0;
    switch (e) {
      case '"': plain = '"'; break;
      case '\\': plain = '\\'; break;
      case '/': plain = '/'; break;
      case 'b': plain = '\b'; break;
      case 'f': plain = '\f'; break;
      case 'n': plain = '\n'; break;
      case 'r': plain = '\r'; break;
      case 't': plain = '\t'; break;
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
        if (out) utf8_append(out->buffer, code_point);
        continue;
      }
      default:
        return error_at(escape_pos, "invalid escape");
    }
    if (out) out->buffer.push_back(plain);
  }
}

}  // namespace

Result<Json, JsonError> json_read(std::string_view text, const JsonReadOptions& options) {
  return Reader<TreeSink>(text, options, TreeSink{}).read();
}

std::optional<JsonError> json_read_document_into(JsonDocument& document, std::string_view text,
                                                 std::span<const std::string_view> deferred, bool check_deferred,
                                                 const JsonReadOptions& options) {
  document.root_ = JsonView();
  if (document.storage_ && document.storage_.use_count() == 1) {
    // Whoever held it last has let go; their reads happen before ours.
    std::atomic_thread_fence(std::memory_order_acquire);
    document.storage_->clear();
  } else {
    document.storage_ = std::make_shared<JsonDocumentStorage>();
  }
  JsonDocumentStorage& storage = *document.storage_;
  // A value takes a few bytes of text at least: room for most documents'
  // nodes up front saves copying the table as it grows.
  storage.nodes.reserve(text.size() / 32);
  storage.keys.reserve(text.size() / 64);
  auto root = Reader<JsonViewBuilder>(text, options, JsonViewBuilder{&storage}).read(deferred, check_deferred);
  if (!root.ok()) return std::move(root).error();
  document.root_ = root.value();
  return std::nullopt;
}

Result<JsonDocument, JsonError> json_read_document(std::string_view text, std::span<const std::string_view> deferred,
                                                   bool check_deferred, const JsonReadOptions& options) {
  JsonDocument document;
  if (auto error = json_read_document_into(document, text, deferred, check_deferred, options)) return std::move(*error);
  return document;
}

}  // namespace qv
