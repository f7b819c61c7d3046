#include "ordered_runs.hpp"

#include <algorithm>

#include "qv/reader/choices.hpp"
#include "qv/reader/reader_word_sets.hpp"
#include "question/text_chars.hpp"
#include "qv/question/search_words.hpp"

namespace qv {

namespace {

// The token after a number and its unit.
std::size_t end_of(const StatedNumber& number) { return number.token + 1 + number.extra(); }

// A family told apart by a comparison ("the nearer observation well"): the
// values of a run must rise with it; written the other way round, the order
// says nothing of which is which.
bool in_compared_order(const NumberReading& s, const std::vector<std::size_t>& rows, const std::vector<std::size_t>& family) {
  constexpr std::pair<std::string_view, std::string_view> COMPARED[] = {
      {"nearer", "farther"}, {"smaller", "larger"}, {"lower", "upper"}, {"minimum", "maximum"}};
  const std::string a = lower_text(s.inputs[family.front()].spec->meaning);
  const std::string b = lower_text(s.inputs[family.back()].spec->meaning);
  for (const auto& [less, more] : COMPARED) {
    if (a.find(less) == std::string::npos || b.find(more) == std::string::npos) continue;
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
      const StatedNumber& x = s.numbers[rows[i]];
      const StatedNumber& y = s.numbers[rows[i + 1]];
      const bool same_unit = x.unit && y.unit && x.unit->unit_text == y.unit->unit_text;
      if (!same_unit || !(x.value < y.value)) return false;
    }
  }
  return true;
}

// Words that join the values of one run: "14 m and 11 m", "from 0.9 m to
// 0.6 m"; "2.5 m x 4 m" joins the sides of an area.
enum class Joint { None, Run, Sides };

Joint run_joint(const Token& t) {
  if (t.text == "," || t.text == "&" || t.lower == "and" || t.lower == "to" || t.lower == "then" ||
      t.text == "\u2192") {
    return Joint::Run;
  }
  if (t.text == "*" || t.lower == "x" || t.lower == "by") return Joint::Sides;
  return Joint::None;
}

// The narrow and the long side of one area (its width and its length), when
// the capability takes exactly one of each.
std::optional<std::vector<std::size_t>> area_sides(const std::vector<FreeInput>& inputs, const ModelWords& words) {
  if (words.area_sides.size() != 2) return std::nullopt;
  std::vector<std::size_t> widths;
  std::vector<std::size_t> lengths;
  for (std::size_t c = 0; c < inputs.size(); ++c) {
    const bool w = inputs[c].words.contains(words.area_sides[0]);
    const bool l = inputs[c].words.contains(words.area_sides[1]);
    if (w != l) (w ? widths : lengths).push_back(c);
  }
  if (widths.size() != 1 || lengths.size() != 1) return std::nullopt;
  return std::vector<std::size_t>{widths.front(), lengths.front()};
}

// "a square footing 2.5 m x 2.5 m": a side said twice, for a square shape and
// one width input; the first is the width, the second is read with it.
bool place_square_side(NumberReading& s, std::size_t r) {
  const ModelWords& words = s.words();
  StatedNumber& first = s.numbers[r];
  const StatedNumber& second = s.numbers[r + 1];
  const bool same = first.unit && second.unit && first.unit->unit_text == second.unit->unit_text &&
                    first.value == second.value && !first.unsure && !second.unsure;
  if (!same || words.area_sides.size() != 2) return false;
  const bool square = std::any_of(s.procedure().inputs.begin(), s.procedure().inputs.end(), [&](const InputSpec& i) {
    if (i.type != "choice") return false;
    const SaidChoice said = said_choice(s.reading, i);
    return said.written == 1 && *said.found == "square";
  });
  std::vector<std::size_t> widths;
  for (std::size_t c = 0; c < s.inputs.size(); ++c) {
    if (s.inputs[c].words.contains(words.area_sides[1])) return false;
    if (s.inputs[c].words.contains(words.area_sides[0])) widths.push_back(c);
  }
  if (!square || widths.size() != 1 || !first.fits[widths.front()]) return false;
  const std::size_t width = widths.front();
  const float score = std::max({1.0f, first.scores[width], second.scores[width]});
  first.scores[width] = score;
  first.area_side = true;
  return true;
}

// The word right before a run's first number, a preposition ("at 20 m"),
// said again right before a later number of the run.
bool repeats_preposition(std::span<const Token> tokens, std::size_t first, const Token& t) {
  if (first == 0 || t.kind != TokenKind::Word) return false;
  const Token& before = tokens[first - 1];
  return before.kind == TokenKind::Word && before.lower == t.lower && is_stop_word(t.lower) && t.lower != "and";
}

// "22 m above the clay at the canal and 18 m at the lough": after "and", words
// opening with a preposition the first value's words hold say its quantity again.
bool elliptic_second(const NumberReading& s, std::size_t r) {
  const std::span<const Token> tokens = s.tokens();
  if (r + 1 >= s.numbers.size()) return false;
  const StatedNumber& second = s.numbers[r + 1];
  const std::size_t from = end_of(s.numbers[r]);
  const std::size_t to = second.token;
  const std::size_t after = end_of(second);
  if (from + 2 > to || to - from > 8 || tokens[to - 1].lower != "and" || after >= tokens.size()) return false;
  const Token& opening = tokens[after];
  if (opening.kind != TokenKind::Word || opening.unit || !is_stop_word(opening.lower) || opening.lower == "and") {
    return false;
  }
  bool said = false;
  for (std::size_t k = from; k + 1 < to; ++k) {
    if (tokens[k].kind != TokenKind::Word || tokens[k].unit || tokens[k].lower == "and") return false;
    said = said || tokens[k].lower == opening.lower;
  }
  return said;
}

// "the canal stands 6 m above the clay, and the river stands 4 m above it": a
// second clause after "and" with the first's verb again, or only a name,
// before its value, and after it only the first's words or "it".
bool parallel_clause(const NumberReading& s, std::size_t r) {
  const std::span<const Token> tokens = s.tokens();
  if (r + 1 >= s.numbers.size()) return false;
  const std::size_t first = s.numbers[r].token;
  const std::size_t from = end_of(s.numbers[r]);
  const std::size_t to = s.numbers[r + 1].token;
  if (first == 0 || from + 2 > to || to - from > 12) return false;
  const Token& verb = tokens[first - 1];
  if (verb.kind != TokenKind::Word || verb.unit || is_stop_word(verb.word.normal)) return false;
  std::optional<std::size_t> joint;
  WordSet said;
  for (std::size_t k = from; k < to; ++k) {
    const Token& t = tokens[k];
    if (t.text == "," && !joint) continue;
    if (t.kind != TokenKind::Word || t.unit) return false;
    if (t.lower == "and") {
      if (joint) return false;
      joint = k;
    }
    if (!joint) said.insert(t.word.normal);
  }
  if (!joint || *joint + 1 >= to) return false;
  const Token& before = tokens[to - 1];
  const bool same_verb = before.lower == verb.lower;
  // Only a name between "and" and the value: "and the river 6.0 m".
  const bool gapped = to - *joint <= 4 && !is_stop_word(before.word.normal) &&
                      (to - *joint == 2 || is_stop_word(tokens[*joint + 1].word.normal));
  if (!same_verb && !gapped) return false;
  for (std::size_t k = end_of(s.numbers[r + 1]); k < tokens.size() && tokens[k].kind != TokenKind::Punct; ++k) {
    const Token& t = tokens[k];
    if (t.kind != TokenKind::Word || t.unit || !(t.lower == "it" || said.contains(t.word.normal))) return false;
  }
  return true;
}

// The two names said together in this order ("between canal and river",
// "from the canal to the river"), and never the other way round.
bool named_in_order(std::span<const Token> tokens, const std::string& first, const std::string& second) {
  const auto pair_at = [&](std::size_t i, const std::string& a, const std::string& b) {
    if (tokens[i].lower != a || i + 2 >= tokens.size()) return false;
    std::size_t k = i + 1;
    if (tokens[k].lower != "and" && tokens[k].lower != "to") return false;
    ++k;
    if ((tokens[k].lower == "the" || tokens[k].lower == "a" || tokens[k].lower == "an") && k + 1 < tokens.size()) ++k;
    return tokens[k].lower == b;
  };
  bool said = false;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (pair_at(i, second, first)) return false;
    said = said || pair_at(i, first, second);
  }
  return said;
}

