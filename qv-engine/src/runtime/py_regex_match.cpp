// Runs compiled patterns over UTF-8 text with PCRE2 and turns the results into Python values:
// match objects, lists, substituted strings and the answers of match methods. Each thread has one
// Matcher holding the engine's scratch space; a Scanner borrows it to run one pattern form over
// one text. The offset pairs it yields are either copied into Captures or read at once by a
// visitor, because the next match on the thread overwrites them. Offsets stay in bytes throughout
// and are turned into character positions only where Python code can see them. The code unit width
// has to be defined before pcre2.h is included.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <limits>
#include <optional>
#include <string>

#include "qv/runtime/py_regex.hpp"
#include "qv/runtime/py_text.hpp"
#include "runtime/py_utf8.hpp"
#include "runtime/regex_errors.hpp"

namespace qv {

namespace {

// A backtracking budget well below the engine's default, so that a runaway
// pattern fails in milliseconds instead of seconds.
constexpr uint32_t MATCH_LIMIT = 1'000'000;
constexpr uint32_t DEPTH_LIMIT = 100'000;
constexpr std::size_t JIT_STACK_SIZE = 32 * 1024;

// The engine's scratch space for one thread: the match context and one
// match data block, grown to the most groups seen. A match copies its
// captures out before the next one starts, so one block serves them all.
struct Matcher {
  pcre2_match_context* context = nullptr;
  pcre2_match_data* data = nullptr;
  // Capacity of `data` in offset pairs, zero until the first block is made.
  uint32_t pairs = 0;
  pcre2_jit_stack* jit_stack = nullptr;
  Matcher() {
    context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(context, MATCH_LIMIT);
    pcre2_set_depth_limit(context, DEPTH_LIMIT);
    // A stack of its own spares each compiled-code match the setting up of
    // one on the machine stack; its size is that default's, so the same
    // patterns run out of it.
    jit_stack = pcre2_jit_stack_create(JIT_STACK_SIZE, JIT_STACK_SIZE, nullptr);
    // Without a stack of its own the context keeps PCRE2's default, so a failed allocation costs
    // speed and not correctness.
    if (jit_stack != nullptr) pcre2_jit_stack_assign(context, nullptr, jit_stack);
  }
  // Runs when the thread ends, since the one instance is thread_local. The PCRE2 free functions
  // accept null, so a thread whose match data or stack was not created needs no special case.
  ~Matcher() {
    pcre2_match_data_free(data);
    pcre2_match_context_free(context);
    pcre2_jit_stack_free(jit_stack);
  }
  // A copy would free the same PCRE2 objects a second time.
  Matcher(const Matcher&) = delete;
  Matcher& operator=(const Matcher&) = delete;

  // Returns a block with room for `groups` captures plus the whole match. A block that is too
  // small is freed and replaced, so pointers taken from it earlier become invalid. Three groups
  // need 4 pairs and get 16; twenty groups need 21 and get 21, and that block then also serves
  // smaller patterns.
  pcre2_match_data* data_for(uint64_t groups) {
    const uint64_t wanted = groups + 1;
    if (data == nullptr || pairs < wanted) {
      pcre2_match_data_free(data);
      pairs = static_cast<uint32_t>(wanted < 16 ? 16 : wanted);
      data = pcre2_match_data_create(pairs, nullptr);
    }
    return data;
  }
};

// Created on a thread's first match. As threads share nothing here, matching needs no lock.
Matcher& matcher() {
  thread_local Matcher m;
  return m;
}

// Matches of one form of a pattern over one text, with the thread's scratch
// fetched once. Each match leaves its offsets in the thread's match data,
// valid until the next match on this thread.
class Scanner {
 public:
  // Keeps a pointer to the text and not a copy, so the text must outlive the scanner. The match
  // data is borrowed too: making a scanner for a pattern with more groups can replace the block
  // and leave this one's pointers dangling.
  Scanner(const CompiledPattern& pattern, int form, std::string_view text)
      : code_(pattern.forms[static_cast<std::size_t>(form)]),
        jit_(pattern.jit[static_cast<std::size_t>(form)]),
        matcher_(matcher()),
        data_(matcher_.data_for(pattern.group_count)),
        ovector_(pcre2_get_ovector_pointer(data_)),
        subject_(reinterpret_cast<PCRE2_SPTR>(text.data())),
        length_(text.size()) {}

