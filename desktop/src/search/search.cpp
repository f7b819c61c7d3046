/*
 * Turns a ranking's JSON text into a sorted list of entries and keeps the last result for a
 * repeated query. search_this_model hands the query to one process-wide cache; on a miss the cache
 * runs the ranking without its lock, search_entries parses the answer, and make_search_entry takes
 * names from the embedded index. The stored result and the broken flag are guarded by mutex_.
 */
#include "search.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "civil/model_instance.hpp"
#include "civil/question_index.hpp"
#include "model_document.hpp"
#include "model_index.hpp"
#include "qv/base/json.hpp"
#include "qv/base/number_text.hpp"
#include "qv/base/unicode.hpp"

namespace desktop {

namespace {

std::string trim_leading_space(std::string_view text) {
  const std::u32string wide = qv::utf8_decode(text);
  std::size_t begin = 0;
  while (begin < wide.size() && qv::is_white_space(wide[begin])) ++begin;
  return qv::utf8_encode(std::u32string_view(wide).substr(begin));
}

// The number as a double, then narrowed; anything not finite counts as 0.
float hit_score(const qv::Json& hit) {
  const qv::Json* score = hit.find("score");
  if (score == nullptr || !score->is_number()) return 0;
  const std::optional<double> value = qv::parse_double(score->number_text());
  if (!value || !std::isfinite(*value)) return 0;
  return static_cast<float>(*value);
}

// A missing key and a value of another type both give the empty text, which make_search_entry
// takes as no hint.
std::string text_or_empty(const qv::Json& object, std::string_view key) {
  const qv::Json* value = object.find(key);
  return value != nullptr && value->is_string() ? value->as_string() : std::string();
}

}  // namespace

std::string trim_unicode(std::string_view text) {
  std::u32string wide = qv::utf8_decode(text);
  std::size_t begin = 0, end = wide.size();
  while (begin < end && qv::is_white_space(wide[begin])) ++begin;
  while (end > begin && qv::is_white_space(wide[end - 1])) --end;
  return qv::utf8_encode(std::u32string_view(wide).substr(begin, end - begin));
}

SearchEntry make_search_entry(std::string_view model_id, std::string_view key, std::string_view name_hint,
                              std::string_view topic_hint, float score) {
  SearchEntry entry;
  entry.key = std::string(key);
  entry.model_id = std::string(model_id);
  entry.score = score;
  const IndexModel* model = find_index_model(model_index(), model_id);
  // The first topic that lists the key wins: the inner break leaves its capabilities, and this
  // flag then ends the topic loop and keeps the hints out.
  bool listed = false;
  if (model != nullptr) {
    for (const IndexTopic& topic : model->topics) {
      for (const IndexCapability& cap : topic.caps) {
        if (cap.key == key) {
          entry.name = cap.name;
          entry.topic = topic.name;
          listed = true;
          break;
        }
      }
      if (listed) break;
    }
  }
  if (!listed) {
    entry.name = std::string(name_hint.empty() ? key : name_hint);
    entry.topic = std::string(topic_hint);
  }
  entry.model_name = model != nullptr ? model->display : std::string(model_id);
  return entry;
}

std::vector<SearchEntry> search_entries(std::string_view ranking_json, std::size_t limit) {
  std::vector<SearchEntry> entries;
  auto parsed = qv::json_read(ranking_json);
  if (parsed.ok() && parsed.value().is_array()) {
    for (const qv::Json& hit : parsed.value().items()) {
      const qv::Json* key = hit.find("key");
      // A hit without a text key is dropped, while one without a usable score stays with 0.
      if (key == nullptr || !key->is_string()) continue;
      entries.push_back(make_search_entry(OWN_MODEL_ID, key->as_string(), text_or_empty(hit, "name"),
                                          text_or_empty(hit, "topic"), hit_score(hit)));
    }
  }
  // Scores are finite here, so the order is total.
  std::stable_sort(entries.begin(), entries.end(), [](const SearchEntry& a, const SearchEntry& b) {
    // Every entry here has the same model id, so ties fall to the key: scores 2, 5, 5 for keys c,
    // b, a come out as a, b, c.
    if (a.score != b.score) return a.score > b.score;
    if (a.model_id != b.model_id) return a.model_id < b.model_id;
    return a.key < b.key;
  });
  if (entries.size() > limit) entries.resize(limit);
  return entries;
}

std::vector<SearchEntry> SearchCache::search(std::string_view query, std::size_t limit) {
  // Trailing blanks reach the ranking: without them the last word also
  // matches as a prefix.
  const std::string q = trim_leading_space(query);
  // A query of blanks alone returns before the cache, so the last stored result stays.
  if (trim_unicode(q).empty()) return {};
  {
    std::unique_lock lock(mutex_);
    try {
      // Text and limit must both match: a trailing blank makes a separate search, leading blanks
      // make no difference.
      if (!broken_ && stored_ && stored_->query == q && stored_->limit == limit) return stored_->entries;
    } catch (...) {
      broken_ = true;
      throw;
    }
  }
  std::vector<SearchEntry> entries = search_entries(ranking_(q, limit), limit);
  std::unique_lock lock(mutex_);
  if (!broken_) {
    try {
      stored_ = Stored{q, limit, entries};
    } catch (...) {
      // A throw while storing drops the result and turns the cache off for good; later searches
      // still rank, but neither read nor store.
      broken_ = true;
      stored_.reset();
      throw;
    }
  }
  return entries;
}

bool SearchCache::broken() const {
  std::unique_lock lock(mutex_);
  return broken_;
}

std::vector<SearchEntry> search_this_model(std::string_view query, std::size_t limit) {
  // Built on the first call and shared by later ones. The ranking loads the model first, so a
  // cache hit skips that step too.
  static SearchCache cache([](std::string_view q, std::size_t count) {
    civil::ensure_model_loaded();
    return civil::search_capabilities(q, count);
  });
  return cache.search(query, limit);
}

}  // namespace desktop
