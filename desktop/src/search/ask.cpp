/*
 * Turns a question in words into a reading of one capability or a miss with suggestions.
 * ask_in_words trims the question, loads the model, gets a JSON answer from civil::ask and passes
 * it to ask_result_from_answer, which picks reading_of when the answer names a capability and
 * miss_of otherwise. Both take the answer's members leniently: one that is absent or of another
 * type leaves its field empty. Input values become the text a form field takes, through the
 * number, list and unit helpers. The searches come in as functions, so an answer can be converted
 * without running the real ones.
 */
#include "ask.hpp"

#include <algorithm>
#include <functional>
#include <optional>

#include "civil/ask.hpp"
#include "civil/model_instance.hpp"
#include "civil/question_index.hpp"
#include "model_document.hpp"
#include "qv/base/number_text.hpp"
#include "qv/base/unicode.hpp"
#include "qv/question/tokens.hpp"

namespace desktop {

namespace {

// Caps both the alternatives of a reading and the closest entries of a miss.
constexpr std::size_t MAX_OFFERED = 6;
// How deep the ranking is searched for the capability's score; one ranked lower gets score 0.
constexpr std::size_t SCORE_HITS = 20;

// A member of the wrong type counts as absent, so callers test a single pointer for both cases.
const qv::Json* member(const qv::Json& object, std::string_view key, qv::Json::Type type) {
  const qv::Json* value = object.find(key);
  return value != nullptr && value->type() == type ? value : nullptr;
}

std::string text_member(const qv::Json& object, std::string_view key) {
  const qv::Json* value = member(object, key, qv::Json::Type::String);
  return value != nullptr ? value->as_string() : std::string();
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool scalar(const qv::Json& value) { return !value.is_array() && !value.is_object(); }

// One number in the shortest form that reads back as the same number.
std::string typed_number(std::string_view item) {
  // Trims text without converting it to a double, so no digits are lost to rounding. For "3.0e+06"
  // the mantissa is "3" once the fraction's zero is dropped, the plus sign and the leading zero of
  // the exponent go, and the result is "3e6".
  std::size_t i = item.starts_with('-') ? 1 : 0;
  const std::size_t lead = i;
  while (i < item.size() && is_digit(item[i])) ++i;
  // No digit after the optional sign: not a number, returned unchanged.
  if (i == lead) return std::string(item);
  std::string mantissa(item.substr(0, i));
  if (i < item.size() && item[i] == '.') {
    std::size_t end = i + 1;
    while (end < item.size() && is_digit(item[end])) ++end;
    std::string_view fraction = item.substr(i + 1, end - i - 1);
    while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
    if (!fraction.empty()) mantissa += "." + std::string(fraction);
    i = end;
  }
  if (i == item.size()) return mantissa;
  // Other text after the number leaves the whole item as it was, so "1.50 kg" keeps its zero.
  if (item[i] != 'e' && item[i] != 'E') return std::string(item);
  std::size_t k = i + 1;
  const bool minus = k < item.size() && item[k] == '-';
  if (k < item.size() && (item[k] == '+' || item[k] == '-')) ++k;
  // Remembers where the exponent's digits should begin, to tell a bare "2e" from a real exponent.
  // The loop below spares the last character, so "1e00" becomes "1e0" and not "1e".
  const std::size_t digits = k;
  while (k < item.size() && item[k] == '0' && k + 1 < item.size()) ++k;
  const std::string_view exponent = item.substr(k);
  if (digits == item.size() || exponent.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::string(item);
  }
  return mantissa + "e" + (minus ? "-" : "") + std::string(exponent);
}

// An item of a list as a user types it: a number in its shortest form, a
// name as it is.
std::string item_text(const qv::Json& item) {
  if (item.is_string()) return item.as_string();
  return item.is_number() ? typed_number(item.number_text()) : qv::json_write(item);
}

std::string joined(const qv::Json& list, const std::function<std::string(const qv::Json&)>& text) {
  std::string out;
  for (const qv::Json& item : list.items()) out += (out.empty() ? "" : ", ") + text(item);
  return out;
}

// One edge as the field takes it: "1-2", or "1-2 4" with its weight; names
// that hold a dash are written apart, "N-1 N-2".
std::optional<std::string> edge_text(const qv::Json& edge) {
  // An edge given as a string is taken to be in field notation already. Otherwise it must be two
  // or three scalars; none tells form_list_text to fall back to JSON.
  if (edge.is_string()) return edge.as_string();
  if (!edge.is_array() || edge.items().size() < 2 || edge.items().size() > 3) return std::nullopt;
  for (const qv::Json& item : edge.items())
    if (!scalar(item)) return std::nullopt;
  const std::string first = item_text(edge.items()[0]), second = item_text(edge.items()[1]);
  // A dash inside a name, or the sign of a negative number, would blur with the joining dash, so a
  // blank separates the two ends. The weight follows a blank in either case.
  const bool dashed = first.find('-') != std::string::npos || second.find('-') != std::string::npos;
  std::string text = first + (dashed ? " " : "-") + second;
  if (edge.items().size() == 3) text += " " + item_text(edge.items()[2]);
  return text;
}

std::array<std::string, 3> input_triple(const std::string& name, const qv::Json& value, std::string_view type) {
  switch (value.type()) {
    case qv::Json::Type::Null:
      return {name, "", ""};
    case qv::Json::Type::Bool:
      return {name, value.as_bool() ? "true" : "false", ""};
    case qv::Json::Type::String: {
      // Only string values are split into number and unit; the other kinds leave the unit empty.
      auto [number, unit] = split_number_unit(value.as_string());
      return {name, std::move(number), std::move(unit)};
    }
    case qv::Json::Type::Array:
      return {name, form_list_text(value, type), ""};
    default:
      break;
  }
  // Reached by numbers and objects, which are written as JSON.
  return {name, qv::json_write(value), ""};
}

// The declared type of a capability's input; empty when the model has none.
std::string input_type(std::string_view key, std::string_view symbol) {
  // ask_result_from_answer can be called without ask_in_words, so the model is loaded here before
  // it is read.
  civil::ensure_model_loaded();
  for (const qv::ProcedureSpec& procedure : civil::shared_model().procedures)
    if (procedure.key == key)
      for (const qv::InputSpec& input : procedure.inputs)
        if (input.symbol == symbol) return input.type;
  return {};
}

// Takes the answer's alternatives in order, with score 0. Items without a capability key are
// skipped; duplicates and the count are left to the callers.
std::vector<SearchEntry> offered(const qv::Json& answer) {
  std::vector<SearchEntry> entries;
  const qv::Json* list = member(answer, "alternatives", qv::Json::Type::Array);
  if (list == nullptr) return entries;
  for (const qv::Json& item : list->items()) {
    const qv::Json* key = member(item, "capability", qv::Json::Type::String);
    if (key == nullptr) continue;
    entries.push_back(make_search_entry(OWN_MODEL_ID, key->as_string(), text_member(item, "name"), "", 0));
  }
  return entries;
}

// Looks the key up in the ranking's JSON. A ranking that does not parse, a key not among the hits
// and a hit without a numeric score all give 0.
float search_score(const std::string& ranking_json, const std::string& key) {
  auto parsed = qv::json_read(ranking_json);
  if (!parsed.ok() || !parsed.value().is_array()) return 0;
  for (const qv::Json& hit : parsed.value().items()) {
    const qv::Json* hit_key = member(hit, "key", qv::Json::Type::String);
    if (hit_key == nullptr || hit_key->as_string() != key) continue;
    const qv::Json* score = member(hit, "score", qv::Json::Type::Number);
    if (score == nullptr) return 0;
    return static_cast<float>(qv::parse_double(score->number_text()).value_or(0));
  }
  return 0;
}

// Keeps the order of the object's members; a null pointer gives an empty list. The key is needed
// to look up each input's declared type, which decides how a list is written.
std::vector<std::array<std::string, 3>> input_triples(const qv::Json* inputs, const std::string& key) {
  std::vector<std::array<std::string, 3>> triples;
  if (inputs != nullptr)
    for (const auto& [name, value] : inputs->members()) triples.push_back(input_triple(name, value, input_type(key, name)));
  return triples;
}

// Items that are not strings are dropped, and a null pointer gives an empty list.
std::vector<std::string> texts(const qv::Json* list) {
  std::vector<std::string> out;
  if (list != nullptr)
    for (const qv::Json& item : list->items())
      if (item.is_string()) out.push_back(item.as_string());
  return out;
}

// Absent needs and an absent message come out empty, which OfferedReading::complete() takes as
// nothing standing in the way.
std::vector<OfferedReading> offered_readings(const qv::Json& answer) {
  std::vector<OfferedReading> readings;
  const qv::Json* list = member(answer, "readings", qv::Json::Type::Array);
  if (list == nullptr) return readings;
  for (const qv::Json& item : list->items()) {
    const qv::Json* key = member(item, "capability", qv::Json::Type::String);
    if (key == nullptr) continue;
    OfferedReading offered;
    offered.key = key->as_string();
    offered.inputs = input_triples(member(item, "inputs", qv::Json::Type::Object), offered.key);
    offered.needs = texts(member(item, "needs", qv::Json::Type::Array));
    offered.message = text_member(item, "message");
    offered.left_aside = texts(member(item, "left_aside", qv::Json::Type::Array));
    readings.push_back(std::move(offered));
  }
  return readings;
}

AskReading reading_of(std::string_view question, const qv::Json& answer, const std::string& key,
                      const AskSearches& searches) {
  AskReading reading;
  const float score = search_score(searches.ranking(question, SCORE_HITS), key);

  const qv::Json* request = member(answer, "request", qv::Json::Type::Object);
  const qv::Json* inputs = request != nullptr ? member(*request, "inputs", qv::Json::Type::Object) : nullptr;
  // The request's inputs take precedence; the answer's own are used only when there is no request
  // or it holds no inputs object.
  if (inputs == nullptr) inputs = member(answer, "inputs", qv::Json::Type::Object);
  reading.inputs = input_triples(inputs, key);
  reading.offered = offered_readings(answer);

  if (request != nullptr)
    if (const qv::Json* target = member(*request, "target", qv::Json::Type::String)) reading.target = target->as_string();
  // Kept apart from reading.target: that one comes from the request, this one from the top level
  // of the answer.
  if (const qv::Json* asked = member(answer, "target", qv::Json::Type::String)) reading.asked = asked->as_string();
  reading.left_aside = texts(member(answer, "left_aside", qv::Json::Type::Array));
  if (const qv::Json* in_unit = member(answer, "asked_unit", qv::Json::Type::Object)) {
    const std::string symbol = text_member(*in_unit, "symbol"), unit = text_member(*in_unit, "unit");
    const qv::Json* value = member(*in_unit, "value", qv::Json::Type::Number);
    // A unit counts only together with its symbol. The converted value may be missing, and then
    // asked_unit stands alone.
    if (!symbol.empty() && !unit.empty()) {
      reading.asked_unit.emplace(symbol, unit);
      if (value != nullptr) reading.asked_unit_value = qv::parse_double(value->number_text());
    }
  }

  // Leaves out the capability that was read and repeats of an entry already kept. The cap comes
  // after the loop, so dropped entries do not use up places.
  for (SearchEntry& entry : offered(answer)) {
    auto same = [&](const SearchEntry& other) { return other.model_id == entry.model_id && other.key == entry.key; };
    if (entry.model_id == OWN_MODEL_ID && entry.key == key) continue;
    if (std::find_if(reading.alternatives.begin(), reading.alternatives.end(), same) != reading.alternatives.end())
      continue;
    reading.alternatives.push_back(std::move(entry));
  }
  if (reading.alternatives.size() > MAX_OFFERED) reading.alternatives.resize(MAX_OFFERED);

  reading.outcome = text_member(answer, "outcome");
  const qv::Json* value = answer.find("answer");
  // Reads reading.outcome, so it must follow that assignment. An ambiguous question counts as
  // unanswered even when the answer holds a value.
  reading.answered = reading.outcome != "AMBIGUOUS" && value != nullptr && !value->is_null();
  reading.capability = make_search_entry(OWN_MODEL_ID, key, text_member(answer, "name"), "", score);
  reading.message = text_member(answer, "message");
  reading.needs = texts(member(answer, "needs", qv::Json::Type::Array));
  return reading;
}

AskMiss miss_of(std::string_view question, const qv::Json& answer, const AskSearches& searches) {
  AskMiss miss;
  miss.closest = offered(answer);
  // The reader's own message is the one shown, as it gives it; a question
  // over the reader's limits is told so in the window's words, and one
  // without a message gets the fixed one.
  const std::string outcome = text_member(answer, "outcome");
  miss.message = text_member(answer, "message");
  // Returns before the search below, so a question over the limits neither offers entries nor gets
  // searched.
  if (outcome == "INVALID_INPUT") {
    miss.message = too_long_message();
    miss.closest.clear();
    return miss;
  }
  // The desktop search runs only when the answer offered nothing. The cap after it applies to both
  // sources.
  if (miss.closest.empty()) miss.closest = searches.closest(question, MAX_OFFERED);
  if (miss.closest.size() > MAX_OFFERED) miss.closest.resize(MAX_OFFERED);
  if (miss.message.empty()) miss.message = NO_READING_MESSAGE;
  return miss;
}

}  // namespace

// Gives the first match. The pointer leads into reading.offered and is good only while that vector
// is left unchanged.
const OfferedReading* reading_offered(const AskReading& reading, std::string_view key) {
  for (const OfferedReading& offered : reading.offered)
    if (offered.key == key) return &offered;
  return nullptr;
}

std::string too_long_message() {
  return "The question is too long to read: the reader takes up to " + std::to_string(qv::QUESTION_CHAR_LIMIT) +
         " characters and fewer than " + std::to_string(qv::QUESTION_TOKEN_LIMIT) +
         " words, each number and sign counting as a word. Shorten it, or search on the left.";
}

// Splits at a comma followed by a blank and shortens each piece on its own: "1.0, 2.50" gives "1",
// then "2.5", joined as "1, 2.5". In "1.0,2.5" there is no such separator, so typed_number sees
// one piece with text after the number and leaves it alone.
std::string typed_number_text(std::string_view text) {
  std::string out;
  while (true) {
    const std::size_t comma = text.find(", ");
    out += typed_number(text.substr(0, comma));
    if (comma == std::string_view::npos) return out;
    out += ", ";
    text.remove_prefix(comma + 2);
  }
}

std::string form_list_text(const qv::Json& list, std::string_view type) {
  bool flat = true;
  for (const qv::Json& item : list.items()) flat = flat && scalar(item);
  // Comes before the type is looked at, so edges given as strings, ["1-2", "2-3"], are simply
  // joined. An empty list is flat too and gives empty text.
  if (flat) return joined(list, item_text);
  if (type == "edges") {
    std::string out;
    for (const qv::Json& edge : list.items()) {
      const std::optional<std::string> text = edge_text(edge);
      // One edge that does not fit turns the whole list into JSON, so a field never gets a mix of
      // notations.
      if (!text) return qv::json_write(list);
      out += (out.empty() ? "" : ", ") + *text;
    }
    return out;
  }
  if (type == "matrix") {
    // Only the rows must be arrays; a nested item inside a row is written as JSON by item_text.
    for (const qv::Json& row : list.items())
      if (!row.is_array()) return qv::json_write(list);
    return "[" + joined(list, [](const qv::Json& row) { return "[" + joined(row, item_text) + "]"; }) + "]";
  }
  return qv::json_write(list);
}

// For "-2.5e3 m/s", i steps over the sign, j stops at the e, and the exponent moves j to the
// blank, giving "-2.5e3" and "m/s".
std::pair<std::string, std::string> split_number_unit(std::string_view text) {
  const std::string t = trim_unicode(text);
  std::size_t i = !t.empty() && (t[0] == '+' || t[0] == '-') ? 1 : 0;
  std::size_t j = i;
  while (j < t.size() && (is_digit(t[j]) || t[j] == '.')) ++j;
  if (j > i && j < t.size() && (t[j] == 'e' || t[j] == 'E')) {
    std::size_t k = j + 1;
    if (k < t.size() && (t[k] == '+' || t[k] == '-')) ++k;
    // The e belongs to the number only when a digit follows it, after an optional sign. In "3eV" j
    // stays before the e, no blank follows, and the text is returned whole.
    if (k < t.size() && is_digit(t[k])) {
      while (k < t.size() && is_digit(t[k])) ++k;
      j = k;
    }
  }
  bool has_digit = false;
  // A run of dots alone also moves j, so at least one digit is required.
  for (std::size_t at = i; at < j; ++at) has_digit = has_digit || is_digit(t[at]);
  // The rest is decoded first, so a Unicode blank such as a no-break space separates the unit as
  // well. The size test must come before front(), which needs a non-empty rest.
  if (j > i && has_digit && j < t.size() && qv::is_white_space(qv::utf8_decode(std::string_view(t).substr(j)).front())) {
    std::string unit = trim_unicode(std::string_view(t).substr(j));
    if (!unit.empty()) return {t.substr(0, j), std::move(unit)};
  }
  return {t, ""};
}

// A capability that is absent or not a string makes the answer a miss.
AskResult ask_result_from_answer(std::string_view question, const qv::Json& answer, const AskSearches& searches) {
  if (const qv::Json* key = member(answer, "capability", qv::Json::Type::String))
    return reading_of(question, answer, key->as_string(), searches);
  return miss_of(question, answer, searches);
}

AskResult ask_in_words(std::string_view question) {
  const std::string trimmed = trim_unicode(question);
  // A blank question is answered here, before the model is loaded.
  if (trimmed.empty()) return AskMiss{EMPTY_QUESTION_MESSAGE, {}};
  civil::ensure_model_loaded();
  const qv::Json answer = civil::ask(trimmed);
  // Neither search runs yet: reading_of calls the first for its score, miss_of the second when it
  // has nothing to offer.
  AskSearches searches{[](std::string_view q, std::size_t count) { return civil::search_capabilities(q, count); },
                       [](std::string_view q, std::size_t limit) { return search_this_model(q, limit); }};
  return ask_result_from_answer(trimmed, answer, searches);
}

}  // namespace desktop
