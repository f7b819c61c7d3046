/*
 * Turns a recorded doubt about a reading into the sentence that states it. The kind picks a fixed
 * wording, and the doubt's free fields (its words, an input, some other name) fill the gaps, so
 * whoever records a doubt must set the fields its kind uses. Nothing is kept between calls, and
 * the text depends on the doubt alone. A separate test on the kind picks out the doubts that are
 * about wording.
 */
#include "qv/reader/doubt.hpp"

#include "qv/question/written_numbers.hpp"

namespace qv {

// Fields are put in as they stand, with no check for empty ones: GivenTwice with input "Q" gives
// "Q is given twice", and with no input the sentence starts at " is given twice".
std::string doubt_text(const Doubt& d) {
  const std::string quoted = "'" + d.words + "'";
  // There is no default case, so a compiler that warns about unhandled enumerators can point to a
  // new kind that has no sentence yet.
  switch (d.kind) {
    case DoubtKind::Expression: return d.input + " is written as an expression this reader does not read";
    case DoubtKind::PureNumberWithUnit: return d.input + " is a pure number, but a unit is written after it";
    case DoubtKind::NeedsUnit: return d.input + " needs a unit of its kind";
    case DoubtKind::GivenTwice: return d.input + " is given twice";
    case DoubtKind::PointPairs: return "points written as pairs are read only by a documented form";
    case DoubtKind::NotNumberList: return "a list that is not a list of numbers";
    case DoubtKind::ListsUnclear: return "which list is which is not clear from the words before them";
    case DoubtKind::SeveralValues: return "several values of " + d.input + " are written";
    case DoubtKind::OptionalMentioned:
      return "the question mentions " + quoted + " of the optional input " + d.input + ", which is not read";
    case DoubtKind::NoResultNamed: return "the question does not name a result this capability gives";
    case DoubtKind::UnsaidQualifier: return "the result is the " + quoted + " one, which the question does not say";
    case DoubtKind::ForeignWord: return "the question asks about " + quoted + ", which this capability does not mention";
    // Here the words are ones the question lacks; in SiblingNamed below they are ones it has. Both
    // put the other capability in d.other.
    case DoubtKind::SiblingWord:
      return "the question does not say " + quoted + ", which tells this capability from " + d.other;
    case DoubtKind::SiblingNamed: return "the question says " + quoted + ", which names " + d.other;
    case DoubtKind::AskedInput: return "the asked quantity is the input " + d.input;
    case DoubtKind::AskedSymbol: return "the asked quantity is written as the symbol " + quoted;
    case DoubtKind::AskedNotWord: return "the asked " + quoted + " is not a word of this capability";
    case DoubtKind::UnitNotGiven: return quoted + " asks for " + d.other + ", which this calculation does not give";
    case DoubtKind::UnitNotOfResult: return quoted + " asks for " + d.other + ", which the result it names is not";
    case DoubtKind::UnsureNumber:
      // A non-empty result names the character that stopped the reading, which tells the user more
      // than the general sentence below; an empty one falls through to it.
      if (const std::string c = unread_character(d.words); !c.empty()) {
        return quoted + " holds '" + c + "', a character this reader does not read, so it is not placed";
      }
      return quoted + " can be read more than one way, so it is not placed";
    case DoubtKind::SidesUnsaid: return quoted + " does not say which side is horizontal";
    case DoubtKind::Range: return quoted + " is a range, not one value";
    case DoubtKind::Negation: return "the word " + quoted + " changes the meaning in a way this reader does not read";
    // d.words goes in without quotes here, as in CasesUnasked and Unaccounted, so it has to read
    // as part of the sentence.
    case DoubtKind::RespectiveUnclear:
      return "the names listed before the values from " + d.words + " respectively are not this capability's inputs";
    case DoubtKind::OtherWayAsked: return quoted + " asks for another way of working";
    case DoubtKind::SecondValue: return quoted + " is a second value of " + d.input;
    case DoubtKind::RevisionUnread: return "the correction " + quoted + " is not matched to the value it corrects";
    case DoubtKind::CasesUnasked: return "the question states the cases " + d.words + " and asks for none by its label";
    case DoubtKind::EachValue: return quoted + " is given for each of " + d.other;
    case DoubtKind::MethodLacking: return "the question names " + quoted + ", a method this model does not have";
    case DoubtKind::BetterRival: return d.other + " fits the question better";
    case DoubtKind::ResultElsewhere:
      return "the question asks for " + quoted + ", which " + d.other + " gives, not this";
    case DoubtKind::HardlyNamed: return "the question hardly names this capability or what it gives";
    case DoubtKind::Unaccounted: return "not used: " + d.words;
    // The article is fixed, so d.other must be a noun that follows "a", such as "count" or
    // "share".
    case DoubtKind::CountOrShare: return quoted + " is a " + d.other + " this calculation does not take";
    case DoubtKind::SituationUnstated: return "the situation " + quoted + " is not stated";
    case DoubtKind::AskedNotPart: return "the asked " + quoted + " is not part of " + d.other;
    case DoubtKind::UnreadWording: return "the wording " + quoted + " is not read by this reader";
    case DoubtKind::ValueList: return "a list of values";
    case DoubtKind::RoleWording: return "the wording sets which state a stated quantity belongs to";
    case DoubtKind::AskedUnnamed: return "the asked quantity is not named";
  }
  // Each case returns, so this is reached only by a kind outside those listed, which gets an empty
  // text.
  return {};
}

// Looks at the kind alone, so a doubt with empty fields is sorted the same way; a new kind counts
// as a wording note only once it is added here.
bool wording_note(const Doubt& d) { return d.kind == DoubtKind::UnreadWording || d.kind == DoubtKind::RoleWording; }

}  // namespace qv
