#include "solve_answer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "civil/dispatch.hpp"

double json_number(const qv::Json& number) { return std::strtod(number.number_text().c_str(), nullptr); }

std::vector<std::string> output_symbols(const qv::Json& answer) {
  std::vector<std::string> out;
  if (const qv::Json* values = answer.find("values")) {
    for (const qv::Json& v : values->items()) out.push_back(v.items()[0].as_string());
  }
  return out;
}

std::vector<double> output_numbers(const qv::Json& answer, const std::string& symbol) {
  if (const qv::Json* values = answer.find("values")) {
    for (const qv::Json& v : values->items()) {
      if (v.items()[0].as_string() != symbol) continue;
      const qv::Json& value = v.items()[1];
      std::vector<double> out;
      if (value.is_array()) {
        for (const qv::Json& x : value.items()) out.push_back(json_number(x));
      } else {
        out.push_back(json_number(value));
      }
      return out;
    }
  }
  ADD_FAILURE() << "no " << symbol << " in " << qv::json_write(answer);
  return {NAN};
}

double output_number(const qv::Json& answer, const std::string& symbol) {
  return output_numbers(answer, symbol).front();
}

std::string dispatch_outcome(const std::string& key, const qv::TypedInputs& inputs) {
  qv::NativeResult out;
  civil::dispatch_native(out, key, inputs);
  if (out.is_no_answer()) return "no answer";
  if (out.is_invalid()) return "invalid: " + out.as_invalid().message;
  return "solved";
}
