// Assembles the embedded model data from the sources under
// civil-engineering/data and writes the dispatch table header.
//
//   model_data_gen <data folder> <model data out> <dispatch header out>
//                  <model document out> <model index out>
//
// Everything mechanical is made here: templates, the worked-question forms
// with their inputs in SI units, the check questions, the outcome forms, the
// fixed parts of every record. Units convert with the engine's own parse_unit,
// so a form records exactly what a question reader gets from its text.
// The desktop's model document and index of models come from the same
// records and from catalogue.json (display texts and the topics in order).
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "civil/model_data.hpp"
#include "document_notation.hpp"
#include "qv/base/json.hpp"
#include "qv/base/number_text.hpp"
#include "qv/question/form_template.hpp"
#include "qv/solver/dimension.hpp"
#include "qv/solver/units.hpp"

namespace fs = std::filesystem;
using qv::Json;

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::cerr << "model_data_gen: " << what << "\n";
  std::exit(1);
}

Json read_json_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot read " + path.string());
  std::stringstream buffer;
  buffer << in.rdbuf();
  qv::JsonReadOptions options;
  options.reject_duplicate_keys = true;
  auto read = qv::json_read(buffer.str(), options);
  if (!read) fail(path.string() + ": " + read.error().text());
  return std::move(*read);
}

const Json& need(const Json& object, const std::string& key, const std::string& where) {
  const Json* value = object.find(key);
  if (value == nullptr) fail(where + ": no \"" + key + "\"");
  return *value;
}

std::string need_text(const Json& object, const std::string& key, const std::string& where) {
  const Json& value = need(object, key, where);
  if (!value.is_string()) fail(where + ": \"" + key + "\" is not a text");
  return value.as_string();
}

std::string as_text(const Json& value, const std::string& where) {
  if (!value.is_string()) fail(where + ": a text was expected");
  return value.as_string();
}

bool as_flag(const Json& value, const std::string& where) {
  if (!value.is_bool()) fail(where + ": true or false was expected");
  return value.as_bool();
}

const Json& need_list(const Json& object, const std::string& key, const std::string& where) {
  const Json& value = need(object, key, where);
  if (!value.is_array()) fail(where + ": \"" + key + "\" is not a list");
  return value;
}

std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

struct KindInfo {
  std::string unit;
  qv::Dimension dim;
  bool difference = false;
};

struct InputInfo {
  std::string symbol;
  std::string kind;
  std::string type;
  bool required = true;
  // A "%" value is recorded as written (45 for "45 %"), not as a fraction.
  bool in_percent = false;
  std::string phrase;
  std::vector<std::string> choices;
  // Stated text -> recorded value, for values no unit reading derives.
  std::map<std::string, Json> recorded;
};

struct Record {
  std::string key;
  std::string where;
  Json source;
  std::vector<InputInfo> inputs;
};

// One stated value of a question: its text as written ("0.35 m", "[800, 1200]").
struct Stated {
  std::string symbol;
  std::string text;
};

struct Model {
  std::map<std::string, KindInfo> kinds;
};

// A number as written in a question, with the unit words after it.
struct NumberText {
  std::string number;
  std::string unit;
};

NumberText split_number(const std::string& text, const std::string& where) {
  const std::string t = trim(text);
  const auto space = t.find(' ');
  NumberText out{t.substr(0, space), space == std::string::npos ? "" : trim(t.substr(space + 1))};
  if (!qv::parse_double(out.number)) fail(where + ": \"" + text + "\" does not start with a number");
  return out;
}

