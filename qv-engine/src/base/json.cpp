#include "qv/base/json.hpp"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>
#include <iterator>
#include <optional>

#include "base/small_copy.hpp"
#include "qv/base/unicode.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#include <immintrin.h>
#endif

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

namespace {

constexpr std::uint64_t HIGH_BITS = 0x8080808080808080u;

// Whether one of the eight bytes of `word` is '"', '\\' or a control byte:
// a byte a string's text cannot hold as it stands.
inline bool has_string_stop(std::uint64_t word) {
  constexpr std::uint64_t ONES = 0x0101010101010101u;
  const std::uint64_t quote = word ^ (ONES * '"'), backslash = word ^ (ONES * '\\');
  const std::uint64_t stops =
      ((quote - ONES) & ~quote) | ((backslash - ONES) & ~backslash) | ((word - ONES * 0x20) & ~word);
  return (stops & HIGH_BITS) != 0;
}

#if defined(__SSE2__)
// All ones in each of the 16 bytes that has_string_stop looks for.
inline __m128i string_stops(__m128i bytes) {
  const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), control = _mm_set1_epi8(0x1F);
  // A byte is a control byte when min(byte, 0x1F) is the byte itself.
  return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                      _mm_cmpeq_epi8(_mm_min_epu8(bytes, control), bytes));
}
#endif

inline std::uint64_t load8(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

inline std::uint64_t load4(const char* p) {
  std::uint32_t word;
  std::memcpy(&word, p, 4);
  return word;
}

// Whether one of the n bytes at `p` is one has_string_stop looks for. Short
// texts are read as two words that overlap, so no byte is looked at alone.
inline bool has_escape(const char* p, std::size_t n) {
#if defined(__SSE2__)
  if (n >= 16) {
    auto stops = [](const char* at) {
      return _mm_movemask_epi8(string_stops(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)))) != 0;
    };
    const char* const last = p + n - 16;
    for (; p < last; p += 16) {
      if (stops(p)) return true;
    }
    return stops(last);
  }
#endif
  if (n >= 8) {
    const char* const last = p + n - 8;
    for (; p < last; p += 8) {
      if (has_string_stop(load8(p))) return true;
    }
    return has_string_stop(load8(last));
  }
  std::uint64_t word;
  if (n >= 4) {
    word = load4(p) | load4(p + n - 4) << 32;
  } else {
    // Pad with a byte that needs no escape.
    word = 0x2020202020202020u;
    if (n > 0) word = (word << 24) | static_cast<std::uint64_t>(static_cast<unsigned char>(p[0])) |
                      static_cast<std::uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8 |
                      static_cast<std::uint64_t>(static_cast<unsigned char>(p[n - 1])) << 16;
  }
  return has_string_stop(word);
}

// memcpy, with short texts (most keys and texts of a solution) copied
// without a call.
inline void copy_bytes(char* to, const char* from, std::size_t n) {
  if (n > 24) std::memcpy(to, from, n);
  else copy_small(to, from, n);
}

// Objects larger than this get a hash index of their keys while they are
// read, so duplicate checks stay linear in the document size.
constexpr std::size_t INDEXED_OBJECT_SIZE = 16;

// The keys of one large object being read, as positions in the reader's key
// stack (positions stay valid while that stack grows, where views of its
// short strings would not), in an open-addressing table kept at most half
// full.
template <class Key>
class KeyIndex {
 public:
  explicit KeyIndex(const std::vector<Key>& keys) : keys_(&keys), slots_(64, EMPTY) {}

  void add(std::size_t position) {
    if (2 * (count_ + 1) > slots_.size()) {
      std::vector<std::size_t> old(2 * slots_.size(), EMPTY);
      old.swap(slots_);
      for (std::size_t kept : old) {
        if (kept != EMPTY) place(kept);
      }
    }
    place(position);
    ++count_;
  }

  std::optional<std::size_t> find(std::string_view key) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash(key) & mask; slots_[i] != EMPTY; i = (i + 1) & mask) {
      if (std::string_view((*keys_)[slots_[i]]) == key) return slots_[i];
    }
    return std::nullopt;
  }

 private:
  static constexpr std::size_t EMPTY = static_cast<std::size_t>(-1);
  static std::size_t hash(std::string_view key) { return std::hash<std::string_view>{}(key); }

  void place(std::size_t position) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash((*keys_)[position]) & mask;
    while (slots_[i] != EMPTY) i = (i + 1) & mask;
    slots_[i] = position;
  }

  const std::vector<Key>* keys_;
  std::vector<std::size_t> slots_;  // a power of two of them
  std::size_t count_ = 0;
};

// The end of the run from `p` that a string holds as it stands: the first
// '"', '\' or control byte, or `end`. Sets `non_ascii` when the run has a
// byte above 0x7F. Sixteen bytes at a time where SSE2 is there.
inline const char* plain_run_end(const char* p, const char* end, bool& non_ascii) {
  unsigned high = 0;
#if defined(__SSE2__)
  while (end - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto stop_mask = static_cast<unsigned>(_mm_movemask_epi8(string_stops(bytes)));
    const auto high_mask = static_cast<unsigned>(_mm_movemask_epi8(bytes));
    if (stop_mask != 0) {
      const int stop = __builtin_ctz(stop_mask);
      non_ascii = high != 0 || (high_mask & ((1u << stop) - 1)) != 0;
      return p + stop;
    }
    high |= high_mask;
    p += 16;
  }
#endif
  for (; p != end; ++p) {
    const auto b = static_cast<unsigned char>(*p);
    if (b == '"' || b == '\\' || b < 0x20) break;
    high |= b & 0x80u;
  }
  non_ascii = high != 0;
  return p;
}

