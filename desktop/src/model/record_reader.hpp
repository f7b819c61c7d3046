#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "qv/base/json.hpp"
#include "qv/base/result.hpp"

namespace desktop {

// The strict reading of the embedded records: an object or an array of the
// declared fields, undeclared keys skipped, a declared key given twice
// refused, and in maps the value given last kept. Errors name what was
// expected ("struct CapData", "a sequence", "u8", ...) and where.
struct RecordError {
  std::string message;
  std::size_t line = 0;
  std::size_t column = 0;
  // "<message> at line L column C"
  std::string text() const;
};

// Thrown by the field readers while a text is read; read_records() turns it
// into a RecordError with the position of the value it concerns.
struct RecordFailure {
  std::string message;
  std::string path;
};

class RecordReader;

// Where a value stands in the text: the keys and item indexes that lead to it.
class RecordPath {
 public:
  RecordPath() = default;
  RecordPath key(std::string_view name) const;
  RecordPath item(std::size_t index) const;
  const std::string& text() const { return text_; }

 private:
  explicit RecordPath(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

// The declared fields of one record as found in the text, by position.
class RecordFields {
 public:
  const qv::Json* get(std::size_t field) const { return values_[field]; }
  const RecordPath& path(std::size_t field) const { return paths_[field]; }
  // The field, or a "missing field" failure.
  const qv::Json& required(std::size_t field) const;

 private:
  friend class RecordReader;
  std::vector<std::string_view> names_;
  std::vector<const qv::Json*> values_;
  std::vector<RecordPath> paths_;
};

class RecordReader {
 public:
  // The fields of a record named `what` ("struct CapData") with these
  // declared keys, in declaration order.
  RecordFields record(const qv::Json& value, const RecordPath& path, std::string_view what,
                      std::initializer_list<std::string_view> names) const;
  const qv::Json::Members& map(const qv::Json& value, const RecordPath& path) const;
  const std::vector<qv::Json>& sequence(const qv::Json& value, const RecordPath& path) const;
  // An array of exactly `size` items.
  const std::vector<qv::Json>& tuple(const qv::Json& value, const RecordPath& path, std::size_t size) const;
  std::string text(const qv::Json& value, const RecordPath& path) const;
  std::uint8_t u8(const qv::Json& value, const RecordPath& path) const;

  [[noreturn]] static void fail(const RecordPath& path, std::string message);
  [[noreturn]] static void fail_type(const qv::Json& found, const RecordPath& path, std::string_view expected);

 private:
  template <class Read>
  friend auto read_records(std::string_view text, Read&& read);
  // Paths of the members whose key was given twice in one object.
  std::unordered_set<std::string> repeated_;
};

// The JSON tree of a text, noting every key given twice in one object.
qv::Result<qv::Json, RecordError> parse_records(std::string_view text, std::unordered_set<std::string>& repeated);
// The failure with the line and column of the value it concerns.
RecordError locate_failure(std::string_view text, const RecordFailure& failure);

// Reads `text` as JSON and hands its root to `read(reader, root)`, which
// builds the records with the reader's field functions.
template <class Read>
auto read_records(std::string_view text, Read&& read) {
  using Value = decltype(read(std::declval<const RecordReader&>(), std::declval<const qv::Json&>()));
  using Out = qv::Result<Value, RecordError>;
  RecordReader reader;
  auto root = parse_records(text, reader.repeated_);
  if (!root) return Out(std::move(root).error());
  try {
    return Out(read(std::as_const(reader), root.value()));
  } catch (const RecordFailure& failure) {
    return Out(locate_failure(text, failure));
  }
}

}  // namespace desktop
