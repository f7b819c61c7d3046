// Checks the regular expression layer at three depths: the text a Python pattern is rewritten into
// for PCRE2, the compiled pattern with its flags and cache, and the methods called on patterns and
// matches. Most match tests are tables run through call(), which compiles a pattern, dispatches
// the method by name and turns a result or an error into text. The tests share one pattern cache,
// so its size is compared with an earlier reading and not with a fixed number. One test also calls
// PCRE2 directly, and the width macro has to stand before pcre2.h because that header uses it to
// choose the 8-bit functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <chrono>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qv/base/unicode.hpp"
#include "qv/runtime/py_methods.hpp"
#include "qv/runtime/py_regex.hpp"
#include "qv/runtime/py_text.hpp"

namespace qv {
namespace {

PyValue s(const char* t) { return py_new_str(t); }
PyValue i(int64_t v) { return PyValue::integer(v); }

// The pattern has to compile, because the result is dereferenced after the check whatever the
// check finds. Patterns that are meant to fail go to re_compile directly.
PyValue compiled(const char* pattern, uint64_t flags = 0) {
  Result<PatternRef, PyError> p = re_compile(pattern, flags);
  EXPECT_TRUE(p.ok()) << pattern;
  return py_from_pattern(*p);
}

// pattern.name(args), as the repr of the result or the error.
std::string call(const char* pattern, const char* name, std::vector<PyValue> args) {
  // Results and errors come back as the same kind of string, so a row that expects a repr but
  // meets an error fails with the error's text on show.
  PyResult r = py_call_method(compiled(pattern), name, args);
  return r.ok() ? py_repr(*r) : fmt_py_error_debug(r.error());
}

std::string error_text(const PyError& e) { return fmt_py_error_debug(e); }

TEST(RuntimeRegexCompile, Translation) {
  struct Case {
    const char* pattern;
    bool multiline;
    const char* translated;
  };
  // A brace stays only as part of a quantifier with a lower bound: {,3} gains a 0, while {}, {,}
  // and {x} become literal braces. Without multiline, $ has to match at the very end or just
  // before a final newline, hence the lookahead. Inside a class $ and \Z are left alone, and a
  // leading ] or an inner [ is escaped so that it stays a plain member.
  const std::vector<Case> cases = {
      {"a{2}", false, "a{2}"},          {"a{2,}", false, "a{2,}"},
      {"a{2,5}", false, "a{2,5}"},      {"a{,3}", false, "a{0,3}"},
      {"a{}", false, "a\\{\\}"},        {"a{,}", false, "a\\{,\\}"},
      {"a{1,2,3}", false, "a\\{1,2,3\\}"}, {"x{2", false, "x\\{2"},
      {"{x}", false, "\\{x\\}"},        {"a}", false, "a\\}"},
      {"end$", false, "end(?:\\z|(?=\\n\\z))"}, {"end$", true, "end$"},
      {"[$]", false, "[$]"},            {"abc\\Z", false, "abc\\z"},
      {"[\\Z]", false, "[\\Z]"},        {"\\d+", false, "\\d+"},
      {"[]a]", false, "[\\]a]"},        {"[^]a]", false, "[^\\]a]"},
      {"[a[b]", false, "[a\\[b]"},      {"[\\]]", false, "[\\]]"},
      {"h\xC3\xA9{2}", false, "h\xC3\xA9{2}"},
  };
  for (const Case& c : cases) {
    // The row's multiline value decides only how $ is written: the same "end$" is expanded in one
    // row and kept in the next.
    Result<std::string, PyError> t = translate_pattern(c.pattern, c.multiline);
    ASSERT_TRUE(t.ok()) << c.pattern;
    EXPECT_EQ(*t, c.translated) << c.pattern;
  }
  // A lone backslash at the end has nothing to escape, so the translation itself reports the error
  // and no engine message is involved.
  EXPECT_EQ(translate_pattern("abc\\", false).error(), PyError::other("re.error: bad escape (end of pattern)"));
  // The four forms are unanchored, anchored at the start, at both ends, and at the end only. The
  // (?:...) group matters with alternatives: \Aa|b would tie only the a to the start.
  EXPECT_EQ(pattern_form_texts("a|b", 0),
            (std::array<std::string, 4>{"a|b", "\\A(?:a|b)", "\\A(?:a|b)\\z", "(?:a|b)\\z"}));
  // 26 is 2 + 8 + 16, Python's values for ignore-case, multiline and dot-all, and comes out as the
  // prefix (?ims). The prefix goes before the anchors and the group, as the (?i) form on the next
  // line shows.
  EXPECT_EQ(pattern_form_texts("a", 26)[0], "(?ims)a");
  EXPECT_EQ(pattern_form_texts("a", 2)[3], "(?i)(?:a)\\z");
}

// \s is written out as a class where PCRE2 would read it as \s: next to a
// '-' in a class (a range) or after \Q or \c (literal text) it stays.
TEST(RuntimeRegexCompile, SpacesWrittenOut) {
  // These are bare members without brackets, so one text serves every place: \s wraps it in [...],
  // \S in [^...], and a class such as [\s,;] takes it in beside its own members.
  const std::string members =
      "\\t-\\r\\x20\\x{85}\\x{a0}\\x{1680}\\x{180e}\\x{2000}-\\x{200a}\\x{2028}\\x{2029}\\x{202f}\\x{205f}\\x{3000}";
  // Two rows have reasons of their own. [\S] stays because a negated set cannot be spliced into a
  // list of members, and an escaped backslash followed by the letter s is no space escape at all.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\\s*,", "[" + members + "]*,"},
      {"a\\Sb", "a[^" + members + "]b"},
      {"[\\s,;]+", "[" + members + ",;]+"},
      {"[^x\\s]", "[^x" + members + "]"},
      {"[\\S]", "[\\S]"},
      {"[\\s-a]", "[\\s-a]"},
      {"[a-\\s]", "[a-\\s]"},
      {"\\\\s", "\\\\s"},
      {"\\Q\\s\\E", "\\Q\\s\\E"},
      {"\\c\\s", "\\c\\s"},
  };
  for (const auto& [pattern, translated] : cases) EXPECT_EQ(*translate_pattern(pattern, false), translated) << pattern;
}

// The written-out class matches what PCRE2's own \s matches with Unicode
// properties, for every code point: alone, negated, inside classes and
// ignoring case.
TEST(RuntimeRegexCompile, SpacesMatchAsTheEnginesOwn) {
  // The anchors and the group make the pattern cover the whole one-character subject. PCRE2_UCP is
  // what gives \s its Unicode meaning; without it the engine's \s would not match U+2003, and the
  // comparison would fail for the wrong reason.
  auto compile = [](const std::string& text) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    const std::string whole = "\\A(?:" + text + ")\\z";
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(whole.data()), whole.size(),
                                     PCRE2_UTF | PCRE2_UCP, &error, &offset, nullptr);
    EXPECT_NE(code, nullptr) << text;
    // The return value can be ignored: pcre2_match uses the JIT code when there is some and
    // interprets the pattern otherwise. Speed counts here, as 1,112,064 code points are matched
    // twice for each of five patterns.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    return code;
  };
  // One offset pair is enough, since only the return code is read: zero or more means a match, a
  // negative code means none or an error. Both patterns reuse the same block.
  pcre2_match_data* data = pcre2_match_data_create(1, nullptr);
  for (const char* pattern : {"\\s", "\\S", "[\\s]", "[^a\\s]", "(?i)[b\\s]"}) {
    const std::string ours = *translate_pattern(pattern, false);
    // If the translation left the text as it was, the loop below would compare the engine with
    // itself and pass without testing anything.
    ASSERT_NE(ours, pattern);
    pcre2_code* engine = compile(pattern);
    pcre2_code* written = compile(ours);
    int differences = 0;
    std::string text;
    // Five differences end the scan for a pattern, so a wrong class does not flood the log with a
    // failure for each code point.
    for (char32_t c = 0; c <= 0x10FFFF && differences < 5; ++c) {
      // Surrogates have no valid UTF-8 form, so PCRE2 would answer with an encoding error and not
      // with a verdict on the class.
      if (c >= 0xD800 && c <= 0xDFFF) continue;
      text.clear();
      utf8_append(text, c);
      const auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
      const bool a = pcre2_match(engine, subject, text.size(), 0, 0, data, nullptr) >= 0;
      const bool b = pcre2_match(written, subject, text.size(), 0, 0, data, nullptr) >= 0;
      if (a != b) {
        ++differences;
        ADD_FAILURE() << pattern << " U+" << std::hex << static_cast<uint32_t>(c) << ": engine " << a;
      }
    }
    pcre2_code_free(engine);
    pcre2_code_free(written);
  }
  pcre2_match_data_free(data);
}

