#include "qv/reader/revisions.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <set>
#include <span>
#include <string_view>

#include "qv/base/number_text.hpp"
#include "qv/reader/reading_state.hpp"
#include "qv/question/matching.hpp"
#include "qv/question/search_words.hpp"
#include "qv/solver/units.hpp"
#include "qv/reader/answer.hpp"
#include "qv/reader/label_numbers.hpp"
#include "qv/reader/reader_word_sets.hpp"

namespace qv {

namespace {

// The tokens [from, to).
std::span<const Token> part(std::span<const Token> t, std::size_t from, std::size_t to) {
  return t.subspan(from, to - from);
}

// Whether a word of [from, to) says a value is revised: one of the model's
// revising words, or, unless `strong`, of its revising signals.
bool revises(const ModelWords& words, std::span<const Token> t, std::size_t from, std::size_t to, bool strong = false) {
  const auto said = [&](const Token& w) {
    return ModelWords::holds(words.revising_words, w.lower) ||
           (!strong && ModelWords::holds(words.revising_signals, w.lower));
  };
  return std::ranges::any_of(part(t, from, to), said);
}

// The measure each adjective says ("3 m wide" is a width).
constexpr std::pair<std::string_view, std::string_view> MEASURES[] = {
    {"deep", "depth"}, {"wide", "width"}, {"long", "length"}, {"high", "height"}, {"thick", "thickness"}};

// The measure an adjective says, else the word itself.
std::string_view measured(std::string_view word) {
  const auto* found = std::ranges::find(MEASURES, word, &std::pair<std::string_view, std::string_view>::first);
  return found == std::end(MEASURES) ? word : found->second;
}

// A stated value: its number and the token after its unit or percent sign.
struct Value {
  std::size_t at = 0;
  std::size_t end = 0;
};

// The unit written after the number at `k` (a unit word, "days", too): its
// token count and dimension.
std::optional<std::pair<std::size_t, Dimension>> unit_of(std::span<const Token> tokens, std::size_t k) {
  if (const std::optional<UnitReading> unit = unit_after_number(tokens, k)) {
    return std::make_pair(unit->count, unit->parsed.dim);
  }
  // "That 100-year should have been 25-year": a unit joined by a hyphen.
  const std::optional<UnitReading> joined =
      k + 1 < tokens.size() && tokens[k + 1].text == "-" ? stated_unit(tokens, k) : std::nullopt;
  if (joined && joined->count == 2) return std::make_pair(joined->count, joined->parsed.dim);
  return std::nullopt;
}

std::optional<Value> value_at(std::span<const Token> tokens, std::size_t k) {
  if (k >= tokens.size() || tokens[k].kind != TokenKind::Number || !std::isfinite(tokens[k].number)) {
    return std::nullopt;
  }
  // The power of a unit ("m^3/s", "m3 s-1", "kN m^-2").
  const bool minus = k > 1 && tokens[k - 1].text == "-" && !tokens[k - 1].after_space && !tokens[k].after_space;
  const Token* before = k > 0 ? &tokens[minus ? k - 2 : k - 1] : nullptr;
  if (before != nullptr && (before->text == "^" || (minus && before->kind == TokenKind::Word))) return std::nullopt;
  std::size_t end = k + 1;
  // "0.05 in place of 0.04", "5 in the first": "in" a preposition, no inch.
  const auto preposition = [&] {
    static constexpr std::string_view AFTER_IN[] = {"place", "the", "a", "an", "case", "each", "both", "all"};
    return end + 1 < tokens.size() && tokens[end].lower == "in" && is_one_of(tokens[end + 1].lower, AFTER_IN);
  };
  if (end < tokens.size() && tokens[end].text == "%") {
    ++end;
  } else if (const auto unit = unit_of(tokens, k); unit && !preposition()) {
    end += unit->first;
  }
  return Value{k, end};
}

bool has_unit(const Value& v) { return v.end > v.at + 1; }

// The measure the word after a value says ("wide"), or none.
std::string_view measure_after(std::span<const Token> t, const Value& v) {
  if (v.end >= t.size() || measured(t[v.end].lower) == t[v.end].lower) return {};
  return measured(t[v.end].lower);
}

std::optional<Dimension> dim_of(std::span<const Token> tokens, const Value& v) {
  if (!has_unit(v)) return std::nullopt;
  if (tokens[v.at + 1].text == "%") return Dimension{};
  const auto unit = unit_of(tokens, v.at);
  return unit ? std::optional<Dimension>(unit->second) : std::nullopt;
}

// Values of one kind: the same dimension, or one of them without a unit.
bool same_kind(std::span<const Token> tokens, const Value& a, const Value& b) {
  const std::optional<Dimension> x = dim_of(tokens, a);
  const std::optional<Dimension> y = dim_of(tokens, b);
  return !x || !y || *x == *y;
}

bool number(const Token& t) { return t.kind == TokenKind::Number; }

bool ends_sentence(const Token& t) {
  return t.text.size() == 1 && (t.text[0] == '.' || t.text[0] == '?' || t.text[0] == '!');
}

// "... y 0.45 m That 2.5 should have been 3.125", "... capacity Bump the
// 10 kPa up": a capitalised word that opens a clause, right after a word in
// lower case or a value, starts a sentence no mark ended; one in a title
// ("Flow In The Channel") follows a capitalised word, a date ("3 March the")
// a number.
bool runs_on(std::span<const Token> tokens, std::size_t k) {
  const auto capital = [](const Token& t) {
    return t.kind == TokenKind::Word && t.text.size() >= 2 && t.text[0] >= 'A' && t.text[0] <= 'Z' &&
           t.text.substr(1) == t.lower.substr(1);
  };
  if (k == 0 || tokens[k].after_line || !capital(tokens[k]) || capital(tokens[k - 1]) ||
      tokens[k - 1].kind == TokenKind::Punct) {
    return false;
  }
  static constexpr std::string_view DETERMINERS[] = {"the", "that", "this", "these", "those"};
  const bool determined = tokens[k - 1].kind == TokenKind::Word && k + 1 < tokens.size() &&
                          is_one_of(tokens[k + 1].lower, DETERMINERS);
  return is_stop_word(tokens[k].lower) || determined;
}

// "8 m3/s; correction: the width is 3.5 m": a ";" before revising words
// opens their sentence as a full stop would.
std::size_t sentence_start(std::span<const Token> tokens, std::size_t at, const ModelWords& words) {
  const auto opens = [&](std::size_t k) { return tokens[k - 1].text == ";" && revises(words, tokens, k, k + 1); };
  while (at > 0 && !ends_sentence(tokens[at - 1]) && !runs_on(tokens, at) && !opens(at)) --at;
  return at;
}

// The token after the sentence's closing mark, the next sentence's first
// where none closes it, or the end.
std::size_t sentence_end(std::span<const Token> tokens, std::size_t at) {
  for (std::size_t k = at; k < tokens.size(); ++k) {
    if (ends_sentence(tokens[k])) return k + 1;
    if (k > at && runs_on(tokens, k)) return k;
  }
  return tokens.size();
}

bool asks(std::span<const Token> tokens, std::size_t from, std::size_t to) {
  return std::ranges::any_of(part(tokens, from, to), [](const Token& t) { return t.text == "?"; });
}

// The first value from `from` on, over at most `words` words and any punctuation.
std::optional<Value> value_after(std::span<const Token> tokens, std::size_t from, std::size_t words) {
  for (std::size_t k = from; k < tokens.size() && !ends_sentence(tokens[k]); ++k) {
    if (const std::optional<Value> v = value_at(tokens, k)) return v;
    if (tokens[k].kind == TokenKind::Word && words-- == 0) break;
  }
  return std::nullopt;
}

// Back from `at` over the marks and words `over`, and over an ellipsis
// ("0.04... no wait"), which is no full stop.
std::size_t back_over(std::span<const Token> tokens, std::size_t at, std::span<const std::string_view> over) {
  const auto dots = [&](std::size_t k) { return tokens[k - 1].text == "." && k >= 2 && tokens[k - 2].text == "."; };
  while (at > 0 && (is_one_of(tokens[at - 1].lower, over) || tokens[at - 1].text == "\u2026" || dots(at))) {
    if (tokens[at - 1].text == ".") {
      while (at > 0 && tokens[at - 1].text == ".") --at;
    } else {
      --at;
    }
  }
  return at;
}

// The value written right before `at`, over marks, hesitations and its
// measuring word ("85 m³/s (make that", "2.5 m, sorry,", "3 m wide (sorry,").
std::optional<Value> value_right_before(std::span<const Token> tokens, std::size_t at) {
  static constexpr std::string_view OVER[] = {"(", ",", "-", "\u2013", "\u2014", ":", ";", "or", "oh", "er", "um", "no"};
  std::size_t k = back_over(tokens, at, OVER);
  if (k < at && k > 0 && measured(tokens[k - 1].lower) != tokens[k - 1].lower) --k;
  for (std::size_t n = k; n-- > 0 && k - n <= 8;) {
    const std::optional<Value> v = value_at(tokens, n);
    if (!v) continue;
    // "188 days in place of": the unit read on into the words after it ends before them.
    if (v->end > k && at < tokens.size() && tokens[at].kind == TokenKind::Word) return Value{v->at, k};
    return v->end == k ? v : std::nullopt;
  }
  return std::nullopt;
}

// The value of the same kind nearest before `before`.
std::optional<Value> nearest_of_kind(std::span<const Token> tokens, std::size_t before, const Value& like) {
  for (std::size_t n = before; n-- > 0;) {
    const std::optional<Value> v = value_at(tokens, n);
    if (v && v->end <= before && has_unit(*v) == has_unit(like) && same_kind(tokens, *v, like)) return v;
  }
  return std::nullopt;
}

// Earlier statements of the value `said` ("the 2.5 m should read ..."):
// the same number, of its kind; said with its unit, not a bare number ("Tue
// 4 Mar" is no "4 ft").
std::vector<Value> said_before(std::span<const Token> tokens, std::size_t before, const Value& said) {
  std::vector<Value> out;
  for (std::size_t n = 0; n < before; ++n) {
    const std::optional<Value> v = value_at(tokens, n);
    if (v && v->end <= before && tokens[n].number == tokens[said.at].number && same_kind(tokens, *v, said) &&
        (has_unit(*v) || !has_unit(said))) {
      out.push_back(*v);
    }
  }
  return out;
}

// Earlier values of the kind that `words` name ("the depth should read 2.75
// m"); all of the kind where no words are given. A value's own words are the
// few before it, back to a mark or another value and its noun, and the noun
// or measuring word right after it. One value so named must have the last
// word, the quantity ("the backfill friction angle" is no "backfill slope"),
// and each other word in its sentence; of several, the one with every word.
std::vector<Value> named_before(std::span<const Token> tokens, std::size_t before, const Value& like,
                                const std::vector<std::string>& words, const ModelWords& model) {
  const auto stops = [&](std::size_t k) {
    const Token& t = tokens[k];
    // "80 mm in diameter and 120 mm long": "and" opens the next value's words.
    // "LEVEL BOOK – Site 22": a dash or a colon ends a heading's words.
    return t.kind == TokenKind::Number || t.unit || ends_sentence(t) || t.text == "," || t.text == ";" ||
           t.lower == "and" || t.text == ":" || t.text == "\u2013" || t.text == "\u2014" ||
           (t.text == "-" && t.after_space);
  };
  std::vector<Value> all;
  std::vector<Value> candidates;
  std::vector<Value> complete;
  std::vector<Value> own_words;  // those with every word among their own
  std::vector<std::string> others_own;  // the words candidates hold, but the complete one's
  std::vector<std::string> complete_own;
  for (std::size_t n = 0; n < before; ++n) {
    const std::optional<Value> v = value_at(tokens, n);
    if (!v || v->end > before || !same_kind(tokens, *v, like) || (has_unit(like) && !has_unit(*v))) continue;
    all.push_back(*v);
    if (words.empty()) continue;
    std::vector<std::string> own;
    // "S .0008 n 0.017": a symbol between two values is the next one's.
    const auto symbol_of_next = [&](std::size_t k) {
      return tokens[k].text.size() <= 2 && k + 1 < tokens.size() && tokens[k + 1].kind == TokenKind::Number;
    };
    for (std::size_t k = n; k-- > 0 && n - k <= 4 && !stops(k);) {
      if (k > 0 && (tokens[k - 1].unit || tokens[k - 1].kind == TokenKind::Number)) {
        if (symbol_of_next(k)) own.push_back(tokens[k].word.normal);
        break;
      }
      own.push_back(tokens[k].word.normal);
    }
    if (v->end < tokens.size() && !tokens[v->end].after_line && tokens[v->end].kind == TokenKind::Word &&
        !symbol_of_next(v->end)) {
      own.push_back(tokens[v->end].word.normal);
      // "6 mm in diameter".
      if (tokens[v->end].lower == "in" && v->end + 1 < tokens.size()) own.push_back(tokens[v->end + 1].word.normal);
      if (measured(tokens[v->end].lower) != tokens[v->end].lower) own.emplace_back(measured(tokens[v->end].lower));
    }
    const auto has = [&](const std::string& w) { return std::find(own.begin(), own.end(), w) != own.end(); };
    if (std::none_of(words.begin(), words.end(), has)) continue;
    candidates.push_back(*v);
    const std::size_t from = sentence_start(tokens, n, model);
    const std::size_t to = sentence_end(tokens, v->end);
    const auto in_sentence = [&](const std::string& w) {
      return has(w) || std::ranges::any_of(part(tokens, from, to), [&](const Token& t) { return t.word.normal == w; });
    };
    const bool whole = has(words.back()) && std::all_of(words.begin(), words.end(), in_sentence);
    if (whole) complete.push_back(*v);
    (whole ? complete_own : others_own).insert((whole ? complete_own : others_own).end(), own.begin(), own.end());
    if (std::all_of(words.begin(), words.end(), has)) own_words.push_back(*v);
  }
  if (words.empty()) return all;
  if (candidates.size() == 1) return complete;
  // Of several, the one whose own words say them all ("the standpipe
  // diameter"); one only complete in its sentence may be another's ("the
  // maximum dry unit weight" is no "minimum dry unit weight is 14.9").
  if (own_words.size() == 1) return own_words;
  const bool contested = std::any_of(words.begin(), words.end(), [&](const std::string& w) {
    return std::find(complete_own.begin(), complete_own.end(), w) == complete_own.end() &&
           std::find(others_own.begin(), others_own.end(), w) != others_own.end();
  });
  return complete.size() == 1 && !contested ? complete : candidates;
}

bool same_word(const Token& a, const Token& b) { return a.lower == b.lower; }

bool word_is(std::span<const Token> tokens, std::size_t k, std::string_view word) {
  return k < tokens.size() && tokens[k].lower == word;
}

// "instead of", "in place of", "rather than", ", not" at `at`: their count of words, or 0.
std::size_t replacing_words(std::span<const Token> tokens, std::size_t at) {
  const auto is = [&](std::size_t k, std::string_view w) { return word_is(tokens, k, w); };
  if (is(at, "in") && is(at + 1, "place") && is(at + 2, "of")) return 3;
  const bool two = (is(at, "instead") && is(at + 1, "of")) || (is(at, "rather") && is(at + 1, "than")) ||
                   (is(at, ",") && is(at + 1, "not"));
  return two ? 2 : 0;
}

// "I'm not sure who's right", "5 m, or maybe 6 m?", "the client says it
// should be 6 m": a revision its own words doubt, or another reports, is not read.
bool doubted(std::span<const Token> tokens, std::size_t from, std::size_t to, const ModelWords& words) {
  const std::size_t end = sentence_end(tokens, to);
  const auto doubting = [&](const Token& t) { return ModelWords::holds(words.doubting_words, t.lower); };
  if (std::ranges::any_of(part(tokens, sentence_start(tokens, from, words), end), doubting)) return true;
  // "27° → 22°, still checking", "6 m (to be confirmed)": not yet known.
  const auto word = [&](std::size_t k, std::string_view w) { return word_is(tokens, k, w); };
  for (std::size_t k = end; k < std::min(end + 6, tokens.size()); ++k) {
    if ((word(k, "still") && (word(k + 1, "checking") || word(k + 1, "to"))) || word(k, "tbc") ||
        word(k, "unconfirmed") || (word(k, "be") && word(k + 1, "confirmed"))) {
      return true;
    }
  }
  return false;
}

// The tokens of `v`; a bare number with the unit [unit_from, unit_to) of the value it stands for.
std::vector<Token> with_unit(std::span<const Token> t, const Value& v, std::size_t unit_from, std::size_t unit_to) {
  std::vector<Token> with(t.begin() + v.at, t.begin() + v.end);
  if (!has_unit(v)) with.insert(with.end(), t.begin() + unit_from, t.begin() + unit_to);
  return with;
}

struct Edit {
  std::size_t from = 0;
  std::size_t to = 0;
  std::vector<Token> with;
};

struct Reader {
  std::vector<Token>& tokens;
  std::vector<Edit> edits;
  std::vector<bool> used;  // tokens an edit takes
  Revisions out;

