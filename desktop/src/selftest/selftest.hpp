#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "capability_form.hpp"
#include "compute.hpp"
#include "figure_render.hpp"
#include "math_tree.hpp"
#include "model_document.hpp"
#include "model_index.hpp"

namespace desktop {

// The models the self-test runs, by id.
inline constexpr std::string_view SELFTEST_MODELS[] = {"civil_engineering"};
inline constexpr std::size_t SELFTEST_MODEL_COUNT = std::size(SELFTEST_MODELS);
inline constexpr std::size_t SELFTEST_MAX_THREADS = 8;

// A worked question read as one capability: the one read and the others the
// reader offered, each (model id, key).
struct SelftestReading {
  std::string model_id;
  std::string key;
  std::vector<std::pair<std::string, std::string>> alternatives;
};

// Everything the self-test asks of the program, so a test can lend it fakes.
// The workers call form, compute, figures, clock and err from their threads,
// several capabilities at once; every other service runs on the caller's
// thread, document, ask and typeset while the workers run.
struct SelftestServices {
  std::string title;
  // The index record with this model id: its topics' [key, name, kind] triples.
  std::function<const IndexModel*(std::string_view model_id)> index_model;
  std::function<const ModelDocument*(std::string_view model_id)> document;
  std::function<std::optional<CapabilityForm>(std::string_view key)> form;
  std::function<std::pair<ComputeOutcome, std::string>(std::string_view model_id, const CapabilityForm& form)>
      compute;
  // The figures of a figure request, light, at scale 1.
  std::function<std::vector<RenderedFigure>(std::string_view request)> figures;
  // None when the question is not read as a capability.
  std::function<std::optional<SelftestReading>(std::string_view question)> ask;
  // The error text of a tree that does not typeset at this size, else none.
  std::function<std::optional<std::string>(const MathNode& tree, float size)> typeset;
  std::function<std::chrono::steady_clock::time_point()> clock;
  // What the system reports; 0 when it reports nothing.
  std::function<unsigned()> processor_count;
  std::function<std::optional<std::string>(const char* name)> environment;
  std::ostream* out = nullptr;
  std::ostream* err = nullptr;
};

// What one model's run found.
struct SelftestRecord {
  std::vector<std::string> not_answered;
  std::vector<std::string> crashed;
  std::vector<std::string> figure_not_drawn;
  double slowest_ms = 0;
  std::string slowest;
  std::uint64_t capabilities = 0;
  std::uint64_t solved = 0;
  std::uint64_t figures = 0;
  std::uint64_t capabilities_with_figures = 0;
  std::uint64_t explained = 0;
  double ms = 0;
};

// One capability of the run and, once a worker has run it, what it came to.
struct SelftestItem {
  std::size_t model = 0;  // its place in SELFTEST_MODELS
  std::string key;
  bool first_of_model = false;
  // Written only by the worker that takes the item, read after the workers end.
  SelftestRecord record;
  std::chrono::steady_clock::time_point start;
  std::chrono::steady_clock::time_point end;
};

// Lent by the run to every worker for the life of the threads. The
// capabilities of every model are shared out one at a time, so the items of
// one model run in parallel; their records are added up in item order after.
struct SelftestShared {
  std::vector<SelftestItem> items;  // fixed before the workers start
  std::atomic<std::size_t> next{0};
  bool verbose = false;
  std::mutex err_lock;
};

// Runs items until none is left.
void selftest_worker(const SelftestServices& services, SelftestShared& shared);

// Number of worker threads for what the system reports.
unsigned selftest_threads(unsigned processors);

// The whole run on these services: report on services.out, exit code 0 for
// PASS and 1 for FAIL. A crash outside a capability's own work ends the
// process once every worker has ended.
int run_selftest(const SelftestServices& services);

// The run on the program's own services.
int run_selftest();

}  // namespace desktop
