#include "qv/reader/stated_points.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numeric>
#include <set>

#include "question/text_chars.hpp"
#include "qv/base/number_text.hpp"
#include "qv/question/matching.hpp"
#include "qv/question/written_numbers.hpp"
#include "qv/reader/reader_word_sets.hpp"
#include "qv/reader/stated_records.hpp"
#include "qv/reader/value_windows.hpp"

namespace qv {

namespace {

// Two inputs that take the x and the y of the same points: "well x
// coordinates in m" and "well y coordinates in m", or the x and y of one
// point. Their words without the axis name which points they are.
struct Axes {
  const InputSpec* x = nullptr;
  const InputSpec* y = nullptr;
  bool lists = false;
  WordSet words = {};
  std::optional<MeaningUnit> unit = {};  // of a list pair ("in m")
};

// Points written as they are read: "(0, 0), (400, 0) and (200, 350) m", or
// axis lists "x = [2, 12, 14, 6], y = [3, 2, 9, 10] km".
struct Points {
  std::vector<double> xs = {};
  std::vector<double> ys = {};
  std::vector<std::size_t> tokens = {};  // the point or list tokens, in order
  std::size_t first = 0;                 // where its naming words end
  std::optional<UnitReading> unit = {};  // written right after them
  std::size_t unit_at = 0;
  bool axis_lists = false;  // "x = [..], y = [..]"
  bool unit_inside = false;  // "(150 m, 0)": its tokens hold the unit
};

std::vector<Axes> coordinate_axes(const ProcedureSpec& procedure, const ReadingState& state) {
  std::vector<Axes> out;
  for (const InputSpec& x : procedure.inputs) {
    if (x.meaning.find("coordinate") == std::string::npos) continue;
    const std::string lower = lower_text(x.meaning);
    const std::size_t at = lower.find("x coordinate");
    if (at == std::string::npos || state.inputs.contains(x.symbol)) continue;
    std::string other = lower;
    other[at] = 'y';
    for (const InputSpec& y : procedure.inputs) {
      if (lower_text(y.meaning) != other || y.type != x.type || state.inputs.contains(y.symbol)) continue;
      Axes axes{.x = &x, .y = &y, .lists = x.type == "vector"};
      if (axes.lists) axes.unit = meaning_unit(x.meaning);
      for (const std::string& w : search_words(x.meaning)) {
        const bool unit = axes.unit && w == lower_text(axes.unit->text);
        if (w != "x" && w != "coordinate" && w != "coordinates" && !unit) word_set_insert(axes.words, w);
      }
      out.push_back(std::move(axes));
    }
  }
  return out;
}


// "(150 m, 0)", "(60 m, 80 m)": a point whose coordinates carry their unit,
// written as tokens. A bare coordinate beside one with a unit is read in it
// only when it is 0; two units must be the same.
struct SplitPoint {
  double x = 0.0;
  double y = 0.0;
  UnitReading unit;
  std::size_t last = 0;  // the closing bracket
};

std::optional<SplitPoint> split_point(std::span<const Token> tokens, std::size_t at) {
  const std::size_t n = tokens.size();
  if (tokens[at].text != "(") return std::nullopt;
  std::size_t k = at + 1;
  double values[2] = {0.0, 0.0};
  std::optional<UnitReading> units[2];
  for (int axis = 0; axis < 2; ++axis) {
    if (k >= n || tokens[k].kind != TokenKind::Number || !std::isfinite(tokens[k].number)) return std::nullopt;
    values[axis] = tokens[k].number;
    units[axis] = stated_unit(tokens, k);
    k += 1 + (units[axis] ? units[axis]->count : 0);
    if (k >= n || tokens[k].text != (axis == 0 ? "," : ")")) return std::nullopt;
    ++k;
  }
  if ((!units[0] && !units[1]) || (!units[0] && values[0] != 0.0) || (!units[1] && values[1] != 0.0)) return std::nullopt;
  if (units[0] && units[1] && units[0]->unit_text != units[1]->unit_text) return std::nullopt;
  return SplitPoint{values[0], values[1], units[0] ? *units[0] : *units[1], k - 1};
}

// The finite numbers of a list token opening with `open` ("[2, 12, 14]", "(0, 0)").
std::optional<std::vector<double>> numbers_of(const Token& t, char open = '[') {
  if (t.kind != TokenKind::List || t.text.empty() || t.text.front() != open) return std::nullopt;
  const std::optional<Json> list = read_list_literal(t.text);
  if (!list || !list->is_array() || list->items().empty()) return std::nullopt;
  std::vector<double> out;
  for (const Json& item : list->items()) {
    const std::optional<double> v = item.is_number() ? parse_double(item.number_text()) : std::nullopt;
    if (!v || !std::isfinite(*v)) return std::nullopt;
    out.push_back(*v);
  }
  return out;
}

std::optional<std::pair<double, double>> point_of(const Token& t) {
  const std::optional<std::vector<double>> xy = numbers_of(t, '(');
  if (!xy || xy->size() != 2) return std::nullopt;
  return std::pair{(*xy)[0], (*xy)[1]};
}

// "x = [..]" at `at`: the axis letter of the list token at `at`, or 0.
char axis_before(std::span<const Token> tokens, std::size_t at) {
  if (at < 2 || (tokens[at - 1].text != "=" && tokens[at - 1].text != ":")) return 0;
  const std::string& name = tokens[at - 2].lower;
  return name == "x" || name == "y" ? name[0] : 0;
}

// The axes a bracket ending right before `end` names in their order:
// "(x, y)" 1, "(y, x)" -1, none 0; `length` gets its token count.
int axes_marker(std::span<const Token> tokens, std::size_t end, std::size_t* length) {
  const auto lower = [&](std::size_t back) { return back <= end ? tokens[end - back].lower : std::string(); };
  const std::string& one = lower(1);
  if (one == "(x, y)" || one == "(x,y)" || one == "(y, x)" || one == "(y,x)") {
    *length = 1;
    return one[1] == 'x' ? 1 : -1;
  }
  if (end < 5 || one != ")" || lower(3) != "," || lower(5) != "(") return 0;
  *length = 5;
  if (lower(4) == "x" && lower(2) == "y") return 1;
  return lower(4).size() <= 8 && lower(2).size() <= 8 ? -1 : 0;
}

// "in km" of a heading: the unit the word at `at` names.
std::optional<UnitReading> heading_unit(std::span<const Token> tokens, std::size_t at) {
  if (tokens[at].kind != TokenKind::Word) return std::nullopt;
  const auto& parsed = parse_unit_cached(tokens[at].text);
  if (!parsed || dimensionless(parsed.value().dim)) return std::nullopt;
  return UnitReading{tokens[at].text, 0, parsed.value()};
}

// Where the words of a heading end that a colon right before `first` closes,
// past stop words, a unit ("in km") and the axes it names ("(x, y)"); none
// without such a colon, or where it names the axes in another order.
std::optional<std::size_t> heading_end(std::span<const Token> tokens, std::size_t first,
                                       std::optional<UnitReading>* unit = nullptr) {
  bool colon = false;
  std::size_t at = first;
  for (std::size_t seen = 0; at > 0 && seen < 8; ++seen) {
    std::size_t length = 0;
    const int marker = axes_marker(tokens, at, &length);
    if (marker < 0) return std::nullopt;
    if (marker > 0) {
      at -= length;
      continue;
    }
    const Token& t = tokens[at - 1];
    if (at >= 2 && tokens[at - 2].lower == "in" && heading_unit(tokens, at - 1)) {
      if (unit != nullptr) *unit = heading_unit(tokens, at - 1);
      at -= 2;
      continue;
    }
    if (t.text != ":" && !(t.kind == TokenKind::Word && is_stop_word(t.word.normal))) break;
    colon = colon || t.text == ":";
    --at;
  }
  return colon && at < first ? std::optional<std::size_t>(at) : std::nullopt;
}

// "420 m east and 80 m north", "150 m east and 360 m south of BH1": an
// offset on a grid with x east and y north; the token past it in `*end`.
std::optional<SplitPoint> offset_point(std::span<const Token> tokens, std::size_t at) {
  const auto axis = [](const std::string& w) { return w == "east" || w == "west" ? 0 : w == "north" || w == "south" ? 1 : -1; };
  double values[2] = {0.0, 0.0};
  int seen[2] = {0, 0};
  std::optional<UnitReading> unit;
  std::size_t k = at;
  for (int part = 0; part < 2; ++part) {
    if (part == 1) {
      if (k >= tokens.size() || tokens[k].lower != "and") return std::nullopt;
      ++k;
    }
    if (k >= tokens.size() || tokens[k].kind != TokenKind::Number || !std::isfinite(tokens[k].number)) return std::nullopt;
    const std::optional<UnitReading> own = stated_unit(tokens, k);
    if (!own || (unit && own->unit_text != unit->unit_text)) return std::nullopt;
    unit = own;
    const std::size_t word = k + 1 + own->count;
    if (word >= tokens.size()) return std::nullopt;
    const int a = axis(tokens[word].lower);
    if (a < 0 || seen[a]++ > 0) return std::nullopt;
    const bool negative = tokens[word].lower == "west" || tokens[word].lower == "south";
    values[a] = negative ? -tokens[k].number : tokens[k].number;
    k = word + 1;
  }
  return SplitPoint{values[0], values[1], *unit, k - 1};
}

// The name written right before a pair "(0, 0)" ("BH1 at (0, 0)", "the SW
// well as (0, 0)"), lower case; the origin's names an offset may be "of".
std::vector<std::string> origin_names(std::span<const Token> tokens) {
  std::vector<std::string> out = {"origin"};
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const auto p = point_of(tokens[i]);
    if (!p || p->first != 0.0 || p->second != 0.0) continue;
    std::size_t k = i;
    if (k > 0 && (tokens[k - 1].lower == "at" || tokens[k - 1].lower == "as" || tokens[k - 1].lower == "is")) --k;
    if (k > 0 && tokens[k - 1].kind == TokenKind::Word) out.push_back(tokens[k - 1].lower);
  }
  return out;
}

// A point whose coordinates carry their unit, written over [first, last].
Points one_point(std::size_t first, const SplitPoint& p, std::size_t last) {
  Points one{.xs = {p.x}, .ys = {p.y}, .tokens = std::vector<std::size_t>(last + 1 - first), .first = first, .unit = p.unit,
             .unit_inside = true};
  std::iota(one.tokens.begin(), one.tokens.end(), first);
  return one;
}

std::vector<Points> stated_points(std::span<const Token> tokens, const std::vector<bool>& claimed) {
  const std::size_t n = tokens.size();
  std::vector<Points> out;
  std::size_t i = 0;
  while (i < n) {
    if (claimed[i]) {
      ++i;
      continue;
    }
    if (const auto p = offset_point(tokens, i)) {
      // Offsets from the origin only: "of" a point at (0, 0), or none where
      // every pair written is the origin.
      std::size_t last = p->last;
      const std::vector<std::string> origins = origin_names(tokens);
      bool from_origin = origins.size() > 1;
      for (const Token& t : tokens) {
        const auto q = point_of(t);
        from_origin = from_origin && (!q || (q->first == 0.0 && q->second == 0.0));
      }
      if (last + 1 < tokens.size() && tokens[last + 1].lower == "of") {
        std::size_t name = last + 2;
        if (name < tokens.size() && tokens[name].lower == "the") ++name;
        from_origin = name < tokens.size() &&
                      std::find(origins.begin(), origins.end(), tokens[name].lower) != origins.end();
        last = name;
      }
      if (from_origin) {
        out.push_back(one_point(i, *p, last));
        i = last + 1;
        continue;
      }
    }
    if (const auto p = split_point(tokens, i)) {
      out.push_back(one_point(i, *p, p->last));
      i = p->last + 1;
      continue;
    }
    if (const auto p = point_of(tokens[i])) {
      Points run{.first = i};
      std::size_t k = i;
      for (auto q = p;;) {
        run.xs.push_back(q->first);
        run.ys.push_back(q->second);
        run.tokens.push_back(k);
        std::size_t next = k + 1;
        if (next < n && tokens[next].text == ",") ++next;
        if (next < n && tokens[next].lower == "and") ++next;
        if (next == k + 1 || next >= n || claimed[next] || !(q = point_of(tokens[next]))) break;
        k = next;
      }
      if (k + 1 < n) {
        run.unit = unit_after_number(tokens, k);
        run.unit_at = k;
      }
      // "corner points in km (x, y) are: (0, 0), ...": the heading's unit.
      std::optional<UnitReading> heading;
      if (!run.unit && heading_end(tokens, run.first, &heading) && heading) {
        run.unit = heading;
        run.unit_inside = true;
      }
      out.push_back(std::move(run));
      i = k + 1;
      continue;
    }
    // "x = [..], y = [..] km": two axis lists of equal length.
    if (axis_before(tokens, i) == 'x') {
      const auto xs = numbers_of(tokens[i]);
      for (std::size_t j = i + 1; xs && j < n && j <= i + 6; ++j) {
        if (claimed[j] || axis_before(tokens, j) != 'y') continue;
        const auto ys = numbers_of(tokens[j]);
        if (!ys || ys->size() != xs->size()) break;
        Points lists{.xs = *xs, .ys = *ys, .tokens = {i, j}, .first = i - 2, .axis_lists = true};
        if (j + 1 < n) {
          lists.unit = unit_after_number(tokens, j);
          lists.unit_at = j;
        }
        out.push_back(std::move(lists));
        i = j;
        break;
      }
    }
    ++i;
  }
  return out;
}

// "well B at (-250, 100) is an injection well, rate -800 m3/day": a word
// that turns a value the other way is read only where the value of its
// point is written with its minus sign; anywhere else the values are not
// surely the signed rates.
bool reversed_values_signed(std::span<const Token> tokens, const std::vector<std::size_t>& groups,
                            const std::vector<Points>& points, const std::vector<std::size_t>& at,
                            const ModelWords& words) {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const auto reversing = [&](const std::string& w) { return tokens[i].lower.starts_with(w); };
    if (std::ranges::none_of(words.reversing_words, reversing)) continue;
    bool signed_here = false;
    for (std::size_t k = 0; k < groups.size() && !signed_here; ++k) {
      const std::size_t from = points[groups[k]].tokens.back() + 1;
      signed_here = from <= i && i < at[k] && tokens[at[k]].number < 0.0;
    }
    if (!signed_here) return false;
  }
  return true;
}

