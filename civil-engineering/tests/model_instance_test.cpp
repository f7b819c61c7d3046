/*
 * Checks the shared civil model from the outside: that it is built once, what it holds, and how
 * its loader fails. Two threads race for the same reference, a second test reads the loaded
 * contents through it, and the last feeds the loader bad text directly, leaving the shared
 * instance alone.
 */
#include "civil/model_instance.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "civil/dispatch.hpp"
#include "civil/model.hpp"

namespace {

TEST(ModelInstance, LoadedOnceForRacingThreads) {
  const qv::Model* first = nullptr;
  const qv::Model* second = nullptr;
  std::thread a([&] { first = &civil::shared_model(); });
  std::thread b([&] { second = &civil::shared_model(); });
  // Both joins must precede the comparison, since they end the threads' writes to first and
  // second.
  a.join();
  b.join();
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, &civil::shared_model());
}

TEST(ModelInstance, Facts) {
  civil::ensure_model_loaded();
  const qv::Model& model = civil::shared_model();
  EXPECT_EQ(model.model, civil::MODEL_ID);
  EXPECT_EQ(model.version, "1.0.3");
  EXPECT_EQ(model.kinds.size(), 61u);
  EXPECT_EQ(model.labels.size(), 317u);
  EXPECT_EQ(model.terms->members().size(), 9u);
  EXPECT_TRUE(model.relations.empty());
  EXPECT_EQ(model.native_hook, &civil::dispatch_native);
  // Kinds of plain numbers are not in the kinds map; a rate per time is.
  EXPECT_EQ(model.kinds.count("number"), 0u);
  EXPECT_EQ(model.kinds.at("first_order_rate_constant").unit, "1/s");
  for (const qv::ProcedureSpec& p : model.procedures) {
    EXPECT_TRUE(p.native) << p.key;
    EXPECT_LT(civil::capability_index(p.key), civil::CAPABILITY_COUNT) << p.key;
  }
}

TEST(ModelInstance, LoaderFailureNamesTheLoaderText) {
  try {
    (void)civil::load_model_data("{\"model\": 3}");
    FAIL() << "loaded";
  } catch (const std::logic_error& e) {
    const std::string text = e.what();
    // rfind from position 0 can match only at index 0, so this is a prefix test.
    EXPECT_EQ(text.rfind("the bundled model data is valid: \"", 0), 0u) << text;
    EXPECT_EQ(text.back(), '"');
  }
}

}  // namespace