std::vector<std::string> list_elements(const std::string& text, const std::string& where) {
  const std::string t = trim(text);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') fail(where + ": \"" + text + "\" is not a [list]");
  std::vector<std::string> elements;
  std::string inner = t.substr(1, t.size() - 2);
  std::size_t start = 0;
  while (true) {
    const auto comma = inner.find(',', start);
    elements.push_back(trim(inner.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  for (const std::string& element : elements) {
    if (element.empty()) fail(where + ": empty element in \"" + text + "\"");
  }
  return elements;
}

std::string join(const std::vector<std::string>& parts, const std::string& separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? separator : "") + parts[i];
  return out;
}

// The recorded value of a stated input: numbers in the SI unit of their kind
// (plain numbers as written, "%" divided by 100 unless the input is itself in
// percent), integers as integers, lists
// and edges as the text inside their brackets, words as written.
Json recorded_value(const Model& model, const InputInfo& input, const std::string& text,
                    const std::string& where) {
  const std::string at = where + ", " + input.symbol;
  if (const auto given = input.recorded.find(trim(text)); given != input.recorded.end()) return given->second;
  if (input.type == "number") {
    const NumberText n = split_number(text, at);
    double value = *qv::parse_double(n.number);
    const auto kind = model.kinds.find(input.kind);
    if (n.unit == "%") {
      if (!input.in_percent) value = value / 100;
    } else if (kind != model.kinds.end() && !n.unit.empty()) {
      auto unit = qv::parse_unit(n.unit);
      if (!unit) fail(at + ": unit \"" + n.unit + "\": " + unit.error());
      if (!(unit->dim == kind->second.dim)) fail(at + ": unit \"" + n.unit + "\" is not of kind " + input.kind);
      value = value * unit->factor;
      if (!kind->second.difference) value = value + unit->offset;
    }
    return Json::number(qv::float_repr(value));
  }
  if (input.type == "integer") {
    // Words after a plain count ("50 years") are read past, as for numbers.
    const NumberText n = split_number(text, at);
    if ((!n.unit.empty() && model.kinds.count(input.kind)) || n.number.find_first_not_of("-0123456789") != std::string::npos) {
      fail(at + ": \"" + text + "\" is not a whole number");
    }
    return Json::integer(std::stoll(n.number));
  }
  if (input.type == "vector") {
    const auto elements = list_elements(text, at);
    for (const std::string& element : elements) {
      if (!qv::parse_double(element)) fail(at + ": \"" + element + "\" is not a number");
    }
    return Json(join(elements, ", "));
  }
  if (input.type == "edges") return Json(join(list_elements(text, at), ", "));
  if (input.type == "choice") {
    if (std::find(input.choices.begin(), input.choices.end(), text) == input.choices.end()) {
      fail(at + ": \"" + text + "\" is not one of the choices");
    }
    return Json(text);
  }
  if (input.type == "text") return Json(text);
  fail(at + ": unknown input type \"" + input.type + "\"");
}

// The default change of a check: a whole number goes up by one (6 to 7), a
// decimal by one unit of its last digit (0.35 to 0.36).
std::string changed_number(const std::string& number, const std::string& where) {
  if (number.find_first_of("eE") != std::string::npos) {
    fail(where + ": give the change of \"" + number + "\" in \"checks\"");
  }
  std::string sign = number[0] == '-' || number[0] == '+' ? number.substr(0, 1) : "";
  std::string body = number.substr(sign.size());
  const auto point = body.find('.');
  std::size_t decimals = point == std::string::npos ? 0 : body.size() - point - 1;
  std::string digits = body;
  if (point != std::string::npos) digits.erase(point, 1);
  int i = static_cast<int>(digits.size()) - 1;
  while (i >= 0 && digits[i] == '9') digits[i--] = '0';
  if (i < 0) {
    digits.insert(digits.begin(), '1');
  } else {
    ++digits[i];
  }
  if (decimals > 0) {
    digits.insert(digits.size() - decimals, ".");
    while (digits.back() == '0') digits.pop_back();
    if (digits.back() == '.') digits.pop_back();
    if (digits.front() == '.') digits.insert(digits.begin(), '0');
  }
  const auto nonzero = digits.find_first_not_of('0');
  if (nonzero != std::string::npos && nonzero > 0 && digits[nonzero] != '.') digits.erase(0, nonzero);
  return sign + digits;
}

std::string question(const std::string& ask, const std::vector<Stated>& stated,
                     const std::map<std::string, const InputInfo*>& by_symbol) {
  std::vector<std::string> clauses;
  for (const Stated& s : stated) clauses.push_back(by_symbol.at(s.symbol)->phrase + " = " + s.text);
  std::string text = ask + " with ";
  if (clauses.size() == 1) return text + clauses[0] + ".";
  std::vector<std::string> head(clauses.begin(), clauses.end() - 1);
  return text + join(head, ", ") + " and " + clauses.back() + ".";
}

std::vector<Stated> read_stated(const Json& values, const std::map<std::string, const InputInfo*>& by_symbol,
                                const std::string& where) {
  if (!values.is_object() || values.size() == 0) fail(where + ": values must be an object of texts");
  std::vector<Stated> stated;
  for (const auto& [symbol, text] : values.members()) {
    if (!by_symbol.count(symbol)) fail(where + ": \"" + symbol + "\" is not an input");
    if (!text.is_string()) fail(where + ": the value of \"" + symbol + "\" must be a text");
    stated.push_back({symbol, text.as_string()});
  }
  return stated;
}

Json inputs_of(const Model& model, const std::vector<Stated>& stated,
               const std::map<std::string, const InputInfo*>& by_symbol, const std::string& where) {
  Json inputs = Json::object();
  for (const Stated& s : stated) inputs.set(s.symbol, recorded_value(model, *by_symbol.at(s.symbol), s.text, where));
  return inputs;
}

// One check: which stated value changes, and to what.
struct Change {
  std::string symbol;
  std::optional<std::size_t> element;
  std::string to;  // the new number text
};

// The inputs that the question reader takes from a value slot of the worked
// question: only their checks can confirm anything, so only they get checks.
std::set<std::string> slot_inputs(const Json& inputs, const std::string& key, const std::string& q) {
  Json form = Json::object();
  form.set("inputs", inputs);
  form.set("key", key);
  form.set("outcome", "SOLVED");
  form.set("q", q);
  std::set<std::string> slots;
  if (const auto made = qv::form_template(qv::Model{}, form)) {
    for (const qv::TemplateInput& input : made->inputs) {
      if (std::holds_alternative<qv::SlotSource>(input.source)) slots.insert(input.symbol);
    }
  }
  return slots;
}

constexpr std::size_t MAX_CHECKS = 12;

// Every number with a slot changes once, and every element of a list with a
// slot once. Beyond MAX_CHECKS the inputs take turns (each list's first
// element, then each one's second, ...), so every slot keeps a check; the
// checks stand in the order stated.
std::vector<Change> default_changes(const std::vector<Stated>& stated,
                                    const std::map<std::string, const InputInfo*>& by_symbol,
                                    const std::set<std::string>& slots, const std::set<std::string>& skipped,
                                    const std::string& where) {
  std::vector<std::vector<Change>> per_input;
  for (const Stated& s : stated) {
    const InputInfo& input = *by_symbol.at(s.symbol);
    if (skipped.count(s.symbol) || !slots.count(s.symbol)) continue;
    const std::string at = where + ", " + s.symbol;
    if (input.type == "number" || input.type == "integer") {
      per_input.push_back({{s.symbol, std::nullopt, changed_number(split_number(s.text, at).number, at)}});
    } else if (input.type == "vector") {
      const auto elements = list_elements(s.text, at);
      per_input.emplace_back();
      for (std::size_t i = 0; i < elements.size(); ++i) {
        per_input.back().push_back({s.symbol, i, changed_number(elements[i], at)});
      }
    }
  }
  std::vector<std::size_t> taken(per_input.size(), 0);
  for (std::size_t total = 0, round = 0; total < MAX_CHECKS; ++round) {
    bool any = false;
    for (std::size_t i = 0; i < per_input.size() && total < MAX_CHECKS; ++i) {
      if (round < per_input[i].size()) {
        taken[i] = round + 1;
        ++total;
        any = true;
      }
    }
    if (!any) break;
  }
  std::vector<Change> changes;
  for (std::size_t i = 0; i < per_input.size(); ++i) {
    changes.insert(changes.end(), per_input[i].begin(), per_input[i].begin() + static_cast<long>(taken[i]));
  }
  return changes;
}

std::string apply_change(const InputInfo& input, const std::string& text, const Change& change,
                         const std::string& where) {
  if (change.element) {
    if (input.type != "vector") fail(where + ": an element change needs a list input");
    auto elements = list_elements(text, where);
    if (*change.element >= elements.size()) fail(where + ": no element " + std::to_string(*change.element));
    elements[*change.element] = change.to;
    return "[" + join(elements, ", ") + "]";
  }
  if (input.type != "number" && input.type != "integer") fail(where + ": a value change needs a number input");
  const NumberText n = split_number(text, where);
  return change.to + (n.unit.empty() ? "" : " " + n.unit);
}

Json worked_form(const Model& model, const Record& record, const Json& worked, std::string& q,
                 const std::map<std::string, const InputInfo*>& by_symbol, const std::string& ask) {
  const std::string where = record.where + ", worked question";
  const Json* values = worked.find("values");
  const Json& value_map = values ? *values : worked;
  const std::vector<Stated> stated = read_stated(value_map, by_symbol, where);
  for (const InputInfo& input : record.inputs) {
    if (input.required && std::none_of(stated.begin(), stated.end(), [&](const Stated& s) { return s.symbol == input.symbol; })) {
      fail(where + ": the required input \"" + input.symbol + "\" is not stated");
    }
  }
  q = question(ask, stated, by_symbol);
  Json inputs = inputs_of(model, stated, by_symbol, where);

  std::set<std::string> skipped;
  std::vector<Change> changes;
  const Json* checks = values ? worked.find("checks") : nullptr;
  if (values) {
    if (const Json* unchecked = worked.find("unchecked")) {
      if (!unchecked->is_array()) fail(where + ": \"unchecked\" is a list of symbols");
      for (const Json& symbol : unchecked->items()) skipped.insert(as_text(symbol, where));
    }
  }
  if (checks != nullptr) {
    if (!checks->is_array()) fail(where + ": \"checks\" is a list");
    for (const Json& c : checks->items()) {
      if (!c.is_array() || c.size() < 2 || c.size() > 3) fail(where + ": a check is [symbol, to] or [symbol, element, to]");
      Change change{as_text(c.items()[0], where), std::nullopt, as_text(c.items().back(), where)};
      if (c.size() == 3) {
        const Json& index = c.items()[1];
        if (!index.is_number() || !index.is_integer_text() || index.number_text()[0] == '-') fail(where + ": bad element index");
        change.element = std::stoul(index.number_text());
      }
      changes.push_back(change);
    }
  } else {
    changes = default_changes(stated, by_symbol, slot_inputs(inputs, record.key, q), skipped, where);
  }
  if (changes.empty() || changes.size() > MAX_CHECKS) fail(where + ": a worked question needs 1 to 12 checks");

  Json check_list = Json::array();
  for (const Change& change : changes) {
    std::vector<Stated> changed = stated;
    auto it = std::find_if(changed.begin(), changed.end(), [&](const Stated& s) { return s.symbol == change.symbol; });
    if (it == changed.end()) fail(where + ": the check of \"" + change.symbol + "\" changes no stated value");
    it->text = apply_change(*by_symbol.at(change.symbol), it->text, change, where + ", " + change.symbol);
    Json check = Json::object();
    check.set("q", question(ask, changed, by_symbol));
    check.set("inputs", inputs_of(model, changed, by_symbol, where));
    if (check.find("inputs")->find(change.symbol)->operator==(*inputs.find(change.symbol))) {
      fail(where + ": the check of \"" + change.symbol + "\" does not change its value");
    }
    check_list.push_back(std::move(check));
  }

  Json form = Json::object();
  form.set("checks", std::move(check_list));
  form.set("inputs", std::move(inputs));
  form.set("key", record.key);
  form.set("outcome", "SOLVED");
  form.set("q", q);
  return form;
}

Json outcome_form(const std::string& outcome, const std::string& q) {
  Json form = Json::object();
  form.set("outcome", outcome);
  form.set("q", q);
  return form;
}

Json strings(const Json& source, const std::string& key, const std::string& where) {
  const Json& list = need(source, key, where);
  if (!list.is_array()) fail(where + ": \"" + key + "\" is not a list");
  for (const Json& item : list.items()) {
    if (!item.is_string()) fail(where + ": \"" + key + "\" holds a value that is not a text");
  }
  return list;
}

// The procedure record and its forms, appended to `forms`.
Json assemble(const Model& model, Record& record, Json& forms) {
  const Json& src = record.source;
  const std::string& where = record.where;
  std::map<std::string, const InputInfo*> by_symbol;
  Json inputs = Json::array();
  for (const Json& in : need_list(src, "inputs", where).items()) {
    InputInfo info;
    info.symbol = need_text(in, "symbol", where);
    info.kind = need_text(in, "kind", where);
    info.type = need_text(in, "type", where);
    info.phrase = need_text(in, "phrase", where + ", " + info.symbol);
    if (const Json* r = in.find("required")) info.required = as_flag(*r, where + ", " + info.symbol);
    if (const Json* p = in.find("in_percent")) info.in_percent = as_flag(*p, where + ", " + info.symbol);
    if (const Json* given = src.find("recorded"); given && given->find(info.symbol)) {
      for (const auto& [text, value] : given->find(info.symbol)->members()) {
        if (!value.is_number()) fail(where + ", recorded " + info.symbol + ": a number was expected");
        info.recorded[text] = value;
      }
    }
    Json out = Json::object();
    out.set("symbol", info.symbol);
    out.set("kind", info.kind);
    out.set("meaning", need_text(in, "meaning", where + ", " + info.symbol));
    // The question reader places a value written next to the phrase.
    out.set("phrase", info.phrase);
    out.set("type", info.type);
    out.set("required", info.required);
    if (info.type == "choice") {
      const Json choices = strings(in, "choices", where + ", " + info.symbol);
      for (const Json& c : choices.items()) info.choices.push_back(c.as_string());
      out.set("choices", choices);
    }
    for (const char* bound : {"min", "max", "min_length", "max_length"}) {
      if (const Json* b = in.find(bound)) out.set(bound, *b);
    }
    record.inputs.push_back(info);
    inputs.push_back(std::move(out));
  }
  for (const InputInfo& info : record.inputs) {
    if (!by_symbol.emplace(info.symbol, &info).second) fail(where + ": input \"" + info.symbol + "\" declared twice");
  }

  Json outputs = Json::array();
  std::set<std::string> output_symbols;
  for (const Json& o : need_list(src, "outputs", where).items()) {
    Json out = Json::object();
    out.set("symbol", need_text(o, "symbol", where));
    out.set("kind", need_text(o, "kind", where));
    out.set("meaning", need_text(o, "meaning", where));
    out.set("expr", nullptr);
    output_symbols.insert(out.find("symbol")->as_string());
    outputs.push_back(std::move(out));
  }
  const std::string primary = need_text(src, "primary", where);
  if (!output_symbols.count(primary)) fail(where + ": the primary output is not an output");

  const std::string ask = need_text(src, "ask", where);
  const Json& worked = need(src, "worked", where);
  if (!worked.is_array() || worked.size() != 2) fail(where + ": \"worked\" must hold two worked questions");
  std::vector<std::string> questions(2);
  Json first = worked_form(model, record, worked.items()[0], questions[0], by_symbol, ask);
  Json second = worked_form(model, record, worked.items()[1], questions[1], by_symbol, ask);
  forms.push_back(std::move(first));
  forms.push_back(std::move(second));

  const Json& first_worked = worked.items()[0];
  const Json* first_values = first_worked.find("values");
  const std::vector<Stated> first_stated = read_stated(first_values ? *first_values : first_worked, by_symbol, where);
  if (const Json* left_out = src.find("leave_out")) {
    const std::string symbol = as_text(*left_out, where + ", leave_out");
    if (!by_symbol.count(symbol) || !by_symbol.at(symbol)->required) fail(where + ": \"leave_out\" must name a required input");
    std::vector<Stated> rest;
    for (const Stated& s : first_stated) {
      if (s.symbol != symbol) rest.push_back(s);
    }
    if (rest.size() + 1 != first_stated.size()) fail(where + ": the first worked question does not state \"" + symbol + "\"");
    questions.push_back(question(ask, rest, by_symbol));
    forms.push_back(outcome_form("NEEDS_INPUT", questions.back()));
  }
  std::string unrecognized = questions[0];
  unrecognized.pop_back();
  questions.push_back(unrecognized + " and colour = 3.");
  forms.push_back(outcome_form("UNRECOGNIZED_FORMAT", questions.back()));
  if (const Json* invalid = src.find("invalid")) {
    const std::vector<Stated> stated = read_stated(*invalid, by_symbol, where + ", invalid");
    inputs_of(model, stated, by_symbol, where + ", invalid");
    questions.push_back(question(ask, stated, by_symbol));
    forms.push_back(outcome_form("INVALID_INPUT", questions.back()));
  }

  Json record_out = Json::object();
  record_out.set("key", record.key);
  record_out.set("name", need_text(src, "name", where));
  record_out.set("topic", need_text(src, "topic", where));
  record_out.set("method", need_text(src, "method", where));
  record_out.set("primary", primary);
  record_out.set("assumptions", strings(src, "assumptions", where));
  record_out.set("structured_example", need_text(src, "structured_example", where));
  record_out.set("keywords", strings(src, "keywords", where));
  record_out.set("inputs", std::move(inputs));
  record_out.set("outputs", std::move(outputs));
  record_out.set("conditions", Json::array());
  record_out.set("equations", Json::array());
  record_out.set("native", true);
  Json question_list = Json::array();
  Json templates = Json::array();
  for (std::size_t i = 0; i < questions.size(); ++i) {
    question_list.push_back(questions[i]);
    if (i < 2) templates.push_back(questions[i]);
  }
  record_out.set("questions", std::move(question_list));
  record_out.set("templates", std::move(templates));
  return record_out;
}

// The dispatch table agrees with the record: same inputs in the same order,
// the same types, optional exactly where the table gives a default.
void check_against_dispatch(const Record& record, const Json& entry) {
  const Json& table_inputs = need_list(entry, "inputs", "dispatch table, " + record.key);
  if (need_text(entry, "topic", record.key) != need_text(record.source, "topic", record.where)) {
    fail(record.where + ": the topic differs from the dispatch table");
  }
  if (table_inputs.size() != record.inputs.size()) fail(record.where + ": the inputs differ from the dispatch table");
  for (std::size_t i = 0; i < record.inputs.size(); ++i) {
    const Json& t = table_inputs.items()[i];
    const InputInfo& r = record.inputs[i];
    if (need_text(t, "symbol", record.key) != r.symbol || need_text(t, "type", record.key) != r.type ||
        as_flag(need(t, "required", record.key), record.key) != r.required) {
      fail(record.where + ": input " + std::to_string(i + 1) + " differs from the dispatch table");
    }
  }
}

std::string cpp_string(const std::string& text) { return "\"" + text + "\""; }

std::string dispatch_header(const Json& table) {
  std::string out =
      "// Generated from civil-engineering/data/dispatch_table.json; do not edit.\n"
      "#pragma once\n\n#include <cstddef>\n#include <string_view>\n\nnamespace civil {\n\n"
      "// How an absent input is filled in: Required inputs have no default.\n"
      "enum class InputDefault { Required, None, Float, Int, Str };\n\n"
      "struct DispatchInput {\n  std::string_view symbol;\n  std::string_view type;\n"
      "  InputDefault default_kind;\n  double default_number;  // Float and Int defaults\n"
      "  std::string_view default_text;  // Str defaults\n};\n\n"
      "// The inputs of one capability are inputs[first, first + count).\n"
      "struct DispatchEntry {\n  std::string_view key;\n  std::string_view topic;\n"
      "  std::size_t first;\n  std::size_t count;\n};\n\n"
      "inline constexpr DispatchInput DISPATCH_INPUTS[] = {\n";
  std::string entries;
  std::size_t first = 0;
  for (const Json& entry : table.items()) {
    const std::string key = need_text(entry, "key", "dispatch table");
    const Json& inputs = need_list(entry, "inputs", key);
    for (const Json& input : inputs.items()) {
      std::string kind = "Required", number = "0.0", text = "";
      if (!as_flag(need(input, "required", key), key)) {
        const Json& d = need(input, "default", key);
        if (d.is_null()) {
          kind = "None";
        } else if (const Json* f = d.find("float")) {
          kind = "Float";
          number = as_text(*f, key);
        } else if (const Json* n = d.find("int")) {
          kind = "Int";
          if (!n->is_number() || !n->is_integer_text()) fail("dispatch table, " + key + ": bad Int default");
          number = n->number_text() + ".0";
        } else if (const Json* s = d.find("str")) {
          kind = "Str";
          text = as_text(*s, key);
        } else {
          fail("dispatch table, " + key + ": unknown default");
        }
      }
      out += "    {" + cpp_string(need_text(input, "symbol", key)) + ", " + cpp_string(need_text(input, "type", key)) +
             ", InputDefault::" + kind + ", " + number + ", " + cpp_string(text) + "},\n";
    }
    entries += "    {" + cpp_string(key) + ", " + cpp_string(need_text(entry, "topic", key)) + ", " +
               std::to_string(first) + ", " + std::to_string(inputs.size()) + "},\n";
    first += inputs.size();
  }
  out += "};\n\n// In ascending order of key.\ninline constexpr DispatchEntry DISPATCH_TABLE[] = {\n" + entries +
         "};\n\n}  // namespace civil\n";
  return out;
}

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) fail("cannot write " + path.string());
}


