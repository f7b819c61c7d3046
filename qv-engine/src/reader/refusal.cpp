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

// Doubts whose words are the asker's own, as written.
bool quotes_asker(DoubtKind kind) {
  switch (kind) {
    case DoubtKind::OptionalMentioned:
    case DoubtKind::ForeignWord:
    case DoubtKind::SiblingNamed:
    case DoubtKind::AskedSymbol:
    case DoubtKind::AskedNotWord:
    case DoubtKind::UnsureNumber:
    case DoubtKind::SidesUnsaid:
    case DoubtKind::Range:
    case DoubtKind::Negation:
    case DoubtKind::SecondValue:
    case DoubtKind::RevisionUnread:
    case DoubtKind::EachValue:
    case DoubtKind::MethodLacking:
    case DoubtKind::OtherWayAsked:
    case DoubtKind::ResultElsewhere: return true;
    default: return false;
  }
}

char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A letter or digit of a word; a byte of a longer UTF-8 character counts as one.
bool word_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Where `part` is said within `whole` as whole words, letters of either case
// alike; npos when it is not.
std::size_t said_at(std::string_view part, std::string_view whole) {
  if (part.empty() || part.size() > whole.size()) return std::string_view::npos;
  for (std::size_t at = 0; at + part.size() <= whole.size(); ++at) {
    const bool same = std::equal(part.begin(), part.end(), whole.begin() + static_cast<std::ptrdiff_t>(at),
                                 [](char a, char b) { return fold(a) == fold(b); });
    const bool starts = at == 0 || !word_byte(whole[at - 1]) || !word_byte(part.front());
    const std::size_t end = at + part.size();
    const bool ends = end == whole.size() || !word_byte(whole[end]) || !word_byte(part.back());
    if (same && starts && ends) return at;
  }
  return std::string_view::npos;
}

bool said_within(std::string_view part, std::string_view whole) { return said_at(part, whole) != std::string_view::npos; }

// The words of three letters or more that `phrase` says after `part`.
std::size_t words_after(std::string_view part, std::string_view phrase) {
  const std::size_t at = said_at(part, phrase);
  if (at == std::string_view::npos) return 0;
  std::size_t words = 0;
  std::size_t letters = 0;
  for (std::size_t k = at + part.size(); k <= phrase.size(); ++k) {
    if (k < phrase.size() && word_byte(phrase[k])) {
      ++letters;
      continue;
    }
    if (letters >= 3) ++words;
    letters = 0;
  }
  return words;
}

// A doubt on how the words are written, which makes the others on the same
// words follow ("'1,2' can be read more than one way" before "'1,2 km' is a
// second value").
bool first_cause(DoubtKind kind) {
  return kind == DoubtKind::UnsureNumber || kind == DoubtKind::Range || kind == DoubtKind::SidesUnsaid ||
         kind == DoubtKind::Negation || kind == DoubtKind::MethodLacking || kind == DoubtKind::OtherWayAsked || kind == DoubtKind::SiblingNamed ||
         kind == DoubtKind::ResultElsewhere;
}

// Two quotes tell the same: the same words, or one within the other. A
// word of one or two letters ("n", "E") is the same only as itself.
bool same_story(std::string_view a, std::string_view b) {
  if (a.size() > b.size()) std::swap(a, b);
  return a.size() < 3 ? a.size() == b.size() && said_within(a, b) : said_within(a, b);
}

// The phrases of an unused-words doubt: "'a', 'b'" gives a and b.
std::vector<std::string> unused_phrases(std::string_view words) {
  std::vector<std::string> out;
  if (words.size() < 2 || words.front() != '\'' || words.back() != '\'') return out;
  words = words.substr(1, words.size() - 2);
  for (std::size_t from = 0;;) {
    const std::size_t next = words.find("', '", from);
    out.emplace_back(words.substr(from, next == std::string_view::npos ? std::string_view::npos : next - from));
    if (next == std::string_view::npos) return out;
    from = next + 4;
  }
}

}  // namespace

