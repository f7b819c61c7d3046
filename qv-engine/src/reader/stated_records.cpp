#include "qv/reader/stated_records.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numeric>

#include "qv/base/json.hpp"
#include "qv/base/number_text.hpp"
#include "qv/question/matching.hpp"
#include "qv/question/search_words.hpp"
#include "qv/reader/comparison_values.hpp"
#include "qv/reader/each_values.hpp"
#include "qv/reader/label_numbers.hpp"
#include "qv/reader/reader_word_sets.hpp"
#include "qv/reader/stated_lists.hpp"
#include "qv/reader/symbol_values.hpp"
#include "qv/solver/units.hpp"

namespace qv {

namespace {

constexpr std::size_t MOST_PLACES = 4;  // values in one record

// A number of a record: its unit, and the symbol written before it with
// "=" or ":" ("K = 3e-4 m/s"), which must repeat in every record.
struct Item {
  std::size_t token = 0;
  std::optional<UnitReading> unit;
  std::size_t label = 0;  // the symbol's token; 0 for none (no record starts a question with "=")
  const InputSpec* named = nullptr;  // the input the symbol names, if any
  bool percent = false;
  // "1-2, 600 m of 300 mm": a pipe's two nodes, the second and its last token.
  std::optional<double> node_to;
  std::size_t node_end = 0;
  bool listed = false;  // an entry of a list its symbol names ("σ3 = 100, 250 kPa")
};

std::string label_text(std::span<const Token> tokens, const Item& item) {
  return item.label == 0 ? std::string() : tokens[item.label].lower;
}

// "γ = 17.5" in one record and "γsat = 19.5" in the next: two symbols of
// one input are one place.
bool same_label(std::span<const Token> tokens, const Item& a, const Item& b) {
  if (a.named != nullptr && a.named == b.named) return true;
  return label_text(tokens, a) == label_text(tokens, b);
}

bool same_place(std::span<const Token> tokens, const Item& a, const Item& b) {
  if (a.percent != b.percent || !same_label(tokens, a, b)) return false;
  if (a.node_to.has_value() != b.node_to.has_value()) return false;
  if (a.unit.has_value() != b.unit.has_value()) return false;
  // As written: "1,500 m, 400 mm" are two places of a pipe's record.
  return !a.unit || a.unit->unit_text == b.unit->unit_text;
}

// A sentence ends between two values: they belong to no one record run.
bool sentence_between(std::span<const Token> tokens, std::size_t from, std::size_t to) {
  for (std::size_t k = from + 1; k < to; ++k) {
    const std::string& t = tokens[k].text;
    // The stop a line break ends a line with keeps one record a line in
    // the run ("A: 1500 m, 400 mm" under "B: 2000 m, 300 mm").
    const bool line_stop = t == "." && k + 1 < tokens.size() && tokens[k + 1].after_line;
    // So does the stop before the next record's name ("... C=120. P2: L=1200m").
    const bool named_stop = t == "." && k + 2 < tokens.size() && tokens[k + 2].text == ":" && thing_code(tokens[k + 1]);
    if (tokens[k].kind == TokenKind::Punct && (t == "." || t == "?" || t == "!") && !line_stop && !named_stop) {
      return true;
    }
  }
  return false;
}

// "gave these drawdowns:" then "10 min - 0.48 m" a line: records that open
// a line under a heading's ":" hold no value said before it.
bool opens_under_heading(std::span<const Token> tokens, std::size_t at) {
  return at > 0 && tokens[at].after_line && tokens[at - 1].text == ":";
}

bool line_between(std::span<const Token> tokens, std::size_t from, std::size_t to) {
  return std::any_of(tokens.begin() + from + 1, tokens.begin() + to + 1, [](const Token& t) { return t.after_line; });
}

// A line or one of `marks` stands between item `a` and the next.
bool parted(std::span<const Token> tokens, const std::vector<Item>& items, std::size_t a,
            std::string_view marks = ",;:()") {
  for (std::size_t k = items[a].token + 1; k <= items[a + 1].token; ++k) {
    const std::string& t = tokens[k].text;
    if (tokens[k].after_line || (k < items[a + 1].token && t.size() == 1 && marks.find(t[0]) != marks.npos)) return true;
  }
  return false;
}

// Records on several lines are one a line: a line break between each two
// records and none inside one, or the values are not records of one run.
bool lined_as_records(std::span<const Token> tokens, const std::vector<Item>& items, std::size_t first,
                      std::size_t places, std::size_t count) {
  const std::size_t last = first + count * places - 1;
  if (!line_between(tokens, items[first].token, items[last].token)) return true;
  for (std::size_t r = 0; r < count; ++r) {
    const std::size_t head = first + r * places;
    if (line_between(tokens, items[head].token, items[head + places - 1].token)) return false;
    if (r > 0 && !line_between(tokens, items[head - 1].token, items[head].token)) return false;
  }
  return true;
}

// The record runs from `first`: how many records of `places` values each
// repeat, place by place, the same unit and symbol, with no sentence end
// among them and two places of a record never alike.
std::size_t records_from(std::span<const Token> tokens, const std::vector<Item>& items, std::size_t first,
                         std::size_t places) {
  bool alike_places = false;
  for (std::size_t a = 0; a < places; ++a) {
    if (first + a >= items.size()) return 0;
    for (std::size_t b = a + 1; b < places; ++b) {
      alike_places =
          alike_places || (first + b < items.size() && same_place(tokens, items[first + a], items[first + b]));
    }
  }
  std::size_t count = 1;
  while (first + (count + 1) * places <= items.size()) {
    bool alike = true;
    for (std::size_t p = 0; p < places && alike; ++p) {
      alike = same_place(tokens, items[first + p], items[first + count * places + p]);
    }
    if (!alike) break;
    ++count;
  }
  const std::size_t last = first + count * places - 1;
  if (sentence_between(tokens, items[first].token, items[last].token)) return 0;
  if (std::any_of(items.begin() + first, items.begin() + last + 1, [](const Item& item) { return item.listed; })) return 0;
  if (!lined_as_records(tokens, items, first, places, count)) return 0;
  // "piezometer 80 m away: after 480 min it is 1.15 m, after 240 min ...": a
  // mark that parts the values of a record where none parts two records
  // says the run pairs its values across the words' records, by order alone.
  bool inner = false;
  bool outer = true;
  for (std::size_t k = first; k < last; ++k) {
    if ((k - first + 1) % places != 0) {
      inner = inner || parted(tokens, items, k);
    } else {
      outer = outer && parted(tokens, items, k);
    }
  }
  if (inner && !outer) return 0;
  // Two places alike ("water level 120 m, pipe 1500 m long") only in
  // records one a line, where the words beside them tell them apart.
  if (alike_places && (count < 2 || !line_between(tokens, items[first].token, items[last].token))) return 0;
  return count;
}

// The numbers no earlier pass took that may be places of records.
std::vector<Item> record_items(const ReadingState& state) {
  const std::span<const Token> tokens = state.tokens;
  const std::size_t n = tokens.size();
  std::vector<Item> items;
  const bool takes_edges = std::any_of(state.procedure.inputs.begin(), state.procedure.inputs.end(),
                                       [](const InputSpec& input) { return input.type == "edges"; });
  for (std::size_t i = 0; i < n; ++i) {
    const Token& t = tokens[i];
    if (t.kind != TokenKind::Number || state.claimed[i] || (i > 0 && tokens[i - 1].text == "^")) continue;
    if (label_number(tokens, i)) continue;
    Item item;
    item.token = i;
    // Node pairs only where an input takes them, each a place of a record.
    if (const std::size_t end = takes_edges ? node_pair_end(tokens, i) : 0; end != 0 && !state.claimed[end]) {
      item.node_to = tokens[end].number;
      item.node_end = end;
      items.push_back(std::move(item));
      i = end;
      continue;
    }
    item.unit = stated_unit(tokens, i);
    item.percent = (i + 1 < n && tokens[i + 1].text == "%") || (item.unit && item.unit->unit_text == "%");
    // "K = 3e-5", "σ1: 262"; not "in series: 1.2 m", nor a heading over
    // records a line each ("drawdowns:" then "10 min - 0.48 m"). "a
    // Hazen-Williams C of 120" beside "C = 110": the symbol said with "of".
    const bool heading = i > 0 && tokens[i - 1].text == ":" && t.after_line;
    if (i >= 2 && tokens[i - 2].kind == TokenKind::Word && !tokens[i - 2].unit) {
      const InputSpec* named = input_named_by(state.procedure, tokens[i - 2].text, state.words());
      const std::string& link = tokens[i - 1].lower;
      const bool symbol = !heading && (link == "=" || (link == ":" && named != nullptr && !lettered_record_label(tokens, i - 2)));
      if (symbol || (link == "of" && named != nullptr)) std::tie(item.label, item.named) = std::pair{i - 2, named};
    }
    items.push_back(std::move(item));
  }
  // "σ3 = 100, 250 kPa; σ1 = 312, 695 kPa": a symbol's bare value, a comma
  // and a value in a unit with no symbol of its own are one list the symbol
  // names, not the first places of records read across.
  for (std::size_t k = 0; k + 1 < items.size(); ++k) {
    Item& head = items[k];
    Item& next = items[k + 1];
    if (head.label == 0 || head.unit || head.node_to || next.label != 0 || !next.unit || next.node_to ||
        next.token != head.token + 2 || tokens[head.token + 1].text != ",") {
      continue;
    }
    head.listed = next.listed = true;
  }
  return items;
}

// Records of `places` values each, `count` of them, from item `first`.
struct Records {
  std::size_t first = 0;
  std::size_t places = 0;
  std::size_t count = 0;
  // Where a record says its values in another order: each place's offset
  // in that record; none where every record keeps the first one's order.
  std::vector<std::vector<std::size_t>> order;

