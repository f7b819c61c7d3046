#include "qv/reader/ask.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>

#include "question/text_chars.hpp"
#include "question/word_pieces.hpp"
#include "qv/base/number_text.hpp"
#include "qv/question/capability_index.hpp"
#include "qv/question/form_template.hpp"
#include "qv/question/index_cache.hpp"
#include "qv/question/matching.hpp"
#include "qv/question/orderings.hpp"
#include "qv/question/phrases.hpp"
#include "qv/question/scoring.hpp"
#include "qv/question/search_words.hpp"
#include "qv/question/written_numbers.hpp"
#include "qv/reader/answer.hpp"
#include "qv/reader/asked_result.hpp"
#include "qv/reader/audit.hpp"
#include "qv/reader/choice.hpp"
#include "qv/reader/context_numbers.hpp"
#include "qv/reader/customary_units.hpp"
#include "qv/reader/hedges.hpp"
#include "qv/reader/pasted_tables.hpp"
#include "qv/reader/plain_text.hpp"
#include "qv/reader/foreign_words.hpp"
#include "qv/reader/procedure_reader.hpp"
#include "qv/reader/reader_word_sets.hpp"
#include "qv/reader/relation_reader.hpp"
#include "qv/reader/revisions.hpp"
#include "qv/solver/solution.hpp"
#include "qv/solver/solve.hpp"
#include "qv/solver/units.hpp"
#include "reader/accounts.hpp"

