#include "reader/asked_parts.hpp"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <unordered_map>

#include "question/text_chars.hpp"
#include "qv/base/unicode.hpp"
#include "qv/question/matching.hpp"
#include "qv/question/phrases.hpp"
#include "qv/question/search_words.hpp"
#include "qv/reader/reader_word_sets.hpp"
#include "qv/reader/reading_state.hpp"
#include "qv/solver/units.hpp"
#include "reader/accounts.hpp"
#include "reader/word_accounts.hpp"

namespace qv {

namespace {

bool plain_word(const Token& t) { return t.kind == TokenKind::Word && !t.unit; }

// Words that open what is said about the thing asked, not its name.
constexpr std::string_view NAME_ENDS[] = {
    "at", "for", "in", "on", "with", "when", "if", "after", "before", "under", "below", "above", "from", "to", "by",
    "between", "within", "using", "given", "assuming", "that", "which", "where", "is", "are", "was", "were", "will",
    "would", "should", "does", "do", "did", "can", "could", "has", "have", "had", "be", "so", "as", "than", "once",
    "until", "till", "during", "over", "into", "per", "via", "while", "whether", "and", "or", "but", "please", "pls",
    "only", "then", "now", "too", "also", "here", "there", "i", "we", "you", "they", "it", "this", "these", "those",
    "the", "a", "an", "its", "their", "our", "my", "your", "must", "may", "might", "shall", "need", "needs",
    "across", "along", "through", "against", "beyond", "behind", "beneath", "around", "toward", "towards", "vs"};

// Words before a name that ask for it or say nothing of it.
constexpr std::string_view NAME_OPENERS[] = {
    "the", "a", "an", "me", "us", "what", "whats", "what's", "which", "is", "are", "was", "be", "will", "would", "of",
    "value", "values", "out", "for", "please", "pls", "also", "and", "plus", "just", "only", "then", "now", "both",
    "tell", "give", "find", "get", "show", "calculate", "compute", "determine", "estimate", "evaluate", "obtain",
    "work", "state", "confirm", "check", "solve", "need", "want", "required", "wanted", "needed", "its", "their",
    "our", "your", "my", "can", "could", "you", "i", "we", "do", "does", "know", "let", "like", "see", "get",
    "compare", "comment", "discuss", "explain", "sketch", "plot", "draw", "verify", "report", "quote", "list",
    "expected", "resulting", "new", "final", "total", "corresponding", "approximate", "actual", "exact", "overall",
    "say", "help", "roughly", "approximately", "about", "quickly", "req'd", "reqd", "rough", "ballpark",
    "getting", "expecting"};

// Words that say a name asks for the capability's answer, whatever it is.
constexpr std::string_view GENERIC_NAMES[] = {"value", "values", "answer", "answers", "result", "results", "it",
                                              "that", "this", "everything", "all", "both", "output", "outputs",
                                              "number", "numbers", "figure", "figures", "them", "one", "ones",
                                              "ok", "okay", "fine", "safe", "enough", "right", "correct", "peak",
                                              "metric", "imperial", "si", "units", "part"};

// Words that may qualify an asked name without changing what it names.
constexpr std::string_view QUALIFIERS[] = {"total", "overall", "resulting", "resultant", "final", "required",
                                           "expected", "new", "actual", "corresponding", "computed", "calculated",
                                           "estimated", "approximate", "exact", "likely", "probable", "predicted",
                                           "design", "answer", "value", "values", "my", "our", "its", "their",
                                           "theoretical", "mean", "average", "equivalent", "answer", "current", "present", "hydrograph", "ordinates",
    "added", "extra", "additional", "induced", "imposed", "further"};

// A yes-or-no question: the words of its clause are accounted for word by word.
constexpr std::string_view YES_OR_NO[] = {"is", "are", "was", "were", "will", "would", "does", "do", "did",
                                          "can", "could", "should", "has", "have", "shall", "may", "might", "must"};

// "Q", "Pa_h", "Kₐ", "σ'v", "y2": a token written as a symbol, not a word.
bool symbol_like(const Token& t) {
  if (!plain_word(t)) return false;
  const std::string plain = plain_symbol(t.text);
  const bool upper = std::any_of(plain.begin(), plain.end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; });
  const bool digit = std::any_of(plain.begin(), plain.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
  const bool greek = std::any_of(plain.begin(), plain.end(), [](char ch) { return (ch & 0x80) != 0; });
  return plain.size() <= 2 || (plain.size() <= 6 && (upper || digit || greek)) || t.text.find('_') != std::string::npos;
}

// The unit the answer's values give the output in, when the output is of
// the dimension `dim`: its kind's SI unit, or for a plain number the unit its
// meaning names ("runoff depth (mm)", "peak runoff (L/s)").
std::optional<ParsedUnit> value_unit(const Model& model, const OutputSpec& o, const Dimension& dim) {
  if (const Dimension* kind = dimensioned_kind(model.kinds, o.kind)) {
    if (!(*kind == dim)) return std::nullopt;
    const auto found = model.kinds.find(o.kind);
    const auto& si = parse_unit_cached(found->second.unit);
    return si.ok() && si.value().dim == dim ? std::optional<ParsedUnit>(si.value()) : ParsedUnit{dim, 1.0, 0.0};
  }
  const std::size_t open = o.meaning.rfind('(');
  const std::size_t close = o.meaning.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
  // "(days)" is the unit table's "day".
  std::string_view text = std::string_view(o.meaning).substr(open + 1, close - open - 1);
  if (const std::optional<std::string_view> word = unit_word(to_lower_full(text))) text = *word;
  const auto& said = parse_unit_cached(text);
  if (!said.ok() || !(said.value().dim == dim)) return std::nullopt;
  return said.value();
}

// "a power", "an area", "a flow rate": what a unit of the dimension
// measures, by the model's kinds of it; the plainest name where several
// share it (a pressure, not a stress; a speed, not a hydraulic conductivity).
std::string kind_phrase(const Model& model, const Dimension& dim) {
  static constexpr std::string_view PLAIN[] = {"length", "area", "volume", "time", "mass", "force", "pressure",
                                               "power", "energy", "flow_rate", "speed", "temperature", "angle"};
  std::string best;
  for (const auto& [name, kind] : model.kinds) {
    if (!(kind.dim == dim) || kind.difference) continue;
    const auto rank = [](const std::string& n) {
      const auto* at = std::find(std::begin(PLAIN), std::end(PLAIN), n);
      return std::pair(at - std::begin(PLAIN), n.size());
    };
    if (best.empty() || rank(name) < rank(best) || (rank(name) == rank(best) && name < best)) best = name;
  }
  if (best.empty()) return "a quantity of its kind";
  std::replace(best.begin(), best.end(), '_', ' ');
  const bool vowel = std::string_view("aeiou").find(best.front()) != std::string_view::npos;
  return (vowel ? "an " : "a ") + best;
}

// The unit as the unit parser reads it, in its plain characters: "kw" is
// "kW", "m³/s" is "m^3/s".
std::string parsed_unit_text(const std::string& text) {
  std::string plain;
  for (char32_t ch : decode_chars(text, text.size())) plain += normalize_unit_char(ch);
  if (parse_unit_cached(plain).ok()) return plain;
  if (const std::optional<std::string> cased = unit_name_in_case(to_lower_full(plain))) return *cased;
  return plain;
}

struct OutputWords {
  std::vector<WordSet> outputs;  // by output: the stems of its meaning, symbol and the model's names for it
  WordSet inputs;                // the stems of every input's meaning and symbol
  WordSet name;                  // the stems of the capability's name and keywords
  WordSet title;                 // the stems of its name alone
  const WordSet* model = nullptr;  // the stems of every capability's names, inputs and outputs
};

const OutputWords& output_words(const AuditContext& c, const ProcedureSpec& p) {
  thread_local const Model* made_for = nullptr;
  thread_local std::unordered_map<const ProcedureSpec*, OutputWords> made;
  thread_local WordSet model;
  const auto add = [](WordSet& set, std::string_view text) {
    for (const Token& t : tokenize_question(text)) {
      if (t.kind != TokenKind::Word) continue;
      set.insert(word_stem(t.word.normal));
      for (const WordForm& f : word_pieces(t)) set.insert(word_stem(f.normal));
    }
  };
  if (made_for != &c.model) {
    made.clear();
    model.clear();
    made_for = &c.model;
    for (const ProcedureSpec& q : c.model.procedures) {
      add(model, q.name);
      for (const InputSpec& i : q.inputs) add(model, i.meaning);
      for (const OutputSpec& o : q.outputs) add(model, o.meaning);
    }
  }
  auto [found, fresh] = made.try_emplace(&p);
  if (!fresh) return found->second;
  OutputWords& w = found->second;
  w.model = &model;
  for (const OutputSpec& o : p.outputs) {
    WordSet& set = w.outputs.emplace_back();
    // "passive pressure at the base (Pa)": the unit in brackets names no output.
    std::string_view meaning = o.meaning;
    if (const std::size_t open = meaning.rfind(" ("); open != std::string_view::npos && meaning.ends_with(')') &&
        parse_unit_cached(meaning.substr(open + 2, meaning.size() - open - 3)).ok()) {
      meaning = meaning.substr(0, open);
    }
    add(set, meaning);
    set.insert(to_lower_full(o.symbol));
    set.insert(to_lower_full(plain_symbol(o.symbol)));
    for (const std::string& piece : split_pieces(to_lower_full(o.symbol), '_')) set.insert(piece);
    for (const std::vector<OutputNames>* rows : {&c.question.model_words->output_names, &c.question.model_words->asked_names}) {
      for (const OutputNames& row : *rows) {
        if (row.capability != p.key || row.output != o.symbol) continue;
        for (const std::string& name : row.names) add(set, name);
      }
    }
  }
  for (const InputSpec& i : p.inputs) {
    add(w.inputs, i.meaning);
    w.inputs.insert(to_lower_full(i.symbol));
  }
  add(w.name, p.name);
  add(w.title, p.name);
  for (const std::string& k : p.keywords) add(w.name, k);
  return w;
}

class AskedParts {
 public:
  AskedParts(const AuditContext& c, const ProcedureSpec& p, const Reading& r)
      : c_(c), p_(p), r_(r), tokens_(c.question.tokens), words_(output_words(c, p)) {}

