#include "qv/solver/solve_request.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>

#include "base/json_bytes.hpp"
#include "base/plain_text.hpp"
#include "qv/base/number_text.hpp"
#include "solver/short_number.hpp"

namespace qv {

namespace {

Json as_json(const Json& value) { return value; }
Json as_json(const JsonView& value) { return value.to_json(); }

// A JSON number's text as an input.
InputValue number_input_value(std::string_view text) {
  const ShortNumber quick = short_number(text);
  if (quick.kind == ShortNumber::Kind::Int) return InputValue::integer(quick.whole);
  if (quick.kind == ShortNumber::Kind::Float) return InputValue::real(quick.real);
  if (auto whole = plain_text::read_i64(text, /*allow_plus=*/false)) return InputValue::integer(*whole);
  auto read = parse_double(text);
  if (read && std::isfinite(*read)) return InputValue::real(*read);
  return InputValue::real(std::numeric_limits<double>::quiet_NaN());
}

template <class Value>
InputValue input_value_of(const Value& value) {
  switch (value.type()) {
    case Json::Type::Number:
      return number_input_value(value.number_text());
    case Json::Type::String:
      return InputValue::text(std::string(value.as_string()));
    default:
      return InputValue::json(as_json(value));
  }
}

// An input's value made where the list keeps it, not made and then moved.
template <class Make>
struct InPlace {
  const Make& make;
  operator InputValue() const { return make(); }
};

template <class Make>
void add_input_made(InputList& out, std::string_view name, const Make& make) {
  out.emplace_back(std::piecewise_construct, std::forward_as_tuple(name), std::forward_as_tuple(InPlace<Make>{make}));
}

template <class Value>
void add_input(InputList& out, std::string_view name, const Value* value) {
  add_input_made(out, name, [value] { return value != nullptr ? input_value_of(*value) : InputValue::json(Json()); });
}

template <class Value>
void read_inputs(const Value& inputs, InputList& out) {
  out.reserve(inputs.size());
  if (inputs.is_array()) {
    for (const Value& element : inputs.items()) {
      std::string_view name;
      const Value* value = nullptr;
      if (element.is_array()) {
        const auto& parts = element.items();
        if (!parts.empty() && parts[0].is_string()) name = parts[0].as_string();
        if (parts.size() >= 2) value = &parts[1];
      }
      add_input(out, name, value);
    }
  } else if (inputs.is_object()) {
    for_each_member(inputs, [&](std::string_view name, const Value& value) { add_input(out, name, &value); });
  }
}

template <class Value>
void read_request_into(const Value& request, SolveRequest& out) {
  out.key.clear();
  out.inputs.clear();
  out.target.reset();
  if (!request.is_object()) return;
  // One pass over the members; the first of a repeated name counts, as a
  // search by name would find it.
  const Value* inputs = nullptr;
  const Value* key = nullptr;
  const Value* target = nullptr;
  for_each_member(request, [&](std::string_view name, const Value& value) {
    if (name.size() == 3) {
      if (name == "key" && key == nullptr) key = &value;
    } else if (name.size() == 6) {
      if (name == "inputs") {
        if (inputs == nullptr) inputs = &value;
      } else if (name == "target" && target == nullptr) {
        target = &value;
      }
    }
  });
  if (inputs) read_inputs(*inputs, out.inputs);
  if (key && key->is_string()) out.key = key->as_string();
  if (target && target->is_string()) out.target = std::string(target->as_string());
}

// Reads the shape nearly every request has straight from its text, without
// building a document first: an object of a "key" string, an optional
// "target" string and an "inputs" object whose values are numbers, strings
// or arrays of numbers. Strings must be ASCII without escapes, and no name
// may come twice. Whatever falls outside that, faults included, is refused
// and left to the JSON reader, which reads what this reads the same way.
class PlainRequestReader {
 public:
  explicit PlainRequestReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  bool read(SolveRequest& out) {
    if (!take('{')) return false;
    bool key = false, inputs = false, target = false;
    if (!take('}')) {
      do {
        const auto name = string();
        if (!name || !take(':')) return false;
        if (*name == "key" && !key) {
          key = true;
          const auto value = string();
          if (!value) return false;
          // The thread's request mostly held this same key before: the
          // bytes are copied over it.
          if (out.key.size() == value->size()) {
            std::memcpy(out.key.data(), value->data(), value->size());
          } else {
            out.key.assign(*value);
          }
        } else if (*name == "target" && !target) {
          target = true;
          const auto value = string();
          if (!value) return false;
          out.target.emplace(*value);
        } else if (*name == "inputs" && !inputs) {
          inputs = true;
          if (!read_inputs(out.inputs)) return false;
        } else {
          return false;
        }
      } while (take(','));
      if (!take('}')) return false;
    }
    if (!key) out.key.clear();
    skip_blanks();
    return p_ == end_;
  }