  const ModelWords& words;
  // Only read, never refused: a later pass reads again what this one cannot.
  bool trying = false;

  Reader(std::vector<Token>& t, const ModelWords& w) : tokens(t), used(t.size(), false), words(w) {}

  bool free(std::size_t from, std::size_t to) const {
    return std::none_of(used.begin() + static_cast<std::ptrdiff_t>(from), used.begin() + static_cast<std::ptrdiff_t>(to),
                        [](bool u) { return u; });
  }

  void take(std::size_t from, std::size_t to, std::vector<Token> with = {}) {
    std::fill(used.begin() + static_cast<std::ptrdiff_t>(from), used.begin() + static_cast<std::ptrdiff_t>(to), true);
    edits.push_back({from, to, std::move(with)});
  }

  // `now` written in place of `old`, the tokens from `from` to `to` (which
  // hold `now`) taken out; false, changing nothing, where they overlap an edit.
  bool replace(const Value& old, const Value& now, std::size_t from, std::size_t to) {
    if (!free(old.at, old.end) || !free(from, to) || (old.end > from && old.at < to)) return false;
    const char sign = tokens[old.at].text.front();
    const bool signed_only = (sign == '-' || sign == '+') && tokens[now.at].text.front() != '-' && tokens[now.at].text.front() != '+';
    const bool doubt = doubted(tokens, std::min(from, now.at), std::max(to, now.end), words);
    if (trying && (doubt || signed_only)) return false;
    if (doubt || signed_only) {
      // "−1.8%, sorry, 2.2%": whether the sign goes too is not said; neither value is read.
      unread(from, to, doubt ? tokens[old.at].text : std::string());
      if (!doubt) take(old.at, old.end);
      take(from, to);
      return true;
    }
    std::vector<Token> with = with_unit(tokens, now, old.at + 1, old.end);
    with.front().after_space = tokens[old.at].after_space;
    with.front().after_line = tokens[old.at].after_line;
    out.replaced.push_back(aside_entry(written_span(tokens, old.at, old.end), "replaced by " + written_span(with, 0, with.size())));
    take(old.at, old.end, std::move(with));
    take(from, to);
    return true;
  }

  // Every earlier statement `olds` replaced by `now`; where one cannot be,
  // the correction is not read and `withdrawn` is in no form.
  void replace_each(const std::vector<Value>& olds, const Value& now, std::size_t from, std::size_t to,
                    const std::string& withdrawn) {
    bool all = true;
    for (const Value& old : olds) all = replace(old, now, from, to) && all;
    if (!all) unread(from, to, withdrawn);
  }

  // A correction not read; `old`, the number it withdraws where known, is
  // then shown in no form.
  void unread(std::size_t from, std::size_t to, std::string old = {}) {
    if (!trying) out.unread.push_back({.kind = DoubtKind::RevisionUnread, .words = written_span(tokens, from, to), .other = std::move(old)});
  }

  void apply() {
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.from > b.from; });
    for (Edit& e : edits) {
      if (e.to < tokens.size() && e.with.empty() && e.from < e.to) tokens[e.to].after_line = tokens[e.to].after_line || tokens[e.from].after_line;
      tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(e.from), tokens.begin() + static_cast<std::ptrdiff_t>(e.to));
      tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(e.from), std::make_move_iterator(e.with.begin()),
                    std::make_move_iterator(e.with.end()));
    }
  }
};

// The start of a correction clause: the mark opening it ("(", ",", "-"), or
// an ellipsis ("14 m... no wait").
std::size_t clause_open(std::span<const Token> tokens, std::size_t at) {
  static constexpr std::string_view MARKS[] = {"(", ",", "-"};
  return back_over(tokens, at, MARKS);
}

// The end of a correction clause after its value: the bracket or the comma
// it opened closes it ("2.5 m, sorry, 3.1 m, wide"); a comma ending its
// line is the line's, and keeps the next line in the sentence.
std::size_t clause_close(std::span<const Token> tokens, std::size_t from, std::size_t end) {
  if (end < tokens.size() && tokens[from].text == "(" && tokens[end].text == ")") return end + 1;
  const bool line_ends = end + 1 < tokens.size() && tokens[end + 1].after_line;
  if (end < tokens.size() && tokens[from].text == "," && tokens[end].text == "," && !line_ends) return end + 1;
  return end;
}

// "2.5 m, sorry, 2.75 m": the value right before the words is replaced.
// "1.1 m at 80 m, sorry, 1.3 m at 80 m": the correction says the phrase
// again; the numbers that differ are the corrected ones. Gives whether it did.
bool restated_phrase(Reader& r, std::size_t at, std::size_t after) {
  const std::vector<Token>& t = r.tokens;
  std::size_t from = after;
  while (from < t.size() && t[from].kind == TokenKind::Punct && !ends_sentence(t[from])) ++from;
  std::size_t to = from;
  while (to < t.size() && !ends_sentence(t[to]) && t[to].text != "," && t[to].text != ")") ++to;
  const std::size_t open = clause_open(t, at);
  const std::size_t length = to - from;
  if (length < 2 || open < length || r.used[from]) return false;
  const std::size_t before = open - length;
  std::vector<std::pair<Value, Value>> changed;
  for (std::size_t k = 0; k < length; ++k) {
    const Token& a = t[before + k];
    const Token& b = t[from + k];
    if (a.kind == TokenKind::Number && b.kind == TokenKind::Number) {
      const std::optional<Value> old = value_at(t, before + k);
      const std::optional<Value> now = value_at(t, from + k);
      if (a.number != b.number && old && now) changed.push_back({*old, *now});
    } else if (a.lower != b.lower) {
      return false;
    }
  }
  if (changed.empty()) return false;
  to = clause_close(t, open, to);
  bool read = true;
  for (std::size_t c = 0; c < changed.size(); ++c) {
    // The first change takes the correction's words out; the others only write their number.
    const std::size_t at_new = changed[c].second.at;
    read = r.replace(changed[c].first, changed[c].second, c == 0 ? open : at_new, c == 0 ? to : at_new) && read;
  }
  if (!read) r.unread(open, to);
  return true;
}

