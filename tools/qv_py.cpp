// qv-py: the runtime from the shell. Takes one JSON request naming a call,
// prints the repr of the result or the error, and exits 0; a request it
// cannot read exits 2; -h or --help prints the usage. The requests are
// described in qv_py_request.cpp.

#include <iostream>
#include <string_view>

#include "qv/base/bigint.hpp"
#include "qv/base/json.hpp"
#include "qv_py_request.hpp"

namespace {

constexpr const char* USAGE = "usage: qv-py '<JSON request>', e.g. qv-py '[\"op\",\"%\",7,-2]'\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string_view(argv[1]) == "-h" || std::string_view(argv[1]) == "--help")) {
    std::cout << USAGE;
    return 0;
  }
  if (argc != 2) {
    std::cerr << USAGE;
    return 2;
  }
  qv::install_gmp_allocator();
  auto request = qv::json_read(argv[1]);
  if (!request.ok()) {
    std::cerr << "qv-py: malformed request: " << request.error().text() << "\n";
    return 2;
  }
  const QvPyAnswer answer = qv_py_answer(*request);
  if (answer.malformed) {
    std::cerr << "qv-py: malformed request: " << answer.text << "\n";
    return 2;
  }
  std::cout << answer.text << "\n";
  return 0;
}
