#pragma once

// Method calls by name: v.name(args) in a procedure.

#include <span>
#include <string>
#include <string_view>

#include "qv/runtime/py_value.hpp"

namespace qv {

// Chooses the method by the receiver's kind, then by the whole name.
PyResult py_call_method(const PyValue& receiver, std::string_view name, std::span<const PyValue> args);

// The methods of a Str receiver, on code points.
PyResult py_str_method(std::string_view text, std::string_view name, std::span<const PyValue> args);

// A copy of a Str value's text; the empty text for any other kind.
std::string text_of_str(const PyValue& v);

// Appends to a List's items (the append step of the list methods).
void py_list_push(const PyValue& list, PyValue value);

}  // namespace qv