// "Head at canal: 14.0 m, head at river: 11.5 m" of an aquifer between canal
// and river: the same words before both values but for one name each, named
// together in that order ("first" and "second" too), say a first and a second
// value; so do the words said again after a word that joins a run ("a grade
// of +2.5% to a grade of -1.5%").
bool parallel_labels(const NumberReading& s, std::size_t r) {
  const std::span<const Token> tokens = s.tokens();
  if (r + 1 >= s.numbers.size()) return false;
  const std::size_t next = s.numbers[r + 1].token;
  std::size_t from = end_of(s.numbers[r]);
  while (from < next && tokens[from].kind == TokenKind::Punct) ++from;
  bool joined = false;
  while (from < next && (tokens[from].lower == "and" || tokens[from].lower == "to")) {
    joined = true;
    ++from;
  }
  if (from >= next) return false;
  const std::size_t length = next - from;
  if (length < 2 || length > 12 || s.numbers[r].token < length) return false;
  const std::size_t start = s.numbers[r].token - length;
  std::optional<std::size_t> differs;
  for (std::size_t k = 0; k < length; ++k) {
    const Token& a = tokens[start + k];
    const Token& b = tokens[from + k];
    if (a.kind == b.kind && a.lower == b.lower) continue;
    if (differs || a.kind != TokenKind::Word || b.kind != TokenKind::Word || a.unit || b.unit) return false;
    differs = k;
  }
  if (!differs) return joined;
  const std::string& a = tokens[start + *differs].lower;
  const std::string& b = tokens[from + *differs].lower;
  if ((a == "first" && b == "second") || (a == "1st" && b == "2nd")) return true;
  return named_in_order(tokens, a, b);
}

// "a +3.0% grade meets a -2.0% grade": between two values of one noun, the
// verb of their meeting orders them as "to" does.
bool meets(const Token& t) {
  constexpr std::string_view VERBS[] = {"meets", "meeting", "joins", "joining", "into"};
  return is_one_of(t.lower, VERBS);
}

// "14 m, which runs beside a 22.4 m long pool, and 11 m", "14 m (at the
// canal) and 11 m": an aside speaks of another thing; a run steps over it to
// the "," or the "and" before a value that closes it, or past its bracket.
std::size_t past_aside(std::span<const Token> tokens, std::size_t at) {
  constexpr std::string_view RELATIVE[] = {"which", "where", "who", "whose"};
  if (at + 1 >= tokens.size()) return at;
  const bool bracket = tokens[at].text == "(";
  if (!bracket && (tokens[at].text != "," || !is_one_of(tokens[at + 1].lower, RELATIVE))) return at;
  for (std::size_t k = at + 1; k < tokens.size() && !closes_sentence(tokens[k]) && !tokens[k].after_line; ++k) {
    if (bracket && tokens[k].text == ")") return k + 1;
    const bool and_value = tokens[k].lower == "and" && k + 1 < tokens.size() && tokens[k + 1].kind == TokenKind::Number;
    if (!bracket && (tokens[k].text == "," || and_value)) return k;
  }
  return at;
}

struct JoinedRun {
  std::vector<std::size_t> rows;  // its numbers, less those of asides
  Joint kind = Joint::None;
};