Reading one_story(const Reading& reading) {
  Reading out = reading;
  // Of two doubts that quote the same words, or one within the other, the
  // cause, else the one that quotes more, in the place of the first; two
  // capabilities one word names are named together.
  std::vector<Doubt> told;
  for (const Doubt& d : reading.doubts) {
    const auto same = std::ranges::find_if(told, [&](const Doubt& t) {
      return quotes_asker(d.kind) && quotes_asker(t.kind) && same_story(d.words, t.words);
    });
    if (same == told.end()) {
      told.push_back(d);
    } else if (d.kind == DoubtKind::SiblingNamed && same->kind == DoubtKind::SiblingNamed) {
      if (d.other != same->other) same->other += " or " + d.other;  // "'least-squares', which names A or B"
    } else if (!first_cause(same->kind) && (first_cause(d.kind) || d.words.size() > same->words.size())) {
      *same = d;
    }
  }
  // An unused phrase that holds what a reason quotes is that reason's. Of an
  // asked word, the phrase tells more where it goes on past the word in
  // words: "find n" is the ask "'n'" tells, "fitted the graphical way with
  // Mohr circles" a way of working that "'fitted'" does not.
  const auto asked_word = [](const Doubt& d) { return d.kind == DoubtKind::AskedNotWord || d.kind == DoubtKind::ForeignWord; };
  std::vector<bool> dropped(told.size(), false);
  for (Doubt& d : told) {
    const std::vector<std::string> phrases = d.kind == DoubtKind::Unaccounted ? unused_phrases(d.words) : std::vector<std::string>();
    if (phrases.empty()) continue;
    std::string kept;
    for (const std::string& phrase : phrases) {
      bool covered = std::ranges::any_of(reading.unknown_units, [&](const std::string& unit) { return said_within(unit, phrase); });
      bool telling = false;
      for (std::size_t k = 0; k < told.size(); ++k) {
        const Doubt& o = told[k];
        if (!quotes_asker(o.kind) || o.words.empty() || (!said_within(o.words, phrase) && !said_within(phrase, o.words))) continue;
        if (asked_word(o) && words_after(o.words, phrase) >= 2) {
          dropped[k] = true;
          telling = true;
        } else {
          covered = true;
        }
      }
      if (telling || !covered) kept += (kept.empty() ? "'" : ", '") + phrase + "'";
    }
    d.words = std::move(kept);
  }
  // "'Arc length' is not a result" tells what is asked; that the result
  // given is not asked for by name is the same story from the other side.
  const bool asks_named = std::ranges::any_of(told, [](const Doubt& d) {
    return d.kind == DoubtKind::AskedNotWord || d.kind == DoubtKind::ResultElsewhere;
  });
  for (std::size_t k = 0; k < told.size(); ++k) {
    const DoubtKind kind = told[k].kind;
    if (asks_named && (kind == DoubtKind::UnsaidQualifier || kind == DoubtKind::NoResultNamed)) dropped[k] = true;
  }
  out.doubts.clear();
  for (std::size_t k = 0; k < told.size(); ++k) {
    if (!dropped[k] && !(told[k].kind == DoubtKind::Unaccounted && told[k].words.empty())) out.doubts.push_back(std::move(told[k]));
  }
  // A value a doubt quotes is told there, not also as unplaced.
  if (!out.doubts.empty() && out.unplaced.size() == out.unread) {
    std::erase_if(out.unplaced, [&](const std::string& value) {
      // "'1,2' can be read more than one way" tells of "1,2 km" too.
      const auto tells = [&](const Doubt& d) {
        const bool figure = d.words.find_first_of("0123456789") != std::string::npos;
        return quotes_asker(d.kind) && (said_within(value, d.words) || (figure && said_within(d.words, value)));
      };
      return std::ranges::any_of(out.doubts, tells) ||
             std::ranges::any_of(reading.unknown_units, [&](const std::string& unit) { return said_within(value, unit); });
    });
    out.unread = out.unplaced.size();
  }
  return out;
}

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
    case DoubtKind::OtherWayAsked:
      return quoted + " asks for another way of working than this calculation's" +
             (d.other.empty() ? ": say how it is to be worked out" : ": " + d.other + " works that way");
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
    case DoubtKind::HardlyNamed:
      return "the question hardly names this calculation or what it gives: solve it from the form if it is meant";
    case DoubtKind::Unaccounted: return "not used: " + d.words;
    default: return doubt_text(d);
  }
}

}  // namespace qv