// Keys mostly differ in length or first byte: those are tested before the
// bytes are compared.
inline bool same_text(std::string_view a, std::string_view b) {
  return a.size() == b.size() && (a.empty() || (a[0] == b[0] && a == b));
}

// Bit i of each mask is set where byte i of the 64 at `p` is that mask's
// byte, found in one pass over them.
struct BlockMasks {
  std::uint64_t quotes = 0;
  std::uint64_t backslashes = 0;
  std::uint64_t opens = 0;   // '[' or '{'
  std::uint64_t closes = 0;  // ']' or '}'
};

inline BlockMasks block_masks(const char* p) {
  BlockMasks masks;
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), open = _mm_set1_epi8('{'),
                close = _mm_set1_epi8('}'), bit_5 = _mm_set1_epi8(0x20);
  for (int k = 0; k < 4; ++k) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    // '[' and '{' differ only in bit 5, as do ']' and '}', and no other
    // byte becomes one of them with that bit set.
    const __m128i folded = _mm_or_si128(bytes, bit_5);
    auto bits = [k](__m128i found) {
      return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(found))) << (16 * k);
    };
    masks.quotes |= bits(_mm_cmpeq_epi8(bytes, quote));
    masks.backslashes |= bits(_mm_cmpeq_epi8(bytes, backslash));
    masks.opens |= bits(_mm_cmpeq_epi8(folded, open));
    masks.closes |= bits(_mm_cmpeq_epi8(folded, close));
  }
#else
  for (int k = 0; k < 64; ++k) {
    const char c = p[k];
    const std::uint64_t bit = std::uint64_t{1} << k;
    if (c == '"') masks.quotes |= bit;
    if (c == '\\') masks.backslashes |= bit;
    if (c == '[' || c == '{') masks.opens |= bit;
    if (c == ']' || c == '}') masks.closes |= bit;
  }
#endif
  return masks;
}

// The number of bits set in `x`; without a popcnt instruction in the
// baseline, the library call would cost more than this.
inline int bit_count(std::uint64_t x) {
#if defined(__POPCNT__)
  return __builtin_popcountll(x);
#else
  x -= (x >> 1) & 0x5555555555555555u;
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<int>((x * 0x0101010101010101u) >> 56);
#endif
}

// Bit i set where an odd number of the bits 0..i of `x` are set.
inline std::uint64_t prefix_xor(std::uint64_t x) {
  for (int shift = 1; shift < 64; shift *= 2) x ^= x << shift;
  return x;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define QV_JSON_WIDE_SKIP 1
// The same with the instructions that most x86-64 processors have beyond
// the baseline: 32 bytes per compare, a carry-less multiply for prefix_xor
// and popcnt.
[[gnu::target("avx2")]] inline BlockMasks block_masks_wide(const char* p) {
  const __m256i quote = _mm256_set1_epi8('"'), backslash = _mm256_set1_epi8('\\'), open = _mm256_set1_epi8('{'),
                close = _mm256_set1_epi8('}'), bit_5 = _mm256_set1_epi8(0x20);
  BlockMasks masks;
  for (int k = 0; k < 2; ++k) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * k));
    const __m256i folded = _mm256_or_si256(bytes, bit_5);
    const int shift = 32 * k;
    masks.quotes |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, quote)))} << shift;
    masks.backslashes |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, backslash)))}
                         << shift;
    masks.opens |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(folded, open)))} << shift;
    masks.closes |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(folded, close)))} << shift;
  }
  return masks;
}

[[gnu::target("pclmul")]] inline std::uint64_t prefix_xor_wide(std::uint64_t x) {
  const __m128i product = _mm_clmulepi64_si128(_mm_set_epi64x(0, static_cast<long long>(x)), _mm_set1_epi8(-1), 0);
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(product));
}

[[gnu::target("popcnt")]] inline int bit_count_wide(std::uint64_t x) { return __builtin_popcountll(x); }
#endif

// The end of the array or object that starts at `start`, found by matching
// brackets outside strings, 64 bytes at a time; nothing else is checked, so
// this is only for text known to be valid. Returns `end` when it does not close.
template <bool WIDE>
[[gnu::always_inline]] inline const char* skip_container_in(const char* start, const char* end) {
  std::ptrdiff_t depth = 0;
  bool in_string = false;  // at the start of the block
  bool escaped = false;    // the block starts with an escaped byte
  char block[64];
  for (const char* p = start; p < end; p += 64) {
    const char* bytes = p;
    const std::size_t length = std::min<std::size_t>(64, static_cast<std::size_t>(end - p));
    if (length < 64) {
      std::memset(block, ' ', sizeof block);
      std::memcpy(block, p, length);
      bytes = block;
    }
    BlockMasks masks;
    std::uint64_t inside = 0;
#if QV_JSON_WIDE_SKIP
    if constexpr (WIDE) {
      masks = block_masks_wide(bytes);
      inside = prefix_xor_wide(masks.quotes);
    }
#endif
    if constexpr (!WIDE) {
      masks = block_masks(bytes);
      inside = prefix_xor(masks.quotes);
    }
    if (!escaped && masks.backslashes == 0) {
      // Bytes inside strings: between an opening quote (counted) and its
      // closing one (not counted).
      if (in_string) inside = ~inside;
      const std::uint64_t opens = masks.opens & ~inside;
      const std::uint64_t closes = masks.closes & ~inside;
      in_string = (inside >> 63) != 0;
      // Depth cannot come back to zero in a block with fewer closing
      // brackets than the open ones: count them all at once.
      int closing = 0, opening = 0;
#if QV_JSON_WIDE_SKIP
      if constexpr (WIDE) {
        closing = bit_count_wide(closes);
        opening = bit_count_wide(opens);
      }
#endif
      if constexpr (!WIDE) {
        closing = bit_count(closes);
        opening = bit_count(opens);
      }
      if (depth > closing) {
        depth += opening - closing;
        continue;
      }
      for (std::uint64_t brackets = opens | closes; brackets != 0; brackets &= brackets - 1) {
        const int at = __builtin_ctzll(brackets);
        depth += (opens >> at) & 1 ? 1 : -1;
        if (depth == 0) return p + at + 1;
      }
      continue;
    }
    // A block with escapes goes byte by byte.
    for (std::size_t i = 0; i < length; ++i) {
      const char c = bytes[i];
      if (escaped) {
        escaped = false;
      } else if (in_string) {
        if (c == '\\') escaped = true;
        if (c == '"') in_string = false;
      } else if (c == '"') {
        in_string = true;
      } else if (c == '[' || c == '{') {
        ++depth;
      } else if ((c == ']' || c == '}') && --depth == 0) {
        return p + i + 1;
      }
    }
  }
  return end;
}