// The values from number r on that only joining words (and asides) stand between.
JoinedRun joined_run(const NumberReading& s, std::size_t r) {
  const std::span<const Token> tokens = s.tokens();
  JoinedRun run{{r}, Joint::None};
  for (std::size_t last = r, next = r + 1; next < s.numbers.size(); last = next++) {
    std::size_t from = end_of(s.numbers[last]);
    if (const std::size_t past = past_aside(tokens, from); past != from) {
      while (next < s.numbers.size() && s.numbers[next].token < past) ++next;
      if (next == s.numbers.size()) break;
      from = past;
    }
    const std::size_t to = s.numbers[next].token;
    Joint joint = from < to ? Joint::Run : Joint::None;
    if (last == r && next == r + 1 &&
        (elliptic_second(s, r) || parallel_labels(s, r) || parallel_clause(s, r))) {
      run.kind = Joint::Run;
      run.rows.push_back(next);
      break;
    }
    // "a +3.2% grade to a -2.4% grade": the one noun after both values.
    const std::size_t after_next = end_of(s.numbers[next]);
    // "-3% in and +2% out": the first going in, the second out, in that order.
    bool same_noun = from < to && tokens[from].kind == TokenKind::Word && after_next < tokens.size() &&
                     tokens[after_next].kind == TokenKind::Word &&
                     (tokens[after_next].lower == tokens[from].lower ||
                      (tokens[from].lower == "in" && tokens[after_next].lower == "out"));
    // "+3.2% coming in and -2.4% going out": in and out said after each value.
    const auto said_near = [&](std::size_t at, std::size_t end, std::string_view word, std::string_view adjective) {
      return std::any_of(tokens.begin() + at, tokens.begin() + std::min(end, at + 2),
                         [&](const Token& t) { return t.lower == word || t.lower == adjective; });
    };
    same_noun = same_noun || (from < to && after_next < tokens.size() && said_near(from, to, "in", "incoming") &&
                              said_near(after_next, tokens.size(), "out", "outgoing"));
    // "+3% grade going in and a -2% grade coming out": the noun's in and out said after it.
    std::size_t in_words = from;
    if (same_noun) {
      for (std::size_t k = from + 1; k < std::min(to, from + 3); ++k) {
        if (tokens[k].lower == "in") in_words = k;
      }
      if (!said_near(after_next + 1, tokens.size(), "out", "out")) in_words = from;
    }
    for (std::size_t k = from; k < to && joint != Joint::None; ++k) {
      if (same_noun && (k <= in_words || tokens[k].lower == "a" || tokens[k].lower == "an" || meets(tokens[k]))) {
        continue;
      }
      // "from 800 mm down to 400 mm"
      if ((tokens[k].lower == "down" || tokens[k].lower == "up") && k + 1 < to && tokens[k + 1].lower == "to") continue;
      // "at 20 m and at 60 m": the run's first preposition said again.
      if (k > from && k + 1 == to && repeats_preposition(tokens, s.numbers[r].token, tokens[k])) continue;
      const Joint j = run_joint(tokens[k]);
      if (j == Joint::Sides) joint = Joint::Sides;
      if (j == Joint::None) joint = Joint::None;
    }
    if (joint == Joint::None || (run.kind != Joint::None && joint != run.kind)) break;
    run.kind = joint;
    run.rows.push_back(next);
  }
  return run;
}

// "a 2.5 m x 4 m footing": the shorter side is the width.
void place_area_sides(NumberReading& s, std::size_t r, const std::vector<std::size_t>& sides) {
  const auto [width, length] = std::pair{sides[0], sides[1]};
  StatedNumber& first = s.numbers[r];
  StatedNumber& second = s.numbers[r + 1];
  const double a = first.value;
  const double b = second.value;
  const bool same_unit = first.unit && second.unit && first.unit->unit_text == second.unit->unit_text;
  const bool fits = first.fits[width] && first.fits[length] && second.fits[width] && second.fits[length];
  if (!same_unit || !fits || a == b) return;
  StatedNumber& narrow = a < b ? first : second;
  StatedNumber& wide = a < b ? second : first;
  const float score =
      std::max({1.0f, first.scores[width], first.scores[length], second.scores[width], second.scores[length]});
  for (std::size_t c : sides) {
    narrow.scores[c] = 0.0f;
    wide.scores[c] = 0.0f;
  }
  narrow.scores[width] = score;
  wide.scores[length] = score;
  narrow.area_side = wide.area_side = true;
}

bool family_fits(const NumberReading& s, const std::vector<std::size_t>& rows, const std::vector<std::size_t>& family) {
  return std::ranges::all_of(rows, [&](std::size_t r) {
    return std::ranges::all_of(family, [&](std::size_t c) { return s.numbers[r].fits[c]; });
  });
}

