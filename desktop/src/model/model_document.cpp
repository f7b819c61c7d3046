/*
 * Reads a model's JSON document into plain structs and keeps one parsed copy per model for the
 * life of the process. A lookup by id finds the model's place in a constant table, and the cell at
 * the same place is filled on first use by the strict reader. The reader descends from the
 * document to its caps and explanations, passing a path along with each value so that a reading
 * error can name its place. Callers get pointers into the cells, which stay valid because the
 * cells are never destroyed.
 */
#include "model_document.hpp"

#include <array>
#include <memory>
#include <mutex>

#include "civil/model.hpp"
#include "civil/model_instance.hpp"
#include "qv/base/embedded.hpp"

namespace desktop {

// Outside the unnamed namespace: the embedded symbol's declaration would
// take its internal linkage there (see qv/base/embedded.hpp).
static std::string_view civil_document() { return QV_EMBEDDED_TEXT(civil_model_document); }

namespace {

// Holds functions rather than loaded models, so the table is a compile-time constant and building
// it loads nothing.
constexpr std::array<ModelEntry, 1> MODEL_ENTRIES = {
    ModelEntry{civil::MODEL_ID, &civil::shared_model, &civil_document},
};

// A JSON value field: null stands for none.
std::optional<qv::Json> optional_value(const qv::Json* value) {
  if (value == nullptr || value->is_null()) return std::nullopt;
  return *value;
}

std::optional<std::string> optional_text(const RecordReader& r, const qv::Json* value, const RecordPath& path) {
  if (value == nullptr || value->is_null()) return std::nullopt;
  return r.text(*value, path);
}

// Tests only the pointer: unlike optional_text, it does not turn a JSON null into none but hands
// it to the text reader.
std::string text_or_empty(const RecordReader& r, const RecordFields& f, std::size_t field) {
  return f.get(field) ? r.text(*f.get(field), f.path(field)) : std::string();
}

// Fields are fetched by their position in the name list below, so 3 is "eq" and 10 is "example".
// Inserting or reordering a name means renumbering every access after it. Only "name" is required.
CapData read_cap(const RecordReader& r, const qv::Json& value, const RecordPath& path) {
  const RecordFields f = r.record(value, path, "struct CapData",
                                  {"name", "kind", "purpose", "eq", "math", "conditions", "cond_math", "outputs",
                                   "question", "target", "example"});
  CapData cap;
  cap.name = r.text(f.required(0), f.path(0));
  cap.kind = text_or_empty(r, f, 1);
  cap.purpose = text_or_empty(r, f, 2);
  if (const qv::Json* eq = f.get(3)) {
    const auto& pieces = r.sequence(*eq, f.path(3));
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const RecordPath at = f.path(3).item(i);
      const auto& pair = r.tuple(pieces[i], at, 2);
      // A pair is text, then style: [["x", 0], ["2", 1]] becomes a normal "x" followed by a
      // superscript "2".
      cap.eq.push_back({r.text(pair[0], at.item(0)), r.u8(pair[1], at.item(1))});
    }
  }
  cap.math = optional_value(f.get(4));
  if (const qv::Json* conditions = f.get(5)) cap.conditions = r.sequence(*conditions, f.path(5));
  if (const qv::Json* cond_math = f.get(6)) {
    // A null tree still adds an entry, an empty one, so the later trees keep their positions:
    // [null, t] gives two entries with t second.
    for (const qv::Json& tree : r.sequence(*cond_math, f.path(6))) cap.cond_math.push_back(optional_value(&tree));
  }
  if (const qv::Json* outputs = f.get(7)) {
    const auto& items = r.sequence(*outputs, f.path(7));
    for (std::size_t i = 0; i < items.size(); ++i) {
      const RecordFields o = r.record(items[i], f.path(7).item(i), "struct Output", {"symbol", "meaning", "unit"});
      cap.outputs.push_back({text_or_empty(r, o, 0), text_or_empty(r, o, 1), text_or_empty(r, o, 2)});
    }
  }
  cap.question = text_or_empty(r, f, 8);
  cap.target = optional_text(r, f.get(9), f.path(9));
  if (const qv::Json* example = f.get(10)) {
    for (const auto& [symbol, pair_value] : r.map(*example, f.path(10))) {
      const RecordPath at = f.path(10).key(symbol);
      const auto& pair = r.tuple(pair_value, at, 2);
      cap.example[symbol] = {r.text(pair[0], at.item(0)), r.text(pair[1], at.item(1))};
    }
  }
  return cap;
}

// The root of the reading, with an empty path that each field extends. "id", "display" and "caps"
// must be there; the rest may be absent and then stay empty.
ModelDocument read_document(const RecordReader& r, const qv::Json& root) {
  const RecordPath path;
  const RecordFields f =
      r.record(root, path, "struct ModelDocument", {"id", "dist", "display", "version", "caps", "explain"});
  ModelDocument doc;
  doc.id = r.text(f.required(0), f.path(0));
  doc.dist = text_or_empty(r, f, 1);
  doc.display = r.text(f.required(2), f.path(2));
  doc.version = text_or_empty(r, f, 3);
  for (const auto& [key, cap] : r.map(f.required(4), f.path(4))) doc.caps[key] = read_cap(r, cap, f.path(4).key(key));
  if (const qv::Json* explain = f.get(5)) {
    for (const auto& [key, value] : r.map(*explain, f.path(5))) {
      const RecordPath at = f.path(5).key(key);
      const RecordFields e = r.record(value, at, "struct Explain", {"standard", "short"});
      doc.explain[key] = {optional_text(r, e.get(0), e.path(0)), optional_text(r, e.get(1), e.path(1))};
    }
  }
  return doc;
}

// One cell per model entry; a filled cell never changes, moves or goes.
struct DocumentCell {
  // Guards the filling of `document`, so threads that ask for the same model at once wait for a
  // single reading.
  std::once_flag once;
  std::unique_ptr<const ModelDocument> document;
};

}  // namespace

std::span<const ModelEntry> model_entries() { return MODEL_ENTRIES; }

qv::Result<ModelDocument, RecordError> read_model_document(std::string_view text) {
  return read_records(text, read_document);
}

const ModelDocument* model_document(std::string_view id) {
  // Never destroyed: a worker still running at exit finds it alive.
  static auto& MODEL_DOCUMENTS = *new std::array<DocumentCell, MODEL_ENTRIES.size()>();
  for (std::size_t i = 0; i < MODEL_ENTRIES.size(); ++i) {
    if (MODEL_ENTRIES[i].id != id) continue;
    DocumentCell& cell = MODEL_DOCUMENTS[i];
    // Reading happens outside the table's constant data and once per cell. Should the reading
    // throw, call_once leaves the flag unset and the next lookup tries again.
    std::call_once(cell.once, [&] {
      auto read = read_model_document(MODEL_ENTRIES[i].document());
      // A failed reading is kept too, as an empty document, and is not repeated. The lookup then
      // returns a non-null pointer to a document whose id is empty; nullptr means only that no
      // entry has the id.
      cell.document = std::make_unique<const ModelDocument>(read ? std::move(read).value() : ModelDocument{});
    });
    return cell.document.get();
  }
  return nullptr;
}

}  // namespace desktop
