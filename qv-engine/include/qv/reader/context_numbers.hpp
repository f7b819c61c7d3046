#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qv/question/capability_index.hpp"
#include "qv/question/tokens.hpp"

// Numbers a question says for context: the greeting and signature of a
// message, telephone numbers, references, addresses and report sections.
// No input takes them; the answer names them as left aside.
namespace qv {

// A message without its greeting ("Hi Tom,") and the signature after its
// sign-off ("Thanks,", "Kind regards"), and the numbers these held, as written.
// A line below the sign-off that holds one of `correcting_marks` ("should
// read", "instead of") is the message's again, from that line on. A sentence
// that says one of `apart_marks` and speaks of another matter leaves it too.
struct LetterBody {
  std::u32string body;
  std::vector<std::string> aside;
  std::vector<Token> context;  // the greeting and the signature, read for nothing but methods named
};
LetterBody letter_body(std::u32string_view chars, std::span<const std::string> correcting_marks = {},
                       std::span<const std::string> apart_marks = {});

// "drawing S-203 rev C", "rev 2": the revision of a document, not a unit of angle.
void mark_revision_marks(std::span<Token> tokens);

// "Ring me on 0412 555 019", "tel +61 2 9555 0190": telephone numbers,
// taken out of the question before its numbers are joined; each as
// "left_aside" lists it.
std::vector<std::string> take_phone_numbers(std::vector<Token>& tokens);

// Marks, by token, the numbers of the body that name or place something
// rather than state a value: "+44 20 7946 0958", "section 4.2", "ext. 3307",
// "22 Harbour Road", "GW/22/118".
void mark_context_numbers(std::span<const Token> tokens, std::vector<bool>& labels);

// "0.05, not 0.2", "95 mm rather than 90 mm": a value said as the one a
// stated value replaces; the stated one stands. The end of the replaced
// value when its denying word ("not", "rather", "instead") is at `at`, or 0.
std::size_t replaced_value_end(std::span<const Token> tokens, std::size_t at);

// Marks the depth a sample was taken at, on a line that names a sample
// ("Sample: BH2/S4, 1.5-2.0 m", "Sample set: BH5 3.0-3.45 m"): no input,
// a depth's neither, takes it.
void mark_sample_depths(std::span<const Token> tokens, const ModelWords& words, std::vector<bool>& labels);

// The labelled numbers as written, with the words that say what they are
// ("job 4471", "36 houses", "14 March"), one text per run of them.
std::vector<std::string> aside_texts(std::span<const Token> tokens, const std::vector<bool>& labels,
                                     const ModelWords& words);

}  // namespace qv
