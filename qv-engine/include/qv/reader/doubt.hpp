#pragma once

#include <cstdint>
#include <string>

// A reason why a reading may be wrong, as a value: what kind of doubt it is
// and what it is about. Readers make doubts; only the answer and the trace
// turn them into sentences.
namespace qv {

enum class DoubtKind : std::uint8_t {
  Expression,          // the input's value is written as an expression
  PureNumberWithUnit,  // a pure-number input's value has a unit
  NeedsUnit,           // the input's value has no unit of its kind
  GivenTwice,          // the input is given twice
  PointPairs,          // points written as pairs
  NotNumberList,       // a list that is not a list of numbers
  ListsUnclear,        // the words do not tell the lists apart
  SeveralValues,       // several choices of the input are written
  OptionalMentioned,   // the question mentions an optional input that is not read
  NoResultNamed,       // the question names no result of the capability
  UnsaidQualifier,     // the result is a qualified one the question does not qualify
  ForeignWord,         // the question asks about a word the capability does not mention
  SiblingWord,         // the question does not say the word that tells this capability from another
  SiblingNamed,        // the question says a word that names another capability, not this one
  AskedInput,          // the asked quantity is an input
  AskedSymbol,         // the asked quantity is written as an input's symbol
  AskedNotWord,        // the asked word is not a word of the capability
  UnitNotGiven,        // a unit asked of a kind no result of the capability is
  UnitNotOfResult,     // a unit asked of a result named, of another kind than that result
  UnsureNumber,        // a number that can be read more than one way
  SidesUnsaid,         // a side slope that does not say which side is horizontal
  Range,               // a range, not one value
  Negation,            // a word that changes the meaning
  RespectiveUnclear,   // values listed "respectively" whose names do not each name an input
  OtherWayAsked,       // "use Manning instead": another way of working than the capability's
  // The audit's, which keep a reading from being solved.
  SecondValue,       // a value left aside is of the kind of an input holding another
  RevisionUnread,    // a correction whose value the reader cannot match
  CasesUnasked,      // several cases, none asked by its label
  EachValue,         // a value given for each of several things
  MethodLacking,     // a method the model does not have
  BetterRival,       // a better-scored reading of a capability the question names lacks no value
  ResultElsewhere,   // the asked result is another capability's, named by every asked word
  HardlyNamed,       // the question hardly names the capability whose form its values fill
  Unaccounted,       // words the reading gives no role
  CountOrShare,      // a count, share or multiple of the thing or a value that no input takes
  // The relation reader's.
  SituationUnstated,  // a situation the relation needs is not stated
  AskedNotPart,       // the asked word is not part of the relation's symbol
  UnreadWording,      // wording the reader does not read
  ValueList,          // a list of values
  RoleWording,        // wording that sets which state a stated quantity belongs to
  AskedUnnamed,       // the asked quantity is not named
};

struct Doubt {
  DoubtKind kind = DoubtKind::Expression;
  std::string input = {};  // the input it is about, by its symbol
  std::string words = {};  // what of the question it quotes: words, or a value as written
  std::string other = {};  // what else it names: another capability's name, a symbol's description
  std::string other_key = {};  // that other capability's key

  bool operator==(const Doubt&) const = default;
};

// The doubt as the reader says it: an English phrase in lower case, with no
// full stop.
std::string doubt_text(const Doubt& doubt);

// True for the relation reader's notes on the question's wording, which
// every procedure reading carries too.
bool wording_note(const Doubt& doubt);

}  // namespace qv
