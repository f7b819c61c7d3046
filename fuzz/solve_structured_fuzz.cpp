// solve_json on mutants of well-formed requests: numbers scaled, units
// swapped among the units of their dimension, lists lengthened and
// shortened, values dropped, duplicated or changed in type. The seeds are
// every record's worked inputs.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "civil/model_instance.hpp"
#include "qv/base/bigint.hpp"
#include "qv/base/json.hpp"
#include "qv/solver/solve_json.hpp"
#include "qv/solver/units.hpp"
#include "structured.hpp"
#include "unit_texts.hpp"

namespace {

using fuzz::Rng;
using qv::Json;

// Mutates solve requests as JSON trees and aborts when solve_json answers with something that is
// not JSON. mutate_request changes the record key, the set of inputs or one value; mutate_value
// then works down through lists to single quantities and their units. Requests without an inputs
// object, and a few with one, go to libFuzzer's byte mutation instead. The unit groups and record
// keys are built from the shared model on first use and kept for the whole run.
struct UnitGroup {
  qv::Dimension dim;
  std::vector<std::string> texts;
};

const std::vector<UnitGroup>& unit_groups() {
  static const std::vector<UnitGroup> groups = [] {
    std::vector<std::string> texts(std::begin(fuzz::UNIT_TEXTS), std::end(fuzz::UNIT_TEXTS));
    for (const auto& [name, kind] : civil::shared_model().kinds) texts.push_back(kind.unit);
    std::vector<UnitGroup> out;
    for (const std::string& text : texts) {
      auto unit = qv::parse_unit(text);
      // Texts that parse_unit refuses join no group, so each member of a group can stand in for
      // the others.
      if (!unit.ok()) continue;
      auto it = std::find_if(out.begin(), out.end(), [&](const UnitGroup& g) { return g.dim == unit->dim; });
      // insert returns the place of the new group; the old iterator would not be valid after the
      // vector grows.
      if (it == out.end()) it = out.insert(out.end(), UnitGroup{unit->dim, {}});
      it->texts.push_back(text);
    }
    return out;
  }();
  return groups;
}

const std::vector<std::string>& record_keys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> out;
    for (const qv::ProcedureSpec& p : civil::shared_model().procedures) out.push_back(p.key);
    return out;
  }();
  return keys;
}

std::string trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

std::vector<std::string> split_items(const std::string& text) {
  std::vector<std::string> items;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    // For the last item comma is npos, and substr cuts the oversized length at the end of the
    // text. "1, 2" gives "1" and "2"; text without a comma gives one item.
    items.push_back(trim(std::string_view(text).substr(start, comma - start)));
    if (comma == std::string::npos) return items;
    start = comma + 1;
  }
}

