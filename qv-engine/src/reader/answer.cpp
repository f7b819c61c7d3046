#include "qv/reader/answer.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "qv/base/number_text.hpp"
#include "qv/question/matching.hpp"
#include "qv/question/phrases.hpp"
#include "qv/reader/reading_state.hpp"
#include "qv/reader/refusal.hpp"
#include "qv/solver/solution.hpp"
#include "qv/solver/solve.hpp"
#include "qv/solver/units.hpp"
#include "qv/solver/value_text.hpp"

namespace qv {

namespace {

Json text_list(const std::vector<std::string>& texts) {
  Json list = Json::array();
  for (const std::string& t : texts) list.push_back(Json(t));
  return list;
}

std::string joined(const std::vector<std::string>& texts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out.append(separator);
    out.append(texts[i]);
  }
  return out;
}

// The Solution as its own JSON text writes it, so that the answer carries
// exactly what a solve request gives.
Json solution_object(const Solution& solution) {
  auto read = json_read(solution_to_json(solution));
  return read.ok() ? std::move(read).value() : Json::object();
}

std::string unplaced_part(const Reading& reading) {
  if (reading.unplaced.size() != reading.unread) {
    return std::to_string(reading.unread) + " stated value(s) could not be placed";
  }
  std::vector<std::string> quoted;
  for (const std::string& value : reading.unplaced) quoted.push_back("'" + echo_text(value) + "'");
  return joined(quoted, ", ") + " could not be placed";
}

// The ground the answer gives for a value a reading left aside.
std::string ground_text(const Aside& aside) {
  switch (aside.ground) {
    case AsideGround::SaidAgain: return "said again";
    case AsideGround::OtherQuantity: return "a quantity this calculation does not take";
    case AsideGround::SpansSeries: return "what the values listed span";
    case AsideGround::RecordLength: return "the length of the record";
    case AsideGround::Count: return "a count of things";
    case AsideGround::DateOrSum: return "a date or a sum of money";
    case AsideGround::Story: return "said in \"" + aside.about + "\"";
    // The audit lets these stand only where no input is of their kind or
    // their words name another thing.
    case AsideGround::SaidOf:
    case AsideGround::Describes:
    case AsideGround::ResultFigure:
    case AsideGround::Shared: return "the measure a value used is a share of";
    case AsideGround::Limit: return "a limit to check the result against";
    case AsideGround::OtherCase: return "of another case";
    case AsideGround::Beside: return aside.about.empty() ? "of a kind no input takes" : "said of the " + aside.about;
  }
  return "not used";
}

// The values the reading left aside, each with its ground; a value an
// input holds, said again, is the value used and no value left aside.
std::vector<std::string> reading_asides(const Reading& reading) {
  std::vector<std::string> texts;
  for (const Aside& a : reading.aside) {
    if (a.ground != AsideGround::SaidAgain) texts.push_back(aside_entry(a.text, ground_text(a)));
  }
  return texts;
}

// The value of a "left_aside" entry, without its ground.
std::string_view entry_value(std::string_view entry) {
  const std::size_t open = entry.rfind(" (");
  return open == std::string_view::npos || !entry.ends_with(')') ? entry : entry.substr(0, open);
}

// The asked result first among the values, so that the answer leads with it.
void lead_with(Json& solved, const std::string& target) {
  Json* values = solved.is_object() ? solved.find("values") : nullptr;
  if (values == nullptr || !values->is_array()) return;
  std::stable_partition(values->items().begin(), values->items().end(), [&](const Json& row) {
    return row.is_array() && row.size() > 0 && row.items()[0].is_string() && row.items()[0].as_string() == target;
  });
}

// The reading as its answer shows it.
Reading shown_reading(const Reading& read) {
  if (reading_complete(read)) return read;
  Reading shown = read;
  // Each input asked for once.
  std::vector<std::string> needs;
  for (std::string& symbol : shown.needs) {
    if (std::find(needs.begin(), needs.end(), symbol) == needs.end()) needs.push_back(std::move(symbol));
  }
  shown.needs = std::move(needs);
  // A value of a correction it does not read is not set aside either.
  std::erase_if(shown.aside, [&](const Aside& a) {
    return std::any_of(shown.doubts.begin(), shown.doubts.end(), [&](const Doubt& d) {
      return d.kind == DoubtKind::RevisionUnread && d.words.find(a.text) != std::string::npos;
    });
  });
  return shown;
}

Json inputs_object(const Reading& reading) {
  Json inputs = Json::object();
  for (const auto& [name, value] : reading.inputs) inputs.set(name, input_value_to_json(value));
  return inputs;
}

// Why an incomplete reading is not solved, in the words the asker reads.
std::string refusal_message(const Model& model, const Reading& read, const std::string& name) {
  const Reading reading = one_story(read);
  std::vector<std::string> parts;
  const ProcedureSpec* procedure = find_capability(model.procedures, reading.key);
  if (!reading.needs.empty()) parts.push_back(needs_message(model, procedure, reading.needs));
  if (reading.unread > 0) parts.push_back(unplaced_part(reading));
  for (const std::string& unit : reading.unknown_units) {
    parts.push_back("'" + echo_text(unit) + "' is not a unit this program knows");
  }
  // Each reason said once, however many passes found it.
  for (const Doubt& d : reading.doubts) {
    std::string part = doubt_message(d, procedure);
    if (std::find(parts.begin(), parts.end(), part) == parts.end()) parts.push_back(std::move(part));
  }
  return "This looks like " + name + ", but the question could not be read completely (" + joined(parts, "; ") +
         "). Check the inputs and solve it from the form.";
}

// "asked_unit": the unit the question asks the result in, as the unit parser
// reads it, and the result's value in that unit when the answer solved it.
// The values list stays in SI.
Json asked_unit_object(const AskedUnit& asked, const Json* solved) {
  Json out = Json::object();
  out.set("symbol", asked.symbol ? Json(*asked.symbol) : Json());
  out.set("unit", Json(asked.unit));
  const Json* values = solved != nullptr && asked.of_kind && asked.symbol ? solved->find("values") : nullptr;
  if (values == nullptr || !values->is_array()) return out;
  for (const Json& row : values->items()) {
    if (!row.is_array() || row.size() < 2 || !row.items()[0].is_string() || row.items()[0].as_string() != *asked.symbol) continue;
    const Json& value = row.items()[1];
    const std::optional<double> number = value.is_number() ? parse_double(value.number_text()) : std::nullopt;
    if (!number || !std::isfinite(*number) || asked.factor == 0.0) break;
    const double si = *number * asked.value_factor + asked.value_offset;
    const double in_unit = (si - asked.offset) / asked.factor;
    if (std::isfinite(in_unit)) out.set("value", Json::number(float_repr(round_significant(in_unit, 12))));
    break;
  }
  return out;
}

}  // namespace