// The arguments of a structured example, solve('key', a=1, b='0.8 m',
// L=[800, 1200]), as (name, text) in the order written: a quoted text
// without its quotes, a list as its elements joined by ", ".
std::vector<std::pair<std::string, std::string>> example_arguments(const std::string& call, const std::string& key,
                                                                   const std::string& where) {
  const std::string head = "solve('" + key + "'";
  if (call.rfind(head, 0) != 0 || call.back() != ')') fail(where + ": the structured example is not " + head + ", ...)");
  std::vector<std::pair<std::string, std::string>> arguments;
  std::size_t i = head.size();
  const std::size_t end = call.size() - 1;
  while (i < end) {
    if (call[i] != ',') fail(where + ": the structured example lacks a comma");
    ++i;
    while (i < end && call[i] == ' ') ++i;
    const auto equals = call.find('=', i);
    if (equals == std::string::npos || equals >= end) fail(where + ": a structured example argument lacks its name");
    const std::string name = call.substr(i, equals - i);
    i = equals + 1;
    std::string text;
    if (call[i] == '\'' || call[i] == '[') {
      const char close = call[i] == '\'' ? '\'' : ']';
      const auto stop = call.find(close, i + 1);
      if (stop == std::string::npos || stop >= end) fail(where + ": an unclosed structured example argument");
      text = close == ']' ? join(list_elements(call.substr(i, stop - i + 1), where), ", ")
                          : call.substr(i + 1, stop - i - 1);
      i = stop + 1;
    } else {
      const auto stop = std::min(call.find(',', i), end);
      text = trim(call.substr(i, stop - i));
      i = stop;
    }
    arguments.emplace_back(name, text);
  }
  return arguments;
}

