#pragma once

#include <string>

#include "qv/base/json.hpp"

// The answer of one qv-py request: the line to print, or, for a request
// that does not say what to do, the reason.
struct QvPyAnswer {
  bool malformed = false;
  std::string text;
};

QvPyAnswer qv_py_answer(const qv::Json& request);