// The family the run's rows are a first and a second of, and the score its
// values get there; none when the words name two alike.
const std::vector<std::size_t>* run_family(const NumberReading& s, const std::vector<std::size_t>& rows,
                                           const std::vector<std::vector<std::size_t>>& families, float& best) {
  const std::span<const Token> tokens = s.tokens();
  const std::size_t r = rows.front();
  // The run's words: those before its first value and after its last.
  Window run_window = s.numbers[r].window;
  run_window.insert(run_window.end(), s.numbers[rows.back()].window.begin(), s.numbers[rows.back()].window.end());
  const std::vector<std::size_t>* chosen = nullptr;
  best = 0.0f;
  bool tied = false;
  for (const std::vector<std::size_t>& family : families) {
    if (family.size() != rows.size() || !family_fits(s, rows, family)) continue;
    float score = 0.0f;
    for (std::size_t c : family) score = std::max(score, window_score(run_window, s.inputs[c].words, s.index().idf));
    if (score > best) {
      best = score;
      chosen = &family;
      tied = false;
    } else if (score == best && score > 0.0f) {
      tied = true;
    }
  }
  // "dropped from 1.20 m to 0.85 m": a first and a second of the one
  // family that fits them, though no word names it.
  const std::size_t gap = end_of(s.numbers[r]);
  const std::size_t at = s.numbers[r].token;
  const bool down_to = gap + 2 == s.numbers[rows[1]].token &&
                       (tokens[gap].lower == "down" || tokens[gap].lower == "up") && tokens[gap + 1].lower == "to";
  // "between 300 and 3000 days" (low to high, as a span is said) and
  // "300 d → 3000 d" say a first and a second as well.
  const bool next_only = gap + 1 == s.numbers[rows[1]].token;
  const bool between_and = at > 0 && tokens[at - 1].lower == "between" && next_only && tokens[gap].lower == "and" &&
                           s.numbers[r].value < s.numbers[rows[1]].value;
  const bool arrow = next_only && tokens[gap].text == "\u2192";
  const bool from_to = rows.size() == 2 && ((at > 0 && tokens[at - 1].lower == "from" &&
                                      ((next_only && tokens[gap].lower == "to") || down_to)) ||
                                     between_and || arrow);
  if (chosen == nullptr && from_to) {
    const auto fitting = [&](const std::vector<std::size_t>& family) { return family.size() == 2 && family_fits(s, rows, family); };
    const auto found = std::find_if(families.begin(), families.end(), fitting);
    chosen = std::count_if(families.begin(), families.end(), fitting) == 1 ? &*found : nullptr;
    best = 1.0f;
  }
  return tied ? nullptr : chosen;
}

// The word before each b symbol in the a meanings ("at"), when it is the
// same word for every member; empty when the meanings do not link them.
std::string link_word(const NumberReading& s, const std::vector<std::size_t>& a, const std::vector<std::size_t>& b) {
  std::string link;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::vector<Token> meaning = tokenize_question(s.inputs[a[i]].spec->meaning);
    const auto at = std::find_if(meaning.begin(), meaning.end(),
                                 [&](const Token& t) { return t.text == s.inputs[b[i]].spec->symbol; });
    const bool linked = at != meaning.begin() && at != meaning.end() && (at - 1)->kind == TokenKind::Word &&
                        (link.empty() || link == (at - 1)->lower);
    if (!linked) return {};
    link = (at - 1)->lower;
  }
  return link;
}

// The first numbers of pairs joined by the same words ending with the
// link word, when there are as many as the family has members.
std::optional<std::vector<std::size_t>> linked_pairs(const NumberReading& s, const std::string& link,
                                                     std::size_t members) {
  const std::span<const Token> tokens = s.tokens();
  std::vector<std::size_t> firsts;
  std::vector<std::string> joins;
  for (std::size_t r = 0; r + 1 < s.numbers.size(); ++r) {
    const std::size_t from = end_of(s.numbers[r]);
    const std::size_t to = s.numbers[r + 1].token;
    if (from >= to || to - from > 4 || tokens[to - 1].lower != link) continue;
    std::string join;
    for (std::size_t k = from; k < to; ++k) join += tokens[k].lower + " ";
    firsts.push_back(r);
    joins.push_back(join);
  }
  if (firsts.size() != members ||
      std::any_of(joins.begin(), joins.end(), [&](const std::string& j) { return j != joins.front(); })) {
    return std::nullopt;
  }
  return firsts;
}

// "at 12 m the thickness is 18.4 m and at 48 m it is 19.6 m": pairs whose
// values a few words part, opening or closing with the same short word, as
// many as the family has members, no two sharing a value.
std::optional<std::vector<std::size_t>> parallel_pairs(const NumberReading& s, std::size_t members) {
  const std::span<const Token> tokens = s.tokens();
  std::vector<std::pair<std::string, std::size_t>> pairs;  // (opening or closing word, first number)
  for (std::size_t r = 0; r + 1 < s.numbers.size(); ++r) {
    const std::size_t from = end_of(s.numbers[r]);
    const std::size_t to = s.numbers[r + 1].token;
    if (from >= to || to - from > 4) continue;
    const bool words = std::all_of(tokens.begin() + from, tokens.begin() + to, [](const Token& t) {
      return t.kind == TokenKind::Word && !t.unit && t.lower != "and";
    });
    if (!words) continue;
    if (is_stop_word(tokens[from].lower)) pairs.emplace_back("<" + tokens[from].lower, r);
    if (is_stop_word(tokens[to - 1].lower)) pairs.emplace_back(">" + tokens[to - 1].lower, r);
  }
  std::optional<std::vector<std::size_t>> found;
  for (const auto& [said, first] : pairs) {
    std::vector<std::size_t> firsts;
    for (const auto& [other, r] : pairs) {
      if (other == said) firsts.push_back(r);
    }
    bool apart = firsts.size() == members;
    for (std::size_t i = 1; i < firsts.size() && apart; ++i) apart = firsts[i] > firsts[i - 1] + 1;
    if (!apart) continue;
    if (found && *found != firsts) return std::nullopt;  // two readings
    found = firsts;
  }
  return found;
}

// The best score of the number for a member of the family.
float best_score(const StatedNumber& number, const std::vector<std::size_t>& family) {
  float top = 0.0f;
  for (std::size_t c : family) top = std::max(top, number.scores[c]);
  return top;
}

// The family's members are told apart by a comparison ("the nearer well").
bool compared_family(const NumberReading& s, const std::vector<std::size_t>& family) {
  const std::string meaning = lower_text(s.inputs[family.front()].spec->meaning);
  return meaning.find("nearer") != std::string::npos || meaning.find("smaller") != std::string::npos;
}

