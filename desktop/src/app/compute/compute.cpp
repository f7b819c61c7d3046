/*
 * Turns a filled form into a solver request, runs it, and turns the JSON outcome into result
 * lines, messages and an explanation. compute_outcome is the whole path: build_solve_request, then
 * qv::solve_json, then read_outcome. Each input is prepared twice, as text with its unit for the
 * solver and as a typed value with a separate unit for the explanation, which goes around the
 * solver to read_outcome. After an INVALID_INPUT outcome the inputs are sent again one at a time
 * to find those that could not be read. The form is never changed, and the functions share no
 * state beyond their arguments.
 */
#include "compute.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "qv/base/number_text.hpp"
#include "qv/base/unicode.hpp"
#include "qv/solver/explain.hpp"
#include "qv/solver/solve.hpp"
#include "qv/solver/solve_json.hpp"
#include "qv/solver/units.hpp"

namespace desktop {

namespace {

// Text that is not valid UTF-8 cannot be decoded to code points, so it is trimmed of ASCII white
// space byte by byte; other text loses whatever qv::is_white_space accepts. Blank text gives an
// empty string either way.
std::string trim_white_space(std::string_view text) {
  if (!qv::utf8_valid(text)) {
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    // Needed for blank text: substr would throw when given npos as its start.
    if (first == std::string_view::npos) return "";
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1));
  }
  std::u32string points = qv::utf8_decode(text);
  std::size_t first = 0, last = points.size();
  while (first < last && qv::is_white_space(points[first])) ++first;
  while (last > first && qv::is_white_space(points[last - 1])) --last;
  return qv::utf8_encode(std::u32string_view(points).substr(first, last - first));
}

// False for empty text, so a lone "+" or "-" does not pass as an integer in typed_value.
bool ascii_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Folds ASCII letters of the first text alone, so the second must already be in lower case.
bool equals_ignoring_case(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != lower[i]) return false;
  }
  return true;
}

// The pointer leads into the array itself and holds as long as the array is alive and unchanged. A
// value that is not an array, or an index past its end, gives null.
const qv::Json* array_item(const qv::Json& array, std::size_t i) {
  return array.is_array() && i < array.size() ? &array.items()[i] : nullptr;
}

std::string string_or_empty(const qv::Json* value) {
  return value != nullptr && value->is_string() ? value->as_string() : std::string();
}

struct Triple {
  std::string symbol;
  qv::Json value;
  std::string unit;
};

// Brings the two shapes of a solved outcome into one list: "values", an array of [symbol, value,
// unit], or a single "value" with its "target" and "unit" beside it. A non-empty "values" wins; an
// outcome with neither, or with a null "value", gives an empty list.
std::vector<Triple> value_triples(const qv::Json& outcome, const CapabilityForm& form) {
  std::vector<Triple> triples;
  const qv::Json* values = outcome.find("values");
  if (values != nullptr && values->is_array() && values->size() > 0) {
    for (const qv::Json& element : values->items()) {
      const qv::Json* symbol = array_item(element, 0);
      const qv::Json* value = array_item(element, 1);
      // An element with parts absent still gives a triple, with an empty symbol or unit and a null
      // value in their place.
      triples.push_back({string_or_empty(symbol), value ? *value : qv::Json(), string_or_empty(array_item(element, 2))});
    }
    // A result asked for by name goes before one asked for in a unit. The stable partition keeps
    // the others in the solver's order: asking for c among a, b, c, d gives c, a, b, d.
    const std::optional<std::string> first = form.asked          ? form.asked
                                             : form.asked_unit ? std::optional(form.asked_unit->first)
                                                               : std::nullopt;
    if (first) {
      std::stable_partition(triples.begin(), triples.end(),
                            [&](const Triple& triple) { return triple.symbol == *first; });
    }
    return triples;
  }
  const qv::Json* value = outcome.find("value");
  if (value != nullptr && !value->is_null()) {
    // The name comes from the outcome's target, else from the form's target, else it stays the
    // word "value".
    std::string symbol = "value";
    if (const qv::Json* target = outcome.find("target"); target && target->is_string()) {
      symbol = target->as_string();
    } else if (form.target) {
      symbol = *form.target;
    }
    triples.push_back({symbol, *value, string_or_empty(outcome.find("unit"))});
  }
  return triples;
}

