#include "math_layout.hpp"
#include "math_paint.hpp"
#include "typeset_check.hpp"

#include <benchmark/benchmark.h>

namespace {

// As wide and as mixed as the widest equations of the model document: a
// bearing capacity sum with scripts, a fraction, a root, a big operator and
// quad spaces to break at.
constexpr const char* WIDE_FORMULA = R"~(["g", [
  ["_", ["i","q"], ["g", [["i","u"]]]], ["o","="],
  ["i","c"], ["_", ["i","N"], ["g", [["i","c"]]]], ["_", ["i","s"], ["g", [["i","c"]]]], ["o","+"],
  ["i","q"], ["_", ["i","N"], ["g", [["i","q"]]]], ["o","+"],
  ["f", ["n","1"], ["n","2"]], ["i","γ"], ["i","B"], ["_", ["i","N"], ["g", [["i","γ"]]]],
  ["s", 1],
  ["_", ["i","N"], ["g", [["i","q"]]]], ["o","="],
  ["^", ["i","e"], ["g", [["i","π"], ["r","tan"], ["i","ϕ"]]]],
  ["^", ["r","tan"], ["n","2"]], ["d", "(", ")", ["g", [["n","45"], ["o","+"], ["f", ["i","ϕ"], ["n","2"]]]]],
  ["s", 1],
  ["_", ["i","S"], ["g", [["i","c"]]]], ["o","="],
  ["f", ["i","H"], ["g", [["n","1"], ["o","+"], ["_", ["i","e"], ["g", [["n","0"]]]]]]],
  ["L", "∫", ["n","0"], ["i","H"]], ["q", ["g", [["i","σ"], ["o","−"], ["i","u"]]]], ["r","d"], ["i","z"],
  ["s", 1],
  ["_", ["i","T"], ["g", [["i","v"]]]], ["o","="], ["L", "∑", ["g", [["i","i"], ["o","="], ["n","1"]]], ["i","n"]],
  ["a", "bar", ["i","P"]], ["_", ["i","x"], ["g", [["i","i"]]]], ["t", "in kN/m²"]
]])~";

desktop::HeadlessFonts& headless() {
  static desktop::HeadlessFonts fonts;
  return fonts;
}

const qv::Json& wide_formula() {
  static const qv::Json tree = qv::json_read(WIDE_FORMULA).value();
  return tree;
}

void BM_TypesetLayoutWideFormula(benchmark::State& state) {
  desktop::FontSystem& fonts = headless().fonts();
  for (auto _ : state) {
    desktop::MathBox box = desktop::layout_formula_in_fonts(fonts, 0xFFFFFFFFu, wide_formula(), 21.0f);
    benchmark::DoNotOptimize(box.width);
  }
}
BENCHMARK(BM_TypesetLayoutWideFormula);

// A narrow page: measured whole, then in pieces, then line by line.
void BM_TypesetPlanWideFormula(benchmark::State& state) {
  desktop::FontSystem& fonts = headless().fonts();
  const float width = static_cast<float>(state.range(0));
  for (auto _ : state) {
    desktop::FormulaPlan plan = desktop::plan_formula(fonts, 0xFFFFFFFFu, wide_formula(), width);
    benchmark::DoNotOptimize(plan.lines.size());
  }
}
BENCHMARK(BM_TypesetPlanWideFormula)->Arg(2000)->Arg(400);

}  // namespace
