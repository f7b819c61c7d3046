#include "qv/solver/solve_request.hpp"

#include <cmath>
#include <limits>

#include "base/plain_text.hpp"
#include "qv/base/number_text.hpp"

namespace qv {

namespace {

Json as_json(const Json& value) { return value; }
Json as_json(const JsonView& value) { return value.to_json(); }

template <class Value>
InputValue input_value_of(const Value& value) {
  switch (value.type()) {
    case Json::Type::Number: {
      const std::string_view text = value.number_text();
      if (auto whole = plain_text::read_i64(text, /*allow_plus=*/false)) return InputValue::integer(*whole);
      auto read = parse_double(text);
      if (read && std::isfinite(*read)) return InputValue::real(*read);
      return InputValue::real(std::numeric_limits<double>::quiet_NaN());
    }
    case Json::Type::String:
      return InputValue::text(std::string(value.as_string()));
    default:
      return InputValue::json(as_json(value));
  }
}

template <class Value>
void read_request_into(const Value& request, SolveRequest& out) {
  out.key.clear();
  out.inputs.clear();
  out.target.reset();
  if (!request.is_object()) return;
  if (const Value* inputs = request.find("inputs")) {
    out.inputs.reserve(inputs->size());
    if (inputs->is_array()) {
      for (const Value& element : inputs->items()) {
        std::string name;
        const Value* value = nullptr;
        if (element.is_array()) {
          const auto& parts = element.items();
          if (!parts.empty() && parts[0].is_string()) name = parts[0].as_string();
          if (parts.size() >= 2) value = &parts[1];
        }
        out.inputs.emplace_back(std::move(name), value != nullptr ? input_value_of(*value) : InputValue::json(Json()));
      }
    } else if (inputs->is_object()) {
      for_each_member(*inputs, [&](std::string_view name, const Value& value) {
        out.inputs.emplace_back(std::string(name), input_value_of(value));
      });
    }
  }
  if (const Value* key = request.find("key"); key && key->is_string()) out.key = key->as_string();
  if (const Value* target = request.find("target"); target && target->is_string()) out.target = std::string(target->as_string());
}

}  // namespace

InputValue input_value_from_json(const Json& value) { return input_value_of(value); }

void read_solve_request_into(const Json& request, SolveRequest& out) { read_request_into(request, out); }
void read_solve_request_into(const JsonView& request, SolveRequest& out) { read_request_into(request, out); }

SolveRequest read_solve_request(const Json& request) {
  SolveRequest out;
  read_solve_request_into(request, out);
  return out;
}

}  // namespace qv