void asked_unit_last(Json& answer) {
  if (!answer.is_object()) return;
  Json::Members& members = answer.members();
  const auto found = std::find_if(members.begin(), members.end(), [](const auto& m) { return m.first == "asked_unit"; });
  if (found == members.end()) return;
  std::rotate(found, found + 1, members.end());
  const Json* outcome = answer.find("outcome");
  const bool solved = outcome != nullptr && outcome->is_string() && outcome->as_string() == OUTCOME_SOLVED;
  if (!solved) remove_member(members.back().second, "value");
}

Json outcome_value(std::string_view code, std::string message) {
  Json out = Json::object();
  out.set("outcome", Json(code));
  out.set("capability", Json());
  out.set("inputs", Json::object());
  out.set("target", Json());
  out.set("message", Json(std::move(message)));
  return out;
}

KindName capability_kind_name(const Model& model, std::string_view key) {
  if (const RelationSpec* r = find_capability(model.relations, key)) return {r->name, "formula"};
  if (const ProcedureSpec* p = find_capability(model.procedures, key)) return {p->name, "procedure"};
  return {};
}

std::vector<Json> alternatives_list(const Model& model, const std::vector<std::string>& keys) {
  std::vector<Json> out;
  out.reserve(keys.size());
  for (const std::string& key : keys) {
    Json entry = Json::object();
    entry.set("capability", Json(key));
    entry.set("name", Json(capability_kind_name(model, key).name));
    out.push_back(std::move(entry));
  }
  return out;
}

