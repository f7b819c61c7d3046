#include "qv/reader/label_numbers.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "qv/question/matching.hpp"
#include "qv/question/phrases.hpp"
#include "qv/question/search_words.hpp"
#include "qv/reader/reader_word_sets.hpp"
#include "reader/numbers/number_reading.hpp"

namespace qv {

namespace {

// A hyphen with no blank before it ("1-in-100-year").
bool glued_dash(const Token& t) { return t.text == "-" && !t.after_space; }

// The N of "1-in-N-year" or "1 in N years": a return period of N years.
bool one_in_years(std::span<const Token> tokens, std::size_t at) {
  const std::size_t n = tokens.size();
  std::size_t k = at;
  if (k >= 1 && glued_dash(tokens[k - 1])) --k;
  if (k < 2 || tokens[k - 1].lower != "in") return false;
  std::size_t one = k - 2;
  if (glued_dash(tokens[one]) && one > 0) --one;
  const bool is_one = (tokens[one].kind == TokenKind::Number && tokens[one].number == 1.0 &&
                       tokens[one].text.find_first_of(".eE") == std::string::npos) ||
                      tokens[one].lower == "one";
  if (!is_one) return false;
  std::size_t next = at + 1;
  if (next < n && glued_dash(tokens[next])) ++next;
  if (next >= n) return false;
  const std::string& word = tokens[next].lower;
  return word == "year" || word == "years" || word == "yr" || word == "yrs";
}

// The "1" of "1 in 100 years" and "1-in-100-year".
bool one_of_one_in(std::span<const Token> tokens, std::size_t at) {
  const std::size_t n = tokens.size();
  std::size_t k = at + 1;
  if (k < n && glued_dash(tokens[k])) ++k;
  if (k >= n || tokens[k].lower != "in") return false;
  ++k;
  if (k < n && glued_dash(tokens[k])) ++k;
  return k < n && tokens[k].kind == TokenKind::Number && one_in_years(tokens, k);
}

// Written with digits only: no point, no exponent, no sign.
bool plain_whole(const Token& t) {
  return t.kind == TokenKind::Number && is_whole(t.number) && t.number >= 0.0 &&
         t.text.find_first_not_of("0123456789") == std::string::npos;
}

bool year_like(const Token& t) {
  return plain_whole(t) && t.text.size() == 4 && t.number >= 1800.0 && t.number <= 2100.0;
}

// "1. σ3 = 300 kPa 2. c' = 0 kPa 3. φ' = 33 degrees": statements numbered
// from 1 at the start, each number followed by a full stop and a blank.
bool numbered_statement(std::span<const Token> tokens, std::size_t at) {
  const std::size_t n = tokens.size();
  const auto numbered = [&](std::size_t k, double label) {
    return k + 2 < n && tokens[k].kind == TokenKind::Number && tokens[k].number == label &&
           tokens[k].text.find_first_of(".eE") == std::string::npos && tokens[k + 1].text == "." &&
           !tokens[k + 1].after_space && tokens[k + 2].after_space;
  };
  const double label = tokens[at].number;
  if (!numbered(at, label)) return false;
  // "Question: 1. A channel ... 2. carries": the first may follow a heading.
  const auto opens = [&](std::size_t k) {
    const std::string& mark = tokens[k - 1].text;
    return mark == ":" || mark == "." || mark == "?" || mark == "!" || tokens[k].after_line;
  };
  std::size_t first = 0;
  while (first < at && !(numbered(first, 1.0) && (first == 0 || opens(first)))) ++first;
  if (!numbered(first, 1.0)) return false;
  // After a heading, a "2." must follow: "Side slope (H:V): 1.5:1" is no list.
  bool second = first == 0;
  for (std::size_t k = first + 1; k < n && !second; ++k) second = numbered(k, 2.0);
  if (!second) return false;
  std::size_t from = first;
  for (double next = 2.0; next <= label; next += 1.0) {
    std::size_t k = from + 1;
    while (k < at && !numbered(k, next)) ++k;
    if (next == label ? k != at : k >= at) return false;
    from = k;
  }
  return true;
}

// "no. 12", "ref. 3391", "p. 27", "#4"; "Problem 7:", "Example 3." heading
// a statement; "BH-3", a number hyphened to the word before it, not the 100
// of a "1-in-100-year" flood.
bool marked_label(std::span<const Token> tokens, std::size_t at) {
  constexpr std::string_view HEADS[] = {"problem", "question", "example", "exercise", "task", "case", "step"};
  const std::size_t n = tokens.size();
  const Token& before = tokens[at - 1];
  std::size_t k = at - 1;
  if (before.text == "." && k > 0) --k;
  const std::string& mark = tokens[k].lower;
  if (mark == "no" || tokens[k].text == "#" || (k + 1 < at && (mark == "ref" || mark == "p" || mark == "pp"))) {
    return true;
  }
  const bool heading = at + 1 < n && (tokens[at + 1].text == ":" || tokens[at + 1].text == ".") &&
                       (at + 2 >= n || tokens[at + 2].after_space);
  if (heading && is_one_of(before.lower, HEADS)) return true;
  return glued_dash(before) && !tokens[at].after_space && at >= 2 && tokens[at - 2].kind == TokenKind::Word &&
         !one_in_years(tokens, at);
}

// "1998-2006", "1990 to 2010", "in 2019", "water year 2015": a calendar
// year; "a slope of 1 in 2000", a number, "in", then a year's digits, is a ratio.
bool calendar_year(std::span<const Token> tokens, std::size_t at) {
  const std::size_t n = tokens.size();
  const bool run_of_ratio = at >= 2 && tokens[at - 1].lower == "in" && tokens[at - 2].kind == TokenKind::Number;
  if (!year_like(tokens[at]) || one_in_years(tokens, at) || run_of_ratio) return false;
  const auto joins = [](const Token& x) {
    return x.text == "-" || x.text == "\u2013" || x.lower == "to" || x.lower == "through" || x.lower == "thru";
  };
  if ((at + 2 < n && joins(tokens[at + 1]) && year_like(tokens[at + 2])) ||
      (at >= 2 && joins(tokens[at - 1]) && year_like(tokens[at - 2]))) {
    return true;
  }
  if (at == 0) return false;
  const std::string& before = tokens[at - 1].lower;
  return before == "in" || before == "since" || before == "of" || before == "year";
}

}  // namespace

bool asked_ratio(std::span<const Token> tokens, std::size_t at) {
  const std::size_t n = tokens.size();
  if (at + 2 >= n || tokens[at].number != 1.0 || tokens[at + 1].lower != "in") return false;
  const Token& asked = tokens[at + 2];
  if (asked.kind == TokenKind::Word) return asked.text.size() == 1;
  // A mark that asks ends no question: a bracket or the sentence goes on.
  return asked.text == "?" && at + 3 < n && !tokens[at + 3].after_line &&
         (tokens[at + 3].text == ")" || tokens[at + 3].text == "]" ||
          (tokens[at + 3].kind == TokenKind::Word && tokens[at + 3].text == tokens[at + 3].lower));
}

// A number that states no value: a label "1)" of a numbered statement, "no.
// 12", "BH-3", "a 2-lane road", a calendar year "in 1998".
bool label_number(std::span<const Token> tokens, std::size_t at) {
  const Token& t = tokens[at];
  if (!is_whole(t.number) || t.text.find_first_of(".eE") != std::string::npos) return false;
  const std::size_t n = tokens.size();
  if (numbered_statement(tokens, at) || (at > 0 && marked_label(tokens, at))) return true;
  // "3)": no bracket open before it.
  if (at + 1 < n && tokens[at + 1].text == ")" && !tokens[at + 1].after_space) {
    int open = 0;
    for (std::size_t k = 0; k < at; ++k) open += tokens[k].text == "(" ? 1 : tokens[k].text == ")" ? -1 : 0;
    if (open <= 0) return true;
  }
  // "a 2-lane road": hyphened to a word that is no unit ("a 5-m-high wall").
  if (at + 2 < n && glued_dash(tokens[at + 1]) && tokens[at + 2].kind == TokenKind::Word &&
      !tokens[at + 2].after_space && !tokens[at + 2].unit && !stated_unit(tokens, at)) {
    return true;
  }
  return one_of_one_in(tokens, at) || asked_ratio(tokens, at) || calendar_year(tokens, at);
}

namespace {

// Nothing after the number makes it a quantity: no unit, percent sign or "=",
// and no second side ("Raft 6 x 10 m" is a raft's sides, not raft 6).
bool bare(std::span<const Token> tokens, std::size_t at) {
  if (at + 1 >= tokens.size()) return true;
  const Token& next = tokens[at + 1];
  const bool sides = (next.lower == "x" || next.lower == "by" || next.text == "\u00D7" || next.text == "*") &&
                     at + 2 < tokens.size() && tokens[at + 2].kind == TokenKind::Number;
  // "runs 14-22 mm deep": the first end of a range.
  const bool range = (next.text == "-" || next.text == "\u2013" || next.lower == "to") && at + 3 < tokens.size() &&
                     tokens[at + 2].kind == TokenKind::Number && tokens[at + 3].unit;
  return !next.unit && next.text != "%" && next.text != "=" && next.text != "\u00B0" && !sides && !range;
}

bool glued(const Token& t) { return !t.after_space; }

// "built 1911", "opened 2008", "dates from 1958": the year a thing was
// made, right after the verb that says so.
bool year_made(std::span<const Token> tokens, std::size_t at, const ModelWords& words) {
  constexpr std::string_view DATES[] = {"dates", "dating", "dated"};
  const Token& t = tokens[at];
  if (!year_like(t) || at == 0 || !bare(tokens, at) || (at + 1 < tokens.size() && tokens[at + 1].text == "-")) {
    return false;
  }
  const std::string& before = tokens[at - 1].lower;
  if (ModelWords::holds(words.making_words, before)) return true;
  return before == "from" && at >= 2 && is_one_of(tokens[at - 2].lower, DATES);
}

// "Year  Qmax / 2006  412 / 2007  285": a year that starts a row of a
// table, the row before or after it starting with the year next to it.
bool year_of_a_row(std::span<const Token> tokens, std::size_t at) {
  const auto year = [&](std::size_t k) {
    return tokens[k].after_line && year_like(tokens[k]) && bare(tokens, k);
  };
  if (!year(at)) return false;
  std::size_t before = at;
  while (before > 0 && !tokens[--before].after_line) {
  }
  std::size_t after = at + 1;
  while (after < tokens.size() && !tokens[after].after_line) ++after;
  const double value = tokens[at].number;
  return (before < at && year(before) && tokens[before].number == value - 1.0) ||
         (after < tokens.size() && year(after) && tokens[after].number == value + 1.0);
}

// "the trucks carry about 10 m³ each", "trucks take 12 m³ a load": what one
// of the counted things of the story holds, no value of the question.
bool per_counted_thing(std::span<const Token> tokens, std::size_t at, const CapabilityIndex& index) {
  const std::size_t n = tokens.size();
  const std::optional<UnitReading> unit = stated_unit(tokens, at);
  if (!unit) return false;
  const std::size_t k = at + 1 + unit->count;
  const bool each = k < n && (tokens[k].lower == "each" || tokens[k].lower == "apiece");
  const bool per = k + 1 < n && (tokens[k].lower == "a" || tokens[k].lower == "per") &&
                   ModelWords::holds(index.model_words.load_nouns, tokens[k + 1].word.normal);
  if (!each && !per) return false;
  for (std::size_t b = at; b-- > 0 && at - b <= 6;) {
    if (tokens[b].kind == TokenKind::Punct && std::string_view(".;:?!,").find(tokens[b].text) != std::string_view::npos) break;
    if (counted_noun(index.model_words, tokens[b])) return true;
  }
  return false;
}

// "14 March", "March 3", "June 2021", "the 2019 flood".
bool date(std::span<const Token> tokens, std::size_t at, const ModelWords& words) {
  const auto month = [&](const Token& m) { return m.kind == TokenKind::Word && ModelWords::holds(words.months, m.lower); };
  const Token& t = tokens[at];
  const bool day = plain_whole(t) && t.number >= 1.0 && t.number <= 31.0;
  const bool month_before = at > 0 && month(tokens[at - 1]);
  // "2 May": the month that is also a verb, capitalised after a day.
  const bool month_after =
      at + 1 < tokens.size() && (month(tokens[at + 1]) || (day && tokens[at + 1].text == "May"));
  if ((day || year_like(t)) && (month_before || month_after)) return true;
  // "4 to 6 March", "4-6 March": the first day of a span of days.
  const std::size_t n = tokens.size();
  if (day && at + 3 < n && month(tokens[at + 3])) {
    const std::string& joint = tokens[at + 1].lower;
    const Token& last = tokens[at + 2];
    const bool last_day = plain_whole(last) && last.number >= 1.0 && last.number <= 31.0;
    if (last_day && (joint == "to" || joint == "-" || joint == "\u2013")) return true;
  }
  if (!year_like(t) || !bare(tokens, at)) return false;
  // "opening late 2026", "built 2021", "due in spring 2027": a part of a
  // year or a word of building before it.
  if (at > 0 && tokens[at - 1].kind == TokenKind::Word && ModelWords::holds(words.year_words, tokens[at - 1].lower)) {
    return true;
  }
  // "the 2019 flood", "during 2021 tests"; not "2000 and 2500 m" of a list
  // nor "S = 1:2000 n ...".
  if (at == 0 || tokens[at - 1].kind != TokenKind::Word || tokens[at - 1].lower == "and") return false;
  const bool noun_after = at + 1 < tokens.size() && tokens[at + 1].kind == TokenKind::Word &&
                          !is_stop_word(tokens[at + 1].word.normal);
  return tokens[at - 1].lower == "the" || (noun_after && is_stop_word(tokens[at - 1].word.normal));
}

// "07", "05": a part of a time or date written with a zero in front, as no
// ratio or fraction is.
bool zero_first(std::string_view text) { return text.size() == 2 && text.front() == '0'; }

// "Thursday", "Tues", "Thursday's".
bool day_name(const Token& t, const ModelWords& words) {
  std::string_view w = t.lower;
  if (w.ends_with("'s")) w.remove_suffix(2);
  return t.kind == TokenKind::Word && ModelWords::holds(words.day_names, w);
}

// A word that tells when something happened, right before a time: "at
// 16:40", "sent 16:40", "Thursday's 9:00", "chat 10:12".
bool when_word(const Token& t, const ModelWords& words) {
  return day_name(t, words) || (t.kind == TokenKind::Word && ModelWords::holds(words.when_words, t.lower));
}

// "07:30", "sent 16:40": an hour and its two-digit minutes, from the hour at
// `at`. A side slope or scale ("2:1", "1:50") is no time: it has no zero in
// front, and beside a word of time one of its sides is 1.
bool clock_form(std::span<const Token> tokens, std::size_t at) {
  if (at + 2 >= tokens.size() || tokens[at + 1].text != ":" || !glued(tokens[at + 1]) || !glued(tokens[at + 2])) {
    return false;
  }
  const Token& hour = tokens[at];
  const Token& minutes = tokens[at + 2];
  return plain_whole(hour) && hour.text.size() <= 2 && hour.number <= 23.0 && plain_whole(minutes) &&
         minutes.text.size() == 2 && minutes.number <= 59.0;
}

bool clock_time(std::span<const Token> tokens, std::size_t at, const ModelWords& words) {
  const std::size_t n = tokens.size();
  if (!clock_form(tokens, at)) return false;
  const Token& hour = tokens[at];
  if (zero_first(hour.text) || zero_first(tokens[at + 2].text)) return true;
  if (at + 3 < n) {
    const std::string& after = tokens[at + 3].lower;
    if (after == "am" || after == "pm" || after == "hrs") return true;
  }
  if (hour.number == 1.0) return false;
  // "the 10:30 call", "8:30 Monday": the event or day after the time.
  // "(10:30, Tuesday 9 April)": a day after a comma dates the time as well;
  // "the 2:30 coordination call": one word may qualify the event.
  const std::size_t next = at + 3 < n && tokens[at + 3].text == "," ? at + 4 : at + 3;
  const auto event = [&](std::size_t k) {
    return k < n && tokens[k].kind == TokenKind::Word && ModelWords::holds(words.clock_events, tokens[k].lower);
  };
  if (next < n && tokens[next].kind == TokenKind::Word && (day_name(tokens[next], words) || event(next))) return true;
  if (next + 1 < n && tokens[next].kind == TokenKind::Word && !tokens[next].unit && event(next + 1)) return true;
  return at > 0 && when_word(tokens[at - 1], words);
}

// "17/03", "03/2024": a day and month, or a month and year, written with a
// slash and a zero in front, as no fraction or slope is ("2/3", "1/400").
bool slash_date(const Token& t) {
  const auto halves = slashed_digits(t.text);
  if (std::isfinite(t.number) || !halves || halves->first.size() > 2) return false;
  const auto [a, b] = *halves;
  const double first = std::stod(std::string(a));
  const double second = std::stod(std::string(b));
  if (b.size() == 4) return zero_first(a) && first >= 1.0 && first <= 12.0 && second >= 1800.0 && second <= 2100.0;
  const bool day_month = first >= 1.0 && first <= 31.0 && second >= 1.0 && second <= 12.0;
  const bool month_day = first >= 1.0 && first <= 12.0 && second >= 1.0 && second <= 31.0;
  return b.size() <= 2 && (zero_first(a) || zero_first(b)) && (day_month || month_day);
}

// "9am", "9.30 am", "3 pm", "9 a.m.": an hour of the clock, which no one
// writes in picometres.
bool hour_of_day(std::span<const Token> tokens, std::size_t at) {
  const std::size_t n = tokens.size();
  const Token& t = tokens[at];
  const std::size_t point = t.text.find('.');
  const bool hour = plain_whole(t) && t.number >= 1.0 && t.number <= 12.0;
  const bool hour_minutes = point != std::string::npos && point <= 2 && t.text.size() == point + 3 &&
                            digits_only(std::string_view(t.text).substr(0, point)) &&
                            digits_only(std::string_view(t.text).substr(point + 1)) && t.number >= 1.0 &&
                            t.number < 13.0 && std::stoi(t.text.substr(point + 1)) < 60;
  if ((!hour && !hour_minutes) || at + 1 >= n) return false;
  const std::string& after = tokens[at + 1].lower;
  if (after == "am" || after == "pm") return true;
  return (after == "a" || after == "p") && at + 3 < n && tokens[at + 2].text == "." && tokens[at + 3].lower == "m";
}

// "0930 hrs", "at 1630 h", "09.30 h": a time of the day as the services
// write it, which a duration never is.
bool services_time(std::span<const Token> tokens, std::size_t at, const ModelWords& words) {
  const Token& t = tokens[at];
  if (at + 1 >= tokens.size()) return false;
  const std::string& after = tokens[at + 1].lower;
  if (after != "h" && after != "hr" && after != "hrs" && after != "hours") return false;
  std::string hhmm = t.text;
  if (hhmm.size() == 5 && hhmm[2] == '.') hhmm.erase(2, 1);
  if (hhmm.size() != 4 || !digits_only(hhmm) || std::stoi(hhmm.substr(0, 2)) > 23 || std::stoi(hhmm.substr(2)) > 59) {
    return false;
  }
  return hhmm.front() == '0' || (t.text.size() == 4 && at > 0 && when_word(tokens[at - 1], words));
}

// "14/03/2024", "2024-03-14": a whole date; the tokens of its numbers after
// the first, or none.
std::vector<std::size_t> date_parts(std::span<const Token> tokens, std::size_t at) {
  const std::size_t n = tokens.size();
  const auto glued_mark = [&](std::size_t k, std::string_view mark) {
    return k + 1 < n && tokens[k].text == mark && glued(tokens[k]) && glued(tokens[k + 1]);
  };
  const auto within = [](const Token& x, double top) {
    return plain_whole(x) && x.text.size() <= 2 && x.number >= 1.0 && x.number <= top;
  };
  const auto halves = slashed_digits(tokens[at].text);
  if (halves && halves->first.size() <= 2 && halves->second.size() <= 2 && !std::isfinite(tokens[at].number) &&
      glued_mark(at + 1, "/") && year_like(tokens[at + 2])) {
    return {at + 2};
  }
  if (year_like(tokens[at]) && glued_mark(at + 1, "-") && within(tokens[at + 2], 12.0) && glued_mark(at + 3, "-") &&
      within(tokens[at + 4], 31.0)) {
    return {at + 2, at + 4};
  }
  return {};
}

// "Dam 3", "Route 66": a whole number right after a noun that only labels,
// as the model's words list them, or after a capitalised word that names
// nothing of the model (no symbol, no word of any capability).
bool labelled_by_noun(std::span<const Token> tokens, std::size_t at, const CapabilityIndex& index) {
  const std::string& text_at = tokens[at].text;
  // "contract 2023/41": a reference written with a slash.
  const bool slashed = slashed_digits(text_at).has_value();
  // "station 0412": a code written with a leading zero, no value as written.
  const bool coded = text_at.size() > 1 && text_at.front() == '0' && digits_only(text_at);
  // "node 2 = 30 L/s": a labelled thing given its value.
  const bool given = at + 2 < tokens.size() && tokens[at + 1].text == "=" && tokens[at + 2].kind == TokenKind::Number;
  if (at == 0 || !(plain_whole(tokens[at]) || slashed || coded) || !(bare(tokens, at) || given)) return false;
  const Token& noun = tokens[at - 1];
  if (noun.kind != TokenKind::Word || noun.unit) return false;
  if (ModelWords::holds(index.model_words.label_nouns, noun.word.normal)) return true;
  if (given) return false;
  const std::string& text = noun.text;
  if (text.size() < 2 || text.front() < 'A' || text.front() > 'Z') return false;
  const bool title = std::all_of(text.begin() + 1, text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  const bool capitals =
      text.size() <= 4 && std::all_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  // "GS 412017": a code of capitals before a long whole number names a
  // station even where a symbol is spelt alike (Gs), whose values are small.
  const bool station_code = capitals && text.size() >= 2 && text_at.size() >= 5 && digits_only(text_at);
  if (station_code && !is_stop_word(noun.word.normal)) return true;
  return (title || capitals) && !is_stop_word(noun.word.normal) && !index.symbols.contains(noun.lower) &&
         !index.idf.contains(noun.word.normal);
}

// "12 students", "a 240-house estate", "a crew of 5", "5 of us": a count of
// people or things the model's words list, which states no value. A noun
// listed in the plural ("units") counts only so.
bool counted(std::span<const Token> tokens, std::size_t at, const CapabilityIndex& index) {
  const std::size_t n = tokens.size();
  if (!plain_whole(tokens[at]) || !bare(tokens, at)) return false;
  const auto counts = [&](std::size_t k) { return k < n && !tokens[k].unit && counted_noun(index.model_words, tokens[k]); };
  if (counts(at + 1)) return true;
  // "the 240-house estate".
  if (at + 2 < n && tokens[at + 1].text == "-" && !tokens[at + 1].after_space && !tokens[at + 2].after_space &&
      counts(at + 2)) {
    return true;
  }
  if (at + 2 < n && tokens[at + 1].kind == TokenKind::Word && !tokens[at + 1].unit &&
      !is_stop_word(tokens[at + 1].word.normal) && counts(at + 2)) {
    return true;
  }
  if (at + 2 < n && tokens[at + 1].lower == "of" && (tokens[at + 2].lower == "us" || tokens[at + 2].lower == "them")) {
    return true;
  }
  return at >= 2 && tokens[at - 1].lower == "of" && counts(at - 2);
}

// "problem 4.6", "Table 3.2", "clause 4.3.2": a numbered part of a text,
// written with points after a word that heads one.
bool numbered_part(std::span<const Token> tokens, std::size_t at, const ModelWords& words) {
  const std::string& text = tokens[at].text;
  if (at == 0 || text.find('.') == std::string::npos || text.front() == '0' || text.front() == '.' ||
      text.back() == '.' || text.find("..") != std::string::npos || !bare(tokens, at) ||
      text.find_first_not_of("0123456789.") != std::string::npos) {
    return false;
  }
  // "section 5.2.1": two points or more make a reference whatever heads it.
  std::size_t k = at - 1;
  if (tokens[k].text == "." && k > 0) --k;
  return std::count(text.begin(), text.end(), '.') >= 2 || ModelWords::holds(words.part_heads, tokens[k].lower);
}

// "Lots 1 to 48", "nodes 2, 3 and 4", "sheet 4 of 11": a whole number joined
// to a label; "room 3.14, level 2": the next part of an address it heads.
bool joined_to(std::span<const Token> tokens, std::size_t at, const std::vector<bool>& labels) {
  if (at < 2 || !plain_whole(tokens[at]) || !bare(tokens, at)) return false;
  const Token& joint = tokens[at - 1];
  const bool joins = joint.lower == "to" || joint.lower == "and" || joint.lower == "of" || joint.text == "," ||
                     joint.text == "&" ||
                     (joint.text == "-" && glued(joint) && glued(tokens[at]));
  // The part before is a noun's label too ("room 3.14"), not a year "in 1968".
  const bool part = at >= 4 && joint.kind == TokenKind::Word && !joint.unit && tokens[at - 2].text == "," && labels[at - 3] &&
                    tokens[at - 4].kind == TokenKind::Word && !is_stop_word(tokens[at - 4].word.normal);
  return (joins && labels[at - 2]) || part;
}

// "6-hourly": the number counts the steps of a worded interval ("hourly" is
// 1 h), no label of the word it is hyphened to.
bool counts_worded_steps(std::span<const Token> tokens, std::size_t at, const ModelWords& words) {
  if (at + 2 >= tokens.size() || tokens[at + 1].text != "-" || tokens[at + 1].after_space || tokens[at + 2].after_space) {
    return false;
  }
  return std::any_of(words.stated_values.begin(), words.stated_values.end(), [&](const StatedValueWords& entry) {
    return !entry.unit.empty() && entry.phrase == tokens[at + 2].lower;
  });
}

}  // namespace

bool ordinal(std::span<const Token> tokens, std::size_t at) {
  if (at + 1 >= tokens.size() || !glued(tokens[at + 1])) return false;
  const std::string& w = tokens[at + 1].lower;
  return tokens[at + 1].kind == TokenKind::Word && (w == "st" || w == "nd" || w == "rd" || w == "th");
}

std::optional<std::pair<std::string_view, std::string_view>> slashed_digits(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos || !digits_only(text.substr(0, slash)) || !digits_only(text.substr(slash + 1))) {
    return std::nullopt;
  }
  return std::pair{text.substr(0, slash), text.substr(slash + 1)};
}

bool thing_code(const Token& t) {
  return t.kind == TokenKind::Word && !t.text.empty() && t.text.front() >= 'A' && t.text.front() <= 'Z' &&
         t.text.find_first_of("0123456789") != std::string::npos &&
         std::all_of(t.text.begin(), t.text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

std::size_t station_end(std::span<const Token> tokens, std::size_t at) {
  const std::size_t n = tokens.size();
  if (at + 2 >= n || !plain_whole(tokens[at]) || tokens[at + 1].text != "+" || !glued(tokens[at + 1]) ||
      !glued(tokens[at + 2]) || tokens[at + 2].kind != TokenKind::Number) {
    return 0;
  }
  const std::string& within = tokens[at + 2].text;
  const std::size_t digits = within.find('.') == std::string::npos ? within.size() : within.find('.');
  const bool plain = within.find_first_not_of("0123456789.") == std::string::npos;
  return plain && (digits == 2 || digits == 3) ? at + 3 : 0;
}

// "risk of >=1 exceedance", "1 or more failures": at least one event, the
// words of a probability asked, no value.
bool at_least_one(std::span<const Token> tokens, std::size_t at) {
  const std::size_t n = tokens.size();
  if (!plain_whole(tokens[at]) || tokens[at].number != 1.0) return false;
  const bool sign = at > 0 && (tokens[at - 1].text == ">=" ||
                               (at > 1 && tokens[at - 1].text == "=" && tokens[at - 2].text == ">"));
  const bool more = at + 2 < n && tokens[at + 1].lower == "or" && tokens[at + 2].lower == "more";
  const std::size_t word = at + (more ? 3 : 1);
  return (sign || more) && word < n && tokens[word].kind == TokenKind::Word && !tokens[word].unit &&
         !is_stop_word(tokens[word].word.normal);
}

// "before Wednesday's design review at 9.": a bare hour after "at", ending its
// sentence, where the sentence names a day or the words just before a meeting.
bool hour_of_a_meeting(std::span<const Token> tokens, std::size_t at, const ModelWords& words) {
  const std::size_t n = tokens.size();
  const Token& t = tokens[at];
  if (at == 0 || tokens[at - 1].lower != "at" || !plain_whole(t) || t.number < 1.0 || t.number > 12.0 ||
      (at + 1 < n && tokens[at + 1].text != "." && tokens[at + 1].text != "?" && tokens[at + 1].text != "!")) {
    return false;
  }
  // "The crew is out tomorrow at 7": a day said from today dates the hour too.
  for (std::size_t k = at; k-- > 0;) {
    const Token& w = tokens[k];
    if (closes_sentence(w)) break;
    // The meeting said just before the hour; a day anywhere in the sentence.
    const bool event = at - k <= 4 && w.kind == TokenKind::Word && ModelWords::holds(words.meeting_events, w.lower);
    const bool from_now = w.kind == TokenKind::Word && ModelWords::holds(words.days_from_now, w.lower);
    if (day_name(w, words) || event || from_now) return true;
  }
  // "The crew is out there at 7.": a statement whose only number is the
  // hour it ends with tells when; a question or a "Required:" line may ask
  // at a point ("at 7?", "Find the level at 7.").
  if (at + 1 >= n || tokens[at + 1].text == "?") return false;
  const auto asks = [&](std::size_t k) { return is_asking_at(tokens, k) || tokens[k].lower == "required"; };
  for (std::size_t k = at; k-- > 0;) {
    const Token& w = tokens[k];
    if (closes_sentence(w)) return true;
    if (w.kind == TokenKind::Number || w.unit || asks(k)) return false;
    if (w.after_line) return true;
  }
  return true;
}

std::vector<bool> label_numbers(std::span<const Token> tokens, const CapabilityIndex& index) {
  std::vector<bool> labels(tokens.size(), false);
  const ModelWords& words = index.model_words;
  for (std::size_t at = 0; at < tokens.size(); ++at) {
    if (tokens[at].kind == TokenKind::Number && at_least_one(tokens, at)) {
      labels[at] = true;
      continue;
    }
    // A value written after "=" is a value whatever follows it ("(β = 0) 5)").
    if (tokens[at].kind != TokenKind::Number || (at > 0 && (tokens[at - 1].text == "^" || tokens[at - 1].text == "="))) {
      continue;
    }
    // "at station 1+290": a station is a place, which no noun before it labels.
    if (const std::size_t end = station_end(tokens, at); end != 0) {
      at = end - 1;
      continue;
    }
    if (const std::vector<std::size_t> parts = date_parts(tokens, at); !parts.empty()) {
      labels[at] = true;
      for (std::size_t k : parts) labels[k] = true;
      at = parts.back();
      continue;
    }
    if (clock_time(tokens, at, words)) {
      labels[at] = labels[at + 2] = true;
      at += 2;
      // "08:30 to 16:30": the time a span of time ends at.
      const std::string& joint = at + 1 < tokens.size() ? tokens[at + 1].lower : std::string();
      if ((joint == "to" || joint == "-" || joint == "\u2013" || joint == "until" || joint == "till") &&
          clock_form(tokens, at + 2)) {
        labels[at + 2] = labels[at + 4] = true;
        at += 4;
      }
      continue;
    }
    labels[at] = label_number(tokens, at) || ordinal(tokens, at) || date(tokens, at, words) || slash_date(tokens[at]) ||
                 hour_of_day(tokens, at) || hour_of_a_meeting(tokens, at, words) || services_time(tokens, at, words) ||
                 labelled_by_noun(tokens, at, index) || joined_to(tokens, at, labels) || counted(tokens, at, index) ||
                 numbered_part(tokens, at, words) || year_made(tokens, at, words) || year_of_a_row(tokens, at) ||
                 per_counted_thing(tokens, at, index);
    if (labels[at] && counts_worded_steps(tokens, at, words)) labels[at] = false;
  }
  return labels;
}

}  // namespace qv
