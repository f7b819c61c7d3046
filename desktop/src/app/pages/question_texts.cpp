#include "question_texts.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "compute.hpp"
#include "pages.hpp"
#include "qv/base/number_text.hpp"
#include "qv/question/tokens.hpp"
#include "qv/solver/units.hpp"

namespace desktop {

namespace {

// A number read with another unit than its field's SI unit, in that unit too:
// "500 gpm" gives "0.0315451 m^3/s". None for a unit of another kind or with
// an offset (a temperature).
std::optional<std::string> in_si_unit(const std::string& value, const std::string& unit, const FormInput& input) {
  if (!has_unit_field(input) || unit == input.si_unit) return std::nullopt;
  const std::optional<double> number = qv::parse_double(value);
  const auto from = qv::parse_unit(unit);
  const auto to = qv::parse_unit(input.si_unit);
  // "m³/s" beside "m^3/s" is the same unit written otherwise.
  if (!number || !from.ok() || !to.ok() || !(from.value().dim == to.value().dim) || from.value().offset != 0 ||
      to.value().offset != 0 || from.value().factor == to.value().factor)
    return std::nullopt;
  char text[48];
  const std::size_t length = qv::general_format_into(*number * from.value().factor / to.value().factor, 6, text);
  return std::string(text, length) + " " + input.si_unit;
}

const FormInput* form_input(const std::vector<FormInput>& inputs, std::string_view symbol) {
  for (const FormInput& input : inputs)
    if (input.symbol == symbol) return &input;
  return nullptr;
}

// One entry of a form as the cards write it, in the unit it was used in:
// "b = 2.5 m" with the unit field's unit, "H = 380 mm" with its own.
std::string form_entry_text(const FormInput& input, const std::string& value, const std::string& unit) {
  const bool field_unit = has_unit_field(input) && !unit.empty() && !value_stands_alone(input, trim_unicode(value));
  return input.symbol + " = " + short_list_value(value) + (field_unit ? " " + unit : "");
}

// The inputs read as the cards list them: the reader's floats as a user
// types them, in the unit the form gives them; a value with its unit as the
// question wrote it, and in the field's unit beside it when that differs.
std::string read_items(const std::vector<std::array<std::string, 3>>& inputs, const std::vector<FormInput>& form_inputs) {
  std::string items;
  for (const auto& [symbol, value, unit] : inputs) {
    if (!items.empty()) items += ", ";
    const FormInput* input = form_input(form_inputs, symbol);
    std::string shown = short_list_value(unit.empty() ? typed_number_text(value) : value);
    if (unit.empty() && input != nullptr) {
      const std::string& form_unit = has_unit_field(*input) ? input->si_unit : input->list_unit;
      if (!form_unit.empty()) shown += " " + form_unit;
    } else if (!unit.empty()) {
      shown += " " + unit;
      if (const std::optional<std::string> converted = input ? in_si_unit(value, unit, *input) : std::nullopt)
        shown += " (" + *converted + ")";
    }
    items += symbol + " = " + shown;
  }
  return items;
}

// The form's words for an input: its meaning without a closing note in
// brackets or after a comma ("discharge coefficient (stated, e.g. 0.62)"
// is "discharge coefficient").
std::string form_name(std::string_view meaning) {
  if (meaning.ends_with(')'))
    if (const std::size_t open = meaning.rfind(" ("); open != std::string_view::npos) meaning = meaning.substr(0, open);
  if (const std::size_t comma = meaning.find(", "); comma != std::string_view::npos) meaning = meaning.substr(0, comma);
  return std::string(meaning);
}

// "Q, discharge": a symbol and what the form calls it.
std::string named(const std::string& symbol, const std::vector<FormInput>& form_inputs) {
  const FormInput* input = form_input(form_inputs, symbol);
  const std::string name = input != nullptr ? form_name(input->meaning) : std::string();
  return name.empty() ? symbol : symbol + ", " + name;
}

// "Missing: H, head over the crest." for one or two inputs, the count and
// the symbols for more; "Not read: …" for inputs a value left unplaced may
// be meant for.
std::string inputs_sentence(bool missing, const std::vector<std::string>& symbols,
                            const std::vector<FormInput>& form_inputs) {
  const bool many = symbols.size() > 2;
  std::string list;
  for (const std::string& symbol : symbols)
    list += (list.empty() ? "" : many ? ", " : "; ") + (many ? symbol : named(symbol, form_inputs));
  if (!many) return (missing ? "Missing: " : "Not read: ") + list + ".";
  const std::string count = std::to_string(symbols.size()) + " values";
  return (missing ? "Missing " + count : count + " not read") + ": " + list + ".";
}

std::string quoted(std::string_view value) { return "'" + std::string(value) + "'"; }

constexpr std::string_view NEEDS = "it needs: ";
constexpr std::string_view PARTS_OPEN = "could not be read completely (";
constexpr std::string_view PARTS_CLOSE = "). Check";
constexpr std::string_view UNPLACED = " could not be placed";
constexpr std::string_view SECOND_VALUE = "' is a second value of the ";
constexpr std::string_view HOLDS = ", which holds '";

// How the reader says that the question is not this calculation's.
constexpr std::string_view NOT_THIS[] = {" is not a result of this calculation",
                                         "which the question does not ask for by name",
                                         " is not something this calculation gives",
                                         " names a method this model does not have",
                                         ", not this",
                                         ": it may mean ",
                                         " fits the question better",
                                         "it does not say which result",
                                         "which this calculation takes, not gives",
                                         " names an input here",
                                         "which this calculation does not name"};

// Where a refusal lists its parts: the bytes between its brackets.
std::optional<std::pair<std::size_t, std::size_t>> parts_span(std::string_view message) {
  const std::size_t open = message.find(PARTS_OPEN);
  if (open == std::string_view::npos) return std::nullopt;
  const std::size_t begin = open + PARTS_OPEN.size();
  const std::size_t close = message.rfind(PARTS_CLOSE);
  if (close == std::string_view::npos || close < begin) return std::nullopt;
  return std::pair(begin, close);
}

// The capability names that hold the "; " between a refusal's parts
// ("Darcy flow across soil layers in series; equivalent conductivities").
const std::vector<std::string>& names_with_semicolons() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> found;
    for (const IndexModel& record : model_index())
      for (const IndexTopic& topic : record.topics)
        for (const IndexCapability& cap : topic.caps)
          if (cap.name.find("; ") != std::string::npos) found.push_back(cap.name);
    return found;
  }();
  return names;
}

