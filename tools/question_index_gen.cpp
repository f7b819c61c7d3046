// Builds the question index of the assembled model data and writes its
// image, which the model embeds so that no process builds the index again.
//
//   question_index_gen <model data> <image out>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "qv/question/capability_index.hpp"
#include "qv/question/index_cache.hpp"
#include "qv/question/index_image.hpp"
#include "qv/solver/model_data.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: question_index_gen <model data> <image out>\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "question_index_gen: cannot read " << argv[1] << '\n';
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  auto loaded = qv::load_pack(text.str());
  if (!loaded) {
    std::cerr << "question_index_gen: " << argv[1] << " does not load: " << loaded.error() << '\n';
    return 1;
  }
  const qv::Model& model = loaded.value();
  const std::string image = qv::write_index_image(qv::build_capability_index(model), qv::model_fingerprint(model));
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(image.data(), static_cast<std::streamsize>(image.size()));
  if (!out.flush()) {
    std::cerr << "question_index_gen: cannot write " << argv[2] << '\n';
    return 1;
  }
  return 0;
}