// The form's rows are searched before the document's outputs, so a symbol found in both takes its
// meaning as an input.
std::string meaning_of(const std::string& symbol, const CapabilityForm& form, const CapData* cap) {
  for (const FormInput& row : form.inputs) {
    if (row.symbol == symbol) return row.meaning;
  }
  if (cap != nullptr) {
    for (const Output& output : cap->outputs) {
      if (output.symbol == symbol) return output.meaning;
    }
  }
  return "";
}

// A plain number counted in a unit its meaning ends with: "m^2/day" of
// "transmissivity (m^2/day)"; empty when the brackets hold no unit.
std::string unit_in_meaning(std::string_view meaning) {
  // The last opening bracket counts, so earlier brackets in the meaning do no harm. For
  // "transmissivity (m^2/day)" it is at 15 of 24 characters, and 24 - 15 - 2 = 7 characters
  // remain, "m^2/day".
  const std::size_t open = meaning.rfind('(');
  if (!meaning.ends_with(')') || open == std::string_view::npos) return {};
  const std::string_view unit = meaning.substr(open + 1, meaning.size() - open - 2);
  return qv::parse_unit(unit).ok() ? std::string(unit) : std::string();
}

// The line's value in the unit the question asked it in, from the value
// computed here, so that it always goes with the form's inputs.
void in_asked_unit(ValueLine& line, const std::string& unit) {
  // Reads the line's digits and unit, so value_line must have set both before. A failed conversion
  // leaves the line's own value as it is and fills in the refusal sentence instead.
  const std::optional<double> computed = qv::parse_double(line.digits);
  const std::optional<double> converted =
      computed && std::isfinite(*computed) ? value_in_unit(*computed, line.unit, unit) : std::nullopt;
  if (!converted) {
    const std::string own = line.unit.empty() ? std::string() : " (" + line.unit + ")";
    const auto from = qv::parse_unit(line.unit.empty() ? "1" : line.unit);
    const auto to = qv::parse_unit(unit);
    // value_in_unit refuses a unit with an offset even where the dimensions agree, so the
    // dimensions are compared again here to choose between the two sentences.
    const bool same_kind = from.ok() && to.ok() && from.value().dim == to.value().dim;
    line.asked_refused = same_kind ? "Asked in " + unit + ": a temperature is shown in its own unit only" + own + "."
                                   : "Asked in " + unit + ", which is not a unit of this result" + own + ".";
    return;
  }
  ValueLine::InUnit in_unit;
  in_unit.unit = unit;
  in_unit.digits = qv::float_repr(*converted);
  const qv::Json number = qv::Json::number(in_unit.digits);
  in_unit.shown = qv::value_to_text(number).value_or(in_unit.digits);
  line.asked = std::move(in_unit);
}

ValueLine value_line(const Triple& triple, const CapabilityForm& form, const CapData* cap) {
  ValueLine line;
  line.symbol = triple.symbol;
  line.meaning = meaning_of(triple.symbol, form, cap);
  const qv::Json& value = triple.value;
  if (value.is_null()) {
    line.shown = "none";
  } else if (value.is_bool()) {
    line.shown = value.as_bool() ? "true" : "false";
  } else {
    line.shown = qv::value_to_text(value).value_or(qv::json_write(value));
  }
  // Unlike the shown text, these digits keep the number's own text, a string comes without quotes,
  // and other values are written as JSON.
  if (value.is_number()) {
    line.digits = value.number_text();
  } else if (value.is_string()) {
    line.digits = value.as_string();
  } else {
    line.digits = qv::json_write(value);
  }
  // The unit "1" is shown as none. A number left without a unit may then take the one in its
  // meaning, which has to happen before in_asked_unit, since that converts from the line's unit.
  line.unit = triple.unit == "1" ? "" : triple.unit;
  if (line.unit.empty() && value.is_number()) line.unit = unit_in_meaning(line.meaning);
  if (form.asked_unit && form.asked_unit->first == line.symbol && value.is_number())
    in_asked_unit(line, form.asked_unit->second);
  return line;
}

