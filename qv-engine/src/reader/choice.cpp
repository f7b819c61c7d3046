#include "qv/reader/choice.hpp"

#include <algorithm>

#include "qv/base/number_text.hpp"
#include "qv/question/phrases.hpp"
#include "qv/question/search_words.hpp"
#include "qv/question/tokens.hpp"
#include "qv/reader/answer.hpp"
#include "qv/reader/question.hpp"
#include "qv/reader/reader_word_sets.hpp"
#include "qv/reader/reading_state.hpp"
#include "qv/solver/solution.hpp"
#include "qv/solver/solve.hpp"
#include "qv/solver/units.hpp"
#include "reader/accounts.hpp"

namespace qv {

namespace {

constexpr float CLOSE_FACTOR = 1.2f;
constexpr float SAME_TARGET_FACTOR = 2.0f;
// How far ahead by its words a reading chooses its capability clearly.
constexpr float WORDS_MARGIN = 1.5f;
// How far below the top by its words a reading's form may be shown.
constexpr float FORM_FACTOR = 2.0f;
constexpr std::size_t MAX_ALTERNATIVES = 4;
constexpr float SPOKEN_SHARE = 0.25f;
constexpr float NAMED_SHARE = 0.5f;

// "left_aside" stays the answer's last member: the question's own asides
// join it there.
void add_readings(Json& answer, Json offered) {
  answer.set("readings", std::move(offered));
  const Json* aside = answer.find("left_aside");
  if (aside == nullptr) return;
  Json kept = *aside;
  remove_member(answer, "left_aside");
  answer.set("left_aside", std::move(kept));
}

// The answer of an offering that leaves the choice to the asker.
Json ambiguous(std::pair<Json, Json> offer, std::string message) {
  auto& [answer, offered] = offer;
  answer.set("outcome", Json(OUTCOME_AMBIGUOUS));
  remove_member(answer, "answer");
  answer.set("message", Json(std::move(message)));
  add_readings(answer, std::move(offered));
  return std::move(answer);
}

// A capability whose name the question hardly says and none of whose
// results it names, or whose results are not what the question asks (nor
// its words the asked one), was
// chosen for the kinds of the values alone: the values it took are read in
// a sense the question may not mean.
bool spoken_of(const Reading& r) {
  const bool asks_other = std::any_of(r.doubts.begin(), r.doubts.end(), [](const Doubt& d) {
    return d.kind == DoubtKind::NoResultNamed || d.kind == DoubtKind::UnsaidQualifier;
  });
  const bool asks_unsaid = std::any_of(r.doubts.begin(), r.doubts.end(),
                                       [](const Doubt& d) { return d.kind == DoubtKind::AskedNotWord; });
  return r.named >= NAMED_SHARE || (r.named >= SPOKEN_SHARE && !asks_other) ||
         (r.result_said && !asks_other && !asks_unsaid);
}

// A refused form shows only values the words tie to their inputs: one
// placed by its kind alone is asked for and counted unplaced.
Reading without_wordless(const Reading& r) {
  Reading out = r;
  for (const auto& [symbol, written] : r.wordless) {
    const std::string& name = symbol;  // a binding the lambda can capture
    const auto placed =
        std::find_if(out.inputs.begin(), out.inputs.end(), [&](const auto& p) { return p.first == name; });
    if (placed == out.inputs.end()) continue;
    out.inputs.erase(placed);
    out.needs.push_back(name);
    out.unplaced.push_back(written);
    ++out.unread;
  }
  return out;
}

bool pairs_unread(const Reading& r) {
  return std::any_of(r.doubts.begin(), r.doubts.end(), [](const Doubt& d) { return d.kind == DoubtKind::PointPairs; });
}

bool takes_points(const Model& model, const Reading& r) {
  const ProcedureSpec* procedure = find_capability(model.procedures, r.key);
  return procedure != nullptr && std::any_of(procedure->inputs.begin(), procedure->inputs.end(), [](const InputSpec& i) {
           return i.meaning.find("coordinate") != std::string::npos;
         });
}

}  // namespace

std::vector<std::string> output_head(const OutputSpec& output) {
  const std::vector<Token> tokens = tokenize_question(output.meaning);
  std::vector<std::string> head = relevant_words(tokens, tokens.size(), 0, tokens.size()).head;
  for (std::string& w : head) w = normalize_word(w);
  return head;
}

std::optional<std::vector<std::string>> target_words(const Model& model, const Reading& reading) {
  const ProcedureSpec* procedure = find_capability(model.procedures, reading.key);
  const OutputSpec* target = procedure != nullptr ? output_of(*procedure, reading.target) : nullptr;
  if (target == nullptr) return std::nullopt;
  std::vector<std::string> words = output_head(*target);
  return words.empty() ? std::nullopt : std::optional(std::move(words));
}

namespace {

// Values a reading left aside as context; those that only describe what an
// input's value is of, or that a sentence of the story says, are held by
// no rival.
bool context_aside(const Aside& a) { return a.ground != AsideGround::Describes && a.ground != AsideGround::Story; }

bool has_context_asides(const Reading& r) { return std::any_of(r.aside.begin(), r.aside.end(), context_aside); }

}  // namespace

void hold_asides_of_others(std::vector<Reading>& readings) {
  if (readings.empty()) return;
  // The lead is the best reading that lacks no input; readings above it lack
  // inputs and cannot be solved whatever the asides. A close rival that
  // lacks none could be, so then no reading keeps its asides.
  const auto lead = std::find_if(readings.begin(), readings.end(), [](const Reading& r) { return r.needs.empty(); });
  const bool clear_lead = lead != readings.end() && std::none_of(readings.begin(), readings.end(), [&](const Reading& r) {
    return &r != &*lead && CLOSE_FACTOR * r.score >= lead->score && r.needs.empty();
  });
  const bool complete_without = std::any_of(readings.begin(), readings.end(), [](const Reading& r) {
    return reading_complete(r) && !has_context_asides(r);
  });
  const Reading* kept = !complete_without && clear_lead && reading_complete(*lead) ? &*lead : nullptr;
  for (Reading& r : readings) {
    // Asides that leave the reading incomplete would change which form is shown.
    if (!has_context_asides(r) || &r == kept) continue;
    for (Aside& a : r.aside) {
      if (!context_aside(a)) continue;
      ++r.unread;
      r.unplaced.push_back(std::move(a.text));
    }
    std::erase_if(r.aside, context_aside);
  }
}

namespace {

// The kind of the input `symbol` of the capability `key`; none for a pure number.
const Dimension* input_kind(const Model& model, const std::string& key, const std::string& symbol) {
  const ProcedureSpec* p = find_capability(model.procedures, key);
  if (p == nullptr) return nullptr;
  const auto input = std::ranges::find(p->inputs, symbol, &InputSpec::symbol);
  return input != p->inputs.end() ? dimensioned_kind(model.kinds, input->kind) : nullptr;
}

// Whether a number, not the words, would choose `best` over `r`, which the
// words fit better and which leaves no value of a kind it does not take:
// the words choose `r` clearly, or `best` is complete only by a number
// placed by its kind alone that `r`, doubting nothing, leaves unplaced,
// where each input `r` lacks is of the kind of a number it leaves ("The
// blorpet is 425 mm" beside a V-notch read as an orifice).
bool number_decides(const Model& model, const Reading& r, const Reading& best) {
  if (r.unfit > 0) return false;
  if (r.score >= WORDS_MARGIN * best.score) return true;
  if (!r.doubts.empty()) return false;
  std::vector<Dimension> left;  // the kinds of the values it leaves, as written ("10 m")
  for (const std::string& text : r.unplaced) {
    const InputValue value = InputValue::text(text);  // the view below points into it
    const auto quantity = read_quantity_view(value, "");
    const auto* unit = quantity && !quantity->second.empty() ? &parse_unit_cached(quantity->second) : nullptr;
    if (unit != nullptr && *unit) left.push_back(unit->value().dim);
  }
  for (const std::string& symbol : r.needs) {
    const Dimension* dim = input_kind(model, r.key, symbol);
    const auto value = dim == nullptr ? left.end() : std::find(left.begin(), left.end(), *dim);
    if (value == left.end()) return false;
    left.erase(value);
  }
  return std::any_of(best.wordless.begin(), best.wordless.end(), [&](const auto& placed) {
    return std::find(r.unplaced.begin(), r.unplaced.end(), placed.second) != r.unplaced.end();
  });
}

// "(We also have the old 120° V-notch plate on the inlet.)" beside an
// orifice: whether `best` is complete only by numbers said in sentences that
// ask nothing, say a word that names nothing of `best`'s ("Side slopes
// (H:V): 2:1" names its input) and of which `r`, which lacks no input, places
// none, each number without a symbol: what they speak of may be another
// thing than what the question asks about.
bool sentence_decides(const Model& model, const Question& q, const Reading& r, const Reading& best) {
  const ProcedureSpec* p = find_capability(model.procedures, best.key);
  if (p == nullptr || !r.needs.empty() || !r.doubts.empty() || r.unread == 0 || r.named < best.named) return false;
  const auto places = [](const Reading& x, const StatedValue& v) {
    const std::string number = v.written.substr(0, v.written.find(' '));
    const std::optional<double> value = parse_double(number);
    return value && std::any_of(x.inputs.begin(), x.inputs.end(), [&](const auto& i) { return holds_number(i.second, number, *value); });
  };
  const WordSet& own = procedure_words_of(q, *p)->all;
  const auto other = [&](const Token& t) {
    return t.kind == TokenKind::Word && !t.unit && t.text.size() > 2 && !is_stop_word(t.word.normal) && !said_in(t, own);
  };
  std::size_t left = 0;
  for (const StatedValue& v : q.values) {
    if (places(r, v) || !places(best, v)) continue;
    const bool shared = std::any_of(q.values.begin(), q.values.end(), [&](const StatedValue& w) {
      return w.sentence_from == v.sentence_from && places(r, w);
    });
    const std::span<const Token> sentence = sentence_tokens(q.tokens, v);
    if (shared || v.symbol != StatedValue::NONE || (q.asks && v.sentence_from < q.clause_end && q.clause_start < v.sentence_to) ||
        std::none_of(sentence.begin(), sentence.end(), other)) {
      return false;
    }
    ++left;
  }
  return left >= r.unread;
}

// The complete readings after the best complete one `best` that come close
// enough to it to compete, in order.
std::vector<const Reading*> competing_readings(const Model& model, const std::vector<const Reading*>& after,
                                               const Reading& best) {
  std::vector<const Reading*> out;
  std::optional<std::optional<std::vector<std::string>>> best_words;
  for (const Reading* r : after) {
    // Close by its score, or near and asking for the same result.
    const auto same_words = [&] {
      if (!best_words) best_words = target_words(model, best);
      const auto words = target_words(model, *r);
      return words && *best_words && *words == **best_words;
    };
    const bool same_target = r->target && best.target && *r->target == *best.target;
    if (CLOSE_FACTOR * r->score >= best.score ||
        (SAME_TARGET_FACTOR * r->score >= best.score && (same_target || same_words()))) {
      out.push_back(r);
    }
  }
  return out;
}

// An answer that offers other readings says, for its own and each one
// offered, what it read and what keeps it from being solved, so that the
// one the asker chooses is shown as it was read: `own` in the form the
// answer shows, the others in `form`.
std::pair<Json, Json> offering(const Model& model, const ReadingAudit& audit, const Reading& own,
                               const std::vector<const Reading*>& others,
                               const std::function<Reading(const Reading&)>& form) {
  const auto audited = [&](const Reading& r) { return audit ? audit(r) : r; };
  const Reading shown = audited(own);
  std::vector<std::string> keys;
  for (const Reading* r : others) keys.push_back(r->key);
  Json answer = answer_from_reading(model, shown, "reader", alternatives_list(model, keys));
  Json offered = Json::array();
  offered.push_back(offered_reading(model, shown));
  for (const Reading* r : others) offered.push_back(offered_reading(model, audited(form(*r))));
  return std::pair(std::move(answer), std::move(offered));
}

// The answer where no reading is answered: the form of the reading the
// stated values fill best, of a capability the words name.
Json refusal(const Model& model, const std::vector<Reading>& readings, const ReadingAudit& audit) {
  const Reading& top = readings.front();
  // The reading that the stated values fill best is shown: fewest inputs
  // missing and values left over, then the score.
  const auto gaps = [](const Reading& r) { return r.needs.size() + r.unread + r.doubts.size(); };
  // A top reading whose values fill every input and are all placed, which
  // only its doubts keep from an answer, is shown before one that leaves
  // an input to ask for.
  const bool top_filled = top.needs.empty() && top.unread == 0 && !top.inputs.empty();
  // Another reading is shown only where it reads as much of what the
  // question states as the top one: one that fills fewer gaps only by
  // asking for fewer inputs takes values in a sense the question may not
  // mean ("11 km long" of a canal as a weir's crest).
  const auto reads_as_much = [&](const Reading& r) {
    return r.unread < top.unread || (r.unread == top.unread && r.inputs.size() >= top.inputs.size());
  };
  const Reading* shown = &top;
  for (const Reading& r : readings) {
    if (gaps(r) < gaps(*shown) && !r.inputs.empty() && (!top_filled || r.needs.empty()) && reads_as_much(r) &&
        FORM_FACTOR * r.score >= top.score) {
      shown = &r;
    }
  }
  // The capability the question names in its stead, or that gives the
  // result it asks for, is shown instead.
  for (const Doubt& d : shown->doubts) {
    if (d.kind != DoubtKind::SiblingNamed && d.kind != DoubtKind::ResultElsewhere) continue;
    for (const Reading& r : readings) {
      const bool gives = d.kind == DoubtKind::ResultElsewhere &&
                         std::none_of(r.doubts.begin(), r.doubts.end(), [](const Doubt& o) {
                           return o.kind == DoubtKind::ResultElsewhere || o.kind == DoubtKind::AskedNotWord;
                         });
      if (r.key == d.other_key || gives) {
        shown = &r;
        break;
      }
    }
    break;
  }
  // Points written as pairs are the data of a capability that takes
  // points: one that cannot take them is not the form to show.
  if (pairs_unread(*shown) && !takes_points(model, *shown)) {
    for (const Reading& r : readings) {
      if (takes_points(model, r) && !r.inputs.empty()) {
        shown = &r;
        break;
      }
    }
  }
  std::vector<const Reading*> others;
  // The capability that works the way the question asks for instead is offered first.
  for (const Doubt& d : shown->doubts) {
    if (d.kind != DoubtKind::OtherWayAsked || d.other_key.empty()) continue;
    const auto asked = std::ranges::find(readings, d.other_key, &Reading::key);
    if (asked != readings.end() && &*asked != shown) others.push_back(&*asked);
  }
  if (shown != &top && std::ranges::find(others, &top) == others.end()) others.push_back(&top);
  for (std::size_t i = 1; i < readings.size() && others.size() < MAX_ALTERNATIVES; ++i) {
    if (readings[i].key != shown->key && readings[i].key != top.key && std::ranges::find(others, &readings[i]) == others.end()) {
      others.push_back(&readings[i]);
    }
  }
  // A capability the question hardly speaks of was chosen for the kinds of
  // its values: its form keeps what was read, but is never solved. One the
  // asker chooses is theirs: its values are not set aside for a name the
  // question hardly says.
  const bool unspoken = find_capability(model.procedures, shown->key) != nullptr && !spoken_of(*shown);
  const ReadingAudit held = [&](const Reading& r) {
    Reading out = audit ? audit(r) : r;
    if (unspoken && r.key == shown->key && reading_complete(out)) add_doubt(out, {.kind = DoubtKind::HardlyNamed});
    return out;
  };
  auto [answer, offered] = offering(model, held, without_wordless(*shown), others, without_wordless);
  if (!others.empty()) add_readings(answer, std::move(offered));
  return answer;
}

}  // namespace

Json choose_reading(const Model& model, const std::vector<Reading>& readings, const ReadingAudit& audit,
                    const Question* question) {
  const auto audited = [&](const Reading& r) { return audit ? audit(r) : r; };
  const auto answer_from = [&](const Reading& r, std::vector<Json> alternatives) {
    return answer_from_reading(model, audited(r), "reader", std::move(alternatives));
  };
  const auto as_read = [](const Reading& r) { return r; };
  const Reading& top = readings.front();
  const Reading* best = nullptr;
  std::vector<const Reading*> after;
  for (const Reading& r : readings) {
    if (!reading_complete(r)) continue;
    if (best == nullptr) best = &r;
    else after.push_back(&r);
  }

  if (!best) return refusal(model, readings, audit);

  std::vector<const Reading*> competitors = competing_readings(model, after, *best);
  if (!competitors.empty()) {
    // Of readings that compete, the one whose first result is the asked one
    // ("Fr?" of the Froude number beside the specific energy that also gives
    // one), when only one is.
    const auto asks_primary = [&](const Reading* r) {
      const ProcedureSpec* procedure = find_capability(model.procedures, r->key);
      return procedure != nullptr && r->target && *r->target == procedure->primary;
    };
    const auto primary = std::ranges::find_if(competitors, asks_primary);
    const auto count = std::ranges::count_if(competitors, asks_primary) + (asks_primary(best) ? 1 : 0);
    if (count == 1) return answer_from(primary != competitors.end() ? **primary : *best, {});
    // Else the one whose name the question says more of than any other is
    // the one it means ("Froude number" beside the specific energy that also
    // gives a Froude number). A shorter name is no more said for sharing as
    // many words: "a pipe ... how much water" says the part-full pipe's name
    // as much as a channel's.
    const Reading* named = best;
    bool unique = true;
    for (const Reading* r : competitors) {
      if (r->named > named->named && r->named_words > named->named_words) {
        named = r;
        unique = true;
      } else if (r->named >= named->named) {
        unique = false;
      }
    }
    if (unique && named->named > 0.0f) return answer_from(*named, {});
    std::string keys = best->key;
    for (const Reading* r : competitors) keys += ", " + r->key;
    return ambiguous(offering(model, audit, *best, competitors, as_read),
                     "This question can be read by several capabilities (" + keys + "): choose one.");
  }
  // Neither of a tie is solved: each shows only the values its words tie to its inputs.
  const auto tie = [&](const Reading& r) {
    return ambiguous(offering(model, audit, without_wordless(r), {best}, without_wordless),
                     "This could be " + capability_kind_name(model, r.key).name + " or " +
                         capability_kind_name(model, best->key).name + ": choose one.");
  };
  for (const Reading& r : readings) {
    if (question != nullptr && &r != best && WORDS_MARGIN * r.score >= best->score && sentence_decides(model, *question, r, *best)) {
      return tie(r);
    }
  }
  if (top.key == best->key) return answer_from(*best, {});
  // "crit depth ... b 4 m ... The 4 m was wrong; it is 4.4 m": the words
  // choose the capability; a number one reading places by its kind alone
  // and another leaves unplaced never does.
  for (const Reading& r : readings) {
    if (&r == best) break;
    if (number_decides(model, r, *best)) return tie(r);
  }
  // A reading the audit refuses is no answer: where the top one lacks no
  // input, it ties with it when the audit lets it be solved, else the form
  // shown is chosen as where no reading is complete.
  if (!audit) return answer_from(*best, {});
  Reading checked = audit(*best);
  if (reading_complete(checked) || !top.needs.empty()) return answer_from_reading(model, checked, "reader", {});
  if (reading_complete(audit(top))) return tie(top);
  std::vector<Reading> refused = readings;
  refused[static_cast<std::size_t>(best - readings.data())] = std::move(checked);
  return refusal(model, refused, audit);
}

}  // namespace qv
