#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "qv/base/json.hpp"
#include "qv/base/result.hpp"
#include "qv/solver/dimension.hpp"
#include "qv/solver/expr_tree.hpp"
#include "qv/solver/native_hook.hpp"
#include "qv/solver/units.hpp"

namespace qv {

struct QuantityKind {
  std::string name;
  std::string unit;  // the SI unit text, as written; not parsed when loading
  Dimension dim;
  bool difference = false;  // values are differences: no unit offset applies
};

// A bound of an integer input with the text shown in messages ("3", "2.5").
struct Bound {
  double value = 0.0;
  std::string text;
};

// What a quantity input reads as, found once when the model loads: every
// solve needs it.
struct InputQuantity {
  std::optional<QuantityKind> kind;   // none for "number" and kinds the model lacks: a plain number
  std::optional<ParsedUnit> si_unit;  // the kind's unit text read, when it reads
};

struct InputSpec {
  std::string symbol;
  std::string kind;
  std::string meaning;
  bool required = true;
  std::string type;
  std::vector<std::string> choices;
  std::optional<Bound> min;
  std::optional<Bound> max;
  std::optional<std::uint64_t> min_length;
  std::optional<std::uint64_t> max_length;
  std::string phrase;  // how a question names it ("unit weight"); may be empty
  // Found when the model loads, for a quantity input (type "" or "number");
  // a spec made by hand has none, and its kind is looked up at each solve.
  std::optional<InputQuantity> quantity;
  // The choices lowered as a choice input compares them, made when the model
  // loads; empty for a spec made by hand, whose choices are lowered at each solve.
  std::vector<std::string> lowered_choices;
};

struct OutputSpec {
  std::string symbol;
  std::string kind;
  std::string meaning;
  std::optional<ExprTree> expr;
  // The SI unit text of its kind ("" for "number" and unknown kinds), found
  // once when the model loads: every answer carries it. A spec made by hand
  // has none, and its unit is looked up.
  std::optional<std::string> unit;
};

struct ConditionSpec {
  std::string text;
  ExprTree diff;
  std::string op;
};

struct EquationSpec {
  ExprTree lhs;
  ExprTree rhs;
};

struct ProcedureSpec {
  std::string key;
  std::string name;
  std::string method;
  std::string primary;
  std::vector<InputSpec> inputs;
  std::vector<OutputSpec> outputs;
  std::vector<ConditionSpec> conditions;
  std::vector<EquationSpec> equations;
  std::vector<std::string> assumptions;
  std::string structured_example;
  std::string topic;
  std::vector<std::string> keywords;
  std::vector<std::string> templates;
  std::vector<std::string> questions;
  bool native = false;

  // The JSON members of a SOLVED answer that depend on the capability
  // alone, escaped once when the model loads: every answer of the
  // capability carries them. A spec made by hand has none, and its answer
  // is written member by member; one whose texts are changed after loading
  // must drop them.
  struct SolvedAnswerText {
    std::string unit_and_solved_for;  // ,"unit":...,"solved_for":...
    std::string from_target;          // ,"target":... to the closing brace
    std::string primary_unit;         // the unit of the answer, as it stands
    // Bit i: declared output i (of the first 64) has a symbol and a unit
    // that are written as they stand, so its entry of "values" is copied.
    std::uint64_t plain_outputs = 0;
    // Whether every input symbol is written as it stands (no escapes): the
    // names of "si" are input symbols.
    bool plain_input_symbols = false;
  };
  std::optional<SolvedAnswerText> solved_answer;
};

struct SymbolDefault {
  double value = 0.0;
  std::string unit;
  std::optional<std::string> assumption;
  std::vector<std::string> unless;
};

struct RelationSymbol {
  std::string name;
  std::string kind;
  std::string desc;
  std::string role = "plain";
  std::string sign = "any";
  std::optional<SymbolDefault> default_value;
};

struct RelationForm {
  std::optional<ExprTree> alt;
  std::vector<ExprTree> variants;
  ExprTree form;
  std::vector<ExprTree> terms;
  std::vector<ExprTree> bounded_terms;
};

struct RelationSpec {
  std::string key;
  std::string name;
  std::string equation;
  std::string lhs;
  std::vector<RelationSymbol> symbols;  // in the order of "order"
  std::unordered_map<std::string, std::vector<RelationForm>> forms;
  std::vector<std::string> assumptions;
  std::vector<std::string> requirements;  // the data's "requires"
  std::vector<std::string> excludes;
  bool dimensions_consistent = false;
  std::vector<ExprTree> residual_terms;
  std::vector<ExprTree> residual_bounded;
  std::string family;
  std::vector<std::string> examples;
};

struct Label {
  std::string kind;
  std::string role;
};

// A JSON value of the model data, read-only, kept as its JSON text and built
// on first use: a one-shot solve never looks at it. Copies share one value.
class DeferredJson {
 public:
  DeferredJson() = default;
  DeferredJson(Json value);
  // `text` has been read without error; `owner`, if any, keeps it alive.
  static DeferredJson from_text(std::string_view text, std::shared_ptr<const std::string> owner);

  const Json& operator*() const;
  const Json* operator->() const { return &**this; }
  // The number of items of an array (0 for any other value), counted
  // without building it: the question index's fingerprint needs only this.
  std::size_t array_size() const;

 private:
  struct State {
    std::string_view text;
    std::shared_ptr<const std::string> owner;
    std::once_flag built;
    Json value;
    std::once_flag counted;
    std::size_t count = 0;
  };
  std::shared_ptr<State> state_;
};

// The worked forms of the model data, read-only: a JSON array.
class FormList {
 public:
  FormList() = default;
  FormList(std::vector<Json> forms);
  FormList(std::initializer_list<Json> forms) : FormList(std::vector<Json>(forms)) {}
  // A list read from its text on first use.
  explicit FormList(DeferredJson list) : list_(std::move(list)) {}

  std::size_t size() const { return list_.array_size(); }
  bool empty() const { return items().empty(); }
  const Json& operator[](std::size_t index) const { return items()[index]; }
  std::vector<Json>::const_iterator begin() const { return items().begin(); }
  std::vector<Json>::const_iterator end() const { return items().end(); }

 private:
  const std::vector<Json>& items() const;

  DeferredJson list_;
};

// The loaded model data. Read-only once loaded, apart from installing the
// native hook once.
struct Model {
  std::string model;
  std::string distribution;
  std::string version;
  std::vector<RelationSpec> relations;
  std::vector<ProcedureSpec> procedures;
  FormList forms;
  DeferredJson terms;
  std::unordered_map<std::string, QuantityKind> kinds;
  std::unordered_map<std::string, Label> labels;
  NativeHook native_hook = nullptr;
};

// Where a model-data text comes from. An embedded document is part of the
// program, so it outlives every model, and our JSON writer made it at build
// time, so it is valid JSON: its forms are found by matching brackets and
// read in place when first used. Any other text is checked whole at load and
// the model keeps a copy of its forms.
enum class PackText { Transient, Embedded };

// Reads the model-data JSON text. The first fault ends the load with its
// error text; optional fields of an unexpected type take their defaults.
Result<Model, std::string> load_pack(std::string_view text, PackText source = PackText::Transient);

}  // namespace qv