bool inline_correction(Reader& r, std::size_t at, std::size_t after) {
  const std::vector<Token>& t = r.tokens;
  const std::optional<Value> now = value_after(t, after, 2);
  if (!now || r.used[now->at]) return false;
  if (restated_phrase(r, at, after)) return true;
  std::optional<Value> old = value_right_before(t, at);
  const std::size_t from = clause_open(t, at);
  std::size_t to = clause_close(t, from, now->end);
  // "I mean 56 mm/h, I read the wrong row": the rest of its sentence explains.
  if (!old && (at == 0 || ends_sentence(t[at - 1]))) {
    const std::size_t end = sentence_end(t, now->end);
    const bool more = asks(t, now->end, end) || std::ranges::any_of(part(t, now->end, end), number);
    // "Oops, 250 mm was a typo for 200 mm": a value said before, or one of
    // several, tells no value it replaces.
    if (!more && said_before(t, at, *now).empty()) old = nearest_of_kind(t, at, *now);
    if (!more) to = end;
  }
  // "3 m wide (sorry, 3.5 m deep)": each its own measure.
  const bool measures = old && !measure_after(t, *old).empty() && !measure_after(t, *now).empty() &&
                        measure_after(t, *old) != measure_after(t, *now);
  if (!old || !same_kind(t, *old, *now) || measures || !r.replace(*old, *now, from, to)) {
    r.unread(from, to, old ? t[old->at].text : std::string());
  }
  return true;
}

// Words that open a correction sentence and say nothing of the value.
bool opener(const Token& t, const ModelWords& words) {
  return t.kind == TokenKind::Punct || ModelWords::holds(words.correction_openers, t.lower);
}

// A value said anew after words that name the one it replaces ("the depth
// should be 2.75 m", "the width is now 6 m"): its sentence from `start`, its
// words from `subject` on (past those opening a correction), the revision's
// end `to`; the value replaced said again ("the 2.5 m"), or the words naming it.
struct Restated {
  Value now;
  std::size_t start = 0, subject = 0, to = 0;
  std::optional<Value> said;
  std::vector<std::string> words;
};

// The value from `after` on, over "=" and ":", and what the words of its
// sentence before `at` say of the one it replaces.
std::optional<Restated> restated(const Reader& r, std::size_t at, std::size_t after) {
  const std::vector<Token>& t = r.tokens;
  while (after < t.size() && (t[after].text == "=" || t[after].text == ":")) ++after;
  const std::optional<Value> now = value_at(t, after);
  if (!now || r.used[now->at]) return std::nullopt;
  const std::size_t start = sentence_start(t, at, r.words);
  const std::size_t end = sentence_end(t, now->end);
  std::size_t subject = start;
  while (subject < at && opener(t[subject], r.words)) ++subject;
  Restated s{*now, start, subject, asks(t, start, end) ? now->end : end, std::nullopt, {}};
  for (std::size_t k = subject; k < at; ++k) {
    if (!s.said) s.said = value_at(t, k);
    if (t[k].kind == TokenKind::Word && !t[k].unit && !is_stop_word(t[k].word.normal)) {
      s.words.push_back(t[k].word.normal);
    }
  }
  return s;
}

// "the fourth reading", "the 2nd value": the place an ordinal word between
// `from` and `to` gives, from 1; 0 for none.
std::size_t ordinal_in(std::span<const Token> tokens, std::size_t from, std::size_t to) {
  for (std::size_t k = from; k < to; ++k) {
    if (const std::size_t place = ordinal_word(tokens[k].lower)) return place;
    if (tokens[k].kind == TokenKind::Number && ordinal(tokens, k)) return static_cast<std::size_t>(tokens[k].number);
  }
  return 0;
}

// The values of the kind of `like` before `before` when they are one run
// ("18, 22, 27 and 31 blows"): marks and a word at most between two; else none.
std::optional<std::vector<Value>> one_run_before(std::span<const Token> tokens, std::size_t before, const Value& like) {
  std::vector<Value> run;
  for (std::size_t n = 0; n < before; ++n) {
    const std::optional<Value> v = value_at(tokens, n);
    if (!v || v->end > before || !same_kind(tokens, *v, like) || has_unit(*v) != has_unit(like)) continue;
    if (!run.empty()) {
      std::size_t words = 0;
      bool sentence = false;
      for (std::size_t k = run.back().end; k < v->at; ++k) {
        words += tokens[k].kind == TokenKind::Word ? 1 : 0;
        sentence = sentence || ends_sentence(tokens[k]) || tokens[k].text == ":";
        // "r1=20 m s1=3.85 m": values each given a name are no run.
        if (tokens[k].text == "=") return std::nullopt;
      }
      // A run starts again after a sentence or a heading ("BM RL 52.300. Readings: ...").
      if (sentence && run.size() == 1) run.clear();
      else if (words > 1 || sentence) return std::nullopt;
    }
    run.push_back(*v);
    n = v->end - 1;
  }
  if (run.size() < 2) return std::nullopt;
  return run;
}

// "Correction: the 2.5 m should read 2.75 m.", "the depth should be 2.75
// m": the value said, or named, before the words is replaced.
bool should_read(Reader& r, std::size_t at, std::size_t after) {
  const std::vector<Token>& t = r.tokens;
  const std::optional<Restated> s = restated(r, at, after);
  if (!s) return false;
  const auto& [now, start, subject, to, said, words] = *s;
  // "The drainage path should be 2.5 m": a statement, unless its sentence
  // says it corrects, or the value it replaces is said again.
  const bool corrects = t[at + 1].lower == "read" || subject > start ||
                        std::ranges::any_of(part(t, subject, at), number);
  std::vector<Value> olds;
  const std::size_t place = ordinal_in(t, subject, at);
  if (place > 0) {
    // "the fourth reading should be 0.847": the place in the one run of values said.
    const std::optional<std::vector<Value>> run = one_run_before(t, start, now);
    // "the second distance should read 125 m" of "r1 = 20 m s1 = 3.85 m r2
    // = 100 m": a run of one kind, which its noun names, or none.
    const std::vector<Value> named = named_before(t, start, now, words, r.words);
    if (run && place <= run->size() && (named.empty() || named.size() == run->size())) olds = {(*run)[place - 1]};
  } else if (said) {
    olds = said_before(t, start, *said);
  } else {
    // Words that name no value before name none of them ("the confining stress should be 150 kPa").
    olds = named_before(t, start, now, words, r.words);
    if (olds.size() > 1 || words.empty()) olds = named_before(t, start, now, {}, r.words);
  }
  const bool one = olds.size() == 1 && same_kind(t, olds.front(), now);
  if (!one && !corrects && place == 0) return false;
  if (!one || !r.replace(olds.front(), now, start, to)) r.unread(start, to);
  return true;
}

// Whether a number or a list before `before` holds the number at `at` as one
// of its entries ("300" of "100 / 200 / 300", "120" of the point "(120, 80)").
bool said_within_before(std::span<const Token> tokens, std::size_t before, std::size_t at) {
  return std::ranges::any_of(part(tokens, 0, before), [&](const Token& t) {
    return (t.kind == TokenKind::Number || t.kind == TokenKind::List) && said_within(t.text, tokens[at].text);
  });
}

// A sentence that asks nothing and states no number but the two of its
// correction is the correction, and goes whole ("Correction to the above:
// 8 m3/s → 10 m3/s."); else only the words of it go.
bool whole_correction(std::span<const Token> t, std::size_t start, std::size_t end, const Value& a, const Value& b) {
  bool whole = !asks(t, start, end);
  for (std::size_t k = start; k < end && whole; ++k) whole = k == a.at || k == b.at || t[k].kind != TokenKind::Number;
  return whole;
}

// "Use 225 kPa instead of 180 kPa.", "520, not 502": the value said after
// the words is replaced by the one before them where the question said it
// earlier; said nowhere else, it is only the value not meant, and stays.
bool instead_of(Reader& r, std::size_t at, std::size_t after) {
  const std::vector<Token>& t = r.tokens;
  // "1.846 in place of the 1.765 booked".
  if (word_is(t, after, "the")) ++after;
  const std::optional<Value> old_said = value_at(t, after);
  const std::optional<Value> now = value_right_before(t, at);
  if (!old_said || !now) return false;
  std::size_t start = sentence_start(t, now->at, r.words);
  std::vector<Value> olds = said_before(t, start, *old_said);
  // "b 4 m q 12 m^3/s Use 5 m instead of 4 m.": said in the same run of words.
  if (olds.empty() && !(olds = said_before(t, now->at, *old_said)).empty()) start = now->at;
  // "One change: 5 ft rather than 4 ft." above the question it changes.
  for (const Value& v : said_before(t, olds.empty() ? t.size() : 0, *old_said)) {
    if (v.at >= sentence_end(t, old_said->end)) olds.push_back(v);
  }
  if (olds.empty()) {
    // "V=98 cm^3 ... use 122 cm instead of 98 cm", "σ3 = 100 / 200 / 300 kPa
    // ... 375 kPa instead of 300 kPa": the number said before in another
    // unit or in a list; which value is meant is not clear.
    if (!said_within_before(t, start, old_said->at)) return false;
    r.unread(now->at, old_said->end, t[old_said->at].text);
    return true;
  }
  const std::size_t end = sentence_end(t, old_said->end);
  const bool correction = whole_correction(t, start, end, *now, *old_said);
  const std::size_t from = correction ? start : now->at;
  const std::size_t to = correction ? end : old_said->end;
  r.replace_each(olds, *now, from, to, t[old_said->at].text);
  return true;
}

// "Please replace 0.6 with 0.64", "change 5 m to 6 m", "swap 120 for 130":
// the value said first, where the question said it before, becomes the other.
bool replace_with(Reader& r, std::size_t at) {
  static constexpr std::string_view LINKS[] = {"to", "with", "by"};
  const std::vector<Token>& t = r.tokens;
  std::size_t k = at + 1;
  while (k < t.size() && (t[k].lower == "the" || t[k].lower == "that" || t[k].lower == "it")) ++k;
  const std::optional<Value> old_said = value_at(t, k);
  // "Change the channel width to 10 ft": the value its words name, as
  // "should be" reads it.
  if (!old_said) {
    while (k < t.size() && k < at + 7 && t[k].kind == TokenKind::Word && !is_one_of(t[k].lower, LINKS)) ++k;
    return k + 1 < t.size() && is_one_of(t[k].lower, LINKS) && value_at(t, k + 1) && should_read(r, k, k + 1);
  }
  if (old_said->end >= t.size()) return false;
  const std::string& link = t[old_said->end].lower;
  if (link != "with" && link != "by" && link != "to" && link != "for") return false;
  const std::optional<Value> now = value_at(t, old_said->end + 1);
  if (!now || !same_kind(t, *old_said, *now)) return false;
  const std::size_t from = sentence_start(t, at, r.words);
  const std::size_t to = sentence_end(t, now->end);
  const std::vector<Value> olds = said_before(t, from, *old_said);
  if (olds.empty()) r.unread(from, to, t[old_said->at].text);
  else r.replace_each(olds, *now, from, to, t[old_said->at].text);
  return true;
}

