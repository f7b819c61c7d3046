#include "qv/base/json.hpp"
#include "qv/base/number_text.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

qv::Json sample_record(int i) {
  qv::Json record = qv::Json::object();
  record.set("name", "capability_" + std::to_string(i));
  record.set("display", "Discharge \xC3\xA9 \"line\" " + std::to_string(i) + "\n");
  record.set("count", qv::Json::integer(i));
  record.set("value", qv::Json::number(std::to_string(i) + ".25e-3"));
  qv::Json list = qv::Json::array();
  for (int j = 0; j < 8; ++j) list.push_back(qv::Json::number(qv::float_repr(j * 1.5)));
  record.set("list", std::move(list));
  qv::Json flags = qv::Json::array();
  flags.push_back(true);
  flags.push_back(nullptr);
  record.set("flags", std::move(flags));
  return record;
}

// About 1 MB shaped like the model data: records with names, texts holding
// escapes and non-ASCII, numbers of several forms and nested lists.
const std::string& sample_document() {
  static const std::string text = [] {
    std::string out = "[";
    for (int i = 0; out.size() < (1u << 20); ++i) {
      if (i > 0) out += ',';
      qv::json_write(sample_record(i), out);
    }
    return out + "]";
  }();
  return text;
}

void BM_JsonRead(benchmark::State& state) {
  const std::string& text = sample_document();
  for (auto _ : state) {
    auto value = qv::json_read(text);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonRead);

void BM_JsonWrite(benchmark::State& state) {
  const std::string& text = sample_document();
  const qv::Json value = *qv::json_read(text);
  for (auto _ : state) {
    std::string out = qv::json_write(value);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonWrite);

// A request as solve_json reads it: a small document into the thread's
// spare storage.
void BM_JsonReadSmallDocument(benchmark::State& state) {
  const std::string text = R"({"key": "rectangular_weir_discharge", "inputs": {"Cd": 0.62, "b": "2 m", "H": "0.35 m"}})";
  for (auto _ : state) {
    qv::SpareJsonDocument document;
    auto error = qv::json_read_document_into(*document, text);
    benchmark::DoNotOptimize(error);
    benchmark::DoNotOptimize(document->root());
  }
}
BENCHMARK(BM_JsonReadSmallDocument);

// The list inputs of a request made into Json values, as a solve reads them.
void BM_JsonViewListsToJson(benchmark::State& state) {
  const std::string text =
      R"({"key": "parallel_pipes_hazen_williams", "inputs": {"Q": "0.3 m^3/s", "L": [800, 1200], "D": [300, 400], )"
      R"("C": [120, 110]}})";
  auto document = qv::json_read_document(text);
  const qv::JsonView& inputs = *document->root().find("inputs");
  for (auto _ : state) {
    for (const qv::JsonView& value : inputs.items()) {
      if (value.is_array()) benchmark::DoNotOptimize(value.to_json());
    }
  }
}
BENCHMARK(BM_JsonViewListsToJson);

// Short keys and texts, as a solution has them, and a few longer ones.
void BM_JsonWriteStrings(benchmark::State& state) {
  const std::string texts[] = {"outcome", "SOLVED", "m^3/s", "flows", "Q", "head_loss",
                               "discharge over a rectangular sharp-crested weir (m^3/s)", "iterations", ""};
  std::string out;
  for (auto _ : state) {
    out.clear();
    qv::JsonWriter writer(out);
    for (const std::string& text : texts) writer.string(text);
    writer.finish();
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_JsonWriteStrings);

}  // namespace
