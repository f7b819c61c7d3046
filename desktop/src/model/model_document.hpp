#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "qv/base/json.hpp"
#include "qv/solver/model_data.hpp"
#include "record_reader.hpp"

namespace desktop {

// One model the program carries.
struct ModelEntry {
  std::string_view id;
  const qv::Model& (*model)();
  std::string_view (*document)();
};

// Static: pages and jobs keep plain references to its records.
std::span<const ModelEntry> model_entries();

inline constexpr const char* OWN_MODEL_ID = "civil_engineering";

// One piece of an equation as styled text: 1 superscript, 2 subscript,
// anything else normal.
struct EqPiece {
  std::string text;
  std::uint8_t style = 0;
};

struct Output {
  std::string symbol;
  std::string meaning;
  std::string unit;
};

struct Explain {
  std::optional<std::string> standard;
  std::optional<std::string> short_text;
};

struct CapData {
  std::string name;
  std::string kind;
  std::string purpose;
  std::vector<EqPiece> eq;
  std::optional<qv::Json> math;
  std::vector<qv::Json> conditions;
  std::vector<std::optional<qv::Json>> cond_math;
  std::vector<Output> outputs;
  std::string question;
  std::optional<std::string> target;
  // Input symbol to (value text, unit text).
  std::unordered_map<std::string, std::pair<std::string, std::string>> example;
};

struct ModelDocument {
  std::string id;
  std::string dist;
  std::string display;
  std::string version;
  std::unordered_map<std::string, CapData> caps;
  std::unordered_map<std::string, Explain> explain;
};

// The strict reading of a model document text.
qv::Result<ModelDocument, RecordError> read_model_document(std::string_view text);

// The document of the model with this id, read on the first lookup from any
// thread and never changed afterwards; none for an id no entry carries. A
// document that cannot be read is the empty document.
const ModelDocument* model_document(std::string_view id);

}  // namespace desktop