// The spans of a refusal's text that a "; " inside does not end: its quoted
// texts and the capability names it writes out. A quote opens after no
// letter or digit and closes before none, so the "'" of "Manning's" neither
// opens nor closes one; a quote that never closes is none.
std::vector<std::pair<std::size_t, std::size_t>> unbroken_spans(std::string_view text) {
  auto in_word = [&](std::size_t at) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80;
  };
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  for (std::size_t open = text.find('\''); open != std::string_view::npos; open = text.find('\'', open + 1)) {
    if (open > 0 && in_word(open - 1)) continue;
    std::size_t close = text.find('\'', open + 1);
    while (close != std::string_view::npos && close + 1 < text.size() && in_word(close + 1))
      close = text.find('\'', close + 1);
    if (close == std::string_view::npos) continue;
    spans.emplace_back(open, close + 1);
    open = close;
  }
  for (const std::string& name : names_with_semicolons())
    for (std::size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1))
      spans.emplace_back(at, at + name.size());
  return spans;
}

// The parts of a refusal, split at its "; " but inside a quote or a name;
// the "type it as …" that follows the inputs it needs stays with them, and
// the "say which" that follows another meaning with it.
std::vector<std::string> refusal_parts(std::string_view message) {
  std::vector<std::string> parts;
  const auto span = parts_span(message);
  if (!span) return parts;
  const std::string_view inner = message.substr(span->first, span->second - span->first);
  const auto unbroken = unbroken_spans(inner);
  auto breaks_at = [&](std::size_t at) {
    return std::none_of(unbroken.begin(), unbroken.end(),
                        [&](const auto& kept) { return kept.first < at && at < kept.second; });
  };
  std::size_t begin = 0;
  for (std::size_t end = inner.find("; ");; end = inner.find("; ", end + 1)) {
    if (end != std::string_view::npos && !breaks_at(end)) continue;
    const std::string_view part = inner.substr(begin, end == std::string_view::npos ? end : end - begin);
    if (!parts.empty() && (part.starts_with("type it as ") || part.starts_with("type them as ") || part == "say which"))
      parts.back() += "; " + std::string(part);
    else
      parts.emplace_back(part);
    if (end == std::string_view::npos) return parts;
    begin = end + 2;
  }
}

