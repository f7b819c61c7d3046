/*
 * Forwards index, search and form-template requests to the qv functions of the same names, passing
 * the shared model only after ensure_model_loaded has returned.
 */
#include "civil/question_index.hpp"

#include "civil/model_instance.hpp"
#include "qv/base/embedded.hpp"
#include "qv/question/index_cache.hpp"
#include "qv/question/search.hpp"

namespace civil {

std::shared_ptr<const qv::CapabilityIndex> capability_index() {
  ensure_model_loaded();
  return qv::capability_index(shared_model());
}

std::string search_capabilities(std::string_view query, std::size_t count) {
  ensure_model_loaded();
  return qv::search_capabilities(shared_model(), query, count);
}

std::optional<qv::FormTemplate> form_template(const qv::Json& form) {
  ensure_model_loaded();
  return qv::form_template(shared_model(), form);
}

// Uses no model, so it skips ensure_model_loaded; the returned span is a view that does not own
// its bytes.
std::span<const unsigned char> question_index_image() { return QV_EMBEDDED(civil_question_index); }

}  // namespace civil