TEST(RuntimeRegexCompile, GroupsCacheAndErrors) {
  Result<PatternRef, PyError> p = re_compile("(a)(?P<n>b)(c)", 0);
  ASSERT_TRUE(p.ok());
  EXPECT_EQ((*p)->group_count, 3u);
  EXPECT_EQ((*p)->group_names, (GroupNames{{"n", 2}}));
  EXPECT_EQ((*p)->pattern, "(a)(?P<n>b)(c)");

  // The same text and flags give back the same object, which is why pointers are compared and not
  // contents.
  Result<PatternRef, PyError> again = re_compile("(a)(?P<n>b)(c)", 0);
  EXPECT_EQ(again->get(), p->get());
  // Read after the first pattern is cached, so the new flags must add exactly one entry and the
  // failed compile below must add none.
  const uint64_t size = pattern_cache_size();
  Result<PatternRef, PyError> other_flags = re_compile("(a)(?P<n>b)(c)", 2);
  EXPECT_NE(other_flags->get(), p->get());
  EXPECT_EQ(pattern_cache_size(), size + 1);

  Result<PatternRef, PyError> bad = re_compile("(ab", 0);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().kind, PyErrorKind::Other);
  EXPECT_EQ(bad.error().message.rfind("re.error: ", 0), 0u);
  EXPECT_EQ(pattern_cache_size(), size + 1);  // failures are not cached
  // A refused flag is an error even though the pattern "a" would compile, and the message repeats
  // the number that was passed.
  EXPECT_EQ(re_compile("a", 256).error(), PyError::unsupported("re flags 256"));
  EXPECT_EQ(re_compile("a", 1).error(), PyError::unsupported("re flags 1"));
  EXPECT_TRUE(re_compile("A", 2).ok());

  EXPECT_EQ(py_repr(compiled("a'b")), "re.compile(\"a'b\")");
  // Flags take effect through the prefix.
  EXPECT_EQ(call("^b$", "search", {s("a\nb\nc")}), "None");
  // With multiline, ^ and $ also match around inner newlines, so the b at offset 2 of "a\nb\nc" is
  // found as span (2, 3); the same search without the flag gives None.
  Result<PatternRef, PyError> m = re_compile("^b$", RE_MULTILINE);
  EXPECT_EQ(py_repr(*re_match(**m, "search", s("a\nb\nc"), 0)), "<re.Match object; span=(2, 3), match='b'>");
  Result<PatternRef, PyError> ci = re_compile("STRASSE", RE_IGNORECASE);
  EXPECT_EQ(py_repr(*re_match(**ci, "match", s("strasse"), 0)), "<re.Match object; span=(0, 7), match='strasse'>");
}

