/*
 * Builds a Model from the JSON text of a model document. load_pack parses the text into views and
 * reads the kinds, relations, procedures and labels in turn, copying out what the model keeps; the
 * kinds come first because the procedures look up their units and dimensions in them. The
 * document's own "forms" and "terms" stay as text in a DeferredJson, which parses them when first
 * used. Optional fields of a wrong type mostly fall back to a default, while a fault in a required
 * part ends the load with an error string.
 */
#include "qv/solver/model_data.hpp"

#include <cassert>
#include <cmath>
#include <span>
#include <utility>

#include "base/plain_text.hpp"
#include "qv/base/number_text.hpp"
#include "qv/base/unicode.hpp"
#include "qv/solver/solution.hpp"
#include "solver/solution_reuse.hpp"

namespace qv {

namespace {

using LoadError = std::string;

// The document is read as views; only what the model keeps is copied out.
using View = JsonView;

// The one null that member and Fields hand out for an absent key. It is static because they return
// references, which must stay valid after the call. Callers therefore handle a missing member
// through the same type tests as a present one.
const View& null_view() {
  static const View null;
  return null;
}

// The member under key, or null when it is absent (or value is no object).
const View& member(const View& object, std::string_view key) {
  const View* found = object.find(key);
  return found ? *found : null_view();
}

// The members of one object, asked for mostly in their stored order (the
// model data's keys are sorted): each search starts after the member found
// last. The keys of a read object are distinct, so where a search starts
// does not change what it finds.
class Fields {
 public:
  // Keeps spans into the object, not copies, so the object must outlive this reader. Keys and
  // values are parallel: position i in one belongs to position i in the other.
  explicit Fields(const View& object) : keys_(object.keys()), values_(object.items()) {}

  // Searches at most one full circle from next_. After "kind" is found at position 1 of choices,
  // kind, max, the search for "max" starts at position 2 and hits at once. A key that is absent
  // costs the whole circle and leaves next_ where it was, so the following search loses nothing.
  const View& operator[](std::string_view key) {
    const std::size_t n = keys_.size();
    std::size_t i = next_;
    for (std::size_t k = 0; k < n; ++k) {
      if (keys_[i] == key) {
        next_ = i + 1 == n ? 0 : i + 1;
        return values_[i];
      }
      i = i + 1 == n ? 0 : i + 1;
    }
    return null_view();
  }

