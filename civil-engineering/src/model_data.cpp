/*
 * Hands out the model's JSON text, embedded in the program, as a view.
 */
#include "civil/model_data.hpp"

#include "qv/base/embedded.hpp"

namespace civil {

std::string_view model_data_json() { return QV_EMBEDDED_TEXT(civil_model_data); }

}  // namespace civil
