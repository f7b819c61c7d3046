#include "qv/reader/method_names.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include "question/text_chars.hpp"
#include "qv/question/search_words.hpp"
#include "qv/question/written_numbers.hpp"
#include "qv/reader/reader_word_sets.hpp"

namespace qv {

namespace {

// The question's words as pieces ("cooper-jacob" gives cooper and jacob),
// each marked where a word begins and ends, with its token.
struct Piece {
  std::string_view normal;
  std::size_t token = 0;
  bool starts = false;
  bool ends = false;
};

std::vector<Piece> question_pieces(std::span<const Token> tokens) {
  std::vector<Piece> out;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.kind != TokenKind::Word) continue;
    const std::span<const WordForm> pieces = word_pieces(t);
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      if (pieces[k].normal.empty()) continue;
      out.push_back({pieces[k].normal, i, k == 0, k + 1 == pieces.size()});
    }
  }
  return out;
}

// Where the question says the name as whole words: the range of tokens.
std::optional<std::pair<std::size_t, std::size_t>> said_name(const std::vector<Piece>& pieces,
                                                             const std::vector<std::string>& words) {
  if (words.empty()) return std::nullopt;
  for (std::size_t i = 0; i + words.size() <= pieces.size(); ++i) {
    if (!pieces[i].starts || !pieces[i + words.size() - 1].ends) continue;
    bool same = true;
    for (std::size_t k = 0; same && k < words.size(); ++k) same = pieces[i + k].normal == words[k];
    if (same) return std::make_pair(pieces[i].token, pieces[i + words.size() - 1].token + 1);
  }
  return std::nullopt;
}

bool upper(char c) { return c >= 'A' && c <= 'Z'; }
bool lower(char c) { return c >= 'a' && c <= 'z'; }

// "Meyerhof", "Coulomb's", "SCS": a word of letters written with a capital.
bool capitalised(const Token& t) {
  if (t.kind != TokenKind::Word || t.unit || t.text.size() < 3 || !upper(t.text[0])) return false;
  return std::all_of(t.text.begin(), t.text.end(), [](char c) { return upper(c) || lower(c) || c == '\''; });
}

// "SCS", "USBR": a short name in capitals; a longer word in capitals is
// written so by a heading ("PARTICLE SIZE DISTRIBUTION").
bool all_capitals(const Token& t) {
  return t.kind == TokenKind::Word && t.text.size() >= 2 && t.text.size() <= 5 &&
         std::all_of(t.text.begin(), t.text.end(), upper);
}

bool possessive(const Token& t) { return t.text.ends_with("'s") || t.text.ends_with("s'"); }

// The name a possessive is of ("Terzaghi's": terzaghi), normalised.
std::string name_of(const Token& t) {
  if (!t.lower.ends_with("'s")) return t.word.normal;
  std::string name = t.lower.substr(0, t.lower.size() - 2);
  std::erase(name, '\'');
  return normalize_word(name);
}

// "Darcy-Weisbach", "Hazen-Williams": names written with capitals, joined by a hyphen.
bool joined_names(const Token& t) {
  if (t.kind != TokenKind::Word || t.unit || t.pieces.size() < 2) return false;
  const std::vector<std::string> parts = split_pieces(t.text, '-');
  return parts.size() >= 2 && std::all_of(parts.begin(), parts.end(), [](const std::string& p) {
           return p.size() >= 3 && upper(p[0]) && std::all_of(p.begin() + 1, p.end(), [](char c) { return lower(c) || c == '\''; });
         });
}

// A sentence's first word is written with a capital whatever it is.
bool opens_sentence(std::span<const Token> tokens, std::size_t at) {
  if (at == 0 || tokens[at].after_line) return true;
  const std::string& before = tokens[at - 1].text;
  return before == "." || before == "?" || before == "!" || before == ":" || before == ";" || before == "(" ||
         before == "\"" || before == "-";
}

