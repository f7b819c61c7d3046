// qv-solve: answers one solve request from the shell.
//
//   qv-solve '{"key": "...", "inputs": {...}}'
//   echo '{"key": ...}' | qv-solve
//   qv-solve --fixture '{"key": "channel_flow", ...}'
//   qv-solve --model FILE '{"key": "kinetic_energy", ...}'
//
// The request is the first argument, or standard input when there is none;
// the answer of solve_json is printed on one line. --fixture answers with the
// engine's test model, --model with the model document in FILE (without a
// native hook), instead of the civil-engineering model. A FILE that cannot be
// read or loaded gives one line on standard error and exit status 2, and so
// does an option it does not know; -h or --help prints the usage.
//
// Standard input and output go through stdio: the iostream objects cost a
// one-shot run their start-up.

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "civil/model_instance.hpp"
#include "qv/solver/model_data.hpp"
#include "qv/solver/solve_json.hpp"
#include "qv/testing/solve_fixture.hpp"

namespace {

// Says where the keys and input names come from: a user meets the tool
// knowing a calculation's name, not its key.
constexpr std::string_view USAGE =
    "usage: qv-solve [--fixture | --model FILE] [REQUEST]\n"
    "  REQUEST: '{\"key\": KEY, \"inputs\": {NAME: \"VALUE UNIT\", ...}}', or standard input\n"
    "  Keys: qv-search \"manning velocity\" lists the calculations that match, with their keys.\n"
    "  Inputs: a request with the key alone, qv-solve '{\"key\": \"manning_velocity\"}',\n"
    "  names every input the calculation needs and gives a worked example.\n";

// Written whole, so that a reason holding a NUL byte comes out whole too.
void write(std::FILE* out, std::string_view text) { std::fwrite(text.data(), 1, text.size(), out); }

void print_error(const std::string& path, std::string_view reason) {
  write(stderr, "qv-solve: " + path + ": " + std::string(reason) + "\n");
}

std::optional<qv::Model> read_model(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    print_error(path, "cannot read the file");
    return std::nullopt;
  }
  std::ostringstream text;
  text << file.rdbuf();
  auto loaded = qv::load_pack(text.str());
  if (!loaded.ok()) {
    print_error(path, loaded.error());
    return std::nullopt;
  }
  return std::move(loaded).value();
}

std::string read_all(std::FILE* in) {
  std::string text;
  char buffer[1 << 16];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  bool fixture = false;
  std::optional<qv::Model> own;
  int first = 1;
  const std::string_view option = argc > 1 ? argv[1] : "";
  if (option == "-h" || option == "--help") {
    write(stdout, USAGE);
    return 0;
  }
  if (option == "--fixture") {
    fixture = true;
    first = 2;
  } else if (option == "--model" && argc > 2) {
    own = read_model(argv[2]);
    if (!own) return 2;
    first = 3;
  } else if (option.starts_with("-")) {
    // No request starts with '-': an option misspelt, or --model without its FILE.
    write(stderr, USAGE);
    return 2;
  }
  std::string request;
  if (first < argc) {
    request = argv[first];
  } else {
    request = read_all(stdin);
  }

  const qv::Model& model = own ? *own : fixture ? solve_fixture::model() : civil::shared_model();
  write(stdout, qv::solve_json(model, request) + '\n');
  return 0;
}