namespace qv {

namespace {

constexpr std::array<std::string_view, 27> NEGATION_WORDS = {
    "no",       "not",      "nor",       "cant",      "dont",          "isnt",
    "wont",     "omit",     "never",     "arent",     "except",        "ignore",
    "rather",   "cannot",   "doesnt",    "without",   "neither",       "instead",
    "neglect",  "ignoring", "shouldnt",  "omitting",  "excluding",     "clockwise",
    "neglecting", "anticlockwise", "counterclockwise"};

constexpr std::size_t TOKEN_LIMIT = 399;
constexpr std::size_t DOCUMENTED_MATCH_LIMIT = 17;
constexpr std::size_t QUESTION_WORD_LIMIT = 60;
constexpr std::size_t CANDIDATES_READ = 12;
constexpr float CANDIDATE_FLOOR = 0.3f;
constexpr std::size_t TRACE_LINES = 8;
constexpr std::size_t OUT_OF_SCOPE_ALTERNATIVES = 4;

constexpr std::string_view UNANSWERED_FORM =
    "This documented question is not answered by the package: see the capability's guide for what it computes.";

struct DocumentedMatch {
  const FormTemplate* form;
  InputList values;
};

bool matches_agree(const DocumentedMatch& a, const DocumentedMatch& b) {
  return a.form->target == b.form->target &&
         std::ranges::equal(a.values, b.values, [](const auto& x, const auto& y) {
           return x.first == y.first && input_value_to_json(x.second) == input_value_to_json(y.second);
         });
}

// The capabilities `keys` offered in place of an answer.
void set_alternatives(Json& answer, const Model& model, const std::vector<std::string>& keys) {
  Json list = Json::array();
  for (Json& item : alternatives_list(model, keys)) list.push_back(std::move(item));
  answer.set("alternatives", std::move(list));
}

Json documented_answer(const Model& model, const std::vector<DocumentedMatch>& matches,
                       std::span<const Token> tokens, const CapabilityIndex& index) {
  std::vector<std::string> labels;
  for (const DocumentedMatch& m : matches) {
    labels.push_back(m.form->key.empty() ? "!" + m.form->outcome : m.form->key);
  }
  sort_strings_small(labels);
  dedup_sorted_strings(labels);

  const bool agree = std::all_of(matches.begin() + 1, matches.end(),
                                 [&](const DocumentedMatch& m) { return matches_agree(matches.front(), m); });
  if (labels.size() == 1 && agree) {
    const FormTemplate& form = *matches.front().form;
    if (form.key.empty()) {
      const std::string code = form.outcome.empty() ? std::string(OUTCOME_UNRECOGNIZED_FORMAT) : form.outcome;
      Json answer = outcome_value(code, std::string(UNANSWERED_FORM));
      answer.set("reading", Json("form"));
      return answer;
    }
    Reading reading;
    reading.key = form.key;
    reading.inputs = matches.front().values;
    reading.target = form.target;
    if (const ProcedureSpec* procedure = find_capability(model.procedures, form.key)) {
      Question asking = asking_part_of(tokens, index.model_words);
      asking.capability_words = &index.capability_words;
      reading.target = asked_result(*procedure, asking);
    }
    return answer_from_reading(model, reading, "form", {});
  }

  std::erase_if(labels, [](const std::string& label) { return label.starts_with('!'); });
  Json answer = outcome_value(OUTCOME_AMBIGUOUS,
                              "This question matches documented questions of different capabilities, or reads its "
                              "values differently: choose one.");
  set_alternatives(answer, model, labels);
  answer.set("reading", Json("form"));
  return answer;
}

void append_quoted(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
}

void append_quoted_list(std::string& out, const std::vector<std::string>& texts) {
  out += '[';
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += ", ";
    append_quoted(out, texts[i]);
  }
  out += ']';
}

// "no. 12" and "No 3" number something, "No. of blows" counts something;
// they deny nothing.
bool numbering_no(std::span<const Token> tokens, std::size_t at) {
  if (tokens[at].lower != "no") return false;
  std::size_t next = at + 1;
  if (next < tokens.size() && tokens[next].text == "." && !tokens[next].after_space) ++next;
  // "No. of blows", "no of samples": a column counting things.
  return next < tokens.size() && (tokens[next].lower == "of" || tokens[next].kind == TokenKind::Number);
}

// "froude no?", "Froude no. for ...": "no" after a name is its number; it
// denies nothing when no word it could deny follows.
bool number_abbreviated(std::span<const Token> tokens, std::size_t at) {
  if (tokens[at].lower != "no" || at == 0) return false;
  const Token& before = tokens[at - 1];
  if (before.kind != TokenKind::Word || is_stop_word(before.word.normal)) return false;
  if (at + 1 >= tokens.size()) return true;
  const Token& next = tokens[at + 1];
  return next.kind == TokenKind::Punct ? next.text != "-" : next.kind == TokenKind::Word && is_stop_word(next.word.normal);
}

// "rather than using a single mid-depth calculation", "instead of": the way
// not taken.
bool alternative_at(std::span<const Token> tokens, std::size_t at) {
  return at + 1 < tokens.size() && ((tokens[at].lower == "rather" && tokens[at + 1].lower == "than") ||
                                    (tokens[at].lower == "instead" && tokens[at + 1].lower == "of"));
}

// "neglecting minor losses": leaving out a thing whose words the capability
// does not all use leaves out nothing it computes.
bool leaves_out_other(std::span<const Token> tokens, std::size_t at, const WordSet& own) {
  constexpr std::string_view OMITTING[] = {"neglect", "neglecting", "ignore", "ignoring", "omit", "omitting",
                                           "excluding"};
  const bool alternative = alternative_at(tokens, at);
  // "station skew only, no regional weighting": a "no" before words the
  // capability never says leaves out a thing it does not take; one of its
  // own words ("no recharge") may set a value, which the reader cannot follow.
  const bool no = tokens[at].lower == "no";
  if (!alternative && !no && !is_one_of(tokens[at].lower, OMITTING)) return false;
  std::size_t said = 0;
  bool other = false;
  bool all_other = true;
  for (std::size_t k = at + (alternative ? 2 : 1); k < tokens.size() && said < 3; ++k) {
    const Token& t = tokens[k];
    if (t.kind != TokenKind::Word || t.unit) break;
    if (is_stop_word(t.word.normal)) {
      if (said > 0) break;
      continue;
    }
    ++said;
    const auto owned = [&](const std::string& w) { return own.contains(w); };
    // "no frequency-factor correction": each piece of a hyphenated word counts.
    const std::vector<std::string> pieces = phrase_words(t.text);
    const bool foreign = !said_in(t, own) && std::none_of(pieces.begin(), pieces.end(), owned);
    other = other || foreign;
    all_other = all_other && foreign;
  }
  return no ? said > 0 && all_other : other;
}

// The first negation word that the reading did not read as a value.
// The capability says the words around "no" itself: "probability of no
// exceedance" names a result, "froude no" its "Froude number".
bool said_by_capability(std::span<const Token> tokens, std::size_t at, std::string_view texts) {
  if (texts.empty() || tokens[at].lower != "no") return false;
  const bool next = at + 1 < tokens.size() && tokens[at + 1].kind == TokenKind::Word &&
                    texts.find("no " + tokens[at + 1].lower) != std::string_view::npos;
  const bool before = at > 0 && tokens[at - 1].kind == TokenKind::Word &&
                      texts.find(tokens[at - 1].lower + " number") != std::string_view::npos;
  return next || before;
}

// "I can't get it to balance", "we cannot work out the head": the asker
// says what they fail to do or who they are, not what a value is.
bool asker_cannot(std::span<const Token> tokens, std::size_t at) {
  constexpr std::string_view ASKERS[] = {"i", "we"};
  constexpr std::string_view HELPERS[] = {"can", "could", "do", "did"};
  constexpr std::string_view DOING[] = {"get",   "work",     "figure", "make",  "see",  "understand", "follow",
                                        "find",  "solve",    "seem",   "tell",  "check", "remember",  "balance",
                                        "close", "reproduce", "match", "converge"};
  // "I am not sure how to find it", "not certain which to use", "I'm with
  // the council, not an engineer": the asker's doubt or trade, no value.
  constexpr std::string_view UNSURE[] = {"sure", "certain"};
  constexpr std::string_view ASKING[] = {"how", "what", "which", "whether", "if", "why", "where", "about", "of"};
  constexpr std::string_view TRADES[] = {"engineer", "expert", "hydrologist", "surveyor", "geologist", "specialist",
                                         "professional", "technician", "builder"};
  if (tokens[at].lower == "not" && at + 2 < tokens.size()) {
    const std::string& next = tokens[at + 1].lower;
    if (is_one_of(next, UNSURE) && is_one_of(tokens[at + 2].lower, ASKING)) return true;
    if ((next == "a" || next == "an") && is_one_of(tokens[at + 2].word.normal, TRADES)) return true;
  }
  std::size_t who = at;
  if (tokens[at].lower == "not" && who > 0 && is_one_of(tokens[who - 1].lower, HELPERS)) --who;
  if (who == 0 || !is_one_of(tokens[who - 1].lower, ASKERS)) return false;
  return at + 1 < tokens.size() && is_one_of(tokens[at + 1].lower, DOING);
}

// "not under the centre, at 1.5 m from the centre line": a place denied and
// the value of the place meant said right after it; the value is read as any.
bool place_corrected(std::span<const Token> tokens, std::size_t at) {
  constexpr std::string_view PLACES[] = {"centre", "center", "middle", "edge", "corner", "centreline", "centerline"};
  if (tokens[at].lower != "not") return false;
  std::size_t k = at + 1;
  bool place = false;
  for (; k < tokens.size() && k <= at + 5 && tokens[k].kind == TokenKind::Word && !tokens[k].unit; ++k) {
    place = place || is_one_of(tokens[k].lower, PLACES);
  }
  if (!place || k >= tokens.size() || tokens[k].text != ",") return false;
  ++k;
  if (k < tokens.size() && tokens[k].lower == "but") ++k;
  if (k < tokens.size() && tokens[k].kind == TokenKind::Word && !tokens[k].unit) ++k;
  return k < tokens.size() && tokens[k].kind == TokenKind::Number;
}

// "integrating over the layer rather than using a single mid-depth value",
// "instead of using one layer", where the capability also gives that
// estimate: the way not taken is a result not asked, and denies no value.
struct OtherResults {
  WordSet words;    // the words of the results not asked
  WordSet telling;  // those of them that the asked result does not use
};

bool other_result_named(std::span<const Token> tokens, std::size_t at, const OtherResults& others) {
  const bool alternative = alternative_at(tokens, at);
  // "the ultimate pressure, not the allowable": a result named after a
  // comma's "not" is the one not asked.
  const bool denied = tokens[at].lower == "not" && at > 0 && tokens[at - 1].text == ",";
  if ((!alternative && !denied) || others.telling.empty()) return false;
  std::size_t said = 0;
  bool told = false;
  std::size_t k = at + (denied ? 1 : 2);
  for (; k < tokens.size() && said < 3; ++k) {
    const Token& t = tokens[k];
    if (t.kind != TokenKind::Word && t.kind != TokenKind::Number) break;
    // "one layer" is a single layer.
    const std::string word = t.lower == "one" ? "single" : t.word.normal;
    if (t.unit || (t.kind == TokenKind::Number && word != "single")) break;
    if (is_stop_word(word)) {
      if (said > 0) break;
      continue;
    }
    // "mid-layer": each piece of a hyphenated word is said.
    if (t.kind == TokenKind::Word && !t.pieces.empty() && !others.words.contains(word)) {
      for (const WordForm& piece : t.pieces) {
        if (!others.words.contains(piece.normal)) return false;
        told = told || others.telling.contains(piece.normal);
      }
      ++said;
      continue;
    }
    if (!others.words.contains(word)) return false;
    told = told || others.telling.contains(word);
    ++said;
  }
  return told;
}

// "I'm on site from 7:30 if you'd rather call": the writer's or the
// reader's preference, with no number after it in its sentence, changes no
// value; "I'd rather use n = 0.015" does.
bool preference_said(std::span<const Token> tokens, std::size_t at) {
  constexpr std::string_view PREFERRING[] = {"would", "had", "id", "youd", "wed", "theyd", "hed", "shed"};
  if (tokens[at].lower != "rather" || at == 0 || tokens[at - 1].kind != TokenKind::Word ||
      !is_one_of(tokens[at - 1].word.bare, PREFERRING)) {
    return false;
  }
  for (std::size_t k = at + 1; k < tokens.size() && !tokens[k].after_line; ++k) {
    const Token& t = tokens[k];
    if (t.kind == TokenKind::Punct && std::string_view(".;?!").find(t.text) != std::string_view::npos) break;
    if (t.kind == TokenKind::Number) return false;
  }
  return true;
}

// "OK or not?", "does it pass or no?": the yes or no of the asking
// sentence denies nothing.
bool asks_whether(std::span<const Token> tokens, std::size_t at) {
  if ((tokens[at].lower != "not" && tokens[at].lower != "no") || at == 0 || tokens[at - 1].lower != "or") return false;
  return at + 1 == tokens.size() ||
         (tokens[at + 1].kind == TokenKind::Punct && std::string_view("?.!").find(tokens[at + 1].text) != std::string_view::npos);
}

// The words a phrase written from `from` on says, up to six tokens: it
// opens past stop words and ends at the next one, a mark or a number
// ("tension zone" of "the tension zone, ..."); "draw-off" is one phrase.
std::vector<std::string> phrase_after(std::span<const Token> tokens, std::size_t from) {
  std::string phrase;
  for (std::size_t k = from; k < tokens.size() && k < from + 6; ++k) {
    const Token& t = tokens[k];
    if (t.kind == TokenKind::Punct && t.text == "-" && !t.after_space) continue;
    if (t.kind != TokenKind::Word || t.unit) break;
    if (is_stop_word(t.word.normal)) {
      if (!phrase.empty()) break;
      continue;
    }
    phrase += " " + t.text;
  }
  return search_words(phrase);
}

// "(Rankine, tension zone not counted)": the phrase written right before
// `to`, back to a mark, a number or a stop word.
std::vector<std::string> phrase_before(std::span<const Token> tokens, std::size_t to) {
  std::string phrase;
  for (std::size_t k = to, said = 0; k-- > 0 && said < 4; ++said) {
    const Token& t = tokens[k];
    if (t.kind != TokenKind::Word || t.unit || is_stop_word(t.word.normal)) break;
    phrase = " " + t.text + phrase;
  }
  return search_words(phrase);
}

// The phrase an assumption line leaves out: "no demand at the junction",
// "tension zone ignored"; none when it leaves out nothing.
std::vector<std::string> left_out_by(std::string_view line) {
  constexpr std::string_view LEFT[] = {" ignored", " neglected", " omitted", " excluded", " not counted"};
  const std::size_t no = line.find("no ");
  if (no != std::string_view::npos && (no == 0 || !std::isalpha(static_cast<unsigned char>(line[no - 1])))) {
    const std::string_view rest = line.substr(no + 3);
    return search_words(rest.substr(0, std::min(rest.find_first_of(",;()"), rest.size())));
  }
  for (std::string_view left : LEFT) {
    if (line.size() > left.size() && line.ends_with(left)) return search_words(line.substr(0, line.size() - left.size()));
  }
  return {};
}

// The words a negation at `at` leaves out: "no X", "without X", "ignoring
// X", "not counting X", or "X not counted", "X is not included".
std::vector<std::string> denied_phrase(std::span<const Token> tokens, std::size_t at) {
  constexpr std::string_view LEAVING[] = {"no", "without", "ignore", "ignoring", "neglect", "neglecting",
                                          "omit", "omitting", "excluding"};
  constexpr std::string_view COUNTING[] = {"counting", "including", "considering", "taking"};
  constexpr std::string_view COUNTED[] = {"count", "counted", "included", "considered", "taken", "allowed"};
  constexpr std::string_view BEING[] = {"is", "are", "was", "were", "be"};
  const std::string& word = tokens[at].lower;
  if (is_one_of(word, LEAVING)) return phrase_after(tokens, at + 1);
  if (word != "not" || at + 1 >= tokens.size()) return {};
  if (is_one_of(tokens[at + 1].lower, COUNTING)) return phrase_after(tokens, at + 2);
  if (!is_one_of(tokens[at + 1].lower, COUNTED)) return {};
  std::size_t before = at;
  if (before > 0 && is_one_of(tokens[before - 1].lower, BEING)) --before;
  return phrase_before(tokens, before);
}

// "no small-sample correction" where the capability assumes "no sample-size
// correction table", "tension zone not counted" where it assumes "tension
// zone ignored": the user states what the capability does. The denied
// phrase's last word and one more of its words are in a phrase an
// assumption (`assumed`, one a line) leaves out.
bool assumed_by_capability(std::span<const Token> tokens, std::size_t at, std::string_view assumed) {
  if (assumed.empty()) return false;
  const std::vector<std::string> denied = denied_phrase(tokens, at);
  if (denied.empty()) return false;
  for (std::size_t from = 0; from < assumed.size();) {
    const std::size_t line_end = std::min(assumed.find('\n', from), assumed.size());
    const std::vector<std::string> theirs = left_out_by(assumed.substr(from, line_end - from));
    from = line_end + 1;
    if (theirs.empty()) continue;
    const auto in_theirs = [&](const std::string& w) { return std::find(theirs.begin(), theirs.end(), w) != theirs.end(); };
    const auto shared = std::count_if(denied.begin(), denied.end(), in_theirs);
    if (in_theirs(denied.back()) && shared >= std::min<std::ptrdiff_t>(2, static_cast<std::ptrdiff_t>(theirs.size()))) {
      return true;
    }
  }
  return false;
}

// "the sequent depth must not exceed the tailwater": a negation of a bound
// (`bounds`) said of words, not of a number, states a limit and denies no
// value. A bound of a number is the comparison pass's to read.
bool bounds_in_words(std::span<const Token> tokens, std::size_t at, const std::vector<std::string>& bounds) {
  if (tokens[at].lower != "not" && tokens[at].lower != "no") return false;
  for (const std::string& bound : bounds) {
    // Each start from which the bound's words would run over the negation.
    const std::size_t words = static_cast<std::size_t>(std::count(bound.begin(), bound.end(), ' ')) + 1;
    for (std::size_t from = at + 1 > words ? at + 1 - words : 0; from <= at; ++from) {
      std::size_t next = phrase_end(tokens, from, bound);
      if (next <= at || next >= tokens.size()) continue;
      // "must not exceed the allowed value of 2.3 m" bounds a number after all.
      bool number = false;
      for (std::size_t k = next; k < tokens.size() && !number; ++k) {
        if (tokens[k].after_line || (tokens[k].kind == TokenKind::Punct && std::string_view(".;?!").find(tokens[k].text) != std::string_view::npos)) break;
        number = tokens[k].kind == TokenKind::Number;
      }
      if (tokens[next].lower == "a" || tokens[next].lower == "an" || tokens[next].lower == "the") ++next;
      if (!number && next < tokens.size() && tokens[next].kind == TokenKind::Word && !tokens[next].unit) return true;
    }
  }
  return false;
}

// The negation word the reader cannot follow and its token, or none.
std::optional<std::pair<std::string, std::size_t>> negation_at(
    std::span<const Token> tokens, const std::vector<std::size_t>& read, const WordSet& own, std::string_view texts,
    const OtherResults& others = OtherResults(), std::string_view assumed = {},
    const std::vector<std::string>& bounds = {}) {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    // Most words deny nothing: the word first, the cases that deny nothing after.
    if (tokens[i].kind != TokenKind::Word) continue;
    const std::vector<std::string> parts = word_parts(tokens.subspan(i, 1));
    const auto negation = std::ranges::find_if(parts, [](std::string_view p) { return is_one_of(p, NEGATION_WORDS); });
    if (negation == parts.end()) continue;
    if (numbering_no(tokens, i) || number_abbreviated(tokens, i) || said_by_capability(tokens, i, texts) ||
        bounds_in_words(tokens, i, bounds) ||
        asker_cannot(tokens, i) || place_corrected(tokens, i) || other_result_named(tokens, i, others) ||
        asks_whether(tokens, i) || preference_said(tokens, i) || assumed_by_capability(tokens, i, assumed) || replaced_value_end(tokens, i) > 0 ||
        std::find(read.begin(), read.end(), i) != read.end()) {
      continue;
    }
    if (!own.empty() && leaves_out_other(tokens, i, own)) continue;
    return std::pair{*negation, i};
  }
  return std::nullopt;
}