  std::vector<std::string> ungiven() {
    std::size_t from = 0;
    for (std::size_t k = 0; k <= tokens_.size(); ++k) {
      const bool ends = k == tokens_.size() || ends_sentence(tokens_, k) || (k > from && tokens_[k].after_line);
      if (!ends) continue;
      if (k > from) {
        // "Actually, skip that: just the passive thrust": the asks before it are taken back.
        if (withdraws(from, k)) {
          out_.clear();
          units_.clear();
          taken_.clear();
          named_ = false;
        }
        sentence(from, k, k < tokens_.size() && tokens_[k].text == "?");
      }
      from = k < tokens_.size() && ends_sentence(tokens_, k) ? k + 1 : k;
    }
    if (const char* debug = std::getenv("QV_ASK_DEBUG"); debug != nullptr && std::string_view(debug) == "3") {
      for (const std::string& o : out_) std::cerr << "ungiven " << p_.key << ": [" << o << "]\n";
    }
    return out_;
  }

  // A unit asked: in what it is asked, and of which result.
  struct UnitAsk {
    UnitReading unit;
    std::string span;     // the ask as written ("head loss in kPa")
    // The outputs its name names; empty for a unit asked alone or of the
    // capability's answer ("the answer in feet").
    std::vector<std::size_t> outputs;
    bool name = false;  // said after a name of what it asks for
  };
  const std::vector<UnitAsk>& units() const { return units_; }
  // The inputs asked for by their symbols, as if results.
  const std::vector<std::string>& taken() const { return taken_; }
  // Whether an ask names a result of the capability by its name or symbol.
  bool named() const { return named_; }

 private:
  const AuditContext& c_;
  const ProcedureSpec& p_;
  const Reading& r_;
  std::span<const Token> tokens_;
  const OutputWords& words_;
  std::vector<std::string> out_;
  std::vector<UnitAsk> units_;
  std::vector<std::string> taken_;
  bool named_ = false;
  bool unit_only_ = false;  // the last part read was a unit alone
  bool terse_ = false;  // names after the values a clause states, with no word that asks