#if QV_JSON_WIDE_SKIP
[[gnu::target("avx2,pclmul,popcnt")]] const char* skip_container_wide(const char* start, const char* end) {
  return skip_container_in<true>(start, end);
}
#endif

#if QV_JSON_WIDE_SKIP
// Asked of the processor once, when first needed. __builtin_cpu_supports
// would link in the compiler's start-up probe, which every process then
// pays, at a dozen trapped cpuid calls in a virtual machine.
bool wide_skip_available() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0) return false;
  if ((c & bit_OSXSAVE) == 0 || (c & bit_AVX) == 0 || (c & bit_PCLMUL) == 0 || (c & bit_POPCNT) == 0) return false;
  // The system saves the 256-bit registers (XCR0 bits 1 and 2).
  unsigned low = 0, high = 0;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  if ((low & 6) != 6) return false;
  if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return false;
  return (b & bit_AVX2) != 0;
}
#endif

const char* skip_container(const char* start, const char* end) {
#if QV_JSON_WIDE_SKIP
  static const bool wide = wide_skip_available();
  if (wide) return skip_container_wide(start, end);
#endif
  return skip_container_in<false>(start, end);
}

// A string as read: a view of the text where it has no escapes, else the
// decoded text in `buffer`.
struct StringRead {
  // The view in two words, each stored and loaded on its own: a view
  // copied whole is loaded as one 16-byte word just after two 8-byte
  // stores, which the processor cannot forward and stalls on.
  const char* data = nullptr;
  std::size_t size = 0;
  bool decoded = false;
  std::string buffer;

  std::string_view view() const { return {data, size}; }
  void set_view(std::string_view text) {
    data = text.data();
    size = text.size();
  }
};

// Builds Json values for json_read.
struct TreeSink {
  using Value = Json;
  using Key = std::string;

  static std::string text(StringRead& s) { return s.decoded ? std::move(s.buffer) : std::string(s.view()); }
  void string(std::vector<Json>& values, StringRead& s) { values.emplace_back(text(s)); }
  void key(std::vector<std::string>& keys, StringRead& s) { keys.push_back(text(s)); }
  void number(std::vector<Json>& values, std::string_view text) { values.push_back(Json::number(std::string(text))); }
  void boolean(std::vector<Json>& values, bool value) { values.emplace_back(value); }
  void null(std::vector<Json>& values) { values.emplace_back(); }
  void empty(std::vector<Json>& values, bool array) { values.push_back(array ? Json::array() : Json::object()); }
  void defer(Value&, std::string_view) {}

  // Replace values[first..] with the array or object holding them.
  void array(std::vector<Json>& values, std::size_t first) {
    Json out = Json::array();
    std::vector<Json>& items = out.items();
    items.reserve(values.size() - first);
    std::move(values.begin() + static_cast<std::ptrdiff_t>(first), values.end(), std::back_inserter(items));
    replace(values, first, std::move(out));
  }
  void object(std::vector<Json>& values, std::size_t first, std::vector<std::string>& keys, std::size_t first_key) {
    Json out = Json::object();
    Json::Members& members = out.members();
    members.reserve(values.size() - first);
    for (std::size_t v = first, k = first_key; v < values.size(); ++v, ++k) {
      members.emplace_back(std::move(keys[k]), std::move(values[v]));
    }
    replace(values, first, std::move(out));
  }
  static void replace(std::vector<Json>& values, std::size_t first, Json container) {
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(first), values.end());
    values.push_back(std::move(container));
  }
};

}  // namespace

struct JsonDocumentStorage {
  std::vector<JsonView> nodes;
  std::vector<std::string_view> keys;
  // Strings that had escapes, each in a place of its own that stays put:
  // nothing is allocated here for a document without escapes.
  std::vector<std::unique_ptr<std::string>> decoded;

  void clear() {
    nodes.clear();
    keys.clear();
    decoded.clear();
  }
};

// Builds the views of a JsonDocument: the items of each container are copied
// to the end of the node table when it closes, its keys to the key table.
struct JsonViewBuilder {
  using Value = JsonView;
  using Key = std::string_view;

  JsonDocumentStorage* storage;