 private:
  std::span<const std::string_view> keys_;
  std::span<const View> values_;
  std::size_t next_ = 0;
};

std::string string_or_empty(const View& value) { return value.is_string() ? std::string(value.as_string()) : std::string(); }

std::string json_string_field(const View& object, std::string_view key) { return string_or_empty(member(object, key)); }

// Lenient by design of its callers' fields: a missing or non-array value gives an empty list, and
// elements that are not strings are dropped, so the result can be shorter than the array.
std::vector<std::string> string_list(const View& value) {
  std::vector<std::string> out;
  if (!value.is_array()) return out;
  out.reserve(value.size());
  for (const View& item : value.items()) {
    if (item.is_string()) out.emplace_back(item.as_string());
  }
  return out;
}

std::vector<std::string> json_string_list(const View& object, std::string_view key) {
  return string_list(member(object, key));
}

bool bool_or(const View& value, bool fallback) { return value.is_bool() ? value.as_bool() : fallback; }

bool json_bool_field(const View& object, std::string_view key, bool fallback) {
  return bool_or(member(object, key), fallback);
}

// The strict counterpart of json_string_list: an absent member is an error, so a form or relation
// without such terms has to say so with an empty array. The view is turned into Json because the
// expression readers work on that type.
Result<std::vector<ExprTree>, LoadError> json_list_or_error(const View& object, std::string_view key) {
  const View& value = member(object, key);
  if (!value.is_array()) return LoadError("expected a list");
  return read_expr_array(value.to_json());
}

std::span<const View> array_items(const View& value) { return value.is_array() ? value.items() : std::span<const View>(); }

// Tries a whole number first, so that its text keeps the digits exactly: 9007199254740993 keeps
// that text even though the double beside it rounds to 9007199254740992. Other numbers get the
// text float_repr makes. A value that is no finite number means no bound.
std::optional<Bound> read_bound(const View& value) {
  if (!value.is_number()) return std::nullopt;
  const std::string_view text = value.number_text();
  if (auto whole = plain_text::read_i64(text)) return Bound{static_cast<double>(*whole), std::to_string(*whole)};
  auto real = parse_double(text);
  if (!real || !std::isfinite(*real)) return std::nullopt;
  return Bound{*real, float_repr(*real)};
}

// Accepts plain digits alone, so -1, 1.5 and 1e3 give no count, the same result as an absent
// field. A value above the 64-bit range is caught by the overflow checks and also gives none,
// instead of wrapping to a small number.
std::optional<std::uint64_t> read_count(const View& value) {
  if (!value.is_number()) return std::nullopt;
  const std::string_view text = value.number_text();
  if (text.empty()) return std::nullopt;
  std::uint64_t count = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    if (__builtin_mul_overflow(count, 10u, &count) || __builtin_add_overflow(count, static_cast<unsigned>(c - '0'), &count)) {
      return std::nullopt;
    }
  }
  return count;
}

// A dimension's exponent is mostly one digit, with or without '-': read
// here as parse_rational reads it, without its general steps.
std::optional<SmallRational> read_exponent(std::string_view text) {
  // "-2" has its sign split off and becomes -2/1. "1/2", "10" and a lone "-" fail the one-digit
  // test and go on to parse_rational.
  const bool negative = text.size() == 2 && text[0] == '-';
  const std::string_view digits = negative ? text.substr(1) : text;
  if (digits.size() == 1 && digits[0] >= '0' && digits[0] <= '9') {
    const std::int64_t digit = digits[0] - '0';
    return SmallRational{negative ? -digit : digit, 1};
  }
  return parse_rational(text);
}

// Names the kind and quotes its "dim", so that the fault is found in the
// document rather than met as every quantity of the kind refused.
LoadError bad_dimension(const std::string& name, const View& dim, std::string_view why) {
  return "bad dimension of " + name + ": its \"dim\" " + json_write(dim.to_json()) + " " + std::string(why);
}

// An absent or null "dim" is accepted and leaves the dimension as QuantityKind sets it up. A "dim"
// in another form fails the load with a message that names the kind.
Result<QuantityKind, LoadError> read_kind(const std::string& name, const View& object) {
  QuantityKind kind;
  kind.name = name;
  const View& dim = member(object, "dim");
  // Only texts are exponents: a number (1.5) or any other form is named here,
  // not left as a zero exponent that the kind's own unit does not have.
  static constexpr std::string_view FORM = "must list each exponent as a text such as \"1\", \"-2\" or \"1/2\"";
  if (!dim.is_null() && !dim.is_array()) return bad_dimension(name, dim, FORM);
  std::size_t k = 0;
  for (const View& item : array_items(dim)) {
    if (!item.is_string()) return bad_dimension(name, dim, FORM);
    // Entries past the last dimension are ignored, but the loop goes on instead of stopping, so
    // that they still have to be texts.
    if (k == DIMENSION_COUNT) continue;
    auto exponent = read_exponent(item.as_string());
    if (!exponent) return bad_dimension(name, dim, FORM);
    kind.dim.exponents[k++] = *exponent;
  }
  kind.unit = json_string_field(object, "unit");
  kind.difference = json_bool_field(object, "difference", false);
  return kind;
}

// The value may be a number or a text holding one, which is trimmed before it is read. Other
// forms, an absent value included, are refused with the relation's key in the message.
Result<SymbolDefault, LoadError> read_default(const View& object, const std::string& relation_key) {
  SymbolDefault out;
  const View& value = member(object, "value");
  if (value.is_number()) {
    auto read = parse_double(value.number_text());
    out.value = read && std::isfinite(*read) ? *read : 0.0;
  } else if (value.is_string()) {
    std::string_view text = plain_text::trim(value.as_string());
    if (text.empty()) return LoadError("cannot parse float from empty string");
    auto read = plain_text::read_decimal_float(text);
    if (!read) return LoadError("invalid float literal");
    out.value = *read;
  } else {
    return LoadError(relation_key + ": bad default");
  }
  out.unit = json_string_field(object, "unit");
  if (const View& assumption = member(object, "assumption"); assumption.is_string()) {
    out.assumption = std::string(assumption.as_string());
  }
  out.unless = json_string_list(object, "unless");
  return out;
}

// An empty text counts as absent, so a "role" of "" becomes "plain" just as a missing one does.
std::string text_or(const View& object, std::string_view key, std::string fallback) {
  std::string text = json_string_field(object, key);
  return text.empty() ? fallback : text;
}

// "alt" and "variants" are optional: they are passed over unless they are an object and an array,
// but once present they must read without error. "form", "terms" and "bounded_terms" are required;
// a missing "form" arrives as null, which expr_from_json refuses.
Result<RelationForm, LoadError> read_form(const View& object) {
  RelationForm form;
  if (const View& alt = member(object, "alt"); alt.is_object()) {
    auto tree = expr_from_json(alt.to_json());
    if (!tree.ok()) return std::move(tree).error();
    form.alt = std::move(tree).value();
  }
  if (const View& variants = member(object, "variants"); variants.is_array()) {
    auto list = read_expr_array(variants.to_json());
    if (!list.ok()) return std::move(list).error();
    form.variants = std::move(list).value();
  }
  auto main = expr_from_json(member(object, "form").to_json());
  if (!main.ok()) return std::move(main).error();
  form.form = std::move(main).value();
  auto terms = json_list_or_error(object, "terms");
  if (!terms.ok()) return std::move(terms).error();
  form.terms = std::move(terms).value();
  auto bounded = json_list_or_error(object, "bounded_terms");
  if (!bounded.ok()) return std::move(bounded).error();
  form.bounded_terms = std::move(bounded).value();
  return form;
}

// The relation's symbols follow the "order" list, not the order of the "symbols" object, so a
// symbol that the list leaves out is not kept. "symbols" and "forms" must be objects, and the
// first fault in a nested part ends the reading of the relation.
Result<RelationSpec, LoadError> read_relation(const View& object) {
  RelationSpec relation;
  const View& symbols = member(object, "symbols");
  if (!symbols.is_object()) return LoadError("no symbols");
  const std::string key = json_string_field(object, "key");
  const View& order = member(object, "order");
  if (order.is_array()) {
    for (const View& name_json : order.items()) {
      if (!name_json.is_string()) continue;
      const std::string name(name_json.as_string());
      const View* entry = symbols.find(name);
      // Every name in the order needs its symbol entry; data that lacks one
      // is refused rather than read with guessed fields.
      if (!entry) return LoadError(key + ": unknown symbol " + name);
      RelationSymbol symbol;
      symbol.name = name;
      if (const View& def = member(*entry, "default"); def.is_object()) {
        auto read = read_default(def, key);
        if (!read.ok()) return std::move(read).error();
        symbol.default_value = std::move(read).value();
      }
      symbol.role = text_or(*entry, "role", "plain");
      symbol.sign = text_or(*entry, "sign", "any");
      symbol.kind = json_string_field(*entry, "kind");
      symbol.desc = json_string_field(*entry, "desc");
      relation.symbols.push_back(std::move(symbol));
    }
  }
  const View& forms = member(object, "forms");
  if (!forms.is_object()) return LoadError("no forms");
  // Keys and items run in parallel, so index f pairs a name with its list of forms. A list is
  // stored after its last form has been read without error.
  for (std::size_t f = 0; f < forms.size(); ++f) {
    const View& list = forms.items()[f];
    if (!list.is_array()) return LoadError("bad forms");
    std::vector<RelationForm> read_forms;
    for (const View& element : list.items()) {
      auto form = read_form(element);
      if (!form.ok()) return std::move(form).error();
      read_forms.push_back(std::move(form).value());
    }
    relation.forms[std::string(forms.keys()[f])] = std::move(read_forms);
  }
  relation.key = key;
  relation.name = json_string_field(object, "name");
  relation.equation = json_string_field(object, "equation");
  relation.lhs = json_string_field(object, "lhs");
  relation.assumptions = json_string_list(object, "assumptions");
  relation.requirements = json_string_list(object, "requires");
  relation.excludes = json_string_list(object, "excludes");
  relation.dimensions_consistent = json_bool_field(object, "dimensions_consistent", false);
  auto residual_terms = json_list_or_error(object, "residual_terms");
  if (!residual_terms.ok()) return std::move(residual_terms).error();
  relation.residual_terms = std::move(residual_terms).value();
  auto residual_bounded = json_list_or_error(object, "residual_bounded");
  if (!residual_bounded.ok()) return std::move(residual_bounded).error();
  relation.residual_bounded = std::move(residual_bounded).value();
  relation.family = json_string_field(object, "family");
  relation.examples = json_string_list(object, "examples");
  return relation;
}

// Has no way to fail: a field of the wrong type reads as if it were absent, which gives an empty
// text, an empty list or no bound.
void read_input(const View& object, InputSpec& input) {
  // In the stored order of the fields.
  Fields fields(object);
  input.choices = string_list(fields["choices"]);
  input.kind = string_or_empty(fields["kind"]);
  input.max = read_bound(fields["max"]);
  input.max_length = read_count(fields["max_length"]);
  input.meaning = string_or_empty(fields["meaning"]);
  input.min = read_bound(fields["min"]);
  input.min_length = read_count(fields["min_length"]);
  input.phrase = string_or_empty(fields["phrase"]);
  // An input is required unless the data says false, unlike the other flags read here, which
  // default to false.
  input.required = bool_or(fields["required"], true);
  input.symbol = string_or_empty(fields["symbol"]);
  input.type = string_or_empty(fields["type"]);
}

// A dimension as a kind's "dim" lists it.
std::string dimension_text(const Dimension& dim) {
  // Writes the exponents back in the form that read_exponent accepts, so that the message can be
  // compared with the document: 1/1, -2/1 and 1/2 come out as "1", "-2" and "1/2".
  Json list = Json::array();
  for (const SmallRational& exponent : dim.exponents) {
    std::string text = std::to_string(exponent.num);
    if (exponent.den != 1) text += "/" + std::to_string(exponent.den);
    list.items().push_back(Json(std::move(text)));
  }
  return json_write(list);
}

// What each solve would otherwise work out again from the input's kind and
// choices, as solve reads them. A kind whose own unit has another dimension
// would refuse every value given in that unit: the load names it instead.
std::optional<LoadError> prepare_input(const Model& model, InputSpec& input) {
  if (input.type.empty() || input.type == "number") {
    // The quantity is created before the kind is looked up, so its presence marks a numeric input
    // even when the kind is "number" or unknown. In those cases its kind and unit stay as they
    // were made.
    InputQuantity& quantity = input.quantity.emplace();
    auto kind = input.kind == "number" ? model.kinds.end() : model.kinds.find(input.kind);
    if (kind != model.kinds.end()) {
      const QuantityKind& found = kind->second;
      quantity.kind = found;
      // A unit that does not parse is no error here: the quantity gets its kind but no si_unit,
      // and the dimension check is skipped.
      if (const auto& unit = parse_unit_cached(found.unit); unit.ok()) {
        if (!(unit.value().dim == found.dim)) {
          return "bad dimension of " + found.name + ": its \"dim\" gives " + dimension_text(found.dim) +
                 ", but its unit " + found.unit + " has " + dimension_text(unit.value().dim);
        }
        quantity.si_unit = unit.value();
      }
    }
  }
  // lowered_choices runs parallel to choices: entry i is the lower-case form of choice i, so a
  // match in one list leads back to the original text by its index.
  input.lowered_choices.reserve(input.choices.size());
  for (const std::string& choice : input.choices) input.lowered_choices.push_back(to_lower_full(choice));
  return std::nullopt;
}

// Fills `output` (as made) in its place in the procedure.
std::optional<LoadError> read_output(const View& object, OutputSpec& output) {
  Fields fields(object);
  // The expression is optional, and null counts as absent; a present one that does not read fails
  // the load.
  if (const View& expr = fields["expr"]; !expr.is_null()) {
    auto tree = expr_from_json(expr.to_json());
    if (!tree.ok()) return std::move(tree).error();
    output.expr = std::move(tree).value();
  }
  output.kind = string_or_empty(fields["kind"]);
  output.meaning = string_or_empty(fields["meaning"]);
  output.symbol = string_or_empty(fields["symbol"]);
  return std::nullopt;
}

// The member is required because an absent one becomes null, and expr_from_json refuses a value
// that is no object.
Result<ExprTree, LoadError> read_required_expr(const View& object, std::string_view key) {
  return expr_from_json(member(object, key).to_json());
}

// Fills `procedure` (as made) in its place in the model; an error leaves it
// partly filled, and the load fails.
std::optional<LoadError> read_procedure(const View& object, ProcedureSpec& procedure) {
  Fields fields(object);
  // The parts that can fail are read first, out of the stored order; Fields allows this because
  // its search wraps around. Inputs and outputs are built in place in vectors reserved to their
  // full size, so adding one doesn't move the earlier ones.
  const auto inputs = array_items(fields["inputs"]);
  procedure.inputs.reserve(inputs.size());
  for (const View& element : inputs) read_input(element, procedure.inputs.emplace_back());
  const auto outputs = array_items(fields["outputs"]);
  procedure.outputs.reserve(outputs.size());
  for (const View& element : outputs) {
    if (auto error = read_output(element, procedure.outputs.emplace_back())) return error;
  }
  for (const View& element : array_items(fields["conditions"])) {
    ConditionSpec condition;
    condition.text = json_string_field(element, "text");
    auto diff = read_required_expr(element, "diff");
    if (!diff.ok()) return std::move(diff).error();
    condition.diff = std::move(diff).value();
    condition.op = json_string_field(element, "op");
    procedure.conditions.push_back(std::move(condition));
  }
  for (const View& element : array_items(fields["equations"])) {
    auto lhs = read_required_expr(element, "lhs");
    if (!lhs.ok()) return std::move(lhs).error();
    auto rhs = read_required_expr(element, "rhs");
    if (!rhs.ok()) return std::move(rhs).error();
    procedure.equations.push_back(EquationSpec{std::move(lhs).value(), std::move(rhs).value()});
  }
  // The rest cannot fail: read in the stored order of the fields.
  procedure.key = string_or_empty(fields["key"]);
  procedure.keywords = string_list(fields["keywords"]);
  procedure.method = string_or_empty(fields["method"]);
  procedure.name = string_or_empty(fields["name"]);
  procedure.native = bool_or(fields["native"], false);
  procedure.primary = string_or_empty(fields["primary"]);
  procedure.questions = string_list(fields["questions"]);
  procedure.structured_example = string_or_empty(fields["structured_example"]);
  procedure.templates = string_list(fields["templates"]);
  procedure.topic = string_or_empty(fields["topic"]);
  // This key sorts before those read above, so its search runs past the end of the object and
  // finds it again from the front.
  procedure.assumptions = string_list(fields["assumptions"]);
  return std::nullopt;
}

}  // namespace

