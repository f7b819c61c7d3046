/*
 * Reads the bundled index of models, keeps the records whose id also stands in the table of model
 * entries, and serves that list for the life of the process. The first call of model_index does
 * the parsing and filtering; later calls return the same vector, so pointers found in it stay
 * valid. The window title is looked up in it.
 */
#include "model_index.hpp"

#include <cstdio>
#include <cstdlib>

#include "civil/model.hpp"
#include "model_document.hpp"
#include "qv/base/embedded.hpp"

namespace desktop {

namespace {

// Every field is required here, topics and their caps included, whereas the document reader lets
// most of its fields be absent.
IndexModel read_model(const RecordReader& r, const qv::Json& value, const RecordPath& path) {
  const RecordFields f =
      r.record(value, path, "struct IndexModel", {"id", "display", "field", "summary", "version", "topics"});
  IndexModel model;
  model.id = r.text(f.required(0), f.path(0));
  model.display = r.text(f.required(1), f.path(1));
  model.field = r.text(f.required(2), f.path(2));
  model.summary = r.text(f.required(3), f.path(3));
  model.version = r.text(f.required(4), f.path(4));
  const auto& topics = r.sequence(f.required(5), f.path(5));
  for (std::size_t i = 0; i < topics.size(); ++i) {
    const RecordFields t = r.record(topics[i], f.path(5).item(i), "struct IndexTopic", {"name", "caps"});
    IndexTopic topic;
    topic.name = r.text(t.required(0), t.path(0));
    const auto& caps = r.sequence(t.required(1), t.path(1));
    for (std::size_t j = 0; j < caps.size(); ++j) {
      const RecordPath at = t.path(1).item(j);
      const auto& triple = r.tuple(caps[j], at, 3);
      // Each cap is an array of exactly three texts, taken in order; `at` gives each its own path
      // for errors.
      topic.caps.push_back({r.text(triple[0], at.item(0)), r.text(triple[1], at.item(1)), r.text(triple[2], at.item(2))});
    }
    model.topics.push_back(std::move(topic));
  }
  return model;
}

std::vector<IndexModel> read_index(const RecordReader& r, const qv::Json& root) {
  const RecordPath path;
  std::vector<IndexModel> models;
  const auto& records = r.sequence(root, path);
  for (std::size_t i = 0; i < records.size(); ++i) models.push_back(read_model(r, records[i], path.item(i)));
  return models;
}

}  // namespace

qv::Result<std::vector<IndexModel>, RecordError> read_model_index(std::string_view text) {
  return read_records(text, read_index);
}

// The result follows the order of the index text, not that of the entries. A record without an
// entry is dropped silently, but text that cannot be read ends the program.
std::vector<IndexModel> kept_index_models(std::string_view text) {
  auto read = read_model_index(text);
  if (!read) {
    // The index is a constant of the program: a broken one has no fallback.
    std::fprintf(stderr, "the bundled index is valid: %s\n", read.error().text().c_str());
    std::abort();
  }
  std::vector<IndexModel> kept;
  for (IndexModel& model : read.value()) {
    for (const ModelEntry& entry : model_entries()) {
      if (entry.id == model.id) {
        kept.push_back(std::move(model));
        // The record has just been moved from, so its id must not be compared with further
        // entries.
        break;
      }
    }
  }
  return kept;
}

const std::vector<IndexModel>& model_index() {
  // Never destroyed: a worker still running at exit finds it alive.
  static const std::vector<IndexModel>& MODEL_INDEX =
      *new std::vector<IndexModel>(kept_index_models(QV_EMBEDDED_TEXT(civil_model_index)));
  return MODEL_INDEX;
}

// Returns the first match as a pointer into `index`, good only while that vector lives and is not
// changed; nullptr when no id matches.
const IndexModel* find_index_model(const std::vector<IndexModel>& index, std::string_view id) {
  for (const IndexModel& model : index) {
    if (model.id == id) return &model;
  }
  return nullptr;
}

// Falls back to the bare name when the index has no record for the model.
std::string app_title() {
  const IndexModel* model = find_index_model(model_index(), civil::MODEL_ID);
  return model ? "Quelta " + model->display : "Quelta";
}

std::string program_name() { return std::string("quelta-") + "civil-engineering"; }

}  // namespace desktop
