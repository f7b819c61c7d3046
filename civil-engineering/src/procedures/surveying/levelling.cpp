// Reduced levels of a line of levelling by the rise-and-fall method.

#include <cstddef>
#include <utility>
#include <vector>

#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/surveying/surveying.hpp"
#include "qv/runtime/py_compare.hpp"
#include "qv/runtime/py_regex.hpp"

namespace civil {

namespace {

// The sight codes of the text in order: pieces between runs of white space,
// commas and semicolons, stripped, empty ones dropped, upper-cased.
qv::Result<std::vector<Pv>, qv::PyError> sight_codes(const Pv& sights) {
  QV_TRY(pattern, qv::re_compile("[\\s,;]+", 0));
  QV_TRY(pieces, iterate(Pv(qv::py_from_pattern(pattern)).method("split", sights, 0)));
  std::vector<Pv> codes;
  for (const Pv& piece : pieces) {
    PV_LET(stripped, piece.method("strip"));
    QV_TRY(kept, stripped.truth());
    // A separator at either end of the text leaves an empty piece there: "BS, FS," splits into BS,
    // FS and an empty text, which must not count as a sight.
    if (!kept) continue;
    PV_LET(code, stripped.method("upper"));
    codes.push_back(std::move(code));
  }
  return codes;
}

qv::Result<bool, qv::PyError> is_code(const Pv& code, const char* name) { return (code == name).truth(); }

// max() of a List.
Pv largest(const Pv& items) {
  // A failed Pv has no value to point at, so it is returned before the span is made.
  if (!items.ok()) return items;
  return qv::py_min_max(std::span<const qv::PyValue>(&items.value(), 1), true);
}

// The sight codes are fully checked before any level is worked out, since the loops below index
// readings and codes together. For readings 1.5, 0.8, 2.0, 1.2 with BS FS BS FS and RL0 = 100, the
// levels are 100, 100.7 and 101.5.
Pv levelling_rise_and_fall(Pv readings, Pv sights, Pv RL0) {
  PV_LET(values, numbers("readings", readings, Pv::none(), Pv::boolean(false), Pv::boolean(true)));
  QV_TRY(r, iterate(values));
  QV_TRY(codes, sight_codes(sights));
  const char* const sight_rule = "sights are BS, IS or FS, in reading order";
  if (codes.empty()) return value_error(sight_rule);
  for (const Pv& code : codes) {
    QV_TRY(known, or_(code == "BS", [&] { return or_(code == "IS", [&] { return code == "FS"; }); }).truth());
    if (!known) return value_error(sight_rule);
  }
  if (codes.size() != r.size()) return value_error("give one sight type per reading");
  QV_TRY(starts_bs, is_code(codes.front(), "BS"));
  QV_TRY(ends_fs, is_code(codes.back(), "FS"));
  if (!starts_bs || !ends_fs) return value_error("the first reading is a BS and the last an FS");
  const std::size_t n = codes.size();
  std::vector<bool> bs(n), fs(n);
  for (std::size_t i = 0; i < n; ++i) {
    QV_TRY(b, is_code(codes[i], "BS"));
    QV_TRY(f, is_code(codes[i], "FS"));
    bs[i] = b;
    fs[i] = f;
  }
  // Starts at 1 because the first reading is already known to be a BS and both rules look one
  // reading back.
  for (std::size_t i = 1; i < n; ++i) {
    if (bs[i] && !fs[i - 1]) return value_error("a BS (after the first) must follow an FS at the same change point");
    if (fs[i] && fs[i - 1]) return value_error("two FS readings in a row");
  }
  PV_TRY(require_finite({{"RL0", RL0}}));

  // One level per point, not per reading: a BS after the first adds none, so this list can be
  // shorter than r and the newest level is taken with back().
  std::vector<qv::PyValue> levels{RL0.value()};
  Pv rise = 0.0;
  Pv fall = 0.0;
  Pv previous = r[0];
  for (std::size_t i = 1; i < n; ++i) {
    // A BS after the first is read on the change point the FS before it fixed.
    if (bs[i]) {
      // Only the reference reading changes here; the staff stands on the same point, so there is
      // no rise, fall or new level.
      previous = r[i];
      continue;
    }
    PV_LET(d, previous - r[i]);
    QV_TRY(rising, (0 <= d).truth());
    if (rising) {
      rise += d;
    } else {
      // d is negative here, so subtracting it makes fall grow as a positive total.
      fall = fall - d;
    }
    PV_LET(level, Pv(levels.back()) + d);
    levels.push_back(std::move(level).value());
    previous = r[i];
  }
  std::vector<qv::PyValue> back_sights, fore_sights;
  for (std::size_t i = 0; i < n; ++i) {
    if (bs[i]) back_sights.push_back(r[i].value());
    if (fs[i]) fore_sights.push_back(r[i].value());
  }
  // Intermediate sights cancel out of the differences, so this sum should match rise minus fall:
  // in the example, 3.5 - 2.0 = 1.5. The largest reading gives chop the scale for rounding
  // residue.
  PV_LET(check, chop(sum(list(std::move(back_sights))) - sum(list(std::move(fore_sights))), largest(values)));
  // Copied out before levels is moved into the result below.
  const Pv last = levels.back();
  return dict({{"RL", clean(list(std::move(levels)))},
               {"rise", clean(rise)},
               {"fall", clean(fall)},
               {"last_RL", clean(last)},
               {"check", clean(check)}});
}

}  // namespace

void add_levelling_procedures(ProcedureRegistry& r) { r.add<levelling_rise_and_fall>("levelling_rise_and_fall"); }

}  // namespace civil
