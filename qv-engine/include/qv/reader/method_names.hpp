#pragma once

#include <span>
#include <string>
#include <vector>

#include "qv/question/model_words.hpp"
#include "qv/question/tokens.hpp"

// The ways of working out a result that a question names ("by Coulomb's
// theory", "use Darcy-Weisbach", "the rational method"), found once per
// question; which capability owns each is the audit's to judge.
namespace qv {

struct NamedMethod {
  std::string written;             // as the question writes it
  std::vector<std::string> words;  // the words of its name, normalised
  // The capabilities the model's words give it; none for a method the
  // model's words list as one it lacks.
  std::vector<std::string> capabilities;
  bool listed = false;     // named by the model's words
  bool proper = false;     // a person's or a body's name ("Meyerhof's", "SCS")
  std::vector<std::string> figures = {};  // numbers in its name ("3/8" of "Simpson's 3/8 rule")
  bool declined = false;    // the way not taken ("rather than the prismoidal rule")
  std::vector<std::string> compounds = {};  // "one point" of "one-point": said only as a whole
};

std::vector<NamedMethod> named_methods(std::span<const Token> tokens, const ModelWords& words);

}  // namespace qv