// "'2', '0.62'" as its values; none for a text of another shape.
std::optional<std::vector<std::string>> quoted_values(std::string_view text) {
  std::vector<std::string> values;
  while (true) {
    const std::size_t end = text.starts_with('\'') ? text.find('\'', 1) : std::string_view::npos;
    if (end == std::string_view::npos) return std::nullopt;
    values.emplace_back(text.substr(1, end - 1));
    text.remove_prefix(end + 1);
    if (text.empty()) return values;
    if (!text.starts_with(", ")) return std::nullopt;
    text.remove_prefix(2);
  }
}

// "'12 m3/s' is a second value of the discharge (Q), which holds '8 m3/s':
// keep the one meant".
std::optional<SecondValue> second_value(std::string_view part) {
  const std::size_t at = part.find(SECOND_VALUE);
  if (!part.starts_with('\'') || at == std::string_view::npos) return std::nullopt;
  SecondValue second;
  second.value = std::string(part.substr(1, at - 1));
  std::string_view rest = part.substr(at + SECOND_VALUE.size());
  std::size_t name_end = std::min(rest.find(HOLDS), rest.find(": "));
  if (const std::size_t holds = rest.find(HOLDS); holds != std::string_view::npos) {
    const std::string_view held = rest.substr(holds + HOLDS.size());
    second.held = std::string(held.substr(0, held.find('\'')));
  }
  std::string_view name = rest.substr(0, name_end);
  // "the discharge (Q)": the symbol in the last brackets; a name without
  // them is the symbol itself.
  if (const std::size_t open = name.rfind(" ("); name.ends_with(')') && open != std::string_view::npos)
    name = name.substr(open + 2, name.size() - open - 3);
  second.symbol = std::string(name);
  return second;
}

// The unit an entry was used in, when its number reads and the unit is why
// the entry cannot be: "kg" of "0.4" in kg for a length.
std::optional<std::string> faulty_unit(const FormInput& input, const std::string& value, const std::string& unit) {
  if (!has_unit_field(input)) return std::nullopt;
  const std::string typed = trim_unicode(value);
  const std::optional<std::string> own = own_unit_text(input, typed);
  const bool carried = own && !own->empty();
  const std::string used = carried ? *own : trim_unicode(unit);
  const std::string number = carried ? trim_unicode(std::string_view(typed).substr(0, typed.size() - own->size())) : typed;
  const bool letters = !used.empty() && ((used[0] >= 'a' && used[0] <= 'z') || (used[0] >= 'A' && used[0] <= 'Z'));
  if (!letters || !qv::parse_double(number)) return std::nullopt;
  return used;
}

// The values a refusal says could not be placed: those it quotes, or the
// count it gives ("2 stated value(s)").
std::size_t unplaced_count(const RefusalParts& parts) {
  if (!parts.unplaced_values.empty()) return parts.unplaced_values.size();
  if (parts.unplaced.empty()) return 0;
  std::size_t count = 0, at = 0;
  while (at < parts.unplaced.size() && parts.unplaced[at] >= '0' && parts.unplaced[at] <= '9')
    count = count * 10 + std::size_t(parts.unplaced[at++] - '0');
  return at > 0 ? count : 1;
}

}  // namespace

std::string asked_unit_text(const std::pair<std::string, std::string>& asked_unit) {
  return "Asked for: " + asked_unit.first + " in " + asked_unit.second + ".";
}

std::string unplaced_hint(std::size_t count) {
  return (count == 1 ? std::string("1 value was") : std::to_string(count) + " values were") +
         " read from your question but could not be placed: type each input (any unit of the right kind), then "
         "press Compute.";
}

std::string left_aside_text(const AskReading& reading) {
  std::string items;
  for (const std::string& text : reading.left_aside) items += (items.empty() ? "" : ", ") + text;
  return items.empty() ? std::string() : "Left aside, not used: " + items + ".";
}

std::string read_inputs_text(const AskReading& reading, const std::vector<FormInput>& form_inputs) {
  return "Read from the question: " + read_items(reading.inputs, form_inputs) + ".";
}