// "Use 1,200 m for pipe B" above a quoted "Pipe B: 1,100 m": a value given
// again for what the question said a value of elsewhere replaces that one.
bool use_for(Reader& r, std::size_t at) {
  const std::vector<Token>& t = r.tokens;
  const std::optional<Value> now = value_at(t, at + 1);
  if (!now || now->end >= t.size() || t[now->end].lower != "for") return false;
  std::size_t name_end = now->end + 1;
  while (name_end < t.size() && name_end < now->end + 4 && t[name_end].kind == TokenKind::Word && !t[name_end].unit) {
    ++name_end;
  }
  const std::size_t length = name_end - (now->end + 1);
  if (length == 0) return false;
  const std::size_t start = sentence_start(t, at, r.words);
  const std::size_t end = sentence_end(t, name_end);
  std::vector<Value> olds;
  for (std::size_t n = 0; n + length < t.size(); ++n) {
    if (n >= start && n < end) continue;
    if (!std::ranges::equal(part(t, n, n + length), part(t, now->end + 1, name_end), same_word)) continue;
    std::size_t v = n + length;
    while (v < t.size() && (t[v].text == ":" || t[v].text == "=" || t[v].lower == "is")) ++v;
    const std::optional<Value> old = value_at(t, v);
    if (old && same_kind(t, *old, *now)) olds.push_back(*old);
  }
  if (olds.empty()) return false;
  if (olds.size() != 1 || !r.replace(olds.front(), *now, start, end)) r.unread(start, end);
  return true;
}

// "5 m → 6 m", "120 m -> 150 m", "for 52 read 65": the arrow at `at` and the
// token after it, or 0.
std::size_t arrow_end(std::span<const Token> tokens, std::size_t at) {
  // "Errata: for 52 read 65": "read" after a value "for" points at.
  if (tokens[at].lower == "read") {
    const std::optional<Value> v = value_right_before(tokens, at);
    return v && v->end == at && v->at > 0 && tokens[v->at - 1].lower == "for" ? at + 1 : 0;
  }
  // Every token is asked: most start with none of the arrows' first bytes.
  const char first = tokens[at].text.empty() ? '\0' : tokens[at].text.front();
  if (first != '\xE2' && first != '-' && first != '=') return 0;
  if (tokens[at].text == "\u2192" || tokens[at].text == "\u21d2") return at + 1;
  const bool two = at + 1 < tokens.size() && (tokens[at].text == "-" || tokens[at].text == "=") &&
                   tokens[at + 1].text == ">" && !tokens[at + 1].after_space;
  return two ? at + 2 : 0;
}

// "EDIT: 5 m → 6 m", "width 2.5 m -> 3.0 m per rev B": the value before
// the arrow, where the question said it, becomes the one after it.
bool arrow_revision(Reader& r, std::size_t at) {
  const std::vector<Token>& t = r.tokens;
  const std::size_t after = arrow_end(t, at);
  const std::optional<Value> now = after == 0 ? std::nullopt : value_at(t, after);
  const std::optional<Value> old_said = value_right_before(t, at);
  if (!now || !old_said || old_said->end != at || !same_kind(t, *old_said, *now)) return false;
  // "27° → 22°?": the new value asked about, not given.
  if (now->end < t.size() && t[now->end].text == "?") {
    r.unread(old_said->at, now->end + 1, t[old_said->at].text);
    return true;
  }
  // "Correction to the note below: 120 m → 150 m.": said before it or after.
  std::vector<Value> olds = said_before(t, old_said->at, *old_said);
  for (const Value& v : said_before(t, t.size(), *old_said)) {
    if (v.at >= now->end) olds.push_back(v);
  }
  const bool restates = !olds.empty();
  // "(120, 80) ... EDIT: 120 → 150": said inside a point or a list, which
  // entry it is is not read.
  if (!restates && said_within_before(t, old_said->at, old_said->at)) {
    r.unread(old_said->at, now->end, t[old_said->at].text);
    return true;
  }
  // Said here only, it is the value, replaced in place ("flume 2.5 m -> 3.0 m wide").
  if (!restates) olds = {*old_said};
  const std::size_t start = sentence_start(t, old_said->at, r.words);
  const std::size_t end = sentence_end(t, now->end);
  const bool whole = restates && whole_correction(t, start, end, *old_said, *now);
  r.replace_each(olds, *now, whole ? start : restates ? old_said->at : at, whole ? end : now->end, t[old_said->at].text);
  return true;
}

// "the width is now 6 m": the value said, or named, before "is now" becomes the
// one after it; with no earlier value of its kind it is only said, and stays.
bool now_is(Reader& r, std::size_t at) {
  const std::vector<Token>& t = r.tokens;
  std::optional<Restated> s = restated(r, at, at + 1);
  if (!s) return false;
  auto& [now, start, subject, to, said, words] = *s;
  // "the depth of soil in contact is now 2.4 m": the words the question said
  // before name the value; a noun said nowhere before ("the curve length is
  // actually 300 m" beside "L = 240 m") names no known value.
  const std::string head = words.empty() ? std::string() : words.back();
  std::erase_if(words, [&](const std::string& w) {
    return std::ranges::none_of(part(t, 0, s->start), [&](const Token& said_word) {
      return said_word.word.normal == w || (said_word.lower != w && measured(said_word.lower) == w);
    });
  });
  // "The clay layer is now 5.4 m thick": words that name no earlier value say it.
  const std::vector<Value> olds = said ? said_before(t, start, *said) : named_before(t, start, now, words, r.words);
  if (olds.empty() || (!said && words.empty())) return false;
  if (!said && words.back() != head) {
    r.unread(start, to);
  } else if (revises(r.words, t, now.end, to)) {
    r.unread(start, to, said ? t[said->at].text : t[olds.front().at].text);
  } else if (olds.size() != 1 || !same_kind(t, olds.front(), now) || !r.replace(olds.front(), now, start, to)) {
    r.unread(start, to, said ? t[said->at].text : std::string());
  }
  return true;
}

// "s = 1.62 m (re-dipped with the other tape: 1.48 m, use this one)": the
// value a bracket gives and says to use replaces the one before it.
bool bracket_choice(Reader& r, std::size_t at) {
  const std::vector<Token>& t = r.tokens;
  std::size_t open = at;
  while (open > 0 && at - open < 16 && t[open - 1].text != "(" && t[open - 1].text != ")") --open;
  if (open == 0 || t[open - 1].text != "(") return false;
  --open;
  std::size_t close = at;
  while (close < t.size() && close - at < 6 && t[close].text != ")") ++close;
  if (close >= t.size() || t[close].text != ")") return false;
  const std::optional<Value> now = value_right_before(t, at);
  const std::optional<Value> old = value_right_before(t, open);
  if (!now || !old || now->at <= open || old->end != open || r.used[now->at]) return false;
  if (!same_kind(t, *old, *now) || !r.replace(*old, *now, open, close + 1)) r.unread(open, close + 1, t[old->at].text);
  return true;
}

// "85 m³/s (make that 106.2 m³/s)", "12 m, er, 15 m wide": a revising word
// right after a value and a few words before another written alike makes
// the second the value; "6 m rather than 5 m" says the other way, "3 m wide
// (now 1.2 m deep)" each its own measure.
// `marked`: only where a bracket or a comma sets the words off the value.
bool revised_beside(Reader& r, std::size_t i, bool marked) {
  const std::vector<Token>& t = r.tokens;
  if (!revises(r.words, t, i, i + 1)) return false;
  const std::optional<Value> old = value_right_before(t, i);
  const std::optional<Value> now = value_after(t, i + 1, 2);
  if (!old || !now || r.used[now->at] || has_unit(*old) != has_unit(*now) || !same_kind(t, *old, *now)) return false;
  static constexpr std::string_view MARKS[] = {"(", ",", ";", "-", "\u2013", "\u2014"};
  if (marked && (old->end >= i || !is_one_of(t[old->end].text, MARKS))) return false;
  static constexpr std::string_view BACKWARD[] = {"than", "of", "not", "was", "from"};
  const bool backward =
      std::ranges::any_of(part(t, i + 1, now->at), [](const Token& w) { return is_one_of(w.lower, BACKWARD); });
  // "4 m (was 4 m, now 5 m)": the value before is the one withdrawn, read beside its bracket's host;
  // "that 1.10 should have been 1.26" refers to the value, read where it is said.
  static constexpr std::string_view BEFORE[] = {"was", "the", "that", "this"};
  if (backward || (old->at > 0 && is_one_of(t[old->at - 1].lower, BEFORE))) return false;
  const std::string_view a = measure_after(t, *old);
  const std::string_view b = measure_after(t, *now);
  // "0.04... no wait, 0.05", "5 m or rather 6 m": the words before it go too.
  std::size_t at = i;
  while (at > old->end && t[at - 1].kind == TokenKind::Word) --at;
  return (a.empty() || b.empty() || a == b) && inline_correction(r, at, i + 1);
}

// The words that revise a value right where it is said ("85 m³/s (make
// that 106.2 m³/s)", "2.5 m, sorry, I meant 3 m"), read before the others:
// a later revision of the value so revised ("the 450 mm should read 525 mm
// (make that 656.2 mm)") then revises to the last.
bool read_inline_at(Reader& r, std::size_t i) {
  const std::vector<Token>& t = r.tokens;
  const std::string& w = t[i].lower;
  if (w == "sorry" || w == "oops") {
    // "sorry, that 2.5 m should be 2.75 m", "Oops, 250 mm was a typo for
    // 200 mm" are read by their "should" and "typo".
    static constexpr std::string_view READ_ELSE[] = {"should", "typo", "wrong", "incorrect"};
    for (std::size_t k = i + 1; k < t.size() && !ends_sentence(t[k]); ++k) {
      if (is_one_of(t[k].lower, READ_ELSE)) return false;
    }
    return inline_correction(r, i, i + 1);
  }
  if (w == "i" && (word_is(t, i + 1, "mean") || word_is(t, i + 1, "meant"))) return inline_correction(r, i, i + 2);
  return revised_beside(r, i, true);
}

// The revision starting at `i` that says the value it replaces first ("5 m
// → 6 m", "6 m instead of 5 m"), read; false where none starts there.
bool read_replacing_at(Reader& r, std::size_t i) {
  const std::vector<Token>& t = r.tokens;
  const std::string& w = t[i].lower;
  if (arrow_end(t, i) != 0) return arrow_revision(r, i);
  if (const std::size_t length = replacing_words(t, i)) return instead_of(r, i, i + length);
  if (w == "not" && i > 0 && t[i - 1].text == ",") return instead_of(r, i - 1, i + 1);
  // "(6 m supersedes the 5 m.)"
  return (w == "supersedes" || w == "replaces" || w == "overrides") && instead_of(r, i, i + 1);
}

// Any other revision whose words start at `i`, read; false where none starts there.
bool read_revision_at(Reader& r, std::size_t i) {
  const std::vector<Token>& t = r.tokens;
  const std::string& w = t[i].lower;
  if (arrow_end(t, i) != 0) return false;
  // "the slope is actually 0.00187" says a new value as "is now" does.
  if ((w == "now" || w == "actually") && i > 0 && (t[i - 1].lower == "is" || t[i - 1].lower == "are")) {
    return now_is(r, i);
  }
  if (w == "replace" || w == "change" || w == "swap" || w == "substitute") return replace_with(r, i);
  if (w == "sorry" || w == "oops" || w == "i") return read_inline_at(r, i);
  static constexpr std::string_view SHOULD[] = {"read", "be", "have"};
  if (w == "should" && i + 1 < t.size() && is_one_of(t[i + 1].lower, SHOULD)) return should_read(r, i, i + 2);
  if (w == "use" || w == "take") {
    if ((word_is(t, i + 1, "this") || word_is(t, i + 1, "that")) && bracket_choice(r, i)) return true;
    if (use_for(r, i)) return true;
  }
  return revised_beside(r, i, false);
}

