#include "qv/question/lexicon.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>

#include "qv/base/embedded.hpp"
#include "question/lexicon_image.hpp"

namespace qv {

// A named namespace: the engine's sources compile in groups, where the
// file-local names of one would meet another's.
namespace lexicon_detail {

using lexicon_image::BLOCK_LEMMAS;
using lexicon_image::BlockRecord;
using lexicon_image::ClassRecord;
using lexicon_image::ExceptionRecord;
using lexicon_image::Header;
using lexicon_image::MAX_TEXT;

constexpr std::size_t CAPACITY = MAX_TEXT + 8;

// A lemma's number (-1 for none) and what it is.
struct Lemma {
  std::int32_t number = -1;
  ClassRecord what{};

  bool is(std::uint8_t part) const { return number >= 0 && (what.parts & part) != 0; }
};

// The embedded image, read in place: records are copied out field by field
// as a lookup meets them, so nothing is parsed at start.
class Table {
 public:
  Table() {
    const std::span<const unsigned char> bytes = QV_EMBEDDED(qv_lexicon_image);
    Header h{};
    if (bytes.size() < sizeof h) return;
    std::memcpy(&h, bytes.data(), sizeof h);
    const std::size_t filter = lexicon_image::FORM_FILTER_BITS / 8;
    const std::size_t classes = std::size_t{h.class_count} * sizeof(ClassRecord);
    const std::size_t blocks = std::size_t{h.block_count} * sizeof(BlockRecord);
    const std::size_t exceptions = std::size_t{h.exception_count} * sizeof(ExceptionRecord);
    // A damaged image reads as an empty lexicon (the tests look words up).
    if (std::memcmp(h.magic, lexicon_image::MAGIC, sizeof h.magic) != 0 ||
        bytes.size() != sizeof h + filter + classes + blocks + h.heads_size + h.blocks_size + exceptions + h.forms_size ||
        h.block_count != (h.lemma_count + BLOCK_LEMMAS - 1) / BLOCK_LEMMAS)
      return;
    filter_ = bytes.data() + sizeof h;
    classes_ = filter_ + filter;
    blocks_ = classes_ + classes;
    heads_ = reinterpret_cast<const char*>(blocks_ + blocks);
    lemmas_ = blocks_ + blocks + h.heads_size;
    exceptions_ = lemmas_ + h.blocks_size;
    forms_ = reinterpret_cast<const char*>(exceptions_ + exceptions);
    lemma_count_ = h.lemma_count;
    class_count_ = h.class_count;
    block_count_ = h.block_count;
    heads_size_ = h.heads_size;
    exception_count_ = h.exception_count;
  }

  Lemma find(std::string_view key) const {
    if (key.empty() || key.size() > MAX_TEXT) return {};
    // The last block whose head is not after the key.
    std::uint32_t low = 0, high = block_count_;
    while (low < high) {
      const std::uint32_t middle = low + (high - low) / 2;
      if (head(middle) <= key)
        low = middle + 1;
      else
        high = middle;
    }
    if (low == 0) return {};
    return find_in(low - 1, key);
  }

  // The lemma's text, written into `buffer`.
  std::string_view text(std::int32_t number, char* buffer) const {
    std::string_view out;
    walk(static_cast<std::uint32_t>(number) / BLOCK_LEMMAS, buffer,
         [&](std::uint32_t n, std::string_view text, std::uint16_t) {
           if (n == static_cast<std::uint32_t>(number)) out = text;
           return !out.empty();
         });
    return out;
  }

  Lemma lemma(std::int32_t number) const {
    Lemma out;
    char buffer[CAPACITY];
    walk(static_cast<std::uint32_t>(number) / BLOCK_LEMMAS, buffer,
         [&](std::uint32_t n, std::string_view, std::uint16_t what) {
           if (n == static_cast<std::uint32_t>(number)) out = {number, class_record(what)};
           return out.number >= 0;
         });
    return out;
  }

