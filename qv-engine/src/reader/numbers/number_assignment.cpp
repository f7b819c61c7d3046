#include "number_assignment.hpp"

#include <algorithm>
#include <iterator>
#include <ranges>

#include "context_values.hpp"
#include "number_words.hpp"
#include "ordered_runs.hpp"
#include "question/text_chars.hpp"
#include "qv/question/phrases.hpp"
#include "qv/question/search_words.hpp"
#include "qv/reader/reader_word_sets.hpp"

namespace qv {

namespace {

// Every word of the meaning is generic or a single character.
bool meaning_names_nothing(std::string_view meaning) {
  return std::ranges::all_of(search_words(meaning),
                             [](const std::string& w) { return is_generic_asked_word(w) || char_count(w) <= 1; });
}

// Each member of family a names a member of b in its meaning ("at r1").
bool meanings_link(const NumberReading& s, const std::vector<std::size_t>& a, const std::vector<std::size_t>& b) {
  bool linked = true;
  for (std::size_t i = 0; i < a.size() && linked; ++i) {
    const std::vector<Token> meaning = tokenize_question(s.inputs[a[i]].spec->meaning);
    linked = std::any_of(meaning.begin(), meaning.end(),
                         [&](const Token& t) { return t.text == s.inputs[b[i]].spec->symbol; });
  }
  return linked;
}

// The member of a linked to the b member placed for the number right
// before number r in the same statement, when r's scores name a alike.
std::optional<std::size_t> linked_member(const NumberReading& s, std::size_t r, const std::vector<std::size_t>& a,
                                         const std::vector<std::size_t>& b) {
  const std::vector<float>& scores = s.numbers[r].scores;
  const float first = scores[a.front()];
  const bool alike =
      first > 0.0f && std::all_of(a.begin(), a.end(), [&](std::size_t c) { return scores[c] == first; });
  const std::vector<std::pair<std::size_t, std::size_t>>& pairs = s.assignment.pairs;
  // The pair placed for the number right before, if that one is placed.
  const std::pair<std::size_t, std::size_t>* before = nullptr;
  if (r > 0) {
    const auto pair = std::find_if(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == r - 1; });
    if (pair != pairs.end()) before = &*pair;
  }
  std::optional<std::size_t> member;
  if (!alike || !before) return member;
  const std::span<const Token> tokens = s.tokens();
  bool same_statement = true;
  for (std::size_t k = s.numbers[before->first].token; k < s.numbers[r].token && same_statement; ++k) {
    const std::string& t = tokens[k].text;
    same_statement = t != "." && t != ";" && t != "?" && t != "!" && t != ")";
  }
  for (std::size_t i = 0; i < b.size() && same_statement; ++i) {
    if (b[i] == before->second) member = a[i];
  }
  return member;
}

// A value of the same kind placed by words that would fit here as well as
// this one fits there: the words do not tell the two apart.
bool swap_as_good(const NumberReading& s, std::size_t r, std::size_t only) {
  const auto words_for = [&](std::size_t row, std::size_t c) {
    return s.numbers[row].fits[c] ? s.window_score_of(row, c) : 0.0f;
  };
  for (const auto& [placed, c] : s.assignment.pairs) {
    if (s.numbers[placed].named == c || !s.numbers[r].fits[c] || !s.numbers[placed].fits[only]) continue;
    const float keep = words_for(placed, c) + words_for(r, only);
    const float swap = words_for(placed, only) + words_for(r, c);
    if (!(keep > 1.5f * swap)) return true;
  }
  return false;
}

// A word of the set among number r's words: up to six on either side, up to
// another value or the end of a clause ("2 m horizontally from the centreline").
bool words_near_name(const NumberReading& s, std::size_t r, const WordSet& set) {
  const std::span<const Token> tokens = s.tokens();
  const StatedNumber& number = s.numbers[r];
  const auto ends = [](const Token& t) {
    return t.kind == TokenKind::Number || t.kind == TokenKind::List ||
           (t.kind == TokenKind::Punct && std::string_view(".;?!,:").find(t.text) != std::string_view::npos);
  };
  constexpr std::size_t MOST = 6;
  std::size_t counted = 0;
  for (std::size_t k = number.token; k-- > 0 && counted < MOST && !ends(tokens[k]);) {
    if (tokens[k].kind != TokenKind::Word) continue;
    ++counted;
    if (!tokens[k].unit && said_in(tokens[k], set)) return true;
  }
  counted = 0;
  for (std::size_t k = number.token + 1 + number.extra(); k < tokens.size() && counted < MOST && !ends(tokens[k]);
       ++k) {
    if (tokens[k].kind != TokenKind::Word) continue;
    ++counted;
    if (!tokens[k].unit && said_in(tokens[k], set)) return true;
  }
  return false;
}

// Two numbers that state one value: the same kind and the same size.
bool same_value(const StatedNumber& a, const StatedNumber& b) {
  if (a.unsure || b.unsure || a.borrowed || b.borrowed || !a.unknown_unit.empty() || !b.unknown_unit.empty() ||
      a.percent != b.percent || a.unit.has_value() != b.unit.has_value() || !a.station.empty() || !b.station.empty()) {
    return false;
  }
  if (!a.unit) return a.value == b.value;
  const ParsedUnit& x = a.unit->parsed;
  const ParsedUnit& y = b.unit->parsed;
  return x.dim == y.dim && x.offset == y.offset && a.value * x.factor == b.value * y.factor;
}

// "h1" and "h2": one letter numbered 1 and 2.
bool numbered_pair(const std::string& a, const std::string& b) {
  return a.size() >= 2 && a.size() == b.size() && a.back() == '1' && b.back() == '2' &&
         a.compare(0, a.size() - 1, b, 0, b.size() - 1) == 0;
}

// A symbol ending in a digit that the meaning names ("thickness at r1"):
// the member is told by another member's value, not by the order said.
bool names_numbered(const NumberReading& s, const InputSpec& input) {
  const std::vector<Token> meaning = tokenize_question(input.meaning);
  return std::any_of(meaning.begin(), meaning.end(), [&](const Token& t) {
    return t.text != input.symbol && !t.text.empty() && std::isdigit(static_cast<unsigned char>(t.text.back())) &&
           std::any_of(s.inputs.begin(), s.inputs.end(), [&](const auto& c) { return c.spec->symbol == t.text; });
  });
}

// The thing a value is said of: the nearest word before it, back to the value
// before, that names a thing named earlier too and is no word of the capability
// ("between the canal and the river ... the river 17.2 m").
std::string thing_before(const NumberReading& s, std::size_t token) {
  const std::span<const Token> tokens = s.tokens();
  std::size_t start = token;
  while (start > 0 && tokens[start - 1].kind != TokenKind::Number) --start;
  for (std::size_t k = token; k > start && token - k < 8;) {
    const Token& t = tokens[--k];
    if (t.kind != TokenKind::Word || t.unit || is_stop_word(t.word.normal)) continue;
    const bool own = std::any_of(s.capability_words.begin(), s.capability_words.end(),
                                 [&](const WordSet* w) { return w->contains(t.word.normal); });
    const auto first = std::find_if(tokens.begin(), tokens.end(), [&](const Token& o) { return o.word.normal == t.word.normal; });
    if (!own && static_cast<std::size_t>(first - tokens.begin()) + 1 < start) return t.word.normal;
  }
  return {};
}

// The two things are named first in the order their values are said: the
// first one named is the first of the pair ("between the canal and the river").
bool said_in_named_order(const NumberReading& s, const StatedNumber& a, const StatedNumber& b) {
  const std::string first = thing_before(s, a.token);
  const std::string second = thing_before(s, b.token);
  if (first.empty() || second.empty() || first == second) return false;
  const std::span<const Token> tokens = s.tokens();
  const auto named = [&](const std::string& w) {
    return std::find_if(tokens.begin(), tokens.end(), [&](const Token& t) { return t.word.normal == w; }) - tokens.begin();
  };
  return named(first) < named(second);
}

// "the canal level is 18.5 m above the clay and the river 17.2 m above it":
// two values of one statement whose words fit the first of a numbered pair
// alike, the second fitting none, are the pair in the order said.
void split_numbered_pair(const NumberReading& s, ScoreMatrix& matrix) {
  const std::span<const Token> tokens = s.tokens();
  for (std::size_t c = 0; c < s.inputs.size(); ++c) {
    std::size_t second = s.inputs.size();
    for (std::size_t d = 0; d < s.inputs.size(); ++d) {
      if (numbered_pair(s.inputs[c].spec->symbol, s.inputs[d].spec->symbol)) second = d;
    }
    if (second == s.inputs.size()) continue;
    std::vector<std::size_t> rows;
    bool second_named = false;
    float best = 0.0f;
    for (std::size_t r = 0; r < matrix.size(); ++r) {
      second_named = second_named || matrix[r][second] > 0.0f;
      best = std::max(best, matrix[r][c]);
    }
    for (std::size_t r = 0; r < matrix.size() && best > 0.0f; ++r) {
      if (matrix[r][c] == best) rows.push_back(r);
    }
    if (second_named || rows.size() != 2 || !s.numbers[rows[1]].fits[second]) continue;
    const StatedNumber& a = s.numbers[rows[0]];
    const StatedNumber& b = s.numbers[rows[1]];
    if (a.unitless() || b.unitless() || !(a.unit->parsed.dim == b.unit->parsed.dim)) continue;
    bool one_statement = true;
    for (std::size_t k = a.token; k < b.token && one_statement; ++k) {
      const std::string& t = tokens[k].text;
      one_statement = t != "." && t != ";" && t != "?" && t != "!" && !tokens[k + 1].after_line;
    }
    if (!one_statement || !said_in_named_order(s, a, b) || names_numbered(s, *s.inputs[c].spec) ||
        names_numbered(s, *s.inputs[second].spec)) {
      continue;
    }
    matrix[rows[1]][second] = best;
    matrix[rows[1]][c] = 0.0f;
  }
}

}  // namespace