// The number written after the k-th group's point, before the next group
// and the end of its sentence; the token count when there is none.
std::size_t value_after_point(std::span<const Token> tokens, const std::vector<std::size_t>& groups,
                              const std::vector<Points>& points, std::size_t k, const std::vector<bool>& claimed) {
  const std::size_t n = tokens.size();
  const std::size_t from = points[groups[k]].tokens.back() + 1;
  const std::size_t to = k + 1 < groups.size() ? points[groups[k + 1]].first : n;
  for (std::size_t i = from; i < to && i < n; ++i) {
    if (tokens[i].text == "." || tokens[i].text == ";" || tokens[i].text == "?") break;
    if (tokens[i].kind == TokenKind::Number && !claimed[i] && !tokens[i].unit) return i;
  }
  return n;
}

// "well A at (0, 0) pumps 1,500 m3/day and well B at (250, 0) pumps 900
// m3/day": the value written right after each of points written one by one,
// for the one free list input that counts in its unit; none that the
// model's words turn the other way ("a well that injects").
void place_point_values(std::span<const Token> tokens, const ProcedureSpec& procedure,
                        const std::vector<std::size_t>& groups, const std::vector<Points>& points,
                        ReadingState& state) {
  const std::size_t n = tokens.size();
  std::vector<std::size_t> at;
  for (std::size_t k = 0; k < groups.size(); ++k) {
    const std::size_t found = value_after_point(tokens, groups, points, k, state.claimed);
    if (found == n) return;
    at.push_back(found);
  }
  if (!reversed_values_signed(tokens, groups, points, at, state.words())) return;
  const std::optional<UnitReading> unit = stated_unit(tokens, at.front());
  if (!unit) return;
  for (std::size_t i : at) {
    const std::optional<UnitReading> own = stated_unit(tokens, i);
    if (!own || own->unit_text != unit->unit_text || !std::isfinite(tokens[i].number)) return;
  }
  std::vector<const InputSpec*> targets;
  for (const InputSpec* input : free_list_inputs(procedure, state.inputs)) {
    // The points' own coordinates, of another list not placed yet, are no values of them.
    if (input->meaning.find("coordinate") != std::string::npos) continue;
    const std::optional<MeaningUnit> counts = meaning_unit(input->meaning);
    if (input->type == "vector" && counts && counts->parsed.dim == unit->parsed.dim) targets.push_back(input);
  }
  if (targets.size() == 1) place_values_at(state, *targets.front(), *meaning_unit(targets.front()->meaning), at);
}