  // Whether the exception lists give `form` as `part`, and its first base
  // that is a lemma of that part.
  struct Listed {
    bool listed = false;
    Lemma base;
  };
  Listed listed_base(std::string_view form, std::uint8_t part) const {
    if (filter_ == nullptr) return {};
    for (const bool second : {false, true}) {
      const std::uint32_t bit = lexicon_image::form_bits(form, second);
      if ((filter_[bit / 8] & (1u << (bit % 8))) == 0) return {};
    }
    std::uint32_t low = 0, high = exception_count_;
    while (low < high) {
      const std::uint32_t middle = low + (high - low) / 2;
      const ExceptionRecord r = exception(middle);
      const int order = std::string_view(forms_ + r.form, r.length).compare(form);
      if (order < 0 || (order == 0 && r.part < part))
        low = middle + 1;
      else
        high = middle;
    }
    Listed out;
    for (; low < exception_count_; ++low) {
      const ExceptionRecord r = exception(low);
      if (r.part != part || std::string_view(forms_ + r.form, r.length) != form) break;
      out.listed = true;
      if (r.base != lexicon_image::NO_BASE) {
        out.base = lemma(static_cast<std::int32_t>(r.base));
        break;
      }
    }
    return out;
  }

 private:
  template <class T>
  T record(const unsigned char* at, std::uint32_t i) const {
    T r;
    std::memcpy(&r, at + std::size_t{i} * sizeof r, sizeof r);
    return r;
  }
  ExceptionRecord exception(std::uint32_t i) const { return record<ExceptionRecord>(exceptions_, i); }
  ClassRecord class_record(std::uint16_t i) const { return i < class_count_ ? record<ClassRecord>(classes_, i) : ClassRecord{}; }

  std::string_view head(std::uint32_t block) const {
    const std::uint32_t start = record<BlockRecord>(blocks_, block).head;
    const std::uint32_t end = block + 1 < block_count_ ? record<BlockRecord>(blocks_, block + 1).head : heads_size_;
    return {heads_ + start, end - start};
  }

  // The key among the block's lemmas, whose head is not after it. A text
  // is compared only where it differs from the one before: `match` is the
  // length that the text before, which sorts before the key, shares with it.
  Lemma find_in(std::uint32_t block, std::string_view key) const {
    const std::string_view first = head(block);
    const unsigned char* at = lemmas_ + record<BlockRecord>(blocks_, block).lemmas;
    const std::uint32_t start = block * BLOCK_LEMMAS, end = std::min(start + BLOCK_LEMMAS, lemma_count_);
    std::size_t match = 0;
    for (std::uint32_t n = start; n < end; ++n) {
      const std::size_t shared = n == start ? 0 : at[0], suffix = n == start ? first.size() : at[1];
      const char* tail = n == start ? first.data() : reinterpret_cast<const char*>(at + 2);
      const unsigned char* what = at + 2 + at[1];
      at = what + sizeof(std::uint16_t);
      // Keeping more of the text before than the key does, a text still
      // sorts before the key; keeping less, after it.
      if (shared > match) continue;
      if (shared < match) return {};
      const std::size_t size = shared + suffix;
      std::size_t i = shared;
      while (i < size && i < key.size() && tail[i - shared] == key[i]) ++i;
      if (i == size && i == key.size()) {
        std::uint16_t c;
        std::memcpy(&c, what, sizeof c);
        return {static_cast<std::int32_t>(n), class_record(c)};
      }
      if (i == key.size() || (i < size && static_cast<unsigned char>(tail[i - shared]) > static_cast<unsigned char>(key[i])))
        return {};
      match = i;
    }
    return {};
  }

