#pragma once
// The checks of the model document's written content, shared by the
// document-content tests and the review sheet.
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model_document.hpp"
#include "qv/base/json.hpp"

namespace docgen {

// What a capability's content source declares beside its texts.
struct Declarations {
  std::set<std::string> degrees;  // plain-number angles in degrees
  std::set<std::string> percent;  // plain numbers in percent
  std::set<std::string> aux;      // names the formula defines
  std::map<std::string, std::string> alias;  // a name the texts use -> the symbol it stands for
  std::string unevaluated;        // why the formula cannot be evaluated
  std::string formula;            // the notation the equation's tree is made from; empty for a written tree
};

std::map<std::string, Declarations> read_declarations(const std::filesystem::path& folder);

// The values of one solved form, by model symbol: inputs in SI units and
// the solved outputs.
using Values = std::map<std::string, qv::Json>;

// The symbols a record may name: its inputs and outputs.
std::set<std::string> record_symbols(std::string_view key);

// The faults of an equation tree at one solved form: sides that disagree,
// names that are not the record's, trees that cannot be evaluated.
std::vector<std::string> equation_faults(const qv::Json& tree, const std::set<std::string>& symbols,
                                         const Declarations& declared, const Values& values);

// Names of a tree that are no input, output, constant or declared name.
std::vector<std::string> name_faults(const qv::Json& tree, const std::set<std::string>& symbols,
                                     const Declarations& declared);

// The faults of a condition tree at one solved form.
std::vector<std::string> condition_faults(const qv::Json& tree, const std::set<std::string>& symbols,
                                          const Declarations& declared, const Values& values);

// Powers whose base in the tree is not what the notation raises: a
// bracketed group drawn without its brackets (a lone fraction with the
// exponent at its corner), or a power moved onto part of a group.
std::vector<std::string> power_faults(const qv::Json& tree, std::string_view notation,
                                      const std::set<std::string>& symbols, const Declarations& declared);

// Prose set against a symbol with no blank between ("C_dstated").
std::vector<std::string> prose_faults(const qv::Json& tree);

// A condition tree read back as text: model symbols, "<=" for "≤", "-" for
// "−", no blanks.
std::string condition_text(const qv::Json& tree, const std::set<std::string>& symbols,
                           const Declarations& declared);
std::string without_blanks(std::string_view text);

// Placeholders of an explanation that name no input or output.
std::vector<std::string> placeholder_faults(const std::string& text, const std::set<std::string>& symbols);

// The SOLVED forms of a capability as form values (SI), from the model data.
std::vector<qv::Json> solved_form_inputs(std::string_view key);

// Solves the capability's form filled with these inputs (or its worked
// example for null) through the compute driver; the values of the solve, or
// none when it was not SOLVED. `explain` gets each template rendered alone.
struct Solved {
  Values values;
  std::vector<std::optional<std::string>> rendered;  // standard, short
  std::string message;
};
std::optional<Solved> solve_form(std::string_view key, const qv::Json& inputs, const desktop::ModelDocument& document);

}  // namespace docgen