  // The leftmost match beginning at or after byte `start`: its offset pairs
  // (group 0 first, PCRE2_UNSET for a group that took no part), or nullptr.
  Result<const PCRE2_SIZE*, PyError> from(uint64_t start) {
    // The machine code's own entry skips the interpreter's argument checks,
    // which a runtime Str (valid UTF-8) does not need.
    int rc = jit_ ? pcre2_jit_match(code_, subject_, length_, start, 0, data_, matcher_.context)
                  : pcre2_match(code_, subject_, length_, start, PCRE2_NO_UTF_CHECK, data_, matcher_.context);
    // The compiled program has its own stack and counts its limit its own
    // way: where it gives up, the interpreter's verdict stands.
    if (rc == PCRE2_ERROR_JIT_STACKLIMIT || rc == PCRE2_ERROR_MATCHLIMIT) {
      // PCRE2_NO_JIT is what makes this a real second opinion: without it pcre2_match would choose
      // the compiled code again and stop at the same place.
      rc = pcre2_match(code_, subject_, length_, start, PCRE2_NO_UTF_CHECK | PCRE2_NO_JIT, data_,
                       matcher_.context);
    }
    // Finding nothing is an ordinary outcome and gives a null pointer; the other negative codes
    // become a Python error.
    if (rc == PCRE2_ERROR_NOMATCH) return static_cast<const PCRE2_SIZE*>(nullptr);
    if (rc < 0) return re_error(regex_engine_message(rc));
    return static_cast<const PCRE2_SIZE*>(ovector_);
  }

