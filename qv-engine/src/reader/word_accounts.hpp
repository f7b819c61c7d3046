#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qv/reader/audit.hpp"

// Every word of a question accounted for, as every number is: a word has a
// role in the reading (a grammar word, a word of the capability or of the
// model's words for it, a word of a stated value's account) or stands in a
// sentence that closed evidence shows is context. A word that changes what
// is computed has none, so the reading is not solved; the default is that
// a word counts, not that it may be skipped.
namespace qv {

// The words the reading gives no role, each quoted with the clause around
// it as the answer names it; none when every word has one.
std::vector<std::string> unaccounted_words(const AuditContext& context, const ProcedureSpec& procedure,
                                           const Reading& reading);

// "flows", "flowing", "flowed": one stem, so that a word meets the
// capability's in any of its forms.
std::string word_stem(std::string_view word);

// Two words of five letters or more that differ by one letter left out,
// added or changed, or two swapped ("dischrage", "coeficient").
bool one_edit_apart(std::string_view a, std::string_view b);

// "Pₚ" as "Pp": a symbol's subscript letters written plainly, "_" left out.
std::string plain_symbol(std::string_view text);

// Whether `written` writes the capability's symbol `symbol`: as it stands,
// with its Greek letters named ("φ" for "phi", "Δσ" for "dsigma"), its
// subscript plain or marked ("q_a", "Kₐ", "T_r" of "T", "z_c" of "z_crack"),
// or with a component's letter after it ("Δσz").
bool symbol_matches(std::string_view written, std::string_view symbol);

// Whether the token at k ends a sentence: a "?" in "(?)" holds a value's place.
bool ends_sentence(std::span<const Token> tokens, std::size_t k);

}  // namespace qv
