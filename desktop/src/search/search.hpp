#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace desktop {

// One capability found by search or by the question reader.
struct SearchEntry {
  std::string key;
  std::string name;
  std::string topic;       // empty when no topic lists it
  std::string model_name;  // display name of the model
  std::string model_id;
  float score = 0;
};

// Names and topic from the embedded index when it lists the key, else the
// hints (the key when the name hint is empty).
SearchEntry make_search_entry(std::string_view model_id, std::string_view key, std::string_view name_hint,
                              std::string_view topic_hint, float score);

// The engine's ranking: a JSON array of hits for (query, count).
using SearchRanking = std::function<std::string(std::string_view query, std::size_t count)>;

// The hits of a ranking's JSON text, best first, at most `limit`.
std::vector<SearchEntry> search_entries(std::string_view ranking_json, std::size_t limit);

// The last search, kept because the side panel asks again every frame with
// the same text. The lock is never held across the ranking.
class SearchCache {
 public:
  explicit SearchCache(SearchRanking ranking) : ranking_(std::move(ranking)) {}
  std::vector<SearchEntry> search(std::string_view query, std::size_t limit);
  bool broken() const;

 private:
  struct Stored {
    std::string query;
    std::size_t limit = 0;
    std::vector<SearchEntry> entries;
  };
  SearchRanking ranking_;
  mutable std::mutex mutex_;
  bool broken_ = false;
  std::optional<Stored> stored_;
};

// The text without the Unicode white space around it.
std::string trim_unicode(std::string_view text);

// The process's own model searched through the process-wide cache.
std::vector<SearchEntry> search_this_model(std::string_view query, std::size_t limit);

}  // namespace desktop