// "Reservoir C is not 70 m but 75 m", "surcharge 12 kPa not counted": the
// values right beside a negation the reader cannot follow, in its clause,
// leave the form, where they may mean what the words deny.
void drop_negated_values(Reading& r, const ProcedureSpec* procedure, std::span<const Token> tokens,
                         std::size_t at) {
  constexpr std::size_t NEAR = 4;
  const auto ends = [&](std::size_t k) {
    return tokens[k].kind == TokenKind::Punct && std::string_view(".;?!,:").find(tokens[k].text) != std::string_view::npos;
  };
  std::size_t from = at;
  while (from > 0 && at - from < NEAR && !ends(from - 1) && !tokens[from].after_line) --from;
  std::size_t to = at;
  while (to < tokens.size() && to - at <= NEAR && !ends(to) && !(to > at && tokens[to].after_line)) ++to;
  std::vector<double> said;
  for (std::size_t k = from; k < to; ++k) {
    if (tokens[k].kind == TokenKind::Number && std::isfinite(tokens[k].number)) said.push_back(tokens[k].number);
  }
  if (said.empty()) {
    // "the rate after a full hour of ponding, not the half hour": no number
    // denied, the inputs its sentence names, said before it, are left for
    // the user.
    if (procedure == nullptr) return;
    const auto mark = [](const Token& t) {
      return t.kind == TokenKind::Punct && std::string_view(".?!").find(t.text) != std::string_view::npos;
    };
    const auto here = tokens.begin() + static_cast<std::ptrdiff_t>(at);
    const auto sentence_end = std::find_if(here, tokens.end(), mark);
    const auto sentence = std::find_if(std::make_reverse_iterator(here), tokens.rend(), mark).base();
    const std::size_t start = static_cast<std::size_t>(sentence - tokens.begin());
    for (const InputSpec& input : procedure->inputs) {
      const WordSet own = input_words(input);
      const bool named = std::any_of(sentence, sentence_end, [&](const Token& t) {
        return t.kind == TokenKind::Word && !is_stop_word(t.word.normal) && own.contains(t.word.normal);
      });
      // Only a value said before that sentence, as a revision follows what it revises.
      const bool earlier = std::any_of(r.sources.begin(), r.sources.end(), [&](const NumberSource& source) {
        return source.input == input.symbol && source.token < start;
      });
      if (!named || !earlier ||
          std::erase_if(r.inputs, [&](const auto& placed) { return placed.first == input.symbol; }) == 0) {
        continue;
      }
      if (input.required) r.needs.push_back(input.symbol);
    }
    return;
  }
  const auto negated = [&](double v) { return std::find(said.begin(), said.end(), v) != said.end(); };
  std::erase_if(r.inputs, [&](const auto& input) {
    const InputValue& value = input.second;
    bool drop = false;
    if (value.is_text()) {
      const std::string& text = value.as_text();
      const std::optional<double> v = parse_double(std::string_view(text).substr(0, text.find(' ')));
      drop = v && negated(*v);
    } else if (value.is_float() || value.is_int()) {
      drop = negated(value.is_float() ? value.as_float() : static_cast<double>(value.as_int()));
    } else if (value.is_json() && value.as_json().is_array()) {
      for (const Json& item : value.as_json().items()) {
        const std::optional<double> v = item.is_number() ? parse_double(item.number_text()) : std::nullopt;
        drop = drop || (v && negated(*v));
      }
    }
    const auto required = [&](const InputSpec& i) { return i.symbol == input.first && i.required; };
    if (drop && procedure != nullptr && std::ranges::any_of(procedure->inputs, required)) {
      r.needs.push_back(input.first);
    }
    return drop;
  });
}