// "Case B", "Option 2", "scenario A": a case named by its label.
struct CaseLabel {
  std::size_t at = 0;   // the noun
  std::size_t end = 0;  // the token after the label
  std::string label;    // upper case
};

std::optional<CaseLabel> case_label(std::span<const Token> tokens, std::size_t at, const ModelWords& words) {
  if (at + 1 >= tokens.size() || !ModelWords::holds(words.case_nouns, tokens[at].lower)) return std::nullopt;
  const Token& label = tokens[at + 1];
  const bool letter = label.kind == TokenKind::Word && label.text.size() == 1 && std::isalpha(static_cast<unsigned char>(label.text[0]));
  const bool digit = label.kind == TokenKind::Number && label.text.size() == 1 && label.text[0] >= '1' && label.text[0] <= '9';
  // "the pumps run 8 h a day": a number with a unit is no label.
  if ((!letter && !digit) || (digit && unit_of(tokens, at + 1))) return std::nullopt;
  std::string text = label.text;
  text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return CaseLabel{at, at + 2, text};
}

// A case stated: its label opens a line or a sentence, or a colon follows it.
bool opens_case(std::span<const Token> tokens, const CaseLabel& c) {
  const bool first = c.at == 0 || ends_sentence(tokens[c.at - 1]) || tokens[c.at].after_line || tokens[c.at - 1].text == ";";
  const bool colon = c.end < tokens.size() && (tokens[c.end].text == ":" || tokens[c.end].text == "-" ||
                                               tokens[c.end].text == ")" || tokens[c.end].text == "(");
  return first || colon;
}

struct Case {
  CaseLabel label;
  std::size_t end = 0;  // the token after its sentence, or the next case
};

// "C = 140" and "C = 95": values of one input where both are written after the same name.
bool counterpart(std::span<const Token> tokens, const Value& a, const Value& b) {
  if (!same_kind(tokens, a, b) || has_unit(a) != has_unit(b)) return false;
  if (has_unit(a)) return true;
  const auto name = [&](const Value& v) {
    std::size_t k = v.at;
    while (k > 0 && (tokens[k - 1].text == "=" || tokens[k - 1].text == ":")) --k;
    return k > 0 && tokens[k - 1].kind == TokenKind::Word ? tokens[k - 1].lower : std::string();
  };
  return !name(a).empty() && name(a) == name(b);
}

// The values of a stretch of the question, but those of a correction in it
// ("2.75 m in place of 2.5 m"), which read_revisions reads.
std::vector<Value> values_in(std::span<const Token> tokens, std::size_t from, std::size_t to, std::size_t skip) {
  std::vector<Value> out;
  for (std::size_t k = from; k < to; ++k) {
    const std::optional<Value> v = value_at(tokens, k);
    if (!v || k == skip) continue;
    // "in place of the 2.5 m": the article is skipped.
    const std::size_t w = k >= 1 && tokens[k - 1].lower == "the" ? k - 1 : k;
    const bool replaced = (w >= 2 && replacing_words(tokens, w - 2)) || (w >= 3 && replacing_words(tokens, w - 3));
    if (!replaced && !replacing_words(tokens, v->end)) out.push_back(*v);
    k = v->end - 1;
  }
  return out;
}

// The label the question asks for: a case named outside the cases it
// states, or "the first one", "the second", "the latter".
std::optional<std::string> asked_case(std::span<const Token> tokens, const ModelWords& words, const std::vector<Case>& cases) {
  std::optional<std::string> asked;
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const std::optional<CaseLabel> c = case_label(tokens, k, words);
    if (!c || std::any_of(cases.begin(), cases.end(), [&](const Case& s) { return s.label.at == k; })) continue;
    if (asked && *asked != c->label) return std::nullopt;
    asked = c->label;
  }
  return asked;
}

// "There is a second one identical except the discharge is 15 m³/s. I only
// need the second one.": a second case that differs in one value its words
// name. Asked for, that value replaces the one they name; the first asked
// for, the second case goes. False where the question says no such case.
bool read_other_one(Reader& r) {
  const std::vector<Token>& t = r.tokens;
  const auto except = std::find_if(t.begin(), t.end(), [](const Token& k) { return k.lower == "except"; });
  if (except == t.end()) return false;
  const std::size_t at = static_cast<std::size_t>(except - t.begin());
  const std::size_t start = sentence_start(t, at, r.words);
  std::size_t end = at;
  while (end < t.size() && !ends_sentence(t[end]) && t[end].text != ";") ++end;
  const std::span<const Token> before = part(t, start, at);
  const auto second_one = [](const Token& a, const Token& b) {
    return (a.lower == "second" || a.lower == "another") && b.lower == "one";
  };
  if (std::ranges::adjacent_find(before, second_one) == before.end()) return false;
  // The case asked for, said after it: "the first one", "the second one".
  std::string asked;
  for (std::size_t k = end; k + 2 < t.size(); ++k) {
    if (t[k].lower != "the" || t[k + 2].lower != "one") continue;
    if (!asked.empty() && asked != t[k + 1].lower) return false;
    asked = t[k + 1].lower;
  }
  std::optional<Value> now;
  std::vector<std::string> words;
  for (std::size_t k = at + 1; k < end && !now; ++k) {
    now = value_at(t, k);
    if (!now && t[k].kind == TokenKind::Word && !is_stop_word(t[k].word.normal) && t[k].lower != "is") {
      words.push_back(t[k].word.normal);
    }
  }
  if (!now || words.empty()) return false;
  const std::size_t to = end < t.size() && t[end].text == ";" ? end + 1 : sentence_end(t, end);
  if (asked == "first") {
    r.out.replaced.push_back(aside_entry(written_span(t, now->at, now->end), "of another case"));
    r.take(start, to);
    return true;
  }
  if (asked != "second") return false;
  // Its words said nowhere before, it is the one value of its kind; said
  // of a value of another kind ("the decay constant is 5.25 h"), none.
  std::vector<Value> olds = named_before(t, start, *now, words, r.words);
  const bool named = std::ranges::any_of(part(t, 0, start), [&](const Token& k) {
    return k.kind == TokenKind::Word && std::find(words.begin(), words.end(), k.word.normal) != words.end();
  });
  if (olds.empty() && has_unit(*now) && !named) olds = named_before(t, start, *now, {}, r.words);
  if (olds.size() != 1 || !same_kind(t, olds.front(), *now) || !r.replace(olds.front(), *now, start, to)) {
    r.unread(start, to, olds.size() == 1 ? t[olds.front().at].text : std::string());
  }
  return true;
}

// "(a)", "b)", "ii)" at `k`: the label of an entry of a list, and the token after it.
std::optional<std::pair<std::string, std::size_t>> list_label(std::span<const Token> t, std::size_t k) {
  static constexpr std::string_view ROMAN[] = {"i", "ii", "iii", "iv", "v", "vi"};
  const std::size_t at = t[k].text == "(" ? k + 1 : k;
  if (at + 1 >= t.size() || t[at + 1].text != ")" || t[at].kind != TokenKind::Word) return std::nullopt;
  if (at == k && k > 0 && t[k - 1].text == "(") return std::nullopt;
  const bool letter = t[at].lower.size() == 1 && t[at].lower[0] >= 'a' && t[at].lower[0] <= 'h';
  if (!letter && !is_one_of(t[at].lower, ROMAN)) return std::nullopt;
  return std::pair{t[at].lower, at + 2};
}

// A value said with its label ("(b) 50 cm", "0.003 at Central", "Option A
// uses 15 m"), a label said without one, or a value offered with none.
struct Entry {
  std::string label;  // empty: a value offered with no label
  std::size_t from = 0, to = 0;
  std::optional<Value> value;
  std::size_t label_at = 0, words = 0;  // the label's words, where said as words
  bool named = false;  // by a letter, a case or a name, not words of its own
};

// "trial 2", "Run 3", "the northern one": a case named at `k`, and the token after its name; else 0.
std::size_t case_end(std::span<const Token> t, std::size_t k, const ModelWords& words) {
  if (k + 1 < t.size() && ModelWords::holds(words.case_nouns, t[k].lower) && t[k + 1].text.size() == 1 &&
      std::isalnum(static_cast<unsigned char>(t[k + 1].text[0]))) {
    return k + 2;
  }
  return k + 2 < t.size() && t[k].lower == "the" && t[k + 1].kind == TokenKind::Word && t[k + 2].lower == "one" ? k + 3 : 0;
}

std::vector<Entry> labelled_entries(std::span<const Token> t, const ModelWords& words) {
  std::vector<Entry> entries;
  const auto capital = [](const Token& w) {
    return w.kind == TokenKind::Word && !w.unit && w.text.size() > 1 && w.text[0] >= 'A' && w.text[0] <= 'Z' &&
           !is_stop_word(w.lower);
  };
  for (std::size_t k = 0; k < t.size(); ++k) {
    if (const auto label = list_label(t, k)) {
      const std::optional<Value> v = value_at(t, label->second);
      entries.push_back({label->first, k, v ? v->end : label->second, v, 0, 0, true});
    } else if (const std::size_t end = case_end(t, k, words);
               end != 0 && !(k > 0 && t[k - 1].text == "(" && end < t.size() && t[end].text == ")")) {
      // "Option A uses n = 0.017": its value a few words on.
      std::size_t at = end;
      while (at < t.size() && at < end + 6 && (t[at].kind == TokenKind::Word || t[at].text == "=") && !t[at].unit) ++at;
      const std::optional<Value> v = value_at(t, at);
      entries.push_back({written_span(t, k, end), k, v ? v->end : end, v, k, end - k, true});
    } else if (std::optional<Value> v = value_at(t, k)) {
      // "32 in trial 1": "in" before a case is no unit.
      if (v->end == v->at + 2 && t[v->at + 1].lower == "in" && case_end(t, v->end, words) == v->end + 2) {
        v->end = v->at + 1;
      }
      const std::size_t after = v->end;
      std::size_t close = after + 1;
      while (close < t.size() && close < after + 6 && t[close].kind != TokenKind::Punct) ++close;
      if (after + 2 < t.size() && t[after].text == "(" && close < t.size() && close > after + 1 && t[close].text == ")") {
        const bool named = close == after + 3 && case_end(t, after + 1, words) == close;
        entries.push_back({written_span(t, after + 1, close), k, close + 1, v, after + 1, close - after - 1, named});
      } else if (after + 1 < t.size() && t[after].lower == "at" && capital(t[after + 1])) {
        entries.push_back({t[after + 1].text, k, after + 2, v, after + 1, 1, true});  // "0.003 at Central"
      } else if (after + 2 < t.size() && (t[after].lower == "in" || t[after].lower == "for") &&
                 case_end(t, after + 1, words) == after + 3) {
        entries.push_back({written_span(t, after + 1, after + 3), k, after + 3, v, after + 1, 2, true});
      } else {
        entries.push_back({"", k, v->end, v});
      }
    } else {
      continue;
    }
    k = std::max(k, entries.back().to) - 1;
  }
  return entries;
}