// Empty matches are the delicate part. In "axb", x* matches empty at 0, x at 1 and empty at 3; the
// empty match at 2 is dropped because it touches the end of the previous one. With an explicit
// start of 1 that match is kept, so findall gives 'x' and then two empty strings, for offsets 2
// and 3.
TEST(RuntimeRegexMatch, IterationSplitFindallSub) {
  struct Case {
    const char* pattern;
    const char* method;
    std::vector<PyValue> args;
    const char* repr;
  };
  // A group that took no part becomes None in split but an empty string in findall and sub. The
  // replacement is looked at only once something matches, so 5 or \9 does no harm when q is not
  // found. Group references are read leniently: \g<+2> and \g{2> mean group 2, and \g<01> means
  // group 1. Unknown punctuation escapes and a final backslash are kept, and the repr then doubles
  // each backslash.
  const std::vector<Case> cases = {
      {"x*", "split", {s("axb")}, "['', 'a', 'b', '']"},
      {"x*", "findall", {s("axb")}, "['', 'x', '']"},
      {"x*", "findall", {s("axb"), i(1)}, "['x', '', '']"},
      {"x*", "sub", {s("-"), s("axb")}, "'-a-b-'"},
      {"(\\d)", "split", {s("a1b2c")}, "['a', '1', 'b', '2', 'c']"},
      {"(\\d)", "split", {s("a1b2c"), i(1)}, "['a', '1', 'b2c']"},
      {"(\\d)", "split", {s("a1b2c"), i(-1)}, "['a', '1', 'b', '2', 'c']"},
      {"(a)|b", "split", {s("xby")}, "['x', None, 'y']"},
      {"(a)|(b)", "findall", {s("b")}, "[('', 'b')]"},
      {"[\\s,;]+", "split", {s("a, b;c")}, "['a', 'b', 'c']"},
      {"z", "split", {s("abc")}, "['abc']"},
      {"\\d", "findall", {s("a\xD9\xA3" "1")}, "['\xD9\xA3', '1']"},  // Unicode digits
      {"(\\w+)-(\\w+)", "sub", {s("\\2 and \\1"), s("left-right")}, "'right and left'"},
      {"(\\w+)-(\\w+)", "sub", {s("\\g<2>"), s("left-right")}, "'right'"},
      {"(\\w+)-(\\w+)", "sub", {s("\\g<+2>"), s("left-right")}, "'right'"},
      {"(\\w+)-(\\w+)", "sub", {s("\\g{2>"), s("left-right")}, "'right'"},
      {"(\\w+)-(\\w+)", "sub", {s("\\g<01>"), s("left-right")}, "'left'"},
      {"(?P<w>\\w+)-", "sub", {s("[\\g<w>]"), s("a-b")}, "'[a]b'"},
      {"(\\w+)-(\\w+)", "sub", {s("\\0|\\g<0>"), s("l-r")}, "'l-r|l-r'"},
      {"-", "sub", {s("\\."), s("a-b")}, "'a\\\\.b'"},
      {"-", "sub", {s("x\\"), s("a-b")}, "'ax\\\\b'"},
      {"-", "sub", {s("\\\\\\t"), s("a-b")}, "'a\\\\\\tb'"},
      {"(a)|b", "sub", {s("[\\1]"), s("b")}, "'[]'"},
      {"q", "sub", {i(5), s("abc")}, "'abc'"},
      {"q", "sub", {s("\\9"), s("abc")}, "'abc'"},
      {"b", "match", {s("ab"), i(1)}, "<re.Match object; span=(1, 2), match='b'>"},
      {"b", "match", {s("ab")}, "None"},
      {"b", "match", {s("abb"), i(1)}, "<re.Match object; span=(1, 2), match='b'>"},
      {"c", "match", {s("abc"), i(1)}, "None"},
      {"$", "search", {s("abc"), i(5)}, "<re.Match object; span=(3, 3), match=''>"},
      {"a", "search", {s("a"), i(-3)}, "<re.Match object; span=(0, 1), match='a'>"},
      {"a", "search", {s("ba"), PyValue::boolean(true)}, "<re.Match object; span=(1, 2), match='a'>"},
      {"(?<=a)b", "search", {s("ab"), i(1)}, "<re.Match object; span=(1, 2), match='b'>"},
      {"l+", "search", {s("h\xC3\xA9llo")}, "<re.Match object; span=(2, 4), match='ll'>"},
  };
  // Start positions and spans count code points, so ll in "h\xC3\xA9llo" is at 2 and not at byte
  // 3. A start of 5 in "abc" is cut to 3, a negative one to 0, and True counts as 1. The text
  // before the start stays visible to a lookbehind: (?<=a)b matches from position 1 of "ab".
  for (const Case& c : cases) EXPECT_EQ(call(c.pattern, c.method, c.args), c.repr) << c.pattern << " " << c.method;
}

