/*
 * Turns a recorded question with its known input values into a template that says which token of
 * the question supplies each input and how the value is written there. Each number or list token
 * is first paired with the inputs whose recorded value it could express. Ambiguous pairs are
 * dropped, and the form's check questions, if it has them, must then confirm the rest. Inputs left
 * with a token become slots; the others keep their recorded value as fixed. Procedure inputs are
 * recorded as plain JSON values, formula inputs as objects with a number under "si", and the two
 * take separate paths throughout.
 */
#include "qv/question/form_template.hpp"

#include <algorithm>
#include <cmath>

#include "qv/base/number_text.hpp"
#include "qv/question/matching.hpp"
#include "qv/question/search_words.hpp"
#include "question/recorded_numbers.hpp"
#include "question/text_chars.hpp"

namespace qv {

namespace {

// Checks beyond this number are not read, which bounds the work for one form.
constexpr std::size_t CHECK_LIMIT = 32;

// A possible pairing of one input with one token; the same input or token may occur in several
// until the ambiguous ones are removed.
struct SlotCandidate {
  std::string symbol;
  std::size_t token = 0;
  std::optional<std::size_t> element;  // the list element of a ListElement slot
  ValueForm form;
};

// A pairing that was the only one for its input. Several entries may share a list token when each
// takes another element.
struct SlotEntry {
  std::string symbol;
  std::size_t token = 0;
  ValueForm form;
};

// A null relation means a procedure. The key is held by reference, so the string it comes from
// must outlive this object.
struct Capability {
  const Model& model;
  const RelationSpec* relation = nullptr;  // a formula capability
  const std::string& key;
};

ValueForm plain_form(ValueForm::Kind kind) {
  ValueForm form;
  form.kind = kind;
  return form;
}

ValueForm text_with_unit(std::string unit, bool negated) {
  ValueForm form = plain_form(ValueForm::Kind::TextWithUnit);
  form.unit = std::move(unit);
  form.negated = negated;
  return form;
}

// Only numerators are compared, since a zero exponent is zero over whatever denominator.
bool is_dimensionless(const Dimension& d) {
  return std::all_of(d.exponents.begin(), d.exponents.end(), [](const SmallRational& e) { return e.num == 0; });
}

const RelationSymbol* relation_symbol(const RelationSpec& relation, std::string_view name) {
  for (const RelationSymbol& symbol : relation.symbols) {
    if (symbol.name == name) return &symbol;
  }
  return nullptr;
}

// Null when the relation lacks the symbol or the model lacks its kind. Only for formulas: the
// relation is dereferenced without a test.
const QuantityKind* symbol_kind(const Capability& cap, std::string_view name) {
  const RelationSymbol* symbol = relation_symbol(*cap.relation, name);
  if (symbol == nullptr) return nullptr;
  const auto it = cap.model.kinds.find(symbol->kind);
  return it == cap.model.kinds.end() ? nullptr : &it->second;
}

// Token positions count from the trimmed start. The form's question and its check questions both
// pass through here, which lets them be compared position by position.
std::vector<Token> trimmed_tokens(const std::string& question) {
  std::vector<Token> tokens = tokenize_question(question);
  const auto [start, end] = trim_question(tokens);
  return std::vector<Token>(std::make_move_iterator(tokens.begin() + static_cast<std::ptrdiff_t>(start)),
                            std::make_move_iterator(tokens.begin() + static_cast<std::ptrdiff_t>(end)));
}

// Tries the readings of a recorded number in a fixed order and adds at most one candidate: the
// number as it stands, then as a percentage, then converted by its unit. With 0.05 recorded, "5 %"
// fails the first test and passes the second, as 5 / 100 = 0.05. A recorded string must instead
// start with the same number and go on with the same unit text.
void procedure_number_candidates(const std::vector<Token>& tokens, std::size_t i, const std::string& symbol,
                                 const Json& r, std::vector<SlotCandidate>& out) {
  const double v = tokens[i].number;
  if (r.is_number()) {
    const double x = json_number_value(r);
    if (numbers_close(x, v)) {
      ValueForm form = plain_form(ValueForm::Kind::Plain);
      // Taken from how the recorded value is written, not from the question's token.
      form.integer = integer_number_text(r.number_text());
      out.push_back({symbol, i, std::nullopt, form});
    } else if (i + 1 < tokens.size() && tokens[i + 1].text == "%" && numbers_close(x, v / 100.0)) {
      out.push_back({symbol, i, std::nullopt, plain_form(ValueForm::Kind::Percent)});
    } else if (const auto unit = unit_after_number(tokens, i);
               unit && numbers_close(x, v * unit->parsed.factor + unit->parsed.offset)) {
      ValueForm form = plain_form(ValueForm::Kind::NumberWithUnit);
      form.unit = unit->unit_text;
      out.push_back({symbol, i, std::nullopt, form});
    }
    return;
  }
  if (!r.is_string()) return;
  const std::vector<Token> own = tokenize_question(r.as_string());
  if (own.empty() || own.front().kind != TokenKind::Number || !numbers_close(own.front().number, v)) return;
  const std::string_view recorded = trim_white_space(r.as_string());
  const std::string& first = own.front().text;
  // Keeps the cut below within the recorded text; substr throws when it starts past the end.
  if (first.size() > recorded.size()) return;
  // A cut inside a character (the number was written with a typographic
  // sign) gives no candidate.
  if (first.size() < recorded.size() && (static_cast<unsigned char>(recorded[first.size()]) & 0xC0) == 0x80) return;
  const std::string_view rest = trim_white_space(recorded.substr(first.size()));
  if (rest.empty()) return;
  const auto unit = unit_after_number(tokens, i);
  // The units are compared as text, not by conversion: the same quantity spelled with another unit
  // gives no candidate here.
  if (unit && unit->unit_text == rest) out.push_back({symbol, i, std::nullopt, text_with_unit(std::string(rest), false)});
}

// One list token can supply a recorded string, a recorded array, or single numbers out of the
// list, depending on the type of the recorded value.
void procedure_list_candidates(const std::vector<Token>& tokens, std::size_t i, const std::string& symbol,
                               const Json& r, std::vector<SlotCandidate>& out) {
  const std::optional<Json> list = read_list_literal(tokens[i].text);
  if (!list) return;
  if (r.is_string()) {
    const std::string_view recorded = trim_white_space(r.as_string());
    // A list recorded as "1, 2, 3" is read as "[1, 2, 3]"; the form remembers whether the brackets
    // were there.
    const bool brackets = recorded.starts_with('[');
    const std::optional<Json> other =
        read_list_literal(brackets ? std::string(recorded) : "[" + std::string(recorded) + "]");
    if (other && json_numbers_equal(*list, *other)) {
      ValueForm form = plain_form(ValueForm::Kind::ListText);
      form.brackets = brackets;
      out.push_back({symbol, i, std::nullopt, form});
    }
    return;
  }
  if (r.is_array()) {
    if (json_numbers_equal(*list, r)) out.push_back({symbol, i, std::nullopt, plain_form(ValueForm::Kind::ListJson)});
    return;
  }
  if (!r.is_number()) return;
  const double x = json_number_value(r);
  // Does not stop at the first match. A recorded 3 against [3, 5, 3] gives candidates for elements
  // 0 and 2, and having two makes the input ambiguous, so it is dropped later.
  for (std::size_t k = 0; k < list->items().size(); ++k) {
    const Json& element = list->items()[k];
    if (!element.is_number() || !numbers_close(json_number_value(element), x)) continue;
    ValueForm form = plain_form(ValueForm::Kind::ListElement);
    form.index = k;
    form.integer = integer_number_text(r.number_text());
    out.push_back({symbol, i, k, form});
  }
}

// The value that a formula symbol's number stands for, with its unit text.
std::optional<std::pair<double, std::string>> formula_number(const QuantityKind& kind,
                                                             std::span<const Token> tokens, std::size_t i) {
  const double v = tokens[i].number;
  if (const auto unit = unit_after_number(tokens, i); unit && unit->parsed.dim == kind.dim) {
    double x = v * unit->parsed.factor;
    // The offset applies to a level but not to a difference: with factor 1 and offset 273.15, a 10
    // becomes 283.15 as a temperature and stays 10 as a temperature difference.
    if (!kind.difference) x = x + unit->parsed.offset;
    return std::pair{x, unit->unit_text};
  }
  // Reached without a unit, or with one of another dimension. A dimensionless kind then takes the
  // bare number, with an empty unit text.
  if (is_dimensionless(kind.dim)) return std::pair{v, std::string()};
  return std::nullopt;
}

void formula_candidates(const Capability& cap, const std::vector<Token>& tokens, std::size_t i,
                        const std::string& symbol, const Json& r, std::vector<SlotCandidate>& out) {
  if (tokens[i].kind != TokenKind::Number) return;
  const QuantityKind* kind = symbol_kind(cap, symbol);
  const Json* si = r.is_object() ? r.find("si") : nullptr;
  if (kind == nullptr || si == nullptr || !si->is_number()) return;
  const double s = json_number_value(*si);
  const auto value = formula_number(*kind, tokens, i);
  if (!value) return;
  if (numbers_close(value->first, s)) {
    out.push_back({symbol, i, std::nullopt, text_with_unit(value->second, false)});
  } else if (numbers_close(-value->first, s)) {
    out.push_back({symbol, i, std::nullopt, text_with_unit(value->second, true)});
  }
}

// A number right after "^" is an exponent, as the 2 in "m^2", and is not treated as an input
// value.
bool after_caret(const std::vector<Token>& tokens, std::size_t i) { return i > 0 && tokens[i - 1].text == "^"; }

std::vector<SlotEntry> unambiguous_slots(const std::vector<Token>& tokens, const std::vector<SlotCandidate>& all) {
  std::vector<SlotEntry> slots;
  for (const SlotCandidate& c : all) {
    // Counts the candidates that want the same token, the candidate itself included, so 1 means no
    // rival. Two claims on one list are compatible only when both name an element and the elements
    // differ: for [3, 5] with inputs 3 and 5 both stay, but two inputs of 3 both claim element 0
    // and both go.
    const auto claims = std::count_if(all.begin(), all.end(), [&](const SlotCandidate& o) {
      return o.token == c.token && (!o.element || !c.element || *o.element == *c.element);
    });
    const auto same_symbol =
        std::count_if(all.begin(), all.end(), [&](const SlotCandidate& o) { return o.symbol == c.symbol; });
    if (claims != 1 || same_symbol != 1) continue;
    bool repeated = false;
    for (std::size_t p = 0; p < tokens.size() && !repeated; ++p) {
      // The same number or list written elsewhere in the question leaves open which place supplied
      // the value, so the slot is dropped. Exponents do not count as a second place.
      repeated = p != c.token && !after_caret(tokens, p) && tokens[p].kind == tokens[c.token].kind &&
                 tokens[p].lower == tokens[c.token].lower;
    }
    if (!repeated) slots.push_back({c.symbol, c.token, c.form});
  }
  return slots;
}

bool contains(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Tests whether each slot, read from the check question, yields the value recorded for that check.
// The caller has made sure that both questions have equally many tokens, so the slot's position is
// valid here too.
bool check_form_template(const std::vector<const SlotEntry*>& at, const std::vector<std::string>& changed,
                         const Capability& cap, const std::vector<Token>& check_tokens, const Json& check_inputs) {
  for (const SlotEntry* e : at) {
    if (!contains(changed, e->symbol)) return false;
    FormTemplate one;
    // The template is made of the check question's own tokens and matched against them, so the
    // outcome turns on how the slot reads its token.
    one.tokens = check_tokens;
    one.unit_marks.assign(check_tokens.size(), false);
    one.outcome = "SOLVED";
    one.key = cap.key;
    one.inputs.push_back({e->symbol, SlotSource{e->form, e->token}});
    const std::optional<InputList> read = match_documented_question(one, check_tokens);
    if (!read || read->size() != 1) return false;
    const InputValue& v = read->front().second;
    Json value;
    if (cap.relation == nullptr) {
      value = input_value_to_json(v);
    } else {
      // A formula slot yields text such as a number with its unit. It is read again and converted
      // as in the search for candidates, so that it can be compared with the recorded "si" number.
      if (!v.is_text()) return false;
      const std::vector<Token> own = tokenize_question(v.as_text());
      const QuantityKind* kind = symbol_kind(cap, e->symbol);
      if (own.empty() || own.front().kind != TokenKind::Number || kind == nullptr) return false;
      double n = own.front().number;
      if (const auto unit = unit_after_number(own, 0)) {
        n = n * unit->parsed.factor;
        if (!kind->difference) n = n + unit->parsed.offset;
      }
      // JSON has no form for infinity or NaN.
      if (!std::isfinite(n)) return false;
      value = Json::object();
      value.set("si", Json::number(float_repr(n)));
    }
    const Json* recorded = check_inputs.find(e->symbol);
    if (recorded == nullptr || !values_agree(value, *recorded, cap.relation != nullptr)) return false;
  }
  return true;
}

// A check counts only when its question differs from the form's in exactly one token and that
// token holds a slot. The inputs that changed must then be exactly those read from that token,
// each with the right value. Other checks say nothing for or against a slot.
void confirm_by_checks(const Json& checks, const Json& inputs, const Capability& cap,
                       const std::vector<Token>& tokens, std::vector<SlotEntry>& slots) {
  std::vector<std::string> confirmed, refuted;
  const std::size_t count = std::min(checks.items().size(), CHECK_LIMIT);
  for (std::size_t c = 0; c < count; ++c) {
    const Json& check = checks.items()[c];
    const Json* q = check.find("q");
    const Json* check_inputs = check.find("inputs");
    if (q == nullptr || !q->is_string() || check_inputs == nullptr || !check_inputs->is_object()) continue;
    const std::vector<Token> check_tokens = trimmed_tokens(q->as_string());
    if (check_tokens.size() != tokens.size()) continue;
    std::vector<std::size_t> differing;
    for (std::size_t p = 0; p < tokens.size(); ++p) {
      if (tokens[p].text != check_tokens[p].text) differing.push_back(p);
    }
    if (differing.size() != 1) continue;
    std::vector<const SlotEntry*> at;
    for (const SlotEntry& slot : slots) {
      if (slot.token == differing.front()) at.push_back(&slot);
    }
    if (at.empty()) continue;
    const std::vector<std::string> changed = changed_input_names(inputs, *check_inputs, cap.relation != nullptr);
    // Equal counts, together with the test that each slot's input is among the changed ones, make
    // the two sets the same.
    const bool holds =
        at.size() == changed.size() && check_form_template(at, changed, cap, check_tokens, *check_inputs);
    for (const SlotEntry* slot : at) (holds ? confirmed : refuted).push_back(slot->symbol);
  }
  // A slot needs at least one confirming check and no refuting one. An empty list of checks
  // therefore removes every slot.
  std::erase_if(slots, [&](const SlotEntry& slot) {
    return !contains(confirmed, slot.symbol) || contains(refuted, slot.symbol);
  });
}

}  // namespace

// Counts an input as changed when its value differs or when only one side has it. Names come
// without duplicates, the form's own first and then those found only in the check.
std::vector<std::string> changed_input_names(const Json& form_inputs, const Json& check_inputs, bool formula) {
  std::vector<std::string> names;
  for (const auto& [symbol, value] : form_inputs.members()) {
    const Json* other = check_inputs.find(symbol);
    if ((other == nullptr || !values_agree(value, *other, formula)) && !contains(names, symbol)) {
      names.push_back(symbol);
    }
  }
  for (const auto& [symbol, value] : check_inputs.members()) {
    if (form_inputs.find(symbol) == nullptr && !contains(names, symbol)) names.push_back(symbol);
  }
  return names;
}

// Gives nothing when the form cannot be used, which differs from a template without inputs: a
// question with an outcome other than "SOLVED" returns its tokens and outcome alone.
std::optional<FormTemplate> form_template(const Model& model, const Json& form) {
  const Json* q = form.find("q");
  if (q == nullptr || !q->is_string()) return std::nullopt;
  FormTemplate result;
  result.tokens = trimmed_tokens(q->as_string());
  result.unit_marks.assign(result.tokens.size(), false);
  const Json* outcome = form.find("outcome");
  result.outcome = outcome != nullptr && outcome->is_string() ? outcome->as_string() : std::string();
  if (result.outcome != "SOLVED") return result;

  const Json* key = form.find("key");
  const Json* inputs = form.find("inputs");
  if (key == nullptr || !key->is_string() || key->as_string().empty() || inputs == nullptr || !inputs->is_object()) {
    return std::nullopt;
  }
  result.key = key->as_string();
  // Refers to the key inside the result, so the key has to be set before this.
  Capability cap{model, nullptr, result.key};
  for (const RelationSpec& relation : model.relations) {
    if (relation.key == result.key) {
      cap.relation = &relation;
      break;
    }
  }

  const std::vector<Token>& tokens = result.tokens;
  std::vector<SlotCandidate> candidates;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const TokenKind kind = tokens[i].kind;
    if ((kind != TokenKind::Number && kind != TokenKind::List) || after_caret(tokens, i)) continue;
    for (const auto& [symbol, r] : inputs->members()) {
      if (cap.relation != nullptr) {
        formula_candidates(cap, tokens, i, symbol, r, candidates);
      } else if (kind == TokenKind::Number) {
        procedure_number_candidates(tokens, i, symbol, r, candidates);
      } else {
        procedure_list_candidates(tokens, i, symbol, r, candidates);
      }
    }
  }
  std::vector<SlotEntry> slots = unambiguous_slots(tokens, candidates);
  // Without a "checks" array the unambiguous slots stand unconfirmed.
  if (const Json* checks = form.find("checks"); checks != nullptr && checks->is_array()) {
    confirm_by_checks(*checks, *inputs, cap, tokens, slots);
  }

