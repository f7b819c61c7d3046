// Ultimate and allowable bearing capacity: Terzaghi's equation with stated
// factors for a strip, square or circular footing, and a strip footing with
// the factors computed from the friction angle (Ngamma in Vesic's form).

#include <cmath>
#include <string>
#include <vector>

#include "civil/num.hpp"
#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/foundations/foundations.hpp"

namespace civil {

namespace {

const double PI = 3.141592653589793;

// The two items of factors[shape] for a Str shape, read in place (the Dict
// is the thread's own and never written; a Str key equals a Str by its
// text, as == decides); nothing for any other shape or entry, which takes
// the Dict's own lookup, its error and the unpacking.
const std::vector<qv::PyValue>* shape_factors(const Pv& factors, const Pv& shape) {
  if (!factors.is(qv::PyValueKind::Dict) || !shape.is(qv::PyValueKind::Str)) return nullptr;
  const std::string& text = shape.value().payload<qv::StrObject>().text;
  for (const auto& [key, value] : factors.value().payload<qv::DictObject>().pairs) {
    if (!key.is(qv::PyValueKind::Str) || key.payload<qv::StrObject>().text != text) continue;
    const std::vector<qv::PyValue>* items = Pv::sequence_items(value);
    return items != nullptr && items->size() == 2 ? items : nullptr;
  }
  return nullptr;
}

// The overburden q and the capacity qu from finite Floats that pass every
// check and a shape named in the table, on doubles: the 8 units of the
// checks (3 positives, 2 signs, 3 factors) and the 9 of the formulas counted
// at once. False, counting nothing, for anything else (the general steps
// then give the answer or the error) or where the work limit would stop the
// steps.
bool float_terzaghi(const Pv& c, const Pv& gam, const Pv& B, const Pv& Df, const Pv& Nc, const Pv& Nq,
                    const Pv& Ngamma, const Pv& shape, const Pv& FS, Pv& q, Pv& qu) {
  double v[8];
  const Pv* inputs[8] = {&c, &gam, &B, &Df, &Nc, &Nq, &Ngamma, &FS};
  for (int i = 0; i < 8; ++i) {
    if (!inputs[i]->is(qv::PyValueKind::Float) || !std::isfinite(inputs[i]->value().as_float())) return false;
    v[i] = inputs[i]->value().as_float();
  }
  const auto [cohesion, weight, width, depth, nc, nq, ngamma, safety] = v;
  if (!(weight > 0 && width > 0 && safety > 0 && 0 <= cohesion && 0 <= depth && 5.14 <= nc && 1 <= nq &&
        0 <= ngamma)) {
    return false;
  }
  if (!shape.is(qv::PyValueKind::Str)) return false;
  // TERZAGHI_SHAPE_FACTORS as doubles.
  const std::string& name = shape.value().payload<qv::StrObject>().text;
  double s_c, s_gamma;
  if (name == "strip") {
    s_c = 1.0;
    s_gamma = 0.5;
  } else if (name == "square") {
    s_c = 1.3;
    s_gamma = 0.4;
  } else if (name == "circular") {
    s_c = 1.3;
    s_gamma = 0.3;
  } else {
    return false;
  }
  if (!detail::count_units(8 + 9)) return false;
  const double overburden = weight * depth;
  q = Pv(overburden);
  qu = Pv((((s_c * cohesion) * nc) + (overburden * nq)) + (((s_gamma * weight) * width) * ngamma));
  return true;
}

Pv terzaghi_bearing_capacity(Pv c, Pv gam, Pv B, Pv Df, Pv Nc, Pv Nq, Pv Ngamma, Pv shape, Pv FS) {
  Pv q, qu;
  if (!float_terzaghi(c, gam, B, Df, Nc, Nq, Ngamma, shape, FS, q, qu)) {
    PV_TRY(require_finite({{"c", c}, {"Df", Df}, {"Nc", Nc}, {"Nq", Nq}, {"Ngamma", Ngamma}}));
    PV_TRY(require_positive({{"gam", gam}, {"B", B}, {"FS", FS}}));
    PV_TRY(require(and_(0 <= c, [&] { return 0 <= Df; }), "c and Df must be zero or positive"));
    PV_TRY(require(and_(5.14 <= Nc, [&] { return and_(1 <= Nq, [&] { return 0 <= Ngamma; }); }),
                   "the bearing capacity factors must satisfy Nc >= 5.14, Nq >= 1, Ngamma >= 0"));
    const Pv factors = TERZAGHI_SHAPE_FACTORS();
    Pv s_c, s_gamma;
    if (const std::vector<qv::PyValue>* entry = shape_factors(factors, shape)) {
      s_c = Pv((*entry)[0]);
      s_gamma = Pv((*entry)[1]);
    } else {
      PV_TRY(require(in_(shape, factors), "the footing must be strip, square or circular"));
      QV_TRY(pair, unpack(factors[shape], 2));
      s_c = pair[0];
      s_gamma = pair[1];
    }
    // The overburden pressure at the footing base.
    q = float_first([&](auto type) -> typename decltype(type)::type {
      using N = typename decltype(type)::type;
      return N(gam) * N(Df);
    });
    PV_TRY(q);
    qu = float_first([&](auto type) -> typename decltype(type)::type {
      using N = typename decltype(type)::type;
      return (((N(s_c) * N(c)) * N(Nc)) + (N(q) * N(Nq))) + (((N(s_gamma) * N(gam)) * N(B)) * N(Ngamma));
    });
    PV_TRY(qu);
  }
  return dict({{"qu", clean(qu)}, {"qa", clean(qu / FS)}, {"q_net", clean(qu - q)}});
}

Pv strip_footing_bearing_capacity(Pv c, Pv phi, Pv gam, Pv B, Pv Df, Pv FS) {
  PV_TRY(require_finite({{"c", c}, {"phi", phi}}));
  PV_TRY(require_positive({{"gam", gam}, {"B", B}, {"FS", FS}}));
  PV_TRY(require_finite({{"Df", Df}}));
  PV_TRY(require(and_(0 <= c, [&] { return 0 <= Df; }), "c and Df must be zero or positive"));
  // Also keeps tan(phi) away from zero before Nc divides by it.
  PV_TRY(require(and_(20 <= phi, [&] { return phi <= 45; }), "the friction angle must lie between 20 and 45 degrees"));
  PV_LET(p, radians(phi));
  PV_LET(Nq, exp(PI * tan(p)) * pow(tan(PI / Pv(4) + p / 2), 2));
  PV_LET(Nc, (Nq - 1) / tan(p));
  PV_LET(Ngamma, (2 * (Nq + 1)) * tan(p));
  PV_LET(qu, ((c * Nc) + ((gam * Df) * Nq)) + (((0.5 * gam) * B) * Ngamma));
  return dict(
      {{"qu", clean(qu)}, {"qa", clean(qu / FS)}, {"Nc", clean(Nc)}, {"Nq", clean(Nq)}, {"Ngamma", clean(Ngamma)}});
}

}  // namespace

void add_bearing_capacity_procedures(ProcedureRegistry& registry) {
  registry.add<terzaghi_bearing_capacity>("terzaghi_bearing_capacity");
  registry.add<strip_footing_bearing_capacity>("strip_footing_bearing_capacity");
}

}  // namespace civil