// The first run of entries, each after the last, of its kind, joined by
// marks and words that list: values each labelled by a letter, a case or a
// name, or offered one or another ("or", "vs") beside one labelled.
std::vector<const Entry*> labelled_run(std::span<const Token> t, const std::vector<Entry>& entries) {
  static constexpr std::string_view JOINS[] = {",", ";", "and", "vs", "versus", "or", "/"};
  static constexpr std::string_view OFFERING[] = {"vs", "versus", "or", "/"};
  const auto valid = [&](const std::vector<const Entry*>& run) {
    if (run.size() < 2) return false;
    const auto labelled = [](const Entry* e) { return !e->label.empty(); };
    const bool named = std::all_of(run.begin(), run.end(), [](const Entry* e) { return e->named; });
    const bool offered = std::ranges::any_of(part(t, run.front()->to, run.back()->from),
                                             [](const Token& w) { return is_one_of(w.lower, OFFERING); });
    return named || (offered && std::any_of(run.begin(), run.end(), labelled));
  };
  std::vector<const Entry*> run;
  for (const Entry& e : entries) {
    // "150 in trial 3, 1,000 ft long": a value with no label ends a run of named ones.
    const bool named = std::all_of(run.begin(), run.end(), [](const Entry* n) { return n->named; });
    // "Row 1 with .... Row 2 with ...": labels said first go on past a full stop.
    const auto said_first = [](const Entry& n) { return n.label_at == n.from && n.words > 0; };
    const bool first = said_first(e) && !run.empty() && said_first(*run.back());
    bool next = !run.empty() && e.value && e.from >= run.back()->to && e.from <= run.back()->to + 2 &&
                same_kind(t, *e.value, *run.back()->value) && !(named && e.label.empty());
    for (std::size_t k = next ? run.back()->to : e.from; k < e.from; ++k) {
      next = next && (is_one_of(t[k].lower, JOINS) || (first && ends_sentence(t[k])));
    }
    if (!next) {
      if (valid(run)) return run;
      run.clear();
    }
    if (e.value) run.push_back(&e);
  }
  return valid(run) ? run : std::vector<const Entry*>();
}

// "(a) 42 (b) 50 cm ... Answer (a) only", "1.2 m (our figure) vs 1.5 m (the
// client's figure) ... I need the client's", "40, 50 (preferred) or 60 m ...
// Do the preferred one", "0.004 at North, 0.003 at Central and 0.002 at
// South ... Do Central", "Option A uses 15 m, option B uses 18.8 m ... Give me
// option B": of values listed each with its label, or offered one or another
// beside one labelled, the one asked for by its label outside the list
// stands, in the unit the last is written in; the others go. A value stated
// before a list whose labels come first, which its first case says again,
// is the cases' one value: the one asked stands in for it. None asked, or
// several: none read.
bool read_labelled(Reader& r) {
  const std::vector<Token>& t = r.tokens;
  const std::vector<Entry> entries = labelled_entries(t, r.words);
  const std::vector<const Entry*> run = labelled_run(t, entries);
  if (run.size() < 2) return false;
  const std::size_t from = run.front()->from;
  std::size_t to = run.back()->to;
  // The run's unit: its last value's, or one after its last label ("5.1 in trial 3 m").
  const Value& last = *run.back()->value;
  std::size_t unit_from = last.at + 1;
  std::size_t unit_to = last.end;
  if (const auto unit = has_unit(last) || run.back()->words != 2 ? std::nullopt : unit_of(t, to - 1)) {
    std::tie(unit_from, unit_to) = std::pair{to, to + unit->first};
    to = unit_to;
  }
  // The labels said outside the list: a letter's again, words written again.
  std::set<std::string> asked;
  std::size_t asked_at = 0;
  for (const Entry* l : run) {
    for (const Entry& e : entries) {
      if (!e.value && e.label == l->label && (e.from < from || e.from >= to)) asked.insert(l->label);
    }
    for (std::size_t k = 0; l->words > 0 && k + l->words <= t.size(); ++k) {
      const std::span<const Token> label = part(t, l->label_at, l->label_at + l->words);
      if ((k + l->words <= from || k >= to) && std::ranges::equal(part(t, k, k + l->words), label, same_word)) {
        asked.insert(l->label);
        asked_at = k;
      }
    }
  }
  const auto pick = std::find_if(run.begin(), run.end(),
                                 [&](const Entry* e) { return asked.size() == 1 && e->label == *asked.begin(); });
  // The value its first case says again, stated before a list whose labels come first.
  std::vector<Value> repeated;
  bool other_kind = false;  // "4.2 h⁻¹ ... Option A uses 4.2 h"
  const Value& first = *run.front()->value;
  for (std::size_t k = 0; run.front()->label_at == from && k < from; ++k) {
    const std::optional<Value> v = value_at(t, k);
    if (!v) continue;
    if (t[first.at].number == t[v->at].number) (same_kind(t, first, *v) ? repeated.push_back(*v) : void(other_kind = true));
    k = v->end - 1;
  }
  // Labels first and no value stated before them: each case states its own, as the cases read below do.
  if (run.front()->label_at == from && repeated.empty() && !other_kind) return false;
  const std::string labels = written_span(t, from, to);
  if (pick == run.end() || other_kind || repeated.size() > 1) {
    r.out.unread.push_back({.kind = DoubtKind::CasesUnasked, .words = labels, .other = t[first.at].text});
    r.take(from, to);
    return true;
  }
  const Value& v = *(*pick)->value;
  for (const Entry* e : run) {
    const Value& other = *e->value;
    if (e != *pick) r.out.replaced.push_back(aside_entry(written_span(t, other.at, other.end), "of another case"));
  }
  if (repeated.size() == 1) {
    // The asked case's name goes with the list: no later reader takes it for a case again.
    if (t[repeated.front().at].number != t[v.at].number && !r.replace(repeated.front(), v, from, to)) return false;
    if (r.free(from, to)) r.take(from, to);
    if (r.free(asked_at, asked_at + (*pick)->words)) r.take(asked_at, asked_at + (*pick)->words);
    return true;
  }
  r.take(from, to, with_unit(t, v, unit_from, unit_to));
  return true;
}

}  // namespace

bool said_within(std::string_view text, std::string_view number) {
  const auto digit = [](char c) { return (c >= '0' && c <= '9') || c == '.'; };
  for (std::size_t at = text.find(number); at != std::string_view::npos; at = text.find(number, at + 1)) {
    const std::size_t end = at + number.size();
    if ((at == 0 || !digit(text[at - 1])) && (end == text.size() || !digit(text[end]))) return true;
  }
  return false;
}

Revisions read_cases(std::vector<Token>& tokens, const ModelWords& words) {
  Reader r(tokens, words);
  // Most questions state no case: one look at each word decides.
  if (!read_labelled(r) && std::none_of(tokens.begin(), tokens.end(), [&](const Token& t) {
        return t.kind == TokenKind::Word && (t.lower == "one" || ModelWords::holds(words.case_nouns, t.lower));
      })) {
    return {};
  }
  if (!r.edits.empty() || read_other_one(r)) {
    r.apply();
    return std::move(r.out);
  }
  std::vector<Case> cases;
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const std::optional<CaseLabel> c = case_label(tokens, k, words);
    if (!c || !opens_case(tokens, *c)) continue;
    if (!cases.empty()) cases.back().end = std::min(cases.back().end, k);
    cases.push_back({*c, sentence_end(tokens, c->end)});
  }
  if (cases.empty()) return {};
  const std::optional<std::string> label = asked_case(tokens, words, cases);
  const auto asked = std::find_if(cases.begin(), cases.end(), [&](const Case& c) { return label && c.label.label == *label; });
  if (asked == cases.end()) {
    if (cases.size() > 1 || label) {
      std::string labels;
      for (const Case& c : cases) labels += (labels.empty() ? "" : ", ") + c.label.label;
      r.out.unread.push_back({.kind = DoubtKind::CasesUnasked, .words = labels});
    }
    return std::move(r.out);
  }
  const std::vector<Value> own = values_in(tokens, asked->label.end, asked->end, asked->label.at + 1);
  // The other cases, and the question before the first case when the asked
  // one is the only case stated. The first of them holds what a later case
  // asked for keeps ("the same, but with 14 m³/s"); the others' values go.
  struct Other {
    std::size_t from, to;
    bool shared;
  };
  std::vector<Other> others;
  for (const Case& c : cases) {
    if (&c == &*asked) continue;
    const bool shared = &c == &cases.front();
    // "Case B: the same, but with 900 mm instead of 750 mm" beside case A
    // asked: nothing of a later case, its corrections too, is read.
    if (!shared && c.label.at > asked->label.at && r.free(c.label.at, c.end)) {
      for (const Value& v : values_in(tokens, c.label.end, c.end, tokens.size())) {
        r.out.replaced.push_back(aside_entry(written_span(tokens, v.at, v.end), "of another case"));
      }
      r.take(c.label.at, c.end);
      continue;
    }
    others.push_back({c.label.end, c.end, shared});
  }
  if (cases.size() == 1) others.push_back({0, cases.front().label.at, true});
  bool read = true;
  const auto run_entry = [&](const Value& v) {
    return !has_unit(v) && v.at > 0 && (tokens[v.at - 1].text == "," || tokens[v.at - 1].lower == "and");
  };
  for (const Other& other : others) {
    const std::vector<Value> theirs = values_in(tokens, other.from, other.to, tokens.size());
    const auto matching = [&](const Value& v, const std::vector<Value>& in) {
      return std::count_if(in.begin(), in.end(), [&](const Value& w) { return counterpart(tokens, v, w); });
    };
    for (const Value& v : theirs) {
      const auto mine = std::find_if(own.begin(), own.end(), [&](const Value& w) { return counterpart(tokens, v, w); });
      if (other.shared && mine != own.end()) {
        // One value of the kind on each side: the asked case's replaces it.
        read = matching(v, own) == 1 && matching(*mine, theirs) == 1 && r.replace(v, *mine, mine->at, mine->end) && read;
      } else if (!other.shared || (run_entry(v) && std::ranges::any_of(own, run_entry))) {
        // "sigma3' = 50, 100, 200" in each case: an entry of a run the asked
        // case states too is the other case's own, no value they share.
        r.out.replaced.push_back(aside_entry(written_span(tokens, v.at, v.end), "of another case"));
        r.take(v.at, v.end);
      }
    }
  }
  if (!read) r.out.unread.push_back({.kind = DoubtKind::CasesUnasked, .words = asked->label.label});
  r.apply();
  return std::move(r.out);
}

// "Correction: 100 instead of 80." of "at (120, 80)": the number of a
// correction's sentence that the question said before it, which it withdraws.
std::string number_said_before(std::span<const Token> tokens, std::size_t start, std::size_t end) {
  for (std::size_t k = start; k < end; ++k) {
    const auto again = [&](const Token& n) {
      return n.kind == TokenKind::Number && (n.number == tokens[k].number || said_within(n.text, tokens[k].text));
    };
    if (tokens[k].kind == TokenKind::Number && std::ranges::any_of(part(tokens, 0, start), again)) return tokens[k].text;
  }
  return {};
}

// Whether a sentence gives a value of a kind that the question gives
// outside it, or a bare number ("Revised discharge: 25"), which may be of any.
bool gives_again(std::span<const Token> tokens, std::size_t start, std::size_t end) {
  // "The 75 mm figure is out of date": a number said before, in any unit.
  if (!number_said_before(tokens, start, end).empty()) return true;
  for (std::size_t k = start; k < end; ++k) {
    const std::optional<Value> v = value_at(tokens, k);
    if (!v) continue;
    if (!has_unit(*v)) return true;
    for (std::size_t n = 0; n < tokens.size(); ++n) {
      if (n >= start && n < end) continue;
      const std::optional<Value> o = value_at(tokens, n);
      if (o && has_unit(*o) == has_unit(*v) && same_kind(tokens, *o, *v)) return true;
      if (o) n = o->end - 1;
    }
    k = v->end - 1;
  }
  return false;
}