  // Walks the recorded inputs, not the slots, so the template lists them in recorded order
  // whatever their place in the question.
  for (const auto& [symbol, r] : inputs->members()) {
    const auto slot = std::find_if(slots.begin(), slots.end(), [&name = symbol](const SlotEntry& s) { return s.symbol == name; });
    if (slot != slots.end()) {
      result.inputs.push_back({symbol, SlotSource{slot->form, slot->token}});
      const bool unit_form =
          slot->form.kind == ValueForm::Kind::TextWithUnit || slot->form.kind == ValueForm::Kind::NumberWithUnit;
      if (unit_form && !slot->form.unit.empty()) {
        if (const auto unit = unit_after_number(tokens, slot->token)) {
          // Marks the tokens that make up the unit: with the number at 4 and a unit of 3 tokens,
          // positions 5, 6 and 7.
          for (std::size_t p = slot->token + 1; p <= slot->token + unit->count && p < tokens.size(); ++p) {
            result.unit_marks[p] = true;
          }
        }
      }
    } else if (cap.relation == nullptr) {
      result.inputs.push_back({symbol, FixedSource{r}});
    } else {
      const Json* si = r.is_object() ? r.find("si") : nullptr;
      // A fixed formula input must have a readable "si" number; one that lacks it voids the whole
      // template.
      if (si == nullptr || !si->is_number() || !parse_double(si->number_text())) return std::nullopt;
      result.inputs.push_back({symbol, FixedSource{*si}});
    }
  }
  if (const Json* target = form.find("target"); target != nullptr && target->is_string()) {
    result.target = target->as_string();
  }
  return result;
}

}  // namespace qv
