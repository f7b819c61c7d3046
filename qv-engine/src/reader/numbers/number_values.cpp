#include "number_values.hpp"

#include <algorithm>
#include <limits>

#include "context_values.hpp"
#include "number_assignment.hpp"
#include "question/text_chars.hpp"
#include "qv/question/phrases.hpp"
#include "qv/reader/reader_word_sets.hpp"
#include "qv/reader/single_numbers.hpp"
#include "qv/reader/worded_values.hpp"

namespace qv {

namespace {

// The doubt of a number left over that no reading could place: no sure
// value, or a range.
void doubt_unplaceable(NumberReading& s, const StatedNumber& number) {
  const std::span<const Token> tokens = s.tokens();
  const std::size_t n = tokens.size();
  const std::size_t at = number.token;
  if (number.split_tail) return;
  if (!number.split.empty()) {
    s.reading.doubts.push_back({.kind = DoubtKind::UnsureNumber, .words = number.split});
  } else if (number.unsure) {
    std::string written = tokens[at].text;
    if (at + 1 < n && tokens[at + 1].kind == TokenKind::Word && !tokens[at + 1].after_space) {
      written += tokens[at + 1].text;
    }
    s.reading.doubts.push_back({.kind = DoubtKind::UnsureNumber, .words = std::move(written)});
  } else if (number.borrowed) {
    const std::string range = written_span(tokens, at, at + 3) + " " + number.unit->unit_text;
    s.reading.doubts.push_back({.kind = DoubtKind::Range, .words = range});
  }
}

// A word of the list among the tokens around number r, up to a value or the
// end of a clause.
bool said_near(const NumberReading& s, std::size_t r, const std::vector<std::string>& words) {
  const std::span<const Token> tokens = s.tokens();
  const StatedNumber& number = s.numbers[r];
  const auto said = [&](const Token& t) {
    return ModelWords::holds(words, t.lower) || (t.kind == TokenKind::Word && ModelWords::holds(words, t.word.normal));
  };
  const auto ends = [](const Token& t) {
    return (t.kind == TokenKind::Number && !t.label) ||
           (t.kind == TokenKind::Punct && std::string_view(".;?!,").find(t.text) != std::string_view::npos);
  };
  for (std::size_t k = number.token, counted = 0; k-- > 0 && counted < 6 && !ends(tokens[k]); ++counted) {
    if (said(tokens[k])) return true;
  }
  for (std::size_t k = number.token + 1 + number.extra(), counted = 0;
       k < tokens.size() && counted < 6 && !ends(tokens[k]); ++k, ++counted) {
    if (said(tokens[k])) return true;
  }
  return false;
}

// "pump test at bore 6, steady after 2 days.": a quantity of a kind no input
// takes, in a sentence of the story that labels things, asks nothing and gives
// no value the capability takes; elsewhere it may say what is asked.
bool story_value(const NumberReading& s, std::size_t r) {
  const StatedNumber& number = s.numbers[r];
  if (!number.unit || number.percent || number.borrowed || number.unsure || !number.unknown_unit.empty() ||
      dimensionless(number.unit->parsed.dim) || any_input_takes(s, number)) {
    return false;
  }
  if (in_asking_sentence(s, number.token)) return false;
  const std::span<const Token> tokens = s.tokens();
  const auto [from, to] = sentence_of(tokens, number.token);
  const Question& question = s.reading.question;
  bool labels = false;
  for (std::size_t k = from; k < to; ++k) {
    labels = labels || (question.labels[k] && tokens[k].kind == TokenKind::Number);
    if (k == number.token || tokens[k].kind != TokenKind::Number || question.labels[k]) continue;
    const auto at_k = [&](const auto& pair) { return s.numbers[pair.first].token == k; };
    const bool placed =
        s.reading.claimed[k] || std::any_of(s.assignment.pairs.begin(), s.assignment.pairs.end(), at_k);
    if (placed) return false;
  }
  return labels;
}

}  // namespace

// A value the words state that no input of the capability is: the noun
// of a compound ("a 24-h rainfall") or the quantity it measures.
bool only_describes(const NumberReading& s, const StatedNumber& number) {
  const std::span<const Token> tokens = s.tokens();
  const std::size_t n = tokens.size();
  if (number.unsure || number.borrowed || !number.unknown_unit.empty() || !number.unit) return false;
  const std::size_t at = number.token;
  const bool compound = number.unit->count == 2 && tokens[at + 1].text == "-" && at + 3 < n && tokens[at + 2].pieces.empty() &&
                        tokens[at + 3].kind == TokenKind::Word && !tokens[at + 3].unit;
  const TimeStepWords& steps = s.words().time_steps;
  // "Time step: 1 h": the step named right before the value.
  std::size_t named = at;
  while (named > 0 && (tokens[named - 1].text == ":" || tokens[named - 1].text == "=")) --named;
  const bool step_named = !compound && named > 0 && named < at && tokens[named - 1].kind == TokenKind::Word &&
                          ModelWords::holds(steps.nouns, tokens[named - 1].word.normal);
  if (!compound && !step_named && number.measured.empty()) return false;
  const std::string& noun = compound ? tokens[at + 3].word.normal
                            : step_named ? tokens[named - 1].word.normal
                                         : number.measured;
  // "over a 12-year period" names a span of time: only an input of steps
  // ("interval") takes it, not a "return period".
  const bool span = (compound || step_named) && ModelWords::holds(steps.nouns, noun);
  // No input of the value's kind is named by the noun.
  return std::none_of(s.procedure().inputs.begin(), s.procedure().inputs.end(), [&](const InputSpec& input) {
    const bool kind = of_kind(s, input.kind, input.meaning, number.unit->parsed.dim);
    const WordSet& words = s.reading.input_words_of(input);
    if (span) {
      return kind && std::any_of(steps.inputs.begin(), steps.inputs.end(),
                                 [&](const std::string& w) { return words.contains(w); });
    }
    return kind && words.contains(noun);
  });
}

// A value left over that no input of the capability could take by its
// kind tells of another capability.
bool any_input_takes(const NumberReading& s, const StatedNumber& number) {
  if (!number.unknown_unit.empty()) return true;  // unknown: no sign either way
  return std::any_of(s.procedure().inputs.begin(), s.procedure().inputs.end(), [&](const InputSpec& input) {
    if (!is_numeric_type(input.type) || is_list_type(input.type)) return false;
    const Dimension* dim = dimensioned_kind(s.kinds(), input.kind);
    if (dim != nullptr) {
      return (number.unit && number.unit->parsed.dim == *dim) ||
             (!number.unit && bracket_unit(input.meaning, *dim).has_value());
    }
    if (number.unitless()) return true;
    const std::optional<MeaningUnit> own = meaning_unit(input.meaning);
    return own && number.unit && own->parsed.dim == number.unit->parsed.dim;
  });
}

std::int64_t saturating_int(double x) {
  if (std::isnan(x)) return 0;
  constexpr double top = 9223372036854775808.0;  // 2^63
  if (x >= top) return std::numeric_limits<std::int64_t>::max();
  if (x <= -top) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(x);
}

// "m/km": one kind over the same kind, a pure number scaled by the unit.
bool same_kind_ratio(const UnitReading& unit) {
  const bool ratio = unit.unit_text.find('/') != std::string::npos || unit.unit_text.find(" per ") != std::string::npos;
  return ratio && dimensionless(unit.parsed.dim) && unit.parsed.offset == 0.0;
}

std::string written_value(const NumberReading& s, const StatedNumber& number) {
  std::string text = s.tokens()[number.token].text;
  if (number.borrowed) {
    // Its unit is quoted with the other end of the range.
  } else if (number.percent) {
    text += " %";
  } else if (number.unit) {
    text += " " + number.unit->unit_text;
  } else if (!number.unknown_unit.empty()) {
    text += " " + number.unknown_unit;
  }
  return text;
}


void drop_absent_zeros(NumberReading& s) {
  std::erase_if(s.assignment.free_rows, [&](std::size_t r) {
    const StatedNumber& number = s.numbers[r];
    if (number.value != 0.0 || !number.unknown_unit.empty()) return false;
    return std::all_of(number.scores.begin(), number.scores.end(), [](float x) { return !(x > 0.0f); });
  });
}

void drop_stated_constants(NumberReading& s) {
  std::erase_if(s.assignment.free_rows, [&](std::size_t r) {
    const StatedNumber& number = s.numbers[r];
    if (number.unitless() || number.unsure) return false;
    return std::any_of(s.words().constants.begin(), s.words().constants.end(), [&](const StatedConstant& c) {
      const auto unit = parse_unit(c.unit);
      if (!unit.ok() || !(unit.value().dim == number.unit->parsed.dim)) return false;
      const double value = number.value * number.unit->parsed.factor / unit.value().factor;
      return std::fabs(value - c.value) <= 0.02 * c.value && said_near(s, r, c.words);
    });
  });
}

// "6 m of clay ... a 4 m drainage path": a layer's thickness set aside is
// a rival of the value placed in an input that takes a share of it, unless
// the value is that share.
bool thickness_rival(const NumberReading& s, std::size_t free, std::size_t r, std::size_t c) {
  const StatedNumber& thickness = s.numbers[free];
  const StatedNumber& placed = s.numbers[r];
  if (thickness.measured.empty() || !thickness.unit || !placed.unit ||
      !(thickness.unit->parsed.dim == placed.unit->parsed.dim)) {
    return false;
  }
  const double whole = thickness.value * thickness.unit->parsed.factor;
  const double value = placed.value * placed.unit->parsed.factor;
  bool shared = false;
  bool agrees = false;
  for (const SharedValueWords& row : s.words().shared_values) {
    if (row.measure != thickness.measured) continue;
    const std::vector<std::string> wanted = search_words(row.input);
    if (!std::all_of(wanted.begin(), wanted.end(), [&](const std::string& w) { return s.inputs[c].words.contains(w); })) {
      continue;
    }
    shared = true;
    agrees = agrees || std::abs(value - whole * row.share) <= 1e-9 * std::abs(value);
  }
  return shared && !agrees;
}

void hold_rivals(NumberReading& s) {
  Assignment& assignment = s.assignment;
  if (assignment.free_rows.empty()) return;
  std::vector<std::pair<std::size_t, std::size_t>> sure;
  // The placed value said again is no rival.
  std::erase_if(assignment.free_rows, [&](std::size_t free) { return said_again(s, free); });
  for (const auto& pair : assignment.pairs) {
    // An end of a range is no value: it stays unplaced, and says so.
    if (s.numbers[pair.first].dash_range) {
      assignment.free_rows.push_back(pair.first);
      continue;
    }
    const bool rival = std::any_of(assignment.free_rows.begin(), assignment.free_rows.end(),
                                   [&](std::size_t free) {
                                     // A value of the story is no rival to one placed by its words.
                                     if (!s.numbers[free].story.empty()) return false;
                                     return (s.numbers[free].fits[pair.second] &&
                                             !beside_an_own_value(s, free, pair.first, pair.second) &&
                                             !story_figure_beside(s, free, pair.first, pair.second) &&
                                             !measured_beside_named(s, free, pair.first, pair.second) &&
                                             !measures_another_thing(s, free, pair.first)) ||
                                            thickness_rival(s, free, pair.first, pair.second);
                                   });
    if (rival) {
      assignment.free_rows.push_back(pair.first);
    } else {
      sure.push_back(pair);
    }
  }
  assignment.pairs = std::move(sure);
  std::sort(assignment.free_rows.begin(), assignment.free_rows.end());
}

void unplace_origin_zeros(NumberReading& s) {
  ReadingState& state = s.reading;
  for (const std::string& symbol : state.unitless_zeros) {
    const Dimension* dim = zero_input_kind(s, symbol);
    if (dim == nullptr) continue;
    const bool rival = std::any_of(s.assignment.free_rows.begin(), s.assignment.free_rows.end(),
                                   [&](std::size_t r) { return sure_value_of(s.numbers[r], *dim); });
    if (rival && input_map_remove(state.inputs, symbol)) {
      ++state.unread;
      state.unplaced.push_back(symbol + " = 0");
    }
  }
}

void write_values(NumberReading& s) {
  const std::span<const Token> tokens = s.tokens();
  for (const auto& [r, c] : s.assignment.pairs) {
    const StatedNumber& number = s.numbers[r];
    const Token& t = tokens[number.token];
    const FreeInput& free = s.inputs[c];
    const InputSpec& input = *free.spec;
    InputValue value = InputValue::real(t.number);
    if (!number.station.empty()) {
      value = InputValue::text(number.station);
    } else if (const std::optional<double> own = own_unit_value(number, free)) {
      value = input.type == "integer" ? InputValue::integer(saturating_int(*own)) : InputValue::real(*own);
    } else if (free.dim != nullptr && number.unit) {
      value = InputValue::text(t.text + " " + number.unit->unit_text);
    } else if (free.dim != nullptr && free.bare_in) {
      value = InputValue::text(t.text + " " + free.bare_in->text);
    } else if (number.percent && !meaning_takes_percent(input.meaning)) {
      value = InputValue::real(t.number / 100.0);
    } else if (free.dim == nullptr && number.unit && same_kind_ratio(*number.unit) && input.type != "integer") {
      // "0.5 m/km": a pure number, in thousandths.
      value = InputValue::real(t.number * number.unit->parsed.factor);
    } else if (input.type == "integer") {
      value = InputValue::integer(saturating_int(t.number));
    }
    input_map_insert(s.reading.inputs, input.symbol, std::move(value));
    const bool tied = tied_by_words(s, r, c) || number.paired;
    s.reading.sources.push_back({input.symbol, number.token, number.token + 1 + number.extra(), tied});
    if (!tied) s.reading.wordless.emplace_back(input.symbol, written_value(s, number));
  }
}

void drop_describing_values(NumberReading& s) {
  if (s.assignment.free_rows.empty()) return;
  if (!all_required_placed(s)) return;
  std::erase_if(s.assignment.free_rows, [&](std::size_t r) {
    const bool shared = agrees_with_shared_value(s.reading, s.numbers[r].token);
    const bool describes = shared || only_describes(s, s.numbers[r]) || story_value(s, r);
    if (describes) {
      s.reading.aside.push_back({written_value(s, s.numbers[r]), shared ? AsideGround::Shared : AsideGround::Describes,
                                 said_of(s, s.numbers[r])});
    }
    // "sized for the 20-year flood" where the main result is a return period:
    // a figure of that result, which the asked result must be of the kind of.
    const StatedNumber& number = s.numbers[r];
    if (describes && number.unit && !dimensionless(number.unit->parsed.dim) &&
        of_result_kind(s, number.unit->parsed.dim, true)) {
      s.reading.result_figures.emplace_back(written_value(s, number), number.unit->parsed.dim);
    }
    return describes;
  });
}

void count_unread(NumberReading& s) {
  ReadingState& state = s.reading;
  const std::vector<std::size_t>& free_rows = s.assignment.free_rows;
  state.unread += free_rows.size();
  for (std::size_t r : free_rows) {
    const StatedNumber& number = s.numbers[r];
    if (!any_input_takes(s, number)) ++state.unfit;
    doubt_unplaceable(s, number);
    if (!number.borrowed && !number.percent && !number.unit && !number.unknown_unit.empty()) {
      state.unknown_units.push_back(number.unknown_unit);
    }
    state.unplaced.push_back(written_value(s, number));
  }
}

}  // namespace qv
