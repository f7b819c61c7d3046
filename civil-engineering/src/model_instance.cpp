#include "civil/model_instance.hpp"

#include <mutex>
#include <stdexcept>
#include <string>

#include "civil/dispatch.hpp"
#include "civil/model_data.hpp"
#include "civil/question_index.hpp"
#include "qv/question/index_cache.hpp"

namespace civil {

namespace {

std::once_flag model_once;
// Never freed: worker threads may still read it while the process exits.
const qv::Model* model_slot = nullptr;

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

qv::Model load_model_data(std::string_view text) {
  const bool embedded = text.data() == model_data_json().data() && text.size() == model_data_json().size();
  auto loaded = qv::load_pack(text, embedded ? qv::PackText::Embedded : qv::PackText::Transient);
  if (!loaded.ok()) throw std::logic_error("the bundled model data is valid: " + quoted(loaded.error()));
  qv::Model model = std::move(loaded).value();
  model.native_hook = dispatch_native;
  return model;
}

// std::call_once lets one caller run the load and makes the others wait; a
// load that throws leaves the flag unset, so the next call tries again.
void ensure_model_loaded() {
  std::call_once(model_once, [] {
    model_slot = new qv::Model(load_model_data(model_data_json()));
    // Its question index was built with the model data; loading it is far cheaper.
    qv::register_index_image(*model_slot, question_index_image());
  });
}

const qv::Model& shared_model() {
  ensure_model_loaded();
  return *model_slot;
}

}  // namespace civil
