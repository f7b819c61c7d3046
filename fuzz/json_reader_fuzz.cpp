// The JSON reader on any bytes. What it reads must survive a write and a
// second read unchanged. A document of views must read the same, with or
// without a top-level member deferred, and a deferred member passed over
// unchecked in what json_write made must keep the same text, and an array's
// item texts must read as its items.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "qv/base/json.hpp"

namespace {

// The first top-level key of an object, deferred in the documents below.
std::string first_key(const qv::Json& value) {
  return value.is_object() && value.size() > 0 ? value.members().front().first : std::string("a");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const bool strict : {false, true}) {
    const qv::JsonReadOptions options{.reject_duplicate_keys = strict};
    auto value = qv::json_read(text, options);
    auto document = qv::json_read_document(text, {}, true, options);
    if (value.ok() != document.ok()) std::abort();
    if (!value) {
      if (document.error().text() != value.error().text()) std::abort();
      continue;
    }
    if (!(document->root().to_json() == *value)) std::abort();
    const std::string written = qv::json_write(*value);
    auto again = qv::json_read(written);
    if (!again || !(*again == *value) || qv::json_write(*again) != written) std::abort();

    const std::string key = first_key(*value);
    const std::string_view deferred[] = {key};
    auto checked = qv::json_read_document(text, deferred, true, options);
    auto unchecked = qv::json_read_document(written, deferred, false);
    if (!checked || !unchecked) std::abort();
    if (value->is_object() && value->size() > 0) {
      const qv::JsonView* later = unchecked->root().find(key);
      if (later == nullptr || !later->is_deferred()) std::abort();
      if (later->deferred_text() != qv::json_write(value->members().front().second)) std::abort();
    }
    // An array's item texts, in the text as given and as written, read as
    // its items.
    if (value->is_array()) {
      for (const std::string_view array : {text, std::string_view(written)}) {
        const auto items = qv::json_array_item_texts(array);
        if (items.size() != value->size()) std::abort();
        for (std::size_t i = 0; i < items.size(); ++i) {
          auto item = qv::json_read(items[i], options);
          if (!item || !(*item == value->items()[i])) std::abort();
        }
      }
    }
  }
  return 0;
}
