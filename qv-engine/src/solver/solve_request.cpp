#include "qv/solver/solve_request.hpp"

#include <cmath>
#include <limits>

#include "base/plain_text.hpp"
#include "qv/base/number_text.hpp"

namespace qv {

InputValue input_value_from_json(const Json& value) {
  switch (value.type()) {
    case Json::Type::Number: {
      const std::string& text = value.number_text();
      if (auto whole = plain_text::read_i64(text, /*allow_plus=*/false)) return InputValue::integer(*whole);
      auto read = parse_double(text);
      if (read && std::isfinite(*read)) return InputValue::real(*read);
      return InputValue::real(std::numeric_limits<double>::quiet_NaN());
    }
    case Json::Type::String:
      return InputValue::text(value.as_string());
    default:
      return InputValue::json(value);
  }
}

void read_solve_request_into(const Json& request, SolveRequest& out) {
  out.key.clear();
  out.inputs.clear();
  out.target.reset();
  if (!request.is_object()) return;
  if (const Json* inputs = request.find("inputs")) {
    out.inputs.reserve(inputs->size());
    if (inputs->is_array()) {
      for (const Json& element : inputs->items()) {
        std::string name;
        Json value;
        if (element.is_array()) {
          const auto& parts = element.items();
          if (!parts.empty() && parts[0].is_string()) name = parts[0].as_string();
          if (parts.size() >= 2) value = parts[1];
        }
        out.inputs.emplace_back(std::move(name), input_value_from_json(value));
      }
    } else if (inputs->is_object()) {
      for (const auto& [name, value] : inputs->members()) {
        out.inputs.emplace_back(name, input_value_from_json(value));
      }
    }
  }
  if (const Json* key = request.find("key"); key && key->is_string()) out.key = key->as_string();
  if (const Json* target = request.find("target"); target && target->is_string()) out.target = target->as_string();
}

SolveRequest read_solve_request(const Json& request) {
  SolveRequest out;
  read_solve_request_into(request, out);
  return out;
}

}  // namespace qv