// The axes whose words name the group at `window` clearly better than
// any other, among list axes or single-point axes.
std::optional<std::size_t> best_axes(const std::vector<Axes>& axes, const Window& window, bool lists,
                                     const CapabilityIndex& index) {
  std::optional<std::size_t> found;
  float best = 0.0f;
  float second = 0.0f;
  for (std::size_t a = 0; a < axes.size(); ++a) {
    if (axes[a].lists != lists) continue;
    const float score = window_score(window, axes[a].words, index.idf);
    if (score > best) {
      second = best;
      best = score;
      found = a;
    } else if (score > second) {
      second = score;
    }
  }
  return best > 0.0f && best >= 1.5f * second ? found : std::nullopt;
}

std::vector<std::size_t> groups_to(const std::vector<std::optional<std::size_t>>& to, std::size_t a) {
  std::vector<std::size_t> groups;
  for (std::size_t g = 0; g < to.size(); ++g) {
    if (to[g] == a) groups.push_back(g);
  }
  return groups;
}

bool single_point(const Points& points) { return points.xs.size() == 1 && !points.axis_lists; }

// The capability's one single point's axes, while no group goes to them.
std::optional<std::size_t> free_single(const std::vector<Axes>& axes,
                                       const std::vector<std::optional<std::size_t>>& to) {
  std::optional<std::size_t> single;
  for (std::size_t a = 0; a < axes.size(); ++a) {
    if (axes[a].lists) continue;
    if (single || std::find(to.begin(), to.end(), a) != to.end()) return std::nullopt;
    single = a;
  }
  return single;
}

// One of `marks` written between the tokens `from` and `to`: "." ends a sentence, ";" a clause.
bool mark_between(std::span<const Token> tokens, std::size_t from, std::size_t to, std::string_view marks) {
  const auto marked = [&](const Token& t) { return t.text.size() == 1 && marks.find(t.text[0]) != marks.npos; };
  const auto begin = tokens.begin();
  return std::any_of(begin + static_cast<std::ptrdiff_t>(from), begin + static_cast<std::ptrdiff_t>(to), marked);
}

// "W12", "BH3": a name of letters then digits, split where the digits begin.
std::optional<std::pair<std::string, std::string>> split_label(const std::string& text) {
  std::size_t cut = 0;
  while (cut < text.size() && std::isalpha(static_cast<unsigned char>(text[cut]))) ++cut;
  if (cut == 0 || !digits_only(std::string_view(text).substr(cut))) return std::nullopt;
  return std::pair{text.substr(0, cut), text.substr(cut)};
}

// "G4 at (4, 9)": the label of a point written just before it, as its
// letters and its number ("G", 4); none when no such label stands there.
std::optional<std::pair<std::string, int>> point_label(std::span<const Token> tokens, std::size_t first) {
  for (std::size_t back = 1; back <= 5 && back <= first; ++back) {
    const Token& t = tokens[first - back];
    if (t.kind != TokenKind::Word) return std::nullopt;  // "(16, 14) ... , G5 at": not past a mark
    const auto label = split_label(t.text);
    if (label && label->second.size() <= 3) return std::pair{label->first, std::stoi(label->second)};
  }
  return std::nullopt;
}

// "..., the others are at (48, 0), ...": the points `next` are the others
// of `before`, said so in the same sentence, a few words before them.
bool others_of_before(std::span<const Token> tokens, const Points& before, const Points& next) {
  constexpr std::string_view OTHERS[] = {"others", "rest", "remaining"};
  bool said = false;
  for (std::size_t k = before.tokens.back() + 1; k < next.first; ++k) {
    if (tokens[k].text == "." || tokens[k].text == ";" || tokens[k].text == "?") return false;
    said = said || (next.first - k <= 5 && is_one_of(tokens[k].lower, OTHERS));
  }
  return said;
}