  bool word_is(std::size_t k, std::span<const std::string_view> list) const {
    return k < tokens_.size() && tokens_[k].kind == TokenKind::Word && is_one_of(tokens_[k].lower, list);
  }

  // "skip that", "scratch the above", "just the X", "only the X": a
  // sentence that takes back what was asked before it.
  bool withdraws(std::size_t from, std::size_t to) const {
    const ModelWords& w = *c_.question.model_words;
    for (std::size_t k = from; k < to; ++k) {
      for (const std::string& phrase : w.withdrawn_asks) {
        if (phrase_end(tokens_, k, phrase) != k) return true;
      }
      const bool narrowing = tokens_[k].lower == "just" || ModelWords::holds(w.narrowing_words, tokens_[k].lower);
      if (narrowing && k + 1 < to && word_is(k + 1, std::array<std::string_view, 3>{"the", "its", "their"})) return true;
    }
    return false;
  }

  // "(b)", "ii)": an item's letter or roman numeral.
  bool item_mark(std::size_t k) const {
    const Token& t = tokens_[k];
    const bool mark = t.lower.find_first_not_of("ivx") == std::string::npos || (t.text.size() == 1 && t.text[0] >= 'a' && t.text[0] <= 'h');
    return mark && t.kind == TokenKind::Word && k + 1 < tokens_.size() && tokens_[k + 1].text == ")";
  }

  bool arrow(std::size_t k) const {
    return tokens_[k].text == "→" || (tokens_[k].text == ">" && k > 0 && tokens_[k - 1].text == "-" && !tokens_[k].after_space);
  }

  // "work out the following", "solve these", "answer the below": the ask
  // points at the sentences that say what is asked.
  bool points_ahead(std::size_t from, std::size_t to) const {
    static constexpr std::string_view POINTING[] = {"following", "below", "these", "this", "those", "next"};
    while (from < to && word_is(from, std::array<std::string_view, 6>{"out", "up", "me", "us", "the", "for"})) ++from;
    std::size_t end = to;
    while (end > from && tokens_[end - 1].kind == TokenKind::Punct) --end;
    return end == from + 1 && word_is(from, POINTING);
  }

  bool opener(std::size_t k) const {
    static constexpr std::string_view OPENERS[] = {"please", "pls", "plz", "can", "could", "would", "will", "you", "u",
                                                   "kindly", "i", "we", "need", "needs", "want", "wants", "to", "also",
                                                   "and", "so", "now", "then", "just", "quickly", "quick", "help",
                                                   "me", "us", "let", "know", "id", "i'd", "like", "hi", "ok", "okay",
                                                   "but", "or", "lastly", "finally", "next", "first", "again"};
    return word_is(k, OPENERS);
  }

  // "..., y_alt?", "..., T?": a symbol alone after a question's last comma;
  // "I'd like that together with the matching Manning coefficient": what
  // comes with the result. Each is asked as well.
  void also_asked(std::size_t from, std::size_t to, bool question) {
    if (question && to >= from + 3 && tokens_[to - 2].text == "," && symbol_like(tokens_[to - 1])) part(to - 1, to);
    for (std::size_t k = from; k + 2 < to; ++k) {
      if (tokens_[k].lower == "together" && tokens_[k + 1].lower == "with") parts(k + 2, to);
    }
  }