// Two values written alike, unit and all, neither where the question asks:
// whichever is meant, the value is the same.
bool same_value(const NumberReading& s, const StatedNumber& a, const StatedNumber& b) {
  return !in_asking_sentence(s, a.token) && !in_asking_sentence(s, b.token) && a.unit && b.unit && !a.unsure &&
         !b.unsure && !a.borrowed && !b.borrowed && a.unknown_unit.empty() && b.unknown_unit.empty() &&
         a.split.empty() && b.split.empty() && !a.split_tail && !b.split_tail && a.value == b.value &&
         a.unit->unit_text == b.unit->unit_text;
}

bool said_again(const NumberReading& s, std::size_t r) {
  const StatedNumber& number = s.numbers[r];
  bool again = false;
  for (const auto& [placed, c] : s.assignment.pairs) {
    if (!number.fits[c]) continue;
    if (!same_value(s, s.numbers[placed], number)) return false;
    again = true;
  }
  const auto empty = [&](std::size_t c) {
    return std::none_of(s.assignment.pairs.begin(), s.assignment.pairs.end(), [&](const auto& p) { return p.second == c; });
  };
  return again && std::none_of(s.assignment.free_columns.begin(), s.assignment.free_columns.end(),
                               [&](std::size_t c) { return empty(c) && number.fits[c]; });
}