// "one-point", "W-index", "two-parameter": a name made with a number or a
// letter is its own method, whatever its other word shares.
void note_compound(const Token& t, NamedMethod& method) {
  if (t.kind != TokenKind::Word || t.pieces.size() < 2) return;
  const auto marked = [](const WordForm& p) { return p.bare.size() == 1 || number_word_value(p.bare) > 0; };
  // "p-q", "e-log p": letters alone are a plot's axes, not a variant's name.
  const auto letter = [](const WordForm& p) { return p.bare.size() == 1; };
  if (std::ranges::none_of(t.pieces, marked) || std::ranges::all_of(t.pieces, letter)) return;
  std::string joined;
  for (const WordForm& p : t.pieces) joined += (joined.empty() ? "" : " ") + p.bare;
  method.compounds.push_back(std::move(joined));
}

bool method_noun(const Token& t, const ModelWords& words) {
  return t.kind == TokenKind::Word && !t.unit && ModelWords::holds(words.method_nouns, t.word.normal);
}

// "laser diffraction", "tacheometry", "hydrometer analysis": a noun of a
// process by its ending; a thing or a place is none ("the second option").
bool process_noun(std::string_view w, const ModelWords& words) {
  const auto ends = [&](std::string_view e) { return w.ends_with(e); };
  const bool ending = w.size() >= 7 && std::ranges::any_of(words.process_endings, ends);
  return ending && !ModelWords::holds(words.not_processes, w);
}

// "the sand replacement test", "a flow net", "inverse distance weighting",
// "Modified Cam Clay": words that name a way of working only where the
// asker says to work by it.
bool working_noun(const Token& t, const ModelWords& words) {
  if (t.kind != TokenKind::Word || t.unit) return false;
  std::string_view w = t.lower;
  if (w.size() > 3 && w.ends_with('s')) w.remove_suffix(1);
  return ModelWords::holds(words.working_nouns, w) || process_noun(w, words);
}

// "Snyder's synthetic unit hydrograph method", "Simpson's 3/8 rule": the
// method noun within a few words after a name, and the numbers between.
std::optional<std::size_t> method_noun_after(std::span<const Token> tokens, std::size_t at, const ModelWords& words,
                                             std::vector<std::string>& figures) {
  std::string figure;
  for (std::size_t k = at + 1; k < tokens.size() && k <= at + 5; ++k) {
    const Token& t = tokens[k];
    if (method_noun(t, words)) {
      // "PARTICLE SIZE DISTRIBUTION", "Ground Solutions Ltd": a heading or a firm's name.
      if (upper(t.text[0])) return std::nullopt;
      if (!figure.empty()) figures.push_back(figure);
      return k;
    }
    if (t.kind == TokenKind::Number || (t.text == "/" && !figure.empty())) {
      figure += t.text;
      continue;
    }
    if (t.kind != TokenKind::Word || t.unit || is_stop_word(t.word.normal)) return std::nullopt;
  }
  return std::nullopt;
}

// A person's or a body's name: "Darcy-Weisbach", "Meyerhof's factors", "the
// SCS curve number method", "Hantush leaky solution".
std::optional<NamedMethod> proper_method(std::span<const Token> tokens, std::size_t at, const ModelWords& words) {
  const Token& t = tokens[at];
  NamedMethod method;
  method.proper = true;
  if (joined_names(t)) {
    method.written = t.text;
    for (const WordForm& piece : t.pieces) method.words.push_back(piece.normal);
    return method;
  }
  if (!capitalised(t) && !all_capitals(t)) return std::nullopt;
  // "I'm levelling", "I've used": the asker, not a name.
  if (t.lower.starts_with("i'") || t.lower.starts_with("i’")) return std::nullopt;
  if (is_stop_word(t.word.normal) || (!possessive(t) && !all_capitals(t) && opens_sentence(tokens, at))) {
    return std::nullopt;
  }
  const std::optional<std::size_t> noun = method_noun_after(tokens, at, words, method.figures);
  if (!noun) return std::nullopt;
  method.words.push_back(name_of(t));
  // "the one-point Proctor method": a marked word before the name is of it.
  if (at > 0) note_compound(tokens[at - 1], method);
  method.written = written_span(tokens, method.compounds.empty() ? at : at - 1, *noun + 1);
  return method;
}