 private:
  // The order of these members matters: they are initialized as declared, data_ is obtained
  // through matcher_, and ovector_ points into data_.
  pcre2_code* code_;
  bool jit_;
  Matcher& matcher_;
  pcre2_match_data* data_;
  const PCRE2_SIZE* ovector_;
  PCRE2_SPTR subject_;
  std::size_t length_;
};

// Copies the pairs into storage of their own, so that the result survives the next match on this
// thread. Index g of the result is group g, with the whole match at 0.
Captures captures_of(const CompiledPattern& pattern, const PCRE2_SIZE* ovector) {
  Captures captures(pattern.group_count + 1);
  for (uint64_t g = 0; g <= pattern.group_count; ++g) {
    // A group that took no part keeps its default-constructed span, so its unset offsets do not
    // reach the callers.
    if (ovector[2 * g] == PCRE2_UNSET) continue;
    captures[g] = {1, ovector[2 * g], ovector[2 * g + 1]};
  }
  return captures;
}

Result<std::optional<Captures>, PyError> captures_from_pos(const CompiledPattern& pattern, int form,
                                                            std::string_view text, uint64_t start) {
  // The Scanner is a temporary, but the pairs it returns lie in the thread's match data and
  // outlast it.
  QV_TRY(ovector, Scanner(pattern, form, text).from(start));
  if (ovector == nullptr) return std::optional<Captures>();
  return std::optional<Captures>(captures_of(pattern, ovector));
}

// How many bytes to step over after an empty match. At the end of the text it answers 1, which
// moves the position past text.size() and so ends the loops that call it: in a 3-byte text, an
// empty match at 3 leads to 4.
uint64_t char_length_at(std::string_view text, uint64_t at) {
  if (at >= text.size()) return 1;
  return utf8::seq_len(static_cast<unsigned char>(text[at]));
}

// Does not look at `present`, so callers check that the group took part first. The result is a
// view into the subject.
std::string_view group_text(std::string_view subject, const CaptureSpan& span) {
  return subject.substr(span.start, span.end - span.start);
}

// Collects matches from byte p onwards. Unlike each_match it keeps an empty match that adjoins the
// previous one: a* over "baac" from 1 gives 1-3, then the empty matches at 3 and 4.
Result<std::vector<Captures>, PyError> findall_from(const CompiledPattern& pattern, std::string_view subject,
                                                    uint64_t p) {
  std::vector<Captures> found;
  while (p <= subject.size()) {
    QV_TRY(m, captures_from_pos(pattern, CompiledPattern::AS_WRITTEN, subject, p));
    if (!m) break;
    // Taken as a copy because the captures are moved away before the offsets are used for the next
    // position.
    const CaptureSpan whole = (*m)[0];
    found.push_back(std::move(*m));
    // After an empty match the search has to move on or it would find the same one forever. It
    // moves a whole character, because PCRE2 runs here without its UTF checks and must not be
    // started inside a multi-byte sequence.
    p = whole.end > whole.start ? whole.end : whole.end + char_length_at(subject, whole.end);
  }
  return found;
}

// Scans the names in order, so the first entry with this name wins.
std::optional<uint64_t> group_by_name(const GroupNames& names, std::string_view name) {
  for (const auto& [n, g] : names)
    if (n == name) return g;
  return std::nullopt;
}

// Resolves a group key to its number; Index error when there is none.
Result<uint64_t, PyError> group_number(const MatchObject& m, const PyValue& key) {
  // A str is looked up as a name alone; the key "1" does not stand for group 1.
  if (key.is(PyValueKind::Str)) {
    if (auto g = group_by_name(m.group_names, key.payload<StrObject>().text)) return *g;
    return PyError::index();
  }
  // The sign is tested before the cast, which would turn a negative key into a huge number. The
  // spans include group 0, so the highest valid key is one less than their count.
  if (key.is(PyValueKind::Int) && key.as_int() >= 0 &&
      static_cast<uint64_t>(key.as_int()) < m.spans.size())
    return static_cast<uint64_t>(key.as_int());
  return PyError::index();
}

// Expands a substitution template for one match.
Result<std::string, PyError> expand_template(const CompiledPattern& pattern, std::string_view t,
                                             std::string_view subject, const Captures& caps) {
  std::string out;
  // Appends the text of group g, or nothing when the group took no part in the match. The bound
  // check comes first because `caps` has exactly group_count + 1 entries. An empty result means
  // success.
  auto append_group = [&](uint64_t g) -> std::optional<PyError> {
    if (g > pattern.group_count) return re_error("invalid group reference " + std::to_string(g));
    if (caps[g].present) out += group_text(subject, caps[g]);
    return std::nullopt;
  };
  auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t i = 0;
  while (i < t.size()) {
    char c = t[i];
    if (c != '\\') {
      out += c;
      ++i;
      continue;
    }
    // A lone backslash at the end has nothing to escape and is copied.
    if (i + 1 == t.size()) {
      out += '\\';
      break;
    }
    char n = t[i + 1];
    // Takes one or two digits and no more: "\12" is group 12, and "\123" is group 12 followed by a
    // literal 3. "\0" inserts the whole match.
    if (is_digit(n)) {
      uint64_t g = static_cast<uint64_t>(n - '0');
      i += 2;
      if (i < t.size() && is_digit(t[i])) {
        g = g * 10 + static_cast<uint64_t>(t[i] - '0');
        ++i;
      }
      if (auto e = append_group(g)) return *e;
      continue;
    }
    switch (n) {
      case '\\': out += '\\'; i += 2; continue;
      case 'a': out += '\a'; i += 2; continue;
      case 'f': out += '\f'; i += 2; continue;
      case 'n': out += '\n'; i += 2; continue;
      case 'r': out += '\r'; i += 2; continue;
      case 't': out += '\t'; i += 2; continue;
      case 'v': out += '\v'; i += 2; continue;
      default: break;
    }
    if (n == 'g') {
      // "\g", one opening character, the name, ">".
      std::size_t close = t.find('>', i + 2);
      if (close == std::string_view::npos) return re_error("missing >");
      // The opener may be longer than one byte, so its length is measured. For "\g<ab>" at i = 0
      // the opener ends at 3 and the closing ">" is at 5, which gives the name "ab". In "\g>" the
      // only ">" sits in the opener's place, so the name is empty.
      std::size_t opener_end = i + 2 < t.size() ? i + 2 + utf8::seq_len(static_cast<unsigned char>(t[i + 2])) : t.size();
      std::string_view name = opener_end <= close ? t.substr(opener_end, close - opener_end) : std::string_view();
      // A leading plus is dropped for reading a number only; the lookup by name still uses the
      // full text.
      std::string_view digits = name;
      if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
      std::optional<uint64_t> number;
      if (!digits.empty()) {
        uint64_t v = 0;
        bool ok = true;
        for (char d : digits) {
          if (!is_digit(d)) { ok = false; break; }
          uint64_t dv = static_cast<uint64_t>(d - '0');
          // Tests for overflow before multiplying. Digits too large for 64 bits leave `number`
          // unset and are tried as a name, where a wrapped value could have picked a wrong group.
          if (v > (std::numeric_limits<uint64_t>::max() - dv) / 10) { ok = false; break; }
          v = v * 10 + dv;
        }
        if (ok) number = v;
      }
      uint64_t g;
      // A number takes precedence over a group name with the same spelling.
      if (number) {
        g = *number;
      } else if (auto named = group_by_name(pattern.group_names, name)) {
        g = *named;
      } else {
        return re_error("unknown group name '" + std::string(name) + "'");
      }
      if (auto e = append_group(g)) return *e;
      i = close + 1;
      continue;
    }
    // The letters with a meaning were handled above, so any ASCII letter that gets here is an
    // error. Other characters keep their backslash: "\." comes out as "\.".
    if ((n >= 'A' && n <= 'Z') || (n >= 'a' && n <= 'z')) return re_error(std::string("bad escape \\") + n);
    out += '\\';
    i += 1;  // the next character is copied as it is
  }
  return out;
}

PyValue group_value(std::string_view subject, const CaptureSpan& span) {
  if (!span.present) return PyValue::none();
  return py_new_str(group_text(subject, span));
}

// Turns a byte offset into a character position by counting from the start of the subject, so the
// cost grows with the offset. A group that took no part is at -1.
PyValue match_position(const MatchObject& m, uint64_t g, bool end) {
  const CaptureSpan& span = m.spans[g];
  if (!span.present) return PyValue::integer(-1);
  return PyValue::integer(static_cast<int64_t>(utf8::count(m.subject_text(), end ? span.end : span.start)));
}

}  // namespace

// Gives the byte offset of character number `pos`; zero and negative positions give 0, and those
// past the end give text.size(). Characters are counted by their first bytes, as continuation
// bytes have the form 10xxxxxx. In "aéb", position 2 passes a at 0 and é at 1-2, and returns 3.
uint64_t char_range_to_bytes(std::string_view text, int64_t pos) {
  if (pos <= 0) return 0;
  uint64_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (seen == static_cast<uint64_t>(pos)) return i;
      ++seen;
    }
  }
  return text.size();
}

