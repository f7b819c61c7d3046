#pragma once

// Regular expressions in Python's pattern syntax, run on PCRE2. Patterns are
// translated once and compiled in four anchored forms, cached per thread;
// positions that callers see count code points.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qv/runtime/py_value.hpp"

struct pcre2_real_code_8;

namespace qv {

// An intrusive reference to a shared payload (non-atomic count).
template <class T>
class Ref {
 public:
  Ref() = default;
  explicit Ref(T* p) : p_(p) { if (p_) ++p_->refs; }
  Ref(const Ref& o) : p_(o.p_) { if (p_) ++p_->refs; }
  Ref(Ref&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  Ref& operator=(Ref o) noexcept { std::swap(p_, o.p_); return *this; }
  ~Ref() { if (p_ && --p_->refs == 0) delete p_; }
  T* get() const { return p_; }
  T& operator*() const { return *p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

inline constexpr uint64_t RE_IGNORECASE = 2;
inline constexpr uint64_t RE_MULTILINE = 8;
inline constexpr uint64_t RE_DOTALL = 16;
inline constexpr uint64_t RE_VERBOSE = 64;
inline constexpr uint64_t RE_FLAGS_ALLOWED = 0x5A;

using GroupNames = std::vector<std::pair<std::string, uint64_t>>;

// The payload of the Pattern kind; immutable once built.
class CompiledPattern : public PyObject {
 public:
  enum Form { AS_WRITTEN = 0, START_ANCHORED = 1, BOTH_ANCHORED = 2, END_ANCHORED = 3 };

  CompiledPattern() = default;
  ~CompiledPattern() override;

  std::array<pcre2_real_code_8*, 4> forms{};
  std::array<bool, 4> jit{};  // the form has compiled machine code
  std::string pattern;  // as the caller passed it
  GroupNames group_names;
  uint64_t flags = 0;
  uint64_t group_count = 0;
};

using PatternRef = Ref<CompiledPattern>;

// One capture: byte offsets into the subject, present when the group took part.
struct CaptureSpan {
  uint64_t present = 0;
  uint64_t start = 0;
  uint64_t end = 0;
};
using Captures = std::vector<CaptureSpan>;  // group 0 .. group_count

// The payload of the Match kind; immutable.
class MatchObject : public PyObject {
 public:
  Captures spans;
  GroupNames group_names;
  PyValue subject;  // the searched Str (shared, not copied)
  uint64_t subject_length = 0;

  std::string_view subject_text() const { return subject.payload<StrObject>().text; }
};

Result<PatternRef, PyError> re_compile(std::string_view pattern, uint64_t flags);
Result<std::string, PyError> translate_pattern(std::string_view pattern, bool multiline);
// The four program texts compiled for a translated pattern.
std::array<std::string, 4> pattern_form_texts(std::string_view translated, uint64_t flags);
// Entries of the calling thread's PatternCache. The cache keeps at most so
// many entries and bytes: a stream of distinct patterns cannot grow it.
inline constexpr uint64_t PATTERN_CACHE_MAX_ENTRIES = 256;
inline constexpr uint64_t PATTERN_CACHE_MAX_BYTES = uint64_t{8} << 20;
uint64_t pattern_cache_size();

PyValue py_from_pattern(const PatternRef& pattern);
Ref<MatchObject> make_match_object(const CompiledPattern& pattern, const PyValue& subject,
                                   const Captures& captures);
PyValue py_from_match(const Ref<MatchObject>& match);

PyResult re_pattern_method(const CompiledPattern& pattern, std::string_view name,
                           std::span<const PyValue> args);
// mode "search", "match" or "fullmatch"; subject a Str; pos in code points.
PyResult re_match(const CompiledPattern& pattern, std::string_view mode, const PyValue& subject,
                  int64_t pos);
PyResult match_method(const MatchObject& match, std::string_view name, std::span<const PyValue> args);
PyResult match_group_by_key(const MatchObject& match, const PyValue& key);
// The subscript of a Match value.
PyResult match_group_by_key(const PyValue& match, const PyValue& key);

Result<std::vector<Captures>, PyError> re_collect_captures(const CompiledPattern& pattern,
                                                           std::string_view subject);
PyResult re_split(const CompiledPattern& pattern, std::string_view subject, int64_t maxsplit);
PyResult re_findall(const CompiledPattern& pattern, std::string_view subject, int64_t pos);
PyResult re_sub(const CompiledPattern& pattern, const PyValue& repl, const PyValue& subject);

// The byte offset of character position pos, clamped to [0, length].
uint64_t char_range_to_bytes(std::string_view text, int64_t pos);

}  // namespace qv
