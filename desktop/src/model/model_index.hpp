#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "record_reader.hpp"

namespace desktop {

// One capability of a topic: key, name and kind ("procedure" or "formula").
struct IndexCapability {
  std::string key;
  std::string name;
  std::string kind;
};

struct IndexTopic {
  std::string name;
  std::vector<IndexCapability> caps;
};

struct IndexModel {
  std::string id;
  std::string display;
  std::string field;
  std::string summary;
  std::string version;
  std::vector<IndexTopic> topics;
};

// Every record of an index text, in order.
qv::Result<std::vector<IndexModel>, RecordError> read_model_index(std::string_view text);

// The records of the models the program carries, from an index text; an
// index that cannot be read ends the program.
std::vector<IndexModel> kept_index_models(std::string_view text);

// The kept records of the embedded index, read on the first call.
const std::vector<IndexModel>& model_index();

// The first record with this id, or none.
const IndexModel* find_index_model(const std::vector<IndexModel>& index, std::string_view id);

// "Quelta {display}" of the program's model; "Quelta" when the index lacks it.
std::string app_title();
std::string program_name();

}  // namespace desktop