Ref<MatchObject> make_match_object(const CompiledPattern& pattern, const PyValue& subject,
                                   const Captures& captures) {
  Ref<MatchObject> m(new MatchObject());
  m->spans = captures;
  m->group_names = pattern.group_names;
  m->subject = subject;
  m->subject_length = subject.payload<StrObject>().text.size();
  return m;
}

std::string pattern_value_repr(const PyValue& pattern) {
  return "re.compile(" + str_repr(pattern.payload<CompiledPattern>().pattern) + ")";
}

// Shows the span in characters, not bytes: a match of "1" in "é1" covers bytes 2-3 and prints as
// (1, 2).
std::string match_value_repr(const PyValue& match) {
  const MatchObject& m = match.payload<MatchObject>();
  std::string_view text = m.subject_text();
  const CaptureSpan& whole = m.spans[0];
  return "<re.Match object; span=(" + std::to_string(utf8::count(text, whole.start)) + ", " +
         std::to_string(utf8::count(text, whole.end)) + "), match=" + str_repr(group_text(text, whole)) + ">";
}

PyValue py_from_match(const Ref<MatchObject>& match) { return PyValue::shared(PyValueKind::Match, match.get()); }

// Picks the pattern form that fits the mode and the start. The engine receives the whole text with
// a start offset, not a suffix, so offsets stay relative to the subject and a lookbehind can see
// what comes before the start.
PyResult re_match(const CompiledPattern& pattern, std::string_view mode, const PyValue& subject, int64_t pos) {
  std::string_view text = subject.payload<StrObject>().text;
  const uint64_t s = char_range_to_bytes(text, pos);
  int form;
  // The forms anchored at the start are used only at offset 0. From a later offset a form without
  // that anchor runs, and the start of its match is checked afterwards.
  if (s == 0) {
    form = mode == "match" ? CompiledPattern::START_ANCHORED
         : mode == "fullmatch" ? CompiledPattern::BOTH_ANCHORED
                               : CompiledPattern::AS_WRITTEN;
  } else {
    form = mode == "fullmatch" ? CompiledPattern::END_ANCHORED : CompiledPattern::AS_WRITTEN;
  }
  QV_TRY(m, captures_from_pos(pattern, form, text, s));
  if (!m) return PyValue::none();
  // The engine reports the leftmost match, so if it begins after s, none begins at s. For the
  // pattern b on "abcb" from 2, the match found is at 3, and "match" gives None while "search"
  // accepts it.
  if (s > 0 && mode != "search" && (*m)[0].start != s) return PyValue::none();
  return py_from_match(make_match_object(pattern, subject, *m));
}

