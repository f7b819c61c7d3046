// The start of every target that solves on the civil-engineering model: the
// runtime's allocator for big integers, and the model loaded once.

#include "civil/model_instance.hpp"
#include "qv/base/bigint.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qv::install_gmp_allocator();
  civil::ensure_model_loaded();
  return 0;
}
