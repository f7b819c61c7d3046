// qv-solve: answers one solve request from the shell.
//
//   qv-solve '{"key": "...", "inputs": {...}}'
//   echo '{"key": ...}' | qv-solve
//   qv-solve --fixture '{"key": "channel_flow", ...}'
//
// The request is the first argument, or standard input when there is none;
// the answer of solve_json is printed on one line. --fixture answers with the
// engine's test model instead of the civil-engineering model.

#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "../qv-engine/tests/solver_solve_fixture.hpp"
#include "qv/solve_json.hpp"

#if __has_include("civil/model_instance.hpp")
#include "civil/model_instance.hpp"
#define QV_SOLVE_HAS_CIVIL_MODEL 1
#else
#define QV_SOLVE_HAS_CIVIL_MODEL 0
#endif

int main(int argc, char** argv) {
  bool fixture = false;
  int first = 1;
  if (argc > 1 && std::string_view(argv[1]) == "--fixture") {
    fixture = true;
    first = 2;
  }
  std::string request;
  if (first < argc) {
    request = argv[first];
  } else {
    request.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  }

#if QV_SOLVE_HAS_CIVIL_MODEL
  const qv::Model& model = fixture ? solve_fixture::model() : civil::shared_model();
#else
  if (!fixture) {
    std::cerr << "qv-solve: this build has no civil-engineering model instance yet; use --fixture\n";
    return 2;
  }
  const qv::Model& model = solve_fixture::model();
#endif
  std::cout << qv::solve_json(model, request) << '\n';
  return 0;
}