namespace {

// Calls visit(offset pairs) for each match from the start, left to right;
// an empty match adjoining the previous match is not visited. visit must
// not match on this thread: the pairs live in the thread's match data.
template <class Visit>
std::optional<PyError> each_match(const CompiledPattern& pattern, std::string_view subject, Visit&& visit) {
  Scanner scanner(pattern, CompiledPattern::AS_WRITTEN, subject);
  uint64_t start = 0;
  // End of the last match found, visited or not. For a* over "baac" the visits are 0-0, 1-3 and
  // 4-4: the empty match at 3 touches the end of 1-3 and is passed over.
  std::optional<uint64_t> previous_end;
  while (start <= subject.size()) {
    Result<const PCRE2_SIZE*, PyError> found = scanner.from(start);
    // Earlier matches have been visited by now; the callers drop what they gathered from them and
    // return the error.
    if (!found.ok()) return std::move(found).error();
    const PCRE2_SIZE* ovector = *found;
    if (ovector == nullptr) break;
    const uint64_t begin = ovector[0];
    const uint64_t end = ovector[1];
    if (end > begin) {
      start = end;
      visit(ovector);
    } else {
      start = end + char_length_at(subject, end);
      // While previous_end is unset the comparison is true, so an empty match at the very start is
      // visited.
      if (previous_end != end) visit(ovector);
    }
    previous_end = end;
  }
  return std::nullopt;
}

}  // namespace

// Copies the captures of every visited match, for callers that may run other matches before they
// have used them all.
Result<std::vector<Captures>, PyError> re_collect_captures(const CompiledPattern& pattern,
                                                           std::string_view subject) {
  std::vector<Captures> found;
  if (auto error = each_match(pattern, subject,
                              [&](const PCRE2_SIZE* ovector) { found.push_back(captures_of(pattern, ovector)); }))
    return *std::move(error);
  return found;
}

