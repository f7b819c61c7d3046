#include "qv/reader/refusal.hpp"

#include <algorithm>
#include <optional>

#include "qv/question/written_numbers.hpp"
#include "qv/solver/units.hpp"

namespace qv {

namespace {

const InputSpec* input_of(const ProcedureSpec* procedure, const std::string& symbol) {
  if (procedure == nullptr) return nullptr;
  const auto found = std::ranges::find(procedure->inputs, symbol, &InputSpec::symbol);
  return found == procedure->inputs.end() ? nullptr : &*found;
}

// What the form calls an input: its meaning without a closing note in
// brackets or after a comma ("channel (energy) slope, m/m" is "channel
// (energy) slope").
std::string form_name(std::string_view meaning) {
  if (meaning.ends_with(')')) {
    if (const std::size_t open = meaning.rfind(" ("); open != std::string_view::npos) meaning = meaning.substr(0, open);
  }
  if (const std::size_t comma = meaning.find(", "); comma != std::string_view::npos) meaning = meaning.substr(0, comma);
  return std::string(meaning);
}

// How a value of the input is typed: "D = … m", "n = …", "pipes = [1-2, …]".
std::string typed_as(const Model& model, const InputSpec& input) {
  if (input.type == "choice") {
    std::string choices;
    for (const std::string& c : input.choices) choices += (choices.empty() ? "" : " or ") + c;
    return input.symbol + " = " + choices;
  }
  if (input.type == "edges") return input.symbol + " = [1-2, 2-3, …]";
  if (input.type == "vector" || input.type == "matrix") return input.symbol + " = [… , …]";
  const auto kind = model.kinds.find(input.kind);
  const bool unit = kind != model.kinds.end() && !kind->second.unit.empty() && kind->second.unit != "1";
  // A pure number counted in a unit its meaning names ("(degrees)", "in %").
  const std::optional<std::string> counted = unit ? std::nullopt : meaning_unit_text(input.meaning);
  return input.symbol + " = …" + (unit ? " " + kind->second.unit : counted ? " " + *counted : std::string());
}

// The output the doubt is about, by its meaning.
std::string result_name(const ProcedureSpec* procedure, const std::string& words) {
  if (procedure == nullptr) return words;
  for (const OutputSpec& o : procedure->outputs) {
    if (o.meaning.find(words) != std::string::npos) return form_name(o.meaning);
  }
  return words;
}

// The input as the form names it, with its symbol: "pipe slope (S)".
std::string input_plain_name(const ProcedureSpec* procedure, const std::string& symbol) {
  const InputSpec* input = input_of(procedure, symbol);
  const std::string name = input != nullptr ? form_name(input->meaning) : std::string();
  return name.empty() || name == symbol ? symbol : name + " (" + symbol + ")";
}

}  // namespace

std::string needs_message(const Model& model, const ProcedureSpec* procedure, const std::vector<std::string>& needs) {
  std::string names;
  std::string typed;
  for (const std::string& symbol : needs) {
    names += (names.empty() ? "" : ", ") + input_plain_name(procedure, symbol);
    const InputSpec* input = input_of(procedure, symbol);
    typed += (typed.empty() ? "" : ", ") + (input != nullptr ? typed_as(model, *input) : symbol + " = …");
  }
  return "it needs: " + names + "; type " + (needs.size() == 1 ? "it" : "them") + " as '" + typed + "'";
}

std::string doubt_message(const Doubt& d, const ProcedureSpec* procedure) {
  const std::string quoted = "'" + d.words + "'";
  const std::string input = input_plain_name(procedure, d.input);
  switch (d.kind) {
    case DoubtKind::Expression: return "the " + input + " is written as an expression: type its value";
    case DoubtKind::PureNumberWithUnit: return "the " + input + " is a pure number: type it without a unit";
    case DoubtKind::NeedsUnit: return "the " + input + " needs a unit";
    case DoubtKind::GivenTwice: return "the " + input + " is given twice: keep one";
    case DoubtKind::PointPairs: return "points written as pairs are not read: type the x and the y values as two lists";
    case DoubtKind::NotNumberList: return "a list in brackets holds more than numbers";
    case DoubtKind::ListsUnclear: return "the words do not say which list is which: write each as name = [… , …]";
    case DoubtKind::SeveralValues: return "several choices of the " + input + " are written: keep one";
    case DoubtKind::OptionalMentioned:
      return "the question mentions " + quoted + " but gives no value of the " + input + " that could be read: type it";
    case DoubtKind::NoResultNamed: return "it does not say which result it asks for";
    case DoubtKind::UnsaidQualifier:
      return "this gives the " + result_name(procedure, d.words) + ", which the question does not ask for by name: say " +
             quoted + " if it is meant";
    case DoubtKind::ForeignWord: return quoted + " is not something this calculation gives";
    case DoubtKind::SiblingWord:
      return "it does not say " + quoted + ": it may mean " + d.other + " instead; say which";
    case DoubtKind::SiblingNamed: return "the question says " + quoted + ", which names " + d.other + ", not this";
    case DoubtKind::AskedInput:
      return "it asks for the " + input + ", which this calculation takes, not gives: name the result wanted";
    case DoubtKind::AskedSymbol:
      return quoted + " names an input here: name the result wanted in words";
    case DoubtKind::AskedNotWord: return quoted + " is not a result of this calculation";
    case DoubtKind::UnsureNumber:
      if (const std::string c = unread_character(d.words); !c.empty()) {
        return quoted + " holds '" + c + "', which this program does not read: write it with plain digits and letters";
      }
      return quoted + " can be read more than one way: write it as one number";
    case DoubtKind::SidesUnsaid: return quoted + " does not say which side is horizontal: write it as, e.g., 2H:1V";
    case DoubtKind::Range: return quoted + " is a range: type one value";
    case DoubtKind::Negation: return "the word " + quoted + " changes the meaning in a way the reader cannot follow: state the value";
    case DoubtKind::RespectiveUnclear:
      return "the names listed before the values from " + d.words +
             " do not each name an input of this calculation: type each as name = value";
    case DoubtKind::SecondValue:
      return quoted + " is a second value of the " + input + (d.other.empty() ? "" : ", which holds '" + d.other + "'") +
             ": keep the one meant";
    case DoubtKind::RevisionUnread:
      return "the correction " + quoted + " does not say which value it replaces: type the corrected value";
    case DoubtKind::CasesUnasked:
      return "the question states the cases " + d.words + " and does not say which one it asks for: ask for one";
    case DoubtKind::EachValue:
      return quoted + " is given for each of " + d.other + ": type the value the calculation takes";
    case DoubtKind::MethodLacking: return quoted + " names a method this model does not have";
    case DoubtKind::BetterRival: return d.other + " fits the question better: say which is meant";
    case DoubtKind::ResultElsewhere:
      return "it asks for " + quoted + ", which " + d.other + " gives, not this calculation";
    case DoubtKind::ValuesWithheld:
      return "the values it states are left out of the form, as the question hardly names this calculation or what "
             "it gives: type them if it is meant";
    case DoubtKind::Unaccounted: return "not used: " + d.words;
    default: return doubt_text(d);
  }
}

}  // namespace qv