// The word of a doubt that the question asks about a word the capability
// does not mention, when it is a word; empty for signs.
std::string foreign_word(const Doubt& doubt) {
  const std::string& word = doubt.words;
  const bool plain = word.size() >= 2 && std::ranges::all_of(word, [](char c) { return c >= 'a' && c <= 'z'; });
  return doubt.kind == DoubtKind::ForeignWord && plain ? word : std::string();
}

// A word the capability does not mention speaks against a reading only when
// another capability that does mention it reads the question completely
// ("Manning's equation" is no rival to a complete Manning reading).
void drop_doubts_without_rival(std::vector<Reading>& readings, const CapabilityIndex& index) {
  std::vector<const Reading*> complete;
  for (const Reading& r : readings) {
    if (reading_complete(r)) complete.push_back(&r);
  }
  for (Reading& reading : readings) {
    std::erase_if(reading.doubts, [&](const Doubt& d) {
      const std::string word = foreign_word(d);
      if (word.empty() || is_operator_word(word)) return false;
      return std::none_of(complete.begin(), complete.end(), [&](const Reading* other) {
        if (other->key == reading.key) return false;
        for (std::size_t i = 0; i < index.items.size(); ++i) {
          if (index.items[i].key == other->key) return item_has_word(index.items, i, normalize_word(word));
        }
        return false;
      });
    });
  }
}

// "decay constant 2 1/h", "two end contractions?": words of the asked phrase
// that stand by the value the question states of an input, tied to it by
// words, say that value; they do not ask for the input.
void drop_asks_of_stated_inputs(std::vector<Reading>& readings, const Question& question) {
  constexpr std::size_t NEAR = 3;
  const PhraseWords& asked = question.asked;
  if (asked.head_tokens.empty()) return;
  const Token* const base = question.tokens.data();
  std::size_t from = question.tokens.size();
  std::size_t to = 0;
  for (const auto* words : {&asked.head_tokens, &asked.complement_tokens}) {
    for (const Token* t : *words) {
      from = std::min(from, static_cast<std::size_t>(t - base));
      to = std::max(to, static_cast<std::size_t>(t - base) + 1);
    }
  }
  for (Reading& r : readings) {
    std::erase_if(r.doubts, [&](const Doubt& d) {
      const auto placed = [&](const auto& p) { return p.first == d.input; };
      const bool by_words = std::ranges::any_of(r.inputs, placed) && std::ranges::none_of(r.wordless, placed);
      const auto value = std::ranges::find_if(r.inputs, placed);
      bool beside = false;
      for (std::size_t k = from > NEAR ? from - NEAR : 0; by_words && k < to + NEAR && k < question.tokens.size(); ++k) {
        const Token& t = question.tokens[k];
        const InputValue& held = value->second;
        // "two end contractions": a count in words.
        const double number = t.kind == TokenKind::Number ? t.number
                              : t.kind == TokenKind::Word ? static_cast<double>(number_word_value(t.lower))
                                                          : 0.0;
        beside = beside || (number > 0.0 && (held.is_int() ? static_cast<double>(held.as_int()) == number
                                                             : holds_number(held, t.text, number)));
      }
      return d.kind == DoubtKind::AskedInput && by_words && beside;
    });
  }
}