// Goes through re_match because the fullmatch method on a pattern value is refused as unsupported,
// as the Errors test shows.
TEST(RuntimeRegexMatch, FullmatchModes) {
  PyValue p = compiled("b+");
  // This is a reference into the payload of p, so p has to outlive every use of cp.
  const CompiledPattern& cp = p.payload<CompiledPattern>();
  EXPECT_EQ(py_repr(*re_match(cp, "fullmatch", s("bb"), 0)), "<re.Match object; span=(0, 2), match='bb'>");
  EXPECT_EQ(py_repr(*re_match(cp, "fullmatch", s("bba"), 0)), "None");
  EXPECT_EQ(py_repr(*re_match(cp, "fullmatch", s("abb"), 1)), "<re.Match object; span=(1, 3), match='bb'>");
  EXPECT_EQ(py_repr(*re_match(cp, "fullmatch", s("aabb"), 1)), "None");
  EXPECT_EQ(py_repr(*re_match(cp, "match", s("abb"), 0)), "None");
}

TEST(RuntimeRegexMatch, MatchMethods) {
  // In this subject the second alternative matches, so group 1 takes no part and group 2, also
  // named x, holds ll at 2 to 4. That one match covers both the set and the unset case.
  PyValue m = *py_call_method(compiled("(a)|(?P<x>l+)"), "search", std::vector<PyValue>{s("h\xC3\xA9llo")});
  ASSERT_TRUE(m.is(PyValueKind::Match));
  auto run = [&](const char* name, std::vector<PyValue> args) {
    PyResult r = py_call_method(m, name, args);
    return r.ok() ? py_repr(*r) : fmt_py_error_debug(r.error());
  };
  const std::string index_error = error_text(PyError::index());
  EXPECT_EQ(run("span", {}), "(2, 4)");
  EXPECT_EQ(run("start", {}), "2");
  EXPECT_EQ(run("end", {s("x")}), "4");
  EXPECT_EQ(run("group", {}), "'ll'");
  EXPECT_EQ(run("group", {i(1)}), "None");
  EXPECT_EQ(run("group", {s("x"), i(0), i(1)}), "('ll', 'll', None)");
  // An unset group is not an error: its start is -1, its span (-1, -1) and its text None, or the
  // default handed to groups().
  EXPECT_EQ(run("start", {i(1)}), "-1");
  EXPECT_EQ(run("span", {i(1)}), "(-1, -1)");
  EXPECT_EQ(run("groups", {}), "(None, 'll')");
  EXPECT_EQ(run("groups", {s("-")}), "('-', 'll')");
  EXPECT_EQ(run("group", {s("nosuch")}), index_error);
  EXPECT_EQ(run("group", {i(5)}), index_error);
  EXPECT_EQ(run("group", {i(-1)}), index_error);
  EXPECT_EQ(run("group", {PyValue::floating(1.0)}), index_error);
  // Group keys are stricter than start positions: True is not taken as 1 here, and a float or a
  // negative number is an index error as well.
  EXPECT_EQ(run("group", {PyValue::boolean(true)}), index_error);
  EXPECT_EQ(run("start", {i(3)}), index_error);
  EXPECT_EQ(run("expand", {}), error_text(PyError::unsupported("Match.expand")));
  EXPECT_EQ(py_repr(*match_group_by_key(m, s("x"))), "'ll'");
  PyValue plain = *py_call_method(compiled("a"), "match", std::vector<PyValue>{s("a")});
  EXPECT_EQ(py_repr(*py_call_method(plain, "groups", {})), "()");
}