bool holds_one_number(const FormInput& row) { return row.input_type == "number" || row.input_type == "integer"; }

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Tries the readings in order: shortened list, boolean, whole number, decimal. Text that fits none
// of them stays a string, so no input is lost. The text must be trimmed already, as a leading
// space would keep "5" from being read as a number.
qv::Json typed_value(const std::string& v, const std::string& input_type) {
  if (input_type == "vector" || input_type == "edges") {
    // Returns here just for a list that was shortened. A shorter list goes on to the readings
    // below: "1, 2" ends as a string because of its comma, while the single entry "5" becomes a
    // number.
    if (std::string shortened = short_list_value(v); shortened != v) return qv::Json(std::move(shortened));
  }
  if (input_type == "boolean" && (equals_ignoring_case(v, "true") || equals_ignoring_case(v, "false"))) {
    return qv::Json(equals_ignoring_case(v, "true"));
  }
  const bool sign = !v.empty() && (v[0] == '+' || v[0] == '-');
  const std::string_view body = std::string_view(v).substr(sign ? 1 : 0);
  if (ascii_digits(body)) {
    // The digits are copied as text and not passed through a double, so a long integer is not
    // rounded here. Leading zeros go, as JSON does not allow them, and so does a plus sign: "-007"
    // becomes -7 and "+12" becomes 12.
    const auto nonzero = body.find_first_not_of('0');
    std::string digits = nonzero == std::string_view::npos ? "0" : std::string(body.substr(nonzero));
    return qv::Json::number(v[0] == '-' ? "-" + digits : digits);
  }
  // Keeps words such as "inf" and "nan" away from parse_double, and also ".e5", which has no digit
  // before its exponent.
  if (!body.empty() && body.find_first_not_of("0123456789.+-eE") == std::string_view::npos &&
      (body[0] == '.' || (body[0] >= '0' && body[0] <= '9')) &&
      body.substr(0, body.find_first_of("eE")).find_first_of("0123456789") != std::string_view::npos) {
    // The standard reading takes "5." and ".5" as well.
    std::string text = v[0] == '+' ? std::string(body) : v;
    std::string padded = text;
    // Puts a digit on both sides of the point: "5." becomes "5.0" and "-.5" becomes "-0.5". The
    // side after the point is filled first, so that the point's position still holds for the
    // second insertion.
    if (const auto point = padded.find('.'); point != std::string::npos) {
      if (point + 1 == padded.size() || !(padded[point + 1] >= '0' && padded[point + 1] <= '9')) padded.insert(point + 1, "0");
      if (point == 0 || !(padded[point - 1] >= '0' && padded[point - 1] <= '9')) padded.insert(point, "0");
    }
    const auto read = qv::parse_double(padded);
    // A number too large for a double, such as "1e999", is not finite and falls through to the
    // string below.
    if (read && std::isfinite(*read)) return qv::Json::number(qv::float_repr(*read));
  }
  return qv::Json(v);
}

// The sent inputs that the solver cannot read, each asked alone: with the
// others left out it reads that one only, and refuses it with a reason of
// its reading, not with the capability's own sentence, which names it.
std::vector<std::string> unread_inputs(const qv::Model& model, const std::string& request_text) {
  std::vector<std::string> unread;
  auto request = qv::json_read(request_text);
  if (!request.ok()) return unread;
  const qv::Json* key = request.value().find("key");
  const qv::Json* inputs = request.value().find("inputs");
  // Looked up among the procedures, so a key known just as a relation gives an empty list.
  const qv::ProcedureSpec* capability =
      key != nullptr && key->is_string() ? qv::find_capability(model.procedures, key->as_string()) : nullptr;
  if (capability == nullptr || inputs == nullptr || !inputs->is_object()) return unread;
  // Costs one more solver run for each input sent.
  for (const auto& [name, value] : inputs->members()) {
    qv::Json alone = qv::Json::object();
    alone.set(name, value);
    qv::Json one = qv::Json::object();
    one.set("key", *key);
    one.set("inputs", std::move(alone));
    auto outcome = qv::json_read(qv::solve_json(model, qv::json_write(one)));
    // A reply that is not JSON tells nothing about this input, so it is passed over and the others
    // are still tried.
    if (!outcome.ok()) continue;
    const std::string code = string_or_empty(outcome.value().find("outcome"));
    const std::string message = string_or_empty(outcome.value().find("message"));
    if (code == "INVALID_INPUT" && !message.starts_with(capability->name + ": ")) unread.push_back(name);
  }
  return unread;
}

}  // namespace

