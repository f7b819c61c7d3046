#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// English words as WordNet 3.0 knows them, compiled into the program at
// build time: a word's parts of speech, its base forms, and what kinds of
// thing its noun senses name. It says what kind of word a word is, never that
// a word is harmless.
namespace qv {

enum PartOfSpeech : std::uint8_t { NOUN = 1, VERB = 2, ADJECTIVE = 4, ADVERB = 8 };

// WordNet's noun lex files 03..28, in order.
enum class NounKind : std::uint8_t {
  Tops, Act, Animal, Artifact, Attribute, Body, Cognition, Communication, Event, Feeling, Food, Group, Location,
  Motive, Object, Person, Phenomenon, Plant, Possession, Process, Quantity, Relation, Shape, State, Substance, Time
};
// WordNet's verb lex files 29..43, in order.
enum class VerbKind : std::uint8_t {
  Body, Change, Cognition, Communication, Competition, Consumption, Contact, Creation, Emotion, Motion, Perception,
  Possession, Social, Stative, Weather
};

struct LexiconWord {
  std::uint8_t parts = 0;          // PartOfSpeech bits: of the word as written or of a base form it inflects
  std::uint8_t written_parts = 0;  // PartOfSpeech bits of the word exactly as written (a lemma itself)
  std::uint32_t noun_kinds = 0;    // bit (1u << NounKind) per kind among the noun senses of the word and its base
  std::uint32_t verb_kinds = 0;    // bit (1u << VerbKind) likewise
  bool proper_only = false;        // a noun whose every sense is a capitalised name
  // The base form per part (the word itself when it is that part's lemma and
  // inflects none), empty when the word is not that part.
  std::string noun_base, verb_base, adjective_base, adverb_base;

  bool known() const { return parts != 0; }
  bool is(PartOfSpeech p) const { return (parts & p) != 0; }
  bool names(NounKind k) const { return (noun_kinds & (1u << static_cast<unsigned>(k))) != 0; }
  bool does(VerbKind k) const { return (verb_kinds & (1u << static_cast<unsigned>(k))) != 0; }
};

// A word (or a collocation, its words joined by one space) as the lexicon
// knows it; unknown gives parts 0. ASCII capitals read as lower case. Base
// forms follow WordNet's morphy: the exception lists first, then the suffix
// rules of each part, a candidate counting only when it is a lemma of that
// part; a collocation inflects one word, a verb its first ("reaches out"),
// a noun its last ("cross sections").
// A hyphenated word reads in WordNet's spellings too, each adding the parts
// the ones before lack: as written, the hyphens as spaces, and the hyphens
// left out ("cross-section" is an adjective as written and, as "cross
// section", a noun; "side-wall" is "sidewall"); those count as written.
// A listed irregular form takes no suffix rule ("bed" is not "be").
LexiconWord look_up_word(std::string_view word);

// look_up_word's `parts` alone, without building the base forms.
std::uint8_t lexicon_parts(std::string_view word);

// Whether the lexicon holds this word or collocation as a lemma of one of
// `parts` as written ("eat up" a verb, "cross section" a noun), in the
// spellings of a hyphenated word look_up_word reads; no inflection. A space
// stays a space: WordNet has "millrace", not "mill race".
bool lexicon_has(std::string_view lemma, std::uint8_t parts = NOUN | VERB | ADJECTIVE | ADVERB);

// WordNet's copyright notice, permission and disclaimer, which its licence
// asks to travel with every copy of the data.
std::string_view wordnet_notice();

}  // namespace qv
