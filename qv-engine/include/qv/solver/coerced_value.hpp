/*
 * Holds one solver input as a tagged value: a named factory fixes which of seven types is stored,
 * kind() reports it, and the matching accessor reads it back. Nothing converts between types, so a
 * reader checks kind() before choosing an accessor. Trimming, finiteness and other input rules are
 * not enforced here; whoever builds the value must have applied them.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace qv {

// One edge of an "edges" input: two trimmed, non-empty node names and an
// optional finite weight.
struct Edge {
  std::string first;
  std::string second;
  std::optional<double> weight;

  // An absent weight differs from a weight of 0, and swapped end nodes make a different edge.
  friend bool operator==(const Edge&, const Edge&) = default;
};

// One input converted to its declared type. The order of the kinds is the
// tag the native dispatcher relies on.
class CoercedValue {
 public:
  enum class Kind : std::uint8_t { Float, Int, Text, Bool, Vector, Matrix, Edges };

  using Vector = std::vector<double>;
  using Matrix = std::vector<std::vector<double>>;
  using EdgeList = std::vector<Edge>;

  static CoercedValue real(double value) { return CoercedValue(std::in_place_index<0>, value); }
  static CoercedValue integer(std::int64_t value) { return CoercedValue(std::in_place_index<1>, value); }
  static CoercedValue text(std::string value) { return CoercedValue(std::in_place_index<2>, std::move(value)); }
  static CoercedValue boolean(bool value) { return CoercedValue(std::in_place_index<3>, value); }
  static CoercedValue vector(Vector value) { return CoercedValue(std::in_place_index<4>, std::move(value)); }
  static CoercedValue matrix(Matrix value) { return CoercedValue(std::in_place_index<5>, std::move(value)); }
  static CoercedValue edges(EdgeList value) { return CoercedValue(std::in_place_index<6>, std::move(value)); }

  // The variant's index is the tag, so Kind must list its members in the order of value_'s
  // alternatives: integer(3) sits at index 1, which reads as Int.
  Kind kind() const { return static_cast<Kind>(value_.index()); }

  // Each accessor throws std::bad_variant_access on another kind; as_float() on integer(3) does
  // not give 3.0.
  double as_float() const { return std::get<0>(value_); }
  std::int64_t as_int() const { return std::get<1>(value_); }
  const std::string& as_text() const { return std::get<2>(value_); }
  bool as_bool() const { return std::get<3>(value_); }
  const Vector& as_vector() const { return std::get<4>(value_); }
  const Matrix& as_matrix() const { return std::get<5>(value_); }
  const EdgeList& as_edges() const { return std::get<6>(value_); }

  // Kinds must match too: integer(2) and real(2.0) are unequal, and a NaN equals nothing.
  friend bool operator==(const CoercedValue&, const CoercedValue&) = default;

 private:
  template <std::size_t I, class T>
  CoercedValue(std::in_place_index_t<I> index, T&& value) : value_(index, std::forward<T>(value)) {}

  std::variant<double, std::int64_t, std::string, bool, Vector, Matrix, EdgeList> value_;
};


}  // namespace qv