// "by the rational method", "using the trapezoidal rule": a name in lower case.
std::optional<NamedMethod> plain_method(std::span<const Token> tokens, std::size_t at, const ModelWords& words) {
  // "Modified rational method: ...": a heading names it too.
  const bool heading = opens_sentence(tokens, at) && tokens[at].kind == TokenKind::Word && !tokens[at].unit &&
                       !is_stop_word(tokens[at].word.normal);
  if (!heading && !ModelWords::holds(words.method_telling.openers, tokens[at].lower)) return std::nullopt;
  NamedMethod method;
  const std::size_t first = heading ? at : at + 1;
  for (std::size_t k = first; k < tokens.size() && k <= at + 4; ++k) {
    const Token& t = tokens[k];
    if (method_noun(t, words)) {
      // A heading ends at its colon: "Spillway approach channel" names no method.
      const bool closed = k + 1 < tokens.size() && (tokens[k + 1].text == ":" || tokens[k + 1].text == "-");
      if (method.words.empty() || (heading && !closed)) return std::nullopt;
      method.written = written_span(tokens, first, k + 1);
      return method;
    }
    if (t.kind != TokenKind::Word || t.unit || is_stop_word(t.word.normal) || (upper(t.text[0]) && !(heading && k == at))) {
      return std::nullopt;
    }
    for (const WordForm& piece : word_pieces(t)) method.words.push_back(piece.normal);
    note_compound(t, method);
  }
  return std::nullopt;
}

// How the words at `at` tell the asker's way of working: where its name
// starts, and which kind of telling it is.
struct Instruction {
  std::size_t first = 0;
  // "requires", "wants", "the answer by", "it has to be": told only where the
  // phrase names a way of working.
  bool naming = false;
  bool heading = false;  // "By Modified Cam Clay - ..."
  // "Adjust the traverse by least squares": a way named only where its words
  // are the model's or written as a name, which the audit judges.
  bool loose = false;
  // "Our client insists on ...", "(Per ...)", "Method: ...": a way demanded,
  // named to its clause's end.
  bool whole = false;
};

