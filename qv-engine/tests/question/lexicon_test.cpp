#include "qv/question/lexicon.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using qv::ADJECTIVE;
using qv::ADVERB;
using qv::NOUN;
using qv::VERB;

// Parts and base forms as WordNet 3.0 gives them (its wn program agrees).
TEST(QuestionsLexicon, PartsAndBaseForms) {
  const struct {
    const char* word;
    int parts, written_parts;
    const char *noun, *verb, *adjective, *adverb;
  } cases[] = {
      {"fill", NOUN | VERB, NOUN | VERB, "fill", "fill", "", ""},
      {"eat up", VERB, VERB, "", "eat up", "", ""},
      {"reaches out", VERB, 0, "", "reach out", "", ""},
      {"cross section", NOUN, NOUN, "cross section", "", "", ""},
      // An adjective as written, a noun as the collocation.
      {"cross-section", NOUN | ADJECTIVE, NOUN | ADJECTIVE, "cross section", "", "cross-section", ""},
      {"cross-sections", NOUN, 0, "cross section", "", "", ""},
      {"side-wall", NOUN, NOUN, "sidewall", "", "", ""},
      // Left out, a hyphen does not make a new word to inflect.
      {"part-timer", NOUN, NOUN, "part-timer", "", "", ""},
      // A noun collocation inflects its last word, irregular ones too; the
      // lists spell some bases otherwise than the lemmas.
      {"football heroes", NOUN, 0, "football hero", "", "", ""},
      {"back-pedalling", VERB, 0, "", "backpedal", "", ""},
      {"millrace", NOUN, NOUN, "millrace", "", "", ""},
      {"reaches", NOUN | VERB, 0, "reach", "reach", "", ""},
      {"geese", NOUN, 0, "goose", "", "", ""},
      {"regards", NOUN | VERB, 0, "regard", "regard", "", ""},
      {"percent", NOUN, NOUN, "percent", "", "", ""},
      {"drowned", VERB, 0, "", "drown", "", ""},
      {"leaky", ADJECTIVE, ADJECTIVE, "", "", "leaky", ""},
      {"quickly", ADVERB, ADVERB, "", "", "", "quickly"},
      // An inflection wins over the word as a lemma, as in WordNet's morphy.
      {"higher", ADJECTIVE, ADJECTIVE, "", "", "high", ""},
      {"glasses", NOUN | VERB, NOUN, "glass", "glass", "", ""},
      {"went", VERB, 0, "", "go", "", ""},
      // Listed as its own base, so no suffix rule makes it "be" or "fee".
      {"bed", NOUN | VERB, NOUN | VERB, "bed", "bed", "", ""},
      {"feed", NOUN | VERB, NOUN | VERB, "feed", "feed", "", ""},
      {"stress", NOUN | VERB, NOUN | VERB, "stress", "stress", "", ""},
      {"Penstock", NOUN, NOUN, "penstock", "", "", ""},
      {"kelsworth", 0, 0, "", "", "", ""},
      {"florp", 0, 0, "", "", "", ""},
      {"dischrage", 0, 0, "", "", "", ""},
      {"", 0, 0, "", "", "", ""},
      {"eat  up", 0, 0, "", "", "", ""},
      // Non-ASCII text is no lemma, and a broken byte reads as any other.
      {"na\xC3\xAFve", 0, 0, "", "", "", ""},
      {"\xFF\xFEs", 0, 0, "", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    const qv::LexiconWord w = qv::look_up_word(c.word);
    EXPECT_EQ(w.parts, c.parts);
    EXPECT_EQ(w.written_parts, c.written_parts);
    EXPECT_EQ(w.noun_base, c.noun);
    EXPECT_EQ(w.verb_base, c.verb);
    EXPECT_EQ(w.adjective_base, c.adjective);
    EXPECT_EQ(w.adverb_base, c.adverb);
    EXPECT_EQ(qv::lexicon_parts(c.word), c.parts);
  }
  // Longer than any lemma: unknown, whatever it ends in.
  EXPECT_FALSE(qv::look_up_word(std::string(300, 'a') + "s").known());
}

TEST(QuestionsLexicon, KindsAndProperNames) {
  using qv::NounKind;
  using qv::VerbKind;
  EXPECT_TRUE(qv::look_up_word("penstock").names(NounKind::Artifact));
  EXPECT_FALSE(qv::look_up_word("penstock").names(NounKind::Person));
  EXPECT_TRUE(qv::look_up_word("engineers").names(NounKind::Person));
  EXPECT_TRUE(qv::look_up_word("kilograms").names(NounKind::Quantity));
  EXPECT_TRUE(qv::look_up_word("poured").does(VerbKind::Motion));
  EXPECT_TRUE(qv::look_up_word("drowned").does(VerbKind::Change));
  // Kinds of the word and of the lemma it inflects: spectacles and glass.
  const qv::LexiconWord glasses = qv::look_up_word("glasses");
  EXPECT_TRUE(glasses.names(NounKind::Artifact) && glasses.names(NounKind::Substance));

  // "anna" is a coin as well as a name: WordNet writes that sense in lower case.
  EXPECT_FALSE(qv::look_up_word("anna").proper_only);
  EXPECT_TRUE(qv::look_up_word("london").proper_only);
  EXPECT_FALSE(qv::look_up_word("kelvin").proper_only);
  EXPECT_FALSE(qv::look_up_word("quickly").proper_only);
}

TEST(QuestionsLexicon, LemmasAsWritten) {
  EXPECT_TRUE(qv::lexicon_has("eat up", VERB));
  EXPECT_FALSE(qv::lexicon_has("eat up", NOUN));
  EXPECT_TRUE(qv::lexicon_has("cross section", NOUN));
  EXPECT_TRUE(qv::lexicon_has("cross-section", NOUN));
  EXPECT_TRUE(qv::lexicon_has("side-wall", NOUN));
  EXPECT_TRUE(qv::lexicon_has("millrace"));
  // A space is never left out.
  EXPECT_FALSE(qv::lexicon_has("mill race"));
  EXPECT_FALSE(qv::lexicon_has("a head"));
  EXPECT_FALSE(qv::lexicon_has("reaches"));
  EXPECT_FALSE(qv::lexicon_has("florp"));
  EXPECT_FALSE(qv::lexicon_has(""));
}

// Every lemma of WordNet's index files is held with exactly its parts, and
// a lemma with a letter more or less is not held unless WordNet has it too.
TEST(QuestionsLexicon, HoldsEveryWordNetLemma) {
  std::map<std::string, std::uint8_t> parts;
  const std::pair<const char*, std::uint8_t> files[] = {
      {"index.noun", NOUN}, {"index.verb", VERB}, {"index.adj", ADJECTIVE}, {"index.adv", ADVERB}};
  for (const auto& [name, part] : files) {
    std::ifstream in(std::string(QV_WORDNET_DIR) + "/" + name);
    ASSERT_TRUE(in) << name;
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == ' ') continue;
      std::string lemma = line.substr(0, line.find(' '));
      for (char& c : lemma)
        if (c == '_') c = ' ';
      parts[lemma] |= part;
    }
  }
  ASSERT_GT(parts.size(), 140000u);
  std::vector<std::string> wrong;
  const auto check = [&](const std::string& text, std::uint8_t expected) {
    for (const std::uint8_t p : {NOUN, VERB, ADJECTIVE, ADVERB})
      if (qv::lexicon_has(text, p) != ((expected & p) != 0)) wrong.push_back(text);
  };
  for (const auto& [lemma, expected] : parts) {
    // A hyphen also reads as a space; those lemmas are checked above.
    if (lemma.find('-') != std::string::npos) continue;
    check(lemma, expected);
    for (const std::string& near : {lemma + "q", lemma.substr(0, lemma.size() - 1), lemma + " "}) {
      const auto found = parts.find(near);
      if (near.find('-') == std::string::npos) check(near, found == parts.end() ? 0 : found->second);
    }
  }
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: \"" << wrong.front() << '"';
}

}  // namespace
