#include <cassert>
#include <string>
#include <utility>
#include <vector>

#include "qv/base/json.hpp"

namespace qv {

// Growing vectors of values must move them, not copy whole subtrees.
static_assert(std::is_nothrow_move_constructible_v<Json> && std::is_nothrow_move_assignable_v<Json>);

namespace {

// Depth to which nested values are freed by plain recursion; deeper ones go
// to an explicit stack.
constexpr unsigned RECURSIVE_FREE_DEPTH = 64;

bool has_nested(const Json& value) { return (value.is_array() || value.is_object()) && value.size() > 0; }

// Empties the non-empty arrays and objects inside `value`, so that freeing
// it afterwards is shallow. Those below the recursion depth move to `deeper`.
void empty_nested(Json& value, unsigned depth, std::vector<Json>& deeper) {
  auto empty = [&](Json& child) {
    if (!has_nested(child)) return;
    if (depth == RECURSIVE_FREE_DEPTH) {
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

Json Json::number(std::string text) {
  assert(is_number_text(text));
  Json out;
  out.data_ = NumberText{std::move(text)};
  return out;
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

bool Json::operator==(const Json& other) const { return data_ == other.data_; }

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
