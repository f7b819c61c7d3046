// Seepage through soil: a falling-head permeameter, layers in series, and
// unconfined flow with recharge between two water bodies (Dupuit).

#include <cstddef>
#include <utility>
#include <vector>

#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/groundwater/groundwater.hpp"

namespace civil {

namespace {

// Computes three independent seepage results, each from plain inputs to a dict of cleaned values.
// Every procedure validates its arguments before calculating, because later steps divide by them
// or take logarithms and roots. The layered and recharge procedures also chop rounding residue
// against a physical scale before reporting. They share only PI and are entered through the
// registry function at the end.
const double PI = 3.141592653589793;

// The standpipe has diameter d and the sample D. With d = 1, D = 10, L = 10, t = 100 and h1/h2 =
// e, the area ratio is 0.01 and K = 0.001. The factor 100 for K_cm_s means K is in metres per
// second.
Pv falling_head_permeability(Pv d, Pv D, Pv L, Pv h1, Pv h2, Pv t) {
  PV_TRY(require_positive({{"d", d}, {"D", D}, {"L", L}, {"h1", h1}, {"h2", h2}, {"t", t}}));
  PV_TRY(require(h2 < h1, "the head must fall: h2 < h1"));
  PV_LET(a, ((PI * d) * d) / 4);
  PV_LET(A, ((PI * D) * D) / 4);
  PV_LET(ratio, (a * L) / (A * t));
  PV_LET(K, ratio * log(h1 / h2));
  return dict({{"K", clean(K)}, {"K_cm_s", clean(K * 100)}});
}

Pv darcy_flow_layered_soil(Pv H, Pv K, Pv A, Pv dh) {
  const Pv yes = Pv::boolean(true);
  const Pv no = Pv::boolean(false);
  PV_LET(thick, numbers("thicknesses", H, Pv::none(), yes, no));
  PV_LET(cond, numbers("conductivities", K, len(thick), yes, no));
  PV_TRY(require_positive({{"A", A}}));
  PV_TRY(require_finite({{"dh", dh}}));
  PV_TRY(require(0 < dh, "the head difference must be positive"));
  QV_TRY(h, iterate(thick));
  QV_TRY(k, iterate(cond));
  PV_LET(Ht, sum(thick));
  std::vector<qv::PyValue> ratios;
  for (std::size_t i = 0; i < h.size(); ++i) {
    PV_LET(x, h[i] / k[i]);
    ratios.push_back(std::move(x).value());
  }
  // Flow across the layers gives a harmonic mean, flow along them an arithmetic one. Thicknesses
  // 2, 2 with conductivities 1, 4 give Kv = 4/2.5 = 1.6 and Kh = 10/4 = 2.5.
  PV_LET(Kv, Ht / sum(list(std::move(ratios))));
  std::vector<qv::PyValue> products;
  for (std::size_t i = 0; i < h.size(); ++i) {
    PV_LET(x, h[i] * k[i]);
    products.push_back(std::move(x).value());
  }
  PV_LET(Kh, sum(list(std::move(products))) / Ht);
  PV_LET(q, (Kv * dh) / Ht);
  // The running head is never chopped; only what is reported is.
  Pv hr = dh;
  std::vector<qv::PyValue> heads;
  for (std::size_t i = 0; i < h.size(); ++i) {
    // Each layer loses q * h / k, so the losses add up to dh. In the same example dh = 5 gives q =
    // 2 and heads 1, then 0.
    hr = hr - (q * h[i]) / k[i];
    PV_LET(head, chop(hr, dh));
    heads.push_back(std::move(head).value());
  }
  PV_LET(Q, q * A);
  // The last interface is the outlet; one layer has no interior interface.
  PV_LET(interior, list(std::move(heads)).slice(std::nullopt, -1));
  QV_TRY(any, interior.truth());
  return dict({{"Q", clean(Q)},
               {"q", clean(q)},
               {"Kv", clean(Kv)},
               {"Kh", clean(Kh)},
               {"heads", clean(any ? interior : list({0.0}))}});
}

Pv dupuit_flow_with_recharge(Pv K, Pv h1, Pv h2, Pv L, Pv W) {
  PV_TRY(require_positive({{"K", K}, {"h1", h1}, {"h2", h2}, {"L", L}, {"W", W}}));
  PV_LET(a, (h1 * h1 - h2 * h2) / (2 * L));
  PV_LET(q0, K * a - (W * L) / 2);
  PV_LET(qL, K * a + (W * L) / 2);
  PV_LET(x_divide, L / 2 - (K * (h1 * h1 - h2 * h2)) / ((2 * W) * L));
  const Pv dupuit_head_squared = function([h1, h2, L, W, K](const Pv& x) {
    return (h1 * h1 - ((h1 * h1 - h2 * h2) * x) / L) + ((W / K) * (L - x)) * x;
  });
  // The divide lies where the flow q0 + W x is zero. If that falls outside the reach, the water
  // table has no interior crest and the higher boundary is the maximum. For K = 1, h1 = 5, h2 = 3,
  // L = 10, W = 0.1 it is x = 5 - 8 = -3, so h_max = 5.
  QV_TRY(divide_inside, and_(0 < x_divide, [&] { return x_divide < L; }).truth());
  PV_LET(h_max, divide_inside ? sqrt(dupuit_head_squared(x_divide)) : max(h1, h2));
  // q0 and qL can nearly cancel, so their residue is measured against the size of their terms, not
  // against the result.
  const auto flow_scale = [&] { return abs(K * a) + W * L; };
  return dict({{"q0", clean(chop(q0, flow_scale()))},
               {"qL", clean(chop(qL, flow_scale()))},
               {"x_divide", clean(x_divide)},
               {"h_max", clean(h_max)}});
}

}  // namespace

void add_seepage_procedures(ProcedureRegistry& r) {
  r.add<falling_head_permeability>("falling_head_permeability");
  r.add<darcy_flow_layered_soil>("darcy_flow_layered_soil");
  r.add<dupuit_flow_with_recharge>("dupuit_flow_with_recharge");
}

}  // namespace civil