// The value is already built, so the state's text stays empty. That emptiness is how operator* and
// array_size tell a ready value from text still to be read.
DeferredJson::DeferredJson(Json value) : state_(std::make_shared<State>()) { state_->value = std::move(value); }

// The text is kept as a view. The owner, when given, holds the string the view points into and
// keeps it alive with the state; with a null owner the caller must make sure that the characters
// outlive this object.
DeferredJson DeferredJson::from_text(std::string_view text, std::shared_ptr<const std::string> owner) {
  DeferredJson deferred;
  deferred.state_ = std::make_shared<State>();
  deferred.state_->text = text;
  deferred.state_->owner = std::move(owner);
  return deferred;
}

// Parses the text at the first use and returns the stored value after that. call_once makes
// threads that arrive together wait for one parse, so none of them sees a half-built value. A
// default-made object has no state and reads as null.
const Json& DeferredJson::operator*() const {
  static const Json null;
  if (!state_) return null;
  if (!state_->text.empty()) {
    std::call_once(state_->built, [state = state_.get()] {
      // The load checked the text, or it is an embedded document, which is
      // valid by construction and read whole by the model's tests.
      auto read = json_read(state->text);
      assert(read.ok());
      if (read.ok()) state->value = std::move(read).value();
    });
  }
  return state_->value;
}

