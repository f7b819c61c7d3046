#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "qv/question/model_words.hpp"
#include "qv/question/capability_words.hpp"
#include "qv/question/tokens.hpp"
#include "qv/solver/dimension.hpp"

// Every number a question states, read once with what is attached to it:
// its unit, the other end of a range it belongs to. The audit accounts for each of them.
namespace qv {

struct StatedValue {
  static constexpr std::size_t NONE = static_cast<std::size_t>(-1);

  std::size_t at = 0;   // the number's token
  std::size_t end = 0;  // the token after its unit or percent sign
  // The unit's dimension; none for a bare number. A range's first end
  // takes the unit written after the other.
  std::optional<Dimension> dim;
  double si = 0.0;  // in SI units ("%" as a fraction); the number itself when bare
  bool percent = false;
  bool list = false;  // a list written in brackets
  bool time_of_day = false;  // "4 pm"
  // "21..3", "inf", "NaN": written where a value stands, read as none.
  bool unreadable = false;
  bool placeholder = false;  // "??", "TBC": unreadable, holding a value's place
  std::string written;  // "14 m³/s", as the form would show it
  // "4.5–6 m", "between 4 and 6 m": the other end of the range.
  std::size_t range_with = NONE;
  // "1.5 m or 1.2 m", "5 m (or maybe 6 m?)": the other value it is offered
  // beside, neither of them picked.
  std::size_t alternative_to = NONE;
  // What its words say it is of, by token: the noun its phrase or clause is
  // about ("the upstream pool is 35 m long": pool; "a 6 m wide channel":
  // channel; "2 m of sand": sand), "one" and "it" taken for their noun.
  std::size_t thing = NONE;
  bool apposed = false;  // "raft 9 m by 15 m": the noun right before, no word saying it is of it
  // The word that says what it measures ("long", "wide", "diameter").
  std::size_t measure = NONE;
  // The symbol written right before it ("b = 3 m", "Cd 0.62").
  std::size_t symbol = NONE;
  // "the drawdown at 15 m is 2.4 m": the value of its pair, by index; the
  // one said "at" is the place the other is said at.
  std::size_t pair = NONE;
  bool place = false;
  // The sentence it stands in: [from, to) tokens.
  std::size_t sentence_from = 0;
  std::size_t sentence_to = 0;

  bool bare() const { return !dim.has_value(); }
};

// The tokens of the sentence the value is said in.
std::span<const Token> sentence_tokens(std::span<const Token> tokens, const StatedValue& v);

// `capabilities`: whose inputs' words may name what a placeholder stands for.
std::vector<StatedValue> stated_values(std::span<const Token> tokens, const ModelWords& words,
                                       const std::vector<ProcedureWords>& capabilities);
// What each value is said of, its measure, its symbol and its pair.
void mark_things(std::span<const Token> tokens, const ModelWords& words, std::vector<StatedValue>& values);

// Whether two SI values are one quantity written in two units, to the
// rounding a converted figure carries.
bool same_quantity(double a, double b, double rounding);

}  // namespace qv