std::optional<Instruction> instruction_at(std::span<const Token> tokens, std::size_t at, const MethodTelling& telling) {
  // "rather than using a single mid-depth calculation", "without using ...": the way not taken.
  if (at > 0 && ModelWords::holds(telling.not_taken, tokens[at - 1].lower)) return std::nullopt;
  const std::string& w = tokens[at].lower;
  const bool wanting = ModelWords::holds(telling.wanting, w);
  // "wants to know", "requires that", "wants it in kPa", "wants an answer": what
  // is asked, not how; but "wants an unequal-tangent vertical curve".
  std::size_t asked = at + 1;
  if (asked + 1 < tokens.size() && (tokens[asked].lower == "a" || tokens[asked].lower == "an")) ++asked;
  if (wanting && asked < tokens.size() && ModelWords::holds(telling.asking, tokens[asked].lower)) return std::nullopt;
  // "By Modified Cam Clay - ...", "By the grid (borrow pit) method: ...": a heading.
  const bool heading_by = w == "by" && opens_sentence(tokens, at);
  const bool answered_by = w == "by" && at > 0 && ModelWords::holds(telling.answered, tokens[at - 1].lower);
  // "(Method: the W-index.)", "Method - least squares": a label naming it.
  const bool labelled = (w == "method" || w == "approach") && at + 1 < tokens.size() &&
                        (tokens[at + 1].text == ":" || tokens[at + 1].text == "-") &&
                        (opens_sentence(tokens, at) || tokens[at - 1].text == "(");
  // "It has to be the W-index", "it must be done by the S-curve method".
  const bool must = (w == "be" || w == "by") && at >= 2 &&
                    (tokens[at - 1].lower == "to" || tokens[at - 1].lower == "must" || tokens[at - 1].lower == "done") &&
                    (tokens[at - 2].lower == "has" || tokens[at - 2].lower == "have" || tokens[at - 2].lower == "it" ||
                     tokens[at - 2].lower == "be");
  std::size_t first = 0;
  // "Use linear interpolation on an arithmetic scale.", "Using X: <the
  // question>": a sentence or heading of its own that states no value.
  bool whole = labelled;
  if ((w == "use" || w == "using") && opens_sentence(tokens, at)) {
    static constexpr std::string_view STOPS[] = {".", "?", "!", ";", ":", ",", "="};
    std::size_t end = at + 1;
    while (end < tokens.size() && !tokens[end].after_line && !is_one_of(tokens[end].text, STOPS)) ++end;
    whole = end == tokens.size() || tokens[end].after_line || tokens[end].text == "." || tokens[end].text == ":";
  }
  if (labelled) {
    first = at + 2;
  } else if (must || w == "use" || w == "using" || wanting || heading_by || answered_by) {
    first = at + 1;
  } else if (w == "by" && at + 1 < tokens.size() && tokens[at + 1].kind == TokenKind::Word &&
             !is_stop_word(tokens[at + 1].word.normal)) {
    // "2 m by 3 m" sizes a thing; "by a single pipe", "by the river" name a thing.
    return Instruction{.first = at + 1, .loose = true};
  } else if ((w == "on" && at > 0 && tokens[at - 1].lower.starts_with("insist")) ||
             (w == "per" && at + 1 < tokens.size() &&
              (is_stop_word(tokens[at + 1].lower) || capitalised(tokens[at + 1]) || opens_sentence(tokens, at)))) {
    // "Our client insists on least squares", "(Per the relative NSE.)", not "per square metre".
    return Instruction{.first = at + 1, .whole = true};
  } else if (w == "with" && at > 0) {
    // "do it with", "solve with", "work it out with".
    std::size_t k = at - 1;
    if (tokens[k].lower == "it" || tokens[k].lower == "out") k = k > 0 ? k - 1 : k;
    if (tokens[k].lower == "it" && k > 0) --k;
    if (!ModelWords::holds(telling.doing, tokens[k].lower)) return std::nullopt;
    first = at + 1;
  } else {
    return std::nullopt;
  }
  return Instruction{.first = first, .naming = wanting || answered_by || must, .heading = heading_by && !answered_by, .whole = whole};
}

