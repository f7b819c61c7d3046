/*
 * Runs every listed capability's worked example on a few threads, checks questions and formulas
 * meanwhile, and prints a report whose verdict becomes the exit code. run_selftest lists the
 * items, then the workers draw them from one atomic counter and each writes only the record of the
 * item it drew. The calling thread reads the model documents for its own checks during that time.
 * Records are added up per model and then in total only after every worker is joined, which is why
 * they need no lock.
 */
#include "selftest.hpp"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <ostream>
#include <stdexcept>

#include "qv/base/number_text.hpp"
#include "qv/base/thread.hpp"

namespace desktop {

namespace {

// The two list limits shorten only the printed lines; the counts in the report come from the full
// lists.
constexpr std::size_t LISTED_PROBLEMS = 40;
constexpr std::size_t LISTED_FORMULA_FAILURES = 20;
constexpr float FORMULA_SIZE = 21.0f;
constexpr float CONDITION_SIZE = 15.5f;

using Instant = std::chrono::steady_clock::time_point;

double ms_between(Instant start, Instant end) {
  return std::chrono::duration<double, std::milli>(end - start).count();
}

// Pads behind the text, counting bytes. A longer text is not cut and pushes the rest of its row to
// the right.
std::string left(std::string_view text, std::size_t width) {
  std::string out(text);
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

// Pads in front, so 42 at width 5 gets three blanks before it; longer text stays whole.
std::string right(std::string_view text, std::size_t width) {
  std::string out;
  if (text.size() < width) out.assign(width - text.size(), ' ');
  out.append(text);
  return out;
}

std::string right(std::uint64_t count, std::size_t width) { return right(std::to_string(count), width); }

std::string fixed(double value, int decimals) { return qv::fixed_digits(value, decimals); }

// A total of 0 is divided as 1, so 0 of 0 gives 0 rather than a NaN; 3 of 4 gives 75.
std::string percent(std::uint64_t count, std::uint64_t of, int decimals) {
  return fixed(static_cast<double>(count) * 100.0 / static_cast<double>(of == 0 ? 1 : of), decimals);
}

// One line on the error stream; workers write whole lines under the lock.
void write_error(const SelftestServices& services, SelftestShared& shared, const std::string& line) {
  std::lock_guard<std::mutex> lock(shared.err_lock);
  *services.err << line << '\n';
}

// One capability's worked example with its figures, into the item's record.
void run_capability(const SelftestServices& services, SelftestShared& shared, SelftestItem& item) {
  const std::string_view model_id = SELFTEST_MODELS[item.model];
  SelftestRecord& record = item.record;
  // Counted before the work starts, so a crash or a missing form still raises this count but not
  // solved, and the run then fails.
  ++record.capabilities;
  const std::string label = std::string(model_id) + "/" + item.key;
  item.start = services.clock();

  bool in_data = true;
  bool crashed = false;
  // Stays empty when the form is missing or the work throws before an outcome is stored; the early
  // returns below keep it from being read in those cases.
  std::optional<ComputeOutcome> outcome;
  std::vector<RenderedFigure> figures;
  try {
    std::optional<CapabilityForm> form = services.form(item.key);
    if (!form) {
      in_data = false;
    } else {
      auto computed = services.compute(model_id, *form);
      outcome = std::move(computed.first);
      // The second half of the computed pair is the figure request, and it is rendered only for an
      // answered capability.
      if (outcome->answered) figures = services.figures(computed.second);
    }
  } catch (const std::exception& e) {
    // A failure stays with this capability, and the worker goes on to the next item. An exception
    // while rendering counts as a crash too, even though the outcome was already answered.
    crashed = true;
    if (shared.verbose) write_error(services, shared, label + ": " + e.what());
  } catch (...) {
    crashed = true;
    if (shared.verbose) write_error(services, shared, label + ": an exception of unknown type");
  }

  // Taken after the handlers, so a crashed item has a time as well and model_records can use its
  // span.
  item.end = services.clock();
  // With one capability in the record its own time is the slowest; add_record later keeps the
  // largest.
  record.slowest_ms = ms_between(item.start, item.end);
  record.slowest = label;

  if (crashed) {
    record.crashed.push_back(label);
    return;
  }
  if (!in_data) {
    record.not_answered.push_back(label + ": not in the model's data");
    return;
  }
  if (outcome->answered) {
    ++record.solved;
    if (outcome->explanation) ++record.explained;
  } else {
    record.not_answered.push_back(label + ": " + outcome->code + " " + outcome->message);
  }
  if (!figures.empty()) ++record.capabilities_with_figures;
  for (const RenderedFigure& figure : figures) {
    ++record.figures;
    // A figure without an image still counts in figures; its label, such as model/key#slug, is
    // what makes the run fail.
    if (!figure.image) record.figure_not_drawn.push_back(label + "#" + figure.slug);
  }
}

// Adds a later record to the sums and lists of an earlier one; of two equal
// times the earlier stays the slowest.
void add_record(SelftestRecord& into, const SelftestRecord& from) {
  // The ms field is left out on purpose of this sum: items overlap in time, so model_records works
  // it out from their start and end.
  into.capabilities += from.capabilities;
  into.solved += from.solved;
  into.figures += from.figures;
  into.capabilities_with_figures += from.capabilities_with_figures;
  into.explained += from.explained;
  into.not_answered.insert(into.not_answered.end(), from.not_answered.begin(), from.not_answered.end());
  into.crashed.insert(into.crashed.end(), from.crashed.begin(), from.crashed.end());
  into.figure_not_drawn.insert(into.figure_not_drawn.end(), from.figure_not_drawn.begin(),
                               from.figure_not_drawn.end());
  // Strictly greater, so with times 12, 30, 30 the second item keeps its name in the report.
  if (from.slowest_ms > into.slowest_ms) {
    into.slowest_ms = from.slowest_ms;
    into.slowest = from.slowest;
  }
}

// Every capability of every model in index order. A model without
// capabilities has no item to announce it, so it is announced here.
std::vector<SelftestItem> selftest_items(const SelftestServices& services, bool verbose) {
  std::vector<SelftestItem> items;
  for (std::size_t i = 0; i < SELFTEST_MODEL_COUNT; ++i) {
    // The list's length before this model. It equals the current length only while the model has
    // added nothing, which marks its first item below and, after the loops, a model with none.
    const std::size_t first = items.size();
    if (const IndexModel* model = services.index_model(SELFTEST_MODELS[i])) {
      for (const IndexTopic& topic : model->topics) {
        for (const IndexCapability& cap : topic.caps) items.push_back({i, cap.key, items.size() == first, {}, {}, {}});
      }
    }
    // Written without the error lock because no worker is running yet.
    if (items.size() == first && verbose) *services.err << "start " << SELFTEST_MODELS[i] << '\n';
  }
  return items;
}

// One record per model: its items added up in order; its time runs from the
// start of its first item to the end of its last, whichever workers ran them.
std::vector<SelftestRecord> model_records(const std::vector<SelftestItem>& items) {
  std::vector<SelftestRecord> records(SELFTEST_MODEL_COUNT);
  std::vector<std::optional<std::pair<Instant, Instant>>> spans(SELFTEST_MODEL_COUNT);
  for (const SelftestItem& item : items) {
    add_record(records[item.model], item.record);
    auto& span = spans[item.model];
    // The first item opens the span and later ones widen it: items at 0 to 50 ms and 30 to 120 ms
    // give 120 ms, not the 140 of their sum. A model without items keeps 0.
    if (!span) span.emplace(item.start, item.end);
    span->first = std::min(span->first, item.start);
    span->second = std::max(span->second, item.end);
  }
  for (std::size_t i = 0; i < SELFTEST_MODEL_COUNT; ++i) {
    if (spans[i]) records[i].ms = ms_between(spans[i]->first, spans[i]->second);
  }
  return records;
}

// Replaces the default handler when the run is not verbose, so the process aborts without that
// handler's message.
[[noreturn]] void quiet_terminate() { std::abort(); }

// Ends the process through std::terminate with the failure as the exception
// in flight, so the handler in place decides whether it is reported.
[[noreturn]] void end_run(std::exception_ptr failure) noexcept { std::rethrow_exception(failure); }

// The capability keys of a document in byte order, so the report reads the
// same on every run.
std::vector<const std::pair<const std::string, CapData>*> caps_in_order(const ModelDocument& document) {
  // Points into the document's own entries instead of copying them, so the document must outlive
  // the list and stay unchanged while it is used.
  std::vector<const std::pair<const std::string, CapData>*> caps;
  caps.reserve(document.caps.size());
  for (const auto& entry : document.caps) caps.push_back(&entry);
  std::sort(caps.begin(), caps.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  return caps;
}

using CheckedDocuments = std::vector<std::pair<std::string_view, const ModelDocument*>>;

// The documents of the models of the index that the program runs.
CheckedDocuments checked_documents(const SelftestServices& services) {
  CheckedDocuments documents;
  for (std::string_view model_id : SELFTEST_MODELS) {
    // A model missing from the index, or without a document, is skipped and adds nothing to the
    // question and formula counts.
    if (services.index_model(model_id) == nullptr) continue;
    if (const ModelDocument* document = services.document(model_id)) documents.emplace_back(model_id, document);
  }
  return documents;
}

// How the worked questions were read.
struct QuestionCheck {
  std::uint64_t questions = 0;
  std::uint64_t read_as_own = 0;
  std::uint64_t own_in_top6 = 0;
};

// Calls f(model id, key, capability) for every capability of the documents.
template <typename F>
void for_each_capability(const CheckedDocuments& documents, F f) {
  for (const auto& [model_id, document] : documents) {
    for (const auto* entry : caps_in_order(*document)) f(model_id, entry->first, entry->second);
  }
}

// Asks each worked question and looks for the capability it came from. A capability without a
// question is not counted; a question that is not read raises only the total.
QuestionCheck check_questions(const SelftestServices& services, const CheckedDocuments& documents) {
  QuestionCheck check;
  for_each_capability(documents, [&](std::string_view model_id, const std::string& key, const CapData& cap) {
    if (cap.question.empty()) return;
    ++check.questions;
    const std::optional<SelftestReading> reading = services.ask(cap.question);
    if (!reading) return;
    if (reading->model_id == model_id && reading->key == key) {
      // A direct match raises both counts, so own_in_top6 is never below read_as_own. Of 10
      // questions, 7 read directly and 2 found among the alternatives give 70% and 90%.
      ++check.read_as_own;
      ++check.own_in_top6;
    } else if (std::any_of(reading->alternatives.begin(), reading->alternatives.end(), [&](const auto& other) {
                 return other.first == model_id && other.second == key;
               })) {
      ++check.own_in_top6;
    }
  });
  return check;
}

// How the formulas and the conditions' math typeset.
struct FormulaCheck {
  std::uint64_t formulas = 0;
  std::uint64_t typeset = 0;
  std::uint64_t conditions = 0;
  std::uint64_t conditions_typeset = 0;
  std::vector<std::string> failures;
};

FormulaCheck check_formulas(const SelftestServices& services, const CheckedDocuments& documents) {
  FormulaCheck check;
  for_each_capability(documents, [&](std::string_view model_id, const std::string& key, const CapData& cap) {
    const bool has_math = cap.math && !cap.math->is_null();
    // A formula counts if it has text or a math tree, but only a tree can be typeset. Typeset
    // therefore never exceeds formulas, and the unsigned subtraction in the report cannot wrap.
    if (!cap.eq.empty() || has_math) ++check.formulas;
    if (has_math) {
      // The service returns an error text on failure and nothing on success, so a value here means
      // the tree did not typeset.
      if (auto error = services.typeset(*cap.math, FORMULA_SIZE)) {
        check.failures.push_back(std::string(model_id) + "/" + key + ": " + *error);
      } else {
        ++check.typeset;
      }
    }
    // Counts all conditions, with or without math. Those without a tree are skipped below and are
    // neither typeset nor failed.
    check.conditions += cap.conditions.size();
    for (const std::optional<qv::Json>& tree : cap.cond_math) {
      if (!tree || tree->is_null()) continue;
      if (auto error = services.typeset(*tree, CONDITION_SIZE)) {
        // Shares the list with the formulas, so a failed condition alone is enough to fail the
        // run.
        check.failures.push_back(std::string(model_id) + "/" + key + " (condition): " + *error);
      } else {
        ++check.conditions_typeset;
      }
    }
  });
  return check;
}

}  // namespace

void selftest_worker(const SelftestServices& services, SelftestShared& shared) {
  // Each fetch_add gives an index to one worker only. With 3 items and 2 workers the counter hands
  // out 0 to 4, and the values 3 and 4 end the two loops.
  for (std::size_t i = shared.next.fetch_add(1); i < shared.items.size(); i = shared.next.fetch_add(1)) {
    SelftestItem& item = shared.items[i];
    if (shared.verbose && item.first_of_model) {
      write_error(services, shared, "start " + std::string(SELFTEST_MODELS[item.model]));
    }
    run_capability(services, shared, item);
  }
}

// Gives at least one worker: 0 reported processors become 2, 1 stays 1, and 16 are held to 8.
unsigned selftest_threads(unsigned processors) {
  if (processors == 0) return 2;
  return std::min<unsigned>(processors, SELFTEST_MAX_THREADS);
}

int run_selftest(const SelftestServices& services) {
  const Instant start = services.clock();
  std::ostream& out = *services.out;
  // Flushed so that the heading shows before the long computation starts.
  out << services.title << " 1.2.0 self-test: " << SELFTEST_MODEL_COUNT << " models\n" << std::flush;

  const bool verbose = services.environment("QUELTA_SELFTEST_VERBOSE").has_value();
  // Verbose runs keep the handler in place, so a fatal failure is reported its way. Otherwise the
  // old handler is kept here and put back once the workers have ended without failure.
  std::terminate_handler previous = verbose ? nullptr : std::set_terminate(quiet_terminate);
  const unsigned threads = selftest_threads(services.processor_count());

  SelftestShared shared;
  shared.verbose = verbose;
  QuestionCheck questions;
  FormulaCheck formulas;
  {
    std::exception_ptr failure;
    try {
      shared.items = selftest_items(services, verbose);
    } catch (...) {
      // Kept rather than thrown, so the start loop and the caller's checks are skipped and the
      // failure ends the run at the single exit below.
      failure = std::current_exception();
    }
    // One slot per worker, sized before any thread starts. Each thread writes only its own slot
    // and the slots are read after the joins, so no lock is needed.
    std::vector<std::exception_ptr> escaped(threads);
    std::vector<qv::StackThread> workers;
    // Room for all handles up front, so push_back does not have to allocate while threads are
    // running.
    workers.reserve(threads);
    for (unsigned t = 0; t < threads && !failure; ++t) {
      // The slot number is captured by value because t changes as the loop goes on; what is
      // captured by reference lives until after the joins.
      std::optional<qv::StackThread> worker = qv::start_thread(qv::WORKER_STACK_BYTES, [&services, &shared, &escaped, t] {
        try {
          selftest_worker(services, shared);
        } catch (...) {
          escaped[t] = std::current_exception();
        }
      });
      // No further threads are started, but those already running finish the items before the run
      // ends with this failure.
      if (!worker) {
        failure = std::make_exception_ptr(std::runtime_error("a self-test thread starts: the system gives no thread"));
        break;
      }
      workers.push_back(std::move(*worker));
    }
    // The caller's own checks run while the workers compute, on its thread.
    std::exception_ptr own_failure;
    if (!failure) {
      try {
        const auto documents = checked_documents(services);
        questions = check_questions(services, documents);
        formulas = check_formulas(services, documents);
      } catch (...) {
        own_failure = std::current_exception();
      }
    }
    // Must come before anything below: the workers still write to the items and to their slots
    // until they are joined.
    for (qv::StackThread& worker : workers) worker.join();
    // When several things fail, one is reported: a failure in setting up comes first, then the
    // lowest-numbered worker's, then that of the caller's own checks.
    for (const std::exception_ptr& thrown : escaped) {
      if (thrown && !failure) failure = thrown;
    }
    if (!failure) failure = own_failure;
    if (failure) end_run(failure);
  }
  if (!verbose) std::set_terminate(previous);

  const std::vector<SelftestRecord> records = model_records(shared.items);

  out << left("model", 26) << ' ' << right("caps", 5) << ' ' << right("solved", 7) << ' ' << right("figures", 8)
      << ' ' << right("explain", 8) << ' ' << right("ms", 9) << '\n';
  SelftestRecord totals;
  for (std::size_t index = 0; index < records.size(); ++index) {
    const SelftestRecord& record = records[index];
    out << left(SELFTEST_MODELS[index], 26) << ' ' << right(record.capabilities, 5) << ' '
        << right(record.solved, 7) << ' ' << right(record.figures, 8) << ' ' << right(record.explained, 8) << ' '
        << right(fixed(record.ms, 0), 9) << '\n';
    // The totals' ms stays 0 because add_record does not sum it; the summary shows the clock time
    // of the whole run instead.
    add_record(totals, record);
  }

  for (std::size_t i = 0; i < totals.not_answered.size() && i < LISTED_PROBLEMS; ++i) {
    out << "  not answered: " << totals.not_answered[i] << '\n';
  }
  // Crashes are all listed, unlike the two lists around them, which stop at the limit.
  for (const std::string& label : totals.crashed) out << "  crashed: " << label << '\n';
  for (std::size_t i = 0; i < totals.figure_not_drawn.size() && i < LISTED_PROBLEMS; ++i) {
    out << "  figure not drawn: " << totals.figure_not_drawn[i] << '\n';
  }

  out << "ASK example_questions=" << questions.questions << " read_as_own_capability=" << questions.read_as_own
      << " (" << percent(questions.read_as_own, questions.questions, 1) << "%) own_in_top6=" << questions.own_in_top6
      << " (" << percent(questions.own_in_top6, questions.questions, 1) << "%)\n";

  for (std::size_t i = 0; i < formulas.failures.size() && i < LISTED_FORMULA_FAILURES; ++i) {
    out << "  formula not typeset: " << formulas.failures[i] << '\n';
  }
  // The shown_as_text count covers formulas with text only and those whose tree failed: 50
  // formulas with 45 typeset give 90% and 5. The failed count also includes conditions.
  out << "MATH formulas=" << formulas.formulas << " typeset=" << formulas.typeset << " ("
      << percent(formulas.typeset, formulas.formulas, 2) << "%) shown_as_text=" << formulas.formulas - formulas.typeset
      << " conditions=" << formulas.conditions << " conditions_with_typeset_math=" << formulas.conditions_typeset
      << " failed=" << formulas.failures.size() << '\n';

  // Any unsolved capability, crash, undrawn figure or typesetting failure fails the run. The
  // question results and the explained count are only reported.
  const bool pass = totals.solved == totals.capabilities && totals.crashed.empty() &&
                    totals.figure_not_drawn.empty() && formulas.failures.empty();
  const double total_s = std::chrono::duration<double>(services.clock() - start).count();
  out << "SUMMARY models=" << SELFTEST_MODEL_COUNT << " capabilities=" << totals.capabilities
      << " solved=" << totals.solved << " not_answered=" << totals.not_answered.size()
      << " crashed=" << totals.crashed.size() << " figures=" << totals.figures << " (capabilities with figures "
      << totals.capabilities_with_figures << ") figures_not_drawn=" << totals.figure_not_drawn.size()
      << " explained=" << totals.explained << " slowest=" << fixed(totals.slowest_ms, 0) << "ms ("
      << totals.slowest << ") total=" << fixed(total_s, 1) << "s threads=" << threads << " => "
      << (pass ? "PASS" : "FAIL") << '\n'
      << std::flush;
  return pass ? 0 : 1;
}

}  // namespace desktop
