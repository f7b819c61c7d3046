/*
 * Supplies the shared model, its capability index and the helpers with which the reader tests run
 * value passes over a question. The model is built once on first use, and the index is made from
 * that same model, so references to both stay valid for the rest of the program. A test picks a
 * capability by key, and Passes then tokenizes the text, forms the question, sets up the reading
 * state and runs the passes in the given order. The outcome is read from the state member
 * afterwards.
 */
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "question/question_fixture.hpp"
#include "qv/question/index_cache.hpp"
#include "qv/question/tokens.hpp"
#include "qv/reader/reading_state.hpp"
#include "qv/reader/single_numbers.hpp"
#include "qv/reader/stated_lists.hpp"
#include "qv/reader/symbol_values.hpp"

// A small model for the question reader's parts: a channel procedure, list
// and matrix procedures, one with an integer, a choice, a text and percent
// inputs, and another capability with a symbol y.
namespace reader_fixture {

using question_fixture::input;
using question_fixture::output;

// Takes meaning and type side by side and reorders them for question_fixture::input, which expects
// the required flag before the type. The choices are set afterwards because that function does not
// take them.
inline qv::InputSpec typed(std::string symbol, std::string meaning, std::string type, bool required = true,
                           std::vector<std::string> choices = {}) {
  qv::InputSpec spec = input(std::move(symbol), "", std::move(meaning), required, std::move(type));
  spec.choices = std::move(choices);
  return spec;
}

inline const qv::Model& model() {
  // A local static in an inline function is one object for the whole program, so the test files
  // linked together share this model. It is const, so a test that needs a variation has to change
  // a copy.
  static const qv::Model m = [] {
    qv::Model model;
    model.model = "reader_fixture";
    model.version = "1";
    qv::QuantityKind length;
    length.name = "length";
    length.dim.exponents[1] = {1, 1};
    model.kinds.emplace("length", length);
    qv::QuantityKind flow;
    flow.name = "flow_rate";
    // The exponents are fractions: 3/1 in the slot that the length kind also uses and -1/1 in the
    // next, which gives length cubed per time, as in 5 m^3/s.
    flow.dim.exponents[1] = {3, 1};
    flow.dim.exponents[2] = {-1, 1};
    model.kinds.emplace("flow_rate", flow);

    qv::ProcedureSpec channel = question_fixture::procedure(
        "channel_flow", "Flow in a rectangular channel", "hydraulics",
        {input("Q", "flow_rate", "discharge"), input("b", "length", "channel width"),
         input("y", "length", "flow depth"), input("n", "dimensionless", "manning roughness"),
         input("S", "slope", "bed slope (fraction, or % in a question)")});
    channel.primary = "V";
    channel.outputs = {output("V", "mean velocity"), output("E", "specific energy")};

    qv::ProcedureSpec routing = question_fixture::procedure(
        "routing", "Storage routing", "hydraulics",
        {typed("I", "inflow", "vector"), typed("O", "outflow", "vector")});
    routing.outputs = {output("S_t", "storage")};

    // This procedure and the next differ in whether the vector w is required, so a test can
    // compare how lists are placed in both cases.
    qv::ProcedureSpec optional_first = question_fixture::procedure(
        "optional_vector_matrix", "Weighted points", "survey",
        {typed("w", "weights", "vector", false), typed("P", "points", "matrix")});
    qv::ProcedureSpec required_first = question_fixture::procedure(
        "required_vector_matrix", "Required weighted points", "survey",
        {typed("w", "weights", "vector"), typed("P", "points", "matrix")});

    // N is the one required input. Percent appears as a word in p, as a sign in LL and not at all
    // in w, so the three optional numbers can be told apart by it.
    qv::ProcedureSpec mixed = question_fixture::procedure(
        "pile_mix", "Pile group mix", "soil",
        {typed("N", "pile count", "integer"), typed("method", "method", "choice", false, {"direct", "indirect"}),
         typed("label", "label", "text", false), typed("p", "porosity percent", "number", false),
         typed("LL", "liquid limit in %", "number", false), typed("w", "water content", "number", false)});
    mixed.outputs = {output("G", "group capacity")};

    qv::ProcedureSpec other = question_fixture::procedure("tail_depth", "Tail depth", "hydraulics",
                                                          {input("y", "length", "tail depth")});
    // The list copies the specs, so each has to be finished before this point.
    model.procedures = {channel, routing, optional_first, required_first, mixed, other};
    // The model's own words for the reader.
    model.terms = question_fixture::json(R"({"reader": {
        "measures": {"long": "length", "wide": "width", "deep": "depth", "high": "height", "thick": "thickness"},
        "measured_nouns": ["thickness", "diameter"],
        "dropped_subscripts": [{"after": ["\u03c3"], "letters": ["v"]}]}})");
    return model;
  }();
  return m;
}

inline const qv::CapabilityIndex& index() {
  static const std::shared_ptr<const qv::CapabilityIndex> shared = qv::capability_index(model());
  return *shared;
}

inline const qv::ProcedureSpec& procedure(const std::string& key) {
  for (const qv::ProcedureSpec& p : model().procedures) {
    if (p.key == key) return p;
  }
  // A mistyped key stops the test with its name instead of handing back a wrong procedure.
  throw std::runtime_error("no fixture procedure " + key);
}

// Value passes run over a question against one procedure; the tokens and
// the question stay where the state points at them.
struct Passes {
  // Members are initialized in the order they are declared, and each of these three is built from
  // the one before it. Keep this order.
  std::vector<qv::Token> tokens;
  qv::Question question;
  qv::ReadingState state;

  Passes(const qv::ProcedureSpec& p, const std::string& text, std::initializer_list<qv::ReadingPass> passes)
      : tokens(qv::tokenize_question(text)),
        question(qv::question_of(tokens, index().model_words)),
        state(question, p, index(), model().kinds) {
    // The passes share one state, so a later pass meets what the earlier ones have already placed.
    for (const qv::ReadingPass pass : passes) pass(state);
  }
  // A copied state would still point at the tokens and question of the object it came from. The
  // helpers below can still return a Passes by value, because it is constructed directly in the
  // caller's object.
  Passes(const Passes&) = delete;
  Passes& operator=(const Passes&) = delete;
};

// The three value passes of one reading, in their order.
inline Passes read_values(const std::string& key, const std::string& question) {
  return Passes(procedure(key), question, {qv::assign_symbol_values, qv::place_lists, qv::place_single_numbers});
}

// The single numbers alone.
inline Passes read_numbers(const qv::ProcedureSpec& p, const std::string& question) {
  // Takes the spec itself rather than a key, so a test can also pass one that is not in the model.
  return Passes(p, question, {qv::place_single_numbers});
}

}  // namespace reader_fixture
