// Writes the seed corpora of the fuzz targets from the model data, so that no
// corpus lives in the repository:
//   fuzz_seeds <model_data.json> <qv_py_check.cmake> <output folder>
// gives <output>/<target>/<n> for every target.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "qv/base/json.hpp"
#include "unit_texts.hpp"

namespace {

using qv::Json;
namespace fs = std::filesystem;

// Rebuilds one seed folder per fuzz target from the model data and the check lines of a CMake
// file. main parses the model before it creates any Corpus, so unusable data leaves the existing
// folders alone. The worked inputs of each form are matched to their procedure by key, given units
// by request_value, and written as requests for three targets; the other corpora take their texts
// more directly. Most lookups are dereferenced at once, so the model must hold the members they
// name.
std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Creating a Corpus deletes the folder of that name with all it holds, so seeds of an earlier run
// do not linger. Files are numbered from 0 in the order added.
class Corpus {
 public:
  Corpus(const fs::path& root, const char* name) : dir_(root / name) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void add(const std::string& bytes) {
    std::ofstream(dir_ / std::to_string(count_++), std::ios::binary) << bytes;
  }

 private:
  fs::path dir_;
  int count_ = 0;
};

// The pointer refers into the procedure and lives as long as the model. Null means the procedure
// has no such input, and request_value then passes the value on unchanged.
const Json* input_spec(const Json& procedure, const std::string& symbol) {
  for (const Json& in : procedure.find("inputs")->items())
    if (in.find("symbol")->as_string() == symbol) return &in;
  return nullptr;
}

// A worked input as a user writes it: a number of a kind with a unit, in
// that unit.
Json request_value(const Json& value, const Json* spec, const Json& kinds) {
  if (spec == nullptr || !value.is_number()) return value;
  const Json* kind = kinds.find(spec->find("kind")->as_string());
  // The unit "1" marks a plain number and adds no text. For a kind in m, the number 0.8 becomes
  // the text "0.8 m".
  if (kind == nullptr || kind->find("unit")->as_string() == "1") return value;
  return Json(value.number_text() + " " + kind->find("unit")->as_string());
}

// The pieces of a method text that read as formulas: "a = b; c" gives a, b, c.
std::vector<std::string> formula_pieces(const std::string& text) {
  std::vector<std::string> out;
  std::string piece;
  // The added semicolon closes the last piece, so nothing is left over after the loop.
  for (char c : text + ";") {
    if (c == ';' || c == '=' || c == ',') {
      // Pieces of spaces alone are dropped, but others keep their spaces. Commas split inside
      // parentheses too, so "max(a, b)" gives "max(a" and " b)".
      if (piece.find_first_not_of(' ') != std::string::npos) out.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: fuzz_seeds <model_data.json> <qv_py_check.cmake> <output folder>\n";
    return 2;
  }
  auto model = qv::json_read(read_file(argv[1]));
  if (!model.ok() || !model->is_object()) {
    std::cerr << "fuzz_seeds: " << argv[1] << " is not the model data\n";
    return 1;
  }
  const fs::path root(argv[3]);
  const Json& kinds = *model->find("kinds");
  const Json& procedures = *model->find("procedures");

  Corpus json(root, "json_reader");
  for (const Json& p : procedures.items()) json.add(qv::json_write(p));
  for (const Json& f : model->find("forms")->items()) json.add(qv::json_write(f));
  json.add(qv::json_write(kinds));

  Corpus ask(root, "ask");
  for (const Json& f : model->find("forms")->items()) {
    ask.add(f.find("q")->as_string());
    if (const Json* checks = f.find("checks"))
      for (const Json& check : checks->items()) ask.add(check.find("q")->as_string());
  }

  Corpus solve(root, "solve_json");
  Corpus structured(root, "solve_structured");
  Corpus figures(root, "figure_request");
  for (const Json& form : model->find("forms")->items()) {
    const Json* key = form.find("key");
    // A form without a key, or with one no procedure has, gives no request.
    if (key == nullptr) continue;
    const Json* procedure = nullptr;
    for (const Json& p : procedures.items())
      if (p.find("key")->as_string() == key->as_string()) procedure = &p;
    if (procedure == nullptr) continue;
    std::vector<const Json*> worked = {form.find("inputs")};
    if (const Json* checks = form.find("checks"))
      for (const Json& check : checks->items()) worked.push_back(check.find("inputs"));
    for (const Json* values : worked) {
      Json inputs = Json::object();
      for (const auto& [symbol, value] : values->members())
        inputs.set(symbol, request_value(value, input_spec(*procedure, symbol), kinds));
      Json request = Json::object();
      request.set("key", *key);
      request.set("inputs", std::move(inputs));
      const std::string text = qv::json_write(request);
      solve.add(text);
      structured.add(text);
      // Set only after the text for the two solve corpora is written, so the budget appears in
      // figure requests alone.
      request.set("budget", Json("12"));
      figures.add(qv::json_write(request));
    }
  }

  Corpus runtime(root, "runtime");
  std::ifstream checks(argv[2]);
  for (std::string line; std::getline(checks, line);) {
    // The opening mark is nine characters long and must start the line, hence substr from 9. In
    // check([=[[1]]=] the closing mark is at 12, which leaves the three characters [1]. A check
    // that does not close on its own line is passed over.
    const std::size_t open = line.find("check([=[");
    const std::size_t close = line.find("]=]");
    if (open == 0 && close != std::string::npos) runtime.add(line.substr(9, close - 9));
  }

  Corpus expr(root, "expr_reader");
  for (const Json& p : procedures.items())
    for (const std::string& piece : formula_pieces(p.find("method")->as_string())) expr.add(piece);

  Corpus units(root, "units");
  for (std::string_view unit : fuzz::UNIT_TEXTS) units.add(std::string(unit));
  // A unit already among UNIT_TEXTS is simply written again under another number.
  for (const auto& [name, kind] : kinds.members()) units.add(kind.find("unit")->as_string());
  return 0;
}