// Counts the items without building them, under a once flag of its own, so asking for the size
// doesn't trigger the parse. For [{"a":1},{"b":[2,3]}] the count is 2, since the inner array
// belongs to the second item.
std::size_t DeferredJson::array_size() const {
  if (!state_) return 0;
  if (state_->text.empty()) return state_->value.is_array() ? state_->value.items().size() : 0;
  std::call_once(state_->counted, [state = state_.get()] {
    // The text is one valid JSON value: the items found by matching
    // brackets are the items the reading would make.
    state->count = json_array_item_texts(state->text).size();
  });
  return state_->count;
}

FormList::FormList(std::vector<Json> forms) {
  Json list = Json::array();
  list.items() = std::move(forms);
  list_ = DeferredJson(std::move(list));
}

// The first call on a list that came from text parses all of it. A value that is no array gives
// the static empty vector, which lets the function return a reference in both cases.
const std::vector<Json>& FormList::items() const {
  static const std::vector<Json> none;
  const Json& list = *list_;
  return list.is_array() ? list.items() : none;
}

// Reads the document in the order the model needs and returns at the first error, so a caller gets
// a complete Model or a message. The source tells how long the text lives, which decides whether
// the deferred parts may point into it.
Result<Model, std::string> load_pack(std::string_view text, PackText source) {
  // The forms and terms, most of the text, are built when first used; the
  // procedures are read with the rest, in one pass.
  static constexpr std::string_view DEFERRED[] = {"forms", "terms"};
  // Our writer made the embedded document: its objects hold each key once.
  JsonReadOptions options;
  options.keys_unique = source == PackText::Embedded;
  auto parsed = json_read_document(text, DEFERRED, source == PackText::Transient, options);
  if (!parsed.ok()) return parsed.error().text();
  const View& document = parsed.value().root();
  Model model;

  const View& kinds = member(document, "kinds");
  if (!kinds.is_object()) return LoadError("no kinds");
  model.kinds.reserve(kinds.size());
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    const std::string name(kinds.keys()[k]);
    auto kind = read_kind(name, kinds.items()[k]);
    if (!kind.ok()) return std::move(kind).error();
    model.kinds[name] = std::move(kind).value();
  }

  const View& relations = member(document, "relations");
  if (!relations.is_array()) return LoadError("no relations");
  for (const View& element : relations.items()) {
    auto relation = read_relation(element);
    if (!relation.ok()) return std::move(relation).error();
    model.relations.push_back(std::move(relation).value());
  }

  const auto procedures = array_items(member(document, "procedures"));
  // Reserving the full count means that emplace_back doesn't reallocate, so procedures already
  // filled are not moved while later ones are read.
  model.procedures.reserve(procedures.size());
  for (const View& element : procedures) {
    if (auto error = read_procedure(element, model.procedures.emplace_back())) return std::move(*error);
    // Units are filled in here and not in read_output because they come from model.kinds, which
    // that function does not see. prepare_solved_answer runs last, once the procedure's output
    // units and input quantities are in place.
    for (OutputSpec& output : model.procedures.back().outputs) output.unit = kind_unit(model, output.kind);
    for (InputSpec& input : model.procedures.back().inputs) {
      if (auto error = prepare_input(model, input)) return std::move(*error);
    }
    prepare_solved_answer(model.procedures.back(), model);
  }

  if (const View& labels = member(document, "labels"); labels.is_object()) {
    model.labels.reserve(labels.size());
    for (std::size_t l = 0; l < labels.size(); ++l) {
      const View& label = labels.items()[l];
      // An entry that is not a pair is skipped without failing the load. In a pair the first item
      // is the kind and the second the role, and one that is no string becomes empty.
      if (!label.is_array() || label.size() != 2) continue;
      const View& kind = label.items()[0];
      const View& role = label.items()[1];
      model.labels[std::string(labels.keys()[l])] = Label{string_or_empty(kind), string_or_empty(role)};
    }
  }
  model.model = string_or_empty(member(document, "model"));
  model.distribution = string_or_empty(member(document, "distribution"));
  model.version = string_or_empty(member(document, "version"));
  // An embedded text outlives the model; any other is copied.
  const auto deferred = [source](std::string_view deferred_text) {
    if (source == PackText::Embedded) return DeferredJson::from_text(deferred_text, nullptr);
    // The view handed on must point into this shared copy and not into deferred_text, because the
    // parsed document is local to load_pack and ends with it. The shared pointer then keeps the
    // copy alive for as long as the deferred value needs it.
    auto owner = std::make_shared<const std::string>(deferred_text);
    return DeferredJson::from_text(*owner, owner);
  };
  if (const View* terms = document.find("terms")) model.terms = deferred(terms->deferred_text());
  // Looking at the first character tells an array from other values without parsing the text.
  // Forms that are absent or no array leave the model's list as it was made.
  if (const View* forms = document.find("forms"); forms && forms->deferred_text().starts_with('[')) {
    model.forms = FormList(deferred(forms->deferred_text()));
  }
  return model;
}

}  // namespace qv
