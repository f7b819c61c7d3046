#pragma once

// The runtime at the engine boundary: typed solver inputs become values, and
// a procedure's results become JSON. Neither conversion fails.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qv/base/json.hpp"
#include "qv/runtime/py_value.hpp"
#include "qv/solver/coerced_value.hpp"

namespace qv {

PyValue py_from_input(const CoercedValue& input);

// A container met again inside itself gives null.
Json py_to_json(const PyValue& v);
// As py_to_json, into `out`: an array there keeps its storage for the items.
void py_to_json_into(const PyValue& v, Json& out);
std::vector<Json> py_to_json_items(std::span<const PyValue> items);

// The JSON number text of a finite double: shortest digits, positional for
// decimal exponents -5 to 15, else d.ddde+N without padding; -0.0 as 0.0.
std::string json_double_text(double finite);
// The same text written into out, which must hold JSON_DOUBLE_CHARS; gives
// the length.
inline constexpr std::size_t JSON_DOUBLE_CHARS = 32;
std::size_t json_double_into(double finite, char* out);

// A solve writes its primary result twice, once among the outputs and once
// as the answer's value, and reads it back from the first text in between.
// So the thread keeps the last few numbers py_to_json gave for a top-level
// Float with their texts, and these look them up instead of converting anew.
// The number a text of json_double_text reads back as, when it is one of them.
std::optional<double> recent_json_number(std::string_view text);
// json_double_text of a number written into out (JSON_DOUBLE_CHARS) when it
// is one of them; gives the length, 0 otherwise.
std::size_t recent_json_text(double finite, char* out);

// The named outputs of one procedure result, from the model's finisher to
// the solver. The thread keeps the last list handed back, entries and all,
// so that the next result is written into storage already there.
using NamedJsonList = std::vector<std::pair<std::string, Json>>;
// The spare list, or an empty one: its entries are left from an earlier
// result, for the taker to overwrite or drop.
NamedJsonList take_spare_named_list();
// Keeps the list for the next take; `list` is left empty.
void give_back_named_list(NamedJsonList& list);

}  // namespace qv