void assign_numbers(NumberReading& s) {
  ScoreMatrix matrix;
  matrix.reserve(s.numbers.size());
  for (const StatedNumber& number : s.numbers) matrix.push_back(number.scores);
  split_numbered_pair(s, matrix);
  s.assignment = assign_best(matrix, 1.5f);
}

void place_linked_members(NumberReading& s) {
  Assignment& assignment = s.assignment;
  if (assignment.free_rows.empty()) return;
  const std::vector<std::vector<std::size_t>> families = ordered_families(s.inputs);
  for (const std::vector<std::size_t>& a : families) {
    for (const std::vector<std::size_t>& b : families) {
      if (a == b || a.size() != b.size() || !meanings_link(s, a, b)) continue;
      std::vector<std::size_t> still_free;
      for (std::size_t r : assignment.free_rows) {
        const std::optional<std::size_t> member = linked_member(s, r, a, b);
        const bool free_member = member && std::none_of(assignment.pairs.begin(), assignment.pairs.end(),
                                                        [&](const auto& p) { return p.second == *member; });
        if (free_member && s.numbers[r].fits[*member]) {
          assignment.pairs.emplace_back(r, *member);
          std::erase(assignment.free_columns, *member);
        } else {
          still_free.push_back(r);
        }
      }
      assignment.free_rows = std::move(still_free);
    }
  }
}