// Words of a capability's inputs that neither the name nor the inputs of
// the sibling hold ("pipe", "diameter" beside a channel's "width").
bool says_own_input_word(const ProcedureSpec& own, const ProcedureSpec& sibling, const WordSet& question) {
  WordSet theirs = word_set_from_list(search_words(sibling.name));
  for (const InputSpec& input : sibling.inputs) word_set_extend(theirs, search_words(input.meaning));
  for (const InputSpec& input : own.inputs) {
    for (const std::string& w : search_words(input.meaning)) {
      if (!theirs.contains(w) && !is_generic_asked_word(w) && question.contains(w)) return true;
    }
  }
  return false;
}

// A word that tells a capability from a sibling matters only when the
// sibling could take the question: a sibling that was not read, or was
// read and lacks an input or leaves a value unplaced, while the question says a word of the
// capability's own inputs that the sibling lacks, is no rival ("a 1.2 m
// diameter pipe" is no rectangular channel).
void drop_sibling_doubts_without_rival(std::vector<Reading>& readings, const Model& model, const WordSet& question) {
  for (Reading& reading : readings) {
    const std::vector<Doubt> ours = reading.doubts;  // as they stand while some are erased
    std::erase_if(reading.doubts, [&](const Doubt& d) {
      if (d.kind != DoubtKind::SiblingWord) return false;
      const ProcedureSpec* sibling = find_capability(model.procedures, d.other_key);
      if (sibling == nullptr) return false;
      const auto read = std::find_if(readings.begin(), readings.end(),
                                     [&](const Reading& r) { return r.key == sibling->key; });
      // A sibling the question's words did not even bring up is no rival either.
      if (read != readings.end() && read->needs.empty() && read->unread == 0) return false;
      // "what peak total inflow": a word the question asks about that this
      // capability mentions and the sibling does not tells them apart too,
      // where this reading takes every value.
      const bool foreign_to_sibling =
          read != readings.end() && reading.needs.empty() && reading.unread == 0 &&
          std::any_of(read->doubts.begin(), read->doubts.end(), [&](const Doubt& theirs) {
            return theirs.kind == DoubtKind::ForeignWord &&
                   std::none_of(ours.begin(), ours.end(), [&](const Doubt& own) {
                     return own.kind == DoubtKind::ForeignWord && own.words == theirs.words;
                   });
          });
      const ProcedureSpec* own = find_capability(model.procedures, reading.key);
      return own != nullptr && (foreign_to_sibling || says_own_input_word(*own, *sibling, question));
    });
  }
}

// A reading whose only lack is the unsaid qualifier of its result,
// besides siblings' words.
bool complete_but_wording(const Reading& r) {
  return r.needs.empty() && r.unread == 0 && std::all_of(r.doubts.begin(), r.doubts.end(), [](const Doubt& d) {
           return d.kind == DoubtKind::UnsaidQualifier || d.kind == DoubtKind::SiblingWord;
         });
}

// "NC clay ... settlement?" asks for the consolidation settlement when no
// capability read whose result of that quantity lacks the qualifier can
// take the values: the qualifier tells it from nothing. Within one
// capability two results of one quantity still need it said.
void drop_qualifier_doubts_without_rival(std::vector<Reading>& readings, const Model& model) {
  for (Reading& reading : readings) {
    const ProcedureSpec* own = find_capability(model.procedures, reading.key);
    const OutputSpec* target = own != nullptr ? output_of(*own, reading.target) : nullptr;
    if (target == nullptr || !complete_but_wording(reading)) continue;
    const std::vector<std::string> head = output_head(*target);
    if (head.empty()) continue;
    const std::string& quantity = head.back();
    // Another result of the same quantity or kind ("allowable" beside
    // "ultimate" bearing capacity) is told apart by the qualifier.
    const bool shared = std::any_of(own->outputs.begin(), own->outputs.end(), [&](const OutputSpec& o) {
      const std::vector<std::string> other = output_head(o);
      return &o != target && ((!other.empty() && other.back() == quantity) || o.kind == target->kind);
    });
    if (shared) continue;
    std::erase_if(reading.doubts, [&](const Doubt& d) {
      if (d.kind != DoubtKind::UnsaidQualifier) return false;
      const std::string qualifier = normalize_word(lower_text(d.words));
      return std::none_of(readings.begin(), readings.end(), [&](const Reading& r) {
        const ProcedureSpec* other = r.key != reading.key ? find_capability(model.procedures, r.key) : nullptr;
        if (other == nullptr || !complete_but_wording(r)) return false;
        return std::any_of(other->outputs.begin(), other->outputs.end(), [&](const OutputSpec& o) {
          const std::vector<std::string> words = output_head(o);
          return !words.empty() && words.back() == quantity &&
                 std::find(words.begin(), words.end(), qualifier) == words.end();
        });
      });
    });
  }
}

}  // namespace

bool is_negation_word(std::string_view piece) { return is_one_of(piece, NEGATION_WORDS); }

std::vector<std::string> question_words(std::span<const Token> tokens) {
  std::vector<std::string> out;
  WordSet taken;
  for (const Token& t : tokens) {
    if (out.size() == QUESTION_WORD_LIMIT) break;
    if (t.kind != TokenKind::Word) continue;
    const std::string& word = t.word.normal;
    if (!is_stop_word(word) && taken.insert(word).second) out.push_back(word);
    // The model's words for an engineer's word select the capabilities too.
    for (const std::string& w : t.also) {
      if (out.size() == QUESTION_WORD_LIMIT) break;
      if (taken.insert(w).second) out.push_back(w);
    }
  }
  return out;
}

std::string trace_line(const Reading& reading) {
  std::string line = reading.key;
  const std::size_t width = char_count(reading.key);
  if (width < 40) line.append(40 - width, ' ');
  char score[64];
  std::snprintf(score, sizeof score, "%7.3f", static_cast<double>(reading.score));
  line += " score ";
  line += score;
  line += reading_complete(reading) ? " complete true needs " : " complete false needs ";
  append_quoted_list(line, reading.needs);
  line += " unread " + std::to_string(reading.unread) + " doubt ";
  std::vector<std::string> doubts;
  for (const Doubt& d : reading.doubts) doubts.push_back(doubt_text(d));
  append_quoted_list(line, doubts);
  line += " target ";
  if (reading.target) {
    line += "Some(";
    append_quoted(line, *reading.target);
    line += ')';
  } else {
    line += "None";
  }
  line += '\n';
  return line;
}