 private:
  // A byte compare the compiler keeps inline: names are short, and each is
  // compared with those before it.
  static bool same_byte(char a, char b) { return a == b; }

  // Beyond this many inputs the reader's indexed check for names given
  // twice beats the search here.
  static constexpr std::size_t MOST_INPUTS = 16;

  void skip_blanks() {
    // Most bytes met here are no blank: one test tells them.
    while (p_ != end_ && static_cast<unsigned char>(*p_) <= ' ' &&
           (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) {
      ++p_;
    }
  }
  bool take(char c) {
    // Commas, colons and closing brackets mostly follow their value at once.
    if (p_ != end_ && *p_ == c) {
      ++p_;
      return true;
    }
    skip_blanks();
    if (p_ == end_ || *p_ != c) return false;
    ++p_;
    return true;
  }
  bool at(char c) {
    skip_blanks();
    return p_ != end_ && *p_ == c;
  }

  std::optional<std::string_view> string() {
    if (!take('"')) return std::nullopt;
    const char* const start = p_;
    bool non_ascii = false;
    const char* const stop = plain_run_end(start, end_, non_ascii);
    if (stop == end_ || *stop != '"' || non_ascii) return std::nullopt;
    p_ = stop + 1;
    return std::string_view(start, static_cast<std::size_t>(stop - start));
  }

  // The text of the JSON number at p_, with p_ after it.
  std::optional<std::string_view> number() {
    skip_blanks();
    const char* const start = p_;
    auto digits = [&] {
      const char* const first = p_;
      while (p_ != end_ && static_cast<unsigned>(*p_ - '0') < 10) ++p_;
      return p_ != first;
    };
    if (p_ != end_ && *p_ == '-') ++p_;
    if (p_ == end_) return std::nullopt;
    if (*p_ == '0') {
      ++p_;
    } else if (!digits()) {
      return std::nullopt;
    }
    if (p_ != end_ && *p_ == '.') {
      ++p_;
      if (!digits()) return std::nullopt;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (!digits()) return std::nullopt;
    }
    return std::string_view(start, static_cast<std::size_t>(p_ - start));
  }

  // An array of numbers into the empty array `out`, its items made at once:
  // numbers hold no ',' or ']'.
  bool number_array(Json& out) {
    std::vector<Json>& items = out.items();
    if (take(']')) return true;
    const char* const close = std::find(p_, end_, ']');
    items.reserve(static_cast<std::size_t>(std::count(p_, close, ',')) + 1);
    do {
      const auto text = number();
      if (!text) return false;
      items.emplace_back().assign_number(*text);
    } while (take(','));
    return take(']');
  }

  bool read_inputs(InputList& list) {
    if (!take('{')) return false;
    if (take('}')) return true;
    do {
      const auto name = string();
      if (!name || !take(':') || list.size() == MOST_INPUTS) return false;
      // The reader keeps a name's later value in the place of its first.
      for (const auto& [known, value] : list) {
        if (known.size() == name->size() && std::equal(name->begin(), name->end(), known.begin(), same_byte)) {
          return false;
        }
      }
      if (at('"')) {
        const auto text = string();
        if (!text) return false;
        add_input_made(list, *name, [&] { return InputValue::text(std::string(*text)); });
      } else if (take('[')) {
        Json array = Json::array();
        if (!number_array(array)) return false;
        add_input_made(list, *name, [&] { return InputValue::json(std::move(array)); });
      } else {
        const auto text = number();
        if (!text) return false;
        add_input_made(list, *name, [&] { return number_input_value(*text); });
      }
    } while (take(','));
    return take('}');
  }

  const char* p_;
  const char* const end_;
};

}  // namespace

bool read_plain_solve_request_into(std::string_view text, SolveRequest& out) {
  // The key is written over, or cleared when the request has none.
  out.inputs.clear();
  out.target.reset();
  return PlainRequestReader(text).read(out);
}

InputValue input_value_from_json(const Json& value) { return input_value_of(value); }

void read_solve_request_into(const Json& request, SolveRequest& out) { read_request_into(request, out); }
void read_solve_request_into(const JsonView& request, SolveRequest& out) { read_request_into(request, out); }

SolveRequest read_solve_request(const Json& request) {
  SolveRequest out;
  read_solve_request_into(request, out);
  return out;
}

}  // namespace qv