  const Item& item(const std::vector<Item>& items, std::size_t record, std::size_t place) const {
    const std::size_t offset = record < order.size() ? order[record][place] : place;
    return items[first + record * places + offset];
  }
};

// A value of a record whose unit alone tells its place.
bool unit_only(const Item& item) {
  return item.unit && item.label == 0 && !item.percent && !item.node_to && !item.listed;
}

// A capability that gives a value at the depth of a point in its layers:
// the layers below the point change nothing, and a point below them all
// is refused by the capability itself.
bool to_a_depth(const ProcedureSpec& procedure) {
  return std::any_of(procedure.inputs.begin(), procedure.inputs.end(), [](const InputSpec& i) {
    return !is_list_type(i.type) && i.meaning == "depth of the point";
  });
}

// "2.5 m of made ground (18 kN/m³), then 4.0 m of sand (19.5 kN/m³), then
// firm clay (17.8 kN/m³) for 6 m": a record of a layer after a run that
// says its values in another order goes on with the run, each value to
// the place of its kind, where every place is of a kind no other is. Only
// values said together: no comma, line or sentence between them, nor a
// word of an input that takes no place ("clay (17.8 kN/m³) to a depth of
// 12 m").
void reorder_records(const ReadingState& state, const std::vector<Item>& items, Records& records) {
  const std::span<const Token> tokens = state.tokens;
  const std::size_t places = records.places;
  if (records.count < 2 || places < 2) return;
  for (std::size_t p = 0; p < places; ++p) {
    const Item& head = records.item(items, 0, p);
    if (!unit_only(head)) return;
    for (std::size_t q = 0; q < p; ++q) {
      if (head.unit->parsed.dim == records.item(items, 0, q).unit->parsed.dim) return;
    }
  }
  WordSet others;
  for (const InputSpec& input : state.procedure.inputs) {
    if (is_list_type(input.type)) continue;
    for (const std::string& w : search_words(input.meaning)) word_set_insert(others, w);
  }
  while (true) {
    const std::size_t from = records.first + records.count * places;
    if (from + places > items.size()) return;
    std::vector<std::size_t> offsets(places, places);
    for (std::size_t k = 0; k < places; ++k) {
      const Item& item = items[from + k];
      if (!unit_only(item)) return;
      for (std::size_t p = 0; p < places; ++p) {
        if (item.unit->parsed.dim == records.item(items, 0, p).unit->parsed.dim) offsets[p] = k;
      }
    }
    bool same = true;
    for (std::size_t p = 0; p < places; ++p) {
      if (offsets[p] == places) return;
      same = same && offsets[p] == p;
    }
    if (same) return;  // alike records the run would have held
    const std::size_t last = items[from + places - 1].token;
    if (sentence_between(tokens, items[records.first].token, last) || line_between(tokens, items[from].token, last)) return;
    for (std::size_t k = items[from].token + 1; k < last; ++k) {
      const Token& t = tokens[k];
      if (t.text == "," || t.text == ";" || (t.kind == TokenKind::Word && !t.unit && others.contains(t.word.normal))) return;
    }
    // "then firm clay (17.8 kN/m³) ...": the stuff of a layer names it,
    // and no word of another input ("the water table (9.81 kN/m³) at 1.8 m").
    bool stuff = false;
    for (std::size_t k = items[from - 1].token + 1; k < items[from].token; ++k) {
      const Token& t = tokens[k];
      if (t.kind != TokenKind::Word || t.unit) continue;
      if (others.contains(t.word.normal)) return;
      stuff = stuff || ModelWords::holds(state.words().materials, t.word.normal) ||
              std::any_of(state.words().layer_nouns.begin(), state.words().layer_nouns.end(),
                          [&](const LayerNouns& l) { return ModelWords::holds(l.nouns, t.word.normal); });
    }
    if (!stuff) return;
    // "firm clay (17.8 kN/m³) for at least 6 m": a bound, no value, but of
    // the last layer where only the layers above a point's depth count.
    const bool last_record = from + places == items.size() || !unit_only(items[from + places]) ||
                             sentence_between(tokens, last, items[from + places].token);
    for (std::size_t k = 0; k < places; ++k) {
      const std::size_t at = items[from + k].token;
      if (bound_right_before(tokens, at, state.words()) && !(last_record && to_a_depth(state.procedure))) return;
    }
    if (records.order.empty()) {
      std::vector<std::size_t> kept(places);
      std::iota(kept.begin(), kept.end(), std::size_t{0});
      records.order.assign(records.count, kept);
    }
    records.order.push_back(offsets);
    ++records.count;
  }
}

// The one free list input that takes a place without a symbol: the one
// whose meaning counts in a unit of its kind, told apart by the unit as
// written ("lengths in m" and "diameters in mm") when several do.
const InputSpec* unit_taker(const Item& head, const std::vector<const InputSpec*>& left) {
  const InputSpec* only = nullptr;
  std::size_t fitting = 0;
  const InputSpec* same_unit = nullptr;
  std::size_t same_units = 0;
  for (const InputSpec* input : left) {
    if (input->type == "edges") continue;  // only node pairs fill it
    const std::optional<MeaningUnit> own = meaning_unit(input->meaning);
    const bool fits = head.percent ? meaning_takes_percent(input->meaning)
                      : head.unit  ? own && own->parsed.dim == head.unit->parsed.dim
                                   : !own && !meaning_takes_percent(input->meaning);
    if (fits) {
      only = input;
      ++fitting;
      if (head.unit && own && own->text == head.unit->unit_text) {
        same_unit = input;
        ++same_units;
      }
    }
  }
  if (fitting > 1 && same_units == 1) return same_unit;
  return fitting == 1 ? only : nullptr;
}

// Where the unit fits several inputs ("water level 120 m, pipe 1500 m
// long"), the words beside the value in every record name the one: the word
// before it, the word after its unit and the noun that word measures.
const InputSpec* worded_taker(std::span<const Token> tokens, const ModelWords& words, const std::vector<Item>& items,
                              const Records& records, std::size_t place, const std::vector<const InputSpec*>& left);

// Each place of a record to one free list input: the one its symbol names,
// else the one whose meaning counts in a unit of its kind. A place of whole
// numbers 1, 2, 3 counts the records ("test 1, ..."). Nothing when a place
// has no one input.
struct PlaceInputs {
  std::vector<const InputSpec*> to;
  std::vector<bool> counting;
  std::vector<const InputSpec*> left;  // the free inputs no place takes
};

std::optional<PlaceInputs> place_inputs(std::span<const Token> tokens, const ProcedureSpec& procedure,
                                        const ModelWords& words, const std::vector<Item>& items,
                                        const Records& records, const std::vector<const InputSpec*>& free) {
  PlaceInputs out{std::vector<const InputSpec*>(records.places, nullptr), std::vector<bool>(records.places, false),
                  free};
  for (std::size_t p = 0; p < records.places; ++p) {
    const Item& head = records.item(items, 0, p);
    if (head.label == 0) continue;
    const InputSpec* named = input_named_by(procedure, tokens[head.label].text, words);
    const auto it = std::find(out.left.begin(), out.left.end(), named);
    if (it == out.left.end()) return std::nullopt;
    out.to[p] = named;
    out.left.erase(it);
  }
  for (std::size_t p = 0; p < records.places; ++p) {
    if (out.to[p] != nullptr) continue;
    const Item& head = records.item(items, 0, p);
    if (head.node_to) {
      const auto edges = std::ranges::find_if(out.left, [](const InputSpec* input) { return input->type == "edges"; });
      if (edges == out.left.end()) return std::nullopt;
      out.to[p] = *edges;
      out.left.erase(edges);
      continue;
    }
    if (head.label == 0 && !head.unit && !head.percent) {
      bool numbered = true;
      for (std::size_t r = 0; r < records.count && numbered; ++r) {
        numbered = tokens[records.item(items, r, p).token].number == static_cast<double>(r + 1);
      }
      if (numbered) {
        out.counting[p] = true;
        continue;
      }
    }
    const InputSpec* only = unit_taker(head, out.left);
    if (only == nullptr && head.unit) only = worded_taker(tokens, words, items, records, p, out.left);
    if (only == nullptr) return std::nullopt;
    out.to[p] = only;
    out.left.erase(std::find(out.left.begin(), out.left.end(), only));
  }
  if (std::all_of(out.counting.begin(), out.counting.end(), [](bool c) { return c; })) return std::nullopt;
  return out;
}

const InputSpec* worded_taker(std::span<const Token> tokens, const ModelWords& words, const std::vector<Item>& items,
                              const Records& records, std::size_t place, const std::vector<const InputSpec*>& left) {
  const InputSpec* chosen = nullptr;
  for (std::size_t r = 0; r < records.count; ++r) {
    const Item& item = records.item(items, r, place);
    std::vector<std::string> said;
    const auto say = [&](std::size_t k) {
      if (k < tokens.size() && tokens[k].kind == TokenKind::Word && !tokens[k].unit &&
          !is_stop_word(tokens[k].word.normal)) {
        said.push_back(tokens[k].word.normal);
        // "TWL 142.0 m": the engineer's word for one the model uses.
        said.insert(said.end(), tokens[k].also.begin(), tokens[k].also.end());
        for (const auto& [adjective, noun] : words.measures) {
          if (adjective == tokens[k].lower) said.push_back(noun);
        }
      }
    };
    if (item.token > 0) say(item.token - 1);
    const std::size_t after = item.token + 1 + item.unit->count;
    say(after);
    // "2.4 km of 450 mm DI", "1.8 km of main": a length of a thing sized by
    // its diameter, or of the next value's thing, is that thing's length.
    if (after + 1 < tokens.size() && tokens[after].lower == "of") {
      const Token& next = tokens[after + 1];
      if (next.kind == TokenKind::Number || sized_noun(next, words)) said.emplace_back("length");
    }
    const InputSpec* named = nullptr;
    for (const InputSpec* input : left) {
      const std::optional<MeaningUnit> own = meaning_unit(input->meaning);
      if (!own || !(own->parsed.dim == item.unit->parsed.dim)) continue;
      const WordSet own_words = input_words(*input);
      if (std::none_of(said.begin(), said.end(), [&](const std::string& w) { return own_words.contains(w); })) continue;
      if (named != nullptr) return nullptr;
      named = input;
    }
    if (named == nullptr || (chosen != nullptr && chosen != named)) return nullptr;
    chosen = named;
  }
  return chosen;
}

// Each input's list in the unit its meaning counts in; nothing when a value
// is not of that unit's kind.
std::optional<std::vector<Json>> record_values(std::span<const Token> tokens, const std::vector<Item>& items,
                                               const Records& records, const PlaceInputs& inputs) {
  std::vector<Json> values(records.places, Json::array());
  for (std::size_t p = 0; p < records.places; ++p) {
    if (inputs.counting[p]) continue;
    const std::optional<MeaningUnit> own = meaning_unit(inputs.to[p]->meaning);
    for (std::size_t r = 0; r < records.count; ++r) {
      const Item& item = records.item(items, r, p);
      if (item.node_to) {
        values[p].push_back(node_pair(tokens[item.token].number, *item.node_to));
        continue;
      }
      double x = tokens[item.token].number;
      if (item.unit && !item.percent && own) {
        const std::optional<double> v = in_meaning_unit(*own, x, item.unit->unit_text, item.unit->parsed);
        if (!v) return std::nullopt;
        x = *v;
      }
      values[p].push_back(Json::number(float_repr(x)));
    }
  }
  return values;
}

void claim_records(ReadingState& state, const std::vector<Item>& items, const Records& records) {
  const std::size_t n = state.tokens.size();
  for (std::size_t k = records.first; k < records.first + records.count * records.places; ++k) {
    const Item& item = items[k];
    const std::size_t extra = item.node_to ? item.node_end - item.token : item.unit ? item.unit->count : item.percent ? 1 : 0;
    for (std::size_t t = item.token; t <= item.token + extra && t < n; ++t) state.claimed[t] = true;
    if (item.label != 0) state.claimed[item.label] = state.claimed[item.label + 1] = true;
  }
}

}  // namespace

void place_stated_records(ReadingState& state) {
  const std::span<const Token> tokens = state.tokens;
  std::vector<const InputSpec*> free = free_list_inputs(state.procedure, state.inputs);
  std::erase_if(free, [](const InputSpec* input) { return input->type != "vector" && input->type != "edges"; });
  if (free.size() < 2) return;
  const std::vector<Item> items = record_items(state);
  std::size_t first = 0;
  std::size_t runs = 0;
  while (first + 4 <= items.size() && free.size() >= 2) {
    // The longest run of records from here, of the fewest places.
    Records records{first, 0, 0, {}};
    for (std::size_t m = 2; m <= MOST_PLACES; ++m) {
      const std::size_t k = records_from(tokens, items, first, m);
      if (k >= 2 && k * m > records.count * records.places) {
        records.places = m;
        records.count = k;
      }
    }
    // A value of the last place's kind right before the first record may
    // begin the records one value earlier: which value is whose is not sure,
    // unless a colon parts it from them and a mark each record from the next.
    const std::size_t places = records.places;
    const bool shifted = places != 0 && first > 0 && items[first - 1].unit && items[first + places - 1].unit &&
                         items[first - 1].unit->parsed.dim == items[first + places - 1].unit->parsed.dim &&
                         !sentence_between(tokens, items[first - 1].token, items[first].token) &&
                         !opens_under_heading(tokens, items[first].token) &&
                         !(parted(tokens, items, first - 1, ":") && parted(tokens, items, first + places - 1));
    if (places == 0 || shifted) {
      first += shifted ? records.count * places : 1;
      continue;
    }
    reorder_records(state, items, records);
    // A value of no sure value ("17,5") leaves its records to be refused,
    // not read without it.
    const auto from = items.begin() + static_cast<std::ptrdiff_t>(first);
    const bool sure = std::all_of(from, from + static_cast<std::ptrdiff_t>(records.count * places),
                                  [&](const Item& item) { return std::isfinite(tokens[item.token].number); });
    if (!sure) {
      first += records.count * places;
      continue;
    }
    const std::optional<PlaceInputs> inputs = place_inputs(tokens, state.procedure, state.words(), items, records, free);
    std::optional<std::vector<Json>> values;
    if (inputs) values = record_values(tokens, items, records, *inputs);
    if (!values) {
      ++first;
      continue;
    }
    for (std::size_t p = 0; p < places; ++p) {
      if (inputs->counting[p]) continue;
      input_map_insert(state.inputs, inputs->to[p]->symbol, InputValue::json(std::move((*values)[p])));
    }
    claim_records(state, items, records);
    state.record_starts.clear();
    if (++runs == 1) {
      for (std::size_t r = 0; r < records.count; ++r) {
        std::size_t start = tokens.size();
        for (std::size_t p = 0; p < places; ++p) start = std::min(start, records.item(items, r, p).token);
        state.record_starts.push_back(start);
      }
    }
    free = inputs->left;
    first += records.count * places;
  }
}

namespace {

// "Res A", "from B", "the upper one", "- lower:": a capital letter alone or
// a word of rank names a member; "low" and "lower" are one name.
std::optional<std::string> member_name(const Token& t) {
  if (t.kind != TokenKind::Word || t.unit) return std::nullopt;
  if (t.text.size() == 1 && std::isupper(static_cast<unsigned char>(t.text[0]))) return t.text;
  static constexpr std::pair<std::string_view, std::string_view> RANKS[] = {
      {"upper", "upper"},   {"high", "upper"}, {"higher", "upper"}, {"middle", "middle"},
      {"mid", "middle"},    {"lower", "lower"}, {"low", "lower"},   {"lowest", "lower"},
      {"highest", "upper"}, {"uppermost", "upper"}};
  for (const auto& [word, name] : RANKS) {
    if (t.lower == word) return std::string(name);
  }
  return std::nullopt;
}

// The nearest member name before `at`, looking back no further than the
// line or sentence it is in, nor past `stop`; the words passed on the way
// go to `said`.
std::optional<std::string> name_before(std::span<const Token> tokens, std::size_t at, std::size_t stop,
                                       std::vector<std::string>* said) {
  std::optional<std::string> name;
  for (std::size_t k = at; k-- > stop;) {
    if (closes_sentence(tokens[k])) break;
    if (!name) name = member_name(tokens[k]);
    if (said != nullptr && tokens[k].kind == TokenKind::Word && !tokens[k].unit) {
      said->push_back(tokens[k].word.normal);
      said->insert(said->end(), tokens[k].also.begin(), tokens[k].also.end());
    }
    if (tokens[k].after_line) break;
  }
  return name;
}

}  // namespace

void place_member_values(ReadingState& state) {
  const std::span<const Token> tokens = state.tokens;
  const std::vector<std::size_t>& starts = state.record_starts;
  // A list one value is said for ("all C = 110") is not free: it fills later.
  std::vector<const InputSpec*> free = free_list_inputs(state.procedure, state.inputs);
  std::erase_if(free, [&](const InputSpec* input) {
    return std::any_of(state.each.begin(), state.each.end(), [&](const auto& e) { return e.first == input->symbol; });
  });
  if (starts.size() < 2 || free.size() != 1 || free[0]->type != "vector") return;
  const InputSpec& input = *free[0];
  const std::optional<MeaningUnit> own = meaning_unit(input.meaning);
  if (!own) return;
  // The values of the list's kind no pass took, all before the records or
  // all after them, one for each record.
  std::vector<std::size_t> values = values_of_kind(state, own->parsed.dim);
  std::erase_if(values, [&](std::size_t i) { return label_number(tokens, i); });
  if (values.size() != starts.size()) return;
  if (values.front() < starts.back() && values.back() > starts.front()) return;
  // Each record's name, said before its first value and after the last
  // number before it.
  std::vector<std::string> record_names;
  for (const std::size_t start : starts) {
    std::size_t stop = start;
    while (stop > 0 && tokens[stop - 1].kind != TokenKind::Number) --stop;
    const std::optional<std::string> name = name_before(tokens, start, stop, nullptr);
    if (!name || std::find(record_names.begin(), record_names.end(), *name) != record_names.end()) return;
    record_names.push_back(*name);
  }
  // Each value's name, said after the value before it; a word of the input
  // among the words before them, or they may be another quantity's.
  const WordSet& own_words = state.input_words_of(input);
  std::vector<std::string> said;
  std::vector<std::size_t> by_record(starts.size(), tokens.size());
  for (std::size_t v = 0; v < values.size(); ++v) {
    const std::size_t stop = v == 0 ? 0 : values[v - 1] + 1;
    const std::optional<std::string> name = name_before(tokens, values[v], stop, &said);
    if (!name) return;
    const auto at = std::find(record_names.begin(), record_names.end(), *name);
    if (at == record_names.end()) return;
    std::size_t& slot = by_record[static_cast<std::size_t>(at - record_names.begin())];
    if (slot != tokens.size()) return;
    slot = values[v];
  }
  if (std::none_of(said.begin(), said.end(),
                   [&](const std::string& w) { return !is_stop_word(w) && own_words.contains(w); })) {
    return;
  }
  place_values_at(state, input, *own, by_record);
}

namespace {

// "; new main 920 m": a record opened by a word and a noun before its first
// value, at the start of a sentence, clause or line.
struct NamedRecord {
  std::string name;  // "new"
  std::string noun;  // "main"
};

std::vector<NamedRecord> named_records(const ReadingState& state) {
  const std::span<const Token> tokens = state.tokens;
  std::vector<NamedRecord> records;
  for (std::size_t p = 0; p + 2 < tokens.size(); ++p) {
    const bool opens = p == 0 || tokens[p].after_line || tokens[p - 1].text == ";" || tokens[p - 1].text == ".";
    const auto plain = [&](const Token& t) { return t.kind == TokenKind::Word && !t.unit && !t.label; };
    // "New main: 920 m" on a line of its own.
    const std::size_t value = p + 3 < tokens.size() && tokens[p + 2].text == ":" ? p + 3 : p + 2;
    if (!opens || !plain(tokens[p]) || !plain(tokens[p + 1]) || tokens[value].kind != TokenKind::Number ||
        !state.claimed[value]) {
      continue;
    }
    records.push_back({tokens[p].lower, tokens[p + 1].word.normal});
  }
  return records;
}

}  // namespace

void place_named_member_values(ReadingState& state) {
  const std::span<const Token> tokens = state.tokens;
  const std::vector<const InputSpec*> free = free_list_inputs(state.procedure, state.inputs);
  if (free.size() != 1 || free.front()->type != "vector") return;
  const InputSpec& input = *free.front();
  const std::optional<MeaningUnit> own = meaning_unit(input.meaning);
  const std::vector<NamedRecord> records = named_records(state);
  if (!own || records.size() < 2) return;
  // The records name one kind of thing, each by a word of its own, and every
  // list placed has one entry a record.
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto same_name = [&](const NamedRecord& other) { return other.name == records[i].name; };
    if (records[i].noun != records.front().noun || std::any_of(records.begin(), records.begin() + i, same_name)) return;
  }
  if (placed_lists_length(state, "") != records.size()) return;
  // "the old 250 mm cast iron main": a value of the input's kind between a
  // record's word and its noun; every such value must name one record.
  std::vector<std::optional<std::size_t>> tokens_of(records.size());
  for (const std::size_t i : values_of_kind(state, own->parsed.dim)) {
    if (i == 0 || !std::isfinite(tokens[i].number)) continue;
    const std::optional<UnitReading> unit = stated_unit(tokens, i);
    std::optional<std::size_t> named;
    for (std::size_t r = 0; r < records.size(); ++r) {
      if (tokens[i - 1].lower != records[r].name) continue;
      for (std::size_t k = i + 1 + unit->count; k < tokens.size() && k <= i + 4 + unit->count; ++k) {
        if (tokens[k].kind != TokenKind::Word || tokens[k].unit) break;
        if (tokens[k].word.normal == records[r].noun) named = r;
      }
    }
    if (!named || tokens_of[*named]) return;
    tokens_of[*named] = i;
  }
  std::vector<std::size_t> at;
  for (const std::optional<std::size_t>& t : tokens_of) {
    if (!t) return;
    at.push_back(*t);
  }
  place_values_at(state, input, *own, at);
}