// Two records of two values written alike: the same word right before or
// right after the first value, and the same word right before the second.
bool written_alike(std::span<const Token> tokens, const StatedNumber& x1, const StatedNumber& x2,
                   const StatedNumber& y1, const StatedNumber& y2) {
  const auto word = [&](std::size_t k) { return k < tokens.size() ? tokens[k].lower : std::string(); };
  const bool before = x1.token > 0 && y1.token > 0 && word(x1.token - 1) == word(y1.token - 1);
  const bool after = word(end_of(x1)) == word(end_of(y1)) && !word(end_of(x1)).empty();
  return (before || after) && x2.token > 0 && y2.token > 0 && word(x2.token - 1) == word(y2.token - 1) &&
         tokens[x2.token - 1].kind == TokenKind::Word;
}

// "OB-1, 20 m away, showed a drawdown of 2.35 m and OB-2, 80 m away,
// 1.12 m": one record of two values per item, the records parted by "and",
// ";" or a new line. The words of each record name one of its values and the
// b family is told apart by a comparison ("nearer"), so the records' order
// never decides. The first numbers, `b_firsts` saying which open with b.
std::optional<std::vector<std::size_t>> parted_pairs(const NumberReading& s, const std::vector<std::size_t>& a,
                                                     const std::vector<std::size_t>& b,
                                                     std::vector<bool>& b_firsts) {
  const std::span<const Token> tokens = s.tokens();
  if (!compared_family(s, b)) return std::nullopt;
  const auto fits_any = [&](std::size_t row) {
    const auto fits = [&](std::size_t c) { return s.numbers[row].fits[c]; };
    return std::ranges::any_of(a, fits) || std::ranges::any_of(b, fits);
  };
  std::vector<std::size_t> rows;
  for (std::size_t r = 0; r < s.numbers.size(); ++r) {
    if (fits_any(r)) rows.push_back(r);
  }
  if (rows.size() != 2 * a.size()) return std::nullopt;
  const auto parted = [&](std::size_t from, std::size_t to) {
    return tokens[to].after_line || std::any_of(tokens.begin() + from, tokens.begin() + to, [](const Token& t) {
             return t.lower == "and" || t.text == ";" || t.text == "|" || t.after_line;
           });
  };
  const auto best = [&](std::size_t row, const std::vector<std::size_t>& family) {
    return best_score(s.numbers[row], family);
  };
  std::vector<std::size_t> firsts;
  b_firsts.clear();
  for (std::size_t i = 0; i < rows.size(); i += 2) {
    const std::size_t r = rows[i];
    if (rows[i + 1] != r + 1 || parted(end_of(s.numbers[r]), s.numbers[r + 1].token)) return std::nullopt;
    if (i > 0 && !parted(end_of(s.numbers[r - 1]), s.numbers[r].token)) return std::nullopt;
    const float a0 = best(r, a), b0 = best(r, b), a1 = best(r + 1, a), b1 = best(r + 1, b);
    bool a_then_b = a0 >= b0 && b1 >= a1 && (a0 > b0 || b1 > a1) && family_fits(s, {r}, a) && family_fits(s, {r + 1}, b);
    bool b_then_a = b0 >= a0 && a1 >= b1 && (b0 > a0 || a1 > b1) && family_fits(s, {r}, b) && family_fits(s, {r + 1}, a);
    // "and in OB-2, 60 m out, at 19.35 m": a record that says its words
    // once, for both values; the one they name more is of their family.
    if (a_then_b == b_then_a) {
      a_then_b = a0 > a1 && b1 >= b0 && family_fits(s, {r}, a) && family_fits(s, {r + 1}, b);
      b_then_a = b0 > b1 && a1 >= a0 && family_fits(s, {r}, b) && family_fits(s, {r + 1}, a);
    }
    // "..., and in another at 60 m it stood at 19.35 m": a record with no
    // words of its own, written as the first one is, is read in its order.
    if (a_then_b == b_then_a && i > 0 && a0 == 0.0f && b0 == 0.0f && a1 == 0.0f && b1 == 0.0f &&
        written_alike(tokens, s.numbers[rows[0]], s.numbers[rows[1]], s.numbers[r], s.numbers[r + 1])) {
      b_then_a = b_firsts.front();
      a_then_b = !b_then_a && family_fits(s, {r}, a) && family_fits(s, {r + 1}, b);
      b_then_a = b_then_a && family_fits(s, {r}, b) && family_fits(s, {r + 1}, a);
    }
    if (a_then_b == b_then_a) return std::nullopt;
    firsts.push_back(r);
    b_firsts.push_back(b_then_a);
  }
  return firsts;
}

// The values of pair r score no better for the other family than for their own.
bool pair_words_agree(const NumberReading& s, std::size_t r, const std::vector<std::size_t>& a,
                      const std::vector<std::size_t>& b) {
  const StatedNumber& x = s.numbers[r];
  const StatedNumber& y = s.numbers[r + 1];
  return best_score(x, b) <= best_score(x, a) && best_score(y, a) <= best_score(y, b);
}

// Whether each pair's first number is the place its second is said at, as
// the question's values say of every pair alike; none otherwise.
std::optional<bool> places_first(const NumberReading& s, const std::vector<std::size_t>& firsts) {
  const std::vector<StatedValue>& values = s.reading.question.values;
  const auto value_at = [&](std::size_t token) -> std::optional<std::size_t> {
    const auto found = std::ranges::find(values, token, &StatedValue::at);
    return found == values.end() ? std::nullopt : std::optional<std::size_t>(found - values.begin());
  };
  std::optional<bool> first;
  for (std::size_t r : firsts) {
    const std::optional<std::size_t> x = value_at(s.numbers[r].token);
    const std::optional<std::size_t> y = value_at(s.numbers[r + 1].token);
    if (!x || !y || values[*x].pair != *y) return std::nullopt;
    if (first && *first != values[*x].place) return std::nullopt;
    first = values[*x].place;
  }
  return first;
}