// "BH-3", "2+150", "GE-112": a number glued into a code or a station, no value.
bool coded(std::span<const Token> t, std::size_t k) {
  static constexpr std::string_view JOINS[] = {"-", "+", "/", "."};
  return k > 0 && !t[k].after_space && (t[k - 1].kind != TokenKind::Punct || is_one_of(t[k - 1].text, JOINS));
}

// Another value standing in [from, to) written as `written` is, of the
// kind of `like`: not the number said, an entry of a run, a tolerance, one
// named by its symbol ("r = 15 m"), a bare number after a word ("BM
// 100.000") nor, in a bracket, one said of its own thing ("5 m of clay"),
// elsewhere of another measure ("130 mm tall").
std::vector<Value> others_of_kind(std::span<const Token> t, std::size_t from, std::size_t to, const Value& written,
                                  const Value& like, bool bracket) {
  std::vector<Value> out;
  for (std::size_t k = from; k < to; ++k) {
    const std::optional<Value> v = value_at(t, k);
    if (!v || coded(t, k) || t[k].number == t[written.at].number || has_unit(*v) != has_unit(written) ||
        !same_kind(t, *v, like)) {
      continue;
    }
    const bool entry = (k >= 2 && t[k - 1].text == "," && t[k - 2].kind == TokenKind::Number) ||
                       (v->end + 1 < t.size() && t[v->end].text == "," && t[v->end + 1].kind == TokenKind::Number);
    const auto own_word = [&](const Token& w) { return w.kind == TokenKind::Word && !is_stop_word(w.word.normal); };
    const bool named =
        k > 0 && (t[k - 1].text == "=" || t[k - 1].text == "\u00b1" || (!has_unit(*v) && own_word(t[k - 1])));
    const bool of_own = v->end < t.size() && t[v->end].kind == TokenKind::Word &&
                        (own_word(t[v->end]) || t[v->end].lower == "of" || !t[v->end].after_space);
    const std::string_view measure = measure_after(t, *v);
    const bool other_measure = !measure.empty() && measure != measure_after(t, like);
    if (!entry && !named && !(bracket ? of_own : other_measure)) out.push_back(*v);
    k = v->end - 1;
  }
  return out;
}

// "(the earlier 0.01125 figure has been withdrawn)", "The draft's 6 m is
// void.": the one value of a clause that says it no longer holds, and that
// the question gives nowhere before, is placed nowhere. Said before, which
// statement it takes back is for the other readers ("Ignore the 8 m3/s").
// "void ratio": a word that names a thing withdraws nothing.
void read_withdrawn(Reader& r) {
  static constexpr std::string_view MARKS[] = {",", ";", "(", ")"};
  const std::vector<Token>& t = r.tokens;
  // "— the 6.25 m³/s figure is out of date —": a dash set apart by blanks
  // bounds an aside as a bracket does.
  const auto dash = [&](std::size_t k) {
    const bool spaced = t[k].after_space || (k + 1 < t.size() && t[k + 1].after_space);
    return (t[k].text == "\u2014" || t[k].text == "\u2013" || t[k].text == "-") && spaced;
  };
  const auto bound = [&](std::size_t k) { return is_one_of(t[k].text, MARKS) || dash(k); };
  for (std::size_t i = 0; i + 1 < t.size(); ++i) {
    // "out of date" says what one withdrawing word says.
    const bool out_of_date = i >= 2 && t[i].lower == "date" && t[i - 1].lower == "of" && t[i - 2].lower == "out";
    if ((!out_of_date && !ModelWords::holds(r.words.withdrawing_words, t[i].lower)) || r.used[i] ||
        (t[i + 1].kind == TokenKind::Word && !is_stop_word(t[i + 1].word.normal))) {
      continue;
    }
    std::size_t from = i;
    std::size_t to = i;
    while (from > 0 && !ends_sentence(t[from - 1]) && !runs_on(t, from) && !bound(from - 1)) --from;
    while (to < t.size() && !ends_sentence(t[to]) && !runs_on(t, to) && !bound(to)) ++to;
    const bool bracketed = from > 0 && to < t.size() && t[from - 1].text == "(" && t[to].text == ")";
    if (bracketed || (from > 0 && to < t.size() && dash(from - 1) && dash(to))) std::tie(from, to) = std::pair{from - 1, to + 1};
    if (to < t.size() && ends_sentence(t[to])) ++to;
    std::vector<Value> values;
    for (std::size_t k = from; k < to; ++k) {
      if (const std::optional<Value> v = value_at(t, k)) values.push_back(*v);
    }
    if (values.size() != 1 || !r.free(from, to) || !said_before(t, from, values.front()).empty()) continue;
    r.out.replaced.push_back(aside_entry(written_span(t, values.front().at, values.front().end), "withdrawn"));
    r.take(from, to);
    i = to - 1;
  }
}

// "1.0 m (not 1.25 m as first sent)", "8 kPa (rather than 10 kPa)": a
// bracket after a value that opens by denying another of its kind, said
// nowhere else, withdraws that one; the value before it stands.
bool withdrawn_in_bracket(Reader& r, const Value& host, std::size_t from, std::size_t to) {
  const std::vector<Token>& t = r.tokens;
  std::size_t denied = from + 1;
  if (word_is(t, denied, "not")) {
    ++denied;
  } else if ((word_is(t, denied, "rather") && word_is(t, denied + 1, "than")) ||
             (word_is(t, denied, "instead") && word_is(t, denied + 1, "of"))) {
    denied += 2;
  } else {
    return false;
  }
  const std::optional<Value> old = value_at(t, denied);
  if (!old || !r.free(from, to) || !same_kind(t, host, *old) || (has_unit(*old) && !has_unit(host))) return false;
  // One number in the bracket, and the one it denies given nowhere else.
  for (std::size_t k = old->end; k < to; ++k) {
    if (t[k].kind == TokenKind::Number || t[k].kind == TokenKind::List) return false;
  }
  for (std::size_t k = 0; k < t.size(); ++k) {
    const std::optional<Value> v = k < from || k >= to ? value_at(t, k) : std::nullopt;
    if (v && k != host.at && t[k].number == t[denied].number && same_kind(t, *v, *old)) return false;
  }
  r.out.replaced.push_back(aside_entry(written_span(t, old->at, old->end), "withdrawn"));
  r.take(from, to);
  return true;
}

// A second value of a value's kind in the bracket after it ("17 kN/m3 (the
// new log says 18.5 kN/m3)") or in a sentence that refers to it ("Bump the
// 2 m up to 2.5 m."): where revising words say so and it is the one such
// value, it replaces the value wherever said; else neither is read.
void read_beside(Reader& r) {
  static constexpr std::string_view STOPS[] = {",", ".", ";", ":", ")", "?", "!"};
  const std::vector<Token>& t = r.tokens;
  for (std::size_t k = 0; k < t.size(); ++k) {
    const std::optional<Value> v = value_at(t, k);
    // "sample 3": a label, no value.
    if (!v || coded(t, k) || !r.free(v->at, v->end) ||
        (k > 0 && !has_unit(*v) && ModelWords::holds(r.words.label_nouns, t[k - 1].lower))) {
      continue;
    }
    std::size_t open = v->end < t.size() && measure_after(t, *v).empty() ? v->end : v->end + 1;
    std::size_t from = 0, to = 0;
    std::vector<Value> olds;
    bool pointed = false;
    if (open < t.size() && t[open].text == "(") {
      std::size_t close = open + 1;
      while (close < t.size() && close < open + 16 && t[close].text != ")" && t[close].text != "(") ++close;
      if (close >= t.size() || t[close].text != ")") continue;
      std::tie(from, to) = std::pair{open, close + 1};
      olds = {*v};
    } else if (v->end >= t.size() || t[v->end].after_space || is_one_of(t[v->end].text, STOPS)) {
      // "the 1-h unit hydrograph", "the 2nd test": a word, no value referred to.
      from = sentence_start(t, k, r.words);
      to = sentence_end(t, k);
      for (std::size_t n = from == 0 ? to : 0; n < t.size(); n = n + 1 == from ? to : n + 1) {
        const std::optional<Value> o = value_at(t, n);
        const bool again = o && t[n].number == t[k].number;
        if (again && (!has_unit(*v) || (has_unit(*o) && same_kind(t, *o, *v)))) olds.push_back(*o);
      }
      // Said again after "the" ("Bump the 2 m up to 2.5 m"), or in words that
      // revise ("Oops, 250 mm was a typo for 200 mm").
      pointed = k > 0 && (t[k - 1].lower == "the" || t[k - 1].lower == "that" || t[k - 1].lower == "this");
      if (olds.empty() || asks(t, from, to) || (!pointed && !revises(r.words, t, from, to, true))) continue;
    } else {
      continue;
    }
    const bool bracket = olds.front().at == k;
    if (bracket && withdrawn_in_bracket(r, *v, from, to)) {
      k = to - 1;
      continue;
    }
    const auto own = std::find_if(olds.begin(), olds.end(), [&](const Value& o) { return has_unit(o); });
    const std::vector<Value> others = others_of_kind(t, from, to, *v, own == olds.end() ? *v : *own, bracket);
    if (others.empty() || !r.free(from, to)) continue;
    const Value now = others.front();
    // "the 6 months is right, the memo saying 9 was wrong": words that blame the
    // value offered, not the one said again, leave which holds unknown.
    const auto blamed = [&](std::size_t a) {
      static constexpr std::string_view MARKS[] = {",", ";", ":", "(", ")", "-"};
      std::size_t b = a;
      while (a > 0 && !ends_sentence(t[a - 1]) && !is_one_of(t[a - 1].text, MARKS)) --a;
      while (b < t.size() && !ends_sentence(t[b]) && !is_one_of(t[b].text, MARKS)) ++b;
      return revises(r.words, t, a, b, true);
    };
    // "1.58 m (logger correction: the 200-min value is 1.43 m)": a bracket
    // that points at another number is not of its host.
    const bool elsewhere = bracket && std::ranges::any_of(part(t, from, to), [&](const Token& n) {
      return n.kind == TokenKind::Number && &n != &t[now.at] && n.number != t[k].number;
    });
    static constexpr std::string_view BEFORE[] = {"was", "previously", "formerly"};
    if (others.size() == 1 && bracket && is_one_of(t[from + 1].lower, BEFORE) && now.at == from + 2) {
      // "10 m wide (was 8 m)": the bracket's value is withdrawn wherever said, unless
      // said of another measure than the value's own words ("a 6 m thick layer").
      std::vector<std::string_view> words;
      for (std::size_t n = sentence_start(t, k, r.words); n < from; ++n) {
        if (t[n].text == ":" || t[n].text == ",") words.clear();
        if (t[n].kind == TokenKind::Word && !t[n].unit) words.push_back(measured(t[n].lower));
      }
      const std::vector<Value> said = said_before(t, k, now);
      const bool other = std::any_of(said.begin(), said.end(), [&](const Value& o) {
        return !measure_after(t, o).empty() && !words.empty() && !is_one_of(measure_after(t, o), words);
      });
      if (other) r.unread(from, to, t[now.at].text);
      if (!other && !said.empty()) r.replace_each(said, *v, from, to, t[now.at].text);
      const std::string by = "replaced by " + written_span(t, k, v->end);
      if (said.empty()) r.out.replaced.push_back(aside_entry(written_span(t, now.at, now.end), by));
      if (said.empty()) r.take(from, to);
    } else if (others.size() == 1 && !elsewhere &&
               (revises(r.words, t, from, to) || (pointed && t[now.at - 1].lower == "to")) &&
               !(blamed(now.at) && !blamed(k))) {
      // "Drop the 0.016 down to 0.012": the value pointed at taken to another.
      r.replace_each(olds, now, from, to, t[k].text);
    } else {
      // The bracket's words quote its host too: no value of the host's kind stays in a form.
      r.unread(bracket ? k : from, to, t[k].text);
      r.take(from, to);
    }
    k = to - 1;
  }
}