void place_lone_number(NumberReading& s) {
  Assignment& assignment = s.assignment;
  std::vector<std::size_t> required;
  std::ranges::copy_if(assignment.free_columns, std::back_inserter(required),
                       [&](std::size_t c) { return s.inputs[c].spec->required; });
  if (assignment.free_rows.size() != 1 || required.size() != 1) return;
  const std::size_t lone_input = required.front();
  const std::size_t r = assignment.free_rows.front();
  const StatedNumber& number = s.numbers[r];
  const InputSpec& input = *s.inputs[lone_input].spec;
  const bool possible =
      std::ranges::all_of(number.scores, [](float score) { return score == 0.0f; }) &&
      s.inputs[lone_input].dim == nullptr && (input.type != "integer" || is_whole(number.value)) &&
      number.unitless() && number.unknown_unit.empty() && meaning_names_nothing(input.meaning) &&
      std::none_of(s.procedure().outputs.begin(), s.procedure().outputs.end(), [&](const OutputSpec& output) {
        return window_score(number.window, word_set_from_list(search_words(output.meaning)), s.index().idf) > 0.0f;
      });
  if (possible) {
    assignment.pairs.emplace_back(r, lone_input);
    assignment.free_rows.clear();
  }
}

void place_by_elimination(NumberReading& s) {
  Assignment& assignment = s.assignment;
  std::vector<bool> taken(s.inputs.size(), false);
  for (const auto& [r, c] : assignment.pairs) taken[c] = true;
  // "(years)": a pure number its meaning counts in a unit takes it as well.
  const auto of_kind = [&](std::size_t r, std::size_t c) {
    const StatedNumber& number = s.numbers[r];
    if (taken[c] || number.unitless() || !number.fits[c]) return false;
    return s.inputs[c].dim != nullptr ? *s.inputs[c].dim == number.unit->parsed.dim
                                      : s.inputs[c].counts_in.has_value();
  };
  std::vector<std::size_t> still_free;
  for (std::size_t r : assignment.free_rows) {
    std::vector<std::size_t> kinds;
    for (std::size_t c = 0; c < s.inputs.size(); ++c) {
      if (of_kind(r, c)) kinds.push_back(c);
    }
    const std::size_t count = kinds.size();
    const std::size_t only = count == 1 ? kinds.front() : 0;
    // Any other value of the kind left over, whatever it fits ("sample 20 mm
    // thick" beside "clay at 6 m"), may be the one meant.
    std::size_t rivals = 0;
    for (std::size_t other : assignment.free_rows) {
      const StatedNumber& o = s.numbers[other];
      if (other != r && same_value(s, s.numbers[r], o)) continue;
      // "a single 18 m span" is no rival to an input that holds no "span".
      const bool same_kind = count == 1 && !o.unitless() && !o.unsure && s.inputs[only].dim != nullptr &&
                             o.unit->parsed.dim == *s.inputs[only].dim &&
                             (o.measured.empty() || s.inputs[only].own_words.contains(o.measured));
      rivals += other != r && count == 1 && (of_kind(other, only) || same_kind) ? 1 : 0;
    }
    // "the measured head is 21 cm" is no flow depth by elimination.
    const bool other_named = count != 1 || rivals != 0 || named_as_another(s, r, *s.inputs[only].spec) ||
                             swap_as_good(s, r, only);
    if (other_named) {
      still_free.push_back(r);
      continue;
    }
    assignment.pairs.emplace_back(r, only);
    taken[only] = true;
  }
  // "4 m of clay ... a 4 m drainage path": the same value said again for
  // the input it was placed in is read once.
  std::erase_if(still_free, [&](std::size_t r) { return said_again(s, r); });
  assignment.free_rows = std::move(still_free);
}

bool tied_by_words(const NumberReading& s, std::size_t r, std::size_t c) {
  const StatedNumber& number = s.numbers[r];
  const FreeInput& input = s.inputs[c];
  if (number.written_side && !number.area_side) return false;
  // "a 25 mm hole": the thing sized names what the value measures.
  const bool measured = !number.measured.empty() && input.own_words.contains(number.measured);
  return number.named == c || number.greek_named == input.spec || number.in_run || number.area_side || measured ||
         s.window_score_of(r, c) > 0.0f || words_near_name(s, r, input.words);
}

