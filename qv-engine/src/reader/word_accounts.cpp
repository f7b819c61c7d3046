#include "reader/word_accounts.hpp"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <unordered_map>

#include "qv/question/lexicon.hpp"
#include "qv/question/matching.hpp"
#include "qv/question/phrases.hpp"
#include "qv/question/search_words.hpp"
#include "qv/question/written_numbers.hpp"
#include "qv/reader/ask.hpp"
#include "qv/reader/reader_word_sets.hpp"
#include "qv/solver/units.hpp"
#include "reader/accounts.hpp"

namespace qv {

namespace {

// The closed list of grammar words: they hold a sentence together and name
// nothing a calculation takes or gives.
constexpr std::string_view GRAMMAR[] = {
    // determiners and pronouns
    "a", "an", "the", "this", "that", "these", "those", "each", "every", "either", "neither", "both", "all", "any",
    "some", "another", "other", "others", "such", "same", "own", "which", "what", "whatever", "whose", "i", "me", "my",
    "mine", "we", "us", "our", "ours", "you", "your", "yours", "he", "him", "his", "she", "her", "hers", "it", "its",
    "they", "them", "their", "theirs", "one", "ones", "myself", "ourselves", "yourself", "itself", "themselves",
    "someone", "anyone", "something", "anything", "everything", "nothing", "much", "many", "more", "most", "less",
    "least", "few", "several", "enough", "lot", "lots", "bit",
    // prepositions and conjunctions
    "of", "in", "on", "at", "to", "for", "from", "by", "with", "without", "into", "onto", "over", "under", "above",
    "below", "between", "among", "through", "across", "along", "around", "about", "after", "before", "behind",
    "beside", "besides", "beyond", "during", "except", "inside", "outside", "near", "off", "out", "up", "down",
    "per", "since", "till", "until", "upon", "via", "within", "against", "toward", "towards", "throughout",
    "underneath", "beneath", "like", "than", "as", "and", "or", "but", "nor", "so", "yet", "if", "then", "else",
    "because", "while", "whereas", "whether", "although", "though", "unless", "once", "also", "plus", "x",
    // verbs that only link or help
    "be", "am", "is", "are", "was", "were", "been", "being", "do", "does", "did", "done", "doing", "have", "has",
    "had", "having", "can", "could", "may", "might", "must", "shall", "should", "will", "would", "get", "got",
    "gets", "getting", "let", "lets", "make", "makes", "made", "take", "takes", "taken", "took", "taking", "use",
    "used", "uses", "using", "go", "goes", "going", "went", "come", "comes", "came",
    // written short with an apostrophe
    "whats", "thats", "im", "ive", "id", "youre", "youve", "weve", "were", "theyre", "dont", "doesnt", "didnt",
    "cant", "wont", "isnt", "arent", "wasnt", "werent", "hasnt", "havent", "shouldnt", "couldnt", "wouldnt",
    "heres", "theres", "whos", "ill", "well", "itll", "hes", "shes", "theyll", "theyd", "wed", "youll", "youd",
    "itd", "thatll", "whatll", "theyve", "weve", "lets",
    // asking and answering
    "how", "when", "where", "why", "who", "whom", "please", "pls", "plz", "kindly", "thanks", "thank", "thx",
    "yes", "no", "not", "ok", "okay", "find", "calculate", "compute", "determine", "evaluate", "estimate", "work",
    "tell", "give", "given", "show", "obtain", "state", "need", "needed", "want", "wanted", "required", "require",
    "know", "check", "confirm", "solve", "what's", "answer", "result", "value", "values",
    // degree, time and place of the sentence itself
    "very", "too", "quite", "rather", "just", "only", "even", "still", "already", "again", "here", "there", "now",
    "thus", "hence", "therefore", "also", "instead", "first", "then", "next", "last", "both", "each", "respectively",
    "approximately", "exactly", "roughly", "about"};

bool grammar_text(std::string_view w) {
  static const std::unordered_set<std::string_view> table(std::begin(GRAMMAR), std::end(GRAMMAR));
  return table.contains(w) || is_stop_word(w) || number_word_value(w) > 0 || ordinal_word(w) > 0;
}

bool grammar_word(const Token& t) { return grammar_text(t.word.bare) || grammar_text(t.lower); }

bool capitalised_word(const Token& t) {
  return t.kind == TokenKind::Word && !t.text.empty() && t.text[0] >= 'A' && t.text[0] <= 'Z';
}

bool has_digit(const Token& t) {
  return std::any_of(t.text.begin(), t.text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// The model a per-thread cache was made for, known by its address and its
// capabilities' keys, so that a model made later at the same address (a
// test's) is not taken for it.
struct ModelMark {
  const Model* at = nullptr;
  const ProcedureSpec* procedures = nullptr;
  std::vector<std::string> keys;

  bool renew(const Model& model) {
    // The same vector of capabilities with the same ends is the same model;
    // comparing every key on each call would cost more than the cache saves.
    const bool same = at == &model && procedures == model.procedures.data() && keys.size() == model.procedures.size() &&
                      (keys.empty() || (keys.front() == model.procedures.front().key && keys.back() == model.procedures.back().key));
    if (same) return false;
    procedures = model.procedures.data();
    at = &model;
    keys.clear();
    for (const ProcedureSpec& p : model.procedures) keys.push_back(p.key);
    return true;
  }
};

void add_stems(WordSet& set, const std::vector<std::string>& words) {
  for (const std::string& w : words) set.insert(word_stem(w));
}

// The words of a text, each piece of a word too, by their stems; grammar
// words name nothing ("same" would stand for "Sam").
void add_text_stems(WordSet& set, std::string_view text) {
  for (const Token& t : tokenize_question(text)) {
    if (t.kind != TokenKind::Word || grammar_word(t)) continue;
    set.insert(word_stem(t.word.normal));
    set.insert(word_stem(t.lower));
    for (const WordForm& f : word_pieces(t)) set.insert(word_stem(f.normal));
  }
}

// An assumption's clauses, without those that say what the capability
// leaves out ("no capillary rise", "tension zone ignored"): their words are
// what it does not do.
void add_assumption_stems(WordSet& set, std::string_view assumption) {
  std::string clause;
  const auto flush = [&] {
    const std::vector<Token> tokens = tokenize_question(clause);
    static constexpr std::string_view LEAVING_OUT[] = {"no", "not", "without", "ignored", "neglected", "excluded"};
    const bool leaves_out = std::any_of(tokens.begin(), tokens.end(), [](const Token& t) {
      return is_one_of(t.lower, LEAVING_OUT);
    });
    if (!leaves_out) add_text_stems(set, clause);
    clause.clear();
  };
  for (const char ch : assumption) {
    if (ch == ',' || ch == '(' || ch == ')' || ch == ':' || ch == ';') {
      flush();
    } else {
      clause += ch;
    }
  }
  flush();
}

bool everywhere(const WordRoles& row) { return row.topics.empty() && row.capabilities.empty(); }

// The words with a role in every reading: the model's words of the story
// around a question (people, documents, times, revisions) and its
// everywhere roles.
WordSet story_stems(const ModelWords& w) {
  WordSet set;
  for (const WordRoles& row : w.word_roles) {
    if (everywhere(row)) add_stems(set, row.words);
  }
  for (const std::vector<std::string>* list :
       {&w.context_words, &w.linking_words, &w.months, &w.day_names, &w.when_words,
        &w.clock_events, &w.days_from_now, &w.year_words, &w.making_words, &w.revising_words, &w.withdrawing_words,
        &w.revising_signals, &w.entry_revising_words, &w.correction_openers, &w.case_nouns,
        &w.part_heads, &w.load_nouns, &w.place_nouns, &w.greeting_words, &w.place_words, &w.checking_words,
        &w.reporting_words, &w.abbreviations, &w.sample_nouns, &w.range_picks, &w.range_openers, &w.materials,
        &w.watercourses, &w.sized_things}) {
    for (const std::string& phrase : *list) add_text_stems(set, phrase);
  }
  return set;
}

// The words of one capability: its texts, the model's words for it and its
// topic, and its symbols; with `described`, also the words the model gives it
// that describe what it computes and change nothing.
WordSet capability_stems(const AuditContext& c, const ProcedureSpec& p, bool described = true) {
  WordSet set;
  const std::shared_ptr<const ProcedureWords> own = procedure_words_of(c.question, p);
  for (const WordSet* words : {&own->all, &own->about}) {
    for (const std::string& w : *words) {
      if (!grammar_text(w)) set.insert(word_stem(w));
    }
  }
  add_text_stems(set, p.name);
  add_text_stems(set, p.method);
  add_text_stems(set, p.topic);
  for (const std::string& k : p.keywords) add_text_stems(set, k);
  for (const std::string& a : p.assumptions) add_assumption_stems(set, a);
  for (const InputSpec& i : p.inputs) {
    add_text_stems(set, i.meaning);
    // A one-letter symbol ("m", "b") is the capability's only as written.
    if (i.symbol.size() > 1) set.insert(word_stem(to_lower_full(i.symbol)));
    for (const std::string& choice : i.choices) add_text_stems(set, choice);
  }
  for (const OutputSpec& o : p.outputs) {
    add_text_stems(set, o.meaning);
    if (o.symbol.size() > 1) set.insert(word_stem(to_lower_full(o.symbol)));
  }
  const ModelWords& w = *c.question.model_words;
  for (const std::vector<MethodWords>* rows : {&w.methods, &w.own_words, &w.own_parts, &w.read_for}) {
    for (const MethodWords& m : *rows) {
      if (!ModelWords::holds(m.capabilities, p.key)) continue;
      for (const std::string& name : m.names) add_text_stems(set, name);
    }
  }
  for (const std::vector<OutputNames>* rows : {&w.output_names, &w.asked_names}) {
    for (const OutputNames& row : *rows) {
      if (row.capability != p.key) continue;
      for (const std::string& name : row.names) add_text_stems(set, name);
    }
  }
  for (const WordRoles& row : w.word_roles) {
    const bool topic = ModelWords::holds(row.topics, p.topic);
    if (topic || (described && ModelWords::holds(row.capabilities, p.key))) add_stems(set, row.words);
  }
  return set;
}

struct RoleSets {
  WordSet story;
  WordSet any_capability;  // a word of some capability, the story's left out
  WordSet capability_said;  // a word of some capability's own texts
  WordSet capability_named;  // a word that names something of some capability
  std::unordered_map<const ProcedureSpec*, WordSet> own;
  std::unordered_map<const ProcedureSpec*, WordSet> ways;  // the words of its own ways of working
  std::unordered_map<const ProcedureSpec*, WordSet> texts;  // the words of its own texts
};

RoleSets& role_sets(const AuditContext& c) {
  thread_local ModelMark made_for;
  thread_local RoleSets sets;
  if (made_for.renew(c.model)) {
    sets = {};
    sets.story = story_stems(*c.question.model_words);
    for (const ProcedureSpec& p : c.model.procedures) {
      for (const std::string& w : capability_stems(c, p)) {
        if (!sets.story.contains(w)) sets.any_capability.insert(w);
      }
      for (const std::string& w : capability_stems(c, p, false)) sets.capability_named.insert(w);
      const std::shared_ptr<const ProcedureWords> own = procedure_words_of(c.question, p);
      for (const std::string& w : own->all) {
        if (grammar_text(w)) continue;
        // Symbols ("Dr", "S") name a quantity only as written, not as words.
        const bool symbol = std::any_of(p.inputs.begin(), p.inputs.end(), [&](const InputSpec& i) { return to_lower_full(i.symbol) == w; }) ||
                            std::any_of(p.outputs.begin(), p.outputs.end(), [&](const OutputSpec& o) { return to_lower_full(o.symbol) == w; });
        if (!symbol) sets.capability_said.insert(word_stem(w));
      }
    }
  }
  return sets;
}

// The words that name the capability's own ways of working: its name, its
// method and the model's names of its methods.
const WordSet& way_stems(const AuditContext& c, const ProcedureSpec& p) {
  RoleSets& sets = role_sets(c);
  auto [found, made] = sets.ways.try_emplace(&p);
  if (!made) return found->second;
  add_text_stems(found->second, p.name);
  add_text_stems(found->second, p.method);
  for (const MethodWords& m : c.question.model_words->methods) {
    if (!ModelWords::holds(m.capabilities, p.key)) continue;
    for (const std::string& name : m.names) add_text_stems(found->second, name);
  }
  return found->second;
}

// The words the capability's own texts say: its name, method, topic,
// keywords, what it assumes and what its inputs and results are.
const WordSet& text_stems(const AuditContext& c, const ProcedureSpec& p) {
  RoleSets& sets = role_sets(c);
  auto [found, made] = sets.texts.try_emplace(&p);
  if (!made) return found->second;
  WordSet& set = found->second;
  for (const std::string* text : {&p.name, &p.method, &p.topic}) add_text_stems(set, *text);
  for (const std::string& k : p.keywords) add_text_stems(set, k);
  for (const std::string& a : p.assumptions) add_assumption_stems(set, a);
  for (const InputSpec& i : p.inputs) {
    add_text_stems(set, i.meaning);
    for (const std::string& choice : i.choices) add_text_stems(set, choice);
  }
  for (const OutputSpec& o : p.outputs) add_text_stems(set, o.meaning);
  return set;
}

const WordSet& own_stems(const AuditContext& c, const ProcedureSpec& p) {
  RoleSets& sets = role_sets(c);
  auto [found, made] = sets.own.try_emplace(&p);
  if (made) found->second = capability_stems(c, p);
  return found->second;
}

// What the reading accounts for, by token, and how it looks words up.
class WordAccount {
 public:
  // `letter`: the greeting and signature around the question, whose numbers
  // no input takes.
  WordAccount(const AuditContext& c, const ProcedureSpec& p, const Reading& r, bool letter)
      : c_(c), p_(p), r_(r), tokens_(letter ? c.question.letter : c.question.tokens), letter_(letter),
        own_(own_stems(c, p)), ways_(way_stems(c, p)), texts_(text_stems(c, p)), sets_(role_sets(c)),
        held_(tokens_.size(), false) {}

  std::span<const Token> tokens() const { return tokens_; }

  // Why a word has a role, for the trace.
  std::string role_of(std::size_t k) const {
    const Token& t = tokens_[k];
    if (t.kind != TokenKind::Word) return "-";
    if (t.unit) return "unit";
    if (held_[k]) return "held";
    if (claimed(k)) return "claimed";
    if (label(k)) return "label";
    if (grammar_word(t)) return "grammar";
    if (symbol_of_capability(t)) return "symbol";
    if (numbering(k)) return "numbering";
    if (way_head(k)) return "way";
    if (own_.contains(word_stem(t.word.normal))) return "own";
    if (sets_.story.contains(word_stem(t.word.normal))) return "story";
    if (misspelt_own(t)) return "misspelt";
    return has_role(k) ? "other" : "NONE";
  }


  // The tokens of the words without a role, and of the numbers of the
  // letter that are no telephone, reference, address or date.
  std::vector<std::size_t> unaccounted() {
    if (!letter_) mark_values();
    if (letter_) mark_signature();
    mark_places();
    mark_greetings();
    mark_names();
    mark_denied();
    mark_own_ways();
    mark_settings();
    mark_sign_offs();
    mark_framing();
    mark_asking_verbs();
    mark_flow_verbs();
    mark_compound_things();
    if (!letter_) mark_other_things();
    if (!letter_) mark_withdrawn_asks();
    std::vector<std::size_t> out = letter_ ? std::vector<std::size_t>{} : stated_conditions();
    out.insert(out.end(), other_way_.begin(), other_way_.end());
    std::size_t from = 0;
    for (std::size_t k = 0; k <= tokens_.size(); ++k) {
      const bool ends = k == tokens_.size() || ends_sentence(tokens_, k) || (k > from && tokens_[k].after_line);
      if (!ends) continue;
      if (k > from && !context_sentence(from, k)) {
        for (std::size_t j = from; j < k; ++j) {
          if (!has_role(j) || placeholder(j) || read_unheld(j) || names_other_way(j) ||
              (letter_ && tokens_[j].kind == TokenKind::Number && !contextual_number(j))) {
            // "(406) 555-0143": a list of digits in a signature is a telephone's.
            if (letter_ && tokens_[j].kind == TokenKind::List && has_role(j)) continue;
            if (std::find(out.begin(), out.end(), j) == out.end()) out.push_back(j);
          }
        }
      }
      from = k < tokens_.size() && ends_sentence(tokens_, k) ? k + 1 : k;
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  // Each word quoted with its clause, when the clause is short: "It is submerged".
  std::vector<std::string> quoted(const std::vector<std::size_t>& words) const {
    std::vector<std::string> out;
    const auto stop = [](const Token& t) {
      return closes_sentence(t) || t.text == "," || t.text == ":" || t.text == "(" || t.text == ")";
    };
    std::size_t done = 0;
    for (const std::size_t k : words) {
      if (k < done) continue;
      std::size_t a = k;
      while (a > 0 && !stop(tokens_[a - 1]) && !tokens_[a].after_line && k - a < 6) --a;
      std::size_t b = k + 1;
      while (b < tokens_.size() && !stop(tokens_[b]) && !tokens_[b].after_line && b - k < 6) ++b;
      const bool whole = (a == 0 || stop(tokens_[a - 1]) || tokens_[a].after_line) &&
                         (b == tokens_.size() || stop(tokens_[b]) || tokens_[b].after_line);
      std::string phrase = whole ? written_span(tokens_, a, b) : tokens_[k].text;
      done = whole ? b : k + 1;
      if (std::find(out.begin(), out.end(), phrase) == out.end()) out.push_back(std::move(phrase));
    }
    return out;
  }

 private:
  const AuditContext& c_;
  const ProcedureSpec& p_;
  const Reading& r_;
  std::span<const Token> tokens_;
  bool letter_;
  const WordSet& own_;
  const WordSet& ways_;
  const WordSet& texts_;
  const RoleSets& sets_;
  std::vector<bool> held_;  // by token: a word of a stated value's account
  std::vector<std::size_t> other_way_;  // words naming a way of working the capability lacks

  const ModelWords& words() const { return *c_.question.model_words; }

  bool claimed(std::size_t k) const { return !letter_ && k < r_.claimed.size() && r_.claimed[k]; }
  bool label(std::size_t k) const { return !letter_ && k < c_.question.labels.size() && c_.question.labels[k]; }

  // "ext. 4471", "+61 2 9555 0190", "9 Bay St", "Contract 17/204": a number of
  // a signature that states no value.
  bool contextual_number(std::size_t k) const {
    static constexpr std::string_view MARKS[] = {"ext", "ph", "tel", "mob", "mobile", "phone", "fax", "m", "t",
                                                 "contract", "job", "ref", "no", "rev", "room", "level", "unit", "year",
                                                 "suite", "box", "po", "floor"};
    const Token& t = tokens_[k];
    const std::size_t digits = static_cast<std::size_t>(std::count_if(t.text.begin(), t.text.end(), [](char ch) {
      return ch >= '0' && ch <= '9';
    }));
    const bool year = digits == 4 && t.number >= 1900 && t.number <= 2100;
    // "LS2 7EH": a number glued to letters is a code's.
    const bool glued = (k + 1 < tokens_.size() && !tokens_[k + 1].after_space && tokens_[k + 1].kind == TokenKind::Word) ||
                       (k > 0 && !t.after_space && tokens_[k - 1].kind == TokenKind::Word);
    // "10:00", "(406) 555-0143", "411 06": a clock's time, a telephone's or a
    // postcode's numbers, one run; "Leeds LS2 7EH", "Hobart 7000": after a place.
    std::size_t next = k + 1;
    if (next < tokens_.size() && tokens_[next].text == ")") ++next;
    const bool run = next < tokens_.size() && !tokens_[next].after_line &&
                     (tokens_[next].kind == TokenKind::Number ||
                      (tokens_[next].text == ":" && next + 1 < tokens_.size() && tokens_[next + 1].kind == TokenKind::Number));
    const bool after_name = k > 0 && !t.after_line && capitalised_word(tokens_[k - 1]);
    if (glued || run || after_name) return true;
    if (digits >= 5 || year || t.text.starts_with('+') || t.text.starts_with('0') ||
        t.text.find_first_of("/-") != std::string::npos) {
      return true;
    }
    std::size_t before = k;
    while (before > 0 && tokens_[before - 1].kind == TokenKind::Punct && tokens_[before - 1].text != ",") --before;
    if (before > 0 && is_one_of(tokens_[before - 1].lower, MARKS)) return true;
    if (before > 0 && (ModelWords::holds(words().label_nouns, tokens_[before - 1].word.normal) ||
                       tokens_[before - 1].kind == TokenKind::Number)) {
      return true;
    }
    // "9 Bay St": a house number before a street's name.
    return k + 2 < tokens_.size() && capitalised_word(tokens_[k + 1]) &&
           ModelWords::holds(words().place_nouns, tokens_[k + 2].word.normal);
  }

  // A number the reading puts in an input.
  bool placed(std::size_t k) const {
    if (letter_) return !contextual_number(k);
    if (claimed(k)) return true;
    if (std::any_of(r_.sources.begin(), r_.sources.end(), [&](const NumberSource& s) { return s.token == k; })) {
      return true;
    }
    const Token& t = tokens_[k];
    return !label(k) && std::any_of(r_.inputs.begin(), r_.inputs.end(), [&](const auto& input) {
             return holds_number(input.second, t.text, t.number);
           });
  }

  bool held_value(const StatedValue& v) const {
    return std::any_of(r_.inputs.begin(), r_.inputs.end(), [&](const auto& input) {
      return holds_number(input.second, tokens_[v.at].text, tokens_[v.at].number);
    });
  }

  void hold(std::size_t k) {
    if (k < held_.size()) held_[k] = true;
  }

  // The words each stated value's account holds: its unit, symbol and
  // measure word; for one left out of the form, the thing it is said of.
  void mark_values() {
    for (const StatedValue& v : c_.question.values) {
      // "205, quoush 190": a word inside a value's span is no part of it unless it writes a unit.
      for (std::size_t k = v.at; k < v.end && k < tokens_.size(); ++k) {
        static constexpr std::string_view SCALES[] = {"hundred", "thousand", "million", "billion", "lakh", "crore"};
        const Token& t = tokens_[k];
        if (t.kind != TokenKind::Word || t.unit || grammar_word(t) || known_word(t) || is_one_of(t.lower, SCALES)) hold(k);
      }
      // "cv = 2", "K_sat = 3": a word before "=" is the value's symbol when it writes like one.
      if (v.symbol != StatedValue::NONE && symbol_written(tokens_[v.symbol])) hold(v.symbol);
      if (v.measure != StatedValue::NONE) hold(v.measure);
      if (v.thing == StatedValue::NONE) continue;
      // "Our penstock is 600 mm": the noun of the thing a placed value is said of names it.
      if (held_value(v)) {
        const LexiconWord noun = look_up_word(lexicon_form(tokens_[v.thing]));
        if (noun.names(NounKind::Artifact) || noun.names(NounKind::Object) || noun.names(NounKind::Location)) hold(v.thing);
        continue;
      }
      // "a 30-degree spread method": a number that names a way of working says nothing of a thing.
      const std::size_t after = v.thing + 1;
      if (way_noun(tokens_[v.thing]) || (after < tokens_.size() && tokens_[after].kind == TokenKind::Word && way_noun(tokens_[after]))) {
        continue;
      }
      // "the upstream pool": the noun and the words that name it with it; a
      // word of a capability ("a Coriolis energy coefficient") keeps its own.
      for (std::size_t k = v.thing + 1; k-- > 0;) {
        const Token& t = tokens_[k];
        if (t.kind != TokenKind::Word || t.unit || (k < v.thing && grammar_word(t))) break;
        if (!sets_.capability_said.contains(word_stem(t.word.normal))) hold(k);
      }
    }
  }

  // "Ella Brandt | Hydrogeologist", "AquaSite Ltd, 41 Cable Street": in a
  // greeting or a sign-off a capitalised word is a name, a title, a firm or a
  // place of an address.
  // A line that points at the calculation ("Per Kötter.", "(Beard version)") is none.
  void mark_signature() {
    for (std::size_t from = 0, to = 0; from < tokens_.size(); from = to) {
      to = from + 1;
      while (to < tokens_.size() && !tokens_[to].after_line) ++to;
      const bool points = std::any_of(tokens_.begin() + static_cast<std::ptrdiff_t>(from), tokens_.begin() + static_cast<std::ptrdiff_t>(to),
                                      [&](const Token& t) { return t.kind == TokenKind::Word && pointing(t); });
      for (std::size_t k = from; k < to && !points; ++k) {
        if (capitalised_word(tokens_[k]) || tokens_[k].text == "&") hold(k);
      }
    }
  }

  // "Dear Dr Okafor,", "hello Marta,", "Thanks Kim.": a greeting and the
  // names after it, to its clause's end.
  void mark_greetings() {
    for (std::size_t k = 0; k < tokens_.size(); ++k) {
      const Token& t = tokens_[k];
      const bool opens = k == 0 || tokens_[k].after_line || tokens_[k - 1].kind == TokenKind::Punct;
      if (t.kind != TokenKind::Word || !opens || !ModelWords::holds(words().greeting_words, t.word.bare)) continue;
      std::size_t to = k + 1;
      while (to < tokens_.size() && !tokens_[to].after_line && tokens_[to].kind == TokenKind::Word &&
             (capitalised_word(tokens_[to]) || grammar_word(tokens_[to]) ||
              ModelWords::holds(words().greeting_words, tokens_[to].word.bare))) {
        ++to;
      }
      const bool clause_ends = to == tokens_.size() || tokens_[to].after_line || tokens_[to].kind == TokenKind::Punct;
      if (!clause_ends) continue;
      for (std::size_t j = k; j < to; ++j) hold(j);
      k = to;
    }
  }

  // "not the Hazen position", "rather than a quartic transition", "tension
  // crack not counted": where the reading follows every negation of the
  // question, what a negation denies is nothing it computes.
  void mark_denied() {
    const bool followed = std::none_of(r_.doubts.begin(), r_.doubts.end(),
                                       [](const Doubt& d) { return d.kind == DoubtKind::Negation; });
    if (!followed) return;
    const auto clause_mark = [&](const Token& t) {
      return t.after_line || (t.kind == TokenKind::Punct && t.text != "-" && t.text != "'");
    };
    for (std::size_t k = 0; k < tokens_.size(); ++k) {
      const Token& t = tokens_[k];
      if (t.kind != TokenKind::Word || !is_negation_word(t.word.bare)) continue;
      hold(k);
      std::size_t to = k + 1;
      while (to < tokens_.size() && to - k <= 6 && !clause_mark(tokens_[to])) hold(to++);
      // "tension crack not counted": the denied words stand before it.
      const bool after = to == k + 1 || (k + 1 < tokens_.size() && tokens_[k + 1].lower.ends_with("ed"));
      for (std::size_t j = k; after && j-- > 0 && k - j <= 6 && !clause_mark(tokens_[j + 1]);) {
        if (clause_mark(tokens_[j])) break;
        hold(j);
      }
    }
  }

  // "How likely is a 100-year design to be exceeded?": a return period
  // written with its years that a pass read but no input holds, nor the
  // question sets aside, is accounted for by nothing.
  bool read_unheld(std::size_t k) const {
    if (letter_ || tokens_[k].kind != TokenKind::Number || !claimed(k) || label(k)) return false;
    const bool years = k + 2 < tokens_.size() && tokens_[k + 1].text == "-" &&
                       (tokens_[k + 2].lower == "year" || tokens_[k + 2].lower == "yr");
    if (!years) return false;
    const auto value = std::find_if(c_.question.values.begin(), c_.question.values.end(),
                                    [&](const StatedValue& v) { return v.at == k; });
    if (value == c_.question.values.end() || value->list || held_value(*value)) return false;
    const bool aside = std::any_of(r_.aside.begin(), r_.aside.end(), [&](const Aside& a) {
      return a.text.starts_with(tokens_[k].text);
    });
    return !aside && std::find(c_.question.aside.begin(), c_.question.aside.end(), tokens_[k].text) == c_.question.aside.end();
  }

  // ---- roles by grammar: words the lexicon knows, where they stand ----

  bool clause_mark(std::size_t k) const {
    const Token& t = tokens_[k];
    return t.after_line || (t.kind == TokenKind::Punct && t.text != "-" && t.text != "'" && t.text != "&" && t.text != "/");
  }

  bool opens_clause(std::size_t k) const { return k == 0 || clause_mark(k - 1) || tokens_[k].after_line; }

  // The word as the lexicon knows it, by its lower-case form or its pieces
  // read as one ("cross-section").
  static std::string lexicon_form(const Token& t) {
    std::string word = t.lower;
    std::erase(word, '\'');
    if (word.ends_with("s") && t.text.ends_with("'s")) word.pop_back();
    return word;
  }

  std::uint8_t parts_of(const Token& t) const { return t.kind == TokenKind::Word ? lexicon_parts(lexicon_form(t)) : 0; }

  bool lexicon_word(const Token& t) const { return parts_of(t) != 0; }

  // "modified", "drowned", "heated": a word made from a verb describes what
  // was done to the thing, or how it stands.
  static bool participle(const Token& t) {
    if (t.kind != TokenKind::Word || t.lower.size() < 5) return false;
    if (!(t.lower.ends_with("ed") || t.lower.ends_with("ing") || t.lower.ends_with("en"))) return false;
    const LexiconWord w = look_up_word(t.lower);
    return w.is(VERB) && w.verb_base != t.lower;
  }

  // A name: a capitalised word that is no word of any capability.
  bool name_word(const Token& t) const {
    return capitalised_word(t) && !sets_.capability_named.contains(word_stem(t.word.normal)) && !grammar_word(t);
  }

  // A name of the capability's own way ("Manning", "Hazen-Williams",
  // "Kirpich's"); a capitalised word made from a verb ("Modified") names none.
  bool own_name(const Token& t) const {
    if (t.kind != TokenKind::Word || !capitalised_word(t)) return false;
    const std::span<const WordForm> pieces = word_pieces(t);
    const bool own = ways_.contains(word_stem(t.word.normal)) ||
                     std::all_of(pieces.begin(), pieces.end(), [&](const WordForm& f) { return ways_.contains(word_stem(f.normal)); });
    if (!own) return false;
    const LexiconWord w = look_up_word(t.lower);
    if ((w.written_parts & ADJECTIVE) != 0 || (t.lower.ends_with("ed") && w.is(VERB))) return false;
    // "Coefficient of ...": a common noun that opens a sentence is no name; "Manning's", "per Kirpich" are.
    const std::size_t at = static_cast<std::size_t>(&t - tokens_.data());
    const bool opening = at < tokens_.size() && &tokens_[at] == &t && opens_clause(at);
    return t.text.ends_with("'s") || t.text.ends_with("'") || !opening || w.proper_only || (w.parts & (NOUN | ADJECTIVE)) == 0;
  }

  // A word that may stand in the name of a way of working: a determiner,
  // its own words, a way's noun, an adjective or noun the lexicon knows in
  // its plain form; a compound whose pieces are known.
  bool way_word(const Token& t) const {
    static constexpr std::string_view DETERMINERS[] = {"the", "a", "an", "its", "their", "this", "that", "our", "your"};
    if (t.kind != TokenKind::Word) return false;
    if (is_one_of(t.lower, DETERMINERS) || t.lower == "of") return true;
    if (grammar_word(t)) return false;
    if (own_.contains(word_stem(t.word.normal)) || way_noun(t) || symbol_of_capability(t)) return true;
    if (capitalised_word(t)) return own_name(t);
    const std::span<const WordForm> pieces = word_pieces(t);
    if (pieces.size() > 1) {
      return std::all_of(pieces.begin(), pieces.end(), [&](const WordForm& f) {
        return f.normal.size() == 1 || own_.contains(word_stem(f.normal)) || lexicon_parts(f.normal) != 0;
      });
    }
    const LexiconWord w = look_up_word(lexicon_form(t));
    // "the older formula": a comparison says which way.
    const bool compared = w.is(ADJECTIVE) && w.adjective_base != lexicon_form(t) && !w.is(NOUN);
    return (w.parts & (NOUN | ADJECTIVE)) != 0 && !participle(t) && !compared;
  }

  // Whether [from, to) names the capability's own way: one of its names, or
  // a method's noun after words all of its own ways ("the peak-runoff
  // rational formula").
  bool names_own_way(std::size_t from, std::size_t to) const {
    bool described = false;
    for (std::size_t j = from; j < to; ++j) {
      const Token& w = tokens_[j];
      if (own_name(w)) return true;
      if (ModelWords::holds(words().method_nouns, w.word.normal)) return described;
      if (grammar_word(w)) continue;
      const std::span<const WordForm> pieces = word_pieces(w);
      const bool own = std::all_of(pieces.begin(), pieces.end(), [&](const WordForm& f) { return ways_.contains(word_stem(f.normal)); });
      if (!own) return false;
      described = true;
    }
    return false;
  }

  // "Following Manning's n-based formula variant", "use the Thiem
  // equilibrium equation", "Kirpich's formula applies here", "per the
  // current edition of the handbook": a way of working, or a source, that
  // names no way but the capability's own is no other way.
  void mark_own_ways() {
    static constexpr std::string_view TAKING[] = {"use", "using", "uses", "used", "follow", "following", "follows",
                                                  "followed", "per", "via", "apply", "applying", "adopt", "adopting",
                                                  "with", "by", "according", "under"};
    for (std::size_t k = 0; k < tokens_.size(); ++k) {
      const Token& t = tokens_[k];
      if (t.kind != TokenKind::Word) continue;
      const bool taking = is_one_of(t.lower, TAKING);
      if (!taking && !way_noun(t)) continue;
      std::size_t from = taking ? k + 1 : k;
      if (taking && from < tokens_.size() && tokens_[from].lower == "to") ++from;  // "according to"
      std::size_t to = taking ? from : k + 1;
      if (!taking) {
        while (from > 0 && !clause_mark(from - 1) && !tokens_[from].after_line && way_word(tokens_[from - 1]) &&
               !is_one_of(tokens_[from - 1].lower, TAKING)) {
          --from;
        }
        // The whole phrase, or none: "Expected Moments Algorithm version" is more than its last words.
        if (from > 0 && !clause_mark(from - 1) && !tokens_[from].after_line && !grammar_word(tokens_[from - 1])) continue;
      }
      // "per clause 4.3.2 of ...": a reference's number after the noun of a text.
      const auto referenced = [&](std::size_t j) {
        return (tokens_[j].kind == TokenKind::Number || tokens_[j].kind == TokenKind::List || label(j)) && j > 0 &&
               tokens_[j - 1].kind == TokenKind::Word && look_up_word(tokens_[j - 1].lower).names(NounKind::Communication);
      };
      while (to < tokens_.size() && !clause_mark(to) && !tokens_[to].after_line && (way_word(tokens_[to]) || (taking && referenced(to)))) ++to;
      // "... applies here": the verb that says it is the way taken.
      std::size_t end = to;
      if (end < tokens_.size() && is_one_of(tokens_[end].lower, std::array<std::string_view, 3>{"applies", "apply", "holds"})) {
        ++end;
        if (end < tokens_.size() && tokens_[end].lower == "here") ++end;
      }
      if (to == from || !clause_end(end)) continue;
      bool source = false;
      bool ways = false;
      for (std::size_t j = from; j < to; ++j) {
        const Token& w = tokens_[j];
        ways = ways || way_noun(w);
        source = source || (!capitalised_word(w) && !own_.contains(word_stem(w.word.normal)) &&
                            look_up_word(lexicon_form(w)).names(NounKind::Communication));
      }
      if (!names_own_way(from, to) && !(taking && source && !ways)) {
        if (taking || is_one_of(tokens_[to - 1].lower, std::array<std::string_view, 3>{"basis", "variant", "version"})) {
          mark_other_way(from, to);
        }
        continue;
      }
      for (std::size_t j = taking ? k : from; j < end; ++j) hold(j);
      k = end;
    }
  }

  // "on the prismoidal correction basis", "the Bayesian update ... variant":
  // a phrase a method's noun heads, in words none of the capability's own
  // ways say, names a way it lacks, whatever roles its words have elsewhere.
  void mark_other_way(std::size_t from, std::size_t to) {
    static constexpr std::string_view HEADS[] = {"basis", "variant", "version"};
    const bool method = std::any_of(tokens_.begin() + static_cast<std::ptrdiff_t>(from), tokens_.begin() + static_cast<std::ptrdiff_t>(to),
                                    [&](const Token& w) {
                                      return ModelWords::holds(words().method_nouns, w.word.normal) || is_one_of(w.lower, HEADS);
                                    });
    if (!method) return;
    for (std::size_t j = from; j < to; ++j) {
      const Token& w = tokens_[j];
      const bool head = ModelWords::holds(words().method_nouns, w.word.normal) || is_one_of(w.lower, HEADS);
      // Its names and nouns; what a negation denies is no way asked for.
      const bool naming = capitalised_word(w) || ((parts_of(w) & NOUN) != 0 && (parts_of(w) & ADJECTIVE) == 0);
      if (w.kind == TokenKind::Word && naming && !held_[j] && !grammar_word(w) && !head &&
          !ways_.contains(word_stem(w.word.normal)) && !own_.contains(word_stem(w.word.normal))) {
        other_way_.push_back(j);
      }
    }
  }

  bool clause_end(std::size_t k) const { return k >= tokens_.size() || clause_mark(k); }

  // "At Brookfield solar farm:", "for the Ashby estate,", "Hi from the Kelby
  // office": a phrase that says where, or for whom, with a name in it; its
  // other words plain nouns and adjectives the lexicon knows.
  void mark_settings() {
    static constexpr std::string_view PLACING[] = {"at", "for", "on", "in", "near", "from", "around", "outside", "behind",
                                                   "beside", "within", "across", "along", "past"};
    for (std::size_t k = 0; k < tokens_.size(); ++k) {
      if (tokens_[k].kind != TokenKind::Word || !is_one_of(tokens_[k].lower, PLACING)) continue;
      std::size_t to = k + 1;
      bool named = false;
      bool plain = true;
      for (; to < tokens_.size() && !clause_mark(to); ++to) {
        const Token& w = tokens_[to];
        if (w.kind == TokenKind::Punct && (w.text == "&" || w.text == "'" || w.text == "-")) continue;
        if (w.kind != TokenKind::Word || w.unit || way_noun(w) || own_name(w)) {
          plain = false;
          break;
        }
        if (name_word(w) && !sets_.capability_said.contains(word_stem(w.word.normal))) {
          named = true;
          continue;
        }
        // "the leaky Brookfield main": the thing itself, described, is no setting.
        if (own_.contains(word_stem(w.word.normal))) {
          plain = false;
          break;
        }
        const bool joins = is_one_of(w.lower, std::array<std::string_view, 7>{"the", "a", "an", "our", "your", "of", "and"});
        if (!joins && (!lexicon_word(w) || participle(w) || (parts_of(w) & (NOUN | ADJECTIVE)) == 0)) {
          plain = false;
          break;
        }
      }
      if (!named || !plain || to == k + 1) continue;
      // A setting stands apart: at a clause's start or end.
      if (!opens_clause(k) && !clause_end(to)) continue;
      if (!clause_end(to)) continue;
      for (std::size_t j = k; j < to; ++j) hold(j);
      k = to;
    }
  }

  // "Regards, Anna Kowalczyk, Hydraulics team", "Best regards, Anna", "Thanks
  // - Tom": a sign-off and the names after it, to the line's end.
  void mark_sign_offs() {
    static constexpr std::string_view SIGNING[] = {"regards", "cheers", "thanks", "best", "sincerely", "yours", "ta",
                                                   "respectfully", "wishes", "cordially", "kind", "warm", "many", "warmest"};
    for (std::size_t k = 0; k < tokens_.size(); ++k) {
      if (tokens_[k].kind != TokenKind::Word || !opens_clause(k) || !is_one_of(tokens_[k].lower, SIGNING)) continue;
      std::size_t j = k;
      while (j < tokens_.size() && tokens_[j].kind == TokenKind::Word &&
             (is_one_of(tokens_[j].lower, SIGNING) || tokens_[j].lower == "all" || tokens_[j].lower == "the" ||
              tokens_[j].lower == "thank" || tokens_[j].lower == "you")) {
        ++j;
      }
      const bool signs = is_one_of(tokens_[j - 1].lower, std::array<std::string_view, 6>{"regards", "cheers", "thanks", "best", "wishes", "you"}) ||
                         is_one_of(tokens_[j - 1].lower, std::array<std::string_view, 3>{"sincerely", "yours", "ta"});
      if (!signs) continue;
      // Names, and a plain noun after one ("Hydraulics team"); a way of
      // working or a bracket is something more than a name.
      std::size_t to = j;
      const auto signing = [&](std::size_t i) {
        const Token& w = tokens_[i];
        if (w.kind == TokenKind::Punct) return is_one_of(w.text, std::array<std::string_view, 7>{",", "-", "|", "&", "/", "(", ")"});
        if (w.kind != TokenKind::Word || way_noun(w)) return false;
        if (capitalised_word(w)) return !grammar_word(w) || w.lower == "i";
        return i > j && capitalised_word(tokens_[i - 1]) && (parts_of(w) & NOUN) != 0 && !own_.contains(word_stem(w.word.normal));
      };
      while (to < tokens_.size() && signing(to)) ++to;
      if (to < tokens_.size() && tokens_[to].text == ".") ++to;
      if (to != tokens_.size()) continue;
      for (std::size_t i = k; i < to; ++i) hold(i);
      return;
    }
  }

  // "For comparison,", "As a check,", "For reference:": a clause that frames
  // what follows, a preposition and a plain noun before a comma or colon.
  void mark_framing() {
    for (std::size_t k = 0; k + 2 < tokens_.size(); ++k) {
      if (!opens_clause(k) || !is_one_of(tokens_[k].lower, std::array<std::string_view, 3>{"for", "as", "by"})) continue;
      std::size_t noun = k + 1;
      if (is_one_of(tokens_[noun].lower, std::array<std::string_view, 3>{"a", "an", "the"})) ++noun;
      if (noun + 1 >= tokens_.size() || (tokens_[noun + 1].text != "," && tokens_[noun + 1].text != ":")) continue;
      const LexiconWord w = look_up_word(tokens_[noun].lower);
      const bool framing = w.names(NounKind::Act) || w.names(NounKind::Communication) || w.names(NounKind::Cognition);
      if (!framing || capitalised_word(tokens_[noun]) || participle(tokens_[noun])) continue;
      for (std::size_t j = k; j <= noun; ++j) hold(j);
    }
  }

  // "What head does friction eat up?", "What Froude number does it reach?",
  // "How far will it settle?": in a clause that asks, the verb of what the
  // asked quantity does, its particle and its adverbs, and the plain nouns
  // of its subject.
  void mark_asking_verbs() {
    static constexpr std::string_view AUXILIARY[] = {"does", "do", "did", "will", "would", "can", "could", "should",
                                                     "might", "may", "must", "shall"};
    static constexpr std::string_view ASKING[] = {"what", "which", "how", "whats", "what's"};
    for (std::size_t k = 0; k < tokens_.size(); ++k) {
      if (!opens_clause(k) || !is_one_of(tokens_[k].lower, ASKING)) continue;
      std::size_t aux = k + 1;
      while (aux < tokens_.size() && !clause_mark(aux) && !is_one_of(tokens_[aux].lower, AUXILIARY)) ++aux;
      if (aux >= tokens_.size() || clause_mark(aux)) continue;
      // The subject, then its verb: the last word before the clause's end that the lexicon has as a verb.
      std::size_t end = aux + 1;
      while (end < tokens_.size() && !clause_mark(end)) ++end;
      std::size_t verb = end;
      static constexpr std::string_view DETERMINERS[] = {"the", "a", "an", "its", "this", "that", "their", "our", "your", "each"};
      for (std::size_t j = aux + 2; j < end; ++j) {
        if ((parts_of(tokens_[j]) & VERB) != 0 && !capitalised_word(tokens_[j]) && !is_one_of(tokens_[j - 1].lower, DETERMINERS)) {
          verb = j;
          break;
        }
      }
      if (verb == end) continue;
      for (std::size_t j = aux + 1; j < verb; ++j) {
        const Token& w = tokens_[j];
        // "the water", "friction", "the tailrace": nouns, no word that describes them.
        if ((parts_of(w) & NOUN) != 0 && (parts_of(w) & ADJECTIVE) == 0 && !participle(w) && !capitalised_word(w)) hold(j);
      }
      hold(verb);
      for (std::size_t j = verb + 1; j < end; ++j) {
        const std::uint8_t parts = parts_of(tokens_[j]);
        if (grammar_word(tokens_[j]) || parts == ADVERB) hold(j);
      }
    }
  }

  // "Water rushes down the chute", "the flow pours over the crest": a verb
  // of motion, said of the water along its path, says where it goes.
  void mark_flow_verbs() {
    static constexpr std::string_view PATH[] = {"down", "along", "through", "into", "over", "across", "past", "around",
                                                "under", "out", "onto", "towards", "toward", "up"};
    for (std::size_t k = 1; k + 1 < tokens_.size(); ++k) {
      const Token& verb = tokens_[k];
      if (verb.kind != TokenKind::Word || capitalised_word(verb) || !is_one_of(tokens_[k + 1].lower, PATH)) continue;
      const LexiconWord v = look_up_word(verb.lower);
      if (!v.does(VerbKind::Motion) || participle(verb)) continue;
      const LexiconWord subject = look_up_word(tokens_[k - 1].lower);
      const bool water = subject.names(NounKind::Substance) || subject.names(NounKind::Phenomenon) ||
                         tokens_[k - 1].lower == "it";
      if (water && tokens_[k - 1].kind == TokenKind::Word) {
        hold(k - 1);
        hold(k);
      }
    }
  }

  // "box", "concrete", "diameter": a noun that says the thing's shape, its
  // stuff, its state or a quantity of it, or names what some capability takes.
  bool describes(const Token& t) const {
    const LexiconWord w = look_up_word(t.lower);
    return w.names(NounKind::Shape) || w.names(NounKind::Attribute) || w.names(NounKind::Quantity) ||
           w.names(NounKind::Substance) || w.names(NounKind::State) || sets_.capability_named.contains(word_stem(t.word.normal));
  }

  // "NSE and RMSE for ...? Actually, skip that: just the KGE": the words
  // that take an ask back, and those of the asks before them, which ask for
  // nothing now.
  void mark_withdrawn_asks() {
    for (std::size_t w = 0; w < tokens_.size(); ++w) {
      std::size_t end = w;
      for (const std::string& phrase : words().withdrawn_asks) end = std::max(end, phrase_end(tokens_, w, phrase));
      if (end == w) continue;
      for (std::size_t j = w; j < end; ++j) hold(j);
      std::size_t from = 0;
      for (std::size_t k = 0; k < w; ++k) {
        if (!ends_sentence(tokens_, k)) continue;
        for (std::size_t j = from; tokens_[k].text == "?" && j < k; ++j) {
          const Token& t = tokens_[j];
          if (t.kind == TokenKind::Word && (lexicon_word(t) || sets_.capability_named.contains(word_stem(t.word.normal)))) hold(j);
        }
        from = k + 1;
      }
      return;
    }
  }

  // Calls f(from, to) for each sentence or line of the tokens, its end mark left out.
  template <class F>
  void each_sentence(F&& f) const {
    std::size_t from = 0;
    for (std::size_t k = 0; k <= tokens_.size(); ++k) {
      const bool ends = k == tokens_.size() || ends_sentence(tokens_, k) || (k > from && tokens_[k].after_line);
      if (!ends) continue;
      if (k > from) f(from, k);
      from = k < tokens_.size() && ends_sentence(tokens_, k) ? k + 1 : k;
    }
  }

  // "Nearby, a 51 m tall gum tree shades the bank.": a sentence whose
  // numbers are another thing's, none placed, says nothing of this one; its
  // words the lexicon knows are that thing's story.
  void mark_other_things() {
    each_sentence([&](std::size_t from, std::size_t k) {
      const bool other = !placed_in(from, k) && std::any_of(c_.question.values.begin(), c_.question.values.end(), [&](const StatedValue& v) {
        return v.at >= from && v.at < k && v.thing < held_.size() && held_[v.thing] && !held_value(v) &&
               !own_.contains(word_stem(tokens_[v.thing].word.normal));
      });
      const bool points = std::any_of(tokens_.begin() + static_cast<std::ptrdiff_t>(from), tokens_.begin() + static_cast<std::ptrdiff_t>(k),
                                      [&](const Token& t) { return t.kind == TokenKind::Word && pointing(t); });
      for (std::size_t j = from; other && !points && j < k; ++j) {
        if (tokens_[j].kind == TokenKind::Word && (grammar_word(tokens_[j]) || lexicon_word(tokens_[j]))) hold(j);
      }
    });
  }

  // "The pipe", "the water table", "the old mill race": a thing named by
  // nouns and the words before them, and no way of working; "Rankine",
  // "The contractor wants to know" are none.
  bool thing_phrase(std::size_t from, std::size_t to) const {
    static constexpr std::string_view DETERMINERS[] = {"the", "a", "an", "its", "their", "this", "that", "our", "your", "each"};
    if (to <= from || to - from > 5) return false;
    bool noun = false;
    for (std::size_t j = from; j < to; ++j) {
      const Token& t = tokens_[j];
      if (t.kind != TokenKind::Word || own_name(t) || ModelWords::holds(words().method_nouns, t.word.normal) || pointing(t)) return false;
      // "groundwater": a word of the model's is a noun where the lexicon has it apart.
      const bool modelled = own_.contains(word_stem(t.word.normal)) || texts_.contains(word_stem(t.word.normal));
      if (grammar_word(t) ? !is_one_of(t.lower, DETERMINERS) : (parts_of(t) & (NOUN | ADJECTIVE)) == 0 && !modelled) return false;
      noun = noun || (!grammar_word(t) && ((parts_of(t) & NOUN) != 0 || modelled));
    }
    return noun;
  }

  // "The pipe is part full.", "The water table is at the footing base.",
  // "..., with groundwater at founding level?": a state said of the thing
  // changes what is computed unless the capability's own texts say it; the
  // words they do not say.
  std::vector<std::size_t> stated_conditions() const {
    static constexpr std::string_view BEING[] = {"is", "are", "was", "were"};
    std::vector<std::size_t> out;
    // `from` to `subject`: the thing it is said of, whose own noun may be
    // short for the capability's ("the fill" of "backfill"); after it, how it
    // stands, where a word that grades the state ("part full") must be its own.
    const auto unsaid = [&](std::size_t from, std::size_t subject, std::size_t to) {
      std::vector<std::size_t> found;
      for (std::size_t j = from; j < to; ++j) {
        const Token& t = tokens_[j];
        if (t.kind != TokenKind::Word || t.unit || held_[j] || claimed(j) || grammar_word(t) || capitalised_word(t) ||
            symbol_of_capability(t) || parse_unit_cached(t.text).ok()) {
          continue;
        }
        const std::span<const WordForm> pieces = word_pieces(t);
        const bool grading = j >= subject && j + 1 < to && (parts_of(tokens_[j + 1]) & ADJECTIVE) != 0 && !grammar_word(tokens_[j + 1]);
        // Its own texts and the model's words for it speak for it; the
        // story's words only where they name no physical thing ("the survey is pending").
        const auto said = [&](const std::string& w) {
          const std::string stem = word_stem(w);
          if (texts_.contains(stem) || own_.contains(stem)) return true;
          if (grading) return false;
          if (j < subject && stem.size() >= 3 && std::any_of(texts_.begin(), texts_.end(), [&](const std::string& own) { return own.ends_with(stem); })) {
            return true;
          }
          const LexiconWord lex = look_up_word(w);
          // "from the start", "since the beginning": when, not how.
          if (lex.names(NounKind::Time) || ModelWords::holds(words().placeholders, w)) return true;
          const bool physical = lex.names(NounKind::Object) || lex.names(NounKind::Substance) || lex.names(NounKind::Artifact) ||
                                lex.names(NounKind::Location);
          return sets_.story.contains(stem) && !physical;
        };
        if (!said(t.word.normal) && !std::all_of(pieces.begin(), pieces.end(), [&](const WordForm& f) { return said(f.normal); })) {
          found.push_back(j);
        }
      }
      return found;
    };
    const auto number_in = [&](std::size_t from, std::size_t to) {
      return std::any_of(tokens_.begin() + static_cast<std::ptrdiff_t>(from), tokens_.begin() + static_cast<std::ptrdiff_t>(to),
                         [](const Token& t) { return t.kind == TokenKind::Number || t.kind == TokenKind::List; });
    };
    each_sentence([&](std::size_t from, std::size_t k) {
      const bool asks = (k < tokens_.size() && tokens_[k].text == "?") || is_asking_at(tokens_, from);
      // A sentence of its own: the thing, a verb of being, how it stands.
      std::size_t verb = from + 1;
      while (verb < k && !is_one_of(tokens_[verb].lower, BEING)) ++verb;
      // "The council is building ...": a verb in -ing after it says what is done, not how the thing stands.
      const bool doing = verb + 1 < k && (parts_of(tokens_[verb + 1]) & VERB) != 0 && tokens_[verb + 1].lower.ends_with("ing");
      if (!asks && !doing && verb + 1 < k && !number_in(from, k) && thing_phrase(from, verb) && !context_sentence(from, k)) {
        for (const std::size_t j : unsaid(from, verb, k)) out.push_back(j);
      }
      // "with the main running part full": a clause of its own inside another.
      for (std::size_t w = from; w + 2 < k; ++w) {
        if (tokens_[w].lower != "with") continue;
        std::size_t end = w + 1;
        while (end < k && !clause_mark(end)) ++end;
        // "with <the thing> running ...", "with <the thing> at ...": the thing, then how it stands.
        std::size_t how = w + 2;
        while (how < end && !participle(tokens_[how]) && tokens_[how].lower != "at") ++how;
        const bool state = how < end && thing_phrase(w + 1, how);
        if (state && !number_in(w, end)) {
          for (const std::size_t j : unsaid(w + 1, how, end)) out.push_back(j);
        }
      }
    });
    return out;
  }

  // "the mill race", "a rect mill leat", "the spillway chute": plain nouns
  // before a noun that names the thing name it with it.
  void mark_compound_things() {
    for (std::size_t k = tokens_.size(); k-- > 1;) {
      const Token& head = tokens_[k];
      if (head.kind != TokenKind::Word || head.unit || capitalised_word(head)) continue;
      const LexiconWord noun = look_up_word(head.lower);
      const bool physical = noun.names(NounKind::Artifact) || noun.names(NounKind::Object) || noun.names(NounKind::Location);
      const bool thing = physical && (held_[k] || own_.contains(word_stem(head.word.normal)));
      if (!thing) continue;
      for (std::size_t j = k; j-- > 0 && !clause_mark(j + 1) && !tokens_[j + 1].after_line;) {
        const Token& w = tokens_[j];
        const std::uint8_t parts = parts_of(w);
        if (w.kind != TokenKind::Word || w.unit || grammar_word(w) || capitalised_word(w) || parts == 0 ||
            (parts & NOUN) == 0 || (parts & ADJECTIVE) != 0 || participle(w) || describes(w)) {
          break;
        }
        hold(j);
      }
    }
  }

  // A noun after which a name names a way of working ("the Kötter equation",
  // "the Hazen plotting position", "the Clark unit hydrograph").
  bool way_noun(const Token& t) const {
    static constexpr std::string_view MORE[] = {"chart", "charts", "table", "tables", "manual", "code", "correction",
                                                "version", "position", "coefficient", "factor", "conversion"};
    return ModelWords::holds(words().way_words, t.word.normal) || ModelWords::holds(words().method_nouns, t.word.normal) ||
           ModelWords::holds(words().way_things, t.word.normal) || ModelWords::holds(words().way_heads, t.word.normal) ||
           is_one_of(t.word.normal, MORE);
  }

  // "at Riverside", "the Millbrook culvert", "Kingsmead Road": capitalised
  // words the model does not know, said where a place is (after "at", "in",
  // "near") or before a noun of a thing that is no way of working.
  void mark_names() {
    static constexpr std::string_view PLACING[] = {"at", "in", "near", "from", "into", "past", "below", "above",
                                                   "beside", "behind", "along", "across", "outside", "downstream",
                                                   "upstream", "around"};
    for (std::size_t k = 0; k < tokens_.size(); ++k) {
      const Token& t = tokens_[k];
      if (!capitalised_word(t) || held_[k]) continue;
      // "at Carter's Cross": a possessive may open a place's name, not a way's ("Darcy's law").
      const auto possessive = [&](const Token& w) { return w.text.ends_with("'s") && k > 0 && is_one_of(tokens_[k - 1].lower, PLACING); };
      if ((t.text.find('\'') != std::string::npos && !possessive(t)) || t.text.ends_with("s'")) continue;
      std::size_t end = k;
      // A name the model knows ("Froude", "Hazen") names what it names; after
      // "at" or "near" a known word goes on the place's name ("at Carter's Cross").
      const bool placing = k > 0 && is_one_of(tokens_[k - 1].lower, PLACING);
      while (end < tokens_.size() && capitalised_word(tokens_[end]) && !tokens_[end].after_line &&
             (tokens_[end].text.find('\'') == std::string::npos || possessive(tokens_[end])) &&
             (placing || !known_word(tokens_[end])) &&
             ((placing && end > k) || !sets_.capability_said.contains(word_stem(tokens_[end].word.normal)))) {
        ++end;
      }
      if (end == k) continue;
      const Token* next = end < tokens_.size() && !tokens_[end].after_line ? &tokens_[end] : nullptr;
      const bool placed_after = k > 0 && is_one_of(tokens_[k - 1].lower, PLACING) &&
                                (next == nullptr || next->kind != TokenKind::Word || grammar_word(*next));
      // "the Mesri C-alpha/Cc approach": a way's noun closing the phrase makes the name a way's.
      bool way = false;
      for (std::size_t j = end; j < tokens_.size() && j < end + 5 && !tokens_[j].after_line; ++j) {
        if (tokens_[j].kind == TokenKind::Word && way_noun(tokens_[j])) way = true;
        if (tokens_[j].kind == TokenKind::Word ? grammar_word(tokens_[j]) : tokens_[j].text != "/" && tokens_[j].text != "-") break;
      }
      // "the Millbrook culvert", not "the Vedernikov number": a thing, not a quantity of some capability.
      const bool before_thing = next != nullptr && next->kind == TokenKind::Word && !next->unit && !way &&
                                known_word(*next) && !grammar_word(*next) &&
                                (ModelWords::holds(words().label_nouns, next->word.normal) ||
                                 ModelWords::holds(words().place_nouns, next->word.normal) ||
                                 !sets_.capability_named.contains(word_stem(next->word.normal)));
      if (!placed_after && !before_thing) continue;
      for (std::size_t j = k; j < end; ++j) hold(j);
      k = end;
    }
  }

  // "Mill Creek", "42 Quay Street", "Route 66", "job 23-0871": a place or a
  // reference, named by capitalised words before a place noun or a label.
  void mark_places() {
    for (std::size_t k = 0; k < tokens_.size(); ++k) {
      const Token& t = tokens_[k];
      // "Kingsmead Way" is a street; "the Dunstervold way" a way of working.
      const bool place = t.kind == TokenKind::Word && ModelWords::holds(words().place_nouns, t.word.normal) &&
                         (capitalised_word(t) || !way_noun(t));
      const bool labelled = t.kind == TokenKind::Number && label(k);
      if (!place && !labelled) continue;
      if (place) hold(k);
      // "Harbour Lane, Grangemouth -": the town after a street, to the clause's end.
      std::size_t town = k + 2;
      while (place && town < tokens_.size() && tokens_[k + 1].text == "," && capitalised_word(tokens_[town]) &&
             !tokens_[town].after_line && !sets_.capability_said.contains(word_stem(tokens_[town].word.normal))) {
        ++town;
      }
      const bool town_ends = town >= tokens_.size() || tokens_[town].kind == TokenKind::Punct || tokens_[town].after_line;
      for (std::size_t j = k + 2; town_ends && j < town; ++j) hold(j);
      // "River Tamar", "Lake Taupo": a place noun that opens the name.
      for (std::size_t j = k + 1; place && capitalised_word(t) && j < tokens_.size() && !tokens_[j].after_line &&
                                  capitalised_word(tokens_[j]) && !sets_.capability_said.contains(word_stem(tokens_[j].word.normal));
           ++j) {
        hold(j);
      }
      // "the Hosur rural water scheme", "Kingsmead pumping station": a name
      // and up to two known words before the place's noun.
      std::size_t named = k;
      while (place && named > 0 && k - named < 2 && tokens_[named - 1].kind == TokenKind::Word &&
             !capitalised_word(tokens_[named - 1]) && !grammar_word(tokens_[named - 1]) && known_word(tokens_[named - 1])) {
        --named;
      }
      if (named < k && named > 0 && capitalised_word(tokens_[named - 1]) &&
          !sets_.capability_said.contains(word_stem(tokens_[named - 1].word.normal))) {
        for (std::size_t j = named; j < k; ++j) hold(j);
      } else {
        named = k;
      }
      for (std::size_t j = named; j-- > 0;) {
        const Token& before = tokens_[j];
        const bool noun = before.kind == TokenKind::Word && ModelWords::holds(words().label_nouns, before.word.normal);
        const bool name = capitalised_word(before) && !sets_.capability_said.contains(word_stem(before.word.normal));
        if (!(name || (labelled && noun && j + 1 == k))) break;
        hold(j);
      }
    }
  }

  // "(b)", "(iii)", "reservoirs A, B and C": a letter or a roman numeral
  // that numbers an item or names a thing.
  bool numbering(std::size_t k) const {
    const Token& t = tokens_[k];
    const bool roman = t.lower.find_first_not_of("ivx") == std::string::npos;
    const bool bracketed = k > 0 && k + 1 < tokens_.size() && tokens_[k - 1].text == "(" && tokens_[k + 1].text == ")";
    // "P=?", "T?": a letter where a symbol stands is a symbol, no label.
    const bool alone = k == 0 || t.after_line || tokens_[k - 1].kind == TokenKind::Punct;
    const bool symbol_place = k + 1 < tokens_.size() && (tokens_[k + 1].text == "=" || (tokens_[k + 1].text == "?" && alone));
    const bool letter = t.text.size() == 1 && t.text[0] >= 'A' && t.text[0] <= 'Z' && t.text != "I" && !symbol_place;
    // "PW", "OB", "AB": two capitals that name a well, a point or a leg, not a word of the model.
    // "by TR-55", "per EC7": a code followed names a way of working.
    static constexpr std::string_view FOLLOWED[] = {"by", "per", "using", "via", "following", "under"};
    const bool followed = k > 0 && is_one_of(tokens_[k - 1].lower, FOLLOWED);
    const bool pair = t.text.size() == 2 && std::all_of(t.text.begin(), t.text.end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; }) &&
                      !sets_.capability_said.contains(t.lower) && !followed;
    return (bracketed && (roman || t.text.size() == 1)) || letter || pair || point_run(t) || code(t);
  }

  // "TBM-C", "OB-A": capitals joined by a hyphen, a short piece among them,
  // that name a mark or a well.
  static bool code(const Token& t) {
    if (t.text.find('-') == std::string::npos) return false;
    bool short_piece = false;
    for (const std::string& piece : split_pieces(t.text, '-')) {
      if (piece.empty() || !std::all_of(piece.begin(), piece.end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; })) return false;
      short_piece = short_piece || piece.size() <= 2;
    }
    return short_piece;
  }

  // "ABCD", "ABCDA", "PQRS", "A-B-C-D-A": the points of a loop or a line,
  // each named by a capital, in order.
  static bool point_run(const Token& t) {
    std::string letters;
    for (const char ch : t.text) {
      if (ch == '-') continue;
      if (ch < 'A' || ch > 'Z') return false;
      letters += ch;
    }
    if (letters.size() < 2 || letters.size() > 8) return false;
    if (t.text.find('-') != std::string::npos) return t.text.size() == 2 * letters.size() - 1;
    const std::size_t run = letters.size() > 3 && letters.back() == letters.front() ? letters.size() - 1 : letters.size();
    for (std::size_t i = 1; i < run; ++i) {
      if (letters[i] != letters[i - 1] + 1) return false;
    }
    return run >= 3;
  }

  // "by the two-point method": the words that name a way of working are
  // the capability's own, or it is another way.
  bool names_other_way(std::size_t j) const {
    const Token& t = tokens_[j];
    // Only a compound ("two-point"), not all of whose pieces are its own.
    if (letter_ || t.kind != TokenKind::Word || t.pieces.size() < 2 || t.unit || grammar_word(t) || held_[j] || claimed(j) || label(j) ||
        own_.contains(word_stem(t.word.normal)) || misspelt_own(t) || symbol_of_capability(t) || way_noun(t)) {
      return false;
    }
    if (std::all_of(t.pieces.begin(), t.pieces.end(), [&](const WordForm& f) { return own_.contains(word_stem(f.normal)); })) {
      return false;
    }
    for (std::size_t k = j + 1; k < tokens_.size() && k <= j + 3 && !tokens_[k].after_line; ++k) {
      const Token& next = tokens_[k];
      if (next.kind != TokenKind::Word || grammar_word(next)) return false;
      if (ModelWords::holds(words().way_words, next.word.normal) || ModelWords::holds(words().method_nouns, next.word.normal)) {
        return true;
      }
    }
    return false;
  }

  // "Manning's formula", "the Theis solution", "Approach:": a word for a
  // way of working names none by itself; the words before it name it.
  bool way_head(std::size_t k) const {
    if (!ModelWords::holds(words().way_words, tokens_[k].word.normal)) return false;
    if (k + 1 >= tokens_.size()) return true;
    const Token& next = tokens_[k + 1];
    return next.kind != TokenKind::Word || next.after_line || grammar_word(next);
  }

  bool symbol_of_capability(const Token& t) const {
    const auto same = [&](const std::string& symbol) {
      return symbol_matches(t.text, symbol) || (symbol.size() >= 2 && to_lower_full(symbol) == t.lower);
    };
    return std::any_of(p_.inputs.begin(), p_.inputs.end(), [&](const InputSpec& i) { return same(i.symbol); }) ||
           std::any_of(p_.outputs.begin(), p_.outputs.end(), [&](const OutputSpec& o) { return same(o.symbol); });
  }

  bool known_form(const WordForm& f) const {
    const std::string stem = word_stem(f.normal);
    return own_.contains(stem) || sets_.story.contains(stem) || is_stop_word(f.bare) ||
           std::find(std::begin(GRAMMAR), std::end(GRAMMAR), f.bare) != std::end(GRAMMAR) ||
           number_word_value(f.bare) > 0;
  }

  // "chainage (value) m", "is # mm", "by -- m", "slopes # to 1", "2.5 m by
  // unknown", "x (figure missing from the sheet)": a mark, a bracket or a
  // word that stands where a number would, before a unit or a ratio, or after
  // a symbol or a dimension's "by".
  bool holds_a_place(std::size_t k) const {
    const std::size_t n = tokens_.size();
    const Token& t = tokens_[k];
    const auto mark = [&](std::size_t j) {
      const std::string& m = tokens_[j].text;
      return tokens_[j].kind == TokenKind::Punct && (m == "#" || m == ")" || m == "}" || m == ">" || m == "-" || m == "—" || m == "–");
    };
    const auto missing = [&](const Token& w) {
      return w.kind == TokenKind::Word && (ModelWords::holds(words().placeholders, w.lower) || w.lower == "missing" || w.lower == "value");
    };
    if (t.kind == TokenKind::Word && !t.unit && k > 1 && mark(k - 1) && parse_unit_cached(t.text).ok() && t.text.size() <= 4) {
      // A bracket holds a word that holds the place; "#" or "--" stand
      // where "is", "by" or "at" put a number, not after a unit ("64 ft — K") or as an arrow ("-> T").
      const std::string& m = tokens_[k - 1].text;
      if (m == ")" || m == "}" || m == ">") return m != ">" || tokens_[k - 2].text != "-" ? missing(tokens_[k - 2]) : false;
      std::size_t j = k - 1;
      while (j > 0 && mark(j) && !tokens_[j].after_line) --j;
      return j < k - 1 && !tokens_[j + 1].after_line && tokens_[j].kind == TokenKind::Word && grammar_word(tokens_[j]) && !tokens_[j].unit;
    }
    if (t.text == "#" && k + 2 < n && (tokens_[k + 1].lower == "to" || tokens_[k + 1].text == ":") && tokens_[k + 2].kind == TokenKind::Number) {
      return true;
    }
    if (missing(t) && k >= 2 && (tokens_[k - 1].lower == "by" || tokens_[k - 1].text == "×") && tokens_[k - 2].unit) return true;
    if (missing(t) && t.lower != "value") {
      std::size_t open = k;
      while (open > 0 && tokens_[open].text != "(" && k - open < 6) --open;
      return tokens_[open].text == "(" && open > 0 && symbol_of_capability(tokens_[open - 1]);
    }
    return false;
  }

  // "Gs = ___", "(?) kPa", "c = —,", "FS = )": a mark holding a value's place.
  bool placeholder(std::size_t k) const {
    if (holds_a_place(k)) return true;
    const Token& t = tokens_[k];
    if (t.text.size() >= 2 && t.text.find_first_not_of('_') == std::string::npos) return true;
    // "side slopes of horizontal to 1 vertical": a ratio without its first number.
    if (t.lower == "horizontal" && k + 2 < tokens_.size() && tokens_[k + 1].lower == "to" &&
        tokens_[k + 2].kind == TokenKind::Number && (k == 0 || tokens_[k - 1].kind != TokenKind::Number)) {
      return true;
    }
    // "with a 1.8 m base and :1 side slopes": a ratio without its first number.
    if (t.text == ":" && k + 1 < tokens_.size() && tokens_[k + 1].kind == TokenKind::Number && !tokens_[k + 1].after_space &&
        (k == 0 || (tokens_[k - 1].kind != TokenKind::Number && tokens_[k - 1].kind != TokenKind::Word) || t.after_space)) {
      return k == 0 || tokens_[k - 1].kind != TokenKind::Number;
    }
    if (t.kind != TokenKind::Punct) return false;
    const bool after_equals = k > 0 && (tokens_[k - 1].text == "=" || tokens_[k - 1].text == ":");
    const bool dash = t.text == "—" || t.text == "–" || t.text == "-" || t.text == "_";
    const bool ends = k + 1 == tokens_.size() || tokens_[k + 1].kind == TokenKind::Punct || tokens_[k + 1].after_line;
    if (dash && after_equals && ends) return true;
    if (t.text == "?" && k > 0 && k + 1 < tokens_.size() && tokens_[k - 1].text == "(" && tokens_[k + 1].text == ")") return true;
    // "Gs = :", "(FS = )": the value left out.
    return t.text == "=" && (k + 1 == tokens_.size() || (tokens_[k + 1].kind == TokenKind::Punct && tokens_[k + 1].text != "?" &&
                                                         tokens_[k + 1].text != "-" && tokens_[k + 1].text != "(" &&
                                                         tokens_[k + 1].text != "["));
  }

  // "two:1 side slopes", "three to 1", "b = five": a number written in words
  // where a value stands is the value, which no pass read.
  bool worded_value(std::size_t k) const {
    const Token& t = tokens_[k];
    if (number_word_value(t.word.bare) <= 0 || t.word.bare == "one") return false;
    const auto at = [&](std::size_t j) -> const Token* { return j < tokens_.size() ? &tokens_[j] : nullptr; };
    const Token* next = at(k + 1);
    const Token* after = at(k + 2);
    if (k > 0 && tokens_[k - 1].text == "=") return true;
    if (next == nullptr) return false;
    if (next->unit || next->lower == "horizontal" || next->lower == "vertical") return true;
    return after != nullptr && after->kind == TokenKind::Number && (next->text == ":" || next->lower == "to");
  }

  bool symbol_written(const Token& t) const {
    const bool marked = std::any_of(t.text.begin(), t.text.end(), [](char ch) {
      return (ch >= '0' && ch <= '9') || ch == '_' || ch == '\'' || static_cast<unsigned char>(ch) >= 0x80;
    });
    return t.text.size() <= 4 || marked || symbol_of_capability(t);
  }

  // A word with a role of its own, wherever it stands.
  bool has_role(std::size_t k) const {
    const Token& t = tokens_[k];
    // "[the Hazen plotting position]": words in brackets, each accounted for.
    if (t.kind == TokenKind::List && std::any_of(t.text.begin(), t.text.end(), [](char ch) {
          return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
        })) {
      const std::vector<Token> inner = tokenize_question(std::string_view(t.text).substr(1, t.text.size() - 2));
      return std::all_of(inner.begin(), inner.end(), [&](const Token& w) {
        return w.kind != TokenKind::Word || has_digit(w) || known_word(w) || (w.text.size() == 1 && capitalised_word(w));
      });
    }
    if (t.kind != TokenKind::Word || t.unit || held_[k] || claimed(k) || label(k) || has_digit(t)) return true;
    if (worded_value(k) || unit_without_number(k)) return false;
    // "cubic metres", "square feet": a unit's word; "a cubic parabola" is none.
    if ((t.lower == "cubic" || t.lower == "square") && !own_.contains(word_stem(t.lower))) {
      return k + 1 < tokens_.size() && (parse_unit_cached(tokens_[k + 1].text).ok() || unit_word(tokens_[k + 1]).has_value());
    }
    // The cheap lookups first: a symbol's forms take longest to match.
    if (known_word(t) || numbering(k) || way_head(k) || symbol_of_capability(t)) return true;
    // "metres", "kPa", "m³/s": a unit said without a number where none is missing.
    return parse_unit_cached(t.text).ok() || parse_unit_cached(t.lower).ok();
  }

  // A word known wherever it stands: a grammar word, one of the capability
  // or of the story, in any of its forms, or one of its own misspelt.
  bool known_word(const Token& t) const {
    if (grammar_word(t) || known_form(t.word) || own_.contains(word_stem(t.lower))) return true;
    // "φ-index": the pieces as the capability writes them.
    if (t.pieces.size() > 1) {
      std::string joined;
      for (const WordForm& f : t.pieces) joined += (joined.empty() ? "" : "-") + f.normal;
      if (own_.contains(word_stem(joined))) return true;
    }
    if (std::any_of(t.also.begin(), t.also.end(), [&](const std::string& w) { return own_.contains(word_stem(w)); })) {
      return true;
    }
    // "100-year", "two-hour": a count and a known word; a compound of known
    // words ("square-root", "capillary-rise") may name what none of them does.
    const std::span<const WordForm> pieces = word_pieces(t);
    const bool counted = pieces.size() > 1 && (number_word_value(pieces.front().bare) > 0 ||
                                               digits_only(pieces.front().bare));
    if (counted && std::all_of(pieces.begin() + 1, pieces.end(), [&](const WordForm& f) {
          return f.normal.empty() || known_form(f);
        })) {
      return true;
    }
    // "Dupuit-Thiem", "Cooper-Jacob": names the capability says, joined.
    if (pieces.size() > 1 && capitalised_word(t) && std::all_of(pieces.begin(), pieces.end(), [&](const WordForm& f) {
          return own_.contains(word_stem(f.normal));
        })) {
      return true;
    }
    return misspelt_own(t);
  }

  // "Rectangular channel m wide", "95 L/s now and L/s at build-out": a unit
  // that follows no number, where a value stands.
  bool unit_without_number(std::size_t k) const {
    if (grammar_word(tokens_[k])) return false;
    if (k > 0 && (tokens_[k - 1].kind == TokenKind::Number || tokens_[k - 1].kind == TokenKind::List || tokens_[k - 1].unit)) {
      return false;
    }
    const std::optional<UnitReading> unit = unit_after_number(tokens_, k - (k > 0 ? 1 : 0));
    if (k == 0 || !unit || unit->count == 0) return false;
    const std::size_t end = k + unit->count;
    // "Inflows, m³/s: 42, 68", "Pp = ? kN/m": a heading's unit, or the unit of what is asked.
    if (end < tokens_.size() && (tokens_[end].kind == TokenKind::Number || tokens_[end].text == "=" ||
                                 tokens_[end].text == ":" || tokens_[end].text == ")")) {
      return false;
    }
    if (tokens_[k - 1].text == "?" || tokens_[k - 1].text == "=" || tokens_[k - 1].text == ",") return false;
    static constexpr std::string_view NAMING[] = {"in", "per", "of", "to", "into", "as", "many", "much", "units", "unit",
                                                  "cubic", "square", "/", "(", "[", "what", "which"};
    if (is_one_of(tokens_[k - 1].lower, NAMING)) return false;
    if (unit->count >= 3) return true;
    const bool measured = end < tokens_.size() && tokens_[end].kind == TokenKind::Word &&
                          std::any_of(words().measures.begin(), words().measures.end(),
                                      [&](const auto& m) { return m.first == tokens_[end].lower; });
    return measured && !symbol_of_capability(tokens_[k]);
  }

  // "dischrage", "coeficient": one of the capability's words with one letter
  // left out, added, changed or two swapped, in a word long enough to tell.
  bool misspelt_own(const Token& t) const {
    const std::string stem = word_stem(t.word.normal);
    if (stem.size() < 6) return false;
    return std::any_of(own_.begin(), own_.end(), [&](const std::string& w) { return one_edit_apart(stem, w); });
  }

  // A sentence that closed evidence shows is context: a greeting, a
  // sign-off or a line of names; or one that places no number, names
  // nothing of any capability, points back at neither the thing nor the
  // calculation and names no one the model does not know.
  bool context_sentence(std::size_t from, std::size_t to) const {
    std::size_t first = from;
    while (first < to && tokens_[first].kind == TokenKind::Punct) ++first;
    if (first == to) return true;
    if (placed_in(from, to)) return false;
    const bool greeting = tokens_[first].kind == TokenKind::Word &&
                          ModelWords::holds(words().greeting_words, tokens_[first].word.bare);
    bool names_only = true;
    bool unknown_name = false;
    for (std::size_t k = first; k < to; ++k) {
      const Token& t = tokens_[k];
      if (t.kind == TokenKind::List && !has_role(k)) return false;
      if (t.kind != TokenKind::Word || t.unit) continue;
      const std::span<const WordForm> pieces = word_pieces(t);
      const auto named = [&](const std::string& w) { return sets_.capability_named.contains(word_stem(w)); };
      const bool names = std::any_of(pieces.begin(), pieces.end(), [&](const WordForm& f) { return named(f.normal); }) ||
                         named(t.word.normal) || way_noun(t);
      if (pointing(t) || (names && !grammar_word(t))) return false;
      const bool framing = ModelWords::holds(words().greeting_words, t.word.bare);
      names_only = names_only && (capitalised_word(t) || grammar_word(t) || framing || has_digit(t) ||
                                  sets_.story.contains(word_stem(t.word.normal)));
      // A name the model does not know may be a method's.
      const bool story = grammar_word(t) || sets_.story.contains(word_stem(t.word.normal));
      unknown_name = unknown_name || (capitalised_word(t) && k != first && !held_[k] && !story);
    }
    return greeting || names_only || !unknown_name;
  }

  // "it", "this version", "per", "apply", "Our spec requires laser
  // diffraction": a word that points back at the thing or the calculation,
  // or says how to work.
  bool pointing(const Token& t) const {
    const MethodTelling& telling = words().method_telling;
    return ModelWords::holds(words().pointing_words, t.word.bare) || ModelWords::holds(words().pointing_words, t.word.normal) ||
           ModelWords::holds(words().way_words, t.word.normal) || ModelWords::holds(telling.wanting, t.lower) ||
           ModelWords::holds(telling.doing, t.lower);
  }

  bool placed_in(std::size_t from, std::size_t to) const {
    for (std::size_t k = from; k < to; ++k) {
      if ((tokens_[k].kind == TokenKind::Number || tokens_[k].kind == TokenKind::List) && placed(k)) return true;
    }
    return false;
  }

};

}  // namespace

std::string word_stem(std::string_view word) {
  std::string s(word);
  const auto strip = [&](std::size_t n) { s.resize(s.size() - n); };
  const auto vowel = [](char ch) { return ch == 'a' || ch == 'e' || ch == 'i' || ch == 'o' || ch == 'u'; };
  if (s.size() > 4 && (s.ends_with("ies") || s.ends_with("ied"))) {
    strip(3);
    return s + "y";
  }
  if (s.size() > 5 && s.ends_with("ing")) {
    strip(3);
  } else if (s.size() > 4 && s.ends_with("ed")) {
    strip(2);
  } else if (s.size() > 4 && (s.ends_with("sses") || s.ends_with("shes") || s.ends_with("ches") || s.ends_with("xes"))) {
    strip(2);
  } else if (s.size() > 3 && s.ends_with('s') && !s.ends_with("ss") && !s.ends_with("us") && !s.ends_with("is")) {
    strip(1);
  }
  // "planned", "running": the consonant doubled before the ending.
  const std::size_t n = s.size();
  if (n > 3 && s[n - 1] == s[n - 2] && !vowel(s[n - 1]) && s[n - 1] != 'l' && s[n - 1] != 's' && s[n - 1] != 'f') {
    strip(1);
  }
  if (s.size() > 3 && s.back() == 'e') strip(1);
  return s;
}

bool one_edit_apart(std::string_view a, std::string_view b) {
  if (a.size() < b.size()) std::swap(a, b);
  if (a.size() - b.size() > 1 || b.size() < 5) return false;
  std::size_t i = 0;
  while (i < b.size() && a[i] == b[i]) ++i;
  if (i == b.size()) return a.size() != b.size();
  if (a.size() != b.size()) return a.substr(i + 1) == b.substr(i);
  if (a.substr(i + 1) == b.substr(i + 1)) return true;
  return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] && a.substr(i + 2) == b.substr(i + 2);
}

std::string plain_symbol(std::string_view text) {
  static const std::pair<std::string_view, std::string_view> SUBSCRIPTS[] = {
      {"ₐ", "a"}, {"ₑ", "e"}, {"ₒ", "o"}, {"ₓ", "x"}, {"ₕ", "h"}, {"ₖ", "k"}, {"ₗ", "l"}, {"ₘ", "m"},
      {"ₙ", "n"}, {"ₚ", "p"}, {"ₛ", "s"}, {"ₜ", "t"}, {"ᵢ", "i"}, {"ⱼ", "j"}, {"ᵣ", "r"}, {"ᵤ", "u"},
      {"ᵥ", "v"}, {"꜀", "c"}, {"₀", "0"}, {"₁", "1"}, {"₂", "2"}, {"₃", "3"}, {"₄", "4"}, {"₅", "5"},
      {"₆", "6"}, {"₇", "7"}, {"₈", "8"}, {"₉", "9"}};
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    bool done = false;
    for (const auto& [from, to] : SUBSCRIPTS) {
      if (text.substr(i).starts_with(from)) {
        out += to;
        i += from.size();
        done = true;
        break;
      }
    }
    if (done) continue;
    if (text[i] != '_') out += text[i];
    ++i;
  }
  return out;
}


namespace {

// The lower-case letters of a symbol, its Greek letters by name ("Δ" as "d").
std::string symbol_letters(std::string_view text, bool initials = false) {
  static const std::pair<std::string_view, std::string_view> GREEK[] = {
      {"α", "alpha"}, {"β", "beta"}, {"γ", "gamma"}, {"δ", "delta"}, {"Δ", "d"}, {"ε", "epsilon"}, {"θ", "theta"},
      {"λ", "lambda"}, {"μ", "mu"}, {"ρ", "rho"}, {"σ", "sigma"}, {"τ", "tau"}, {"φ", "phi"}, {"ϕ", "phi"}, {"ψ", "psi"}};
  std::string plain = plain_symbol(text);
  std::erase(plain, '\'');
  std::string named;
  for (std::size_t i = 0; i < plain.size();) {
    const auto greek = std::find_if(std::begin(GREEK), std::end(GREEK),
                                    [&](const auto& g) { return std::string_view(plain).substr(i).starts_with(g.first); });
    if (greek != std::end(GREEK)) {
      named += initials ? greek->second.substr(0, 1) : greek->second;
      i += greek->first.size();
    } else {
      named += plain[i++];
    }
  }
  return to_lower_full(named);
}

}  // namespace

bool ends_sentence(std::span<const Token> tokens, std::size_t k) {
  if (!closes_sentence(tokens[k])) return false;
  return !(tokens[k].text == "?" && k > 0 && k + 1 < tokens.size() && tokens[k - 1].text == "(" && tokens[k + 1].text == ")");
}

bool symbol_matches(std::string_view written, std::string_view symbol) {
  if (written == symbol) return true;
  // "Δσ" of "ds", "σ'p" of "sp": Greek letters as the model's symbols write them, by their first letter.
  if (symbol_letters(written, true) == symbol_letters(symbol) && plain_symbol(written).size() > 1) return true;
  const std::string asked = symbol_letters(written);
  const std::string own = symbol_letters(symbol);
  // One letter is a symbol only as written: "n" is not "N".
  if (asked == own) return plain_symbol(written).size() > 1 || plain_symbol(written) == plain_symbol(symbol);
  // "Δσz" of "dsigma": a component's letter after a longer symbol.
  if (own.size() >= 3 && asked.size() == own.size() + 1 && asked.starts_with(own)) return true;
  // "T_r" of "T", "z_c" of "z_crack": a subscript written after the symbol, or the start of its own.
  const std::size_t mark = written.find('_');
  if (mark != std::string_view::npos && mark > 0) {
    if (symbol_letters(written.substr(0, mark)) == own && own.size() == 1) return true;
    if (asked.size() >= 2 && own.starts_with(asked) && symbol.find('_') != std::string_view::npos) return true;
  }
  return false;
}

std::vector<std::string> unaccounted_words(const AuditContext& c, const ProcedureSpec& p, const Reading& r) {
  // A model whose data gives words no roles cannot account for them.
  if (c.question.model_words->word_roles.empty()) return {};
  WordAccount body(c, p, r, false);
  WordAccount letter(c, p, r, true);
  const std::vector<std::size_t> words = body.unaccounted();
  const std::vector<std::size_t> signed_words = letter.unaccounted();
  if (const char* debug = std::getenv("QV_ASK_DEBUG"); debug != nullptr && std::string_view(debug) == "3") {
    if (std::getenv("QV_ASK_TOKENS") != nullptr) {
      std::cerr << "tokens:";
      for (const Token& t : c.question.tokens) std::cerr << (t.after_line ? " / " : " ") << t.text;
      std::cerr << "\nletter:";
      for (const Token& t : c.question.letter) std::cerr << (t.after_line ? " / " : " ") << t.text;
      std::cerr << "\n";
    }
    if (std::getenv("QV_ASK_WHY") != nullptr) {
      std::cerr << "roles " << p.key << ":";
      for (std::size_t k = 0; k < c.question.tokens.size(); ++k) {
        if (c.question.tokens[k].kind == TokenKind::Word) std::cerr << " " << c.question.tokens[k].text << "=" << body.role_of(k);
      }
      std::cerr << "\n";
    }
    std::cerr << "words " << p.key << ":";
    for (const std::size_t k : words) std::cerr << " [" << c.question.tokens[k].text << "]";
    for (const std::size_t k : signed_words) std::cerr << " [" << c.question.letter[k].text << "]";
    std::cerr << "\n";
  }
  std::vector<std::string> out = body.quoted(words);
  for (std::string& phrase : letter.quoted(signed_words)) out.push_back(std::move(phrase));
  return out;
}

}  // namespace qv
