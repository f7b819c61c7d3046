// qv-figures: the figures of one request from the shell.
//
//   qv-figures '{"key": "...", "inputs": {...}, "budget": 100}'
//   echo '{"key": ...}' | qv-figures
//   qv-figures --svg DIR '{"key": ...}'
//
// Prints the JSON list of figures that build_figures returns; with --svg it
// also writes each figure's SVG document as DIR/<slug>.svg. A request that is
// not a JSON object, or an option it does not know, is refused with exit code
// 2; -h or --help prints the usage.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "civil/model_instance.hpp"
#include "qv/base/json.hpp"
#include "qv/figures/figures_entry.hpp"

namespace {

constexpr const char* USAGE =
    "usage: qv-figures [--svg DIR] [REQUEST]\n"
    "  REQUEST: '{\"key\": KEY, \"inputs\": {...}, \"budget\": N}', or standard input;\n"
    "  the keys and inputs as qv-solve --help says\n";

int refuse(std::string_view message) {
  std::cerr << "qv-figures: " << message << '\n';
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string svg_dir;
  int first = 1;
  const std::string_view option = argc > 1 ? argv[1] : "";
  if (option == "-h" || option == "--help") {
    std::cout << USAGE;
    return 0;
  }
  if (argc > 2 && option == "--svg") {
    svg_dir = argv[2];
    first = 3;
  } else if (argc == 2 && option == "--svg") {
    return refuse("--svg needs a folder");
  } else if (option.starts_with("-")) {
    std::cerr << USAGE;
    return 2;
  }
  std::string text;
  if (first < argc) {
    text = argv[first];
  } else {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  }
  auto request = qv::json_read(text);
  if (!request) return refuse("the request is not JSON: " + request.error().text());
  if (!request->is_object()) return refuse("the request is not a JSON object");

  const qv::FigureRequest read = qv::read_figure_request(*request);
  const std::vector<qv::Figure> figures =
      qv::build_figures(civil::shared_model(), read.key, read.inputs, read.target, read.budget, read.ms, std::nullopt);
  if (!svg_dir.empty()) {
    std::error_code error;
    std::filesystem::create_directories(svg_dir, error);
    for (const qv::Figure& figure : figures) {
      const std::filesystem::path path = std::filesystem::path(svg_dir) / (figure.slug + ".svg");
      std::ofstream out(path, std::ios::binary);
      out << figure.svg;
      if (!out) {
        std::cerr << "qv-figures: cannot write " << path.string() << '\n';
        return 1;
      }
    }
  }
  std::cout << qv::figures_to_json(figures) << '\n';
  return 0;
}
