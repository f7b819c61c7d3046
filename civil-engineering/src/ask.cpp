/*
 * Answers a question from the shared model, which is made ready first.
 */
#include "civil/ask.hpp"

#include "civil/model_instance.hpp"
#include "qv/reader/ask.hpp"

namespace civil {

qv::Json ask(std::string_view question) {
  ensure_model_loaded();
  return qv::ask(shared_model(), question);
}

}  // namespace civil