std::string join_items(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

// "0.8 m" as 0.8 and "m"; false when the text does not start with a number.
bool split_quantity(const std::string& text, double& x, std::string& unit) {
  char* end = nullptr;
  // strtod stops where the number ends, so "3 mm" leaves " mm", which trim turns into the unit.
  x = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return false;
  unit = trim(end);
  return true;
}

std::string other_unit(const std::string& unit, Rng& rng) {
  auto parsed = qv::parse_unit(unit);
  if (parsed.ok()) {
    // The draw may return the same unit again. A unit that does not parse, or has no group, gets
    // one from the whole list below.
    for (const UnitGroup& g : unit_groups())
      if (g.dim == parsed->dim) return rng.pick(g.texts);
  }
  return std::string(fuzz::UNIT_TEXTS[rng.below(std::size(fuzz::UNIT_TEXTS))]);
}

// From "0.8 m", scaling by 1000 gives "800 m", a unit swap may give "0.8 ft", and the third case
// gives a bare "0.8". The swap does not convert the number, so the quantity itself changes.
std::string mutate_quantity(const std::string& text, Rng& rng) {
  double x = 0.0;
  std::string unit;
  if (!split_quantity(text, x, unit)) return fuzz::mutate_bytes(text);
  switch (rng.below(4)) {
    case 0: return fuzz::number_text(x * fuzz::scale_factor(rng)) + (unit.empty() ? "" : " " + unit);
    case 1: return fuzz::number_text(x) + " " + other_unit(unit, rng);
    case 2: return fuzz::number_text(x);
    default: return fuzz::mutate_bytes(text);
  }
}

// Lists grow by copies of their items, up to a little past the longest a
// record accepts.
template <class T>
void mutate_list(std::vector<T>& items, Rng& rng, auto mutate_item) {
  // below needs a count above zero, so an empty list must leave here.
  if (items.empty()) return;
  switch (rng.below(4)) {
    case 0: items.push_back(items[rng.below(items.size())]); break;
    // The limit is drawn anew on each pass, so a shorter list ends with 200, 201 or 202 items.
    case 1:
      while (items.size() < 200 + rng.below(3)) items.push_back(items[rng.below(items.size())]);
      break;
    case 2: items.erase(items.begin() + static_cast<std::ptrdiff_t>(rng.below(items.size()))); break;
    default: mutate_item(items[rng.below(items.size())]); break;
  }
}

Json other_type(const Json& value, Rng& rng) {
  switch (rng.below(5)) {
    case 0: return Json();
    case 1: return Json(rng.one_in(2));
    // The value is written as JSON inside a text, so the number 5 becomes "5" and a text gains
    // quotes of its own.
    case 2: return Json(qv::json_write(value));
    case 3: {
      Json list = Json::array();
      list.push_back(value);
      return list;
    }
    default: return fuzz::number_value(fuzz::scale_factor(rng));
  }
}

void mutate_value(Json& value, Rng& rng) {
  if (rng.one_in(10)) {
    value = other_type(value, rng);
    return;
  }
  switch (value.type()) {
    case Json::Type::Number:
      value = fuzz::number_value(std::strtod(value.number_text().c_str(), nullptr) * fuzz::scale_factor(rng));
      break;
    case Json::Type::String: {
      const std::string& text = value.as_string();
      // A text with commas is treated as a list, as in "1, 2, 3": it is split, changed as a list
      // and joined again.
      if (text.find(',') != std::string::npos) {
        std::vector<std::string> items = split_items(text);
        mutate_list(items, rng, [&rng](std::string& item) { item = mutate_quantity(item, rng); });
        value = Json(join_items(items));
      } else {
        // text refers into value, so the new text has to be complete before value is assigned.
        value = Json(mutate_quantity(text, rng));
      }
      break;
    }
    // Items go back through mutate_value, so nested lists are reached as well.
    case Json::Type::Array: mutate_list(value.items(), rng, [&rng](Json& item) { mutate_value(item, rng); }); break;
    default: value = fuzz::number_value(fuzz::scale_factor(rng)); break;
  }
}

// inputs must be the object inside request, since only request is written back.
void mutate_request(Json& request, Json& inputs, Rng& rng) {
  Json::Members& members = inputs.members();
  if (members.empty() || rng.one_in(16)) {
    // Returns straight after this, because set may add a member to request and members refers to
    // data inside it.
    request.set("key", rng.pick(record_keys()));
    return;
  }
  const std::size_t i = rng.below(members.size());
  switch (rng.below(8)) {
    case 0: members.erase(members.begin() + static_cast<std::ptrdiff_t>(i)); break;
    // Copies one input's value onto another, which can give it a unit of the wrong dimension; both
    // draws may also hit the same input.
    case 1: members[rng.below(members.size())].second = members[i].second; break;
    // The underscore makes a symbol the record probably lacks while the original input stays.
    case 2: members.emplace_back(members[i].first + "_", members[i].second); break;
    default: mutate_value(members[i].second, rng); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qv::install_gmp_allocator();
  // Loads the model before any input runs, so the first one is not charged for it.
  civil::ensure_model_loaded();
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned int seed) {
  Rng rng(seed);
  auto request = qv::json_read(std::string_view(reinterpret_cast<const char*>(data), size));
  // find is reached only for a parsed object; anything else leaves inputs null and goes to byte
  // mutation.
  Json* inputs = request.ok() && request->is_object() ? request->find("inputs") : nullptr;
  if (inputs == nullptr || !inputs->is_object() || rng.one_in(20)) return LLVMFuzzerMutate(data, size, max_size);
  mutate_request(*request, *inputs, rng);
  return fuzz::write_back(*request, data, size, max_size);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view request(reinterpret_cast<const char*>(data), size);
  if (!qv::json_read(qv::solve_json(civil::shared_model(), request)).ok()) std::abort();
  return 0;
}