// Each written group to the axes its words name, clearly better than any
// other; a single point may be one of a list's points or a point of its own.
// Points written one by one make a list; a single point beside a list
// written at once is some other point, its own when its words say so.
std::vector<std::optional<std::size_t>> axes_of_groups(const ReadingState& state, const std::vector<Axes>& axes,
                                                       const std::vector<Points>& points) {
  const std::span<const Token> tokens = state.tokens;
  std::vector<std::optional<std::size_t>> to(points.size());
  std::vector<std::optional<std::size_t>> alone(points.size());
  std::vector<bool> continued(points.size(), false);  // a single point the others go on from
  for (std::size_t g = 0; g < points.size(); ++g) {
    const Window window = window_words(tokens, tokens.size(), points[g].first, 0, state.words());
    const bool single = single_point(points[g]);
    const std::optional<std::size_t> list = best_axes(axes, window, true, state.index);
    const std::optional<std::size_t> point = single ? best_axes(axes, window, false, state.index) : std::nullopt;
    if (list && point) {
      const float l = window_score(window, axes[*list].words, state.index.idf);
      const float p = window_score(window, axes[*point].words, state.index.idf);
      to[g] = l >= 1.5f * p ? list : p >= 1.5f * l ? point : std::nullopt;
    } else {
      to[g] = list ? list : point;
    }
    // "the gauges recorded: G1 at (3, 3)": the words before the colon that
    // opens the series name its points.
    for (std::size_t back = 1; !to[g] && single && back <= 3 && back <= points[g].first; ++back) {
      if (tokens[points[g].first - back].text != ":") continue;
      const Window heading = window_words(tokens, tokens.size(), points[g].first - back, 0, state.words());
      to[g] = best_axes(axes, heading, true, state.index);
    }
    // "boundary corner points in km (x, y) are: (0, 0), (10, -1), ...": the
    // heading before a colon, past its unit and the axes it names.
    if (const std::optional<std::size_t> at = to[g] ? std::nullopt : heading_end(tokens, points[g].first)) {
      to[g] = best_axes(axes, window_words(tokens, tokens.size(), *at, 0, state.words()), true, state.index);
    }
    if (single) alone[g] = point;
    // "(4,2) 61 mm, (16,3) 55 mm": a point with no words of its own goes on
    // with the points just before it in the same sentence.
    if (!to[g] && single && g > 0 && to[g - 1] && axes[*to[g - 1]].lists &&
        window_score(window, axes[*to[g - 1]].words, state.index.idf) == 0.0f) {
      if (!mark_between(tokens, points[g - 1].tokens.back() + 1, points[g].first, ".;?")) to[g] = to[g - 1];
    }
    // "G4 at (4, 9) 48 mm, and G5 outside the catchment at (16, 14)": the
    // next label of a series goes on with the points before it.
    if (single && g > 0 && to[g - 1] && axes[*to[g - 1]].lists && single_point(points[g - 1])) {
      const auto label = point_label(tokens, points[g].first);
      const auto before = point_label(tokens, points[g - 1].first);
      if (label && before && label->first == before->first && label->second == before->second + 1) to[g] = to[g - 1];
    }
    // "the SW well as (0, 0) ..., the others are at (48, 0), (48, 32) and
    // (0, 32)": the others of the point just before, in its sentence.
    if (!to[g] && g > 0 && to[g - 1] && axes[*to[g - 1]].lists && others_of_before(tokens, points[g - 1], points[g])) {
      to[g] = to[g - 1];
      continued[g - 1] = true;
    }
  }
  for (std::size_t a = 0; a < axes.size(); ++a) {
    if (!axes[a].lists) continue;
    const std::vector<std::size_t> groups = groups_to(to, a);
    const auto singles = std::count_if(groups.begin(), groups.end(), [&](std::size_t g) { return single_point(points[g]); });
    if (singles == 0 || static_cast<std::size_t>(singles) == groups.size()) continue;
    for (std::size_t g = 0; g < points.size(); ++g) {
      if (to[g] == a && single_point(points[g]) && !continued[g]) to[g] = alone[g];
    }
  }
  return to;
}

// The groups' points as the axes' two lists, in the unit the meaning
// counts in (a bare point in it already); false when a unit is not of its kind.
bool place_point_lists(ReadingState& state, const Axes& axes, std::vector<double> xs, std::vector<double> ys,
                       const std::optional<UnitReading>& unit) {
  if (unit && axes.unit) {
    bool sure = true;
    for (std::vector<double>* axis : {&xs, &ys}) {
      for (double& v : *axis) {
        const std::optional<double> own = in_meaning_unit(*axes.unit, v, unit->unit_text, unit->parsed);
        sure = sure && own.has_value();
        v = own.value_or(v);
      }
    }
    if (!sure) return false;
  }
  Json jx = Json::array();
  Json jy = Json::array();
  for (double v : xs) jx.push_back(Json::number(float_repr(v)));
  for (double v : ys) jy.push_back(Json::number(float_repr(v)));
  input_map_insert(state.inputs, axes.x->symbol, InputValue::json(std::move(jx)));
  input_map_insert(state.inputs, axes.y->symbol, InputValue::json(std::move(jy)));
  return true;
}

// One point of the same frame as the capability's point lists: in their
// unit when none is written; false when no unit of its kind is known.
bool place_one_point(ReadingState& state, const std::vector<Axes>& all, const Axes& axes, double x, double y,
                     const std::optional<UnitReading>& unit) {
  std::string text;
  const Dimension* dim = dimensioned_kind(state.kinds, axes.x->kind);
  if (unit && dim != nullptr && unit->parsed.dim == *dim) {
    text = unit->unit_text;
  } else if (!unit) {
    for (const Axes& other : all) {
      if (other.lists && other.unit && dim != nullptr && other.unit->parsed.dim == *dim) text = other.unit->text;
    }
  }
  if (text.empty()) return false;
  input_map_insert(state.inputs, axes.x->symbol, InputValue::text(float_repr(x) + " " + text));
  input_map_insert(state.inputs, axes.y->symbol, InputValue::text(float_repr(y) + " " + text));
  return true;
}

void claim_groups(ReadingState& state, const std::vector<std::size_t>& groups, const std::vector<Points>& points) {
  const std::size_t n = state.tokens.size();
  for (std::size_t g : groups) {
    for (std::size_t t : points[g].tokens) state.claimed[t] = true;
    if (points[g].unit && !points[g].unit_inside) {
      for (std::size_t t = points[g].unit_at + 1; t <= points[g].unit_at + points[g].unit->count && t < n; ++t) {
        state.claimed[t] = true;
      }
    }
  }
}

// The one free list input, not of the points' own coordinates, that holds a
// value of each point in a unit ("pumping rates in m^3/day").
const InputSpec* per_point_input(const ReadingState& state, std::optional<MeaningUnit>* unit) {
  const InputSpec* found = nullptr;
  for (const InputSpec* input : free_list_inputs(state.procedure, state.inputs)) {
    if (input->meaning.find("coordinate") != std::string::npos || input->type != "vector") continue;
    std::optional<MeaningUnit> counts = meaning_unit(input->meaning);
    if (!counts) continue;
    if (found != nullptr) return nullptr;
    found = input;
    *unit = std::move(counts);
  }
  return found;
}