  // Calls each(number, text, class) for the block's lemmas in order until it
  // returns true; the text is decoded into `buffer`.
  template <class Each>
  void walk(std::uint32_t block, char* buffer, Each each) const {
    if (block >= block_count_) return;
    const std::string_view first = head(block);
    if (first.size() > MAX_TEXT) return;
    std::memcpy(buffer, first.data(), first.size());
    std::size_t size = first.size();
    const unsigned char* at = lemmas_ + record<BlockRecord>(blocks_, block).lemmas;
    const std::uint32_t start = block * BLOCK_LEMMAS, end = std::min(start + BLOCK_LEMMAS, lemma_count_);
    for (std::uint32_t n = start; n < end; ++n) {
      const std::size_t shared = at[0], suffix = at[1];
      if (shared > size || shared + suffix > MAX_TEXT) return;
      std::memcpy(buffer + shared, at + 2, suffix);
      size = shared + suffix;
      std::uint16_t what;
      std::memcpy(&what, at + 2 + suffix, sizeof what);
      at += 2 + suffix + sizeof what;
      if (each(n, std::string_view(buffer, size), what)) return;
    }
  }

  const unsigned char* filter_ = nullptr;
  const unsigned char* classes_ = nullptr;
  const unsigned char* blocks_ = nullptr;
  const char* heads_ = nullptr;
  const unsigned char* lemmas_ = nullptr;
  const unsigned char* exceptions_ = nullptr;
  const char* forms_ = nullptr;
  std::uint32_t lemma_count_ = 0, class_count_ = 0, block_count_ = 0, heads_size_ = 0, exception_count_ = 0;
};

const Table& table() {
  static const Table t;
  return t;
}

// WordNet's detachment rules, tried in its order.
struct Rule {
  std::string_view ending, replacement;
};
constexpr Rule NOUN_RULES[] = {{"s", ""},    {"ses", "s"},   {"xes", "x"},  {"zes", "z"},
                               {"ches", "ch"}, {"shes", "sh"}, {"men", "man"}, {"ies", "y"}};
constexpr Rule VERB_RULES[] = {{"s", ""},  {"ies", "y"}, {"es", "e"},  {"es", ""},
                               {"ed", "e"}, {"ed", ""},   {"ing", "e"}, {"ing", ""}};
constexpr Rule ADJECTIVE_RULES[] = {{"er", ""}, {"est", ""}, {"er", "e"}, {"est", "e"}};

std::span<const Rule> rules_of(std::uint8_t part) {
  switch (part) {
    case NOUN: return NOUN_RULES;
    case VERB: return VERB_RULES;
    case ADJECTIVE: return ADJECTIVE_RULES;
    default: return {};
  }
}

Lemma inflected_base(const Table& t, std::string_view word, std::uint8_t part);

// The collocation with its word [begin, end) inflected, if a lemma of `part`.
Lemma with_word_inflected(const Table& t, std::string_view words, std::size_t begin, std::size_t end,
                          std::uint8_t part) {
  const Lemma base = inflected_base(t, words.substr(begin, end - begin), part);
  if (base.number < 0) return {};
  char piece[CAPACITY], buffer[CAPACITY];
  const std::string_view text = t.text(base.number, piece);
  const std::size_t size = begin + text.size() + (words.size() - end);
  if (size > CAPACITY) return {};
  std::memcpy(buffer, words.data(), begin);
  std::memcpy(buffer + begin, text.data(), text.size());
  std::memcpy(buffer + begin + text.size(), words.data() + end, words.size() - end);
  const Lemma found = t.find(std::string_view(buffer, size));
  return found.is(part) ? found : Lemma{};
}

// The lemma of `part` that `word` inflects: WordNet's morphy.
Lemma inflected_base(const Table& t, std::string_view word, std::uint8_t part) {
  // A listed form takes no suffix rule: "bed" is no "be" + "d".
  const Table::Listed listed = t.listed_base(word, part);
  if (listed.listed) return listed.base;
  // A collocation inflects one of its words: a phrasal verb its first
  // ("reaches out", "ate up"), a noun its last, as that word alone inflects
  // ("football heroes") or else by the rules below.
  const std::size_t first_space = word.find(' ');
  if (first_space != std::string_view::npos) {
    if (part == VERB) return with_word_inflected(t, word, 0, first_space, VERB);
    if (part != NOUN) return {};
    const Lemma last = with_word_inflected(t, word, word.rfind(' ') + 1, word.size(), NOUN);
    if (last.number >= 0) return last;
  }
  // A noun in -ss ("stress") or of two letters is no plural.
  if (part == NOUN && (word.size() <= 2 || word.ends_with("ss"))) return {};
  char buffer[CAPACITY];
  for (const Rule& rule : rules_of(part)) {
    if (word.size() <= rule.ending.size() || !word.ends_with(rule.ending)) continue;
    const std::size_t stem = word.size() - rule.ending.size();
    if (stem + rule.replacement.size() > CAPACITY) continue;
    std::memcpy(buffer, word.data(), stem);
    std::memcpy(buffer + stem, rule.replacement.data(), rule.replacement.size());
    const Lemma found = t.find(std::string_view(buffer, stem + rule.replacement.size()));
    if (found.is(part)) return found;
  }
  return {};
}

constexpr std::uint8_t PARTS[] = {NOUN, VERB, ADJECTIVE, ADVERB};

// Per part, the word as that part's lemma and the lemma it inflects.
struct Reading {
  Lemma written[4];
  Lemma inflects[4];