// The SI unit a value of this kind is shown in: none for a plain number, a
// kind outside the table or a dimensionless kind.
std::string shown_unit(const Model& model, const std::string& kind) {
  const auto found = model.kinds.find(kind);
  if (found == model.kinds.end() || found->second.unit == "1") return "";
  return found->second.unit;
}

// The form's worked example: the first worked question's values, each as
// [value text, unit text], so that the form computes exactly what the
// question does. A number keeps the unit the question states it in ("75",
// "mm/h"), or none for the kind's own unit; where that would not read back
// as the recorded value, or the form has no unit for it, the number is the
// recorded value's shortest text. Lists are their elements, as recorded.
Json form_example(const Model& model, const Record& record) {
  const std::string where = record.where + ", worked example";
  const Json& first = need(record.source, "worked", record.where).items().at(0);
  const Json* values = first.find("values");
  std::map<std::string, const InputInfo*> by_symbol;
  for (const InputInfo& info : record.inputs) by_symbol.emplace(info.symbol, &info);
  Json example = Json::object();
  for (const Stated& stated : read_stated(values ? *values : first, by_symbol, where)) {
    const InputInfo& input = *by_symbol.at(stated.symbol);
    const Json recorded = recorded_value(model, input, stated.text, where);
    std::string value = recorded.is_string() ? recorded.as_string() : recorded.number_text();
    std::string unit;
    if (input.type == "number") {
      const NumberText n = split_number(stated.text, where + ", " + input.symbol);
      const double want = *qv::parse_double(recorded.number_text());
      const auto kind = model.kinds.find(input.kind);
      const bool unit_field = kind != model.kinds.end() && kind->second.unit != "1";
      std::optional<double> read = qv::parse_double(n.number);
      if (unit_field && !n.unit.empty() && n.unit != kind->second.unit) {
        auto parsed = qv::parse_unit(n.unit);
        if (parsed && parsed->dim == kind->second.dim) {
          *read = *read * parsed->factor;
          if (!kind->second.difference) *read = *read + parsed->offset;
          unit = n.unit;
        } else {
          read.reset();
        }
      }
      if (read && *read == want) {
        value = n.number;
      } else {
        value = qv::float_repr(want);
        unit.clear();
      }
    }
    Json pair = Json::array();
    pair.push_back(value);
    pair.push_back(unit);
    example.set(input.symbol, std::move(pair));
  }
  return example;
}