// The words of the per-point list's meaning ("pumping rates"); none without one.
WordSet per_point_words(const ReadingState& state) {
  std::optional<MeaningUnit> unit;
  const InputSpec* values = per_point_input(state, &unit);
  return values != nullptr ? word_set_from_list(search_words(values->meaning)) : WordSet();
}

// Whether the number written after the g-th group, before the next, is in the unit kind of `counts`.
bool valued_in(const ReadingState& state, const std::vector<Points>& points, std::size_t g, const MeaningUnit& counts) {
  std::vector<std::size_t> all(points.size());
  std::iota(all.begin(), all.end(), std::size_t{0});
  const std::size_t at = value_after_point(state.tokens, all, points, g, state.claimed);
  if (at >= state.tokens.size()) return false;
  const std::optional<UnitReading> unit = stated_unit(state.tokens, at);
  return unit && unit->parsed.dim == counts.parsed.dim;
}

// "well D at (180, 150)", "W4 (130, 60)", "bore 2 at ...": the name a point
// is given as one of a series, as the series' word and the point's own
// label; none when it has no such name.
std::optional<std::pair<std::string, std::string>> series_name(std::span<const Token> tokens, std::size_t first) {
  std::size_t k = first;
  if (k > 0 && (tokens[k - 1].lower == "at" || tokens[k - 1].lower == "is")) --k;
  if (k > 0 && tokens[k - 1].lower == "is") --k;
  if (k == 0) return std::nullopt;
  const Token& own = tokens[k - 1];
  const auto label = own.kind == TokenKind::Word ? split_label(own.text) : std::nullopt;
  if (label && label->first.size() <= 3) return label;
  const bool letter = own.kind == TokenKind::Word && own.text.size() == 1 && std::isupper(static_cast<unsigned char>(own.text[0]));
  const bool number = own.kind == TokenKind::Number && own.text.size() <= 2;
  if ((!letter && !number) || k < 2 || tokens[k - 2].kind != TokenKind::Word) return std::nullopt;
  return std::pair{tokens[k - 2].word.normal, own.text};
}

// The content words written right before a point in its sentence ("the
// lift pit is at (12, 10)": lift, pit), past the words that place it.
WordSet naming_words(std::span<const Token> tokens, std::size_t first) {
  constexpr std::string_view PLACING[] = {"is", "sits", "lies", "located", "situated", "at", "as"};
  WordSet out;
  for (std::size_t k = first, seen = 0; k-- > 0 && seen < 6; ++seen) {
    const Token& t = tokens[k];
    if (t.kind != TokenKind::Word || t.unit) break;
    if (is_stop_word(t.word.normal) || is_one_of(t.lower, PLACING)) continue;
    word_set_insert(out, t.word.normal);
  }
  return out;
}

// "W1 and W2 are each pumping 864 m³/day": past names of the same series
// joined to the one at `k` and words that say what the value is, the token
// where the value may stand; `k` itself when none is skipped. Several names
// share the value only where "each" or "both" says so.
std::size_t past_shared_names(std::span<const Token> tokens, std::size_t k, const std::string& letters,
                              const WordSet& value_words) {
  const auto series = [&](const Token& t) {
    const auto label = t.kind == TokenKind::Word ? split_label(t.lower) : std::nullopt;
    return label && label->first == letters;
  };
  const std::size_t n = tokens.size();
  std::size_t at = k;
  bool joined = false;
  while (at + 1 < n && (tokens[at].lower == "and" || tokens[at].text == ",") && series(tokens[at + 1])) {
    at += 2;
    joined = true;
  }
  bool each = false;
  for (std::size_t seen = 0; at < n && seen < 4 && tokens[at].kind == TokenKind::Word && !tokens[at].unit; ++seen, ++at) {
    const std::string& w = tokens[at].lower;
    const bool says = w == "each" || w == "both";
    // "pump", "pumps" of "pumping": a word of the input's by its stem.
    const std::string& normal = tokens[at].word.normal;
    const bool of_values = std::any_of(value_words.begin(), value_words.end(), [&](const std::string& v) {
      return normal.size() >= 4 && v.size() >= 4 && (v.starts_with(normal) || normal.starts_with(v));
    });
    if (!says && w != "is" && w != "are" && !of_values) return k;
    each = each || says;
  }
  return joined && !each ? k : at;
}

// The value said once after a point's name ("BH2 2400 m3/day", "well B:
// 650 m3/day", "W1 and W2 are each pumping 864 m³/day") in the kind of
// `counts`, as its token; none when it is not said so, or said twice.
std::optional<std::size_t> value_by_name(const ReadingState& state, const std::pair<std::string, std::string>& name,
                                         const MeaningUnit& counts) {
  const std::span<const Token> tokens = state.tokens;
  const std::size_t n = tokens.size();
  const std::string joined = lower_text(name.first + name.second);
  const WordSet value_words = per_point_words(state);
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    std::size_t k = i;
    if (tokens[i].lower == joined) {
      k = past_shared_names(tokens, i + 1, lower_text(name.first), value_words);
    } else if (tokens[i].word.normal == name.first && tokens[i + 1].text == name.second) {
      k = i + 2;
    } else {
      continue;
    }
    if (k < n && (tokens[k].text == ":" || tokens[k].text == "=" || tokens[k].lower == "at")) ++k;
    if (k >= n || tokens[k].kind != TokenKind::Number || state.claimed[k]) continue;
    const std::optional<UnitReading> unit = stated_unit(tokens, k);
    if (!unit || unit->parsed.dim != counts.parsed.dim) continue;
    if (found) return std::nullopt;
    found = k;
  }
  return found;
}

// "W1 (0, 0) pumping 1200 m3/day, W2 (250, 0) at 900 m3/day ...": points
// written one by one, each with its value in the unit of the capability's
// one per-point list, are that list's points whatever they are called.
void part_valued_points(const ReadingState& state, const std::vector<Axes>& axes, const std::vector<Points>& points,
                        std::vector<std::optional<std::size_t>>& to) {
  std::optional<MeaningUnit> counts;
  if (per_point_input(state, &counts) == nullptr) return;
  const WordSet value_words = per_point_words(state);
  std::optional<std::size_t> list;
  std::size_t lists = 0;
  for (std::size_t a = 0; a < axes.size(); ++a) {
    if (!axes[a].lists) continue;
    ++lists;
    for (const auto& w : axes[a].words) list = value_words.contains(w) ? a : list;
  }
  if (!list && lists == 1) {
    for (std::size_t a = 0; a < axes.size(); ++a) list = axes[a].lists ? a : list;
  }
  if (!list) return;
  std::vector<bool> valued(points.size(), false);
  for (std::size_t g = 0; g < points.size(); ++g) {
    if (!single_point(points[g])) continue;
    const auto name = series_name(state.tokens, points[g].first);
    if (!valued_in(state, points, g, *counts) && !(name && value_by_name(state, *name, *counts))) continue;
    if (to[g] && to[g] != list) return;
    valued[g] = true;
  }
  if (std::count(valued.begin(), valued.end(), true) < 2) return;
  // "The monitoring well is at (100, 80)": a point of the list's name
  // without a value of its own beside points that have one is no surer one
  // of them, unless it is named as they are ("well D" after "well C").
  const std::span<const Token> tokens = state.tokens;
  for (std::size_t g = 0; g < points.size(); ++g) {
    if (valued[g]) {
      to[g] = list;
      continue;
    }
    if (to[g] != list || !single_point(points[g])) continue;
    const auto name = series_name(tokens, points[g].first);
    bool series = false;
    for (std::size_t h = 0; h < points.size() && name; ++h) {
      const auto theirs = valued[h] ? series_name(tokens, points[h].first) : std::nullopt;
      series = series || (theirs && theirs->first == name->first && theirs->second != name->second);
    }
    if (!series) to[g].reset();
  }
}

