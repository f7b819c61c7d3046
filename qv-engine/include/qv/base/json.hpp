#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "qv/base/result.hpp"

namespace qv {

// A JSON value that keeps what a document says: object members in their
// order (a key set again keeps its place and takes the new value) and
// numbers as the exact text they were written with, so 1e999 and a
// 100-digit integer survive a read and a write unchanged.
class Json {
 public:
  enum class Type { Null, Bool, Number, String, Array, Object };
  using Members = std::vector<std::pair<std::string, Json>>;

  Json() = default;
  Json(std::nullptr_t) {}
  Json(bool value) : data_(value) {}
  Json(std::string value) : data_(std::move(value)) {}
  Json(std::string_view value) : data_(std::string(value)) {}
  Json(const char* value) : data_(std::string(value)) {}
  // Numbers are made with number() or integer(); this keeps Json(1) or
  // Json(0.5) from turning silently into a boolean.
  template <class T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
  Json(T) = delete;

  // Copying, comparing, writing and freeing go below a fixed depth from an
  // explicit stack, so that a deep value cannot overflow the call stack:
  // the reader's depth limit is the only bound on nesting.
  Json(const Json& other);
  Json(Json&&) noexcept = default;
  Json& operator=(const Json& other);
  Json& operator=(Json&&) noexcept = default;
  ~Json();

  // `text` must be a JSON number; it is written back unchanged.
  static Json number(std::string text);
  // As *this = number(text); a number held already keeps its storage, so a
  // value rewritten for every answer allocates nothing.
  void assign_number(std::string_view text);
  static Json integer(long long value);
  static Json array();
  static Json object();

  Type type() const { return static_cast<Type>(data_.index()); }
  bool is_null() const { return type() == Type::Null; }
  bool is_bool() const { return type() == Type::Bool; }
  bool is_number() const { return type() == Type::Number; }
  bool is_string() const { return type() == Type::String; }
  bool is_array() const { return type() == Type::Array; }
  bool is_object() const { return type() == Type::Object; }

  bool as_bool() const;
  const std::string& number_text() const;
  // The number is written as a whole number: an optional '-' and digits.
  bool is_integer_text() const;
  const std::string& as_string() const;

  std::vector<Json>& items();
  const std::vector<Json>& items() const;
  void push_back(Json value);

  Members& members();
  const Members& members() const;
  // The member with this key, or null when there is none or this is not an
  // object.
  const Json* find(std::string_view key) const;
  Json* find(std::string_view key);
  // Replaces the value of an existing member in place, else appends.
  void set(std::string key, Json value);

  // Items of an array, members of an object, 0 for anything else.
  std::size_t size() const;

  // Structural; numbers compare by text (1.0 and 1 differ), members by
  // order as well as content.
  bool operator==(const Json& other) const;

  // A JSON number: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
  static bool is_number_text(std::string_view text);

 private:
  // Builds values in their place from a document's views.
  friend class JsonView;
  struct NumberText {
    std::string text;
    bool operator==(const NumberText&) const = default;
  };
  using Pairs = std::vector<std::pair<const Json*, const Json*>>;
  using CopyTargets = std::vector<std::pair<const Json*, Json*>>;
  static void copy_nested(const Json& from, Json& to, unsigned depth, CopyTargets& deeper);
  static bool equal_nested(const Json& a, const Json& b, unsigned depth, Pairs& deeper);
  // Alternatives in the order of Type.
  std::variant<std::monostate, bool, NumberText, std::string, std::vector<Json>, Members> data_;
};

struct JsonError {
  std::string message;
  std::size_t line = 0;    // 1-based
  std::size_t column = 0;  // 1-based, in characters
  // "<message> at line L column C"
  std::string text() const;
};

struct JsonReadOptions {
  // Arrays and objects nested max_depth levels deep fail the reading, so
  // the default accepts 127 levels. The reader never recurses, whatever the
  // limit.
  std::size_t max_depth = 128;
  // A key given twice in one object fails the reading; otherwise the later
  // value replaces the earlier one in place.
  bool reject_duplicate_keys = false;
  // The text holds no key twice in one object (our own writer made it), so
  // keys are not compared with the object's earlier keys.
  bool keys_unique = false;
};

// Strict RFC 8259: one value and nothing but white space after it; valid
// UTF-8; no comments, trailing commas, leading zeros or lone surrogates.
Result<Json, JsonError> json_read(std::string_view text, const JsonReadOptions& options = {});

struct JsonDocumentStorage;

// A value of a JsonDocument: strings and numbers are views of the document's
// text (or of text it decoded), arrays and objects ranges of its node table.
// Valid while the document lives.
class JsonView {
 public:
  using Type = Json::Type;

  Type type() const { return static_cast<Type>(type_); }
  bool is_null() const { return type() == Type::Null; }
  bool is_bool() const { return type() == Type::Bool; }
  bool is_number() const { return type() == Type::Number; }
  bool is_string() const { return type() == Type::String; }
  bool is_array() const { return type() == Type::Array; }
  bool is_object() const { return type() == Type::Object; }