void free_wordless_optionals(NumberReading& s) {
  Assignment& assignment = s.assignment;
  std::erase_if(assignment.pairs, [&](const std::pair<std::size_t, std::size_t>& pair) {
    const auto [r, c] = pair;
    if (s.inputs[c].spec->required || tied_by_words(s, r, c)) return false;
    assignment.free_rows.push_back(r);
    assignment.free_columns.push_back(c);
    return true;
  });
  std::sort(assignment.free_rows.begin(), assignment.free_rows.end());
  std::sort(assignment.free_columns.begin(), assignment.free_columns.end());
}

void mark_repeated_values(NumberReading& s) {
  // The input a number's words name best, when they name one.
  const auto best = [&](const StatedNumber& number) -> std::optional<std::size_t> {
    std::vector<float> scores = number.scores;
    for (std::size_t c = 0; c < scores.size(); ++c) scores[c] = number.fits[c] ? scores[c] : 0.0f;
    const auto top = std::max_element(scores.begin(), scores.end());
    if (top == scores.end() || *top <= 0.0f || std::count(scores.begin(), scores.end(), *top) > 1) return std::nullopt;
    return static_cast<std::size_t>(top - scores.begin());
  };
  for (std::size_t r = 0; r < s.numbers.size(); ++r) {
    StatedNumber& later = s.numbers[r];
    const std::optional<std::size_t> c = best(later);
    if (!c) continue;
    for (std::size_t first = 0; first < r; ++first) {
      const StatedNumber& earlier = s.numbers[first];
      if (earlier.repeats || !same_value(earlier, later) || best(earlier) != c) continue;
      later.repeats = first;
      later.fits.assign(later.fits.size(), false);
      later.scores.assign(later.scores.size(), 0.0f);
      break;
    }
  }
}

void merge_repeated_values(NumberReading& s) {
  Assignment& assignment = s.assignment;
  // A repeat of a placed value is read with it.
  std::erase_if(assignment.free_rows, [&](std::size_t r) {
    const std::optional<std::size_t> first = s.numbers[r].repeats;
    return first && std::any_of(assignment.pairs.begin(), assignment.pairs.end(),
                                [&](const std::pair<std::size_t, std::size_t>& p) { return p.first == *first; });
  });
  const auto fits_free_column = [&](std::size_t r, std::size_t except) {
    return std::any_of(assignment.free_columns.begin(), assignment.free_columns.end(),
                       [&](std::size_t c) { return c != except && s.numbers[r].fits[c]; });
  };
  // "at 6-hour intervals ... a 6-hour routing period": both said for one
  // free input and for no other, the same value twice places it.
  std::vector<std::size_t> placed_columns;
  for (std::size_t c : assignment.free_columns) {
    std::vector<std::size_t> rows;
    for (std::size_t r : assignment.free_rows) {
      if (s.numbers[r].fits[c]) rows.push_back(r);
    }
    const bool one_value = rows.size() >= 2 && std::all_of(rows.begin(), rows.end(), [&](std::size_t r) {
      return same_value(s.numbers[r], s.numbers[rows.front()]) && tied_by_words(s, r, c) && !fits_free_column(r, c);
    });
    if (!one_value) continue;
    assignment.pairs.emplace_back(rows.front(), c);
    placed_columns.push_back(c);
  }
  for (std::size_t c : placed_columns) std::erase(assignment.free_columns, c);
  // A value placed and stated again where it fits no free input is the same
  // statement, no rival, its words tying it to that input or to none while the placed one's do.
  const auto tied_to_none = [&](std::size_t r) {
    for (std::size_t c = 0; c < s.inputs.size(); ++c) {
      if (s.numbers[r].fits[c] && tied_by_words(s, r, c)) return false;
    }
    return true;
  };
  std::erase_if(assignment.free_rows, [&](std::size_t r) {
    if (fits_free_column(r, s.inputs.size())) return false;
    return std::any_of(assignment.pairs.begin(), assignment.pairs.end(), [&](const std::pair<std::size_t, std::size_t>& p) {
      return p.first != r && s.numbers[r].fits[p.second] && same_value(s.numbers[r], s.numbers[p.first]) &&
             (tied_by_words(s, r, p.second) || (tied_by_words(s, p.first, p.second) && tied_to_none(r)));
    });
  });
}

}  // namespace qv