// "... drawdown at the site office?": the asking clause names a place
// ("at" a thing) that is not the point's own ("at the school well" of "the
// old school well is at ..."), nor a point as such, nor a time ("at the end").
bool asks_elsewhere(std::span<const Token> tokens, const Question& question, const Points& point) {
  constexpr std::string_view PLACES[] = {"point", "location", "spot", "place", "position", "end", "start", "time", "moment"};
  constexpr std::string_view OPENS[] = {"the", "a", "an", "our", "its", "their", "that", "this"};
  const std::size_t end = std::min(question.clause_end, tokens.size());
  // The point's name: the words of its sentence before it ("the centre of the wet well is at").
  WordSet name;
  for (std::size_t k = point.first; k-- > 0;) {
    if (closes_sentence(tokens[k])) break;
    if (tokens[k].kind == TokenKind::Word) word_set_insert(name, tokens[k].word.normal);
    if (tokens[k].after_line) break;
  }
  for (std::size_t k = question.clause_start; k + 2 < end; ++k) {
    if (tokens[k].lower == "at" && is_one_of(tokens[k + 1].lower, OPENS) && tokens[k + 2].kind == TokenKind::Word &&
        !is_one_of(tokens[k + 2].lower, PLACES) && !name.contains(tokens[k + 2].word.normal)) {
      return true;
    }
  }
  return false;
}

// "The corner of the building is at (300, 220). How much drawdown will it
// see?": an asking clause that points back ("it", "that point", "there") to
// a point said in the sentence just before it, and names no place of its
// own. A point named as the list's points are may be one of them.
bool asked_back(std::span<const Token> tokens, const Question& question, const Points& point, const WordSet& list) {
  constexpr std::string_view PLACES[] = {"point", "location", "spot", "place", "position"};
  const std::size_t end = std::min(question.clause_end, tokens.size());
  const std::size_t after = point.tokens.back() + 1;
  if (after > question.clause_start) return false;
  std::size_t ends = 0;
  for (std::size_t k = after; k < question.clause_start; ++k) {
    ends += tokens[k].text == "." || tokens[k].text == "?" || tokens[k].text == "!" ? 1 : 0;
    if (tokens[k].kind == TokenKind::Number || tokens[k].kind == TokenKind::List) return false;
  }
  if (ends > 1 || asks_elsewhere(tokens, question, point)) return false;
  const WordSet name = naming_words(tokens, point.first);
  if (std::any_of(name.begin(), name.end(), [&](const std::string& w) { return list.contains(w); })) return false;
  bool back = false;
  for (std::size_t k = question.clause_start; k < end; ++k) {
    const std::string& w = tokens[k].lower;
    const bool closing = k + 1 >= end || tokens[k + 1].kind == TokenKind::Punct || tokens[k + 1].lower == "after";
    back = back || w == "it" || (w == "there" && closing && k > 0 && tokens[k - 1].lower != "is" && tokens[k - 1].lower != "are") ||
           ((w == "that" || w == "this") && k + 1 < end && is_one_of(tokens[k + 1].lower, PLACES));
  }
  return back;
}

// "The lift pit is at (12, 10). ... at the lift pit": the one point left
// beside a list's points is the capability's single point where the asking
// clause names it (the point or a word of its name other than the list's
// own), and it is not named as one of the list's series ("W4" after "W3").
void part_asked_point(const ReadingState& state, const std::vector<Axes>& axes, const std::vector<Points>& points,
                      std::vector<std::optional<std::size_t>>& to) {
  const std::optional<std::size_t> single = free_single(axes, to);
  std::optional<std::size_t> list;
  for (std::size_t a = 0; a < axes.size(); ++a) {
    if (!axes[a].lists || std::find(to.begin(), to.end(), a) == to.end()) continue;
    if (list) return;
    list = a;
  }
  if (!single || !list) return;
  const std::span<const Token> tokens = state.tokens;
  const Question& question = state.question;
  std::optional<MeaningUnit> counts;
  per_point_input(state, &counts);
  const WordSet value_words = per_point_words(state);
  const auto asked = [&](std::size_t at) {
    const std::size_t first = points[at].first;
    if (const auto name = series_name(tokens, first)) {
      for (std::size_t g = 0; g < points.size(); ++g) {
        const auto theirs = g != at && to[g] == list ? series_name(tokens, points[g].first) : std::nullopt;
        if (theirs && theirs->first == name->first) return false;
      }
    }
    if (question.clause_start <= first && first < question.clause_end) return true;
    if (asked_back(tokens, question, points[at], axes[*list].words)) return true;
    const WordSet name = naming_words(tokens, first);
    for (std::size_t k = question.clause_start; k < question.clause_end && k < tokens.size(); ++k) {
      const std::string& w = tokens[k].word.normal;
      if (tokens[k].kind == TokenKind::Word && name.contains(w) && !axes[*list].words.contains(w) &&
          !value_words.contains(w)) {
        return true;
      }
    }
    return false;
  };
  std::optional<std::size_t> left;
  for (std::size_t g = 0; g < points.size(); ++g) {
    if (to[g]) continue;
    if (left || !single_point(points[g])) return;
    left = g;
  }
  if (left) {
    if (asked(*left)) to[*left] = single;
    return;
  }
  // "The neighbour's old farm well sits at (230, -120) ... at that farm
  // well?": a point of the list's name, without a value of its own, that
  // the asking clause names is the asked point, no point of the list.
  std::optional<std::size_t> named;
  for (std::size_t g = 0; g < points.size(); ++g) {
    if (to[g] != list || !single_point(points[g]) || !asked(g)) continue;
    if (counts && valued_in(state, points, g, *counts)) continue;
    if (named) return;
    named = g;
  }
  if (named) to[*named] = single;
}