// The words of the name a telling starts at `first`, to the end of its
// clause, into `method`; where they end, or none where they state a value.
std::optional<std::size_t> instructed_name(std::span<const Token> tokens, std::size_t first, const ModelWords& words,
                                           NamedMethod& method, bool whole) {
  // A demanded way's name runs through these: "radial drainage to sand drains".
  static constexpr std::string_view LINKS[] = {"for", "to", "on", "in", "with", "by", "of", "from", "at"};
  std::size_t end = first;
  std::size_t brackets = 0;
  std::size_t bracket_end = 0;
  std::size_t words_before = 0;  // the words before the last word
  for (; end < tokens.size() && end < first + (whole ? 12 : 8) + brackets; ++end) {
    const Token& t = tokens[end];
    if (end > first && t.after_line) break;
    // "a jump on a 10° sloping channel", "Bulletin 17C": a demanded way's
    // figures are of its name; "the mv method with mv = 0.25" ends at the value.
    if (whole && end > first && t.text == "=") {
      method.words.resize(std::min(method.words.size(), words_before));
      break;
    }
    if (whole && end > first && (t.kind == TokenKind::Number || t.unit)) continue;
    if (t.kind == TokenKind::Word) words_before = method.words.size();
    // "the 30-degree spread method", "the 2:1 method": a figure the name
    // opens with, glued to the word or figure after it.
    const bool opening = end == first || (end == first + 1 && (tokens[first].lower == "the" || tokens[first].lower == "a"));
    if (opening && t.kind == TokenKind::Number && end + 2 < tokens.size() &&
        (tokens[end + 1].text == "-" || tokens[end + 1].text == ":") && !tokens[end + 1].after_space &&
        !tokens[end + 2].after_space) {
      method.figures.push_back(t.text);
      end += 2;
      if (tokens[end].kind == TokenKind::Number) method.figures.push_back(tokens[end].text);
      else for (const WordForm& piece : word_pieces(tokens[end])) method.words.push_back(piece.normal);
      continue;
    }
    // "TR-55": a number glued into a name is part of it.
    const bool named = t.kind == TokenKind::Number && !t.after_space && end > first && tokens[end - 1].text == "-";
    // "(Bulletin 17C)": an edition's number inside the name's bracket.
    if (named || (end < bracket_end && (t.kind == TokenKind::Number || t.unit))) continue;
    if (t.kind == TokenKind::Number || t.kind == TokenKind::List || t.unit || t.text == "=") return std::nullopt;
    // "the grid (borrow pit) method": a bracket inside the name is of it.
    if (t.text == "(" && end > first) {
      std::size_t close = end + 1;
      while (close < tokens.size() && close < end + 5 &&
             (tokens[close].kind == TokenKind::Word || (tokens[close].kind == TokenKind::Number && close > end + 1))) {
        ++close;
      }
      if (close < tokens.size() && tokens[close].text == ")" && close > end + 1) {
        brackets += close - end + 1;
        bracket_end = close;
        continue;
      }
    }
    if (t.text == ")" && brackets > 0) continue;
    // "Boussinesq / Newmark": the name said last of the two it offers.
    if (t.text == "/" && t.after_space && !method.words.empty()) {
      method.words.clear();
      method.compounds.clear();
      continue;
    }
    const bool joins = (t.text == "-" && !t.after_space) || t.text == "'" || t.text == "\u2019" || t.text == "/";
    if (t.kind == TokenKind::Punct && !joins) break;
    if (t.kind != TokenKind::Word) continue;
    // "Using Terzaghi's theory": a name is read as the method of that name.
    if (proper_method(tokens, end, words)) return std::nullopt;
    // "the height of instrument method", "the method of slices": "of" inside a name.
    const std::span<const Token> next = tokens.subspan(end + 1, std::min(end + 4, tokens.size()) - end - 1);
    const bool inner_of = t.lower == "of" && end > first &&
                          (method_noun(tokens[end - 1], words) ||
                           std::ranges::any_of(next, [&](const Token& n) { return method_noun(n, words); }));
    const bool ends = ModelWords::holds(words.method_telling.name_ends, t.lower);
    if (!inner_of && ends && !(whole && is_one_of(t.lower, LINKS))) break;
    for (const WordForm& piece : word_pieces(t)) {
      if (!is_stop_word(piece.normal)) method.words.push_back(piece.normal);
    }
    note_compound(t, method);
  }
  return end;
}