TEST(RuntimeRegexMatch, Errors) {
  struct Case {
    const char* pattern;
    const char* method;
    std::vector<PyValue> args;
    PyError error;
  };
  // Template errors appear only because the pattern matches "l-r"; with no match the replacement
  // would not be read. Rows with too few arguments name the method in the error. subn is refused
  // by name even though its argument list is too short as well.
  const std::vector<Case> cases = {
      {"(\\w+)-(\\w+)", "sub", {s("\\9"), s("l-r")}, PyError::other("re.error: invalid group reference 9")},
      {"(\\w+)-(\\w+)", "sub", {s("\\g<3>"), s("l-r")}, PyError::other("re.error: invalid group reference 3")},
      {"(\\w+)-(\\w+)", "sub", {s("\\q"), s("l-r")}, PyError::other("re.error: bad escape \\q")},
      {"(\\w+)-(\\w+)", "sub", {s("\\g<1"), s("l-r")}, PyError::other("re.error: missing >")},
      {"(\\w+)-(\\w+)", "sub", {s("\\g<>"), s("l-r")}, PyError::other("re.error: unknown group name ''")},
      {"(\\w+)-(\\w+)", "sub", {s("\\g<-1>"), s("l-r")}, PyError::other("re.error: unknown group name '-1'")},
      {"(\\w+)-(\\w+)", "sub", {s("\\g<n>"), s("l-r")}, PyError::other("re.error: unknown group name 'n'")},
      {"b", "sub", {i(5), s("abc")}, PyError::type("repl must be a str or a function")},
      {"b", "sub", {s("x")}, PyError::type("sub()")},
      {"b", "search", {}, PyError::type("search()")},
      {"b", "findall", {i(1)}, PyError::type("a str is required")},
      {"b", "sub", {s("x"), i(1)}, PyError::type("a str is required")},
      {"b", "search", {s("b"), PyValue::floating(1.0)}, PyError::type("an integer is required")},
      {"b", "split", {s("b"), s("1")}, PyError::type("an integer is required")},
      {"b", "fullmatch", {s("b")}, PyError::unsupported("re.fullmatch")},
      {"b", "finditer", {s("b")}, PyError::unsupported("re.finditer")},
      {"b", "subn", {s("b")}, PyError::unsupported("re.subn")},
  };
  for (const Case& c : cases) {
    PyResult r = py_call_method(compiled(c.pattern), c.method, c.args);
    ASSERT_FALSE(r.ok()) << c.pattern << " " << c.method;
    EXPECT_EQ(r.error(), c.error) << c.pattern << " " << c.method;
  }
}

