/*
 * Checks which kinds of figure qv::run_figure_plan asks for, in what order and with how many
 * samples, without drawing anything real. Recorder supplies fake kinds that write each call to a
 * log and return a draft if the test told them to. The titles returned by run() show what was
 * kept, and the log shows what was tried, so a draft that was made and then dropped can be told
 * from one that was not requested. The log grows over the life of a Recorder, which is why every
 * plan run here gets a new one.
 */
#include <gtest/gtest.h>

#include <set>

#include "figures/figure_fixture.hpp"
#include "figures/figure_plan.hpp"

namespace {

using qv::FigureDraft;
using qv::FigureInput;

// Fake kinds that log every call and draw when told to.
struct Recorder {
  std::vector<std::string> log;
  std::set<std::string> draws;  // kind names that give a draft
  std::vector<bool> sweeps;     // whether the i-th sweep draws

  // The title is the log entry itself, so kept figures and logged calls can be compared by the
  // same text. The call is logged before the choice to draw.
  std::optional<FigureDraft> draft(const std::string& entry, bool drawn) {
    log.push_back(entry);
    if (!drawn) return std::nullopt;
    return FigureDraft{entry, "<g/>", entry + "."};
  }
  std::optional<FigureDraft> kind(const std::string& entry) { return draft(entry, draws.count(entry) > 0); }

  // The callbacks hold a pointer to this Recorder, so it must outlive the kinds it returns. None
  // of them takes samples from the budget; the sizes the plan asks for therefore follow from the
  // starting amount, not from use.
  qv::FigureKinds kinds() {
    qv::FigureKinds k;
    k.sweep = [this](qv::SampleBudget&, const qv::FigureContext&, const FigureInput& input, std::size_t n) {
      // Counted before this call is logged, so the first sweep has index 0. Sweeps past the end of
      // the vector draw nothing.
      const std::size_t index = static_cast<std::size_t>(
          std::count_if(log.begin(), log.end(), [](const std::string& e) { return e.starts_with("sweep"); }));
      return draft("sweep " + input.symbol + " " + std::to_string(n), index < sweeps.size() && sweeps[index]);
    };
    k.choice_bars = [this](qv::SampleBudget&, const qv::FigureContext&) { return kind("choice bars"); };
    k.truth_table = [this](qv::SampleBudget&, const qv::FigureContext&) { return kind("truth table"); };
    k.genotype = [this](qv::SampleBudget&, const qv::FigureContext&) {
      // This kind returns several drafts at once, so it cannot go through kind() and logs for
      // itself. An empty vector means nothing was drawn.
      log.push_back("genotype");
      std::vector<FigureDraft> out;
      if (draws.count("genotype")) out = {FigureDraft{"g1", "", ""}, FigureDraft{"g2", "", ""}};
      return out;
    };
    k.graph = [this](const qv::FigureContext&) { return kind("graph"); };
    k.plane = [this](const qv::FigureContext&) { return kind("plane"); };
    // The input may be null, for roots without a chosen input; the log then shows the bare word.
    k.roots = [this](qv::SampleBudget&, const qv::FigureContext&, const FigureInput* input) {
      return kind(input ? "roots " + input->symbol : "roots");
    };
    k.list = [this](const qv::FigureContext&) { return kind("list"); };
    k.matrix_heat_map = [this](const qv::FigureContext&) { return kind("heat map"); };
    // The minimum goes into the log because the plan asks for the same kind more than once with
    // different limits.
    k.object_bars = [this](const qv::FigureContext&, std::size_t minimum) {
      return kind("object bars " + std::to_string(minimum));
    };
    k.letter_shift = [this](const qv::FigureContext&) { return kind("letter shift"); };
    k.grid = [this](qv::SampleBudget&, const qv::FigureContext&, const FigureInput& a, const FigureInput& b) {
      return kind("grid " + a.symbol + " " + b.symbol);
    };
    k.text_prefixes = [this](qv::SampleBudget&, const qv::FigureContext&) { return kind("text prefixes"); };
    k.side_by_side = [this](const qv::FigureContext&, std::size_t minimum) {
      return kind("side by side " + std::to_string(minimum));
    };
    return k;
  }

  // The titles of the figures of one plan run.
  std::vector<std::string> run(std::uint64_t left, const std::vector<FigureInput>& inputs) {
    // The context stays empty because the fakes read nothing from it.
    qv::SampleBudget budget = figure_fixture::budget_of(left);
    const qv::FigureContext context;
    std::vector<std::string> titles;
    for (const qv::Figure& figure :
         qv::run_figure_plan(budget, context, inputs, " Your inputs: a = 1.", "k", kinds())) {
      titles.push_back(figure.title);
      // The note on the inputs must come at the very end of the caption of each figure, behind the
      // text the kind wrote.
      EXPECT_TRUE(figure.caption.ends_with(" Your inputs: a = 1.")) << figure.caption;
    }
    return titles;
  }