// Places pair i of `firsts` in members a[i] and b[i], its b value first
// where `b_first[i]`. Where b's meanings compare its members, the pairs go
// by their rising b values, and none is placed where those do not rise.
void place_pairs(NumberReading& s, const std::vector<std::size_t>& a, const std::vector<std::size_t>& b,
                 const std::vector<std::size_t>& firsts, const std::vector<bool>& b_first, bool in_run, bool paired) {
  std::vector<std::size_t> order(firsts.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  const auto b_row = [&](std::size_t i) { return firsts[i] + (b_first[i] ? 0 : 1); };
  if (compared_family(s, b)) {
    for (std::size_t i = 0; i < order.size(); ++i) {
      const StatedNumber& x = s.numbers[b_row(i)];
      if (!x.unit || x.unit->unit_text != s.numbers[b_row(0)].unit->unit_text) return;
    }
    const auto value = [&](std::size_t i) { return s.numbers[b_row(i)].value; };
    std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return value(x) < value(y); });
    for (std::size_t i = 1; i < order.size(); ++i) {
      if (!(value(order[i - 1]) < value(order[i]))) return;
    }
  }
  for (std::size_t i = 0; i < order.size(); ++i) {
    const std::size_t r = firsts[order[i]];
    const std::size_t b_at = b_row(order[i]);
    std::fill(s.numbers[r].scores.begin(), s.numbers[r].scores.end(), 0.0f);
    std::fill(s.numbers[r + 1].scores.begin(), s.numbers[r + 1].scores.end(), 0.0f);
    for (StatedNumber& other : s.numbers) other.scores[a[i]] = other.scores[b[i]] = 0.0f;
    s.numbers[b_at == r ? r + 1 : r].scores[a[i]] = 1.0f;
    s.numbers[b_at].scores[b[i]] = 1.0f;
    if (in_run) s.numbers[r].in_run = s.numbers[r + 1].in_run = true;
    if (paired) s.numbers[r].paired = s.numbers[r + 1].paired = true;
  }
}

// Number r placed in input c; its row and column are no longer free.
void place_number(NumberReading& s, std::size_t r, std::size_t c) {
  s.assignment.pairs.emplace_back(r, c);
  s.numbers[r].in_run = true;
  std::erase(s.assignment.free_rows, r);
  std::erase(s.assignment.free_columns, c);
}

// A "from" or "to" that opens a place ("from the point upstream", "down to
// the weir"), not a value ("from 100 kPa to 160 kPa" is a change).
bool place_word(std::span<const Token> tokens, std::size_t k, std::string_view word) {
  return tokens[k].lower == word && k + 1 < tokens.size() && tokens[k + 1].kind == TokenKind::Word;
}

// The clause of a token: back to and on to a comma, a colon or the end of
// its sentence or line.
std::pair<std::size_t, std::size_t> clause_of(std::span<const Token> tokens, std::size_t at) {
  const auto mark = [&](std::size_t k) {
    const std::string& t = tokens[k].text;
    return t == "," || t == ":" || t == ";" || t == "." || t == "?" || t == "!";
  };
  std::size_t from = at;
  while (from > 0 && !mark(from - 1) && !tokens[from].after_line) --from;
  std::size_t to = at + 1;
  while (to < tokens.size() && !mark(to) && !tokens[to].after_line) ++to;
  return {from, to};
}

bool clause_holds(std::span<const Token> tokens, std::size_t at, const std::vector<std::string>& words) {
  const auto [from, to] = clause_of(tokens, at);
  return std::any_of(tokens.begin() + from, tokens.begin() + to, [&](const Token& t) {
    return t.kind == TokenKind::Word && !t.unit && (ModelWords::holds(words, t.lower) || ModelWords::holds(words, t.word.normal));
  });
}

}  // namespace

void hold_end_values(NumberReading& s) {
  const std::span<const Token> tokens = s.tokens();
  for (std::size_t r = 1; r < s.numbers.size(); ++r) {
    StatedNumber& end = s.numbers[r];
    const StatedNumber& start = s.numbers[r - 1];
    if (end.in_run || end.unitless() || start.unitless() || !(end.unit->parsed.dim == start.unit->parsed.dim)) continue;
    const std::size_t gap = end_of(start);
    const bool from_to = start.token > 0 && tokens[start.token - 1].lower == "from" && gap + 1 == end.token &&
                         tokens[gap].lower == "to";
    if (!from_to) continue;
    end.fits.assign(s.inputs.size(), false);
    std::fill(end.scores.begin(), end.scores.end(), 0.0f);
  }
}

std::vector<std::vector<std::size_t>> ordered_families(const std::vector<FreeInput>& inputs) {
  // Where the digits that end a symbol start.
  const auto digits_at = [&](std::size_t c) {
    const std::string& symbol = inputs[c].spec->symbol;
    std::size_t cut = symbol.size();
    while (cut > 0 && symbol[cut - 1] >= '0' && symbol[cut - 1] <= '9') --cut;
    return cut;
  };
  std::vector<std::pair<std::string_view, std::size_t>> stems;  // (stem, column)
  for (std::size_t c = 0; c < inputs.size(); ++c) {
    const std::string& symbol = inputs[c].spec->symbol;
    const std::size_t cut = digits_at(c);
    if (cut == 0 || cut == symbol.size() || symbol.size() - cut > 2) continue;
    stems.emplace_back(std::string_view(symbol).substr(0, cut), c);
  }
  const auto ordinal = [&](std::size_t c) { return std::stoi(inputs[c].spec->symbol.substr(digits_at(c))); };
  std::vector<std::vector<std::size_t>> families;
  std::vector<bool> used(stems.size(), false);
  for (std::size_t a = 0; a < stems.size(); ++a) {
    if (used[a]) continue;
    std::vector<std::size_t> family{stems[a].second};
    for (std::size_t b = a + 1; b < stems.size(); ++b) {
      if (!used[b] && stems[b].first == stems[a].first &&
          inputs[stems[b].second].spec->kind == inputs[stems[a].second].spec->kind) {
        used[b] = true;
        family.push_back(stems[b].second);
      }
    }
    if (family.size() < 2) continue;
    std::sort(family.begin(), family.end(), [&](std::size_t x, std::size_t y) { return ordinal(x) < ordinal(y); });
    families.push_back(std::move(family));
  }
  return families;
}

