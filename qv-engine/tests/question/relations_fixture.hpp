/*
 * Reads the model from the test data directory on the first call and hands later callers the same
 * object, so references to it stay valid.
 */
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "qv/solver/model_data.hpp"

// The relations-only fixture model, loaded once.
namespace relations_fixture {

inline const qv::Model& model() {
  static const qv::Model m = [] {
    std::ifstream file(std::string(QV_TEST_DATA_DIR) + "/relations_fixture.json");
    std::ostringstream text;
    text << file.rdbuf();
    return qv::load_pack(text.str()).value();
  }();
  return m;
}

}  // namespace relations_fixture