  // The asks of one sentence, [from, to); `question` when a "?" ends it.
  void sentence(std::size_t from, std::size_t to, bool question) {
    // "> What width have you gone with?": a quoted message's question is not this one's.
    if (tokens_[from].text == ">") return;
    while (from < to && tokens_[from].kind == TokenKind::Punct && tokens_[from].text != "-") ++from;
    // "(ii)", "2)", "Q3.": an item's number.
    while (from + 1 < to && (tokens_[from].kind == TokenKind::Number || tokens_[from].text == "(" ||
                             tokens_[from].text == ")" || item_mark(from))) {
      ++from;
    }
    if (from >= to) return;
    also_asked(from, to, question);
    // "Re your email: ...", "Required: Q": a heading before a colon labels what follows.
    for (std::size_t k = from + 1; k < to && k <= from + 4; ++k) {
      if (tokens_[k].text != ":" || tokens_[k - 1].kind != TokenKind::Word) continue;
      const bool asks = is_asking_at(tokens_, from) || word_is(from, std::array<std::string_view, 6>{
                                                                          "required", "wanted", "find", "need", "ask", "question"});
      // "find P: ...": the name between the word that asks and the colon; "Required: Q": after it.
      if (asks) {
        if (k > from + 1) {
          parts(from + 1, k);
        } else {
          parts(k + 1, to);
        }
        return;
      }
      from = k + 1;
      break;
    }
    std::optional<std::size_t> asking;
    std::size_t k = from;
    while (k < to && opener(k) && !is_asking_at(tokens_, k)) ++k;
    const auto asking_word = [&](std::size_t at) {
      return tokens_[at].kind == TokenKind::Word &&
             (is_asking_at(tokens_, at) ||
              word_is(at, std::array<std::string_view, 9>{"required", "wanted", "solve", "tell", "find", "show", "work", "get", "give"}));
    };
    if (k < to && asking_word(k)) asking = k;
    for (std::size_t j = from; j < to && !asking; ++j) {
      if (arrow(j)) {
        asking = j;
        continue;
      }
      // "..., what is the ...", "and how deep is it": a wh-word opening a clause.
      // "which" after a comma relates, it does not ask.
      const bool wh = word_is(j, std::array<std::string_view, 3>{"what", "whats", "how"}) || tokens_[j].lower == "what's" ||
                      (j == from && tokens_[j].lower == "which");
      const bool opens = j == from ||
                         (tokens_[j - 1].kind == TokenKind::Punct && (tokens_[j - 1].text != "-" || tokens_[j - 1].after_space)) ||
                         opener(j - 1) || word_is(j - 1, std::array<std::string_view, 2>{"me", "us"});
      if (wh && opens) asking = j;
      // "..., could you integrate the strain and give me the settlement?"
      if (j > from && asking_word(j) && word_is(j - 1, std::array<std::string_view, 2>{"and", "then"})) {
        asking = j;
      }
    }
    // "We want use the ratio 0.05": a way of working said, nothing asked.
    static constexpr std::string_view WORKING[] = {"use", "apply", "take", "adopt", "assume", "include", "ignore",
                                                   "neglect", "treat", "consider"};
    if (asking && *asking + 1 < to && is_one_of(tokens_[*asking + 1].lower, WORKING)) return;
    // "convert chezy c = 50 to manning n": what it is converted to is asked.
    if (asking && tokens_[*asking].lower == "convert") {
      for (std::size_t j = *asking + 1; j < to; ++j) {
        if (tokens_[j].lower == "to" || tokens_[j].lower == "into") {
          parts(j + 1, to);
          return;
        }
      }
    }
    if (asking) values_asked_with(*asking, to);
    if (asking && tokens_[*asking].lower == "how") {
      how(*asking, to);
      return;
    }
    if (asking && !points_ahead(*asking + 1, to)) {
      parts(*asking + 1, to);
      return;
    }
    if (asking) return;
    // "Is the flow supercritical?": a question of yes or no asks what its last word names.
    if (word_is(from, YES_OR_NO)) {
      // Only "is the flow X?" / "is it X?": a thing and what it is said to be.
      const bool copula = word_is(from, std::array<std::string_view, 4>{"is", "are", "was", "were"});
      const bool said_of = (to - from == 4 && word_is(from + 1, std::array<std::string_view, 3>{"the", "this", "that"})) ||
                           (to - from == 3 && tokens_[from + 1].lower == "it");
      if (question && copula && said_of && plain_word(tokens_[to - 1]) && !word_is(to - 1, NAME_ENDS) &&
          words_.model->contains(word_stem(tokens_[to - 1].word.normal))) {
        part(to - 1, to);
      }
      return;
    }
    // "X only.", "X please", "Discharge?", "…, Vc?": a name alone asks for it;
    // where values are said first, the names after the last of them.
    const bool closing = word_is(to - 1, std::array<std::string_view, 3>{"only", "please", "pls"});
    if (!question && !closing) return;
    std::size_t start = from;
    for (std::size_t j = from; j < to; ++j) {
      // "P=?": a letter that could be a unit is one only after a number.
      const bool unit = tokens_[j].unit && j > from && (tokens_[j - 1].kind == TokenKind::Number || tokens_[j - 1].unit);
      if (tokens_[j].kind == TokenKind::Number || tokens_[j].kind == TokenKind::List || unit) start = j + 1;
    }
    // "U% at t = 1.5 yr?", "Horizontal effective stress at 7 m?": the name
    // that opens the clause, up to the first word that says where or how.
    std::size_t rest = start;
    while (rest < to && tokens_[rest].kind == TokenKind::Punct) ++rest;
    if (start > from && rest == to) {
      std::size_t end = from;
      while (end < to && plain_word(tokens_[end]) && !word_is(end, NAME_ENDS) && end + 1 < to &&
             tokens_[end + 1].text != "=" && tokens_[end + 1].kind != TokenKind::Number) {
        ++end;
      }
      const bool named = end < to && end > from && (word_is(end, NAME_ENDS) || tokens_[end].text == "%");
      if (named) part(from, end);
    }
    if (start > from && !after_values(start, to, question)) return;
    terse_ = start > from;
    parts(start, to);
    terse_ = false;
  }

  // Whether the names after the values a sentence states, from `start` (past
  // its punctuation on return), ask: set off by a comma, a dash, a colon,
  // "and" or "plus", or listed in a question.
  bool after_values(std::size_t& start, std::size_t to, bool question) const {
    while (start < to && tokens_[start].kind == TokenKind::Punct) ++start;
    const bool parted = start > 0 && (tokens_[start - 1].text == "," || tokens_[start - 1].text == "-" ||
                                      tokens_[start - 1].text == "–" || tokens_[start - 1].text == "—" ||
                                      tokens_[start - 1].text == ":");
    return start >= to || word_is(start, std::array<std::string_view, 2>{"and", "plus"}) || parted ||
           (question && listed_asks(start, to));
  }

  // "q=12m^3/s fr and regime, y_alt?": names listed right after the values,
  // the first a result's symbol or word, each ask.
  bool listed_asks(std::size_t start, std::size_t to) const {
    if (!plain_word(tokens_[start])) return false;
    const bool result = symbol_like(tokens_[start]) ||
                        std::any_of(words_.outputs.begin(), words_.outputs.end(), [&](const WordSet& o) { return in_set(start, o); });
    if (!result) return false;
    for (std::size_t k = start + 1; k < to; ++k) {
      if (separator(k, to)) return true;
    }
    return false;
  }

  bool separator(std::size_t k, std::size_t to) const {
    const Token& t = tokens_[k];
    // "Pa,h", "P_a,h": a subscript after a comma, written without blanks.
    if (t.text == "," && !t.after_space && k + 1 < to && !tokens_[k + 1].after_space &&
        char_count(tokens_[k + 1].text) == 1 && tokens_[k + 1].kind == TokenKind::Word) {
      return false;
    }
    return t.text == "," || t.text == "&" || t.text == "+" || t.lower == "and" || t.lower == "plus" ||
           (t.lower == "as" && k + 2 < to && tokens_[k + 1].lower == "well" && tokens_[k + 2].lower == "as");
  }

  // "How likely is a 100-year design to be exceeded?", "the discharge at a
  // depth of 2 m": a value said in the ask is one it is asked with, which an
  // input must hold.
  void values_asked_with(std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) {
      const Token& t = tokens_[k];
      if (t.kind != TokenKind::Number || t.unit || (k < c_.question.labels.size() && c_.question.labels[k])) continue;
      // "a 100-year design": a return period read with its years, which no input may hold.
      const bool years = k + 2 < tokens_.size() && tokens_[k + 1].text == "-" &&
                         (tokens_[k + 2].lower == "year" || tokens_[k + 2].lower == "yr");
      // "1+420": the chainage's numbers after the first are the same value's.
      const bool read = (k < r_.claimed.size() && r_.claimed[k] && !years) ||
                        std::any_of(r_.sources.begin(), r_.sources.end(),
                                    [&](const NumberSource& s) { return s.token <= k && k < std::max(s.end, s.token + 1); }) ||
                        (k >= 2 && tokens_[k - 1].text == "+" && !tokens_[k - 1].after_space &&
                         tokens_[k - 2].kind == TokenKind::Number);
      const bool held = read || std::any_of(r_.inputs.begin(), r_.inputs.end(), [&](const auto& input) {
        return holds_number(input.second, t.text, t.number);
      });
      if (held) continue;
      std::size_t end = k + 1;
      while (end < to && (tokens_[end].unit || tokens_[end].text == "-" || (end > k + 1 && tokens_[end - 1].text == "-"))) ++end;
      out_.push_back(written_span(tokens_, k, end));
    }
  }