// Scales by the ratio of the two factors: with factors 1000 and 1, the value 2 becomes 2000. An
// empty unit counts as "1". Gives nullopt when a unit cannot be parsed, the dimensions differ or
// the result is not finite, and also when either unit has an offset, since scaling alone cannot
// convert that.
std::optional<double> value_in_unit(double value, std::string_view from, std::string_view to) {
  const auto source = qv::parse_unit(from.empty() ? "1" : from);
  const auto target = qv::parse_unit(to.empty() ? "1" : to);
  if (!source.ok() || !target.ok() || !(source.value().dim == target.value().dim) || source.value().offset != 0 ||
      target.value().offset != 0)
    return std::nullopt;
  const double converted = value * source.value().factor / target.value().factor;
  if (!std::isfinite(converted)) return std::nullopt;
  // Rounding to 12 digits drops the noise of the arithmetic, so 0.30000000000000004 becomes 0.3.
  // The test for zero also turns a negative zero into plain 0.
  return converted == 0 ? 0.0 : qv::round_significant(converted, 12);
}

// Gives nullopt when the text cannot be read, and otherwise the unit that was read with it, which
// may be empty. value_stands_alone depends on telling these two apart.
std::optional<std::string> own_unit_text(const FormInput& row, std::string_view value) {
  const qv::InputValue text = qv::InputValue::text(std::string(value));
  // The station reading is tried before the quantity reading, for inputs with a real unit whose
  // meaning names a station. If it fails, the text still gets the quantity reading.
  if (!row.si_unit.empty() && row.si_unit != "1" && qv::names_station(row.meaning))
    if (const auto station = qv::read_station_view(text, "")) return std::string(station->second);
  const auto read = qv::read_quantity_view(text, "");
  if (!read) return std::nullopt;
  return std::string(read->second);
}

// True for a value typed with its own unit, and also for one that cannot be read:
// build_solve_request then sends that text as typed instead of adding a unit to it.
bool value_stands_alone(const FormInput& row, std::string_view value) {
  const std::optional<std::string> unit = own_unit_text(row, value);
  return !unit || !unit->empty();
}

// Shortens a list of more than SHORT_LIST_MOST entries and puts its square brackets back. A list
// within the limit is returned exactly as given, spaces included, because typed_value compares the
// two texts to see whether anything was shortened.
std::string short_list_value(std::string_view list) {
  const std::string trimmed = trim_white_space(list);
  std::string_view inner = trimmed;
  const bool bracketed = inner.size() >= 2 && inner.front() == '[' && inner.back() == ']';
  if (bracketed) inner = inner.substr(1, inner.size() - 2);
  // A single comma or semicolon makes these the separators, and spaces then belong to the entries:
  // "1 2, 3" has the two entries "1 2" and "3". Without them, spaces and tabs separate.
  const bool commas = inner.find_first_of(",;") != std::string_view::npos;
  std::vector<std::string> entries;
  std::size_t start = 0;
  // The start may equal the size after a trailing separator; that last entry is empty and dropped,
  // and the next start lies past the end, which stops the loop.
  while (start <= inner.size()) {
    std::size_t end = commas ? inner.find_first_of(",;", start) : inner.find_first_of(" \t", start);
    if (end == std::string_view::npos) end = inner.size();
    const std::string entry = trim_white_space(inner.substr(start, end - start));
    if (!entry.empty()) entries.push_back(entry);
    start = end + 1;
  }
  if (entries.size() <= qv::SHORT_LIST_MOST) return std::string(list);
  const std::string shortened = qv::short_list_text(entries);
  return bracketed ? "[" + shortened + "]" : shortened;
}

// Trims first, as typed_value expects.
qv::Json typed_input_value(const FormInput& row) { return typed_value(trim_white_space(row.value), row.input_type); }

