#pragma once

#include <cstdint>

// The layout of the lexicon's image, which tools/lexicon_gen writes at build
// time and the engine embeds. Numbers are in the host's byte order: the image
// is built on the machine that builds the program.
//
//   Header
//   LemmaRecord[lemma_count]          sorted by text, bytewise
//   ExceptionRecord[exception_count]  sorted by form bytewise, then part
//   pool                              the texts the records point into
namespace qv::lexicon_image {

inline constexpr char MAGIC[8] = {'Q', 'V', 'L', 'E', 'X', '0', '0', '1'};

struct Header {
  char magic[8];
  std::uint32_t lemma_count;
  std::uint32_t exception_count;
  std::uint32_t pool_size;
  std::uint32_t max_lemma_length;
};

// A lemma: a word or a collocation, lower case, its words joined by one space.
struct LemmaRecord {
  std::uint32_t text;        // offset into the pool
  std::uint32_t noun_kinds;  // bit per noun lex file 03..28, and PROPER_ONLY
  std::uint16_t verb_kinds;  // bit per verb lex file 29..43
  std::uint8_t length;
  std::uint8_t parts;        // PartOfSpeech bits
};

// An irregular form from WordNet's exception lists with one base of one
// part; a form with several bases has a record for each, in the list's order.
// Only bases that are lemmas of that part are kept.
struct ExceptionRecord {
  std::uint32_t form;  // offset into the pool
  std::uint32_t base;  // index of the base's LemmaRecord
  std::uint8_t length;
  std::uint8_t part;   // one PartOfSpeech bit
  std::uint8_t unused[2];
};

// The longest lemma or exception form the image may hold: the reader
// inflects a word in a buffer of a fixed size.
inline constexpr std::uint32_t MAX_TEXT = 120;

// Every noun sense of the lemma is written with a capital: a proper name.
inline constexpr std::uint32_t PROPER_ONLY = 1u << 31;

static_assert(sizeof(Header) == 24 && sizeof(LemmaRecord) == 12 && sizeof(ExceptionRecord) == 12);

}  // namespace qv::lexicon_image
