// qv-ask: answers one question in words from the shell.
//
//   qv-ask "What is the critical depth of ...?"
//   echo "What is ...?" | qv-ask
//
// The question is the first argument (an empty one is an empty question), or
// standard input when there is none. The answer is printed on one line and
// the exit status is 0 whatever it says; QV_ASK_DEBUG=1 writes the readings
// to standard error. -h or --help prints the usage, not an answer.

#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "civil/ask.hpp"

int main(int argc, char** argv) {
  std::string question;
  if (argc > 1 && (std::string_view(argv[1]) == "-h" || std::string_view(argv[1]) == "--help")) {
    std::cout << "usage: qv-ask [QUESTION], or the question on standard input\n";
    return 0;
  }
  if (argc > 1) {
    question = argv[1];
  } else {
    question.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  }
  std::cout << qv::json_write(civil::ask(question)) << '\n';
  return 0;
}
