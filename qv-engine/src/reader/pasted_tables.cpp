#include "qv/reader/pasted_tables.hpp"

#include <algorithm>
#include <optional>

namespace qv {

namespace {

constexpr std::size_t FEWEST_ROWS = 2;

bool line_break(char32_t c) { return c == U'\n' || c == U'\r' || c == U'\u2028' || c == U'\u2029'; }
bool blank(char32_t c) { return c == U' ' || c == U'\t' || c == U'\u00A0'; }
bool digit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool letter(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7 && c < 0x2000);
}

std::u32string_view trimmed(std::u32string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// The cells of a line split by tabs, or else by "|"; none for a line of one cell.
std::vector<std::u32string_view> cells_of(std::u32string_view line, char32_t& split) {
  split = line.find(U'\t') != std::u32string_view::npos ? U'\t' : U'|';
  std::vector<std::u32string_view> cells;
  if (line.find(split) == std::u32string_view::npos) return cells;
  for (std::size_t from = 0;;) {
    const std::size_t to = line.find(split, from);
    cells.push_back(trimmed(line.substr(from, to == std::u32string_view::npos ? line.npos : to - from)));
    if (to == std::u32string_view::npos) break;
    from = to + 1;
  }
  return cells;
}

bool any_of_chars(std::u32string_view s, bool (*test)(char32_t)) { return std::any_of(s.begin(), s.end(), test); }

// "P1", "PW2", "TBM2", "A-B": a name that labels a row, no value.
bool row_name(std::u32string_view cell) {
  if (cell.empty() || !letter(cell.front())) return false;
  const bool named = std::all_of(cell.begin(), cell.end(), [](char32_t c) { return letter(c) || digit(c) || c == U'-'; });
  return named && (any_of_chars(cell, digit) || cell.find(U'-') != std::u32string_view::npos);
}

std::optional<long> whole(std::u32string_view cell) {
  if (cell.empty() || cell.size() > 9 || !std::all_of(cell.begin(), cell.end(), digit)) return std::nullopt;
  long x = 0;
  for (char32_t c : cell) x = x * 10 + static_cast<long>(c - U'0');
  return x;
}

// A first column counting the rows one by one ("1, 2, 3", "2006, 2007"),
// or dating them by rising years ("1998, 2001, 2002"), under a name with
// no unit.
bool counts_rows(std::u32string_view head, const std::vector<std::u32string_view>& cells) {
  if (any_of_chars(head, digit) || head.find_first_of(U"([") != std::u32string_view::npos) return false;
  bool by_one = true;
  bool years = true;
  for (std::size_t r = 0; r < cells.size(); ++r) {
    const std::optional<long> x = whole(cells[r]);
    if (!x) return false;
    const long before = r > 0 ? *whole(cells[r - 1]) : *x - 1;
    by_one = by_one && *x == before + 1;
    years = years && *x > before && *x >= 1800 && *x <= 2100;
  }
  return by_one || years;
}

// "BS", "FS (CP1)": a short word, and a note in brackets after it.
bool tag(std::u32string_view cell) {
  std::size_t end = 0;
  while (end < cell.size() && letter(cell[end])) ++end;
  if (end == 0 || end > 3) return false;
  const std::u32string_view note = trimmed(cell.substr(end));
  return note.empty() || (note.size() > 1 && note.front() == U'(' && note.back() == U')' && end < cell.size() &&
                          blank(cell[end]));
}

bool case_noun(std::u32string_view cell, std::span<const std::string> nouns) {
  std::string lower;
  for (const char32_t c : cell) {
    if (c >= 0x80) return false;
    lower += static_cast<char>(c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c);
  }
  return std::find(nouns.begin(), nouns.end(), lower) != nouns.end();
}

std::u32string column_line(std::u32string_view head, const std::vector<std::u32string>& cells) {
  std::u32string line(head);
  if (line.back() != U':') line += U':';
  for (std::size_t r = 0; r < cells.size(); ++r) {
    line += r == 0 ? U" " : U", ";
    line += cells[r];
  }
  return line;
}

struct Table {
  std::size_t end = 0;  // the line after its last row
  std::vector<std::u32string> columns;
  std::u32string before = {};  // a sentence written in the first name's cell, ahead of the name
  bool lines = false;  // written as plain lines, no columns
};

// The table whose row of names is line `at`, if one is.
std::optional<Table> table_at(const std::vector<std::u32string_view>& lines, std::size_t at,
                              std::span<const std::string> case_nouns) {
  char32_t split = 0;
  std::vector<std::u32string_view> head = cells_of(lines[at], split);
  if (head.size() < 2) return std::nullopt;
  // "Use the USACE formula. Trial | Blows", "By Cunnane's formula: Year | Flow":
  // the sentence stays a sentence.
  std::u32string_view before;
  for (std::size_t k = head[0].size(); k-- > 1;) {
    if (blank(head[0][k]) && std::u32string_view(U".?!:\u2014\u2013").find(head[0][k - 1]) != std::u32string_view::npos) {
      before = head[0].substr(0, k);
      head[0] = trimmed(head[0].substr(k));
      break;
    }
  }
  const auto unnamed = [](std::u32string_view name) { return !any_of_chars(name, letter) && name.find(U'%') == name.npos; };
  if (std::any_of(head.begin(), head.end(), unnamed)) return std::nullopt;
  std::vector<std::vector<std::u32string_view>> rows;
  std::size_t end = at + 1;
  for (; end < lines.size(); ++end) {
    char32_t own = 0;
    std::vector<std::u32string_view> row = cells_of(lines[end], own);
    if (own != split || row.size() != head.size() || std::any_of(row.begin(), row.end(), [](auto c) { return c.empty(); }) ||
        std::none_of(row.begin(), row.end(), [](auto c) { return any_of_chars(c, digit); })) {
      break;
    }
    rows.push_back(std::move(row));
  }
  if (rows.size() < FEWEST_ROWS) return std::nullopt;
  Table table{end, {}, std::u32string(before)};
  // "Row | interval" over "2 | 18.8 m": a case a row, written "Row 2 with interval 18.8 m".
  if (head.size() == 2 && case_noun(head[0], case_nouns)) {
    for (const auto& row : rows) {
      table.columns.push_back(((((std::u32string(head[0]) += U' ') += row[0]) += U" with ") += head[1]) += U' ');
      table.columns.back() += row[1];
    }
    table.lines = true;
    return table;
  }
  std::vector<std::u32string> kept;  // the cells of the last column written, then its tags
  std::u32string_view kept_head;
  std::optional<std::size_t> kept_at;  // that column's place among the lines
  bool tagged = false;
  std::vector<std::u32string_view> leading_tags;  // "BS | 1.425": tags before the values they tag
  for (std::size_t c = 0; c < head.size(); ++c) {
    std::vector<std::u32string_view> cells;
    for (const auto& row : rows) cells.push_back(row[c]);
    if (c == 0 && counts_rows(head[c], cells)) {
      // "With X in mind, trial | Blows": words written ahead of the counting
      // column's name stay as a sentence of their own.
      if (const std::size_t last = head[c].find_last_of(U" \t"); last != std::u32string_view::npos) {
        if (!table.before.empty()) table.before += U' ';
        table.before += trimmed(head[c].substr(0, last));
      }
      continue;
    }
    // Tags repeat ("BS, IS, IS, FS"); the names of rows ("AB, BC") do not.
    const auto repeats = [&] {
      std::vector<std::u32string_view> sorted(cells.begin(), cells.end());
      std::sort(sorted.begin(), sorted.end());
      return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
    };
    if (!kept_at && leading_tags.empty() && c + 1 < head.size() && std::all_of(cells.begin(), cells.end(), tag) &&
        repeats()) {
      leading_tags = cells;
      continue;
    }
    // The names stay, as words no list reads, so that the question may
    // name a row again ("RL of TBM2"): after tagged values, each as a note
    // of its row's value ("1.644 FS (TBM2)"), as a level book writes them.
    if (std::all_of(cells.begin(), cells.end(), row_name)) {
      if (kept_at && tagged) {
        for (std::size_t r = 0; r < cells.size(); ++r) ((kept[r] += U" (") += cells[r]) += U')';
        table.columns[*kept_at] = column_line(kept_head, kept);
        tagged = false;
      } else {
        table.columns.push_back(column_line(head[c], std::vector<std::u32string>(cells.begin(), cells.end())));
      }
      continue;
    }
    // "1.425 | BS": a column of bare words tags the values of the column
    // before it, as a level book's "1.425 BS" lines do.
    if (kept_at && std::all_of(cells.begin(), cells.end(), tag)) {
      for (std::size_t r = 0; r < cells.size(); ++r) (kept[r] += U' ') += cells[r];
      table.columns[*kept_at] = column_line(kept_head, kept);
      tagged = true;
      continue;
    }
    kept.assign(cells.begin(), cells.end());
    tagged = !leading_tags.empty();
    if (tagged) {
      // The tag goes after the value, before any note of it: "1.425 BS (BM17)".
      for (std::size_t r = 0; r < kept.size(); ++r) {
        const std::size_t cut = std::min(kept[r].find(U' '), kept[r].size());
        kept[r].insert(cut, U" " + std::u32string(leading_tags[r].substr(0, leading_tags[r].find(U' '))));
      }
      leading_tags.clear();
    }
    kept_head = head[c];
    kept_at = table.columns.size();
    table.columns.push_back(column_line(head[c], kept));
  }
  if (!kept_at) return std::nullopt;
  return table;
}

// "AB", "BC", "P1", "A-B": a row's name before its value's colon.
bool line_name(std::u32string_view name) {
  const bool capitals = name.size() >= 2 && name.size() <= 3 &&
                        std::all_of(name.begin(), name.end(), [](char32_t c) { return c >= U'A' && c <= U'Z'; });
  return name.size() <= 6 && (capitals || row_name(name));
}

// "Leg lengths [m]" then "AB: 284.36" a line: a column one cell a line, its
// rows named; written as the column its heading names ("Leg lengths [m]:"
// then "AB 284.36"). The heading ends with its unit in brackets, so that a
// heading over symbols and their values ("K: 12") stays as it is.
std::optional<Table> named_rows_at(const std::vector<std::u32string_view>& lines, std::size_t at) {
  const std::u32string_view head = trimmed(lines[at]);
  if (head.size() < 4 || (head.back() != U']' && head.back() != U')') || !any_of_chars(head, letter) ||
      head.find_first_of(U":=|\t") != std::u32string_view::npos) {
    return std::nullopt;
  }
  const std::size_t open = head.find_last_of(head.back() == U']' ? U'[' : U'(');
  if (open == std::u32string_view::npos || open == 0 || any_of_chars(head.substr(0, open), digit)) return std::nullopt;
  Table table{at + 1, {std::u32string(head) + U':'}};
  std::vector<std::u32string_view> names;
  for (; table.end < lines.size(); ++table.end) {
    const std::u32string_view line = trimmed(lines[table.end]);
    const std::size_t colon = line.find(U':');
    if (colon == std::u32string_view::npos) break;
    const std::u32string_view name = trimmed(line.substr(0, colon));
    const std::u32string_view value = trimmed(line.substr(colon + 1));
    if (!line_name(name) || value.empty() || !any_of_chars(value, digit) ||
        value.find_first_of(U":=|") != std::u32string_view::npos ||
        std::find(names.begin(), names.end(), name) != names.end()) {
      break;
    }
    names.push_back(name);
    table.columns.push_back((std::u32string(name) += U' ') += value);
  }
  if (names.size() < 3) return std::nullopt;
  return table;
}

// "Station | BS (m) | IS (m) | FS (m)" over "CP1 | 2.040 | | 0.965": rows
// that name a point, each with a value under one tag column or two, the
// other tag cells empty. Written a line a value, "0.965 FS (CP1)", as a
// level book's lines are; a row with two values, where one set-up closes
// and the next opens, is read from its last column. A cell of another
// column ("Remarks") that holds a figure ("RL 48.250 m") heads the values.
std::optional<Table> sparse_tags_at(const std::vector<std::u32string_view>& lines, std::size_t at,
                                    std::span<const std::string> tags) {
  char32_t split = 0;
  const std::vector<std::u32string_view> head = cells_of(lines[at], split);
  if (head.size() < 3 || tags.empty()) return std::nullopt;
  // The tags are the model's: "L (m)" or "C" heads a column of values, no tag.
  const auto wide = [](char c) { return static_cast<char32_t>(static_cast<unsigned char>(c)); };
  const auto model_tag = [&](std::u32string_view cell) {
    const std::u32string_view name = cell.substr(0, cell.find(U' '));
    return tag(cell) && std::ranges::any_of(tags, [&](const std::string& t) { return std::ranges::equal(t, name, {}, wide); });
  };
  std::vector<std::size_t> tagged;
  for (std::size_t c = 1; c < head.size(); ++c) {
    if (model_tag(head[c])) tagged.push_back(c);
  }
  if (tagged.size() < 2) return std::nullopt;
  const auto number = [](std::u32string_view cell) {
    return !cell.empty() && std::all_of(cell.begin(), cell.end(), [](char32_t c) { return digit(c) || c == U'.'; }) &&
           any_of_chars(cell, digit);
  };
  Table table{at + 1, {}};
  std::vector<std::u32string> remarks;  // before the values, which run unbroken
  bool sparse = false;
  // "Reading | BS | IS | FS" over "1 | 1.425 | |": rows counted 1, 2, 3
  // under a name with no unit; the count is no reading and names no point.
  const bool counted = !any_of_chars(head[0], digit) && head[0].find_first_of(U"([") == std::u32string_view::npos;
  long count = 0;
  for (; table.end < lines.size(); ++table.end) {
    char32_t own = 0;
    std::vector<std::u32string_view> row = cells_of(lines[table.end], own);
    if (own != split || row.size() < 2 || row.size() > head.size() || row[0].empty()) break;
    const std::optional<long> numbered = whole(row[0]);
    if (number(row[0]) && !(counted && numbered && *numbered == count + 1)) {
      if (count > 0) return std::nullopt;  // a count that skips leaves the book unsure
      break;
    }
    if (numbered) count = *numbered;
    row.resize(head.size());
    std::vector<std::size_t> filled;
    bool plain = true;
    for (std::size_t c : tagged) {
      if (!row[c].empty()) filled.push_back(c);
      plain = plain && (row[c].empty() || number(row[c]));
    }
    // Two values close one set-up and open the next: under the first tag and the last.
    const bool turns = filled.size() == 2 && filled.front() == tagged.front() && filled.back() == tagged.back();
    if (!plain || filled.empty() || (filled.size() > 1 && !turns)) break;
    sparse = sparse || filled.size() < tagged.size();
    for (auto c = filled.rbegin(); c != filled.rend(); ++c) {
      const std::u32string_view name = head[*c].substr(0, head[*c].find(U' '));
      std::u32string value = std::u32string(row[*c]) + U' ' + std::u32string(name);
      if (!numbered) value += U" (" + std::u32string(row[0]) + U')';
      table.columns.push_back(std::move(value));
    }
    for (std::size_t c = 1; c < head.size(); ++c) {
      if (std::find(tagged.begin(), tagged.end(), c) == tagged.end() && any_of_chars(row[c], digit)) {
        remarks.push_back(numbered ? std::u32string(row[c]) : std::u32string(row[0]) + U' ' + std::u32string(row[c]));
      }
    }
  }
  if (!sparse || table.end < at + 1 + FEWEST_ROWS) return std::nullopt;
  table.columns.insert(table.columns.begin(), remarks.begin(), remarks.end());
  table.lines = true;
  return table;
}

}  // namespace

PastedTables table_columns(std::u32string_view chars, std::span<const std::string> tags,
                           std::span<const std::string> case_nouns) {
  std::vector<std::u32string_view> lines;
  for (std::size_t start = 0; start <= chars.size();) {
    std::size_t end = start;
    while (end < chars.size() && !line_break(chars[end])) ++end;
    lines.push_back(chars.substr(start, end - start));
    start = end + 1;
  }
  PastedTables out;
  std::vector<std::pair<std::u32string, bool>> written;  // (line, a column's)
  bool any = false;
  for (std::size_t l = 0; l < lines.size();) {
    std::optional<Table> table = sparse_tags_at(lines, l, tags);
    if (!table) table = table_at(lines, l, case_nouns);
    if (!table) table = named_rows_at(lines, l);
    if (table) {
      if (!table->before.empty()) written.emplace_back(std::move(table->before), false);
      for (std::u32string& column : table->columns) written.emplace_back(std::move(column), !table->lines);
      l = table->end;
      any = true;
      continue;
    }
    written.emplace_back(std::u32string(lines[l]), false);
    ++l;
  }
  if (!any) {
    out.body = chars;
    return out;
  }
  std::size_t filled = 0;
  for (std::size_t l = 0; l < written.size(); ++l) {
    if (l > 0) out.body += U'\n';
    out.body += written[l].first;
    const std::u32string_view text = written[l].first;
    if (std::all_of(text.begin(), text.end(), blank)) continue;
    if (written[l].second) out.column_lines.push_back(filled);
    ++filled;
  }
  return out;
}

void mark_table_tokens(std::span<Token> tokens, const std::vector<std::size_t>& column_lines) {
  std::size_t line = 0;
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    if (k > 0 && tokens[k].after_line) ++line;
    tokens[k].in_table = std::binary_search(column_lines.begin(), column_lines.end(), line);
  }
}

}  // namespace qv