Json answer_from_reading(const Model& model, const Reading& read, std::string_view reading_kind,
                         std::vector<Json> alternatives) {
  const Reading reading = shown_reading(read);
  const KindName capability = capability_kind_name(model, reading.key);
  const bool relation = capability.kind == "formula";

  Json inputs = inputs_object(reading);
  Json request = Json::object();
  request.set("key", Json(reading.key));
  request.set("inputs", inputs);
  request.set("target", relation && reading.target ? Json(*reading.target) : Json());

  Json answer = Json::object();
  answer.set("capability", Json(reading.key));
  answer.set("name", Json(capability.name));
  answer.set("kind", Json(capability.kind));
  answer.set("inputs", std::move(inputs));
  answer.set("target", reading.target ? Json(*reading.target) : Json());
  answer.set("request", std::move(request));
  answer.set("reading", Json(reading_kind));
  if (!alternatives.empty()) {
    Json list = Json::array();
    for (Json& a : alternatives) list.push_back(std::move(a));
    answer.set("alternatives", std::move(list));
  }

  if (!reading_complete(reading)) {
    answer.set("outcome", Json(OUTCOME_NEEDS_INPUT));
    answer.set("needs", text_list(reading.needs));
    answer.set("message", Json(refusal_message(model, reading, capability.name)));
    add_left_aside(answer, reading_asides(reading));
    if (reading.asked_unit) answer.set("asked_unit", asked_unit_object(*reading.asked_unit, nullptr));
    return answer;
  }

  const Solution solution =
      solve(model, reading.key, reading.inputs, relation ? reading.target : std::optional<std::string>());
  answer.set("outcome", Json(solution.outcome));
  answer.set("message", Json(solution.outcome == OUTCOME_SOLVED ? capability.name + "." : solution.message));
  Json solved = solution_object(solution);
  if (reading.target) lead_with(solved, *reading.target);
  answer.set("answer", std::move(solved));
  add_left_aside(answer, reading_asides(reading));
  if (reading.asked_unit) {
    const bool given = solution.outcome == OUTCOME_SOLVED;
    answer.set("asked_unit", asked_unit_object(*reading.asked_unit, given ? answer.find("answer") : nullptr));
  }
  return answer;
}

Json offered_reading(const Model& model, const Reading& read) {
  const Reading reading = shown_reading(read);
  const std::string name = capability_kind_name(model, reading.key).name;
  Json offered = Json::object();
  offered.set("capability", Json(reading.key));
  offered.set("name", Json(name));
  offered.set("inputs", inputs_object(reading));
  offered.set("needs", text_list(reading.needs));
  offered.set("message", Json(reading_complete(reading) ? std::string() : refusal_message(model, reading, name)));
  add_left_aside(offered, reading_asides(reading));
  return offered;
}

void remove_member(Json& object, std::string_view key) {
  if (!object.is_object()) return;
  Json::Members& members = object.members();
  const auto found = std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.first == key; });
  if (found == members.end()) return;
  if (found + 1 != members.end()) *found = std::move(members.back());
  members.pop_back();
}

std::string aside_entry(std::string_view value, std::string_view ground) {
  return std::string(value) + " (" + std::string(ground) + ")";
}

void add_left_aside(Json& answer, const std::vector<std::string>& aside) {
  if (aside.empty() || !answer.is_object()) return;
  // The reading's own asides, set first, come after the question's.
  Json list = text_list(aside);
  if (const Json* read = answer.find("left_aside"); read != nullptr && read->is_array()) {
    // "2024-118" listed already holds its glued "-118": one text, said once.
    const auto listed = [&](const std::string& entry) {
      const std::string_view text = entry_value(entry);
      return std::any_of(aside.begin(), aside.end(), [&](const std::string& entry_a) {
        const std::string_view a = entry_value(entry_a);
        return a == text || (!text.empty() && (text.front() == '-' || text.front() == '/') && a.size() > text.size() &&
                             a.ends_with(text));
      });
    };
    for (const Json& text : read->items()) {
      if (!text.is_string() || !listed(text.as_string())) list.push_back(text);
    }
    remove_member(answer, "left_aside");
  }
  answer.set("left_aside", std::move(list));
}

}  // namespace qv