  // The parts of an ask, [from, to): a name, and another after "and", "&",
  // "plus" or a comma right after it; past words that say more of the first
  // ("the discharge at a depth of 2 m and ..."), only one opened by "the" or
  // a word that asks.
  void parts(std::size_t from, std::size_t to) {
    std::size_t k = from;
    while (k < to) {
      const std::size_t end = part(k, to);
      bool next = false;
      // "the area between the chain line and the hedge": that "and" joins what "between" takes.
      bool between = false;
      for (k = end; k < to && !next; ++k) {
        if (tokens_[k].lower == "between") between = true;
        if (!separator(k, to)) continue;
        if (between && tokens_[k].lower == "and") {
          between = false;
          continue;
        }
        std::size_t j = k + (tokens_[k].lower == "as" ? 3 : 1);
        while (j < to && (tokens_[j].text == "," || tokens_[j].lower == "and" || tokens_[j].lower == "also")) ++j;
        // "..., to compare with the 100 mm allowed": what it is for, no ask.
        // "the time, in days, required for ...": what follows a unit set
        // off by commas says more of the first.
        const bool opens = (k == end && !unit_only_) || word_is(j, std::array<std::string_view, 8>{"the", "its", "their", "what", "how",
                                                                                  "which", "whats", "also"});
        next = j < to && opens && tokens_[j].lower != "to";
        if (next) k = j - 1;
      }
      if (!next) return;
    }
  }

  // One asked part from `from`: the name it asks for; the token after it.
  std::size_t part(std::size_t from, std::size_t to) {
    std::size_t k = from;
    while (k < to && (tokens_[k].kind == TokenKind::Punct || (word_is(k, NAME_OPENERS) && !lone_letter(k, to)) ||
                      item_mark(k))) {
      ++k;
    }
    unit_only_ = false;
    if (k < to) {
      if (const std::optional<std::size_t> end = unit_alone(k, to)) {
        unit_only_ = true;
        return *end;
      }
    }
    if (k >= to || !plain_word(tokens_[k])) return k;
    // "We want no more than a 10% chance": a limit set, nothing named.
    if (tokens_[k].lower == "no" || tokens_[k].lower == "not") return to;
    // "... and how much power is dissipated?": a kind asked in its own frame.
    if (tokens_[k].lower == "how") {
      how(k, to);
      return to;
    }
    // "b = 3 m", "given Q = 5": a value said, not asked.
    if (k + 1 < to && (tokens_[k + 1].text == "=" || tokens_[k + 1].text == ":") && k + 2 < to && tokens_[k + 2].text != "?") {
      return k + 1;
    }
    std::vector<std::size_t> name;
    std::size_t of = 0;
    for (; k < to; ++k) {
      const Token& t = tokens_[k];
      if (t.text == "(" ) {
        while (k < to && tokens_[k].text != ")") ++k;
        continue;
      }
      if (t.text == "-" || t.text == "'") continue;
      // "sub- or supercritical": a prefix the next word completes.
      if (k + 2 < to && tokens_[k + 1].text == "-" && (tokens_[k + 2].lower == "or" || tokens_[k + 2].lower == "and")) {
        k += 2;
        continue;
      }
      if (!plain_word(t) || (word_is(k, NAME_ENDS) && !(name.empty() && lone_letter(k, to)))) break;
      // "thrust kN/m": the unit it is asked in ends the name.
      if (!name.empty() && t.text.size() > 1 && parse_unit_cached(t.text).ok() && !in_set(k, words_.name)) break;
      if (t.lower == "of") {
        if (of == 0) of = name.size();
        continue;
      }
      name.push_back(k);
      if (name.size() == 8) break;
    }
    // "... in m³/s": the unit asked, of the kind of an output.
    if (name.empty()) return k;
    // "..., hyd radius 1.2 m": a name and its value said, not asked.
    // "P=?": an "=" that nothing follows asks.
    if (k < to && (tokens_[k].kind == TokenKind::Number || (tokens_[k].text == "=" && k + 1 < to))) return k;
    // "..., FS = 3, general shear?": after the values, words of neither a
    // result nor an input say how the thing is, and ask nothing.
    if (terse_ && std::none_of(name.begin(), name.end(), [&](std::size_t j) {
          return in_set(j, words_.inputs) || symbol_like(tokens_[j]) ||
                 std::any_of(words_.outputs.begin(), words_.outputs.end(), [&](const WordSet& o) { return in_set(j, o); });
        })) {
      return k;
    }
    // "run 2 only", "trial 2": a case picked, no result named.
    if (ModelWords::holds(c_.question.model_words->case_nouns, tokens_[name.front()].word.normal)) return k;
    const std::size_t taken = taken_.size();
    const std::optional<std::vector<std::size_t>> outputs = named_outputs(name, of);
    if (const char* debug = std::getenv("QV_ASK_DEBUG"); debug != nullptr && std::string_view(debug) == "3") {
      std::cerr << "asked " << p_.key << ": [" << written_span(tokens_, name.front(), name.back() + 1) << "] "
                << (outputs ? "given" : "NOT given") << "\n";
    }
    // "head loss in feet", "power loss in hp": the unit the result is asked in.
    std::optional<UnitReading> unit;
    if (k + 1 < to && tokens_[k].lower == "in" && tokens_[k + 1].kind == TokenKind::Word) unit = stated_unit(tokens_, k);
    if (outputs) {
      if (!outputs->empty()) named_ = true;
      if (unit) unit_asked(*unit, name.front(), k + 1, *outputs, true);
    } else if (taken == taken_.size()) {
      // A name no result has, asked in a unit no result is of: the unit says
      // what the calculation does not give.
      if (unit && !of_any_output(unit->parsed)) {
        unit_asked(*unit, name.front(), k + 1, {}, true);
      } else {
        std::string written = written_span(tokens_, name.front(), name.back() + 1);
        if (std::find(out_.begin(), out_.end(), written) == out_.end()) out_.push_back(std::move(written));
      }
    }
    return k;
  }

