// Compiles WordNet 3.0's index, data and exception files into the
// lexicon's image (qv-engine/src/question/lexicon_image.hpp), which the
// engine embeds, so that the reader knows English words without reading text
// at start.
//
//   lexicon_gen <WordNet dir> <image out>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "question/lexicon_image.hpp"

namespace {

using qv::lexicon_image::ExceptionRecord;
using qv::lexicon_image::Header;

// WordNet's lex files: nouns 03..28, verbs 29..43 (lexnames(5WN)).
constexpr int FIRST_NOUN_FILE = 3, LAST_NOUN_FILE = 28, FIRST_VERB_FILE = 29, LAST_VERB_FILE = 43;

// Each bit is ORed into Lemma::parts, so a word that is both noun and verb holds 1 | 2 = 3.
// read_index also tells nouns and verbs by the values 1 and 2.
struct Part {
  const char* name;  // of the files: index.<name>, data.<name>, <name>.exc
  std::uint8_t bit;
};
constexpr Part PARTS[] = {{"noun", 1}, {"verb", 2}, {"adj", 4}, {"adv", 8}};

// Gathered over the four index files: read_index adds each part's bits to the same entry.
// Adjectives and adverbs set only parts.
struct Lemma {
  std::uint8_t parts = 0;
  // Bit k stands for lex file 3 + k, so files 03..28 take bits 0..25. code_lemmas later adds
  // PROPER_ONLY to the same word.
  std::uint32_t noun_kinds = 0;
  // Files 29..43 take bits 0..14, which just fits sixteen bits.
  std::uint16_t verb_kinds = 0;
  bool proper_only = false;
};

// One form paired with one base; a form listed with two bases makes two of these.
struct Exception {
  std::string form, base;
  std::uint8_t part;
};

[[noreturn]] void fail(const std::string& message) {
  std::cerr << "lexicon_gen: " << message << '\n';
  std::exit(1);
}

// Binary mode keeps positions in the string equal to byte offsets in the file, which synset_fields
// relies on.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot read " + path + " (Debian's package wordnet-base provides it)");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The views point into the caller's text, which must outlive them. Runs of spaces yield no empty
// fields.
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t start = line.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(line.find(' ', start), line.size());
    out.push_back(line.substr(start, end - start));
    at = end;
  }
  return out;
}

// Empty lines are passed on too, so callers must handle them; a last line without a newline is
// also passed.
template <class Each>
void for_each_line(const std::string& text, Each each) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    each(std::string_view(text).substr(at, end - at));
    at = end + 1;
  }
}