std::string user_entries_text(const std::vector<FormInput>& inputs, const FormEntries& question,
                              const FormEntries& computed, const std::vector<std::string>& unread) {
  std::string added, changed, unreadable;
  for (std::size_t i = 0; i < inputs.size() && i < question.rows.size() && i < computed.rows.size(); ++i) {
    const auto& [value, unit] = computed.rows[i];
    if (computed.rows[i] == question.rows[i] || trim_unicode(value).empty()) continue;
    const bool read = std::find(unread.begin(), unread.end(), inputs[i].symbol) == unread.end();
    std::string& list = !read ? unreadable : trim_unicode(question.rows[i].first).empty() ? added : changed;
    // What cannot be read was used in no unit, unless the unit is the fault.
    std::string entry = inputs[i].symbol + " = " + short_list_value(value);
    if (read) {
      entry = form_entry_text(inputs[i], value, unit);
    } else if (const std::optional<std::string> fault = faulty_unit(inputs[i], value, unit)) {
      entry = inputs[i].symbol + " = " + trim_unicode(value) + (value_stands_alone(inputs[i], trim_unicode(value)) ? "" : " " + *fault) +
              " (" + *fault + " is not a unit of its kind, e.g. " + inputs[i].si_unit + ")";
    }
    list += (list.empty() ? "" : ", ") + entry;
  }
  std::string text;
  auto say = [&](const char* lead, const std::string& list) {
    if (!list.empty()) text += (text.empty() ? "" : " ") + std::string(lead) + list + ".";
  };
  say("Added by you: ", added);
  say("Changed by you: ", changed);
  say("Cannot be read: ", unreadable);
  return text;
}

RefusalParts read_refusal(std::string_view message) {
  RefusalParts parts;
  for (const std::string& part : refusal_parts(message)) {
    if (std::optional<SecondValue> second = second_value(part)) {
      parts.second_values.push_back(std::move(*second));
    } else if (std::string_view text(part); text.ends_with(UNPLACED)) {
      parts.unplaced = std::string(text.substr(0, text.size() - UNPLACED.size()));
      parts.unplaced_values = quoted_values(parts.unplaced).value_or(std::vector<std::string>());
    } else if (std::any_of(std::begin(NOT_THIS), std::end(NOT_THIS),
                           [&](std::string_view mark) { return text.find(mark) != std::string_view::npos; })) {
      parts.not_this.push_back(part);
    } else if (!text.starts_with(NEEDS)) {
      parts.others.push_back(part);
    }
  }
  return parts;
}

std::string Headline::whole() const { return reasons + (reasons.empty() || missing.empty() ? "" : " ") + missing; }

Headline refusal_headline(const AskReading& reading, const std::vector<FormInput>& form_inputs) {
  if (reading.answered) return {};
  const RefusalParts parts = read_refusal(reading.message);
  Headline headline;
  headline.unplaced = unplaced_count(parts);
  std::vector<std::string> sentences;
  // The reader may give one reason more than once.
  auto say = [&](std::string sentence) {
    if (std::find(sentences.begin(), sentences.end(), sentence) == sentences.end())
      sentences.push_back(std::move(sentence));
  };
  auto joined = [&] {
    std::string text;
    for (const std::string& sentence : sentences) text += (text.empty() ? "" : " ") + sentence;
    return text;
  };
  // Which values were placed is beside the point then.
  for (const std::string& reason : parts.not_this) say(as_sentence(reason, form_inputs) + ".");
  if (!sentences.empty()) {
    headline.reasons = joined();
    return headline;
  }
  std::vector<std::string> twice;  // symbols and values said of a second value
  for (const SecondValue& second : parts.second_values) {
    const std::string name = named(second.symbol, form_inputs);
    say(second.held.empty() ? "A second value for " + name + ": " + quoted(second.value) + "; keep the one meant."
                            : "Two values for " + name + ": " + quoted(second.held) + " and " + quoted(second.value) +
                                  "; keep the one meant.");
    twice.insert(twice.end(), {second.symbol, second.value, second.held});
  }
  auto said = [&](const std::string& text) { return std::find(twice.begin(), twice.end(), text) != twice.end(); };
  // A value quoted as a second value is not said again as unplaced.
  std::string unplaced = parts.unplaced;
  if (!parts.unplaced_values.empty()) {
    unplaced.clear();
    headline.unplaced = 0;
    for (const std::string& value : parts.unplaced_values)
      if (!said(value)) {
        unplaced += (unplaced.empty() ? "" : ", ") + quoted(value);
        ++headline.unplaced;
      }
  }
  if (!unplaced.empty()) say(unplaced + " could not be placed.");
  std::vector<std::string> needs;
  for (const std::string& symbol : reading.needs)
    if (!said(symbol)) needs.push_back(symbol);
  // Nothing else to name: the reader's other reasons are the headline.
  if (sentences.empty() && needs.empty())
    for (const std::string& other : parts.others) say(as_sentence(other, form_inputs) + ".");
  headline.reasons = joined();
  // A value left unplaced, or given twice, may be the one an input needs.
  if (!needs.empty()) headline.missing = inputs_sentence(parts.unplaced.empty(), needs, form_inputs);
  return headline;
}