// The desktop's record of one capability. Its keys stand in the order the
// document writes them; purpose, eq, math and cond_math come with the
// document's own content.
Json document_record(const Model& model, const Record& record, const Json& assembled) {
  const Json& src = record.source;
  Json out = Json::object();
  out.set("name", need_text(src, "name", record.where));
  out.set("kind", "procedure");
  out.set("conditions", strings(src, "assumptions", record.where));
  Json outputs = Json::array();
  for (const Json& o : need_list(src, "outputs", record.where).items()) {
    Json output = Json::object();
    output.set("symbol", need_text(o, "symbol", record.where));
    output.set("meaning", need_text(o, "meaning", record.where));
    output.set("unit", shown_unit(model, need_text(o, "kind", record.where)));
    outputs.push_back(std::move(output));
  }
  out.set("outputs", std::move(outputs));
  out.set("question", need(assembled, "questions", record.where).items().at(0));
  const std::string where = record.where + ", structured example";
  for (const auto& [name, text] : example_arguments(need_text(src, "structured_example", record.where), record.key, where)) {
    if (std::none_of(record.inputs.begin(), record.inputs.end(),
                     [&symbol = name](const InputInfo& info) { return info.symbol == symbol; })) {
      fail(where + ": \"" + name + "\" is not an input");
    }
  }
  out.set("example", form_example(model, record));
  return out;
}