// WordNet writes a collocation's words joined by '_'; the lexicon by a space.
std::string lemma_text(std::string_view word) {
  std::string out(word);
  for (char& c : out) {
    if (c == '_') c = ' ';
    // The cast to unsigned char matters: tolower is undefined for a negative char.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

// The whole text must be a number. The copy supplies the terminating zero strtoul needs, and a
// fixed base keeps leading zeros from meaning octal: "012" in base 10 is 12.
unsigned long number(std::string_view text, int base, const std::string& where) {
  const std::string copy(text);
  char* end = nullptr;
  const unsigned long value = std::strtoul(copy.c_str(), &end, base);
  if (copy.empty() || *end != '\0') fail(where + ": not a number: " + copy);
  return value;
}

// The synset's line in a data file starts at the byte its offset names.
std::vector<std::string_view> synset_fields(const std::string& data, unsigned long offset, const std::string& where) {
  if (offset >= data.size()) fail(where + ": synset offset past the data file");
  std::size_t end = data.find('\n', offset);
  if (end == std::string::npos) end = data.size();
  std::vector<std::string_view> out = fields(std::string_view(data).substr(offset, end - offset));
  // The line must repeat its own offset as its first field, which catches an index that does not
  // belong to this data file. The minimum of four fields lets callers read fields 1 and 3
  // unchecked.
  if (out.size() < 4 || number(out[0], 10, where) != offset) fail(where + ": no synset at offset " + std::to_string(offset));
  return out;
}

// Whether the synset writes the lemma with a capital, as a proper name.
bool capitalised_in(const std::vector<std::string_view>& synset, const std::string& lemma, const std::string& where) {
  // The word count is hexadecimal: "0a" means ten words. The words stand in every second field
  // from field 4 on.
  const unsigned long words = number(synset[3], 16, where);
  for (unsigned long i = 0; i < words && 4 + 2 * i < synset.size(); ++i) {
    const std::string_view word = synset[4 + 2 * i];
    if (lemma_text(word) != lemma) continue;
    // The first letter decides; digits and punctuation before it are skipped.
    for (const char c : word)
      if (std::isalpha(static_cast<unsigned char>(c))) return std::isupper(static_cast<unsigned char>(c)) != 0;
  }
  // Without a matching word that has a letter, the sense counts as not capitalised.
  return false;
}

void read_index(const std::string& dir, const Part& part, std::map<std::string, Lemma>& lemmas) {
  const std::string path = dir + "/index." + part.name;
  const std::string index = read_file(path);
  const bool senses = part.bit == 1 || part.bit == 2;
  // Adjectives and adverbs leave this empty, as the line handler returns before looking up their
  // senses.
  const std::string data = senses ? read_file(dir + "/data." + part.name) : std::string();
  for_each_line(index, [&](std::string_view line) {
    // The licence at the top is indented.
    if (line.empty() || line[0] == ' ') return;
    const std::vector<std::string_view> f = fields(line);
    const std::string where = path + ": " + std::string(f.empty() ? line : f[0]);
    if (f.size() < 6) fail(where + ": short line");
    const unsigned long synsets = number(f[2], 10, where), pointers = number(f[3], 10, where);
    // Six fixed fields, then the pointers, then one offset per synset: 3 pointers and 2 synsets
    // make 11 fields, with the offsets in f[9] and f[10].
    if (f.size() != 6 + pointers + synsets) fail(where + ": the line's counts do not match its fields");
    const std::string text = lemma_text(f[0]);
    if (text.size() > qv::lexicon_image::MAX_TEXT) fail(where + ": a lemma too long for the lexicon");
    // Finds the entry an earlier part made, or starts an empty one.
    Lemma& lemma = lemmas[text];
    lemma.parts |= part.bit;
    if (!senses) return;
    bool proper = true;
    for (unsigned long i = 0; i < synsets; ++i) {
      const std::vector<std::string_view> synset = synset_fields(data, number(f[6 + pointers + i], 10, where), where);
      const unsigned long file = number(synset[1], 10, where);
      if (part.bit == 1) {
        if (file < FIRST_NOUN_FILE || file > LAST_NOUN_FILE) fail(where + ": a noun sense outside the noun lex files");
        lemma.noun_kinds |= 1u << (file - FIRST_NOUN_FILE);
        // A single sense written in lower case makes this false for good.
        proper = proper && capitalised_in(synset, text, where);
      } else {
        if (file < FIRST_VERB_FILE || file > LAST_VERB_FILE) fail(where + ": a verb sense outside the verb lex files");
        lemma.verb_kinds |= static_cast<std::uint16_t>(1u << (file - FIRST_VERB_FILE));
      }
    }
    // Without the count check, a noun with no senses would pass as proper, since nothing had
    // cleared the flag.
    if (part.bit == 1) lemma.proper_only = proper && synsets > 0;
  });
}

// "form base1 base2 ...". A form listed as its own base ("bed bed") or
// with bases that are no lemmas of the part is kept too: WordNet applies no
// suffix rule to a listed form, so that "bed" is not read as "be" + "d".
void read_exceptions(const std::string& dir, const Part& part, std::vector<Exception>& out) {
  const std::string path = dir + "/" + part.name + ".exc";
  for_each_line(read_file(path), [&](std::string_view line) {
    const std::vector<std::string_view> f = fields(line);
    if (f.empty()) return;
    if (f.size() < 2) fail(path + ": " + std::string(f[0]) + ": no base form");
    const std::string form = lemma_text(f[0]);
    if (form.size() > qv::lexicon_image::MAX_TEXT) fail(path + ": " + form + ": a form too long for the lexicon");
    // The bases keep their order in the line, which the stable sort in write_image preserves.
    for (std::size_t i = 1; i < f.size(); ++i) out.push_back({form, lemma_text(f[i]), part.bit});
  });
}

// Copies the value's bytes as they lie in memory, in this machine's byte order, so T must be
// trivially copyable.
template <class T>
void append(std::string& image, const T& value) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  image.append(bytes, sizeof(T));
}

// The lemmas' classes, heads and front-coded blocks.
struct LemmaPart {
  std::vector<qv::lexicon_image::ClassRecord> classes;
  std::vector<qv::lexicon_image::BlockRecord> blocks;
  // Neither string has separators; the block records hold the offsets at which each block starts
  // in both.
  std::string heads, coded;
};

// The map's sorted order puts words with common beginnings side by side. After "bed", "bedroom" is
// coded as 3 shared, 4 new, "room", then its class number in two bytes.
LemmaPart code_lemmas(const std::map<std::string, Lemma>& lemmas) {
  LemmaPart out;
  std::map<std::tuple<std::uint32_t, std::uint16_t, std::uint8_t>, std::uint16_t> class_of;
  std::string_view previous;
  std::uint32_t n = 0;
  for (const auto& [text, lemma] : lemmas) {
    const std::uint32_t nouns = lemma.noun_kinds | (lemma.proper_only ? qv::lexicon_image::PROPER_ONLY : 0u);
    const auto key = std::make_tuple(nouns, lemma.verb_kinds, lemma.parts);
    auto found = class_of.find(key);
    if (found == class_of.end()) {
      // Checked before adding, so the last number given out is 0xFFFF.
      if (out.classes.size() > 0xFFFF) fail("more kinds of lemma than a class number holds");
      found = class_of.emplace(key, static_cast<std::uint16_t>(out.classes.size())).first;
      out.classes.push_back({nouns, lemma.verb_kinds, lemma.parts, 0});
    }
    if (n++ % qv::lexicon_image::BLOCK_LEMMAS == 0) {
      // Both offsets must be taken before this lemma's text and code are appended.
      out.blocks.push_back({static_cast<std::uint32_t>(out.heads.size()), static_cast<std::uint32_t>(out.coded.size())});
      out.heads += text;
      // Compared with itself, a block's first lemma shares all its letters: "bed" gives 3 and 0.
      // Decoding can thus start at any block from its head, whose length is that first byte.
      previous = text;
    }
    std::size_t shared = 0;
    while (shared < previous.size() && shared < text.size() && previous[shared] == text[shared]) ++shared;
    out.coded += static_cast<char>(shared);
    out.coded += static_cast<char>(text.size() - shared);
    out.coded.append(text, shared);
    append(out.coded, found->second);
    previous = text;
  }
  return out;
}

// The number of the exception's base, which the lists may spell otherwise
// than the index: "back-pedal" is "backpedal", "billet-doux" "billet doux".
std::uint32_t base_number(const Exception& e, const std::map<std::string, Lemma>& lemmas,
                          const std::map<std::string_view, std::uint32_t>& number_of) {
  std::string spaced = e.base, joined, hyphened = e.base;
  for (char& c : spaced)
    if (c == '-') c = ' ';
  for (const char c : e.base)
    if (c != '-') joined += c;
  for (char& c : hyphened)
    if (c == ' ') c = '-';
  // The spelling as listed comes first, so an exact lemma wins over a respelled one.
  for (const std::string& spelling : {e.base, spaced, joined, hyphened}) {
    const auto lemma = lemmas.find(spelling);
    // The lemma must belong to the exception's own part: a verb form is not tied to a word known
    // only as a noun.
    if (lemma != lemmas.end() && (lemma->second.parts & e.part) != 0) return number_of.at(spelling);
  }
  return qv::lexicon_image::NO_BASE;
}

std::string write_image(const std::map<std::string, Lemma>& lemmas, std::vector<Exception> exceptions) {
  const LemmaPart coded = code_lemmas(lemmas);
  std::map<std::string_view, std::uint32_t> number_of;
  // Numbers follow the map's order, the same in which code_lemmas writes, so a lemma's number
  // divided by BLOCK_LEMMAS gives its block.
  for (const auto& [text, lemma] : lemmas) number_of.emplace(text, static_cast<std::uint32_t>(number_of.size()));
  // Stable, so several bases of one form and part stay in the order they were listed.
  std::stable_sort(exceptions.begin(), exceptions.end(), [](const Exception& a, const Exception& b) {
    return a.form != b.form ? a.form < b.form : a.part < b.part;
  });
  std::string forms;
  // Each distinct form is stored once and its records share the offset. The keys view the strings
  // in exceptions, which must not change or move from here on.
  std::map<std::string_view, std::uint32_t> placed;
  std::vector<ExceptionRecord> exception_records;
  for (const Exception& e : exceptions) {
    auto at = placed.find(e.form);
    if (at == placed.end()) {
      at = placed.emplace(e.form, static_cast<std::uint32_t>(forms.size())).first;
      forms += e.form;
    }
    ExceptionRecord record{};
    record.form = at->second;
    record.base = base_number(e, lemmas, number_of);
    record.length = static_cast<std::uint8_t>(e.form.size());
    record.part = e.part;
    exception_records.push_back(record);
  }
  Header header{};
  std::memcpy(header.magic, qv::lexicon_image::MAGIC, sizeof header.magic);
  header.lemma_count = static_cast<std::uint32_t>(lemmas.size());
  header.class_count = static_cast<std::uint32_t>(coded.classes.size());
  header.block_count = static_cast<std::uint32_t>(coded.blocks.size());
  header.heads_size = static_cast<std::uint32_t>(coded.heads.size());
  // The bytes of coded lemmas, not of the block records, which block_count covers.
  header.blocks_size = static_cast<std::uint32_t>(coded.coded.size());
  header.exception_count = static_cast<std::uint32_t>(exception_records.size());
  header.forms_size = static_cast<std::uint32_t>(forms.size());
  std::string image;
  append(image, header);
  std::string filter(qv::lexicon_image::FORM_FILTER_BITS / 8, '\0');
  for (const Exception& e : exceptions)
    for (const bool second : {false, true}) {
      // Two bits are set per form, so a form with either bit clear is surely not listed. Bit 13
      // falls in byte 1 as 1 << 5.
      const std::uint32_t bit = qv::lexicon_image::form_bits(e.form, second);
      filter[bit / 8] = static_cast<char>(filter[bit / 8] | (1 << (bit % 8)));
    }
  // The sections follow one another without padding or markers. A reader finds each one by adding
  // up the sizes from the header, so their order here is part of the format.
  image += filter;
  for (const auto& r : coded.classes) append(image, r);
  for (const auto& r : coded.blocks) append(image, r);
  image += coded.heads;
  image += coded.coded;
  for (const ExceptionRecord& r : exception_records) append(image, r);
  return image + forms;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: lexicon_gen <WordNet dir> <image out>\n";
    return 2;
  }
  const std::string dir = argv[1];
  std::map<std::string, Lemma> lemmas;
  for (const Part& part : PARTS) read_index(dir, part, lemmas);
  std::vector<Exception> exceptions;
  for (const Part& part : PARTS) read_exceptions(dir, part, exceptions);
  // Needs every part's lemmas already read, since the numbers come from the complete sorted map.
  // The output is opened only afterwards, so bad input leaves an existing image untouched.
  const std::string image = write_image(lemmas, std::move(exceptions));
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(image.data(), static_cast<std::streamsize>(image.size()));
  // Flushing brings out errors in buffered writes, which the destructor would swallow.
  if (!out.flush()) fail(std::string("cannot write ") + argv[2]);
  return 0;
}