// Accepts one to three digits followed by comma groups of exactly three: "1,200" becomes "1200"
// and "-12,345.6 m" becomes "-12345.6 m". Gives nullopt for "0,5", whose group is too short, for
// "1,2000", whose group is too long, and for text without a comma, so callers look for a comma
// first.
std::optional<std::string> without_thousands_commas(std::string_view value) {
  std::size_t i = value.size() > 0 && (value[0] == '+' || value[0] == '-') ? 1 : 0;
  const std::size_t lead = i;
  auto digit = [&](std::size_t k) { return k < value.size() && value[k] >= '0' && value[k] <= '9'; };
  while (digit(i)) ++i;
  if (i == lead || i - lead > 3) return std::nullopt;
  std::string out(value.substr(0, i));
  std::size_t groups = 0;
  while (i < value.size() && value[i] == ',') {
    if (!(digit(i + 1) && digit(i + 2) && digit(i + 3)) || digit(i + 4)) return std::nullopt;
    out += value.substr(i + 1, 3);
    i += 4;
    ++groups;
  }
  const std::string_view rest = value.substr(i);
  // A comma left after the groups makes the text ambiguous, so "1,200.5,7" is refused.
  if (groups == 0 || rest.find(',') != std::string_view::npos) return std::nullopt;
  return out + std::string(rest);
}

// Raises the first letter unless the message opens with a name. A first word that holds an
// underscore or equals an input's symbol stays as it is, since a capital would turn it into
// another symbol.
std::string as_sentence(std::string_view message, const std::vector<FormInput>& inputs) {
  std::string out(message);
  if (out.empty() || out[0] < 'a' || out[0] > 'z') return out;
  auto name_char = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; };
  std::size_t end = 0;
  while (end < out.size() && name_char(out[end])) ++end;
  const std::string_view first(out.data(), end);
  if (first.find('_') != std::string_view::npos) return out;
  for (const FormInput& input : inputs)
    if (input.symbol == first) return out;
  out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

// For NEEDS_INPUT the blank required rows are listed from the form itself, as in "Fill in Q, flow;
// d, diameter." Other codes keep the solver's message, written as a sentence.
std::string page_message(std::string_view code, const std::string& message, const CapabilityForm& form) {
  if (code != "NEEDS_INPUT") return as_sentence(message, form.inputs);
  std::string empty;
  for (const FormInput& row : form.inputs) {
    // The target is the unknown to be solved for, so a blank there is not something to fill in.
    if ((form.target && row.symbol == *form.target) || !row.required || !trim_white_space(row.value).empty()) continue;
    empty += (empty.empty() ? "" : "; ") + row.symbol + (row.meaning.empty() ? "" : ", " + row.meaning);
  }
  if (!empty.empty()) return "Fill in " + empty + ".";
  // Named by the engine alone: its sentence without the example call.
  const std::size_t example = message.find(" Example: ");
  return as_sentence(example == std::string::npos ? message : message.substr(0, example), form.inputs);
}

// Builds the request from the rows that hold text. Blank rows are left out of it, not sent as
// empty strings.
SolveRequestText build_solve_request(const CapabilityForm& form) {
  qv::Json inputs = qv::Json::object();
  qv::Json explanation_inputs = qv::Json::object();
  std::optional<std::string> comma_refusal;
  for (const FormInput& row : form.inputs) {
    // The target row is left out even when it holds a value, such as one filled in from the worked
    // example, so that it remains the unknown.
    if (form.target && row.symbol == *form.target) continue;
    std::string value = trim_white_space(row.value);
    if (value.empty()) continue;
    // Limited to single numbers, because commas separate the entries of a list. When a comma
    // cannot be a thousands mark, the text is still sent as typed and the first such refusal is
    // kept; compute_outcome shows it if the solver gives no answer.
    if (holds_one_number(row) && value.find(',') != std::string::npos) {
      if (std::optional<std::string> plain = without_thousands_commas(value)) {
        value = std::move(*plain);
      } else if (!comma_refusal) {
        comma_refusal = row.symbol + " = " + quoted(value) +
                        " cannot be read because of its comma: write a decimal with a point (0.5), and thousands as "
                        "1200 or 1,200.";
      }
    }
    std::string sent = value;
    std::string unit;
    // Adds the row's unit to a bare number: "5" with the unit "m" is sent as "5 m", while "5 ft"
    // goes unchanged. Inputs without a unit, or with the SI unit "1", never get one added.
    if (!row.si_unit.empty() && row.si_unit != "1" && !value_stands_alone(row, value)) {
      unit = trim_white_space(row.unit);
      if (!unit.empty()) sent += " " + unit;
    }
    inputs.set(row.symbol, qv::Json(sent));
    qv::Json typed = qv::Json::object();
    // The explanation gets value and unit apart, so "5 m" above is the number 5 with the unit "m"
    // here. A value that brought its own unit stays one text with an empty unit.
    typed.set("value", typed_value(value, row.input_type));
    typed.set("unit", qv::Json(unit));
    explanation_inputs.set(row.symbol, std::move(typed));
  }
  qv::Json request = qv::Json::object();
  request.set("key", qv::Json(form.key));
  request.set("inputs", std::move(inputs));
  // Without a target the field is still written, as null.
  request.set("target", form.target ? qv::Json(*form.target) : qv::Json());
  return {qv::json_write(request), std::move(explanation_inputs), std::move(comma_refusal)};
}

