#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "qv/question/capability_index.hpp"
#include "qv/question/model_words.hpp"
#include "qv/question/phrases.hpp"
#include "qv/question/search_words.hpp"
#include "qv/question/tokens.hpp"
#include "qv/reader/method_names.hpp"
#include "qv/reader/named_revision.hpp"
#include "qv/reader/stated_values.hpp"

namespace qv {

// A question as every reader of it sees it, worked out once per question:
// its tokens, the clause that asks, the phrase it asks about and its words.
struct Question {
  std::span<const Token> tokens;  // they outlive the Question
  std::size_t clause_start = 0;   // question_clause
  std::size_t clause_end = 0;
  bool asks = false;              // question_asks
  PhraseWords asked;              // the asked phrase with its complement
  // "What's the misclosure? Client wants the QA sheet by 4 pm.": the clause
  // of the question a statement that asks follows, and its asked phrase;
  // before_end 0 when there is none.
  std::size_t before_start = 0;
  std::size_t before_end = 0;
  PhraseWords asked_before;
  std::vector<std::string> parts;  // word_parts
  WordSet words;                   // every piece's normal form and the words synonyms stand for
  // The model's words its tokens were read with.
  const ModelWords* model_words = &no_model_words();
  // The words of the index's capabilities; none: made on each use.
  const CapabilityWords* capability_words = nullptr;
  // By token: a number that labels ("Dam 3", "the 2nd visit"), which no
  // pass reads as a value; empty when not worked out.
  std::vector<bool> labels;
  // Those numbers as written, which the answer names as left aside.
  std::vector<std::string> aside;
  // Number tokens stated as a limit or target a result is checked against.
  std::vector<std::size_t> compared;
  // The greeting and sign-off around it, read for the ways of working named there.
  std::span<const Token> letter;
  // The methods it names ("by Coulomb's theory", "use Darcy-Weisbach").
  std::vector<NamedMethod> methods;
  // By token: a word some capability of the model says; empty when not worked out.
  std::vector<bool> model_said;
  // By token: the depth a sample was taken at ("BH2 / U4 / 3.50 m").
  std::vector<bool> sample_depths;
  // Every number it states, with its unit; empty when not worked out.
  std::vector<StatedValue> values;
  // Values given anew for what their words name ("Update: width now 3.125 m").
  std::vector<NamedRevision> revised;
};

Question question_of(std::span<const Token> tokens, const ModelWords& model_words = no_model_words());
// The same with the numbers that label, as the index's words tell them.
Question question_of(std::span<const Token> tokens, const CapabilityIndex& index);

// Only what tells what the question asks for (the clause, the asked phrase,
// whether it asks), without its parts and words: all the asked result needs.
// The words of `procedure`'s own texts, from the question's index when it has them.
std::shared_ptr<const ProcedureWords> procedure_words_of(const Question& question, const ProcedureSpec& procedure);
// The words `procedure` says anywhere: its name, meanings and keywords, how
// it works and what it assumes.
WordSet capability_text_words(const Question& question, const ProcedureSpec& procedure);

Question asking_part_of(std::span<const Token> tokens, const ModelWords& model_words = no_model_words());

}  // namespace qv