namespace {

// "smooth vert. face", "Sq. ftg", "(incl. vel. head)": the point of a word
// written cut short ends no sentence unless a capital, or a new line, opens
// the next one. After a number the word may be a unit ("30 min."), kept.
void drop_abbreviation_points(std::vector<Token>& tokens, const ModelWords& words) {
  if (words.abbreviations.empty()) return;
  std::vector<Token> out;
  out.reserve(tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const bool point = tokens[i].text == "." && !tokens[i].after_space && !out.empty() && i + 1 < tokens.size();
    if (point) {
      // The tokens before it are moved to `out` already.
      const Token& word = out.back();
      const Token& next = tokens[i + 1];
      const bool cut = word.kind == TokenKind::Word && ModelWords::holds(words.abbreviations, word.lower) &&
                       (out.size() < 2 || out[out.size() - 2].kind != TokenKind::Number);
      // "2 ft. deep", "30 in. of rain": a unit cut short, the sentence going on.
      const bool unit = word.kind == TokenKind::Word && out.size() >= 2 &&
                        out[out.size() - 2].kind == TokenKind::Number &&
                        (unit_word(word).has_value() || parse_unit(word.text).ok());
      const bool capital = !next.text.empty() && next.text[0] >= 'A' && next.text[0] <= 'Z';
      // It goes on where the next word says what the value measures or where it is.
      const bool measures = std::any_of(words.measures.begin(), words.measures.end(),
                                        [&](const auto& m) { return m.first == next.lower; });
      const bool joins = next.lower == "of" || next.lower == "in" || next.lower == "and" || next.lower == "or" ||
                         next.lower == "by" || next.lower == "x";
      const bool goes_on = next.kind == TokenKind::Word && !capital && !next.after_line &&
                           (measures || ModelWords::holds(words.place_words, next.lower) || joins);
      if ((cut && !capital && !next.after_line) || (unit && goes_on)) continue;
    }
    out.push_back(std::move(tokens[i]));
  }
  tokens = std::move(out);
}

// "DN400", "DN 300", "Ø900": a nominal size is its number in the size's
// unit, as "400 mm" is written.
void split_nominal_sizes(std::vector<Token>& tokens, const ModelWords& words) {
  if (words.nominal_sizes.empty()) return;
  // Made only once a size is found: most questions write none.
  std::optional<std::vector<Token>> out;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    std::string number;
    std::size_t used = 1;
    const std::string* unit = nullptr;
    // "DN 300", "diameter 900", "900 dia": the word stays, and the bare
    // whole number (three digits at least, as a size is drawn) takes the unit.
    // A number of a run ("450, 300 and 400 mm") takes the run's unit instead.
    const auto drawn = [&](std::size_t at) {
      const bool run = (at + 1 < tokens.size() && tokens[at + 1].kind == TokenKind::Number) ||
                       (at + 2 < tokens.size() && tokens[at + 2].kind == TokenKind::Number);
      return digits_only(tokens[at].text) && tokens[at].text.size() >= 3 && !tokens[at].after_line && !run &&
             !unit_after_number(tokens, at);
    };
    std::string kept;
    for (const auto& [prefix, in] : words.nominal_sizes) {
      if (t.kind != TokenKind::Word || !t.lower.starts_with(prefix)) continue;
      const std::string_view rest = std::string_view(t.lower).substr(prefix.size());
      if (digits_only(rest)) {
        number = std::string(rest);
      } else if (rest.empty() && i + 1 < tokens.size() && drawn(i + 1)) {
        number = tokens[i + 1].text;
        used = 2;
        kept = t.text + " ";
      }
      if (!number.empty()) {
        unit = &in;
        break;
      }
    }
    for (const auto& [prefix, in] : words.nominal_sizes) {
      if (unit != nullptr || i + 1 >= tokens.size() || tokens[i + 1].lower != prefix || !drawn(i)) continue;
      if (tokens[i + 1].after_line || tokens[i + 1].kind != TokenKind::Word) continue;
      number = t.text;
      unit = &in;
    }
    if (unit == nullptr) {
      if (out) out->push_back(t);
      continue;
    }
    if (!out) out.emplace(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(i));
    std::string written = kept + number + " " + *unit;
    std::vector<Token> size = tokenize_question(written);
    size.front().after_space = t.after_space;
    size.front().after_line = t.after_line;
    for (Token& part : size) out->push_back(std::move(part));
    i += used - 1;
  }
  if (out) tokens = std::move(*out);
}

// "joins a falling grade of 3.2% to a rising grade of 2.4%": where two
// grades in percent meet, the word that says one falls is its minus sign;
// the signs said, the words go, so the two read as one run in their order.
void sign_falling_grades(std::vector<Token>& tokens, const ModelWords& words) {
  if (words.falling_words.empty() || words.rising_words.empty()) return;
  const auto word_in = [&](std::size_t k, const std::vector<std::string>& list) {
    return k < tokens.size() && tokens[k].kind == TokenKind::Word && ModelWords::holds(list, tokens[k].lower);
  };
  const auto sign_word = [&](std::size_t k) {
    return word_in(k, words.falling_words) || word_in(k, words.rising_words);
  };
  struct Said {
    std::size_t number;
    std::size_t word;
  };
  std::vector<Said> said;
  std::size_t grades = 0;
  for (std::size_t n = 1; n + 1 < tokens.size(); ++n) {
    if (tokens[n].kind != TokenKind::Number || tokens[n + 1].text != "%") continue;
    // "a falling grade of 3.2%", else "a 3.2% falling grade".
    const std::size_t noun = tokens[n - 1].lower == "of" ? n - 2 : n - 1;
    std::optional<std::size_t> word;
    bool grade = word_in(noun, words.grade_nouns);
    if (grade && noun > 0 && sign_word(noun - 1)) word = noun - 1;
    if (!grade && word_in(n + 2, words.grade_nouns)) grade = true;
    if (!grade && sign_word(n + 2) && word_in(n + 3, words.grade_nouns)) {
      grade = true;
      word = n + 2;
    }
    if (!grade) continue;
    ++grades;
    if (word) said.push_back({n, *word});
    // A grade said with neither sign nor word leaves the signs unsaid.
    if (!word && tokens[n].text[0] != '-' && tokens[n].text[0] != '+') return;
  }
  if (grades < 2 || said.empty()) return;
  for (const Said& g : said) {
    const bool falls = word_in(g.word, words.falling_words);
    const char sign = tokens[g.number].text[0];
    if ((falls && sign == '+') || (!falls && sign == '-')) return;  // the word and the sign disagree
  }
  std::vector<bool> dropped(tokens.size(), false);
  for (const Said& g : said) {
    Token& value = tokens[g.number];
    if (word_in(g.word, words.falling_words) && value.text[0] != '-') {
      value.number = -value.number;
      value.text = "-" + value.text;
    }
    dropped[g.word] = true;
  }
  // Each token is tested where it stands before any is moved.
  std::erase_if(tokens, [&](const Token& t) { return dropped[static_cast<std::size_t>(&t - tokens.data())]; });
}

std::vector<DocumentedMatch> documented_matches(const CapabilityIndex& index, std::span<const Token> span) {
  std::vector<DocumentedMatch> matches;
  for (const FormTemplate& form : index.templates) {
    if (auto values = match_documented_question(form, span)) {
      matches.push_back({&form, std::move(*values)});
      if (matches.size() == DOCUMENTED_MATCH_LIMIT) break;
    }
  }
  return matches;
}

// The readings of the procedures among the best candidates, each scored by
// its candidate's score and its fit, with the relation reader's notes on
// the wording.
void read_candidates(const Model& model, const CapabilityIndex& index, const Question& question,
                     const std::vector<Candidate>& candidates, const std::vector<Doubt>& notes,
                     std::vector<Reading>& readings) {
  const float floor = CANDIDATE_FLOOR * candidates.front().score;
  for (std::size_t i = 0; i < candidates.size() && i < CANDIDATES_READ; ++i) {
    const Candidate& candidate = candidates[i];
    if (candidate.score < floor) break;
    const ProcedureSpec* procedure = find_capability(model.procedures, index.items[candidate.item].key);
    if (!procedure) continue;
    Reading reading = read_procedure(model, index, *procedure, question);
    reading.score = candidate.score + reading.fit;
    const std::shared_ptr<const ProcedureWords> words = procedure_words_of(question, *procedure);
    const WordSet& name = words->name;
    if (!name.empty()) {
      reading.named_words = count_shared_words(name, question.words);
      reading.named = static_cast<float>(reading.named_words) / static_cast<float>(name.size());
    }
    for (const WordSet& output : words->outputs_without_asides) {
      if (count_shared_words(output, question.words) > 0) reading.result_said = true;
    }
    for (const Doubt& note : notes) {
      if (wording_note(note)) reading.doubts.push_back(note);
    }
    readings.push_back(std::move(reading));
  }
}