// "Update: width now 3.125 m.", "Revised radius: 1.9 m": a sentence that
// says a revision, then only the words of what it revises, then the value
// as its last. Taken out, with those words, for each reading to match to
// one of its inputs; false, changing nothing, for any other sentence.
bool named_anew(Reader& r, std::size_t start, std::size_t end, bool announced) {
  static constexpr std::string_view SAYING[] = {"now", "is", "are", "=", ":", "to", "becomes"};
  static constexpr std::string_view HEADING[] = {":", "-", ","};
  const std::vector<Token>& t = r.tokens;
  if (asks(t, start, end)) return false;
  std::size_t last = end;
  while (last > start && ends_sentence(t[last - 1])) --last;
  std::optional<Value> now;
  for (std::size_t k = start; k < last && !now; ++k) {
    if (const std::optional<Value> v = value_at(t, k); v && v->end == last) now = v;
  }
  if (!now || now->at == start || !is_one_of(t[now->at - 1].lower, SAYING)) return false;
  std::size_t verb = now->at - 1;
  while (verb > start && is_one_of(t[verb - 1].lower, SAYING)) --verb;
  const auto revising = [&](const Token& w) {
    return ModelWords::holds(r.words.revising_words, w.lower) || ModelWords::holds(r.words.revising_signals, w.lower);
  };
  NamedRevision named;
  for (std::size_t k = start; k < verb; ++k) {
    const Token& w = t[k];
    if (w.kind == TokenKind::Punct && is_one_of(w.text, HEADING)) continue;
    if (w.kind != TokenKind::Word) return false;
    // The words that say it revises, and any after what it names, say nothing of it.
    if (!opener(w, r.words) && !revising(w) && !is_stop_word(w.word.normal)) named.words.push_back(w.word.normal);
  }
  if (named.words.empty() || named.words.size() > 4) return false;
  // "Correction: the width is 3.5 m" of "3 m wide": words that name one
  // value said before it leave it to be replaced where it is said.
  const std::vector<Value> olds = named_before(t, start, *now, named.words, r.words);
  if (announced && olds.size() == 1 && same_kind(t, olds.front(), *now)) return false;
  named.number = t[now->at].text;
  if (has_unit(*now)) {
    const std::optional<UnitReading> unit = unit_after_number(t, now->at);
    named.unit = t[now->at + 1].text == "%" ? "%" : unit ? unit->unit_text : written_span(t, now->at + 1, now->end);
  }
  named.written = written_span(t, start, end);
  r.out.named.push_back(std::move(named));
  r.take(start, end);
  return true;
}

Revisions read_revisions(std::vector<Token>& tokens, const ModelWords& words) {
  // Those that say the value they replace first ("520, not 502" also
  // answers the "should read" of its sentence), then those in place.
  Reader first(tokens, words);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if ((tokens[i].kind == TokenKind::Word || arrow_end(tokens, i) != 0) && !first.used[i]) read_replacing_at(first, i);
  }
  first.trying = true;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind == TokenKind::Word && !first.used[i]) read_inline_at(first, i);
  }
  first.apply();
  Reader r(tokens, words);
  r.out = std::move(first.out);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind == TokenKind::Word && !r.used[i]) read_revision_at(r, i);
  }
  read_withdrawn(r);
  read_beside(r);
  // A correction announced and not read is not half read either: one by
  // its heading, or a sentence that says it revises and gives a value of a
  // kind the question gave elsewhere ("Revised radius: 1.9 m", "the 40 was
  // for the old section").
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    // The word first: the rest of its sentence is walked only after one.
    const bool announced = tokens[i].lower == "correction" || tokens[i].lower == "erratum";
    const bool ps = tokens[i].lower == "ps" || tokens[i].lower == "pps";
    // "The 75 mm figure is out of date; use 93.8 mm."
    const bool out_of_date = tokens[i].lower == "date" && i >= 2 && tokens[i - 1].lower == "of" && tokens[i - 2].lower == "out";
    const bool revising = ModelWords::holds(words.revising_words, tokens[i].lower);
    if ((!announced && !ps && !out_of_date && !revising) || r.used[i]) continue;
    const std::size_t start = sentence_start(tokens, i, words);
    const std::size_t end = sentence_end(tokens, i);
    if (!r.free(start, end)) continue;
    if ((announced || revising) && named_anew(r, start, end, announced)) {
      if (end > i + 1) i = end - 1;
      continue;
    }
    const bool heading = i + 1 < tokens.size() && (tokens[i + 1].text == ":" || tokens[i + 1].text == "-");
    const bool opens = start == i || tokens[i].after_line;
    std::size_t v = i + 1;
    while (v < end && !value_at(tokens, v)) ++v;
    static constexpr std::string_view SAYING[] = {"is", "was", "=", ":"};
    if (ps) {
      // "PS: n is 0.013.": a name said again gives its value anew.
      if (opens && v < end && v >= i + 3 && is_one_of(tokens[v - 1].lower, SAYING) && tokens[v - 2].kind == TokenKind::Word) {
        should_read(r, v - 1, v);
      }
    } else if (announced) {
      // "Correction: 10 m3/s.", "Correction: the flow is 10 m3/s.": read as
      // "should be" reads the value named, or the one of its kind.
      // One a reader before took the words of ("Erratum: for.") says no more.
      const bool left = std::ranges::any_of(part(tokens, i + 1, end),
                                            [](const Token& t) { return t.kind != TokenKind::Punct && !is_stop_word(t.word.normal); });
      if ((heading || opens) && left && (v == end || !should_read(r, v - 1, v))) {
        r.unread(i, end, number_said_before(tokens, start, end));
      }
    } else if (!asks(tokens, start, end) && gives_again(tokens, start, end)) {
      r.unread(start, end, number_said_before(tokens, start, end));
    }
    if (end > i + 1) i = end - 1;
  }
  r.apply();
  return std::move(r.out);
}

}  // namespace qv

namespace qv {

namespace {

// The value a named revision gives the input, written as the passes write
// one; a bare number takes the unit of the value it replaces. None where
// its kind is not the input's.
std::optional<InputValue> revised_value(const ReadingState& state, const InputSpec& input, const NamedRevision& rev,
                                        const InputValue* old) {
  const std::optional<double> number = parse_double(rev.number);
  if (!number) return std::nullopt;
  if (const Dimension* dim = dimensioned_kind(state.kinds, input.kind)) {
    if (rev.unit.empty()) {
      const std::size_t blank = old != nullptr && old->is_text() ? old->as_text().find(' ') : std::string::npos;
      if (blank == std::string::npos) return std::nullopt;
      return InputValue::text(rev.number + old->as_text().substr(blank));
    }
    const auto unit = parse_unit(rev.unit);
    if (!unit.ok() || !(unit.value().dim == *dim)) return std::nullopt;
    return InputValue::text(rev.number + " " + rev.unit);
  }
  if (rev.unit == "%") return InputValue::real(meaning_takes_percent(input.meaning) ? *number : *number / 100.0);
  if (!rev.unit.empty()) return std::nullopt;
  if (input.type == "integer") {
    if (*number != std::floor(*number) || std::fabs(*number) > 1e15) return std::nullopt;
    return InputValue::integer(static_cast<std::int64_t>(*number));
  }
  return InputValue::real(*number);
}

// "Update: flow now 106.2 L/s" where the input is a "discharge": words that
// name no input leave the one input of the value's kind, holding a value,
// where no word of theirs is another input's.
const InputSpec* one_of_kind(const ReadingState& state, const NamedRevision& rev) {
  if (rev.unit.empty() || rev.unit == "%") return nullptr;
  const auto unit = parse_unit(rev.unit);
  if (!unit.ok()) return nullptr;
  const InputSpec* found = nullptr;
  for (const InputSpec& input : state.procedure.inputs) {
    if (!is_numeric_type(input.type)) continue;
    const WordSet& words = state.input_words_of(input);
    const Dimension* dim = dimensioned_kind(state.kinds, input.kind);
    if (dim != nullptr && *dim == unit.value().dim) {
      if (found != nullptr) return nullptr;
      found = &input;
    } else if (std::any_of(rev.words.begin(), rev.words.end(), [&](const std::string& w) { return words.contains(w); })) {
      return nullptr;
    }
  }
  return found != nullptr && state.inputs.contains(found->symbol) ? found : nullptr;
}

// A revision the reading cannot match leaves no value in the form that it
// may replace: of an input its words name, of its kind, or, for a bare
// number, any plain number.
void clear_revisable(ReadingState& state, const NamedRevision& rev) {
  const auto unit = rev.unit.empty() || rev.unit == "%" ? std::nullopt : std::optional(parse_unit(rev.unit));
  for (const InputSpec& input : state.procedure.inputs) {
    const auto held = state.inputs.find(input.symbol);
    if (held == state.inputs.end() || !is_numeric_type(input.type)) continue;
    const WordSet& words = state.input_words_of(input);
    const Dimension* dim = dimensioned_kind(state.kinds, input.kind);
    const bool named = std::any_of(rev.words.begin(), rev.words.end(), [&](const std::string& w) { return words.contains(w); });
    const bool of_kind = unit && unit->ok() && dim != nullptr && *dim == unit->value().dim;
    const bool plain = !unit && (held->second.is_float() || held->second.is_int() || dim == nullptr);
    if (named || of_kind || plain || (unit && !unit->ok())) state.inputs.erase(held);
  }
}

}  // namespace

void place_named_revisions(ReadingState& state) {
  for (const NamedRevision& rev : state.question.revised) {
    const InputSpec* named = nullptr;
    std::size_t naming = 0;
    for (const InputSpec& input : state.procedure.inputs) {
      if (!is_numeric_type(input.type)) continue;
      const WordSet& words = state.input_words_of(input);
      if (std::all_of(rev.words.begin(), rev.words.end(), [&](const std::string& w) { return words.contains(w); })) {
        named = &input;
        ++naming;
      }
    }
    if (naming == 0) named = one_of_kind(state, rev);
    if (naming == 0 && named != nullptr) naming = 1;
    const auto held = naming == 1 ? state.inputs.find(named->symbol) : state.inputs.end();
    const std::optional<InputValue> value =
        naming == 1 ? revised_value(state, *named, rev, held == state.inputs.end() ? nullptr : &held->second) : std::nullopt;
    if (!value) {
      state.doubts.push_back({.kind = DoubtKind::RevisionUnread, .words = rev.written});
      clear_revisable(state, rev);
      continue;
    }
    // The value it replaces is read, as replaced, and placed nowhere.
    for (const NumberSource& source : state.sources) {
      if (source.input != named->symbol) continue;
      for (std::size_t k = source.token; k < source.end && k < state.claimed.size(); ++k) state.claimed[k] = true;
    }
    std::erase_if(state.sources, [&](const NumberSource& s) { return s.input == named->symbol; });
    std::erase_if(state.wordless, [&](const auto& placed) { return placed.first == named->symbol; });
    input_map_insert(state.inputs, named->symbol, *value);
  }
}

}  // namespace qv