std::string message_below_headline(std::string_view message, const Headline& headline,
                                   const std::vector<FormInput>& form_inputs) {
  const auto span = parts_span(message);
  if (!span) return as_sentence(message, form_inputs);
  const std::string said = headline.whole();
  // A whole sentence of the headline, not a piece of a longer one.
  auto in_headline = [&](const std::string& sentence) {
    for (std::size_t at = said.find(sentence); at != std::string::npos; at = said.find(sentence, at + 1)) {
      const std::size_t end = at + sentence.size();
      const bool starts = at == 0 || (at >= 2 && said.compare(at - 2, 2, ". ") == 0);
      if (starts && (end == said.size() || said[end] == ' ')) return true;
    }
    return false;
  };
  std::vector<std::string> kept;
  for (std::string& part : refusal_parts(message))
    if (!in_headline(as_sentence(part, form_inputs) + ".") && std::find(kept.begin(), kept.end(), part) == kept.end())
      kept.push_back(std::move(part));
  // No part left, no brackets.
  std::string text(message.substr(0, span->first - 2));
  if (!kept.empty()) {
    text += " (";
    for (std::size_t i = 0; i < kept.size(); ++i) text += (i > 0 ? "; " : "") + kept[i];
    text += ")";
  }
  text += message.substr(span->second + 1);
  return as_sentence(text, form_inputs);
}

QuestionQuote question_quote(std::string_view question) {
  const std::string lead = "Your question: ";
  std::size_t end = 0;
  for (std::size_t chars = 0; end < question.size(); ++end)
    if ((static_cast<unsigned char>(question[end]) & 0xC0) != 0x80 && chars++ == qv::QUESTION_CHAR_LIMIT) break;
  if (end == question.size()) return {lead + std::string(question), false};
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  std::string_view kept = question.substr(0, end);
  // After a whole word, unless one word fills the length.
  if (!blank(question[end])) {
    const std::size_t last = kept.find_last_of(" \t\n\r");
    if (last != std::string_view::npos) kept = kept.substr(0, last);
  }
  while (!kept.empty() && blank(kept.back())) kept.remove_suffix(1);
  return {lead + std::string(kept) + " \xE2\x80\xA6", true};
}

AskReading as_offered(const AskReading& reading, const OfferedReading& offered) {
  AskReading shown = reading;
  shown.inputs = offered.inputs;
  shown.needs = offered.needs;
  shown.message = offered.message;
  shown.left_aside = offered.left_aside;
  shown.answered = offered.complete();
  return shown;
}

CarriedTexts carried_texts(const AskReading& reading, const CapabilityForm& form) {
  auto is_target = [&](const std::string& symbol) { return form.target && *form.target == symbol; };
  std::vector<std::array<std::string, 3>> carried, not_taken;
  for (const auto& input : reading.inputs) {
    const FormInput* row = form_input(form.inputs, input[0]);
    (row != nullptr && !is_target(input[0]) ? carried : not_taken).push_back(input);
  }
  if (carried.empty()) return {};
  CarriedTexts texts;
  texts.carried = "Carried from the reading as " + reading.capability.name + ": " + read_items(carried, form.inputs) + ".";
  if (!not_taken.empty()) texts.not_taken = "Not taken by this form: " + read_items(not_taken, form.inputs) + ".";
  std::vector<std::string> missing;
  for (const FormInput& row : form.inputs) {
    const bool read = std::any_of(carried.begin(), carried.end(), [&](const auto& input) { return input[0] == row.symbol; });
    if (row.required && !read && !is_target(row.symbol)) missing.push_back(row.symbol);
  }
  // A value the question gave that the reading could not place may be one of them.
  if (!missing.empty()) texts.missing = inputs_sentence(read_refusal(reading.message).unplaced.empty(), missing, form.inputs);
  return texts;
}

}  // namespace desktop
