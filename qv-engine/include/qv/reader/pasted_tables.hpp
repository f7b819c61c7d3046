#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "qv/question/tokens.hpp"

// Tables pasted from a spreadsheet: a row of column names, then rows of
// cells split by tabs or "|". Each column is written out as the list its
// name heads ("Sieve size (mm): 37.5, 20, 10"), so that the list readers
// place it by that name. A column that counts or dates the rows ("1, 2, 3",
// "2006") is left out; one that names them ("P1", "A-B") stays as names, no
// list. A column one cell a line, its rows named under a heading with its
// unit ("Leg lengths [m]" then "AB: 284.36"), is written as that column.
namespace qv {

struct PastedTables {
  std::u32string body;
  // The lines of `body` that are columns, counted over the lines that hold
  // anything but blanks (as the tokens see lines).
  std::vector<std::size_t> column_lines;
};
// `tags` are the words that tag values ("BS", "FS"): columns headed by them,
// their cells left empty where a row has no such value, are a level book's.
// A table of two columns headed by one of `case_nouns` ("Row | interval")
// lists cases, each row written as one ("Row 2 with interval 18.8 m").
PastedTables table_columns(std::u32string_view chars, std::span<const std::string> tags = {},
                           std::span<const std::string> case_nouns = {});

// Marks the tokens of the column lines as a table's.
void mark_table_tokens(std::span<Token> tokens, const std::vector<std::size_t>& column_lines);

}  // namespace qv