// "please use Manning instead", "I'd rather go with Manning": a clause that
// puts another way in this capability's place asks for that way. Its
// capability is one whose name says a word of the clause that `own`, the
// words of the reading `r`'s capability, does not; one that gives the
// result `r` asks for first.
std::optional<Doubt> other_way_asked(const std::vector<Reading>& readings, const Reading& r, const Model& model,
                                     std::span<const Token> tokens, std::size_t at, const WordSet& own) {
  const std::string& word = tokens[at].lower;
  if (word != "instead" && word != "rather") return std::nullopt;
  const auto mark = [&](std::size_t k) {
    const Token& t = tokens[k];
    return t.kind == TokenKind::Number || t.unit ||
           (t.kind == TokenKind::Punct && (std::string_view(".,;:?!()").find(t.text) != std::string_view::npos ||
                                           (t.after_space && (t.text == "-" || t.text == "\u2013" || t.text == "\u2014"))));
  };
  std::size_t from = at;
  while (from > 0 && !mark(from - 1) && !tokens[from].after_line) --from;
  std::size_t to = at + 1;
  while (to < tokens.size() && !mark(to) && !tokens[to].after_line) ++to;
  Doubt out{.kind = DoubtKind::OtherWayAsked, .words = written_span(tokens, from, to)};
  // "Manning rather than Chezy": the way after "rather than", "instead of" is the one put aside.
  const std::size_t way_end = alternative_at(tokens, at) ? at : to;
  const auto names_way = [&](const ProcedureSpec& p) {
    const WordSet name = name_words(p.name);
    return std::any_of(tokens.begin() + static_cast<std::ptrdiff_t>(from), tokens.begin() + static_cast<std::ptrdiff_t>(way_end),
                       [&](const Token& t) {
                         return t.kind == TokenKind::Word && !t.unit && !is_stop_word(t.word.normal) &&
                                name.contains(t.word.normal) && !own.contains(t.word.normal);
                       });
  };
  const Reading* found = nullptr;
  for (const Reading& other : readings) {
    const ProcedureSpec* p = find_capability(model.procedures, other.key);
    if (p == nullptr || other.key == r.key || !names_way(*p)) continue;
    if (found == nullptr || (other.target && other.target == r.target && found->target != r.target)) found = &other;
  }
  if (found != nullptr) {
    out.other = capability_kind_name(model, found->key).name;
    out.other_key = found->key;
  }
  return out;
}

// A negation word that a reading did not read as a value doubts it.
void add_negation_doubts(std::vector<Reading>& readings, const Model& model, const ModelWords& words,
                         std::span<const Token> tokens) {
  const auto preferring = [&](std::size_t k) { return tokens[k].lower == "instead" || tokens[k].lower == "rather"; };
  const bool prefers =
      std::any_of(tokens.begin(), tokens.end(), [](const Token& t) { return t.lower == "instead" || t.lower == "rather"; });
  for (Reading& r : readings) {
    if (!prefers && !negation_at(tokens, r.negations_read, WordSet(), {})) continue;
    WordSet own;
    OtherResults others;
    std::string texts;
    std::string assumed;
    if (const ProcedureSpec* procedure = find_capability(model.procedures, r.key)) {
      texts = lower_text(procedure->name);
      for (const std::string& a : procedure->assumptions) assumed += lower_text(a) + "\n";
      for (const OutputSpec& output : procedure->outputs) texts += "\n" + lower_text(output.meaning);
      own = name_words(procedure->name);
      for (const InputSpec& input : procedure->inputs) own.merge(input_words(input));
      for (const OutputSpec& output : procedure->outputs) own.merge(output_words(output));
      if (r.target) {
        WordSet asked = name_words(procedure->name);
        if (const OutputSpec* target = output_of(*procedure, r.target)) extend_words(asked, target->meaning);
        for (const OutputSpec& output : procedure->outputs) {
          if (output.symbol == *r.target) continue;
          for (const std::string& w : output_words(output)) {
            others.words.insert(w);
            if (!asked.contains(w)) others.telling.insert(w);
          }
        }
      }
    }
    // "I'd rather use Manning" prefers a way another capability's name says,
    // though it denies no value.
    std::optional<Doubt> preferred;
    for (std::size_t k = 0; k < tokens.size() && !preferred; ++k) {
      if (!preferring(k)) continue;
      preferred = other_way_asked(readings, r, model, tokens, k, own);
      if (preferred && preferred->other_key.empty()) preferred.reset();
    }
    if (preferred) {
      r.doubts.push_back(std::move(*preferred));
      continue;
    }
    if (auto negation = negation_at(tokens, r.negations_read, own, texts, others, assumed, words.comparison_bounds)) {
      if (std::optional<Doubt> other = other_way_asked(readings, r, model, tokens, negation->second, own)) {
        r.doubts.push_back(std::move(*other));
        continue;
      }
      r.doubts.push_back({.kind = DoubtKind::Negation, .words = std::move(negation->first)});
      drop_negated_values(r, find_capability(model.procedures, r.key), tokens, negation->second);
    }
  }
}

Json out_of_scope(const Model& model, const CapabilityIndex& index, const std::vector<Candidate>& candidates,
                  const std::vector<Doubt>& notes) {
  std::string because;
  for (std::size_t i = 0; i < notes.size(); ++i) because += (i > 0 ? "; " : " (") + doubt_text(notes[i]);
  if (!notes.empty()) because += ")";
  Json answer = outcome_value(OUTCOME_OUT_OF_SCOPE, "No capability of this model reads this question" + because +
                                                        ". Search the capabilities, or use a documented example.");
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < candidates.size() && i < OUT_OF_SCOPE_ALTERNATIVES; ++i) {
    keys.push_back(index.items[candidates[i].item].key);
  }
  set_alternatives(answer, model, keys);
  return answer;
}

// A refused answer whose question the model cannot read at all: the words
// it does not know named, the closest capabilities offered. A way of
// working the model lacks, named beside values its form holds, leaves that
// form as read: the refusal names the way.
std::optional<Json> beyond_reach(const Model& model, const AuditContext& audit, const Json& answer) {
  const Json* outcome = answer.find("outcome");
  const Json* key = answer.find("capability");
  if (outcome == nullptr || !outcome->is_string() || outcome->as_string() != OUTCOME_NEEDS_INPUT || key == nullptr ||
      !key->is_string()) {
    return std::nullopt;
  }
  const Json* inputs = answer.find("inputs");
  if (!audit.question.methods.empty() && inputs != nullptr && inputs->size() > 0) return std::nullopt;
  const auto shown = std::find_if(audit.readings.begin(), audit.readings.end(),
                                  [&](const Reading& r) { return r.key == key->as_string(); });
  if (shown == audit.readings.end()) return std::nullopt;
  const std::optional<std::vector<std::string>> unknown = out_of_reach(audit, *shown);
  if (!unknown) return std::nullopt;
  std::string named;
  for (std::size_t i = 0; i < unknown->size(); ++i) named += (i > 0 ? "', '" : "'") + (*unknown)[i];
  Json out = outcome_value(OUTCOME_OUT_OF_SCOPE, "No capability of this model reads this question: it does not know " +
                                                     named + "'. Search the capabilities, or use a documented example.");
  std::vector<std::string> keys;
  for (const Reading& r : audit.readings) {
    if (keys.size() < OUT_OF_SCOPE_ALTERNATIVES && std::ranges::find(keys, r.key) == keys.end()) keys.push_back(r.key);
  }
  set_alternatives(out, model, keys);
  return out;
}