  // The lemma that stands for the word as part i: the one it inflects, else
  // the word itself.
  const Lemma& lemma(std::size_t i) const { return inflects[i].number >= 0 ? inflects[i] : written[i]; }
  // Another reading's parts that this one lacks.
  void add(const Reading& other) {
    for (std::size_t i = 0; i < 4; ++i) {
      if (lemma(i).number >= 0) continue;
      written[i] = other.written[i];
      inflects[i] = other.inflects[i];
    }
  }
};

Reading read_key(const Table& t, std::string_view key, bool inflect) {
  Reading r;
  const Lemma found = t.find(key);
  for (std::size_t i = 0; i < 4; ++i) {
    if (found.is(PARTS[i])) r.written[i] = found;
    if (inflect) r.inflects[i] = inflected_base(t, key, PARTS[i]);
  }
  return r;
}

// The word lower-cased (ASCII only: no lemma has other letters) in a buffer
// of its own.
struct Key {
  char text[CAPACITY];
  std::size_t size = 0;

  bool take(std::string_view word) {
    if (word.empty() || word.size() > MAX_TEXT + 4) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
      const char c = word[i];
      text[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    size = word.size();
    return true;
  }
  std::string_view view() const { return {text, size}; }
};

// Calls each(spelling, inflect) for the word as written and, when it has a
// hyphen, for WordNet's other spellings of it, the hyphens as spaces ("cross
// section") and left out ("sidewall"), until each returns true. Only the
// first two inflect: "part-timer" is no "parttime" + "r". Spaces are never
// left out: "a head" is no "ahead".
template <class Each>
void for_each_spelling(std::string_view word, Each each) {
  Key key;
  if (!key.take(word) || each(key.view(), true) || key.view().find('-') == std::string_view::npos) return;
  Key joined;
  for (std::size_t i = 0; i < key.size; ++i) {
    if (key.text[i] != '-') joined.text[joined.size++] = key.text[i];
    if (key.text[i] == '-') key.text[i] = ' ';
  }
  if (!each(key.view(), true) && joined.size > 0) each(joined.view(), false);
}

// Each spelling adds the parts the ones before lack: "cross-section" is an
// adjective as written and a noun as "cross section".
Reading read_word(const Table& t, std::string_view word) {
  Reading r;
  for_each_spelling(word, [&](std::string_view spelling, bool inflect) {
    r.add(read_key(t, spelling, inflect));
    return false;
  });
  return r;
}

std::string& base_slot(LexiconWord& w, std::size_t i) {
  std::string* slots[] = {&w.noun_base, &w.verb_base, &w.adjective_base, &w.adverb_base};
  return *slots[i];
}

}  // namespace lexicon_detail

LexiconWord look_up_word(std::string_view word) {
  using namespace lexicon_detail;
  const Table& t = table();
  const Reading r = read_word(t, word);
  LexiconWord out;
  char buffer[CAPACITY];
  for (std::size_t i = 0; i < 4; ++i) {
    if (r.written[i].number >= 0) out.written_parts |= PARTS[i];
    const Lemma& base = r.lemma(i);
    if (base.number < 0) continue;
    out.parts |= PARTS[i];
    base_slot(out, i) = std::string(t.text(base.number, buffer));
  }
  // Kinds and names of both the word as written and the lemma it inflects:
  // "glasses" names spectacles and, through "glass", a substance.
  bool proper = true;
  for (const Lemma* l : {&r.written[0], &r.inflects[0]}) {
    if (l->number < 0) continue;
    out.noun_kinds |= l->what.noun_kinds & ~lexicon_image::PROPER_ONLY;
    proper = proper && (l->what.noun_kinds & lexicon_image::PROPER_ONLY) != 0;
  }
  out.proper_only = out.is(NOUN) && proper;
  for (const Lemma* l : {&r.written[1], &r.inflects[1]})
    if (l->number >= 0) out.verb_kinds |= l->what.verb_kinds;
  return out;
}

std::uint8_t lexicon_parts(std::string_view word) {
  using namespace lexicon_detail;
  const Reading r = read_word(table(), word);
  std::uint8_t parts = 0;
  for (std::size_t i = 0; i < 4; ++i)
    if (r.lemma(i).number >= 0) parts |= PARTS[i];
  return parts;
}

bool lexicon_has(std::string_view lemma, std::uint8_t parts) {
  using namespace lexicon_detail;
  const Table& t = table();
  bool has = false;
  for_each_spelling(lemma, [&](std::string_view spelling, bool) { return has = t.find(spelling).is(parts); });
  return has;
}

std::string_view wordnet_notice() {
  return "This software and database is being provided to you, the LICENSEE, by Princeton University under the "
         "following license. By obtaining, using and/or copying this software and database, you agree that you have "
         "read, understood, and will comply with these terms and conditions.:\n"
         "\n"
         "Permission to use, copy, modify and distribute this software and database and its documentation for any "
         "purpose and without fee or royalty is hereby granted, provided that you agree to comply with the following "
         "copyright notice and statements, including the disclaimer, and that the same appear on ALL copies of the "
         "software, database and documentation, including modifications that you make for internal use or for "
         "distribution.\n"
         "\n"
         "WordNet 3.0 Copyright 2006 by Princeton University. All rights reserved.\n"
         "\n"
         "THIS SOFTWARE AND DATABASE IS PROVIDED \"AS IS\" AND PRINCETON UNIVERSITY MAKES NO REPRESENTATIONS OR "
         "WARRANTIES, EXPRESS OR IMPLIED. BY WAY OF EXAMPLE, BUT NOT LIMITATION, PRINCETON UNIVERSITY MAKES NO "
         "REPRESENTATIONS OR WARRANTIES OF MERCHANTABILITY OR FITNESS FOR ANY PARTICULAR PURPOSE OR THAT THE USE OF "
         "THE LICENSED SOFTWARE, DATABASE OR DOCUMENTATION WILL NOT INFRINGE ANY THIRD PARTY PATENTS, COPYRIGHTS, "
         "TRADEMARKS OR OTHER RIGHTS.\n"
         "\n"
         "The name of Princeton University or Princeton may not be used in advertising or publicity pertaining to "
         "distribution of the software and/or database. Title to copyright in this software, database and any "
         "associated documentation shall at all times remain with Princeton University and LICENSEE agrees to "
         "preserve same.";
}

}  // namespace qv
