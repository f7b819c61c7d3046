// qv-typeset: the self-test's formula check of one math tree, for authors
// of the model document's trees.
//
//   qv-typeset 21 '["g", [["i","x"], ["o","="], ["n","2"]]]'
//   echo '["i","x"]' | qv-typeset 15.5
//
// The tree is the second argument, or standard input when there is none. It
// prints "width ascent descent" of the laid-out box, or the check's error
// text and exits with 1. -h or --help prints the usage.

#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "qv/base/json.hpp"
#include "qv/base/number_text.hpp"
#include "typeset_check.hpp"

int main(int argc, char** argv) {
  static constexpr const char* USAGE = "usage: qv-typeset <size> [tree]\n";
  if (argc > 1 && (std::string_view(argv[1]) == "-h" || std::string_view(argv[1]) == "--help")) {
    std::cout << USAGE;
    return 0;
  }
  const auto size = argc > 1 ? qv::parse_double(argv[1]) : std::nullopt;
  if (!size || !(*size > 0)) {
    std::cerr << USAGE;
    return 2;
  }
  std::string text;
  if (argc > 2) {
    text = argv[2];
  } else {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  }
  auto tree = qv::json_read(text);
  if (!tree) {
    std::cout << "not JSON: " << tree.error().text() << '\n';
    return 1;
  }
  desktop::HeadlessFonts headless;
  auto checked = desktop::typeset_check(headless.fonts(), tree.value(), static_cast<float>(*size));
  if (!checked) {
    std::cout << checked.error() << '\n';
    return 1;
  }
  std::cout << desktop::float_text(checked->width) << ' ' << desktop::float_text(checked->ascent) << ' '
            << desktop::float_text(checked->descent) << '\n';
  return 0;
}