ComputeOutcome read_outcome(std::string_view outcome_json, const CapabilityForm& form,
                            const qv::Json& explanation_inputs, const ModelDocument* document) {
  auto read = qv::json_read(outcome_json);
  // Text that is not JSON becomes an empty value, in which no code is found, so the result below
  // is INTERNAL_ERROR.
  const qv::Json outcome = read ? std::move(read).value() : qv::Json();
  ComputeOutcome result;
  const qv::Json* code = outcome.find("outcome");
  result.code = code && code->is_string() ? code->as_string() : "INTERNAL_ERROR";
  result.answered = result.code == "SOLVED";
  result.message = page_message(result.code, string_or_empty(outcome.find("message")), form);
  const CapData* cap = nullptr;
  if (document != nullptr) {
    const auto found = document->caps.find(form.key);
    if (found != document->caps.end()) cap = &found->second;
  }
  // An unsolved outcome ends here with its code and message; lines, method and explanation are for
  // solved ones.
  if (!result.answered) return result;

  const std::vector<Triple> triples = value_triples(outcome, form);
  for (const Triple& triple : triples) result.lines.push_back(value_line(triple, form, cap));

  const std::string name = string_or_empty(outcome.find("name"));
  const std::string equation = string_or_empty(outcome.find("equation"));
  // The equation is added when it says more than the name, so equal texts are not shown twice.
  result.method_line = !equation.empty() && equation != name ? name + ": " + equation : name;

  if (const qv::Json* assumptions = outcome.find("assumptions"); assumptions && assumptions->is_array()) {
    for (const qv::Json& a : assumptions->items()) {
      if (a.is_string()) result.assumptions.push_back(a.as_string());
    }
  }

  if (document != nullptr) {
    const auto explain = document->explain.find(form.key);
    if (explain != document->explain.end()) {
      qv::Json outputs = qv::Json::object();
      for (const Triple& triple : triples) {
        qv::Json entry = qv::Json::object();
        entry.set("value", triple.value);
        entry.set("unit", qv::Json(triple.unit));
        outputs.set(triple.symbol, std::move(entry));
      }
      qv::Json context = qv::Json::object();
      context.set("inputs", explanation_inputs);
      context.set("outputs", std::move(outputs));
      // The standard text is tried before the short one, and the first that renders is used. If
      // both are absent, empty or cannot be rendered, the result has no explanation.
      for (const auto* text : {&explain->second.standard, &explain->second.short_text}) {
        if (!*text || (*text)->empty()) continue;
        if (auto rendered = qv::render_explanation(**text, context)) {
          result.explanation = std::move(rendered);
          break;
        }
      }
    }
  }
  return result;
}

// Solves the form and returns the outcome together with the request text that was sent.
std::pair<ComputeOutcome, std::string> compute_outcome(const ModelEntry& model, const CapabilityForm& form) {
  SolveRequestText request = build_solve_request(form);
  const qv::Model& loaded = model.model();
  // The clock covers the solver call alone, without building the request, reading the outcome or
  // the later runs of unread_inputs.
  const auto start = std::chrono::steady_clock::now();
  const std::string outcome_json = qv::solve_json(loaded, request.text);
  const auto end = std::chrono::steady_clock::now();
  ComputeOutcome outcome = read_outcome(outcome_json, form, request.explanation_inputs, model_document(model.id));
  // The comma sentence names the likely cause better than the solver's message, but it must not
  // replace anything once there is an answer.
  if (request.comma_refusal && !outcome.answered) outcome.message = *request.comma_refusal;
  if (outcome.code == "INVALID_INPUT") outcome.unread = unread_inputs(loaded, request.text);
  // Two readings of the clock can be equal for a very short run, which gives 0.
  outcome.ms = end > start ? std::chrono::duration<double, std::milli>(end - start).count() : 0.0;
  return {std::move(outcome), std::move(request.text)};
}

}  // namespace desktop
