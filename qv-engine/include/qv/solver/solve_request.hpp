#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "qv/base/json.hpp"

namespace qv {

// One input exactly as a caller gave it, before units, types or ranges are
// applied. The Json variant never holds a number or a string.
class InputValue {
 public:
  enum class Kind : std::uint8_t { Text, Int, Float, Json };

  static InputValue text(std::string value) { return InputValue(std::in_place_index<0>, std::move(value)); }
  static InputValue integer(std::int64_t value) { return InputValue(std::in_place_index<1>, value); }
  static InputValue real(double value) { return InputValue(std::in_place_index<2>, value); }
  static InputValue json(qv::Json value) { return InputValue(std::in_place_index<3>, std::move(value)); }

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  bool is_text() const { return kind() == Kind::Text; }
  bool is_int() const { return kind() == Kind::Int; }
  bool is_float() const { return kind() == Kind::Float; }
  bool is_json() const { return kind() == Kind::Json; }

  const std::string& as_text() const { return std::get<0>(value_); }
  std::int64_t as_int() const { return std::get<1>(value_); }
  double as_float() const { return std::get<2>(value_); }
  const qv::Json& as_json() const { return std::get<3>(value_); }

  friend bool operator==(const InputValue&, const InputValue&) = default;

 private:
  template <std::size_t I, class T>
  InputValue(std::in_place_index_t<I> index, T&& value) : value_(index, std::forward<T>(value)) {}

  std::variant<std::string, std::int64_t, double, qv::Json> value_;
};

// Inputs in the caller's order; a name may repeat.
using InputList = std::vector<std::pair<std::string, InputValue>>;

// A number whose text is -?digits within 64 bits is Int; any other number is
// Float (NaN when it lies beyond the double range); a string is Text; the rest
// is kept as Json.
InputValue input_value_from_json(const Json& value);

struct SolveRequest {
  std::string key;
  InputList inputs;
  std::optional<std::string> target;
};

// Reads "key", "inputs" (an array of [name, value] pairs or an object) and
// "target"; never fails, anything unusable reads as absent.
SolveRequest read_solve_request(const Json& request);
// The same into `out`, keeping its storage.
void read_solve_request_into(const Json& request, SolveRequest& out);
void read_solve_request_into(const JsonView& request, SolveRequest& out);
// The same straight from a request's text, for the usual plain shape only:
// false for any other text, leaving `out` to be read from its document.
bool read_plain_solve_request_into(std::string_view text, SolveRequest& out);

}  // namespace qv