// The question's tokens read and answered; `aside` gets the numbers it
// says for context; `letter` is the greeting and signature around it.
Json answer_tokens(const Model& model, const CapabilityIndex& index, std::vector<Token> tokens,
                   std::span<const Token> letter, std::vector<std::string>& aside) {
  drop_abbreviation_points(tokens, index.model_words);
  mark_revision_marks(tokens);
  split_nominal_sizes(tokens, index.model_words);
  sign_falling_grades(tokens, index.model_words);
  end_lines(tokens);
  carry_heading_units(tokens);
  order_day_times(tokens);
  const std::vector<std::string> phones = take_phone_numbers(tokens);
  join_written_numbers(tokens);
  drop_hedges(tokens, index.model_words, false);
  keep_values_meant(tokens, index.model_words);
  drop_unit_twins(tokens, index.model_words);
  Revisions revisions = read_cases(tokens, index.model_words);
  Revisions corrected = read_revisions(tokens, index.model_words);
  revisions.replaced.insert(revisions.replaced.end(), corrected.replaced.begin(), corrected.replaced.end());
  revisions.unread.insert(revisions.unread.end(), corrected.unread.begin(), corrected.unread.end());
  drop_hedges(tokens, index.model_words, true);
  mark_customary_units(tokens, index.model_words);
  mark_unit_tokens(tokens);

  mark_synonyms(tokens, index);
  const auto [start, end] = trim_question(tokens);
  const std::span<const Token> span(tokens.data() + start, end - start);

  const std::vector<DocumentedMatch> matches = documented_matches(index, span);
  // A documented question revised by name is read against its capability.
  if (!matches.empty() && corrected.named.empty()) return documented_answer(model, matches, tokens, index);

  std::vector<std::vector<WordVariant>> queries;
  for (std::string& w : question_words(span)) queries.push_back({WordVariant{std::move(w), 1.0f}});
  const std::vector<Candidate> candidates = score_capabilities(index, queries);
  if (candidates.empty()) {
    return outcome_value(OUTCOME_UNRECOGNIZED_FORMAT,
                         "No capability of this model matches these words. Search the capabilities or use one "
                         "of the documented examples.");
  }

  const std::vector<Doubt>& unread = revisions.unread;
  Question question = question_of(tokens, index);
  question.letter = letter;
  question.revised = std::move(corrected.named);
  // "... +44 161 496 0732 Analyse it by Neuman's method.": a method named
  // below the sign-off is still asked for.
  for (NamedMethod& m : named_methods(letter, index.model_words)) question.methods.push_back(std::move(m));
  aside = question.aside;
  aside.insert(aside.end(), phones.begin(), phones.end());
  aside.insert(aside.end(), revisions.replaced.begin(), revisions.replaced.end());
  for (std::size_t i = 0; i < tokens.size(); ++i) tokens[i].label = question.labels[i];
  std::vector<Reading> readings;
  std::vector<Doubt> notes;
  const bool relations = !model.relations.empty();
  if (relations) {
    RelationReadings read = read_relations(model, index, question, candidates);
    readings = std::move(read.readings);
    notes = std::move(read.notes);
  }
  read_candidates(model, index, question, candidates, notes, readings);
  drop_sibling_doubts_without_rival(readings, model, question.words);
  drop_qualifier_doubts_without_rival(readings, model);
  drop_doubts_without_rival(readings, index);
  drop_asks_of_stated_inputs(readings, question);
  if (readings.size() >= 2) sort_readings_by_score(readings);
  add_negation_doubts(readings, model, index.model_words, tokens);
  hold_asides_of_others(readings);

  if (relations && !readings.empty()) {
    const bool relation_complete = std::any_of(readings.begin(), readings.end(), [&](const Reading& r) {
      return reading_complete(r) && find_capability(model.relations, r.key) != nullptr;
    });
    const auto other = [&](const Reading& r) { return find_capability(model.relations, r.key) == nullptr; };
    if (relation_complete) std::erase_if(readings, other);
  }

  if (const char* debug = std::getenv("QV_ASK_DEBUG"); debug != nullptr && std::string_view(debug) == "1") {
    std::string trace;
    for (std::size_t i = 0; i < readings.size() && i < TRACE_LINES; ++i) trace += trace_line(readings[i]);
    std::cerr << trace << std::flush;
  }

  if (!readings.empty()) {
    const AuditContext audit{model, index, question, readings, unread};
    Json answer = choose_reading(model, readings, [&](const Reading& r) { return audit_reading(audit, r); }, &question);
    if (const std::optional<Json> beyond = beyond_reach(model, audit, answer)) return *beyond;
    // The values the answered reading left aside: limits it is checked
    // against, and what its stated inputs were read for.
    if (const Json* key = answer.find("capability"); key != nullptr && key->is_string()) {
      for (const Reading& r : readings) {
        if (r.key != key->as_string()) continue;
        for (const std::string& text : r.compared_aside) aside.push_back(aside_entry(text, "a limit to check the result against"));
        for (const std::string& text : r.read_aside) aside.push_back(aside_entry(text, "what the stated values were read for"));
      }
    }
    return answer;
  }
  return out_of_scope(model, index, candidates, notes);
}

}  // namespace

Json ask(const Model& model, std::string_view text) {
  // One character past the limit tells a question that is too long.
  const std::u32string chars = decode_chars(text, QUESTION_CHAR_LIMIT + 1);
  if (chars.size() > QUESTION_CHAR_LIMIT) {
    return outcome_value(OUTCOME_INVALID_INPUT,
                         "The question is longer than " + std::to_string(QUESTION_CHAR_LIMIT) + " characters.");
  }
  std::u32string plain = chars;
  make_plain(plain);
  lower_shouting(plain);
  join_feet_and_inches(plain);
  const std::shared_ptr<const CapabilityIndex> index = capability_index(model);
  LetterBody letter = letter_body(plain, index->model_words.correcting_marks, index->model_words.apart_marks);
  const PastedTables tables = table_columns(letter.body, index->model_words.tag_words, index->model_words.case_nouns);
  std::vector<Token> tokens = tokenize_chars(tables.body);
  mark_table_tokens(tokens, tables.column_lines);
  if (tokens.size() > TOKEN_LIMIT) return outcome_value(OUTCOME_INVALID_INPUT, "The question is too long to read.");
  if (tokens.empty()) {
    return outcome_value(OUTCOME_UNRECOGNIZED_FORMAT, "Type a question, e.g. one of the documented examples.");
  }
  std::vector<std::string> aside;
  Json answer = answer_tokens(model, *index, std::move(tokens), letter.context, aside);
  aside.insert(aside.end(), letter.aside.begin(), letter.aside.end());
  add_left_aside(answer, aside);
  asked_unit_last(answer);
  return answer;
}

}  // namespace qv
