/*
 * Reads the pack file named by the macro QV_RELATIONS_FIXTURE on the first call and hands every
 * caller the same const model; a failed load throws, so a later call tries again.
 */
#pragma once

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

#include "qv/solver/model_data.hpp"

// The relations-only fixture model, loaded once.
namespace relations_fixture {

inline const qv::Model& model() {
  static const qv::Model m = [] {
    std::ifstream file(QV_RELATIONS_FIXTURE, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    auto loaded = qv::load_pack(text.str());
    if (!loaded.ok()) throw std::runtime_error("relations fixture: " + loaded.error());
    return std::move(loaded).value();
  }();
  return m;
}

}  // namespace relations_fixture