void mark_written_sides(NumberReading& s) {
  const std::span<const Token> tokens = s.tokens();
  const auto is_value = [](const Token& t) { return t.kind == TokenKind::Number || t.unit; };
  for (StatedNumber& number : s.numbers) {
    const std::size_t at = number.token;
    const std::size_t after = end_of(number);
    const bool joined_before = at >= 2 && run_joint(tokens[at - 1]) == Joint::Sides && is_value(tokens[at - 2]);
    const bool joined_after = after + 1 < tokens.size() && run_joint(tokens[after]) == Joint::Sides &&
                              tokens[after + 1].kind == TokenKind::Number;
    number.written_side = joined_before || joined_after;
  }
}

void place_ordered_runs(NumberReading& s) {
  const std::vector<std::vector<std::size_t>> families = ordered_families(s.inputs);
  const std::optional<std::vector<std::size_t>> sides = area_sides(s.inputs, s.words());
  if (s.numbers.size() < 2) return;
  struct OrderedRun {
    std::vector<std::size_t> rows;
    const std::vector<std::size_t>* family = nullptr;
    float score = 0.0f;
  };
  std::vector<OrderedRun> runs;
  std::vector<std::size_t> repeated;  // sides said twice
  std::size_t r = 0;
  while (r + 1 < s.numbers.size()) {
    const JoinedRun run = joined_run(s, r);
    const std::size_t last = run.rows.back();
    if (last == r) {
      ++r;
      continue;
    }
    if (run.kind == Joint::Sides) {
      if (last == r + 1 && sides) place_area_sides(s, r, *sides);
      if (last == r + 1 && !sides && place_square_side(s, r)) repeated.push_back(r + 1);
      r = last + 1;
      continue;
    }
    // Only joining words stand between the values: the words around the
    // run speak of all of them alike, so the order written decides.
    float best = 0.0f;
    if (const std::vector<std::size_t>* chosen = run_family(s, run.rows, families, best)) {
      if (!in_compared_order(s, run.rows, *chosen)) return;  // and no run is placed
      runs.push_back({run.rows, chosen, best});
    }
    r = last + 1;
  }
  for (const OrderedRun& run : runs) {
    for (std::size_t i = 0; i < run.family->size(); ++i) {
      StatedNumber& number = s.numbers[run.rows[i]];
      for (std::size_t c : *run.family) number.scores[c] = 0.0f;
      number.scores[(*run.family)[i]] = run.score;
      number.in_run = true;
    }
  }
  for (auto r = repeated.rbegin(); r != repeated.rend(); ++r) {
    s.numbers.erase(s.numbers.begin() + static_cast<std::ptrdiff_t>(*r));
  }
}

void place_paired_values(NumberReading& s) {
  const std::vector<std::vector<std::size_t>> families = ordered_families(s.inputs);
  for (const std::vector<std::size_t>& a : families) {
    for (const std::vector<std::size_t>& b : families) {
      if (&a == &b || a.size() != b.size()) continue;
      const std::string link = link_word(s, a, b);
      if (link.empty()) continue;
      std::optional<std::vector<std::size_t>> firsts = linked_pairs(s, link, a.size());
      const bool parallel = !firsts;
      if (parallel) firsts = parallel_pairs(s, a.size());
      if (!firsts) {
        std::vector<bool> b_firsts;
        const std::optional<std::vector<std::size_t>> parted = parted_pairs(s, a, b, b_firsts);
        if (parted) place_pairs(s, a, b, *parted, b_firsts, true, false);
        continue;
      }
      // Parallel pairs may say the b value first; where the values say which is
      // the place ("the drawdown at 15 m is 2.4 m"), that tells it, not the nearest words.
      const std::optional<bool> place_first = link == "at" ? places_first(s, *firsts) : std::nullopt;
      bool b_first = place_first.value_or(false);
      const auto pairs_fit = [&]() {
        bool fits = true;
        for (std::size_t r : *firsts) {
          const std::size_t a_at = b_first ? r + 1 : r;
          const std::size_t b_at = b_first ? r : r + 1;
          for (std::size_t i = 0; i < a.size() && fits; ++i) fits = s.numbers[a_at].fits[a[i]] && s.numbers[b_at].fits[b[i]];
          if (parallel && !place_first) fits = fits && (b_first ? pair_words_agree(s, r, b, a) : pair_words_agree(s, r, a, b));
        }
        return fits;
      };
      bool fits = pairs_fit();
      if (!fits && parallel && !place_first) {
        b_first = true;
        fits = pairs_fit();
      }
      if (!fits) continue;
      // Parallel pairs are placed by the order of the words, though no word of their own names them.
      place_pairs(s, a, b, *firsts, std::vector<bool>(firsts->size(), b_first), parallel, true);
      return;
    }
  }
}

// Both places of one sentence ("from ... to ...", "between ... and ..."),
// the two values in them and no other of those that fit.
bool from_to_sentence(std::span<const Token> tokens, std::size_t first, std::size_t second) {
  bool from = false;
  bool between = false;
  for (std::size_t k = first; k-- > 0 && !closes_sentence(tokens[k]);) {
    from = from || place_word(tokens, k, "from");
    between = between || place_word(tokens, k, "between");
  }
  bool to = false;
  bool and_then = false;
  for (std::size_t k = first + 1; k < second; ++k) {
    if (closes_sentence(tokens[k])) return false;
    to = to || place_word(tokens, k, "to");
    and_then = and_then || place_word(tokens, k, "and");
  }
  return (from && to) || (between && and_then);
}