  bool as_bool() const { return flag_; }
  std::string_view number_text() const { return text_; }
  std::string_view as_string() const { return text_; }
  // Items of an array or the values of an object's members, in order.
  std::span<const JsonView> items() const;
  // The keys of an object's members, in the order of items().
  std::span<const std::string_view> keys() const;
  std::size_t size() const { return count_; }
  // The member with this key, or null when there is none or this is not an
  // object.
  const JsonView* find(std::string_view key) const;

  // A deferred member (null otherwise) keeps the JSON text of its value.
  bool is_deferred() const { return flag_ && is_null(); }
  std::string_view deferred_text() const { return text_; }

  // The value as a Json of its own.
  Json to_json() const;

 private:
  friend struct JsonViewBuilder;
  const JsonDocumentStorage* storage_ = nullptr;
  std::string_view text_;
  std::uint32_t first_ = 0;
  std::uint32_t count_ = 0;
  std::uint32_t first_key_ = 0;
  std::uint8_t type_ = 0;  // a Type, in a byte to keep the views small
  bool flag_ = false;     // a bool's value; for null, deferred
};

// A document read once for a caller that takes some values out of it: no
// value of its own is allocated, so reading and dropping it is cheap. The
// text must outlive the document.
class JsonDocument {
 public:
  const JsonView& root() const { return root_; }

 private:
  friend std::optional<JsonError> json_read_document_into(JsonDocument&, std::string_view,
                                                          std::span<const std::string_view>, bool,
                                                          const JsonReadOptions&);
  friend class SpareJsonDocument;
  JsonView root_;
  // Behind a pointer so that views stay valid when the document moves.
  std::shared_ptr<JsonDocumentStorage> storage_;
};

// Reads `text` with the checks, errors and limits of json_read. The values of
// the top-level members named in `deferred` are checked but not built: they
// are deferred views holding their JSON text, to be read later. Without
// `check_deferred` their arrays and objects are only matched bracket for
// bracket: for a text known to be valid, such as one json_write made.
Result<JsonDocument, JsonError> json_read_document(std::string_view text,
                                                   std::span<const std::string_view> deferred = {},
                                                   bool check_deferred = true, const JsonReadOptions& options = {});

// As json_read_document, into `document`: its storage is reused when no
// copy of the document shares it, so reading small documents one after
// another into one allocates nothing. On an error the root is null.
std::optional<JsonError> json_read_document_into(JsonDocument& document, std::string_view text,
                                                 std::span<const std::string_view> deferred = {},
                                                 bool check_deferred = true, const JsonReadOptions& options = {});

// The texts of the items of a JSON array, in order, each to be read on its
// own: for a text already checked (a deferred member's) or made by our
// writer. Gives none for a text that is no array.
std::vector<std::string_view> json_array_item_texts(std::string_view array_text);

// The calling thread's spare document, taken out while this lives and given
// back after, for json_read_document_into. A read from inside a read on the
// same thread finds the spare taken and gets a document of its own.
class SpareJsonDocument {
 public:
  SpareJsonDocument();
  ~SpareJsonDocument();
  SpareJsonDocument(const SpareJsonDocument&) = delete;
  SpareJsonDocument& operator=(const SpareJsonDocument&) = delete;

  JsonDocument& operator*() { return document_; }
  JsonDocument* operator->() { return &document_; }

 private:
  JsonDocument document_;
};

// f(key, value) for each member of an object, in stored order.
template <class F>
void for_each_member(const Json& object, F&& f) {
  for (const auto& [key, value] : object.members()) f(std::string_view(key), value);
}
template <class F>
void for_each_member(const JsonView& object, F&& f) {
  const std::span<const std::string_view> keys = object.keys();
  const std::span<const JsonView> values = object.items();
  for (std::size_t i = 0; i < values.size(); ++i) f(keys[i], values[i]);
}

// Compact: no blanks, members in stored order, numbers as their text,
// strings with only '"', '\' and control characters escaped.
std::string json_write(const Json& value);
void json_write(const Json& value, std::string& out);
// A string value as json_write writes it, quotes included.
void json_write_string(std::string_view text, std::string& out);

// Writes compact JSON piece by piece at the end of a text, for callers that
// lay out their own document: pieces go in with plain stores into room made
// ahead, not one std::string call each. The text holds spare room until
// finish().
class JsonWriter {
 public:
  explicit JsonWriter(std::string& out, std::size_t expected = 256);
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;

  void raw(char c) {
    *room(1) = c;
    ++next_;
  }
  void raw(std::string_view text);
  // Quoted, escaped as json_write_string escapes.
  void string(std::string_view text);
  // As json_write writes it.
  void value(const Json& value);
  void value(const JsonView& value);

  // At least n characters to write into; the caller passes the end of what
  // it wrote to advance().
  char* room(std::size_t n) {
    if (static_cast<std::size_t>(end_ - next_) < n) grow(n);
    return next_;
  }
  void advance(char* end) { next_ = end; }

  // Cuts the spare room off; the text is complete.
  void finish();

 private:
  void grow(std::size_t n);
  // string() for any text, and for a text with a byte to escape.
  [[gnu::noinline]] void any_string(std::string_view text);
  [[gnu::noinline]] void escaped_string(std::string_view text);

  std::string& out_;
  char* next_;
  char* end_;
};

}  // namespace qv
