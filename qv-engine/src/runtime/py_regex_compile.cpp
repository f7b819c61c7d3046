#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <string>
#include <unordered_map>

#include "qv/base/unicode.hpp"
#include "qv/runtime/py_regex.hpp"
#include "runtime/regex_errors.hpp"

namespace qv {

PyError re_error(std::string_view message) { return PyError::other("re.error: " + std::string(message)); }

std::string regex_engine_message(int code) {
  PCRE2_UCHAR buffer[256];
  int n = pcre2_get_error_message(code, buffer, sizeof buffer);
  if (n < 0) return "error " + std::to_string(code);
  return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
}

CompiledPattern::~CompiledPattern() {
  for (pcre2_code* code : forms) pcre2_code_free(code);
}

namespace {

struct CacheKey {
  std::string pattern;
  uint64_t flags;
};

// A lookup names the pattern by view: a hit allocates nothing.
struct CacheKeyView {
  std::string_view pattern;
  uint64_t flags;
};

struct CacheKeyHash {
  using is_transparent = void;
  std::size_t operator()(const CacheKeyView& k) const {
    return std::hash<std::string_view>()(k.pattern) ^ (std::hash<uint64_t>()(k.flags) * 0x9E3779B97F4A7C15ULL);
  }
  std::size_t operator()(const CacheKey& k) const { return (*this)(CacheKeyView{k.pattern, k.flags}); }
};

struct CacheKeyEqual {
  using is_transparent = void;
  static CacheKeyView view(const CacheKey& k) { return {k.pattern, k.flags}; }
  static CacheKeyView view(const CacheKeyView& k) { return k; }
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    return view(a).pattern == view(b).pattern && view(a).flags == view(b).flags;
  }
};

// The thread's compiled patterns: one entry per distinct successful
// compilation, until the entries or their bytes would pass the bounds; then
// it starts again empty (patterns still held elsewhere live on).
struct PatternCache {
  std::unordered_map<CacheKey, PatternRef, CacheKeyHash, CacheKeyEqual> entries;
  uint64_t bytes = 0;
};

PatternCache& thread_cache() {
  thread_local PatternCache cache;
  return cache;
}

// The bytes an entry keeps: its key and text, and its programs.
uint64_t pattern_bytes(const CompiledPattern& compiled) {
  uint64_t bytes = 2 * compiled.pattern.size() + sizeof(CompiledPattern);
  for (pcre2_code* code : compiled.forms) {
    std::size_t size = 0;
    if (pcre2_pattern_info(code, PCRE2_INFO_SIZE, &size) == 0) bytes += size;
    if (pcre2_pattern_info(code, PCRE2_INFO_JITSIZE, &size) == 0) bytes += size;
  }
  return bytes;
}

bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

// D, "D,", "D,D" or ",D" with D one or more ASCII digits.
bool is_repetition_count(std::u32string_view b) {
  std::size_t comma = b.find(U',');
  auto digits = [](std::u32string_view d) {
    if (d.empty()) return false;
    for (char32_t c : d)
      if (!is_ascii_digit(c)) return false;
    return true;
  };
  if (comma == std::u32string_view::npos) return digits(b);
  std::u32string_view left = b.substr(0, comma);
  std::u32string_view right = b.substr(comma + 1);
  if (left.empty()) return digits(right);
  return digits(left) && (right.empty() || digits(right));
}

struct Program {
  pcre2_code* code;
  bool jit;
};

Result<Program, PyError> compile_program(const std::string& text) {
  pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
  pcre2_set_newline(context, PCRE2_NEWLINE_LF);
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                                   PCRE2_UTF | PCRE2_UCP, &error, &offset, context);
  pcre2_compile_context_free(context);
  if (!code) return re_error(regex_engine_message(error));
  // Matching runs the compiled machine code where the platform has it and
  // the interpreter otherwise (a failed JIT compile leaves the code as is).
  const bool jit = pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0;
  return Program{code, jit};
}

// What \s matches with Unicode properties on (\p{Z}, \h and \v), as class
// members: compiled code tests a class by table, several times faster on a
// scan than the property look-up it does for \s.
constexpr std::string_view SPACE_MEMBERS =
    "\\t-\\r\\x20\\x{85}\\x{a0}\\x{1680}\\x{180e}\\x{2000}-\\x{200a}\\x{2028}\\x{2029}\\x{202f}\\x{205f}\\x{3000}";

// \Q, \E and \c make PCRE2 read what follows as literal text, where a
// written-out class would not be the same; such patterns keep \s.
bool spaces_expandable(const std::u32string& c) {
  for (std::size_t i = 0; i + 1 < c.size(); ++i) {
    if (c[i] != U'\\') continue;
    if (c[i + 1] == U'Q' || c[i + 1] == U'E' || c[i + 1] == U'c') return false;
    ++i;
  }
  return true;
}

}  // namespace

