#pragma once

#include <cstddef>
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

  Json(const Json&) = default;
  Json(Json&&) noexcept = default;
  Json& operator=(const Json&) = default;
  Json& operator=(Json&&) noexcept = default;
  // Frees nested arrays and objects from an explicit stack, so that a deep
  // value cannot overflow the call stack: the reader's depth limit is the
  // only bound on nesting.
  ~Json();

  // `text` must be a JSON number; it is written back unchanged.
  static Json number(std::string text);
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
  struct NumberText {
    std::string text;
    bool operator==(const NumberText&) const = default;
  };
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
};

// Strict RFC 8259: one value and nothing but white space after it; valid
// UTF-8; no comments, trailing commas, leading zeros or lone surrogates.
Result<Json, JsonError> json_read(std::string_view text, const JsonReadOptions& options = {});

// A member of a document's top-level object, with the text its value has in
// the document.
struct JsonMemberText {
  std::string key;
  std::string_view text;
  Json value;  // null for a deferred member
};

// Reads `text` with the checks, errors and limits of json_read, for a
// document whose top-level object is wanted member by member: its members in
// order (a repeated key keeps its first place and takes the later value).
// The values of members named in `deferred` are checked but not built; their
// text can be read later. A document that holds no object gives no members.
Result<std::vector<JsonMemberText>, JsonError> json_read_members(std::string_view text,
                                                                 std::span<const std::string_view> deferred,
                                                                 const JsonReadOptions& options = {});

// Compact: no blanks, members in stored order, numbers as their text,
// strings with only '"', '\' and control characters escaped.
std::string json_write(const Json& value);
void json_write(const Json& value, std::string& out);
// A string value as json_write writes it, quotes included.
void json_write_string(std::string_view text, std::string& out);

}  // namespace qv
