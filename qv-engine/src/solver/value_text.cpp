#include "qv/solver/value_text.hpp"

#include <cmath>

#include "base/plain_text.hpp"
#include "qv/base/number_text.hpp"
#include "qv/runtime/py_text.hpp"

namespace qv {

std::string json_to_py_text(const Json& value) {
  switch (value.type()) {
    case Json::Type::Null: return "None";
    case Json::Type::Bool: return value.as_bool() ? "True" : "False";
    case Json::Type::Number: {
      const std::string& text = value.number_text();
      if (auto whole = plain_text::read_i64(text)) return std::to_string(*whole);
      auto real = parse_double(text);
      if (!real || std::isinf(*real)) return "nan";
      return float_repr(*real);
    }
    case Json::Type::String: return str_repr(value.as_string());
    case Json::Type::Array: {
      std::string out = "[";
      bool first = true;
      for (const Json& item : value.items()) {
        if (!first) out += ", ";
        first = false;
        out += json_to_py_text(item);
      }
      return out + "]";
    }
    case Json::Type::Object: {
      std::string out = "{";
      bool first = true;
      for (const auto& [key, item] : value.members()) {
        if (!first) out += ", ";
        first = false;
        out += str_repr(key);
        out += ": ";
        out += json_to_py_text(item);
      }
      return out + "}";
    }
  }
  return "None";
}

std::string input_value_text(const InputValue& value) {
  switch (value.kind()) {
    case InputValue::Kind::Text: return str_repr(value.as_text());
    case InputValue::Kind::Int: return std::to_string(value.as_int());
    case InputValue::Kind::Float: return float_repr(value.as_float());
    case InputValue::Kind::Json: return json_to_py_text(value.as_json());
  }
  return "None";
}

std::string input_plain_text(const InputValue& value) {
  return value.is_text() ? value.as_text() : input_value_text(value);
}

std::string input_list_text(const std::vector<InputValue>& values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ", ";
    out += input_value_text(values[i]);
  }
  return out + "]";
}

}  // namespace qv