std::vector<std::size_t> values_of_kind(const ReadingState& state, const Dimension& dim) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < state.tokens.size(); ++i) {
    if (state.tokens[i].kind != TokenKind::Number || state.claimed[i]) continue;
    const std::optional<UnitReading> unit = stated_unit(state.tokens, i);
    if (unit && unit->parsed.dim == dim) out.push_back(i);
  }
  return out;
}

void place_values_at(ReadingState& state, const InputSpec& target, const MeaningUnit& counts,
                     const std::vector<std::size_t>& at) {
  const std::span<const Token> tokens = state.tokens;
  Json values = Json::array();
  for (std::size_t i : at) {
    const std::optional<UnitReading> unit = stated_unit(tokens, i);
    const std::optional<double> v =
        unit ? in_meaning_unit(counts, tokens[i].number, unit->unit_text, unit->parsed) : std::nullopt;
    if (!v || !std::isfinite(*v)) return;
    values.push_back(Json::number(float_repr(*v)));
  }
  input_map_insert(state.inputs, target.symbol, InputValue::json(std::move(values)));
  for (std::size_t i : at) {
    const std::size_t end = std::min(i + 1 + stated_unit(tokens, i)->count, tokens.size());
    for (std::size_t t = i; t < end; ++t) state.claimed[t] = true;
  }
}

}  // namespace qv
