#pragma once

// Helpers of the structured fuzz targets: they mutate a request as a JSON
// value rather than as bytes, so most mutants stay well-formed requests.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "qv/base/json.hpp"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

namespace fuzz {

class Rng {
 public:
  explicit Rng(unsigned seed) : engine_(seed) {}
  // A number in [0, n); n > 0.
  std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(engine_); }
  bool one_in(std::size_t n) { return below(n) == 0; }
  template <class T>
  const T& pick(const std::vector<T>& items) {
    return items[below(items.size())];
  }

 private:
  std::minstd_rand engine_;
};

// Shortest text of a double that reads back the same.
inline std::string number_text(double x) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// A JSON number, or a text for what JSON cannot hold (inf, nan).
inline qv::Json number_value(double x) {
  const std::string text = number_text(x);
  if (qv::Json::is_number_text(text)) return qv::Json::number(text);
  return qv::Json(text);
}

inline double scale_factor(Rng& rng) {
  static const std::vector<double> FACTORS = {-1.0, 0.0, 1e-12, 1e-3, 0.5, 0.999999, 1.000001, 2.0,
                                              10.0, 1e3,  1e9,   1e300, -1e-300, 3.0, 0.1};
  return rng.pick(FACTORS);
}

// A text mutated by libFuzzer's byte mutations.
inline std::string mutate_bytes(const std::string& text, std::size_t max_size = 256) {
  std::string buffer = text;
  buffer.resize(std::max(max_size, text.size() + 16));
  const std::size_t n = LLVMFuzzerMutate(reinterpret_cast<uint8_t*>(buffer.data()), text.size(), buffer.size());
  buffer.resize(n);
  return buffer;
}

// Writes `value` over the input when it fits; the size of the result.
inline std::size_t write_back(const qv::Json& value, uint8_t* data, std::size_t size, std::size_t max_size) {
  const std::string text = qv::json_write(value);
  if (text.size() > max_size) return size;
  std::memcpy(data, text.data(), text.size());
  return text.size();
}

// The places in a JSON tree: every value, the root first.
inline void collect_nodes(qv::Json& value, std::vector<qv::Json*>& out) {
  out.push_back(&value);
  if (value.is_array()) {
    for (qv::Json& item : value.items()) collect_nodes(item, out);
  } else if (value.is_object()) {
    for (auto& member : value.members()) collect_nodes(member.second, out);
  }
}

}  // namespace fuzz