  std::string_view text(StringRead& s) {
    if (!s.decoded) [[likely]] return s.view();
    return keep_decoded(s);
  }
  [[gnu::noinline]] std::string_view keep_decoded(StringRead& s) {
    return *storage->decoded.emplace_back(std::make_unique<std::string>(std::move(s.buffer)));
  }
  // Scalars are pushed and then filled in place. A view made first and then
  // pushed is stored piece by piece on the call stack and copied 16 bytes at
  // a time, a load the processor cannot forward from those stores and
  // stalls on; the same goes for a key.
  JsonView& push(std::vector<JsonView>& values, Json::Type type) {
    JsonView& view = values.emplace_back();
    view.storage_ = storage;
    view.type_ = static_cast<std::uint8_t>(type);
    return view;
  }
  void string(std::vector<JsonView>& values, StringRead& s) {
    const std::string_view value = text(s);
    push(values, Json::Type::String).text_ = value;
  }
  void key(std::vector<std::string_view>& keys, StringRead& s) {
    if (!s.decoded) [[likely]] {
      keys.emplace_back(s.data, s.size);
    } else {
      keys.push_back(keep_decoded(s));
    }
  }
  void number(std::vector<JsonView>& values, std::string_view text) { push(values, Json::Type::Number).text_ = text; }
  void boolean(std::vector<JsonView>& values, bool value) { push(values, Json::Type::Bool).flag_ = value; }
  void null(std::vector<JsonView>& values) { push(values, Json::Type::Null); }
  void empty(std::vector<JsonView>& values, bool array) { push(values, array ? Json::Type::Array : Json::Type::Object); }
  void defer(Value& value, std::string_view text) {
    value.flag_ = true;
    value.text_ = text;
  }

  // Replaces values[first..] with the array or object holding them.
  JsonView& close(std::vector<JsonView>& values, std::size_t first, Json::Type type) {
    const auto first_node = static_cast<std::uint32_t>(storage->nodes.size());
    const auto count = static_cast<std::uint32_t>(values.size() - first);
    storage->nodes.insert(storage->nodes.end(), values.begin() + static_cast<std::ptrdiff_t>(first), values.end());
    values.resize(first);
    JsonView& view = push(values, type);
    view.first_ = first_node;
    view.count_ = count;
    return view;
  }
  void array(std::vector<JsonView>& values, std::size_t first) { close(values, first, Json::Type::Array); }
  void object(std::vector<JsonView>& values, std::size_t first, std::vector<std::string_view>& keys,
              std::size_t first_key) {
    close(values, first, Json::Type::Object).first_key_ = static_cast<std::uint32_t>(storage->keys.size());
    storage->keys.insert(storage->keys.end(), keys.begin() + static_cast<std::ptrdiff_t>(first_key), keys.end());
  }
};

namespace {

// Reads without recursion. Finished values wait on one stack and the keys of
// open objects on another; a closing bracket hands its container's values to
// the sink, which builds the container at its exact size. Values inside a
// deferred member are checked the same way but not built.
template <class Sink>
class Reader {
 public:
  using Value = typename Sink::Value;
  using Key = typename Sink::Key;

  // The stacks come from the thread's spare ones, so that reading many
  // small documents allocates nothing for them; a read from inside a read
  // finds the spare taken and starts its own.
  Reader(std::string_view text, const JsonReadOptions& options, Sink sink)
      : text_(text), options_(options), sink_(std::move(sink)) {
    Scratch& spare = spare_scratch();
    stack_.swap(spare.stack);
    values_.swap(spare.values);
    keys_.swap(spare.keys);
    if (stack_.capacity() == 0) {
      stack_.reserve(16);
      values_.reserve(64);
      keys_.reserve(64);
    }
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // Gives the stacks back empty; those grown by a large document are freed.
  ~Reader() {
    constexpr std::size_t KEPT = 4096;
    if (values_.capacity() > KEPT || keys_.capacity() > KEPT || stack_.capacity() > KEPT) return;
    stack_.clear();
    values_.clear();
    keys_.clear();
    // Whatever the spare holds now (a read from inside this one gave it
    // back) is freed with this reader.
    Scratch& spare = spare_scratch();
    stack_.swap(spare.stack);
    values_.swap(spare.values);
    keys_.swap(spare.keys);
  }

  // The top-level object's members named in `deferred` are only checked,
  // or only matched bracket for bracket when not `check_deferred`.
  Result<Value, JsonError> read(std::span<const std::string_view> deferred = {}, bool check_deferred = true);

 private:
  // An array or object being read: its values are values_[first..] and an
  // object's keys keys_[first_key..] (kept where values are built or
  // duplicates refused). For an object, `slot` is the member that the value
  // being read replaces, if any.
  struct Frame {
    bool is_array = true;
    bool build = true;        // the container itself
    bool build_value = true;  // the value being read in it
    bool keep_keys = true;
    std::size_t first = 0;
    std::size_t first_key = 0;
    std::size_t slot = NO_SLOT;
    std::unique_ptr<KeyIndex<Key>> index;
  };
  static constexpr std::size_t NO_SLOT = static_cast<std::size_t>(-1);

  struct Scratch {
    std::vector<Frame> stack;
    std::vector<Value> values;
    std::vector<Key> keys;
  };
  static Scratch& spare_scratch() {
    static thread_local Scratch spare;
    return spare;
  }

  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return text_[pos_]; }
  [[gnu::always_inline]] void skip_white_space() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      // Most bytes met here are no blank: one test tells them.
      if (static_cast<unsigned char>(c) > ' ' || (c != ' ' && c != '\t' && c != '\n' && c != '\r')) break;
      ++pos_;
    }
  }
  // Whether values read now are members of the top-level object and some
  // are deferred; asked about every value, so kept as the stack changes.
  bool at_member_level() const { return member_level_; }
  void stack_changed() { member_level_ = !deferred_.empty() && stack_.size() == 1 && !stack_.front().is_array; }

  JsonError error_at(std::size_t pos, std::string message) const;
  JsonError error(std::string message) const { return error_at(pos_, std::move(message)); }

  std::optional<JsonError> read_value();
  std::optional<JsonError> read_scalar(bool build);
  // Reads the string at pos_; only checks it when `out` is null.
  std::optional<JsonError> read_string(StringRead* out);
  // The same for any string: escapes, non-ASCII text, errors.
  [[gnu::noinline]] std::optional<JsonError> read_any_string(StringRead* out);
  std::optional<JsonError> read_number(bool build);
  std::optional<JsonError> read_hex4(unsigned& out);
  // Reads `"key" :` for the frame and finds the member it names.
  std::optional<JsonError> read_key(Frame& frame);

  std::string_view text_;
  const JsonReadOptions& options_;
  Sink sink_;
  std::size_t pos_ = 0;
  std::vector<Frame> stack_;
  std::vector<Value> values_;
  std::vector<Key> keys_;
  StringRead string_;

  std::span<const std::string_view> deferred_;
  bool check_deferred_ = true;
  std::size_t member_start_ = 0;
  bool member_level_ = false;
};