// A repl function gets a Match of each match; its result goes in through py_str.
class GroupLength : public PyFunction {
 public:
  PyResult call(std::span<const PyValue> args) const override {
    // args[0] is the Match of the current hit, and group without arguments gives its whole text.
    PyResult g = py_call_method(args[0], "group", {});
    if (!g.ok()) return g;
    // The text lives in the payload of g, so g must stay in scope while it is read. Its size is in
    // bytes, which equals the character count for the ASCII subjects used here.
    const std::string& text = g->payload<StrObject>().text;
    if (text == "!") return PyError::value("refused");
    return PyValue::integer(static_cast<int64_t>(text.size()));
  }
};

TEST(RuntimeRegexMatch, SubWithFunction) {
  PyValue f = py_new_function(new GroupLength());
  EXPECT_EQ(call("\\w+", "sub", {f, s("ab cde")}), "'2 3'");
  // The first match, ab, is replaced normally; the error raised for the ! then becomes the result
  // of the whole call, and no partly replaced text is returned.
  EXPECT_EQ(call("\\w+|!", "sub", {f, s("ab ! c")}), error_text(PyError::value("refused")));
  EXPECT_EQ(call("q", "sub", {f, s("abc")}), "'abc'");
}

// A pattern with catastrophic backtracking fails fast with the engine's
// message instead of hanging; split, sub and findall fail whole.
TEST(RuntimeRegexMatch, MatchLimit) {
  // The nested stars can divide the run of a's in exponentially many ways, and each fails at the
  // b. An empty match does exist at the very end, but the search works from the left and gives up
  // before it gets there.
  PyValue p = compiled("(a*)*$");
  std::vector<PyValue> args{s("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab")};
  auto start = std::chrono::steady_clock::now();
  PyResult r = py_call_method(p, "search", args);
  auto elapsed = std::chrono::steady_clock::now() - start;
  // The message alone would not be enough: a limit set far too high would give the same error,
  // only much later.
  EXPECT_LT(elapsed, std::chrono::milliseconds(900));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), PyError::other("re.error: match limit exceeded"));
  PyValue nested = compiled("(x+x+)+y");
  // The y at the end is needed: PCRE2 can reject a subject at once when a letter the pattern
  // requires is absent. Here a y is present but never follows an x, so the backtracking really
  // runs.
  std::vector<PyValue> subject{s("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxz y")};
  PyResult split = py_call_method(nested, "split", subject);
  ASSERT_FALSE(split.ok());
  EXPECT_EQ(split.error(), PyError::other("re.error: match limit exceeded"));
  EXPECT_FALSE(py_call_method(nested, "findall", subject).ok());
  EXPECT_FALSE(py_call_method(nested, "sub", std::vector<PyValue>{s("-"), subject[0]}).ok());
}

}  // namespace
}  // namespace qv