// "Please use the planimeter.", "PS do it with Modified Cam Clay.", "By the
// specific force (momentum function) -": what the asker says to work it out
// with, up to the end of its clause. A value ("use C = 120") is no method.
std::optional<NamedMethod> instructed_method(std::span<const Token> tokens, std::size_t at, const ModelWords& words) {
  const std::optional<Instruction> told = instruction_at(tokens, at, words.method_telling);
  if (!told) return std::nullopt;
  const std::size_t first = told->first;
  NamedMethod method;
  method.instructed = true;
  method.loose = told->loose;
  const std::optional<std::size_t> named_end = instructed_name(tokens, first, words, method, told->whole);
  if (!named_end) return std::nullopt;
  const std::size_t end = *named_end;
  if (method.words.empty()) return std::nullopt;
  // "using a 5-hour time step": a figure opens a method's name only with its noun.
  const std::span<const Token> named = tokens.subspan(first, end - first);
  if (!method.figures.empty() && std::ranges::none_of(named, [&](const Token& t) { return method_noun(t, words); })) {
    return std::nullopt;
  }
  // "Lecturer wants a flow net", "the answer by the W-index", but not "wants
  // the expected reading" or "an answer by Monday": only a phrase that names
  // a way of working, by its noun, a name or a variant's mark.
  const auto names = [&](const Token& t) {
    const std::size_t k = static_cast<std::size_t>(&t - tokens.data());
    if (ModelWords::holds(words.method_telling.dates, t.lower)) return false;
    return method_noun(t, words) || possessive(t) || working_noun(t, words) ||
           ((capitalised(t) || (all_capitals(t) && t.text.size() >= 3)) &&
            (!opens_sentence(tokens, k) || (k > first && tokens[k - 1].text == "(")));
  };
  if (told->naming && method.compounds.empty() && std::ranges::none_of(named, names)) return std::nullopt;
  // A heading's method ends at its dash or colon; "By the W-index, please."
  // is a sentence of its own.
  const bool own_sentence =
      end < tokens.size() && (tokens[end].text == "." || tokens[end].text == "!" ||
                              (tokens[end].text == "," && end + 1 < tokens.size() && tokens[end + 1].lower == "please"));
  if (told->heading && !own_sentence &&
      (end >= tokens.size() || (tokens[end].text != "-" && tokens[end].text != "\u2014" &&
                                tokens[end].text != "\u2013" && tokens[end].text != ":"))) {
    return std::nullopt;
  }
  // One that ends with a way's noun ("by kinematic-wave routing") is plainly
  // one; one that opens with a name ("by TR-55", "by Bowditch") is a name.
  method.loose = method.loose && !method_noun(tokens[end - 1], words) && !working_noun(tokens[end - 1], words);
  const bool date = ModelWords::holds(words.method_telling.dates, tokens[first].lower);
  method.proper = method.loose && !date && (all_capitals(tokens[first]) || capitalised(tokens[first]));
  method.written = written_span(tokens, first, end);
  return method;
}

// "(Least squares, please.)", "Bowditch please.": a short request of its own
// names a way of working where its words are the model's or a name; "W-index",
// "φ-index": so does a name made with an index.
std::optional<NamedMethod> requested_method(std::span<const Token> tokens, std::size_t at) {
  NamedMethod method;
  const Token& t = tokens[at];
  if (t.pieces.size() == 2 && t.pieces[1].normal == "index") {
    method.written = t.text;
    for (const WordForm& piece : t.pieces) method.words.push_back(piece.normal);
    note_compound(t, method);
    return method;
  }
  const auto stops = [&](std::size_t k) {
    return k == tokens.size() || tokens[k].after_line || tokens[k].text == "." || tokens[k].text == ")" || tokens[k].text == "!";
  };
  const bool ends = stops(at + 1) || tokens[at + 1].text == ":";
  // "The client says least squares must be used.", "Only a planimeter results are accepted here."
  // "Determine the return period that should be used for design." asks.
  const std::size_t after = at + 1 < tokens.size() && tokens[at + 1].lower == "here" ? at + 2 : at + 1;
  const bool closes = stops(after);
  const bool demanded = closes && at > 1 &&
                        ((t.lower == "used" && tokens[at - 1].lower == "be" &&
                          (tokens[at - 2].lower == "must" || tokens[at - 2].lower == "shall" || tokens[at - 2].lower == "to")) ||
                         (t.lower == "accepted" && (tokens[at - 1].lower == "are" || tokens[at - 1].lower == "is")));
  if ((t.lower != "please" || !ends) && !demanded) return std::nullopt;
  std::size_t end = at > 0 && tokens[at - 1].text == "," ? at - 1 : at;
  while (demanded && end > 0 && (is_stop_word(tokens[end - 1].lower) || tokens[end - 1].lower == "results")) --end;
  // "(mid-range 0.35 m³/s to be used)": a value, no way; "TR-55" is a name.
  const bool named = end > 1 && tokens[end - 2].text == "-" && !tokens[end - 1].after_space;
  if (end == 0 || (!named && (tokens[end - 1].kind == TokenKind::Number || tokens[end - 1].kind == TokenKind::List)) ||
      tokens[end - 1].unit) {
    return std::nullopt;
  }
  // "The client says a sloping-apron (Rajaratnam) correction must be used.",
  // "Only Bulletin 17C with EMA results are accepted": back to the
  // sentence's start or to the words that demand it.
  static constexpr std::string_view DEMANDING[] = {"says", "say", "states", "requires", "specifies", "stipulates",
                                                   "insists", "mandates", "demands", "that", "only"};
  static constexpr std::string_view NO_NAME[] = {"by", "with", "using", "use", "via", "i", "we", "you", "it", "me", "us"};
  std::size_t first = end;
  std::size_t closed = 0;
  while (first > 0 && end - first < (demanded ? 16u : 8u)) {
    const Token& before = tokens[first - 1];
    if (demanded && is_one_of(before.lower, DEMANDING)) break;
    // "Reduce by rise and fall please", "I want it in minutes please": an instruction or a sentence, no name.
    if (!demanded && is_one_of(before.lower, NO_NAME)) return std::nullopt;
    // "TR-55": a hyphen inside a name opens nothing.
    const bool joining = before.text == "-" && !before.after_space && !tokens[first].after_space;
    if (before.text == "(" && closed > 0) {
      --closed;
    } else if (!joining && opens_sentence(tokens, first)) {
      break;
    } else if (before.text == ")") {
      ++closed;
    } else if (before.text == "=") {
      return std::nullopt;
    }
    --first;
  }
  const bool demand_said = demanded && first > 0 && is_one_of(tokens[first - 1].lower, DEMANDING);
  if (first == end || (!demand_said && !opens_sentence(tokens, first))) return std::nullopt;
  method.instructed = true;
  method.requested = !demanded;
  for (std::size_t k = first; k < end; ++k) {
    if (tokens[k].kind != TokenKind::Word || tokens[k].unit) continue;
    for (const WordForm& piece : word_pieces(tokens[k])) {
      if (!is_stop_word(piece.normal)) method.words.push_back(piece.normal);
    }
    note_compound(tokens[k], method);
  }
  if (method.words.empty()) return std::nullopt;
  method.written = written_span(tokens, first, end);
  return method;
}

}  // namespace

