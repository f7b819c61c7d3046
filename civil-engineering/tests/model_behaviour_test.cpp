// Every structured example and every worked form of the model data (with
// its check questions), solved through solve_json, against a committed
// table of (outcome, message, values, work count). The work count is the
// number of counted runtime operations, so a faster path that skips or adds
// one shows here even when the values agree.
//
// The table replays its own requests: a record added later is not in it and
// changes nothing. To write the table afresh (only when a result is meant to
// change), run the test with QV_WRITE_BEHAVIOUR_TABLE=<file> and move the
// file over model_behaviour_table.inc.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "civil/model_data.hpp"
#include "civil/model_instance.hpp"
#include "qv/base/json.hpp"
#include "qv/runtime/work_limit.hpp"
#include "qv/solver/solve_json.hpp"

namespace {

using qv::Json;

constexpr std::string_view TABLE =
#include "model_behaviour_table.inc"
    ;

struct Row {
  std::string request;
  std::uint64_t work = 0;
  std::string answer;
};

// Outcome, message and values of a solve_json answer, as compact JSON.
std::string essentials(const std::string& answer_text) {
  auto parsed = qv::json_read(answer_text);
  if (!parsed.ok()) return "unreadable answer: " + answer_text;
  Json out = Json::object();
  for (const char* field : {"outcome", "message", "values"}) {
    if (const Json* member = parsed.value().find(field)) out.set(field, *member);
  }
  return qv::json_write(out);
}

Row solve_row(const std::string& request) {
  const qv::Model& model = civil::shared_model();
  const std::uint64_t before = qv::work_counter_read();
  const std::string answer = qv::solve_json(model, request);
  return {request, qv::work_counter_read() - before, essentials(answer)};
}

// solve('key', name=value, ...) as a solve request: quoted texts become JSON
// strings, numbers and lists stay as written.
std::string example_request(std::string_view example) {
  std::string json;
  bool in_text = false;
  int depth = 0;
  std::string_view body = example.substr(example.find('(') + 1);
  body = body.substr(0, body.rfind(')'));
  const std::size_t first_comma = body.find(',');
  json = "{\"key\": \"" + std::string(body.substr(1, first_comma - 2)) + "\", \"inputs\": {";
  body = first_comma == std::string_view::npos ? std::string_view() : body.substr(first_comma + 1);
  bool at_name = true;
  bool name_open = false;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (in_text) {
      json += c == '\'' ? '"' : c;
      in_text = c != '\'';
    } else if (c == '\'') {
      json += '"';
      in_text = true;
    } else if (c == '[') {
      ++depth;
      json += c;
    } else if (c == ']') {
      --depth;
      json += c;
    } else if (c == ',' && depth == 0) {
      json += ", ";
      at_name = true;
    } else if (c == '=' && at_name) {
      json += "\": ";
      at_name = false;
      name_open = false;
    } else if (c == ' ' && at_name) {
      continue;
    } else {
      if (at_name && !name_open) json += '"';
      name_open = at_name;
      json += c;
    }
  }
  return json + "}}";
}

std::string form_request(const Json& key, const Json& inputs) {
  Json request = Json::object();
  request.set("key", key);
  request.set("inputs", inputs);
  return qv::json_write(request);
}

// The requests of the model in its current data: the structured examples,
// then every worked form and its checks.
std::vector<std::string> model_requests() {
  auto document = qv::json_read(civil::model_data_json());
  EXPECT_TRUE(document.ok());
  std::vector<std::string> requests;
  for (const Json& record : document.value().find("procedures")->items()) {
    requests.push_back(example_request(record.find("structured_example")->as_string()));
  }
  for (const Json& form : document.value().find("forms")->items()) {
    // Forms of a question alone (no key and inputs) are the question reader's.
    const Json* key = form.find("key");
    if (key == nullptr || form.find("inputs") == nullptr) continue;
    const Json& inputs = *form.find("inputs");
    requests.push_back(form_request(*key, inputs));
    // Each number of the form negated and zeroed: the checks' error texts.
    for (std::size_t i = 0; i < inputs.members().size(); ++i) {
      if (!inputs.members()[i].second.is_number()) continue;
      const std::string& text = inputs.members()[i].second.number_text();
      for (const std::string& changed : {text[0] == '-' ? text.substr(1) : "-" + text, std::string("0")}) {
        Json variant = inputs;
        variant.members()[i].second = Json::number(changed);
        requests.push_back(form_request(*key, variant));
      }
    }
    if (const Json* checks = form.find("checks")) {
      for (const Json& check : checks->items()) requests.push_back(form_request(*key, *check.find("inputs")));
    }
  }
  return requests;
}

std::vector<Row> table_rows() {
  std::vector<Row> rows;
  std::string_view rest = TABLE;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.empty()) continue;
    const std::size_t tab1 = line.find('\t');
    const std::size_t tab2 = line.find('\t', tab1 + 1);
    rows.push_back({std::string(line.substr(0, tab1)),
                    std::stoull(std::string(line.substr(tab1 + 1, tab2 - tab1 - 1))),
                    std::string(line.substr(tab2 + 1))});
  }
  return rows;
}

TEST(ModelBehaviour, EveryExampleAndFormAnswersAsRecorded) {
  civil::ensure_model_loaded();
  if (const char* path = std::getenv("QV_WRITE_BEHAVIOUR_TABLE")) {
    std::ofstream out(path);
    out << "R\"qvtable(\n";
    for (const std::string& request : model_requests()) {
      const Row row = solve_row(request);
      out << row.request << '\t' << row.work << '\t' << row.answer << '\n';
    }
    out << ")qvtable\"\n";
  }
  const std::vector<Row> rows = table_rows();
  ASSERT_GT(rows.size(), 100u);
  for (const Row& expected : rows) {
    const Row actual = solve_row(expected.request);
    EXPECT_EQ(actual.answer, expected.answer) << expected.request;
    EXPECT_EQ(actual.work, expected.work) << expected.request;
  }
}

// A second solve of the same request counts the same work: no cache or
// first-call path shows in the count.
TEST(ModelBehaviour, WorkCountRepeats) {
  for (const std::string& request : model_requests()) {
    const Row first = solve_row(request);
    const Row second = solve_row(request);
    EXPECT_EQ(first.work, second.work) << request;
    EXPECT_EQ(first.answer, second.answer) << request;
  }
}

}  // namespace