namespace {

// As py_new_str, with the text copied once instead of through a temporary;
// in line, as it runs once per piece.
inline PyValue piece_value(std::string_view text) {
  auto* object = new StrObject(std::string());
  object->text.append(text.data(), text.size());
  return PyValue::shared(PyValueKind::Str, object);
}

}  // namespace

// Returns the pieces between matches, with the groups of each separator placed between them. A
// maxsplit of zero or less means no limit.
PyResult re_split(const CompiledPattern& pattern, std::string_view subject, int64_t maxsplit) {
  // The offset pairs of the splitting matches come first, so that the list
  // is allocated once at its final size. Building pieces runs no match, so
  // one buffer per thread serves every call.
  thread_local std::vector<PCRE2_SIZE> offsets;
  // Drops what an earlier call left behind, including one that ended in an error, but keeps the
  // memory.
  offsets.clear();
  const uint64_t width = 2 * (pattern.group_count + 1);
  uint64_t splits = 0;
  if (auto error = each_match(pattern, subject, [&](const PCRE2_SIZE* ovector) {
        // The visitor cannot stop the scan, so matches beyond the limit are still found, and
        // ignored here.
        if (maxsplit > 0 && splits >= static_cast<uint64_t>(maxsplit)) return;
        offsets.insert(offsets.end(), ovector, ovector + width);
        ++splits;
      }))
    return *std::move(error);
  std::vector<PyValue> out;
  // Each split adds one piece and one entry per group, and the tail adds one more. Splitting
  // "a1b2c" by (\d) gives a, 1, b, 2, c: 2 * 2 + 1 = 5.
  out.reserve(splits * (pattern.group_count + 1) + 1);
  uint64_t last = 0;
  for (std::size_t m = 0; m < offsets.size(); m += width) {
    out.push_back(piece_value(subject.substr(last, offsets[m] - last)));
    for (uint64_t k = 2; k < width; k += 2) {
      const PCRE2_SIZE begin = offsets[m + k];
      out.push_back(begin == PCRE2_UNSET ? PyValue::none()
                                         : piece_value(subject.substr(begin, offsets[m + k + 1] - begin)));
    }
    last = offsets[m + 1];
  }
  // The tail is added even when empty, so a text that ends with a separator yields a final empty
  // string.
  out.push_back(piece_value(subject.substr(last)));
  // A huge split leaves no huge buffer behind.
  if (offsets.capacity() > 4096) std::vector<PCRE2_SIZE>().swap(offsets);
  return py_new_list(std::move(out));
}

// The shape of the items depends on the group count: the whole match without groups, the group's
// text with one, and a tuple of all groups with more.
PyResult re_findall(const CompiledPattern& pattern, std::string_view subject, int64_t pos) {
  const uint64_t s = char_range_to_bytes(subject, pos);
  Result<std::vector<Captures>, PyError> collected =
      s == 0 ? re_collect_captures(pattern, subject) : findall_from(pattern, subject, s);
  if (!collected.ok()) return std::move(collected).error();
  std::vector<PyValue> out;
  // Here a group that took no part becomes an empty string, where re_split and the match methods
  // give None.
  auto text = [&](const CaptureSpan& span) {
    return py_new_str(span.present ? group_text(subject, span) : std::string_view());
  };
  for (const Captures& m : *collected) {
    if (pattern.group_count == 0) {
      out.push_back(text(m[0]));
    } else if (pattern.group_count == 1) {
      out.push_back(text(m[1]));
    } else {
      std::vector<PyValue> groups;
      for (uint64_t g = 1; g < m.size(); ++g) groups.push_back(text(m[g]));
      out.push_back(py_new_tuple(std::move(groups)));
    }
  }
  return py_new_list(std::move(out));
}