void place_from_to_places(NumberReading& s) {
  Assignment& assignment = s.assignment;
  const std::span<const Token> tokens = s.tokens();
  const auto free_column = [&](std::size_t c) {
    return std::find(assignment.free_columns.begin(), assignment.free_columns.end(), c) != assignment.free_columns.end();
  };
  // "3.0 m at one section ... to the section where the depth is 3.0 m": the
  // same value written again.
  const auto written_alike = [&](std::size_t a, std::size_t b) {
    const StatedNumber& x = s.numbers[a];
    const StatedNumber& y = s.numbers[b];
    return tokens[x.token].text == tokens[y.token].text && x.unit && y.unit && x.unit->unit_text == y.unit->unit_text;
  };
  for (const std::vector<std::size_t>& family : ordered_families(s.inputs)) {
    if (family.size() != 2 || !free_column(family[0]) || !free_column(family[1])) continue;
    const auto either = [&](std::size_t r) {
      const StatedNumber& number = s.numbers[r];
      return number.fits[family[0]] && number.fits[family[1]] && number.scores[family[0]] == number.scores[family[1]];
    };
    std::vector<std::size_t> rows;
    for (std::size_t r : assignment.free_rows) {
      if (either(r)) rows.push_back(r);
    }
    std::optional<std::pair<std::size_t, std::size_t>> found;
    for (std::size_t a = 0; a + 1 < rows.size() && !found; ++a) {
      const std::size_t b = a + 1;
      if (!from_to_sentence(tokens, s.numbers[rows[a]].token, s.numbers[rows[b]].token)) continue;
      const bool others_repeat = std::all_of(rows.begin(), rows.end(), [&](std::size_t r) {
        return r == rows[a] || r == rows[b] || written_alike(r, rows[a]) || written_alike(r, rows[b]);
      });
      if (others_repeat && !written_alike(rows[a], rows[b])) found = std::make_pair(rows[a], rows[b]);
    }
    if (!found) continue;
    place_number(s, found->first, family[0]);
    place_number(s, found->second, family[1]);
  }
}

void place_stream_sections(NumberReading& s) {
  const StreamSections& words = s.words().stream_sections;
  const auto pair = std::find_if(words.pairs.begin(), words.pairs.end(),
                                 [&](const StreamSections::Pair& p) { return p.capability == s.procedure().key; });
  if (pair == words.pairs.end()) return;
  Assignment& assignment = s.assignment;
  const auto free_column = [&](const std::string& symbol) -> std::optional<std::size_t> {
    for (std::size_t c : assignment.free_columns) {
      if (s.inputs[c].spec->symbol == symbol) return c;
    }
    return std::nullopt;
  };
  const std::optional<std::size_t> up = free_column(pair->upstream);
  const std::optional<std::size_t> down = free_column(pair->downstream);
  if (!up || !down) return;
  const std::span<const Token> tokens = s.tokens();
  // The values both fit alike, but not "2 km upstream", a distance along.
  std::vector<std::vector<std::size_t>> values;
  for (std::size_t r : assignment.free_rows) {
    const StatedNumber& number = s.numbers[r];
    if (!number.fits[*up] || !number.fits[*down] || number.scores[*up] != number.scores[*down] || !number.unit) continue;
    const std::size_t next = number.token + 1 + number.extra();
    if (next < tokens.size() && (ModelWords::holds(words.upstream, tokens[next].lower) ||
                                 ModelWords::holds(words.downstream, tokens[next].lower))) {
      continue;
    }
    const auto same = std::find_if(values.begin(), values.end(), [&](const std::vector<std::size_t>& rows) {
      const StatedNumber& first = s.numbers[rows.front()];
      return tokens[first.token].text == tokens[number.token].text && first.unit->unit_text == number.unit->unit_text;
    });
    if (same != values.end()) {
      same->push_back(r);
    } else {
      values.push_back({r});
    }
  }
  if (values.size() != 2) return;
  // "How far downstream of the gate does the depth reach 0.6 m?": the control
  // an asking clause names is where the distance runs from; its value is the other section's.
  const Question& question = s.reading.question;
  const auto asked = [&](const std::vector<std::size_t>& rows) {
    return std::any_of(rows.begin(), rows.end(), [&](std::size_t r) {
      const std::size_t token = s.numbers[r].token;
      return question.asks && token >= question.clause_start && token < question.clause_end;
    });
  };
  const auto at_control = [&](const std::vector<std::size_t>& rows) {
    return !asked(rows) && std::all_of(rows.begin(), rows.end(), [&](std::size_t r) {
      return clause_holds(tokens, s.numbers[r].token, words.controls);
    });
  };
  const bool first_control = at_control(values[0]);
  if (first_control == at_control(values[1])) return;
  const std::vector<std::size_t>& control = first_control ? values[0] : values[1];
  const std::vector<std::size_t>& other = first_control ? values[1] : values[0];
  const auto side = [&](std::size_t token) -> std::optional<bool> {
    const bool up_said = clause_holds(tokens, token, words.upstream);
    if (up_said == clause_holds(tokens, token, words.downstream)) return std::nullopt;
    return up_said;
  };
  const std::optional<bool> control_side = side(s.numbers[control.front()].token);
  if (!control_side) return;
  const bool upstream = *control_side;
  // Said again where the other value stands by the control, the side must agree.
  for (std::size_t r : other) {
    const std::size_t token = s.numbers[r].token;
    if (!clause_holds(tokens, token, words.controls)) continue;
    if (const std::optional<bool> said = side(token); said && *said != upstream) return;
  }
  place_number(s, control.front(), upstream ? *down : *up);
  place_number(s, other.front(), upstream ? *up : *down);
}

}  // namespace qv