  // Whether the word is one of the set, in any of its forms, pieces or
  // the model's words it stands for, or misspelt.
  bool in_set(std::size_t k, const WordSet& set) const {
    const Token& t = tokens_[k];
    const std::string stem = word_stem(t.word.normal);
    if (set.contains(stem) || set.contains(word_stem(t.lower))) return true;
    if (std::any_of(t.also.begin(), t.also.end(), [&](const std::string& w) { return set.contains(word_stem(w)); })) {
      return true;
    }
    const std::span<const WordForm> pieces = word_pieces(t);
    if (pieces.size() > 1 && std::all_of(pieces.begin(), pieces.end(), [&](const WordForm& f) {
          return f.normal.empty() || set.contains(word_stem(f.normal)) || words_.name.contains(word_stem(f.normal));
        })) {
      return true;
    }
    return stem.size() >= 6 && std::any_of(set.begin(), set.end(), [&](const std::string& w) { return one_edit_apart(stem, w); });
  }

  bool qualifier(std::size_t k) const {
    return is_one_of(tokens_[k].lower, QUALIFIERS) || is_stop_word(tokens_[k].word.bare) || in_set(k, words_.name);
  }

  bool same_symbol(const Token& t, const std::string& own) const {
    if (symbol_matches(t.text, own)) return true;
    // "Q100" of "Q_T": the output's letter and the value of its subscript's input.
    const std::size_t cut = own.find('_');
    if (cut != std::string::npos && t.text.size() > cut && t.text.compare(0, cut, own, 0, cut) == 0 &&
        digits_only(std::string_view(t.text).substr(cut))) {
      const std::string subscript = own.substr(cut + 1);
      return std::any_of(p_.inputs.begin(), p_.inputs.end(), [&](const InputSpec& i) { return i.symbol == subscript; });
    }
    return false;
  }

  // The outputs the name asks for: an output by its symbol; or by its
  // words, the last word before an "of" that is one of an output's, the
  // words before it the output's, its thing's or qualifiers, and no word
  // after it naming another thing of the model. None when the reading gives
  // no such result; empty for a name of the capability's answer ("the
  // value", "Green-Ampt?"). An input asked by its symbol is taken.
  std::optional<std::vector<std::size_t>> named_outputs(const std::vector<std::size_t>& name, std::size_t of) {
    // "the value", "the client's figure": no name of a quantity.
    if (std::all_of(name.begin(), name.end(), [&](std::size_t k) {
          return is_one_of(tokens_[k].lower, GENERIC_NAMES) || !words_.model->contains(word_stem(tokens_[k].word.normal));
        }) &&
        std::any_of(name.begin(), name.end(), [&](std::size_t k) { return is_one_of(tokens_[k].lower, GENERIC_NAMES); })) {
      return std::vector<std::size_t>{};
    }
    if (name.size() == 1 && symbol_like(tokens_[name.front()])) {
      const Token& t = tokens_[name.front()];
      for (std::size_t o = 0; o < p_.outputs.size(); ++o) {
        if (same_symbol(t, p_.outputs[o].symbol)) return std::vector<std::size_t>{o};
      }
      // An input's symbol asks for what the capability takes: as written, or
      // a letter alone in either case ("I" of "i"); "y_alt" is no "y".
      const auto input = std::find_if(p_.inputs.begin(), p_.inputs.end(), [&](const InputSpec& i) {
        return t.text == i.symbol || plain_symbol(t.text) == plain_symbol(i.symbol) ||
               (t.text.size() == 1 && to_lower_full(i.symbol) == t.lower);
      });
      if (input != p_.inputs.end()) {
        if (std::find(taken_.begin(), taken_.end(), input->symbol) == taken_.end()) taken_.push_back(input->symbol);
        return std::nullopt;
      }
      if (std::any_of(p_.inputs.begin(), p_.inputs.end(), [&](const InputSpec& i) { return same_symbol(t, i.symbol); })) {
        return std::nullopt;
      }
    }
    const std::size_t stop = of > 0 ? of : name.size();
    std::vector<std::size_t> named;
    for (std::size_t o = 0; o < words_.outputs.size(); ++o) {
      const WordSet& output = words_.outputs[o];
      std::size_t head = stop;
      for (std::size_t j = stop; j-- > 0;) {
        if (in_set(name[j], output)) {
          head = j;
          break;
        }
      }
      if (head == stop) continue;
      // "cut volume", "added vertical stress": a word the model does not know
      // qualifies; one it knows ("critical velocity") names another quantity.
      const bool before = std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(head), [&](std::size_t k) {
        return in_set(k, output) || qualifier(k) || !words_.model->contains(word_stem(tokens_[k].word.normal));
      });
      // "RL of B", "RL of peg C": a point's name after "of".
      const bool after = std::all_of(name.begin() + static_cast<std::ptrdiff_t>(head) + 1, name.end(), [&](std::size_t k) {
        const bool label = tokens_[k].text.size() <= 2 && std::isupper(static_cast<unsigned char>(tokens_[k].text[0]));
        return in_set(k, output) || qualifier(k) || !words_.model->contains(word_stem(tokens_[k].word.normal)) ||
               (label && of > 0 && k >= name[of - 1]);
      });
      if (before && after) named.push_back(o);
    }
    // "Green-Ampt?", "Thiessen mean rainfall": the capability's own name
    // asks for its answer; a letter alone ("I") is a symbol, no word of it.
    const bool letter = name.size() == 1 && char_count(tokens_[name.front()].text) == 1;
    if (named.empty() && !letter && std::all_of(name.begin(), name.end(), [&](std::size_t k) {
          return in_set(k, words_.title) || is_one_of(tokens_[k].lower, QUALIFIERS) || is_stop_word(tokens_[k].word.bare);
        })) {
      return named;
    }
    if (named.empty()) return std::nullopt;
    return named;
  }

