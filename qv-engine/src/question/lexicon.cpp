#include "qv/question/lexicon.hpp"

#include <cstddef>
#include <cstring>
#include <span>

#include "qv/base/embedded.hpp"
#include "question/lexicon_image.hpp"

namespace qv {

// A named namespace: the engine's sources compile in groups, where the
// file-local names of one would meet another's.
namespace lexicon_detail {

using lexicon_image::ExceptionRecord;
using lexicon_image::Header;
using lexicon_image::LemmaRecord;

constexpr std::size_t CAPACITY = lexicon_image::MAX_TEXT + 8;

// The embedded image, read in place: the records are copied out field by
// field, so nothing is parsed at start.
class Table {
 public:
  Table() {
    const std::span<const unsigned char> bytes = QV_EMBEDDED(qv_lexicon_image);
    Header header{};
    if (bytes.size() < sizeof header) return;
    std::memcpy(&header, bytes.data(), sizeof header);
    const std::size_t lemmas = std::size_t{header.lemma_count} * sizeof(LemmaRecord);
    const std::size_t exceptions = std::size_t{header.exception_count} * sizeof(ExceptionRecord);
    // A damaged image reads as an empty lexicon (the tests look words up).
    if (std::memcmp(header.magic, lexicon_image::MAGIC, sizeof header.magic) != 0 ||
        bytes.size() != sizeof header + lemmas + exceptions + header.pool_size)
      return;
    lemmas_ = bytes.data() + sizeof header;
    exceptions_ = lemmas_ + lemmas;
    pool_ = reinterpret_cast<const char*>(exceptions_ + exceptions);
    lemma_count_ = header.lemma_count;
    exception_count_ = header.exception_count;
  }

  LemmaRecord lemma(std::uint32_t i) const {
    LemmaRecord r;
    std::memcpy(&r, lemmas_ + std::size_t{i} * sizeof r, sizeof r);
    return r;
  }

  std::string_view text(std::uint32_t i) const {
    const unsigned char* r = lemmas_ + std::size_t{i} * sizeof(LemmaRecord);
    std::uint32_t at;
    std::memcpy(&at, r + offsetof(LemmaRecord, text), sizeof at);
    return {pool_ + at, r[offsetof(LemmaRecord, length)]};
  }

  // The lemma's index, or -1.
  std::int32_t find(std::string_view key) const {
    std::uint32_t low = 0, high = lemma_count_;
    while (low < high) {
      const std::uint32_t middle = low + (high - low) / 2;
      const int order = text(middle).compare(key);
      if (order == 0) return static_cast<std::int32_t>(middle);
      if (order < 0)
        low = middle + 1;
      else
        high = middle;
    }
    return -1;
  }

  // The index of the first base the exception lists give `form` as `part`,
  // or -1.
  std::int32_t listed_base(std::string_view form, std::uint8_t part) const {
    std::uint32_t low = 0, high = exception_count_;
    while (low < high) {
      const std::uint32_t middle = low + (high - low) / 2;
      const ExceptionRecord r = exception(middle);
      const int order = std::string_view(pool_ + r.form, r.length).compare(form);
      if (order < 0 || (order == 0 && r.part < part))
        low = middle + 1;
      else
        high = middle;
    }
    if (low == exception_count_) return -1;
    const ExceptionRecord r = exception(low);
    if (r.part != part || std::string_view(pool_ + r.form, r.length) != form) return -1;
    return static_cast<std::int32_t>(r.base);
  }

 private:
  ExceptionRecord exception(std::uint32_t i) const {
    ExceptionRecord r;
    std::memcpy(&r, exceptions_ + std::size_t{i} * sizeof r, sizeof r);
    return r;
  }

  const unsigned char* lemmas_ = nullptr;
  const unsigned char* exceptions_ = nullptr;
  const char* pool_ = nullptr;
  std::uint32_t lemma_count_ = 0, exception_count_ = 0;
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

bool lemma_of(const Table& t, std::int32_t i, std::uint8_t part) { return i >= 0 && (t.lemma(i).parts & part) != 0; }

// The lemma of `part` that `word` inflects, or -1: WordNet's morphy.
std::int32_t inflected_base(const Table& t, std::string_view word, std::uint8_t part) {
  const std::int32_t listed = t.listed_base(word, part);
  if (listed >= 0) return listed;
  // A noun in -ss ("stress") or of two letters is no plural.
  if (part == NOUN && (word.size() <= 2 || word.ends_with("ss"))) return -1;
  char buffer[CAPACITY];
  for (const Rule& rule : rules_of(part)) {
    if (word.size() <= rule.ending.size() || !word.ends_with(rule.ending)) continue;
    const std::size_t stem = word.size() - rule.ending.size();
    if (stem + rule.replacement.size() > CAPACITY) continue;
    std::memcpy(buffer, word.data(), stem);
    std::memcpy(buffer + stem, rule.replacement.data(), rule.replacement.size());
    const std::int32_t found = t.find(std::string_view(buffer, stem + rule.replacement.size()));
    if (lemma_of(t, found, part)) return found;
  }
  // A phrasal verb inflects its first word: "reaches out", "ate up".
  const std::size_t space = word.find(' ');
  if (part != VERB || space == std::string_view::npos) return -1;
  const std::int32_t first = inflected_base(t, word.substr(0, space), VERB);
  if (first < 0) return -1;
  const std::string_view head = t.text(first), rest = word.substr(space);
  if (head.size() + rest.size() > CAPACITY) return -1;
  std::memcpy(buffer, head.data(), head.size());
  std::memcpy(buffer + head.size(), rest.data(), rest.size());
  const std::int32_t found = t.find(std::string_view(buffer, head.size() + rest.size()));
  return lemma_of(t, found, VERB) ? found : -1;
}

constexpr std::uint8_t PARTS[] = {NOUN, VERB, ADJECTIVE, ADVERB};

// Per part, the word as that part's lemma and the lemma it inflects
// (indexes, -1 none).
struct Reading {
  std::int32_t written[4] = {-1, -1, -1, -1};
  std::int32_t inflects[4] = {-1, -1, -1, -1};