// The written part of a capability's document record, from its entry in
// data/document/<topic>.json: the purpose, the formula (notation, or a tree
// with its pieces where the notation cannot say it) and the condition
// notations. Keys are placed in the order the document writes them.
Json with_content(const Json& derived, const Json& content, const std::string& where) {
  static const std::set<std::string> known = {"purpose", "formula", "tree", "eq", "reason", "cond_math",
                                              "short", "standard", "degrees", "percent", "aux", "alias", "unevaluated"};
  for (const auto& [key, value] : content.members()) {
    if (!known.count(key)) fail(where + ": unknown key \"" + key + "\"");
  }
  Json eq, math;
  if (const Json* formula = content.find("formula")) {
    const std::string text = as_text(*formula, where + ", formula");
    auto tree = docgen::notation_tree(text);
    if (!tree) fail(where + ", formula \"" + text + "\": " + tree.error());
    math = std::move(tree).value();
    eq = docgen::notation_pieces(text);
  } else {
    math = need(content, "tree", where);
    eq = need_list(content, "eq", where);
    need_text(content, "reason", where);
  }
  const Json& conditions = *derived.find("conditions");
  Json cond_math;
  if (const Json* notations = content.find("cond_math")) {
    if (!notations->is_array() || notations->size() != conditions.size()) {
      fail(where + ": one condition notation (or null) for each of its " + std::to_string(conditions.size()) +
           " conditions");
    }
    cond_math = Json::array();
    for (const Json& notation : notations->items()) {
      if (notation.is_null() || notation.is_array()) {
        cond_math.push_back(notation);
        continue;
      }
      const std::string text = as_text(notation, where + ", cond_math");
      auto tree = docgen::notation_tree(text);
      if (!tree) fail(where + ", condition \"" + text + "\": " + tree.error());
      cond_math.push_back(std::move(tree).value());
    }
  }
  Json out = Json::object();
  out.set("name", *derived.find("name"));
  out.set("kind", *derived.find("kind"));
  out.set("purpose", need_text(content, "purpose", where));
  out.set("eq", std::move(eq));
  out.set("conditions", conditions);
  out.set("outputs", *derived.find("outputs"));
  out.set("question", *derived.find("question"));
  out.set("math", std::move(math));
  if (!cond_math.is_null()) out.set("cond_math", std::move(cond_math));
  out.set("example", *derived.find("example"));
  return out;
}

