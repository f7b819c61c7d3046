#include <cassert>
#include <string>
#include <utility>
#include <vector>

#include "qv/base/json.hpp"

#include "base/small_copy.hpp"

namespace qv {

// Growing vectors of values must move them, not copy whole subtrees.
static_assert(std::is_nothrow_move_constructible_v<Json> && std::is_nothrow_move_assignable_v<Json>);

namespace {

// Depth to which nested values are copied, compared and freed by plain
// recursion; deeper ones go to an explicit stack.
constexpr unsigned RECURSIVE_DEPTH = 64;

bool has_nested(const Json& value) { return (value.is_array() || value.is_object()) && value.size() > 0; }

// Empties the non-empty arrays and objects inside `value`, so that freeing
// it afterwards is shallow. Those below the recursion depth move to `deeper`.
void empty_nested(Json& value, unsigned depth, std::vector<Json>& deeper) {
  auto empty = [&](Json& child) {
    if (!has_nested(child)) return;
    if (depth == RECURSIVE_DEPTH) {
      deeper.push_back(std::move(child));
      return;
    }
    empty_nested(child, depth + 1, deeper);
    if (child.is_array()) {
      child.items().clear();
    } else {
      child.members().clear();
    }
  };
  if (value.is_array()) {
    for (Json& child : value.items()) empty(child);
  } else {
    for (auto& member : value.members()) empty(member.second);
  }
}

}  // namespace

Json::~Json() {
  if (!has_nested(*this)) return;
  std::vector<Json> deeper;
  empty_nested(*this, 0, deeper);
  while (!deeper.empty()) {
    Json next = std::move(deeper.back());
    deeper.pop_back();
    empty_nested(next, 0, deeper);
  }
}

// Fills the null `to` with a copy of the non-empty array or object `from`.
// Its items are made at their full count first, so the places that those
// below the recursion depth are listed with in `deeper` stay put.
void Json::copy_nested(const Json& from, Json& to, unsigned depth, CopyTargets& deeper) {
  auto copy = [&](const Json& item, Json& target) {
    if (!has_nested(item)) {
      target.data_ = item.data_;
    } else if (depth == RECURSIVE_DEPTH) {
      deeper.emplace_back(&item, &target);
    } else {
      copy_nested(item, target, depth + 1, deeper);
    }
  };
  if (from.is_array()) {
    const std::vector<Json>& source = from.items();
    std::vector<Json>& items = to.data_.emplace<std::vector<Json>>(source.size());
    for (std::size_t i = 0; i < items.size(); ++i) copy(source[i], items[i]);
  } else {
    const Members& source = from.members();
    Members& members = to.data_.emplace<Members>(source.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
      members[i].first = source[i].first;
      copy(source[i].second, members[i].second);
    }
  }
}

Json::Json(const Json& other) {
  if (!has_nested(other)) {
    data_ = other.data_;
    return;
  }
  CopyTargets deeper;
  copy_nested(other, *this, 0, deeper);
  while (!deeper.empty()) {
    const auto [from, to] = deeper.back();
    deeper.pop_back();
    copy_nested(*from, *to, 0, deeper);
  }
}

Json& Json::operator=(const Json& other) {
  // Copied before the old value goes: `other` may live inside it.
  if (this != &other) *this = Json(other);
  return *this;
}

// Whether `a` and `b` are equal, as far as the pairs of non-empty arrays
// and objects below the recursion depth, which are listed in `deeper`.
bool Json::equal_nested(const Json& a, const Json& b, unsigned depth, Pairs& deeper) {
  // A scalar or an empty container is compared whole without recursion.
  if (!has_nested(a)) return a.data_ == b.data_;
  if (a.data_.index() != b.data_.index() || a.size() != b.size()) return false;
  auto same = [&](const Json& x, const Json& y) {
    if (depth == RECURSIVE_DEPTH && has_nested(x)) {
      deeper.emplace_back(&x, &y);
      return true;
    }
    return equal_nested(x, y, depth + 1, deeper);
  };
  if (a.is_array()) {
    const std::vector<Json>& left = a.items();
    const std::vector<Json>& right = b.items();
    for (std::size_t i = 0; i < left.size(); ++i) {
      if (!same(left[i], right[i])) return false;
    }
  } else {
    const Members& left = a.members();
    const Members& right = b.members();
    for (std::size_t i = 0; i < left.size(); ++i) {
      if (left[i].first != right[i].first || !same(left[i].second, right[i].second)) return false;
    }
  }
  return true;
}

Json Json::number(std::string text) {
  assert(is_number_text(text));
  Json out;
  out.data_ = NumberText{std::move(text)};
  return out;
}

void Json::assign_number(std::string_view text) {
  assert(is_number_text(text));
  NumberText* held = std::get_if<NumberText>(&data_);
  if (held == nullptr) {
    // A null frees nothing that `text` could lie in: the number is made in
    // place, not made first and moved in.
    if (is_null()) data_.emplace<NumberText>().text.assign(text);
    else *this = number(std::string(text));
  } else if (held->text.size() == text.size()) {
    copy_bytes(held->text.data(), text.data(), text.size());
  } else {
    held->text.assign(text);
  }
}

Json Json::integer(long long value) { return number(std::to_string(value)); }

Json Json::array() {
  Json out;
  out.data_ = std::vector<Json>();
  return out;
}

Json Json::object() {
  Json out;
  out.data_ = Members();
  return out;
}

bool Json::as_bool() const {
  assert(is_bool());
  return *std::get_if<bool>(&data_);
}

const std::string& Json::number_text() const {
  assert(is_number());
  return std::get_if<NumberText>(&data_)->text;
}

bool Json::is_integer_text() const {
  if (!is_number()) return false;
  return number_text().find_first_of(".eE") == std::string::npos;
}

const std::string& Json::as_string() const {
  assert(is_string());
  return *std::get_if<std::string>(&data_);
}

std::vector<Json>& Json::items() {
  assert(is_array());
  return *std::get_if<std::vector<Json>>(&data_);
}

const std::vector<Json>& Json::items() const {
  assert(is_array());
  return *std::get_if<std::vector<Json>>(&data_);
}

void Json::push_back(Json value) { items().push_back(std::move(value)); }

Json::Members& Json::members() {
  assert(is_object());
  return *std::get_if<Members>(&data_);
}

const Json::Members& Json::members() const {
  assert(is_object());
  return *std::get_if<Members>(&data_);
}

const Json* Json::find(std::string_view key) const {
  const Members* members = std::get_if<Members>(&data_);
  if (members == nullptr) return nullptr;
  for (const auto& [name, value] : *members) {
    if (name == key) return &value;
  }
  return nullptr;
}

Json* Json::find(std::string_view key) { return const_cast<Json*>(std::as_const(*this).find(key)); }

void Json::set(std::string key, Json value) {
  if (Json* existing = find(key)) {
    *existing = std::move(value);
  } else {
    members().emplace_back(std::move(key), std::move(value));
  }
}

std::size_t Json::size() const {
  if (const auto* items = std::get_if<std::vector<Json>>(&data_)) return items->size();
  if (const auto* members = std::get_if<Members>(&data_)) return members->size();
  return 0;
}

bool Json::operator==(const Json& other) const {
  Pairs deeper;
  if (!equal_nested(*this, other, 0, deeper)) return false;
  while (!deeper.empty()) {
    const auto [a, b] = deeper.back();
    deeper.pop_back();
    if (!equal_nested(*a, *b, 0, deeper)) return false;
  }
  return true;
}

bool Json::is_number_text(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto digit = [&](std::size_t k) { return k < n && text[k] >= '0' && text[k] <= '9'; };
  if (i < n && text[i] == '-') ++i;
  if (!digit(i)) return false;
  if (text[i] == '0') {
    ++i;
  } else {
    while (digit(i)) ++i;
  }
  if (i < n && text[i] == '.') {
    ++i;
    if (!digit(i)) return false;
    while (digit(i)) ++i;
  }
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    if (!digit(i)) return false;
    while (digit(i)) ++i;
  }
  return i == n;
}

std::string JsonError::text() const {
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

}  // namespace qv