template <class Sink>
JsonError Reader<Sink>::error_at(std::size_t pos, std::string message) const {
  pos = std::min(pos, text_.size());
  std::size_t line = 1, line_start = 0;
  for (std::size_t i = 0; i < pos; ++i) {
    if (text_[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  return JsonError{std::move(message), line, utf8_length(text_.substr(line_start, pos - line_start)) + 1};
}

template <class Sink>
Result<typename Sink::Value, JsonError> Reader<Sink>::read(std::span<const std::string_view> deferred,
                                                           bool check_deferred) {
  deferred_ = deferred;
  check_deferred_ = check_deferred;
  if (auto err = read_value()) return *err;
  return std::move(values_.back());
}

template <class Sink>
std::optional<JsonError> Reader<Sink>::read_value() {
  bool build = true;
  for (;;) {
    // Read a value, or open a container and read its first value.
    skip_white_space();
    if (at_end()) return error("unexpected end of input");
    if (at_member_level()) member_start_ = pos_;
    const char c = peek();
    if (!build && !check_deferred_ && at_member_level() && (c == '[' || c == '{')) {
      const char* const value_end = skip_container(text_.data() + pos_, text_.data() + text_.size());
      pos_ = static_cast<std::size_t>(value_end - text_.data());
    } else if (c == '[' || c == '{') {
      if (stack_.size() + 1 >= options_.max_depth) {
        return error("nested too deeply (limit " + std::to_string(options_.max_depth) + " levels)");
      }
      ++pos_;
      skip_white_space();
      const char close = c == '[' ? ']' : '}';
      if (!at_end() && peek() == close) {
        ++pos_;
        if (build) sink_.empty(values_, c == '[');
      } else {
        Frame& frame = stack_.emplace_back();
        frame.is_array = c == '[';
        frame.build = build;
        frame.build_value = build;
        frame.keep_keys = build || options_.reject_duplicate_keys;
        frame.first = values_.size();
        frame.first_key = keys_.size();
        stack_changed();
        if (c == '{') {
          if (auto err = read_key(frame)) return err;
        }
        build = frame.build_value;
        continue;
      }
    } else if (auto err = read_scalar(build)) {
      return err;
    }

    // Hand the value to the enclosing containers, closing those that end.
    for (;;) {
      if (stack_.empty()) {
        skip_white_space();
        if (!at_end()) return error("unexpected text after the value");
        return std::nullopt;
      }
      Frame& top = stack_.back();
      if (top.build_value && top.slot != NO_SLOT) {
        values_[top.first + top.slot] = std::move(values_.back());
        values_.pop_back();
      }
      if (at_member_level() && !top.build_value) {
        const std::size_t member = top.slot != NO_SLOT ? top.slot : values_.size() - 1 - top.first;
        sink_.defer(values_[top.first + member], text_.substr(member_start_, pos_ - member_start_));
      }
      skip_white_space();
      if (at_end()) return error("unexpected end of input");
      const char next = peek();
      if (next == ',') {
        ++pos_;
        skip_white_space();
        if (!at_end() && peek() == (top.is_array ? ']' : '}')) return error("trailing comma");
        if (!top.is_array) {
          if (auto err = read_key(top)) return err;
        }
        build = top.build_value;
        break;
      }
      if (next != (top.is_array ? ']' : '}')) {
        return error(top.is_array ? "expected ',' or ']'" : "expected ',' or '}'");
      }
      ++pos_;
      if (top.build) {
        if (top.is_array) {
          sink_.array(values_, top.first);
        } else {
          sink_.object(values_, top.first, keys_, top.first_key);
        }
      }
      if (top.keep_keys && !top.is_array) keys_.resize(top.first_key);
      stack_.pop_back();
      stack_changed();
    }
  }
}

template <class Sink>
std::optional<JsonError> Reader<Sink>::read_key(Frame& frame) {
  skip_white_space();
  if (at_end()) return error("unexpected end of input");
  if (peek() != '"') return error("expected a string key");
  const std::size_t key_pos = pos_;
  if (auto err = read_string(frame.keep_keys ? &string_ : nullptr)) return err;
  skip_white_space();
  if (at_end()) return error("unexpected end of input");
  if (peek() != ':') return error("expected ':'");
  ++pos_;
  if (!frame.keep_keys) return std::nullopt;

  const std::string_view key = string_.decoded ? std::string_view(string_.buffer) : string_.view();
  frame.slot = NO_SLOT;
  if (options_.keys_unique && !options_.reject_duplicate_keys) {
    // Nothing to find.
  } else if (frame.index) {
    if (auto found = frame.index->find(key)) frame.slot = *found - frame.first_key;
  } else {
    for (std::size_t i = frame.first_key; i < keys_.size(); ++i) {
      if (same_text(keys_[i], key)) {
        frame.slot = i - frame.first_key;
        break;
      }
    }
  }
  if (at_member_level() && &frame == &stack_.front()) {
    frame.build_value = std::find(deferred_.begin(), deferred_.end(), key) == deferred_.end();
    // A deferred member keeps its place among the values.
    if (!frame.build_value && frame.slot == NO_SLOT) sink_.null(values_);
  }
  if (frame.slot != NO_SLOT) {
    if (options_.reject_duplicate_keys) return error_at(key_pos, "duplicate key \"" + std::string(key) + "\"");
    return std::nullopt;
  }
  sink_.key(keys_, string_);
  const std::size_t position = keys_.size() - 1;
  if (options_.keys_unique && !options_.reject_duplicate_keys) {
    // No index to keep.
  } else if (frame.index) {
    frame.index->add(position);
  } else if (position - frame.first_key >= INDEXED_OBJECT_SIZE) {
    frame.index = std::make_unique<KeyIndex<Key>>(keys_);
    for (std::size_t i = frame.first_key; i <= position; ++i) frame.index->add(i);
  }
  return std::nullopt;
}

template <class Sink>
std::optional<JsonError> Reader<Sink>::read_scalar(bool build) {
  const char c = peek();
  if (c == '"') {
    if (!build) return read_string(nullptr);
    if (auto err = read_string(&string_)) return err;
    sink_.string(values_, string_);
    return std::nullopt;
  }
  if (c == '-' || (c >= '0' && c <= '9')) return read_number(build);
  const std::string_view rest = text_.substr(pos_);
  if (rest.starts_with("true") || rest.starts_with("false")) {
    const bool value = c == 't';
    pos_ += value ? 4 : 5;
    if (build) sink_.boolean(values_, value);
    return std::nullopt;
  }
  if (rest.starts_with("null")) {
    pos_ += 4;
    if (build) sink_.null(values_);
    return std::nullopt;
  }
  return error("expected a value");
}

template <class Sink>
std::optional<JsonError> Reader<Sink>::read_number(bool build) {
  const std::size_t start = pos_;
  auto digit = [&] { return !at_end() && peek() >= '0' && peek() <= '9'; };
  if (peek() == '-') ++pos_;
  if (!digit()) return error("invalid number");
  if (peek() == '0') {
    ++pos_;
    if (digit()) return error("leading zero in a number");
  } else {
    while (digit()) ++pos_;
  }
  if (!at_end() && peek() == '.') {
    ++pos_;
    if (!digit()) return error("invalid number");
    while (digit()) ++pos_;
  }
  if (!at_end() && (peek() == 'e' || peek() == 'E')) {
    ++pos_;
    if (!at_end() && (peek() == '+' || peek() == '-')) ++pos_;
    if (!digit()) return error("invalid number");
    while (digit()) ++pos_;
  }
  if (build) sink_.number(values_, text_.substr(start, pos_ - start));
  return std::nullopt;
}

template <class Sink>
std::optional<JsonError> Reader<Sink>::read_hex4(unsigned& out) {
  out = 0;
  for (int k = 0; k < 4; ++k) {
    if (at_end()) return error("unexpected end of input");
    const char h = peek();
    unsigned v;
    if (h >= '0' && h <= '9') {
      v = static_cast<unsigned>(h - '0');
    } else if (h >= 'a' && h <= 'f') {
      v = static_cast<unsigned>(h - 'a' + 10);
    } else if (h >= 'A' && h <= 'F') {
      v = static_cast<unsigned>(h - 'A' + 10);
    } else {
      return error("invalid \\u escape");
    }
    out = out * 16 + v;
    ++pos_;
  }
  return std::nullopt;
}

template <class Sink>
inline std::optional<JsonError> Reader<Sink>::read_string(StringRead* out) {
  // Most strings are plain ASCII text up to the closing quote: their text
  // as it stands.
  const char* const start = text_.data() + pos_ + 1;
  const char* const end = text_.data() + text_.size();
  bool non_ascii = false;
  const char* const stop = plain_run_end(start, end, non_ascii);
  if (stop == end || *stop != '"' || non_ascii) [[unlikely]] return read_any_string(out);
  if (out) {
    out->decoded = false;
    out->data = start;
    out->size = static_cast<std::size_t>(stop - start);
  }
  pos_ = static_cast<std::size_t>(stop + 1 - text_.data());
  return std::nullopt;
}

template <class Sink>
std::optional<JsonError> Reader<Sink>::read_any_string(StringRead* out) {
  ++pos_;  // the opening quote
  const char* const end = text_.data() + text_.size();
  if (out) {
    out->decoded = false;
    out->buffer.clear();
  }
  for (;;) {
    const char* const run = text_.data() + pos_;
    bool non_ascii = false;
    const char* const p = plain_run_end(run, end, non_ascii);
    const std::string_view text(run, static_cast<std::size_t>(p - run));
    pos_ += text.size();
    if (non_ascii) {
      // '"', '\' and control bytes never sit inside a multi-byte sequence,
      // so the run can be checked on its own.
      const std::size_t valid = utf8_valid_length(text);
      if (valid != text.size()) return error_at(pos_ - text.size() + valid, "invalid UTF-8");
    }
    if (at_end()) return error("unterminated string");
    const char c = peek();
    if (c == '"') {
      ++pos_;
      if (out) {
        // Without escapes the string is its text as it stands.
        if (out->decoded) {
          out->buffer.append(text);
        } else {
          out->set_view(text);
        }
      }
      return std::nullopt;
    }
    if (c != '\\') return error("control character in a string");
    if (out) {
      out->decoded = true;
      out->buffer.append(text);
    }

    const std::size_t escape_pos = pos_;
    ++pos_;
    if (at_end()) return error("unexpected end of input");
    const char e = peek();
    ++pos_;
    char plain = 0;
    switch (e) {
      case '"': plain = '"'; break;
      case '\\': plain = '\\'; break;
      case '/': plain = '/'; break;
      case 'b': plain = '\b'; break;
      case 'f': plain = '\f'; break;
      case 'n': plain = '\n'; break;
      case 'r': plain = '\r'; break;
      case 't': plain = '\t'; break;
      case 'u': {
        unsigned unit = 0;
        if (auto err = read_hex4(unit)) return err;
        char32_t code_point = unit;
        if (unit >= 0xDC00 && unit <= 0xDFFF) return error_at(escape_pos, "lone surrogate");
        if (unit >= 0xD800 && unit <= 0xDBFF) {
          if (text_.substr(pos_, 2) != "\\u") return error_at(escape_pos, "lone surrogate");
          pos_ += 2;
          unsigned low = 0;
          if (auto err = read_hex4(low)) return err;
          if (low < 0xDC00 || low > 0xDFFF) return error_at(escape_pos, "lone surrogate");
          code_point = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        if (out) utf8_append(out->buffer, code_point);
        continue;
      }
      default:
        return error_at(escape_pos, "invalid escape");
    }
    if (out) out->buffer.push_back(plain);
  }
}

}  // namespace

Result<Json, JsonError> json_read(std::string_view text, const JsonReadOptions& options) {
  return Reader<TreeSink>(text, options, TreeSink{}).read();
}

std::span<const JsonView> JsonView::items() const {
  if (!is_array() && !is_object()) return {};
  return {storage_->nodes.data() + first_, count_};
}

std::span<const std::string_view> JsonView::keys() const {
  if (!is_object()) return {};
  return {storage_->keys.data() + first_key_, count_};
}

const JsonView* JsonView::find(std::string_view key) const {
  const auto names = keys();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (same_text(names[i], key)) return &items()[i];
  }
  return nullptr;
}

Json JsonView::to_json() const {
  // Without recursion, as the reader: each container is made at its size
  // first, so the places its items go to stay put. Scalars are built in
  // their place at once; only nested containers wait, on the thread's list,
  // so a list of numbers costs the one allocation of its items.
  thread_local std::vector<std::pair<const JsonView*, Json*>> pending;
  pending.clear();
  // A scalar, or an empty array or object.
  auto leaf = [](const JsonView& view, Json& target) {
    switch (view.type()) {
      case Type::Null: break;
      case Type::Bool: target.data_.emplace<bool>(view.flag_); break;
      // Appended to the empty text: assigning costs more, as does a string
      // made and moved.
      case Type::Number: target.data_.emplace<Json::NumberText>().text.append(view.text_); break;
      case Type::String: target.data_.emplace<std::string>(view.text_); break;
      case Type::Array: target.data_.emplace<std::vector<Json>>(); break;
      case Type::Object: target.data_.emplace<Json::Members>(); break;
    }
  };
  auto nested = [](const JsonView& view) {
    return view.type_ >= static_cast<std::uint8_t>(Type::Array) && view.count_ > 0;
  };
  auto fill = [&](const JsonView& view, Json& target) {
    switch (view.type()) {
      case Type::Null:
      case Type::Bool:
      case Type::Number:
      case Type::String: leaf(view, target); break;
      case Type::Array: {
        std::vector<Json>& items = target.data_.emplace<std::vector<Json>>(view.count_);
        const JsonView* item = view.storage_->nodes.data() + view.first_;
        for (std::size_t i = 0; i < items.size(); ++i) {
          if (nested(item[i])) {
            pending.emplace_back(&item[i], &items[i]);
          } else {
            leaf(item[i], items[i]);
          }
        }
        break;
      }
      case Type::Object: {
        Json::Members& members = target.data_.emplace<Json::Members>(view.count_);
        const JsonView* item = view.storage_->nodes.data() + view.first_;
        const std::string_view* key = view.storage_->keys.data() + view.first_key_;
        for (std::size_t i = 0; i < members.size(); ++i) {
          members[i].first.append(key[i]);
          if (nested(item[i])) {
            pending.emplace_back(&item[i], &members[i].second);
          } else {
            leaf(item[i], members[i].second);
          }
        }
        break;
      }
    }
  };
  Json out;
  fill(*this, out);
  while (!pending.empty()) {
    const auto [view, target] = pending.back();
    pending.pop_back();
    fill(*view, *target);
  }
  return out;
}

std::optional<JsonError> json_read_document_into(JsonDocument& document, std::string_view text,
                                                 std::span<const std::string_view> deferred, bool check_deferred,
                                                 const JsonReadOptions& options) {
  document.root_ = JsonView();
  if (document.storage_ && document.storage_.use_count() == 1) {
    // Whoever held it last has let go; their reads happen before ours.
    std::atomic_thread_fence(std::memory_order_acquire);
    document.storage_->clear();
  } else {
    document.storage_ = std::make_shared<JsonDocumentStorage>();
  }
  JsonDocumentStorage& storage = *document.storage_;
  // A value takes a few bytes of text at least: room for most documents'
  // nodes up front saves copying the table as it grows.
  storage.nodes.reserve(text.size() / 32);
  storage.keys.reserve(text.size() / 64);
  auto root = Reader<JsonViewBuilder>(text, options, JsonViewBuilder{&storage}).read(deferred, check_deferred);
  if (!root.ok()) return std::move(root).error();
  document.root_ = root.value();
  return std::nullopt;
}

std::vector<std::string_view> json_array_item_texts(std::string_view array_text) {
  std::vector<std::string_view> items;
  const char* p = array_text.data();
  const char* const end = p + array_text.size();
  const auto skip_white_space = [&] {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
  };
  skip_white_space();
  if (p == end || *p != '[') return items;
  ++p;
  for (;;) {
    skip_white_space();
    if (p == end || *p == ']') return items;
    const char* const start = p;
    if (*p == '[' || *p == '{') {
      p = skip_container(p, end);
    } else if (*p == '"') {
      for (++p; p < end && *p != '"'; ++p) {
        if (*p == '\\' && p + 1 < end) ++p;
      }
      p = std::min(p + 1, end);
    } else {
      while (p < end && *p != ',' && *p != ']' && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') ++p;
    }
    items.emplace_back(start, static_cast<std::size_t>(p - start));
    skip_white_space();
    if (p < end && *p == ',') ++p;
  }
}

Result<JsonDocument, JsonError> json_read_document(std::string_view text, std::span<const std::string_view> deferred,
                                                   bool check_deferred, const JsonReadOptions& options) {
  JsonDocument document;
  if (auto error = json_read_document_into(document, text, deferred, check_deferred, options)) return std::move(*error);
  return document;
}

namespace {

JsonDocument& spare_document() {
  static thread_local JsonDocument spare;
  return spare;
}

}  // namespace

// The storage changes hands by swapping: no count of its owners changes.
SpareJsonDocument::SpareJsonDocument() { document_.storage_.swap(spare_document().storage_); }

SpareJsonDocument::~SpareJsonDocument() {
  // Its views may outlive their text: none is kept. Whatever the spare holds
  // now (a read from inside this one gave it back) is freed with this one.
  document_.root_ = JsonView();
  document_.storage_.swap(spare_document().storage_);
}

namespace {

// The escape of a byte a JSON string cannot hold as it stands; at most
// six characters.
char* write_escape(unsigned char c, char* p) {
  static constexpr char HEX[] = "0123456789abcdef";
  *p++ = '\\';
  switch (c) {
    case '"': *p++ = '"'; break;
    case '\\': *p++ = '\\'; break;
    case '\b': *p++ = 'b'; break;
    case '\f': *p++ = 'f'; break;
    case '\n': *p++ = 'n'; break;
    case '\r': *p++ = 'r'; break;
    case '\t': *p++ = 't'; break;
    default:
      std::memcpy(p, "u00", 3);
      p[3] = HEX[c >> 4];
      p[4] = HEX[c & 0xF];
      p += 5;
  }
  return p;
}

}  // namespace

void json_write_string(std::string_view text, std::string& out) {
  JsonWriter writer(out, text.size() + 2);
  writer.string(text);
  writer.finish();
}

JsonWriter::JsonWriter(std::string& out, std::size_t expected) : out_(out) {
  const std::size_t used = out_.size();
  out_.resize(used + expected);
  next_ = out_.data() + used;
  end_ = out_.data() + out_.size();
}

void JsonWriter::grow(std::size_t n) {
  const std::size_t used = static_cast<std::size_t>(next_ - out_.data());
  out_.resize(std::max(2 * out_.size(), used + n));
  next_ = out_.data() + used;
  end_ = out_.data() + out_.size();
}

void JsonWriter::finish() {
  out_.resize(static_cast<std::size_t>(next_ - out_.data()));
  end_ = next_ = out_.data() + out_.size();
}

void JsonWriter::raw(std::string_view text) {
  char* p = room(text.size());
  std::memcpy(p, text.data(), text.size());
  advance(p + text.size());
}

void JsonWriter::string(std::string_view text) {
  const char* s = text.data();
  const char* const end = s + text.size();
  // The quotes and the text as it stands; each escape asks for its own room.
  char* p = room(text.size() + 2);
  *p++ = '"';
  if (!has_escape(s, text.size())) {
    // Most strings need no escape: one copy.
    copy_bytes(p, s, text.size());
    p += text.size();
    s = end;
  }
  // Plain bytes are copied as they are scanned, eight at a time where they
  // can be.
  while (s != end) {
    if (end - s >= 8) {
      std::uint64_t word;
      std::memcpy(&word, s, 8);
      if (!has_string_stop(word)) {
        std::memcpy(p, &word, 8);
        s += 8;
        p += 8;
        continue;
      }
    }
    const auto c = static_cast<unsigned char>(*s);
    if (c != '"' && c != '\\' && c >= 0x20) {
      *p++ = *s++;
      continue;
    }
    advance(p);
    p = write_escape(c, room(6 + static_cast<std::size_t>(end - s)));
    ++s;
  }
  *p++ = '"';
  advance(p);
}

namespace {

template <class Value>
void write_value(JsonWriter& writer, const Value& value) {
  switch (value.type()) {
    case Json::Type::Null: writer.raw("null"); break;
    case Json::Type::Bool: writer.raw(value.as_bool() ? "true" : "false"); break;
    case Json::Type::Number: writer.raw(value.number_text()); break;
    case Json::Type::String: writer.string(value.as_string()); break;
    case Json::Type::Array: {
      writer.raw('[');
      bool first = true;
      for (const Value& item : value.items()) {
        if (!first) writer.raw(',');
        first = false;
        write_value(writer, item);
      }
      writer.raw(']');
      break;
    }
    case Json::Type::Object: {
      writer.raw('{');
      bool first = true;
      for_each_member(value, [&](std::string_view key, const Value& item) {
        if (!first) writer.raw(',');
        first = false;
        writer.string(key);
        writer.raw(':');
        write_value(writer, item);
      });
      writer.raw('}');
      break;
    }
  }
}

}  // namespace

void JsonWriter::value(const Json& value) { write_value(*this, value); }
void JsonWriter::value(const JsonView& value) { write_value(*this, value); }

void json_write(const Json& value, std::string& out) {
  JsonWriter writer(out);
  writer.value(value);
  writer.finish();
}

std::string json_write(const Json& value) {
  std::string out;
  json_write(value, out);
  return out;
}

}  // namespace qv