// "four wells, one at each corner, each pumping 260 m3/day": one value in
// the unit of the per-point list, said of each of the points, and no other
// value of its kind, is every point's value.
void place_value_of_each_point(ReadingState& state, std::size_t count) {
  std::optional<MeaningUnit> counts;
  const InputSpec* target = per_point_input(state, &counts);
  if (target == nullptr) return;
  const std::span<const Token> tokens = state.tokens;
  const std::size_t n = tokens.size();
  constexpr std::string_view ALL[] = {"each", "all", "every"};
  const auto all_word = [&](std::size_t k) {
    return k < n && is_one_of(tokens[k].lower, ALL);
  };
  const std::vector<std::size_t> of_kind = values_of_kind(state, counts->parsed.dim);
  if (of_kind.size() != 1) return;  // none, or two values of the kind
  const std::size_t i = of_kind.front();
  const std::size_t after = i + 1 + stated_unit(tokens, i)->count;
  bool said = tokens[after < n ? after : i].lower == "each";
  for (std::size_t back = 1; back <= 3 && back <= i && !said; ++back) said = all_word(i - back);
  if (!said || !std::isfinite(tokens[i].number)) return;
  place_values_at(state, *target, *counts, std::vector<std::size_t>(count, i));
}

// "BH1 at (0, 0) ... Planned rates are BH1 1800 m3/day, BH2 2400 m3/day": the
// value said after each point's name elsewhere, in the unit of the per-point list.
void place_values_by_point_names(ReadingState& state, const std::vector<std::size_t>& groups,
                                 const std::vector<Points>& points) {
  std::optional<MeaningUnit> counts;
  const InputSpec* target = per_point_input(state, &counts);
  if (target == nullptr || groups.size() < 2) return;
  const std::span<const Token> tokens = state.tokens;
  std::vector<std::size_t> at;
  for (std::size_t g : groups) {
    const auto name = series_name(tokens, points[g].first);
    if (!name) return;
    const std::optional<std::size_t> found = value_by_name(state, *name, *counts);
    if (!found) return;
    at.push_back(*found);
  }
  // Every value of the kind is a point's: one more may change one of them.
  // One value may be several points' ("W1 and W2 are each pumping ...").
  const std::set<std::size_t> distinct(at.begin(), at.end());
  if (values_of_kind(state, counts->parsed.dim).size() == distinct.size()) place_values_at(state, *target, *counts, at);
}

// The count a token says as a digit or a word ("4 wells", "four wells"); 0 for none.
int count_at(const Token& t) {
  if (t.kind == TokenKind::Number) {
    return t.number >= 2.0 && t.number <= 100.0 && t.number == std::floor(t.number) && !t.unit ? static_cast<int>(t.number) : 0;
  }
  const int count = number_word_value(t.lower);
  return count >= 2 && count <= 12 ? count : 0;
}

// "Four deep wells at the corners, on our local grid W1 (0, 0), W2 (30, 0),
// W3 (30, 20), W4 (0, 20) m": points labelled one by one in a series (W1,
// W2, ...) as many as the things counted before them in their sentence, the
// label's letter that of their noun, are the points of the list the noun names.
void part_counted_series(const ReadingState& state, const std::vector<Axes>& axes, const std::vector<Points>& points,
                         std::vector<std::optional<std::size_t>>& to) {
  const std::span<const Token> tokens = state.tokens;
  for (std::size_t g = 0; g < points.size(); ++g) {
    const auto first = point_label(tokens, points[g].first);
    if (to[g] || !single_point(points[g]) || !first || first->second != 1) continue;
    std::size_t h = g + 1;
    while (h < points.size() && !to[h] && single_point(points[h])) {
      const auto label = point_label(tokens, points[h].first);
      if (!label || label->first != first->first || label->second != static_cast<int>(h - g + 1)) break;
      ++h;
    }
    const std::size_t count = h - g;
    if (count < 2) continue;
    std::optional<std::size_t> counted;
    for (std::size_t i = points[g].first; i-- > 0 && !counted;) {
      if (closes_sentence(tokens[i]) || tokens[i].kind == TokenKind::List) break;
      if (count_at(tokens[i]) > 0 && i + 1 < tokens.size() && tokens[i + 1].kind == TokenKind::Word && !tokens[i + 1].unit) {
        counted = i;
      }
    }
    if (!counted || static_cast<std::size_t>(count_at(tokens[*counted])) != count) continue;
    std::optional<std::size_t> list;
    for (std::size_t i = *counted + 1; !list && i < tokens.size() && i <= *counted + 3 && tokens[i].kind == TokenKind::Word; ++i) {
      const std::string& noun = tokens[i].word.normal;
      for (std::size_t a = 0; a < axes.size(); ++a) {
        if (!axes[a].lists || !axes[a].words.contains(noun)) continue;
        if (noun.empty() || std::tolower(static_cast<unsigned char>(first->first[0])) != noun[0]) return;
        if (list) return;
        list = a;
      }
    }
    if (!list) continue;
    for (std::size_t k = g; k < h; ++k) to[k] = list;
    g = h - 1;
  }
}

// "There are four wells ... they sit at (0, 0), (40, 0), (40, 24) and (0,
// 24) m": points written at once after a pronoun that stands for things
// counted just before, as many as the points, are the points of the list
// those things name; a count of other things, or another number, leaves
// them unnamed.
void part_counted_run(const ReadingState& state, const std::vector<Axes>& axes, const std::vector<Points>& points,
                      std::vector<std::optional<std::size_t>>& to) {
  constexpr std::string_view PRONOUNS[] = {"they", "these", "them", "they're", "they\u2019re"};
  constexpr std::string_view PLACING[] = {"are", "sit", "stand", "lie", "located", "situated", "placed", "positioned", "at"};
  const std::span<const Token> tokens = state.tokens;
  for (std::size_t g = 0; g < points.size(); ++g) {
    if (to[g] || single_point(points[g]) || points[g].axis_lists) continue;
    std::size_t k = points[g].first;
    while (k > 0 && is_one_of(tokens[k - 1].lower, PLACING)) --k;
    if (k == points[g].first || k == 0 || !is_one_of(tokens[k - 1].lower, PRONOUNS)) {
      continue;
    }
    std::optional<std::size_t> counted;
    for (std::size_t i = k - 1; i-- > 0 && !counted;) {
      if (count_at(tokens[i]) > 0 && tokens[i + 1].kind == TokenKind::Word && !tokens[i + 1].unit) counted = i;
    }
    if (!counted || static_cast<std::size_t>(count_at(tokens[*counted])) != points[g].xs.size()) continue;
    bool others = false;  // points written between the count and these may be the counted ones
    for (std::size_t h = 0; h < g; ++h) others = others || points[h].first > *counted;
    // "four wells", "four dewatering wells": the noun within the words right after the count.
    std::optional<std::size_t> list;
    bool two = false;
    for (std::size_t i = *counted + 1; i < tokens.size() && i <= *counted + 3 && tokens[i].kind == TokenKind::Word; ++i) {
      for (std::size_t a = 0; a < axes.size(); ++a) {
        if (!axes[a].lists || !axes[a].words.contains(tokens[i].word.normal)) continue;
        two = two || (list && *list != a);
        list = a;
      }
      if (list) break;
    }
    if (list && !two && !others) to[g] = list;
  }
  part_counted_series(state, axes, points, to);
}