  // "how deep", "how much water", "how long until", "how many trips": a kind
  // asked, from the model's table of them, or a name after "how much/many".
  void how(std::size_t at, std::size_t to) {
    std::size_t end = at + 1;
    const AskedKind* best = nullptr;
    std::size_t best_end = at;
    for (const AskedKind& row : c_.question.model_words->asked_kinds) {
      for (const std::string& phrase : row.asking) {
        const std::size_t said = phrase_end(tokens_, at, phrase);
        if (said == at || said <= best_end) continue;
        const bool verb = row.verbs.empty() || std::any_of(tokens_.begin() + static_cast<std::ptrdiff_t>(said),
                                                           tokens_.begin() + static_cast<std::ptrdiff_t>(std::min(to, said + 5)),
                                                           [&](const Token& t) { return ModelWords::holds(row.verbs, t.lower); });
        if (!verb) continue;
        best = &row;
        best_end = said;
      }
    }
    end = std::max(end, best_end);
    const bool much = at + 1 < to && (tokens_[at + 1].lower == "much" || tokens_[at + 1].lower == "many");
    // "how many kW", "how much settlement", "how many truck trips": a unit,
    // or the name after it, past a count.
    if (much && (best == nullptr || (best->verbs.empty() && best_end == at + 2))) {
      if (at + 2 < to && tokens_[at + 2].kind != TokenKind::Number) {
        if (const std::optional<UnitReading> unit = stated_unit(tokens_, at + 1)) {
          unit_asked(*unit, at, at + 2);
          return;
        }
        if (const auto& unit = parse_unit_cached(tokens_[at + 2].text); unit.ok() && tokens_[at + 2].text.size() > 1) {
          unit_asked(UnitReading{tokens_[at + 2].text, 1, unit.value()}, at, at + 2);
          return;
        }
      }
      std::size_t k = at + 2;
      while (k < to && (tokens_[k].kind == TokenKind::Number || tokens_[k].unit || tokens_[k].text == "-")) ++k;
      // "how much land (m²)": the unit in brackets after the name says what is asked.
      if (k + 3 < to && tokens_[k + 1].text == "(") {
        const std::optional<UnitReading> unit = stated_unit(tokens_, k + 1);
        if (unit && k + 2 + unit->count < to && tokens_[k + 2 + unit->count].text == ")") {
          unit_asked(*unit, at, k + 2);
          return;
        }
      }
      if (k < to && plain_word(tokens_[k]) && !word_is(k, NAME_ENDS)) {
        parts(k, to);
        return;
      }
    }
    // "how big that flood is in m³/s": a unit asked at the clause's end.
    for (std::size_t j = at + 1; j + 1 < to; ++j) {
      if (tokens_[j].lower != "in" || tokens_[j + 1].kind != TokenKind::Word) continue;
      if (const std::optional<UnitReading> unit = stated_unit(tokens_, j); unit && j + 1 + unit->count >= to) {
        unit_asked(*unit, at, j + 1);
        return;
      }
    }
    if (best == nullptr) {
      // "how rough", "how safe": a quality named by an output's word of its stem.
      if (at + 1 >= to || !plain_word(tokens_[at + 1]) || much || word_is(at + 1, NAME_ENDS)) return;
      const std::string stem = word_stem(tokens_[at + 1].word.normal);
      if (stem.size() < 4) return;
      const bool said = std::any_of(words_.outputs.begin(), words_.outputs.end(), [&](const WordSet& output) {
        return std::any_of(output.begin(), output.end(), [&](const std::string& w) { return w.starts_with(stem); });
      });
      if (!said) out_.push_back(written_span(tokens_, at, at + 2));
      return;
    }
    const bool measure = best->kinds.size() == 1 && best->kinds.front() == "length" && !best->means.empty();
    const bool given = std::any_of(p_.outputs.begin(), p_.outputs.end(), [&](const OutputSpec& o) {
      if (!ModelWords::holds(best->kinds, o.kind)) return false;
      if (!measure) return true;
      const std::string meaning = to_lower_full(o.meaning);
      return std::any_of(best->means.begin(), best->means.end(),
                         [&](const std::string& m) { return meaning.find(m) != std::string::npos; });
    });
    if (!given) out_.push_back(written_span(tokens_, at, end));
  }

  // A unit asked, its tokens from `unit_at`, in an ask from `at`; of the
  // outputs its name names, or alone.
  void unit_asked(const UnitReading& unit, std::size_t at, std::size_t unit_at, std::vector<std::size_t> outputs = {},
                  bool name = false) {
    const std::size_t end = std::min(unit_at + std::max<std::size_t>(unit.count, 1), tokens_.size());
    units_.push_back({unit, written_span(tokens_, at, end), std::move(outputs), name});
  }

  bool of_any_output(const ParsedUnit& unit) const {
    return std::any_of(p_.outputs.begin(), p_.outputs.end(),
                       [&](const OutputSpec& o) { return value_unit(c_.model, o, unit.dim).has_value(); });
  }

  // "What is I?", "-> i?", "A = ?": a letter standing alone where a name
  // stands is a symbol, not the pronoun or the article; "Wanted: i." marks
  // an item.
  bool lone_letter(std::size_t k, std::size_t to) const {
    if (tokens_[k].text.size() != 1 || tokens_[k].kind != TokenKind::Word) return false;
    if (k + 1 >= tokens_.size()) return true;
    const std::string& next = tokens_[k + 1].text;
    return next == "=" || next == "," || next == "?" || (k + 1 < to && separator(k + 1, to));
  }

  // Whether the token writes a symbol of any capability of the model.
  bool model_symbol(const Token& t) const {
    return std::any_of(c_.model.procedures.begin(), c_.model.procedures.end(), [&](const ProcedureSpec& q) {
      return std::any_of(q.outputs.begin(), q.outputs.end(), [&](const OutputSpec& o) { return symbol_matches(t.text, o.symbol); }) ||
             std::any_of(q.inputs.begin(), q.inputs.end(), [&](const InputSpec& i) { return symbol_matches(t.text, i.symbol); });
    });
  }

