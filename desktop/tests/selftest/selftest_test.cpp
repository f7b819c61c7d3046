/*
 * Drives the whole self-test through fake services and checks its exit code and printed report. A
 * test describes capabilities as FakeCap values, hands them to a FakeProgram, adjusts its
 * document, readings or processor count, and then calls run(), which wraps the program in lambdas
 * and passes them to run_selftest. Afterwards the captured out and err streams are read whole or
 * line by line. Workers and the calling thread use the same FakeProgram at once, so the clock and
 * the call counter are atomic and the set of begun work has a lock. Setup must be finished before
 * run().
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "selftest.hpp"

using desktop::CapData;
using desktop::ComputeOutcome;
using desktop::RenderedFigure;
using desktop::SelftestReading;

namespace {

using Clock = std::chrono::steady_clock;

// How the fake program answers one capability's worked example.
struct FakeCap {
  // Also serves as the request that compute returns beside its outcome, which is how the figures
  // service finds this capability again.
  std::string key;
  // Solve and Answer return an outcome, Crash throws from the computation, and Missing makes the
  // form service return nothing, so there is no form to compute with.
  enum class Does { Solve, Answer, Crash, Missing } does = Does::Solve;
  std::string code = "SOLVED";  // for Answer
  std::string message;
  // A figure with drawn false is still returned, but without an image, and the report counts it
  // both as a figure and as not drawn.
  std::vector<std::pair<std::string, bool>> figures;  // slug, drawn
  bool explained = true;
  int ms = 1;  // the time its computation takes on the fake clock
  std::string waits_for;  // a capability (or "ask", "typeset") whose work must begin before this one's computation ends
};

// The plain passing case: solved, explained, no figures, 1 ms on the fake clock. Tests change
// single fields from here.
FakeCap solves(std::string key) {
  FakeCap cap;
  cap.key = std::move(key);
  return cap;
}

// A program of one model with fake services; the clock moves only when a
// capability computes.
struct FakeProgram {
  // The index is built from this list once, in the constructor, so a capability added later would
  // not be listed in any topic.
  std::vector<FakeCap> caps;
  desktop::IndexModel index;
  desktop::ModelDocument document;
  // Keyed by the full question text. A question without an entry gets the same answer as one
  // stored with nullopt: no reading.
  std::map<std::string, std::optional<SelftestReading>> readings;
  unsigned processors = 1;
  // Unset and set to an empty string are different cases here, hence the optional.
  std::optional<std::string> verbose;
  bool index_throws = false;

  // Atomic because several workers may add their computation times at once. With more than one
  // worker, a span measured by one can include time added by another.
  std::atomic<long long> now_ms{0};
  std::atomic<int> figure_calls{0};
  // Guards begun and the write to waited_in_vain. Tests read waited_in_vain without the lock,
  // after run() has returned.
  std::mutex begun_lock;
  std::condition_variable begun_changed;
  std::set<std::string> begun;
  // Set when a waits_for condition was not met in time, which means that the two pieces of work
  // did not overlap as the test requires.
  bool waited_in_vain = false;
  std::ostringstream out;
  std::ostringstream err;

  explicit FakeProgram(std::vector<FakeCap> fake_caps) : caps(std::move(fake_caps)) {
    index.id = "civil_engineering";
    index.display = "Civil Engineering";
    // Two topics, so the worker walks both in order.
    index.topics.resize(2);
    for (std::size_t i = 0; i < caps.size(); ++i) {
      // The first half, rounded up, goes to the first topic. With three capabilities, i = 0 and 1
      // give 0 and 2, both below 3, and i = 2 gives 4, so the third lands in the second topic. A
      // single capability leaves the second topic empty.
      index.topics[i * 2 < caps.size() ? 0 : 1].caps.push_back({caps[i].key, caps[i].key, "procedure"});
    }
  }

  // Throws on an unknown key instead of returning a default, so a request for a capability the
  // test did not define cannot pass as a normal answer.
  const FakeCap& cap(std::string_view key) const {
    for (const FakeCap& c : caps) {
      if (c.key == key) return c;
    }
    throw std::logic_error("no fake capability");
  }

  // Records that a piece of work has started and wakes the computations waiting for it. The insert
  // happens under the lock and the waiter tests the set under the same lock, so a start between
  // its test and its sleep is not missed.
  void note_begun(std::string_view work) {
    {
      std::lock_guard<std::mutex> lock(begun_lock);
      begun.insert(std::string(work));
    }
    begun_changed.notify_all();
  }

  // The lambdas capture this and the streams are passed by address, so the FakeProgram must
  // outlive the run that uses the result.
  desktop::SelftestServices services() {
    desktop::SelftestServices s;
    s.title = "Quelta Civil Engineering";
    s.index_model = [this](std::string_view id) -> const desktop::IndexModel* {
      // Stands for a failure that belongs to no single capability; the death test relies on it.
      if (index_throws) throw std::runtime_error("the index is unreadable");
      return id == index.id ? &index : nullptr;
    };
    s.document = [this](std::string_view id) { return id == index.id ? &document : nullptr; };
    s.form = [this](std::string_view key) -> std::optional<desktop::CapabilityForm> {
      // Noted before the Missing check, so a capability without a form still releases whoever
      // waits for it. The shared-model test needs this, because its last capability is a Missing
      // one.
      note_begun(key);
      if (cap(key).does == FakeCap::Does::Missing) return std::nullopt;
      desktop::CapabilityForm form;
      form.key = std::string(key);
      return form;
    };
    s.compute = [this](std::string_view model_id, const desktop::CapabilityForm& form) {
      EXPECT_EQ(model_id, "civil_engineering");
      const FakeCap& c = cap(form.key);
      if (!c.waits_for.empty()) {
        std::unique_lock<std::mutex> lock(begun_lock);
        // The time limit turns a run whose work does not overlap into a failed expectation instead
        // of a hang. It uses real time, not the fake clock.
        if (!begun_changed.wait_for(lock, std::chrono::seconds(30), [&] { return begun.count(c.waits_for) > 0; })) {
          waited_in_vain = true;
        }
      }
      // Advanced after the wait and before the crash, so real waiting adds nothing to the reported
      // times while a crashing capability still costs its ms.
      now_ms += c.ms;
      if (c.does == FakeCap::Does::Crash) throw std::runtime_error("boom in " + c.key);
      ComputeOutcome outcome;
      outcome.code = c.does == FakeCap::Does::Answer ? c.code : "SOLVED";
      outcome.message = c.message;
      // Derived from the code, so an Answer capability left with the default code counts as
      // solved.
      outcome.answered = outcome.code == "SOLVED";
      if (c.explained) outcome.explanation = "because";
      return std::pair<ComputeOutcome, std::string>(outcome, form.key);
    };
    s.figures = [this](std::string_view request) {
      // Counted so that a test can prove figures were not requested for a capability without an
      // answer.
      ++figure_calls;
      std::vector<RenderedFigure> figures;
      for (const auto& [slug, drawn] : cap(request).figures) {
        RenderedFigure figure;
        figure.slug = slug;
        if (drawn) figure.image = std::make_shared<desktop::FigureImage>();
        figures.push_back(figure);
      }
      return figures;
    };
    s.ask = [this](std::string_view question) -> std::optional<SelftestReading> {
      // Noted before the lookup, so a question that has no reading also counts as begun.
      note_begun("ask");
      auto found = readings.find(std::string(question));
      return found == readings.end() ? std::nullopt : found->second;
    };
    s.typeset = [this](const desktop::MathNode& tree, float size) -> std::optional<std::string> {
      note_begun("typeset");
      // An empty optional means success and a string is the error. The size is cut to a whole
      // number and put in the message, which lets a test see whether a formula (21) or a condition
      // (15) was being typeset.
      if (tree.is_string() && tree.as_string() == "bad") return "not a node: bad at " + std::to_string(int(size));
      return std::nullopt;
    };
    s.clock = [this] { return Clock::time_point(std::chrono::milliseconds(now_ms.load())); };
    s.processor_count = [this] { return processors; };
    s.environment = [this](const char* name) {
      // Answers for one variable name; other names read as unset.
      return std::string_view(name) == "QUELTA_SELFTEST_VERBOSE" ? verbose : std::nullopt;
    };
    s.out = &out;
    s.err = &err;
    return s;
  }

  int run() { return desktop::run_selftest(services()); }

  std::vector<std::string> lines() const {
    std::vector<std::string> all;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
  }

  // Searching backwards from position 0 can match only at the start of the line, so text further
  // in does not count.
  std::vector<std::string> lines_starting(std::string_view prefix) const {
    std::vector<std::string> found;
    for (const std::string& line : lines()) {
      if (line.rfind(prefix, 0) == 0) found.push_back(line);
    }
    return found;
  }

  // Gives an empty string unless there is exactly one summary line, so a missing or repeated
  // summary fails the searches made in it.
  std::string summary() const {
    auto found = lines_starting("SUMMARY ");
    return found.size() == 1 ? found[0] : "";
  }
};

// Copies one capability under the keys k100, k101 and so on. Starting at 100 keeps the keys
// equally long, so their text order is also their numeric order.
std::vector<FakeCap> numbered(int count, FakeCap like) {
  std::vector<FakeCap> caps;
  for (int i = 0; i < count; ++i) {
    like.key = "k" + std::to_string(100 + i);
    caps.push_back(like);
  }
  return caps;
}

// Builds document data for the formula check. An absent math means no tree at all, while a JSON
// null is a tree value that is present but null; cond_math may be shorter than the number of
// conditions.
CapData formula(bool with_eq, std::optional<qv::Json> math, int conditions = 0,
                std::vector<std::optional<qv::Json>> cond_math = {}) {
  CapData cap;
  if (with_eq) cap.eq.push_back({"v = k", 0});
  cap.math = std::move(math);
  for (int i = 0; i < conditions; ++i) cap.conditions.push_back(qv::Json("a condition"));
  cap.cond_math = std::move(cond_math);
  return cap;
}

// Pins the complete text of a clean report, column widths included, so a change of wording or
// spacing shows up here first.
TEST(Selftest, ReportOfAPassingRun) {
  FakeCap drawn = solves("manning_velocity");
  drawn.figures = {{"section", true}, {"profile", true}};
  drawn.ms = 1200;
  FakeCap slow = solves("chezy_velocity");
  slow.ms = 2400;
  // Makes the explain column differ from the solved one: 2 against 3.
  slow.explained = false;
  FakeCap tied = solves("weir_flow");
  // Equal to the slowest time so far. The summary is expected to keep chezy_velocity, the earlier
  // of the two.
  tied.ms = 2400;
  FakeProgram program({drawn, slow, tied});
  // One worker: the fake clock is shared, so only a run in turn gives these times.
  program.processors = 1;
  // Two conditions but one condition tree, which gives conditions=2 and
  // conditions_with_typeset_math=1.
  program.document.caps["manning_velocity"] = formula(true, qv::Json("tree"), 2, {qv::Json("tree"), std::nullopt});
  program.document.caps["manning_velocity"].question = "Manning velocity?";
  // The list of further candidates is empty, yet own_in_top6 is expected to be 1: a question read
  // as its own capability counts there too.
  program.readings["Manning velocity?"] = SelftestReading{"civil_engineering", "manning_velocity", {}};

  EXPECT_EQ(program.run(), 0);
  // The times add up as 1200 + 2400 + 2400 = 6000 ms in the model's row and 6.0s in the summary.
  EXPECT_EQ(program.out.str(),
            "Quelta Civil Engineering 1.2.0 self-test: 1 models\n"
            "model                       caps  solved  figures  explain        ms\n"
            "civil_engineering              3       3        2        2      6000\n"
            "ASK example_questions=1 read_as_own_capability=1 (100.0%) own_in_top6=1 (100.0%)\n"
            "MATH formulas=1 typeset=1 (100.00%) shown_as_text=0 conditions=2 conditions_with_typeset_math=1 "
            "failed=0\n"
            "SUMMARY models=1 capabilities=3 solved=3 not_answered=0 crashed=0 figures=2 (capabilities with "
            "figures 1) figures_not_drawn=0 explained=2 slowest=2400ms (civil_engineering/chezy_velocity) "
            "total=6.0s threads=1 => PASS\n");
  EXPECT_EQ(program.err.str(), "");
}

// Each problem of one capability, with the lines it adds and the verdict.
TEST(Selftest, ProblemsOfOneCapability) {
  FakeCap undrawn = solves("k");
  undrawn.figures = {{"a", true}, {"slug", false}};
  FakeCap needs = solves("k");
  needs.does = FakeCap::Does::Answer;
  needs.code = "NEEDS_INPUT";
  needs.message = "Give the depth.";
  // Would be drawn if requested. The expected zero figures and zero calls show that an unanswered
  // capability is not asked for them.
  needs.figures = {{"never", true}};
  FakeCap missing = solves("k");
  missing.does = FakeCap::Does::Missing;
  struct Case {
    FakeCap cap;
    std::string line;
    std::string counts;
    int figure_calls;
  };
  // The first case is solved and still fails the run, because one of its two figures has no image.
  // It also shows that figures=2 includes the undrawn one.
  const Case cases[] = {
      {undrawn, "  figure not drawn: civil_engineering/k#slug",
       "solved=1 not_answered=0 crashed=0 figures=2 (capabilities with figures 1) figures_not_drawn=1", 1},
      {needs, "  not answered: civil_engineering/k: NEEDS_INPUT Give the depth.",
       "solved=0 not_answered=1 crashed=0 figures=0 (capabilities with figures 0) figures_not_drawn=0", 0},
      {missing, "  not answered: civil_engineering/k: not in the model's data",
       "solved=0 not_answered=1 crashed=0 figures=0 (capabilities with figures 0) figures_not_drawn=0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    FakeProgram program({c.cap});
    EXPECT_EQ(program.run(), 1);
    const auto lines = program.lines();
    // Title, column heads, the model's row, the problem line, ASK, MATH and SUMMARY. The problem
    // line follows the row, hence index 3 below.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[3], c.line);
    EXPECT_NE(program.summary().find("capabilities=1 " + c.counts), std::string::npos) << program.summary();
    EXPECT_NE(program.summary().find("=> FAIL"), std::string::npos);
    EXPECT_EQ(program.figure_calls.load(), c.figure_calls);
  }
}

// The crashing capability stands between two good ones, so the counts show that the run goes on
// after it. The exception's text goes to err in verbose mode, while the report names just the
// capability.
TEST(Selftest, ACrashIsListedOnceAndTheOthersCount) {
  FakeCap crash = solves("k");
  crash.does = FakeCap::Does::Crash;
  FakeCap before = solves("a");
  before.figures = {{"f", true}};
  for (bool verbose : {false, true}) {
    FakeProgram program({before, crash, solves("z")});
    if (verbose) program.verbose = "1";
    EXPECT_EQ(program.run(), 1);
    EXPECT_EQ(program.lines_starting("  crashed: "), std::vector<std::string>{"  crashed: civil_engineering/k"});
    // Three capabilities at 1 ms each give 3 ms, the crashed one included, since the fake moves
    // the clock before it throws.
    EXPECT_EQ(program.lines()[2], "civil_engineering              3       2        1        2         3");
    EXPECT_NE(program.summary().find("capabilities=3 solved=2 not_answered=0 crashed=1 figures=1 "),
              std::string::npos);
    EXPECT_EQ(program.err.str(), verbose ? "start civil_engineering\ncivil_engineering/k: boom in k\n" : "");
  }
}

// At most 40 lines are printed for each of the two kinds of problem, while the summary keeps the
// full count and the verdict.
TEST(Selftest, ProblemLinesStopAtTheirLimitsButTheCountsDoNot) {
  FakeCap unanswered = solves("");
  unanswered.does = FakeCap::Does::Answer;
  unanswered.code = "INVALID_INPUT";
  unanswered.message = "No.";
  FakeProgram program(numbered(45, unanswered));
  EXPECT_EQ(program.run(), 1);
  EXPECT_EQ(program.lines_starting("  not answered: ").size(), 40u);
  // Keys start at k100, so the fortieth and last printed line is k139: the first problems are
  // kept, in order.
  EXPECT_EQ(program.lines_starting("  not answered: ")[39], "  not answered: civil_engineering/k139: INVALID_INPUT No.");
  EXPECT_NE(program.summary().find(" not_answered=45 "), std::string::npos);
  EXPECT_NE(program.summary().find("=> FAIL"), std::string::npos);

  FakeCap undrawn = solves("");
  undrawn.figures = {{"s", false}};
  // One more than the limit, so an off-by-one in either the limit or the count would show.
  FakeProgram undrawn_program(numbered(41, undrawn));
  EXPECT_EQ(undrawn_program.run(), 1);
  EXPECT_EQ(undrawn_program.lines_starting("  figure not drawn: ").size(), 40u);
  EXPECT_NE(undrawn_program.summary().find(" figures_not_drawn=41 "), std::string::npos);
}

// Mixes trees that typeset, fail, are null or are absent. These entries exist in the document but
// not in the index, so they take part in the formula check without adding to the solved count.
TEST(Selftest, FormulaCheck) {
  FakeProgram program({solves("k")});
  auto& caps = program.document.caps;
  for (int i = 0; i < 25; ++i) caps["bad" + std::to_string(10 + i)] = formula(false, qv::Json("bad"));
  caps["text_only"] = formula(true, std::nullopt, 3);
  // A null tree is expected to count as a formula shown as text, not as a failure. The fake
  // typeset would have accepted it, so it must be sorted out before that call.
  caps["null_math"] = formula(true, qv::Json(nullptr));
  // Of three conditions, the first has no tree, the second typesets and the third fails, which
  // supplies the single typeset condition and one of the 26 failures.
  caps["good"] = formula(false, qv::Json("tree"), 3, {std::nullopt, qv::Json("tree"), qv::Json("bad")});
  // Neither an equation nor a tree, so it is not counted as a formula; its condition still counts.
  caps["no_formula"] = formula(false, std::nullopt, 1);
  EXPECT_EQ(program.run(), 1);
  const auto failures = program.lines_starting("  formula not typeset: ");
  // The 26 failures are listed only up to a limit of 20.
  ASSERT_EQ(failures.size(), 20u);
  EXPECT_EQ(failures[0], "  formula not typeset: civil_engineering/bad10: not a node: bad at 21");
  // Formulas are 25 bad ones plus text_only, null_math and good, so 28; one typesets, which is 1 /
  // 28 = 3.57%, and 27 remain as text. Conditions are 3 + 3 + 1 = 7. Failures are the 25 bad
  // formulas and one bad condition.
  EXPECT_EQ(program.lines_starting("MATH "),
            std::vector<std::string>{"MATH formulas=28 typeset=1 (3.57%) shown_as_text=27 conditions=7 "
                                     "conditions_with_typeset_math=1 failed=26"});
  EXPECT_NE(program.summary().find("solved=1 "), std::string::npos);
  EXPECT_NE(program.summary().find("=> FAIL"), std::string::npos);

  // A failing condition alone is enough to fail the run. With no formulas the share must print as
  // 0.00% and not as a division by zero.
  FakeProgram condition({solves("k")});
  condition.document.caps["c"] = formula(false, std::nullopt, 1, {qv::Json("bad")});
  EXPECT_EQ(condition.run(), 1);
  EXPECT_EQ(condition.lines_starting("  formula not typeset: "),
            std::vector<std::string>{"  formula not typeset: civil_engineering/c (condition): not a node: bad at 15"});
  EXPECT_EQ(condition.lines_starting("MATH "),
            std::vector<std::string>{"MATH formulas=0 typeset=0 (0.00%) shown_as_text=0 conditions=1 "
                                     "conditions_with_typeset_math=0 failed=1"});
}

// Question results are reported but do not decide the verdict: both runs here return 0, the second
// with just one of six questions read correctly.
TEST(Selftest, AskCheck) {
  FakeProgram none({solves("k")});
  none.document.caps["k"] = formula(false, std::nullopt);
  EXPECT_EQ(none.run(), 0);
  EXPECT_EQ(none.lines_starting("ASK "), std::vector<std::string>{"ASK example_questions=0 read_as_own_capability=0 "
                                                                   "(0.0%) own_in_top6=0 (0.0%)"});

  FakeProgram program({solves("k")});
  // Only "own" is read as its own capability. "second" appears among its candidates with the right
  // model, so 2 of 6 are in the top six. "elsewhere" has the right key under another model and
  // does not count.
  const std::vector<std::pair<std::string, std::optional<SelftestReading>>> questions = {
      {"own", SelftestReading{"civil_engineering", "own", {{"civil_engineering", "x"}}}},
      {"second", SelftestReading{"civil_engineering", "x", {{"other_model", "second"}, {"civil_engineering", "second"}}}},
      {"elsewhere", SelftestReading{"other_model", "elsewhere", {{"other_model", "elsewhere"}}}},
      {"missed", std::nullopt},
      {"unread", std::nullopt},
      {"third", SelftestReading{"civil_engineering", "x", {}}},
  };
  for (const auto& [key, reading] : questions) {
    program.document.caps[key].question = "q " + key;
    // Both nullopt entries are left out of the map, so ask answers them with no reading; they
    // still count among the six questions.
    if (reading) program.readings["q " + key] = reading;
  }
  program.document.caps["no_question"] = formula(true, std::nullopt);
  EXPECT_EQ(program.run(), 0);
  EXPECT_EQ(program.lines_starting("ASK "), std::vector<std::string>{"ASK example_questions=6 read_as_own_capability=1 "
                                                                      "(16.7%) own_in_top6=2 (33.3%)"});
}

// A processor count of 0 gives two workers, and counts above eight are cut to eight. The summary
// reports that number even when there is a single capability to share.
TEST(Selftest, ThreadsFollowTheProcessorsUpToEight) {
  EXPECT_EQ(desktop::selftest_threads(0), 2u);
  EXPECT_EQ(desktop::selftest_threads(1), 1u);
  EXPECT_EQ(desktop::selftest_threads(8), 8u);
  EXPECT_EQ(desktop::selftest_threads(16), 8u);
  for (unsigned processors : {0u, 16u}) {
    FakeProgram program({solves("k")});
    program.processors = processors;
    EXPECT_EQ(program.run(), 0);
    const std::string threads = processors == 0 ? "2" : "8";
    EXPECT_NE(program.summary().find(" threads=" + threads + " => PASS"), std::string::npos) << program.summary();
    // One row for the one model, however many workers shared it.
    EXPECT_EQ(program.lines_starting("civil_engineering ").size(), 1u);
  }
}

// The first capability ends only after the last has begun, so the
// run finishes only when the workers share the one model; the report is the
// one a single worker gives.
TEST(Selftest, TheWorkersShareOneModelAndReportInItsOrder) {
  std::vector<FakeCap> caps;
  for (int i = 0; i < 40; ++i) {
    FakeCap cap = solves("k" + std::to_string(100 + i));
    // With no fake time, the reports of one worker and of eight can be compared as text; otherwise
    // the times could depend on how the work overlapped.
    cap.ms = 0;
    switch (i % 4) {
      case 0:
        // The second figure is drawn for i = 0, 8, 16 and so on, and missing for i = 4, 12, 20,
        // which puts undrawn figures into the comparison.
        cap.figures = {{"a", true}, {"b", i % 8 == 0}};
        break;
      case 1:
        cap.does = FakeCap::Does::Answer;
        cap.code = "NEEDS_INPUT";
        cap.message = "Give " + std::to_string(i) + ".";
        break;
      case 2:
        cap.does = FakeCap::Does::Crash;
        break;
      default:
        cap.does = FakeCap::Does::Missing;
        cap.explained = false;
    }
    caps.push_back(cap);
  }
  FakeProgram alone(caps);
  // Set after the copy for the single worker was made. One worker would reach the last capability
  // only after the first had ended, so it would wait until the time limit.
  caps.front().waits_for = caps.back().key;
  FakeProgram shared(caps);
  shared.processors = 8;

  EXPECT_EQ(alone.run(), 1);
  EXPECT_EQ(shared.run(), 1);
  EXPECT_FALSE(shared.waited_in_vain);
  std::string report = alone.out.str();
  // Thread count is the one expected difference between the reports; 11 is the length of the text
  // replaced, both spaces included.
  report.replace(report.find(" threads=1 "), 11, " threads=8 ");
  EXPECT_EQ(shared.out.str(), report);
  EXPECT_EQ(shared.lines_starting("  crashed: ").size(), 10u);
  // The order is the model's, not that of completion: k101 needs input and comes first, k102
  // crashes and is listed elsewhere, and k103 is second.
  EXPECT_EQ(shared.lines_starting("  not answered: ")[1], "  not answered: civil_engineering/k103: not in the model's data");
}

// The worked questions and the formulas are checked on the caller's thread
// while the workers compute: the only capability ends its computation only
// after the formula check has begun, and the report is the usual one.
TEST(Selftest, TheCallerChecksQuestionsAndFormulasWhileTheWorkersRun) {
  FakeCap waits = solves("k");
  waits.waits_for = "typeset";
  FakeProgram program({waits});
  program.document.caps["k"] = formula(true, qv::Json("x"));
  program.document.caps["k"].question = "q k";
  program.readings["q k"] = SelftestReading{"civil_engineering", "k", {}};
  EXPECT_EQ(program.run(), 0);
  // If the formula check began only after the workers had ended, the computation would run into
  // its time limit and set this flag.
  EXPECT_FALSE(program.waited_in_vain);
  EXPECT_EQ(program.lines_starting("ASK "), std::vector<std::string>{"ASK example_questions=1 read_as_own_capability=1 "
                                                                      "(100.0%) own_in_top6=1 (100.0%)"});
  EXPECT_EQ(program.lines_starting("MATH "),
            std::vector<std::string>{"MATH formulas=1 typeset=1 (100.00%) shown_as_text=0 conditions=0 "
                                     "conditions_with_typeset_math=0 failed=0"});
}

// Verbose mode depends on the variable being set, not on its value. A run without problems then
// writes just the start line.
TEST(Selftest, AnEmptyVerboseValueCounts) {
  FakeProgram program({solves("k")});
  program.verbose = "";
  EXPECT_EQ(program.run(), 0);
  EXPECT_EQ(program.err.str(), "start civil_engineering\n");
}

// A failure outside every capability's own work ends the whole run after
// the workers, reported only in verbose mode.
TEST(SelftestDeathTest, AFailureOutsideACapabilityEndsTheRun) {
  // The threadsafe style runs the test program afresh for the death test instead of continuing
  // from a plain fork, which matters because the run starts threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (bool verbose : {false, true}) {
    FakeProgram program({solves("k")});
    program.index_throws = true;
    if (verbose) program.verbose = "1";
    // The pattern is matched against the real stderr of the dying process, not the captured err
    // stream. Verbose mode must show the text that the runtime prints for an uncaught exception;
    // otherwise nothing at all may be written.
    EXPECT_DEATH(program.run(), verbose ? "what\\(\\): +the index is unreadable" : "^$");
  }
}

}  // namespace