// "well C at (150, 420) pumps 500 m3/day. The old school well is at (180,
// 150).": of points written one by one for a list, each with its value but
// the last, in a sentence of its own, the last is the one point of the
// capability, when nothing else is.
void part_unvalued_last_point(const ReadingState& state, const std::vector<Axes>& axes,
                              const std::vector<Points>& points, std::vector<std::optional<std::size_t>>& to) {
  const std::span<const Token> tokens = state.tokens;
  const std::optional<std::size_t> single = free_single(axes, to);
  if (!single) return;
  for (std::size_t a = 0; a < axes.size(); ++a) {
    if (!axes[a].lists) continue;
    const std::vector<std::size_t> groups = groups_to(to, a);
    if (groups.size() < 3 || !std::all_of(groups.begin(), groups.end(), [&](std::size_t g) { return single_point(points[g]); })) {
      continue;
    }
    const std::size_t last = groups.size() - 1;
    bool valued = true;
    for (std::size_t k = 0; k < last && valued; ++k) {
      valued = value_after_point(tokens, groups, points, k, state.claimed) < tokens.size();
    }
    if (!valued || value_after_point(tokens, groups, points, last, state.claimed) < tokens.size()) continue;
    const std::size_t after = points[groups[last - 1]].tokens.back() + 1;
    const bool own_sentence = mark_between(tokens, after, points[groups[last]].first, ".;");
    if (own_sentence && !asks_elsewhere(tokens, state.question, points[groups[last]])) to[groups[last]] = single;
    return;
  }
}

// "x = 150 m" at `at`: the axis letter's value and the token past it.
struct AxisValue {
  double value = 0.0;
  std::optional<UnitReading> unit;
  std::size_t next = 0;
};

std::optional<AxisValue> axis_value(const ReadingState& state, std::size_t at, char axis) {
  const std::span<const Token> tokens = state.tokens;
  const std::size_t k = at + 2;
  if (k >= tokens.size() || tokens[at].lower != std::string(1, axis) || state.claimed[at] ||
      (tokens[at + 1].text != "=" && tokens[at + 1].text != ":") || tokens[k].kind != TokenKind::Number ||
      state.claimed[k] || !std::isfinite(tokens[k].number)) {
    return std::nullopt;
  }
  AxisValue out{tokens[k].number, stated_unit(tokens, k), k + 1};
  if (out.unit) out.next += out.unit->count;
  return out;
}

}  // namespace

void place_stated_points(ReadingState& state) {
  const std::vector<Axes> axes = coordinate_axes(state.procedure, state);
  if (axes.empty()) return;
  std::vector<Points> points = stated_points(state.tokens, state.claimed);
  if (points.empty()) return;
  std::vector<std::optional<std::size_t>> to = axes_of_groups(state, axes, points);
  part_counted_run(state, axes, points, to);
  part_unvalued_last_point(state, axes, points, to);
  part_valued_points(state, axes, points, to);
  part_asked_point(state, axes, points, to);
  // A point whose words name no axes may be one of a list's points: a list
  // gathered from single points is then not sure to hold them all.
  const bool unnamed = std::any_of(to.begin(), to.end(), [](const auto& a) { return !a.has_value(); });
  // "boundary (x, y) in m: ... G1 at (2, 3)": a bare point beside points in
  // a unit other than the capability's is not surely in its unit.
  bool foreign_unit = false;
  for (const Points& p : points) {
    for (const Axes& a : axes) {
      if (!p.unit || !a.lists || !a.unit) continue;
      const std::optional<double> one = in_meaning_unit(*a.unit, 1.0, p.unit->unit_text, p.unit->parsed);
      foreign_unit = foreign_unit || !one || *one != 1.0;
    }
  }
  for (std::size_t a = 0; a < axes.size(); ++a) {
    const std::vector<std::size_t> groups = groups_to(to, a);
    if (groups.empty() || (!axes[a].lists && groups.size() != 1)) continue;
    const auto runs = std::count_if(groups.begin(), groups.end(), [&](std::size_t g) { return !single_point(points[g]); });
    if (runs > 1) continue;  // two lists written at once for one pair of axes
    // Points written one by one make a list of two or more: one alone, its
    // siblings written some other way ("(150 m, 0)"), is not the list.
    if (axes[a].lists && runs == 0 && (unnamed || groups.size() < 2)) continue;
    std::vector<double> xs;
    std::vector<double> ys;
    std::optional<UnitReading> unit;
    bool one_unit = true;
    for (std::size_t g : groups) {
      xs.insert(xs.end(), points[g].xs.begin(), points[g].xs.end());
      ys.insert(ys.end(), points[g].ys.begin(), points[g].ys.end());
      one_unit = one_unit && (points[g].unit || !foreign_unit);
      if (!points[g].unit) continue;
      one_unit = one_unit && (!unit || unit->unit_text == points[g].unit->unit_text);
      unit = points[g].unit;
    }
    if (!one_unit) continue;  // points of one list in two units
    if (axes[a].lists) {
      if (!place_point_lists(state, axes[a], xs, ys, unit)) continue;
      if (runs == 0) place_point_values(state.tokens, state.procedure, groups, points, state);
      if (runs == 0) place_values_by_point_names(state, groups, points);
      if (xs.size() >= 2) place_value_of_each_point(state, xs.size());
    } else if (!place_one_point(state, axes, axes[a], xs.front(), ys.front(), unit)) {
      continue;
    }
    claim_groups(state, groups, points);
  }
}

void place_named_axes_point(ReadingState& state) {
  const std::span<const Token> tokens = state.tokens;
  if (std::none_of(tokens.begin(), tokens.end(), [](const Token& t) { return t.lower == "y"; })) return;
  const std::vector<Axes> axes = coordinate_axes(state.procedure, state);
  const std::optional<std::size_t> single = free_single(axes, {});
  if (!single) return;
  std::optional<std::pair<AxisValue, AxisValue>> found;
  std::size_t from = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::optional<AxisValue> x = axis_value(state, i, 'x');
    if (!x) continue;
    std::size_t j = x->next;
    if (j < tokens.size() && tokens[j].text == ",") ++j;
    if (j < tokens.size() && tokens[j].lower == "and") ++j;
    const std::optional<AxisValue> y = axis_value(state, j, 'y');
    if (!y) continue;
    if (found) return;  // two points with their axes named
    found = std::pair{*x, *y};
    from = i;
  }
  if (!found) return;
  const auto& [x, y] = *found;
  if (!x.unit || !y.unit || x.unit->unit_text != y.unit->unit_text) return;
  if (!place_one_point(state, {}, axes[*single], x.value, y.value, x.unit)) return;
  for (std::size_t k = from; k < y.next; ++k) state.claimed[k] = true;
}

}  // namespace qv
