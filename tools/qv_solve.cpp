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

#include "civil/model_instance.hpp"
#include "qv/solver/solve_json.hpp"
#include "qv/testing/solve_fixture.hpp"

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

  const qv::Model& model = fixture ? solve_fixture::model() : civil::shared_model();
  std::cout << qv::solve_json(model, request) << '\n';
  return 0;
}