  // The lemma that stands for the word as part i: the one it inflects, else
  // the word itself.
  std::int32_t lemma(std::size_t i) const { return inflects[i] >= 0 ? inflects[i] : written[i]; }
  // Another reading's parts that this one lacks.
  void add(const Reading& other) {
    for (std::size_t i = 0; i < 4; ++i) {
      if (lemma(i) >= 0) continue;
      written[i] = other.written[i];
      inflects[i] = other.inflects[i];
    }
  }
};

Reading read_key(const Table& t, std::string_view key) {
  Reading r;
  const std::int32_t found = t.find(key);
  for (std::size_t i = 0; i < 4; ++i) {
    if (lemma_of(t, found, PARTS[i])) r.written[i] = found;
    r.inflects[i] = inflected_base(t, key, PARTS[i]);
  }
  return r;
}

// The word lower-cased (ASCII only: no lemma has other letters) in a buffer
// of its own, where a hyphen can become a space.
struct Key {
  char text[CAPACITY];
  std::size_t size = 0;

  bool take(std::string_view word) {
    if (word.empty() || word.size() > lexicon_image::MAX_TEXT + 4) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
      const char c = word[i];
      text[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    size = word.size();
    return true;
  }
  std::string_view view() const { return {text, size}; }
  // "cross-section" as "cross section"; false when it has no hyphen.
  bool unhyphenate() {
    bool any = false;
    for (std::size_t i = 0; i < size; ++i) {
      if (text[i] != '-') continue;
      text[i] = ' ';
      any = true;
    }
    return any;
  }
};

// A hyphenated word reads as written and as a collocation too:
// "cross-section" is an adjective, "cross section" a noun.
Reading read_word(const Table& t, std::string_view word) {
  Key key;
  if (!key.take(word)) return {};
  Reading r = read_key(t, key.view());
  if (key.unhyphenate()) r.add(read_key(t, key.view()));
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
  for (std::size_t i = 0; i < 4; ++i) {
    if (r.written[i] >= 0) out.written_parts |= PARTS[i];
    const std::int32_t base = r.lemma(i);
    if (base < 0) continue;
    out.parts |= PARTS[i];
    base_slot(out, i) = std::string(t.text(base));
  }
  // Kinds and names of both the word as written and the lemma it inflects:
  // "glasses" names spectacles and, through "glass", a substance.
  bool proper = true;
  for (const std::int32_t i : {r.written[0], r.inflects[0]}) {
    if (i < 0) continue;
    const LemmaRecord l = t.lemma(i);
    out.noun_kinds |= l.noun_kinds & ~lexicon_image::PROPER_ONLY;
    proper = proper && (l.noun_kinds & lexicon_image::PROPER_ONLY) != 0;
  }
  out.proper_only = out.is(NOUN) && proper;
  for (const std::int32_t i : {r.written[1], r.inflects[1]})
    if (i >= 0) out.verb_kinds |= t.lemma(i).verb_kinds;
  return out;
}

std::uint8_t lexicon_parts(std::string_view word) {
  using namespace lexicon_detail;
  const Reading r = read_word(table(), word);
  std::uint8_t parts = 0;
  for (std::size_t i = 0; i < 4; ++i)
    if (r.lemma(i) >= 0) parts |= PARTS[i];
  return parts;
}

bool lexicon_has(std::string_view lemma, std::uint8_t parts) {
  using namespace lexicon_detail;
  const Table& t = table();
  Key key;
  if (!key.take(lemma)) return false;
  const auto has = [&] {
    const std::int32_t found = t.find(key.view());
    return found >= 0 && (t.lemma(found).parts & parts) != 0;
  };
  return has() || (key.unhyphenate() && has());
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