  // "..., in feet?", "-> hp?", "in cfs and m/s": a unit asked alone, which
  // ends its part; the token after it. A symbol of the model ("-> Pa?",
  // "-> T?") is asked as the symbol, and a letter is a unit only after "in".
  std::optional<std::size_t> unit_alone(std::size_t k, std::size_t to) {
    const bool in = tokens_[k].lower == "in";
    const std::size_t at = in ? k + 1 : k;
    if (at >= to || at == 0 || tokens_[at].kind != TokenKind::Word) return std::nullopt;
    if (!in && (char_count(tokens_[at].text) < 2 || model_symbol(tokens_[at]))) return std::nullopt;
    // "MH13", "P2": a letter with digits glued names a thing, whatever a
    // unit parser makes of it; a power is written "m^3" or after "in".
    const std::string& text = tokens_[at].text;
    for (std::size_t i = 1; !in && i < text.size(); ++i) {
      if (std::isdigit(static_cast<unsigned char>(text[i])) != 0 && std::isalpha(static_cast<unsigned char>(text[i - 1])) != 0) {
        return std::nullopt;
      }
    }
    const std::optional<UnitReading> unit = stated_unit(tokens_, at - 1);
    if (!unit) return std::nullopt;
    const std::size_t end = at + unit->count;
    if (end < to && tokens_[end].kind != TokenKind::Punct && !separator(end, to)) return std::nullopt;
    unit_asked(*unit, k, at);
    return end;
  }
};

}  // namespace

std::vector<std::string> ungiven_asks(const AuditContext& c, const ProcedureSpec& p, const Reading& r) {
  return AskedParts(c, p, r).ungiven();
}

namespace {

// The result a unit is asked of and the answer gives in it; a doubt when
// none is of its kind. A unit asked alone picks the one result of its kind
// when no ask names a result.
AskedUnit unit_result(const AuditContext& c, const ProcedureSpec& p, const AskedParts::UnitAsk& u, bool named,
                      Reading& r) {
  const ParsedUnit& unit = u.unit.parsed;
  AskedUnit asked{.unit = parsed_unit_text(u.unit.unit_text), .factor = unit.factor, .offset = unit.offset};
  std::vector<std::size_t> candidates = u.outputs;
  if (candidates.empty()) {
    for (std::size_t o = 0; o < p.outputs.size(); ++o) candidates.push_back(o);
  }
  std::vector<std::size_t> fitting;
  std::optional<std::size_t> target;
  for (std::size_t o : candidates) {
    if (value_unit(c.model, p.outputs[o], unit.dim)) fitting.push_back(o);
    if (r.target && p.outputs[o].symbol == *r.target) target = o;
  }
  // "settlement (m)" beside "settlement (mm)": the one given in the unit itself.
  std::vector<std::size_t> in_unit;
  for (std::size_t o : fitting) {
    const ParsedUnit own = *value_unit(c.model, p.outputs[o], unit.dim);
    if (own.factor == unit.factor && own.offset == unit.offset) in_unit.push_back(o);
  }
  if (fitting.size() > 1 && in_unit.size() == 1) fitting = in_unit;
  // "tc in min?": the result the reading asks for in that very unit.
  std::optional<std::size_t> exact;
  for (std::size_t o = 0; o < p.outputs.size() && r.target; ++o) {
    const std::optional<ParsedUnit> own = p.outputs[o].symbol == *r.target ? value_unit(c.model, p.outputs[o], unit.dim) : std::nullopt;
    if (own && own->factor == unit.factor && own->offset == unit.offset) exact = o;
  }
  std::optional<std::size_t> chosen;
  if (target && std::find(fitting.begin(), fitting.end(), *target) != fitting.end()) {
    chosen = target;
  } else if (exact) {
    chosen = exact;
  } else if (!u.outputs.empty()) {
    // "head loss in kPa": the result named is not of the unit's kind.
    if (!fitting.empty()) chosen = fitting.front();
    if (fitting.empty()) {
      asked.symbol = p.outputs[target.value_or(u.outputs.front())].symbol;
      add_doubt(r, {.kind = DoubtKind::UnitNotOfResult, .words = u.span, .other = kind_phrase(c.model, unit.dim)});
    }
  } else if (fitting.size() == 1) {
    chosen = fitting.front();
    // "-> hp?": the unit alone asks for the result of its kind.
    if (!named) r.target = p.outputs[*chosen].symbol;
  } else if (fitting.empty()) {
    // "power loss in hp" of a capability that gives no power: the whole ask is quoted.
    if (u.name && target) asked.symbol = p.outputs[*target].symbol;
    add_doubt(r, {.kind = DoubtKind::UnitNotGiven, .words = u.span, .other = kind_phrase(c.model, unit.dim)});
  } else {
    add_doubt(r, {.kind = DoubtKind::NoResultNamed});
  }
  if (chosen) {
    const ParsedUnit own = *value_unit(c.model, p.outputs[*chosen], unit.dim);
    asked.symbol = p.outputs[*chosen].symbol;
    asked.of_kind = true;
    asked.value_factor = own.factor;
    asked.value_offset = own.offset;
  }
  return asked;
}

}  // namespace

void check_asks(const AuditContext& c, const ProcedureSpec& p, Reading& r) {
  AskedParts parts(c, p, r);
  if (const std::vector<std::string> asked = parts.ungiven(); !asked.empty()) {
    add_doubt(r, {.kind = DoubtKind::AskedNotWord, .words = asked.front()});
  }
  for (const std::string& symbol : parts.taken()) add_doubt(r, {.kind = DoubtKind::AskedInput, .input = symbol});
  // The unit the answer shows: the one asked of the result asked, else the first.
  for (const AskedParts::UnitAsk& u : parts.units()) {
    AskedUnit asked = unit_result(c, p, u, parts.named(), r);
    const bool of_target = asked.symbol && asked.symbol == r.target;
    if (!r.asked_unit || (of_target && r.asked_unit->symbol != r.target)) r.asked_unit = std::move(asked);
  }
}

}  // namespace qv