  std::vector<std::string> sweeps_logged() const {
    std::vector<std::string> out;
    for (const std::string& entry : log) {
      if (entry.starts_with("sweep")) out.push_back(entry);
    }
    return out;
  }
};

// Sets the symbols and nothing else, so these inputs have no shade and are no list entries unless
// a test changes them.
std::vector<FigureInput> inputs(std::initializer_list<const char*> symbols) {
  std::vector<FigureInput> out;
  for (const char* symbol : symbols) {
    FigureInput input;
    input.symbol = symbol;
    out.push_back(input);
  }
  return out;
}

TEST(FiguresPlan, SweepsAreSizedFromTheSamplesLeft) {
  struct Case {
    std::uint64_t left;
    std::vector<std::string> sweeps;
  };
  // The main sweep draws, so further sweeps start at the second input.
  const Case cases[] = {
      {100, {"sweep a 40", "sweep b 29"}},
      {200, {"sweep a 41", "sweep b 29"}},
      {8, {"sweep a 8", "sweep b 8"}},
      {5, {"sweep a 5", "sweep b 5"}},
      {4, {"sweep a 4"}},
  };
  // With 200 samples the main sweep gets 41, with 100 it gets 40, and the further one gets 29 in
  // both cases. With 8 or 5 left a sweep takes the whole amount, and with 4 just the main sweep is
  // tried.
  for (const Case& c : cases) {
    Recorder recorder;
    recorder.sweeps = {true, false};
    recorder.run(c.left, inputs({"a", "b"}));
    EXPECT_EQ(recorder.sweeps_logged(), c.sweeps) << c.left;
  }
  // With no samples left not even the main sweep is asked for.
  Recorder spent;
  spent.run(0, inputs({"a", "b"}));
  EXPECT_TRUE(spent.sweeps_logged().empty());
}

TEST(FiguresPlan, AMainSweepThatDrawsNothingIsTriedAgainThenTheNextInput) {
  Recorder recorder;
  recorder.run(100, inputs({"a", "b", "c"}));
  // The second try on a uses the smaller size of 29. After it and the sweep of b the tries are
  // used up, so c is not reached.
  EXPECT_EQ(recorder.sweeps_logged(), (std::vector<std::string>{"sweep a 40", "sweep a 29", "sweep b 29"}));

  Recorder again;
  // The second try draws this time, and b is not swept any more.
  again.sweeps = {false, true};
  again.run(100, inputs({"a", "b"}));
  EXPECT_EQ(again.sweeps_logged(), (std::vector<std::string>{"sweep a 40", "sweep a 29"}));
}

TEST(FiguresPlan, OnlyTheFirstTwoHeldDraftsArePushed) {
  Recorder recorder;
  recorder.draws = {"graph", "heat map", "object bars 2"};
  // Three drafts are offered, and the third is missing from the titles although the log below
  // shows that it was made.
  EXPECT_EQ(recorder.run(100, {}), (std::vector<std::string>{"graph", "heat map"}));
  // Without inputs there is no sweep and no grid, and roots is asked without a symbol. Two figures
  // are enough to leave out the text prefixes and the fallbacks, so the log ends at the letter
  // shift.
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"choice bars", "truth table", "genotype", "graph", "plane", "roots",
                                                    "list", "heat map", "object bars 2", "letter shift"}));
}

TEST(FiguresPlan, ThreeFiguresEndThePlanAndTwoStopPrefixesAndFallbacks) {
  Recorder three;
  three.sweeps = {true};
  three.draws = {"choice bars", "graph"};
  EXPECT_EQ(three.run(100, inputs({"a", "b"})).size(), 3u);
  // The sweep, the bars and the graph make three, so b is not swept.
  EXPECT_EQ(three.log.back(), "letter shift");

  Recorder two;
  two.sweeps = {true};
  two.draws = {"choice bars"};
  EXPECT_EQ(two.run(100, inputs({"a", "b"})), (std::vector<std::string>{"sweep a 40", "choice bars"}));
  // With two figures the plan still sweeps b. That draws nothing, yet neither the text prefixes
  // nor a fallback follows.
  EXPECT_EQ(two.log.back(), "sweep b 29");

  // Drafts beyond four are made and dropped.
  Recorder full;
  full.sweeps = {true};
  full.draws = {"choice bars", "truth table", "genotype", "graph"};
  // The genotype gives two drafts, but one place is left after the sweep, the bars and the table.
  // So g1 is kept, g2 is dropped, and the graph that comes later is dropped too.
  EXPECT_EQ(full.run(100, inputs({"a"})), (std::vector<std::string>{"sweep a 40", "choice bars", "truth table", "g1"}));
  EXPECT_EQ(full.log.back(), "letter shift");
}

TEST(FiguresPlan, TheGridNeedsTwoPlainInputsAndAShade) {
  std::vector<FigureInput> pair = inputs({"a", "b"});
  Recorder without_shade;
  without_shade.run(100, pair);
  // The count is taken from the log, so it tells whether the grid was asked for, not whether it
  // drew.
  EXPECT_EQ(std::count(without_shade.log.begin(), without_shade.log.end(), "grid a b"), 0);
  // A shade on the first input alone is enough.
  pair[0].shade = "regime";
  Recorder shaded;
  shaded.run(100, pair);
  EXPECT_EQ(std::count(shaded.log.begin(), shaded.log.end(), "grid a b"), 1);
  // An input that stands for one entry of a list is not plain, even with the index 0.
  pair[1].entry = 0;
  Recorder entry;
  entry.run(100, pair);
  EXPECT_EQ(std::count(entry.log.begin(), entry.log.end(), "grid a b"), 0);
}

TEST(FiguresPlan, FallbacksGiveAtMostOneFigureInOrder) {
  struct Case {
    std::set<std::string> draws;
    std::vector<std::string> titles;
  };
  // The fallbacks run from side by side 2 over object bars 1 to side by side 1, and the first that
  // draws ends them. Text prefixes is no fallback: when it draws, one fallback may still be added,
  // which gives the two titles of the fourth case.
  const Case cases[] = {
      {{"side by side 2", "object bars 1", "side by side 1"}, {"side by side 2"}},
      {{"object bars 1", "side by side 1"}, {"object bars 1"}},
      {{"side by side 1"}, {"side by side 1"}},
      {{"text prefixes", "side by side 2"}, {"text prefixes", "side by side 2"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    Recorder recorder;
    recorder.draws = c.draws;
    EXPECT_EQ(recorder.run(100, {}), c.titles);
  }
}

}  // namespace