// The JSON files of a folder, in the order of their names.
std::vector<fs::path> json_files(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& file : fs::directory_iterator(folder)) {
    if (file.path().extension() == ".json") files.push_back(file.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The name of a capability whose record is not written yet.
std::string key_as_name(std::string key) {
  std::replace(key.begin(), key.end(), '_', ' ');
  return key;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    fail("usage: model_data_gen <data folder> <model data out> <dispatch header out> <model document out> "
         "<model index out>");
  }
  const fs::path data = argv[1];

  Model model;
  Json kinds = read_json_file(data / "kinds.json");
  if (!kinds.is_object()) fail("kinds.json: an object of kinds");
  for (const auto& [name, kind] : kinds.members()) {
    KindInfo info;
    const Json& dim = need(kind, "dim", "kind " + name);
    if (dim.size() != qv::DIMENSION_COUNT) fail("kind " + name + ": eight exponents");
    for (std::size_t i = 0; i < qv::DIMENSION_COUNT; ++i) {
      auto r = qv::parse_rational(as_text(dim.items()[i], "kind " + name));
      if (!r) fail("kind " + name + ": bad exponent");
      info.dim.exponents[i] = *r;
    }
    info.difference = as_flag(need(kind, "difference", "kind " + name), "kind " + name);
    info.unit = need_text(kind, "unit", "kind " + name);
    model.kinds[name] = info;
  }

  const Json table = read_json_file(data / "dispatch_table.json");
  if (!table.is_array()) fail("dispatch_table.json: a list of capabilities");
  std::map<std::string, const Json*> table_by_key;
  for (const Json& entry : table.items()) table_by_key[need_text(entry, "key", "dispatch table")] = &entry;

  std::vector<Record> records;
  for (const fs::path& file : json_files(data / "procedures")) {
    Json topic = read_json_file(file);
    if (!topic.is_array()) fail(file.string() + ": a topic file is a list of records");
    for (Json& source : topic.items()) {
      Record record;
      record.key = need_text(source, "key", file.filename().string());
      record.where = file.filename().string() + ", " + record.key;
      record.source = std::move(source);
      records.push_back(std::move(record));
    }
  }
  std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) { return a.key < b.key; });

  Json procedures = Json::array();
  Json forms = Json::array();
  std::map<std::string, Json> document_records;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i > 0 && records[i].key == records[i - 1].key) fail(records[i].where + ": the key is given twice");
    const auto entry = table_by_key.find(records[i].key);
    if (entry == table_by_key.end()) fail(records[i].where + ": the key is not in the dispatch table");
    procedures.push_back(assemble(model, records[i], forms));
    check_against_dispatch(records[i], *entry->second);
    document_records[records[i].key] = document_record(model, records[i], procedures.items().back());
  }

  // The written content of the document, one file per topic.
  std::map<std::string, Json> contents;
  if (fs::is_directory(data / "document")) {
    for (const fs::path& file : json_files(data / "document")) {
      Json topic = read_json_file(file);
      if (!topic.is_object()) fail(file.string() + ": an object of capability keys");
      for (auto& [key, content] : topic.members()) {
        const std::string where = "document/" + file.filename().string() + ", " + key;
        if (!document_records.count(key)) fail(where + ": no such capability");
        if (!contents.emplace(key, content).second) fail(where + ": written twice");
        document_records[key] = with_content(document_records[key], content, where);
      }
    }
  }
  Json explain = Json::object();
  for (const auto& [key, content] : contents) {
    const Json* short_text = content.find("short");
    const Json* standard = content.find("standard");
    if (!short_text && !standard) continue;
    if (!short_text || !standard) fail("document, " + key + ": an explanation has both texts");
    Json entry = Json::object();
    entry.set("standard", as_text(*standard, key + ", standard"));
    entry.set("short", as_text(*short_text, key + ", short"));
    explain.set(key, std::move(entry));
  }

  const std::string model_id = "civil_engineering";
  const std::string distribution = "civil-engineering-quelta";
  const std::string version = "1.0.3";

  // The topics in the order the desktop shows them: every capability of the
  // dispatch table once, under the topic the table gives it.
  const Json catalogue = read_json_file(data / "catalogue.json");
  std::set<std::string> listed;
  Json document_topics = Json::array();
  Json index_topics = Json::array();
  Json caps = Json::object();
  for (const Json& topic : need_list(catalogue, "topics", "catalogue.json").items()) {
    const std::string topic_name = need_text(topic, "name", "catalogue.json");
    Json keys = Json::array();
    Json triples = Json::array();
    for (const Json& key_value : need_list(topic, "caps", "catalogue.json, " + topic_name).items()) {
      const std::string key = as_text(key_value, "catalogue.json, " + topic_name);
      const auto entry = table_by_key.find(key);
      if (entry == table_by_key.end()) fail("catalogue.json: \"" + key + "\" is not in the dispatch table");
      std::string lower = topic_name;
      std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
      if (need_text(*entry->second, "topic", key) != lower) fail("catalogue.json: \"" + key + "\" is not under its topic");
      if (!listed.insert(key).second) fail("catalogue.json: \"" + key + "\" is listed twice");
      const auto record = document_records.find(key);
      Json triple = Json::array();
      triple.push_back(key);
      triple.push_back(record == document_records.end() ? Json(key_as_name(key)) : *record->second.find("name"));
      triple.push_back("procedure");
      keys.push_back(key);
      triples.push_back(std::move(triple));
      if (record != document_records.end()) caps.set(key, record->second);
    }
    Json document_topic = Json::object();
    document_topic.set("name", topic_name);
    document_topic.set("caps", std::move(keys));
    document_topics.push_back(std::move(document_topic));
    Json index_topic = Json::object();
    index_topic.set("name", topic_name);
    index_topic.set("caps", std::move(triples));
    index_topics.push_back(std::move(index_topic));
  }
  if (listed.size() != table_by_key.size()) fail("catalogue.json: every capability of the dispatch table is listed");

  const std::string display = need_text(catalogue, "display", "catalogue.json");
  const std::string field = need_text(catalogue, "field", "catalogue.json");
  const std::string summary = need_text(catalogue, "summary", "catalogue.json");
  Json model_document = Json::object();
  model_document.set("id", model_id);
  model_document.set("dist", distribution);
  model_document.set("display", display);
  model_document.set("version", version);
  model_document.set("field", field);
  model_document.set("summary", summary);
  model_document.set("topics", std::move(document_topics));
  model_document.set("caps", std::move(caps));
  model_document.set("explain", std::move(explain));
  Json index_record = Json::object();
  index_record.set("id", model_id);
  index_record.set("display", display);
  index_record.set("field", field);
  index_record.set("summary", summary);
  index_record.set("version", version);
  index_record.set("topics", std::move(index_topics));
  Json index = Json::array();
  index.push_back(std::move(index_record));

  Json document = Json::object();
  document.set("distribution", distribution);
  document.set("forms", std::move(forms));
  document.set("kinds", std::move(kinds));
  document.set("labels", read_json_file(data / "labels.json"));
  document.set("model", model_id);
  document.set("procedures", std::move(procedures));
  document.set("relations", Json::array());
  document.set("skipped", Json::array());
  // The reader's words of the model go with the reader terms.
  Json terms = read_json_file(data / "terms.json");
  terms.set("reader", read_json_file(data / "reader_words.json"));
  document.set("terms", std::move(terms));
  document.set("version", version);

  write_file(argv[2], civil::model_data_text(document));
  write_file(argv[3], dispatch_header(table));
  write_file(argv[4], qv::json_write(model_document));
  write_file(argv[5], qv::json_write(index));
  return 0;
}