PyResult re_sub(const CompiledPattern& pattern, const PyValue& repl, const PyValue& subject) {
  std::string_view text = subject.payload<StrObject>().text;
  // All matches are collected before the first replacement, because a repl function may run
  // patterns on this thread and overwrite the match data.
  QV_TRY(matches, re_collect_captures(pattern, text));
  std::string out;
  uint64_t last = 0;
  for (const Captures& m : matches) {
    out += text.substr(last, m[0].start - last);
    if (repl.is(PyValueKind::Str)) {
      QV_TRY(expanded, expand_template(pattern, repl.payload<StrObject>().text, text, m));
      out += expanded;
    } else if (repl.is(PyValueKind::Function)) {
      PyValue arg = py_from_match(make_match_object(pattern, subject, m));
      QV_TRY(result, repl.payload<PyFunction>().call(std::span<const PyValue>(&arg, 1)));
      // The function's result is converted with py_str, so it need not be a str.
      out += py_str(result);
    } else {
      return PyError::type("repl must be a str or a function");
    }
    last = m[0].end;
  }
  out += text.substr(last);
  return py_new_str(out);
}

// Takes the arguments by position: sub has the replacement first and the subject second, the
// others have the subject first. Their optional integer is a start position in characters, except
// for split, where it limits the splits.
PyResult re_pattern_method(const CompiledPattern& pattern, std::string_view name, std::span<const PyValue> args) {
  const bool is_search = name == "search" || name == "match";
  if (!is_search && name != "split" && name != "findall" && name != "sub")
    return PyError::unsupported("re." + std::string(name));
  // Ensures that the argument reads below stay within the span.
  if (args.empty() || (name == "sub" && args.size() < 2)) return PyError::type(std::string(name) + "()");
  const PyValue& subject = name == "sub" ? args[1] : args[0];
  if (!subject.is(PyValueKind::Str)) return PyError::type("a str is required");
  std::string_view text = subject.payload<StrObject>().text;
  if (name == "sub") return re_sub(pattern, args[0], subject);
  int64_t second = 0;
  if (args.size() >= 2) {
    Result<int64_t, PyError> read = is_search ? py_as_int(args[1]) : py_as_int(args[1]);
    if (!read.ok()) return std::move(read).error();
    second = *read;
  }
  if (is_search) return re_match(pattern, name, subject, second);
  if (name == "split") return re_split(pattern, text, second);
  return re_findall(pattern, text, second);
}

PyResult match_group_by_key(const MatchObject& match, const PyValue& key) {
  QV_TRY(g, group_number(match, key));
  return group_value(match.subject_text(), match.spans[g]);
}

PyResult match_group_by_key(const PyValue& match, const PyValue& key) {
  return match_group_by_key(match.payload<MatchObject>(), key);
}

PyResult match_method(const MatchObject& m, std::string_view name, std::span<const PyValue> args) {
  if (name == "group") {
    if (args.empty()) return match_group_by_key(m, PyValue::integer(0));
    if (args.size() == 1) return match_group_by_key(m, args[0]);
    std::vector<PyValue> items;
    // The first key that names no group ends the call with its error, and no partial tuple is
    // returned.
    for (const PyValue& key : args) {
      QV_TRY(item, match_group_by_key(m, key));
      items.push_back(std::move(item));
    }
    return py_new_tuple(std::move(items));
  }
  if (name == "groups") {
    // The optional argument stands in for groups that took no part.
    PyValue fallback = args.empty() ? PyValue::none() : args[0];
    std::vector<PyValue> items;
    for (uint64_t g = 1; g < m.spans.size(); ++g)
      items.push_back(m.spans[g].present ? py_new_str(group_text(m.subject_text(), m.spans[g])) : fallback);
    return py_new_tuple(std::move(items));
  }
  if (name == "start" || name == "end" || name == "span") {
    // Without an argument the position is that of the whole match. For a group that took no part,
    // span gives (-1, -1).
    QV_TRY(g, group_number(m, args.empty() ? PyValue::integer(0) : args[0]));
    if (name == "start") return match_position(m, g, false);
    if (name == "end") return match_position(m, g, true);
    return py_new_tuple({match_position(m, g, false), match_position(m, g, true)});
  }
  return PyError::unsupported("Match." + std::string(name));
}

}  // namespace qv