Result<std::string, PyError> translate_pattern(std::string_view pattern, bool multiline) {
  const std::u32string c = utf8_decode(pattern);
  const bool expand_spaces = spaces_expandable(c);
  std::string out;
  out.reserve(pattern.size() + 8);
  bool in_class = false;
  std::size_t i = 0;
  while (i < c.size()) {
    char32_t ch = c[i];
    if (ch == U'\\') {
      if (i + 1 == c.size()) return re_error("bad escape (end of pattern)");
      const char32_t escaped = c[i + 1];
      // Inside a class, members next to a '-' could form a range.
      const bool by_hyphen = (!out.empty() && out.back() == '-') || (i + 2 < c.size() && c[i + 2] == U'-');
      if (!in_class && escaped == U'Z') {
        out += "\\z";
      } else if (expand_spaces && escaped == U's' && !in_class) {
        out += '[';
        out += SPACE_MEMBERS;
        out += ']';
      } else if (expand_spaces && escaped == U'S' && !in_class) {
        out += "[^";
        out += SPACE_MEMBERS;
        out += ']';
      } else if (expand_spaces && escaped == U's' && !by_hyphen) {
        out += SPACE_MEMBERS;
      } else {
        out += '\\';
        utf8_append(out, c[i + 1]);
      }
      i += 2;
      continue;
    }
    if (in_class) {
      if (ch == U'[') {
        out += "\\[";
      } else {
        if (ch == U']') in_class = false;
        utf8_append(out, ch);
      }
      ++i;
      continue;
    }
    switch (ch) {
      case U'$':
        out += multiline ? "$" : "(?:\\z|(?=\\n\\z))";
        ++i;
        break;
      case U'[':
        out += '[';
        ++i;
        if (i < c.size() && c[i] == U'^') {
          out += '^';
          ++i;
        }
        if (i < c.size() && c[i] == U']') {
          out += "\\]";
          ++i;
        }
        in_class = true;
        break;
      case U'{': {
        std::size_t j = c.find(U'}', i + 1);
        if (j != std::u32string::npos) {
          std::u32string_view b(c.data() + i + 1, j - i - 1);
          if (is_repetition_count(b)) {
            out += '{';
            if (b.front() == U',') out += '0';
            out += utf8_encode(b);
            out += '}';
            i = j + 1;
            break;
          }
        }
        out += "\\{";
        ++i;
        break;
      }
      case U'}':
        out += "\\}";
        ++i;
        break;
      default:
        utf8_append(out, ch);
        ++i;
    }
  }
  return out;
}

std::array<std::string, 4> pattern_form_texts(std::string_view translated, uint64_t flags) {
  std::string prefix;
  if (flags & RE_FLAGS_ALLOWED) {
    prefix = "(?";
    if (flags & RE_IGNORECASE) prefix += 'i';
    if (flags & RE_MULTILINE) prefix += 'm';
    if (flags & RE_DOTALL) prefix += 's';
    if (flags & RE_VERBOSE) prefix += 'x';
    prefix += ')';
  }
  const std::string t(translated);
  return {prefix + t, prefix + "\\A(?:" + t + ")", prefix + "\\A(?:" + t + ")\\z",
          prefix + "(?:" + t + ")\\z"};
}

Result<PatternRef, PyError> re_compile(std::string_view pattern, uint64_t flags) {
  PatternCache& cache = thread_cache();
  if (!cache.entries.empty()) {
    auto hit = cache.entries.find(CacheKeyView{pattern, flags});
    if (hit != cache.entries.end()) return hit->second;
  }
  if (flags & ~RE_FLAGS_ALLOWED) return PyError::unsupported("re flags " + std::to_string(flags));
  QV_TRY(translated, translate_pattern(pattern, (flags & RE_MULTILINE) != 0));
  std::array<std::string, 4> texts = pattern_form_texts(translated, flags);

  PatternRef compiled(new CompiledPattern());
  for (int k = 0; k < 4; ++k) {
    QV_TRY(program, compile_program(texts[static_cast<std::size_t>(k)]));
    compiled->forms[static_cast<std::size_t>(k)] = program.code;
    compiled->jit[static_cast<std::size_t>(k)] = program.jit;
  }
  pcre2_code* form0 = compiled->forms[0];
  uint32_t captures = 0;
  pcre2_pattern_info(form0, PCRE2_INFO_CAPTURECOUNT, &captures);
  compiled->group_count = captures;
  uint32_t name_count = 0;
  uint32_t entry_size = 0;
  PCRE2_SPTR table = nullptr;
  pcre2_pattern_info(form0, PCRE2_INFO_NAMECOUNT, &name_count);
  pcre2_pattern_info(form0, PCRE2_INFO_NAMEENTRYSIZE, &entry_size);
  pcre2_pattern_info(form0, PCRE2_INFO_NAMETABLE, &table);
  for (uint32_t k = 0; k < name_count; ++k) {
    PCRE2_SPTR entry = table + static_cast<std::size_t>(k) * entry_size;
    uint64_t number = (static_cast<uint64_t>(entry[0]) << 8) | entry[1];
    compiled->group_names.emplace_back(std::string(reinterpret_cast<const char*>(entry + 2)), number);
  }
  // The name table is sorted by name; the pattern's order is by group number.
  std::stable_sort(compiled->group_names.begin(), compiled->group_names.end(),
                   [](const auto& a, const auto& b) { return a.second < b.second; });
  compiled->pattern = std::string(pattern);
  compiled->flags = flags;
  const uint64_t bytes = pattern_bytes(*compiled);
  if (cache.entries.size() >= PATTERN_CACHE_MAX_ENTRIES || cache.bytes + bytes > PATTERN_CACHE_MAX_BYTES) {
    cache.entries.clear();
    cache.bytes = 0;
  }
  if (bytes <= PATTERN_CACHE_MAX_BYTES) {
    cache.entries.insert_or_assign(CacheKey{std::string(pattern), flags}, compiled);
    cache.bytes += bytes;
  }
  return compiled;
}

uint64_t pattern_cache_size() { return thread_cache().entries.size(); }

PyValue py_from_pattern(const PatternRef& pattern) {
  return PyValue::shared(PyValueKind::Pattern, pattern.get());
}

}  // namespace qv
