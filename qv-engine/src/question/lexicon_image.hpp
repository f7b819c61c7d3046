#pragma once

#include <cstdint>
#include <string_view>

// The layout of the lexicon's image, which tools/lexicon_gen writes at build
// time and the engine embeds. Numbers are in the host's byte order: the image
// is built on the machine that builds the program.
//
// The lemmas, sorted bytewise, are front-coded in blocks of BLOCK_LEMMAS,
// and a search reads the blocks' first lemmas (the heads, side by side)
// and then one block: a lookup touches few pages, which a process that
// looks up a question's words once pays for in page faults.
//
//   Header
//   form filter                       FORM_FILTER_BITS bits
//   ClassRecord[class_count]          what a lemma is; lemmas share them
//   BlockRecord[block_count]
//   heads                             each block's first lemma, unseparated
//   blocks                            per lemma: shared prefix length (u8),
//                                     suffix length (u8), suffix, class (u16)
//   ExceptionRecord[exception_count]  sorted by form bytewise, then part
//   forms                             the exceptions' texts
//
// A lemma's number is its place in the sorted order; a block's first
// lemma shares all of its head. The form filter has the two bits of
// form_bits set for every exception's form: most words are none, and the
// filter spares their search.
namespace qv::lexicon_image {

inline constexpr char MAGIC[8] = {'Q', 'V', 'L', 'E', 'X', '0', '0', '4'};

inline constexpr std::uint32_t BLOCK_LEMMAS = 16;

inline constexpr std::uint32_t FORM_FILTER_BITS = 1u << 16;

// The form's two bits in the filter (from its FNV-1a hash).
constexpr std::uint32_t form_bits(std::string_view form, bool second) {
  std::uint32_t h = 2166136261u;
  for (const char c : form) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return second ? h >> 16 : h & 0xFFFFu;
}

// The longest lemma or exception form the image may hold: the reader
// inflects a word in a buffer of a fixed size.
inline constexpr std::uint32_t MAX_TEXT = 120;

struct Header {
  char magic[8];
  std::uint32_t lemma_count;
  std::uint32_t class_count;
  std::uint32_t block_count;
  std::uint32_t heads_size;
  std::uint32_t blocks_size;
  std::uint32_t exception_count;
  std::uint32_t forms_size;
  std::uint32_t unused;
};

struct ClassRecord {
  std::uint32_t noun_kinds;  // bit per noun lex file 03..28, and PROPER_ONLY
  std::uint16_t verb_kinds;  // bit per verb lex file 29..43
  std::uint8_t parts;        // PartOfSpeech bits
  std::uint8_t unused;
};

struct BlockRecord {
  std::uint32_t head;    // offset into the heads; its end is the next block's
  std::uint32_t lemmas;  // offset into the blocks
};

// An irregular form from WordNet's exception lists with one base of one
// part; a form with several bases has a record for each, in the list's order.
// The suffix rules do not apply to a listed form, whatever its bases.
struct ExceptionRecord {
  std::uint32_t form;  // offset into the forms
  std::uint32_t base;  // the base's lemma number, NO_BASE when it is no lemma of the part
  std::uint8_t length;
  std::uint8_t part;   // one PartOfSpeech bit
  std::uint8_t unused[2];
};

inline constexpr std::uint32_t NO_BASE = 0xFFFFFFFFu;

// Every noun sense of the lemma is written with a capital: a proper name.
inline constexpr std::uint32_t PROPER_ONLY = 1u << 31;

static_assert(sizeof(Header) == 40 && sizeof(ClassRecord) == 8 && sizeof(BlockRecord) == 8 &&
              sizeof(ExceptionRecord) == 12);

}  // namespace qv::lexicon_image