std::vector<NamedMethod> named_methods(std::span<const Token> tokens, const ModelWords& words) {
  std::vector<NamedMethod> out;
  std::vector<bool> taken(tokens.size(), false);
  const std::vector<Piece> pieces = question_pieces(tokens);
  // Most questions name no method: a name whose first word is nowhere is passed over at once.
  std::vector<std::string_view> said_words;
  for (const Piece& p : pieces) said_words.push_back(p.normal);
  std::sort(said_words.begin(), said_words.end());
  for (const MethodWords& row : words.methods) {
    for (const std::vector<std::string>& said : row.said) {
      if (said.empty() || !std::binary_search(said_words.begin(), said_words.end(), said.front())) continue;
      const auto range = said_name(pieces, said);
      if (!range) continue;
      std::string text = written_span(tokens, range->first, range->second);
      if (text.ends_with("'s")) text.resize(text.size() - 2);  // "Meyerhof's": the name is Meyerhof
      out.push_back({std::move(text), said, row.capabilities, true, false, {}, false, false, {}});
      std::fill(taken.begin() + static_cast<std::ptrdiff_t>(range->first),
                taken.begin() + static_cast<std::ptrdiff_t>(range->second), true);
      break;
    }
  }
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (taken[i] || tokens[i].kind != TokenKind::Word) continue;
    std::optional<NamedMethod> method = proper_method(tokens, i, words);
    if (!method) method = plain_method(tokens, i, words);
    if (!method) method = instructed_method(tokens, i, words);
    if (!method) method = requested_method(tokens, i);
    if (!method) continue;
    // "rather than the prismoidal rule", "not by Simpson's rule", "instead of the usual formula".
    for (std::size_t k = i; k-- > 0 && i - k <= 3;) {
      const std::string& w = tokens[k].lower;
      if (w == "than" || w == "not" || w == "without" || w == "instead" || (w == "of" && k > 0 && tokens[k - 1].lower == "instead")) {
        method->declined = true;
      }
      if (tokens[k].kind != TokenKind::Word) break;
    }
    out.push_back(std::move(*method));
  }
  return out;
}

}  // namespace qv
