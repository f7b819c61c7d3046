/*
 * Keeps one process-wide store of capability indexes, found by the model's address and
 * fingerprint. A request looks in the store under the lock, then without the lock loads a
 * registered image or builds the index from the model, and takes the lock again to store the
 * result. An exception thrown while the lock is held poisons the store: indexes are then built for
 * each request and not kept, until a reset.
 */
#include "qv/question/index_cache.hpp"

#include <exception>
#include <mutex>
#include <optional>
#include <string>

#include "qv/question/index_image.hpp"
#include "question/index_cache_seam.hpp"
#include "question/siphash.hpp"

namespace qv {

namespace {

constexpr std::size_t CACHE_CAPACITY = 64;

// The address alone would not do, since a model can change in place or another can later occupy
// the same memory.
struct CacheEntry {
  const Model* model = nullptr;
  std::uint64_t fingerprint = 0;
  std::shared_ptr<const CapabilityIndex> index;
};

// The bytes are not copied, so their owner must keep them alive while the image is registered.
struct IndexImage {
  const Model* model = nullptr;
  std::span<const unsigned char> bytes;
};

struct IndexCache {
  std::mutex lock;
  bool poisoned = false;
  std::vector<CacheEntry> entries;  // oldest first
  std::vector<IndexImage> images;
  std::function<void()> lookup_fault;
};

// Created on first use, once per process; function-local statics make
// concurrent first callers wait for the one creation. Never destroyed, like
// the model it indexes: a thread may still search while the process exits,
// and freeing every word of an index at exit is work for nothing.
IndexCache& index_cache_init() {
  static IndexCache* const cache = new IndexCache;
  return *cache;
}

// Holds the cache lock; a region left by an exception that was not already
// under way when the lock was taken poisons the cache for good.
class CacheLock {
 public:
  explicit CacheLock(IndexCache& cache)
      : cache_(cache), guard_(cache.lock), exceptions_at_lock_(std::uncaught_exceptions()) {}
  // The destructor's body runs before the guard member is destroyed, so the flag is still set
  // under the lock.
  ~CacheLock() {
    if (std::uncaught_exceptions() > exceptions_at_lock_) cache_.poisoned = true;
  }
  CacheLock(const CacheLock&) = delete;
  CacheLock& operator=(const CacheLock&) = delete;

 private:
  IndexCache& cache_;
  std::lock_guard<std::mutex> guard_;
  int exceptions_at_lock_;
};

void append_text(SipHash13& hash, std::string_view text) {
  hash.update(text);
  // The byte 0xFF does not occur in UTF-8, so it ends each text unmistakably: "ab", "c" and "a",
  // "bc" hash differently.
  hash.update_byte(0xFF);
}

void append_count(SipHash13& hash, std::uint64_t n) {
  char bytes[8];
  // Lowest byte first, whatever the machine's byte order: 258 gives 2, 1 and six zeros.
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
  hash.update(std::string_view(bytes, 8));
}

}  // namespace

// Covers keys, names, version and counts, in model order; a change to other texts, such as an
// input's meaning, leaves the fingerprint the same.
std::uint64_t model_fingerprint(const Model& model) {
  SipHash13 bytes;
  append_text(bytes, model.model);
  append_text(bytes, model.version);
  append_count(bytes, model.forms.size());
  for (const RelationSpec& relation : model.relations) append_text(bytes, relation.key);
  for (const ProcedureSpec& procedure : model.procedures) {
    append_text(bytes, procedure.key);
    append_text(bytes, procedure.name);
    append_count(bytes, procedure.templates.size());
    append_count(bytes, procedure.inputs.size());
  }
  return bytes.finish();
}

std::shared_ptr<const CapabilityIndex> capability_index(const Model& model) {
  const std::uint64_t fingerprint = model_fingerprint(model);
  IndexCache& cache = index_cache_init();
  std::span<const unsigned char> image;
  {
    // This block ends the lock before the slow work, so other threads need not wait for it. Two
    // first callers may each build an index for the same model.
    CacheLock held(cache);
    if (!cache.poisoned) {
      if (cache.lookup_fault) cache.lookup_fault();
      for (const CacheEntry& entry : cache.entries) {
        if (entry.model == &model && entry.fingerprint == fingerprint) return entry.index;
      }
      for (const IndexImage& registered : cache.images) {
        if (registered.model == &model) image = registered.bytes;
      }
    }
  }
  std::optional<CapabilityIndex> loaded;
  if (!image.empty()) loaded = read_index_image(image, fingerprint);
  // An image whose words do not fit the model is discarded and the index is built instead. The
  // bound pointers lead into the model, so they survive the move below.
  if (loaded && !bind_capability_words(loaded->capability_words, model)) loaded.reset();
  auto built = std::make_shared<const CapabilityIndex>(loaded ? std::move(*loaded) : build_capability_index(model));
  CacheLock held(cache);
  if (cache.poisoned) return built;
  // Drops the entry stored first; a hit does not renew an entry's place. Callers that still hold
  // the dropped index keep it alive.
  if (cache.entries.size() >= CACHE_CAPACITY) cache.entries.erase(cache.entries.begin());
  cache.entries.push_back({&model, fingerprint, built});
  return built;
}

void register_index_image(const Model& model, std::span<const unsigned char> image) {
  IndexCache& cache = index_cache_init();
  CacheLock held(cache);
  for (IndexImage& registered : cache.images) {
    if (registered.model == &model) {
      // An index already stored for this model is still found first, so a new image has no effect
      // on it.
      registered.bytes = image;
      return;
    }
  }
  cache.images.push_back({&model, image});
}

// The function runs inside the locked lookup, so an exception it throws poisons the cache.
void set_index_cache_lookup_fault(std::function<void()> fault) {
  IndexCache& cache = index_cache_init();
  CacheLock held(cache);
  cache.lookup_fault = std::move(fault);
}

std::size_t index_cache_entry_count() {
  IndexCache& cache = index_cache_init();
  CacheLock held(cache);
  return cache.entries.size();
}

bool index_cache_poisoned() {
  IndexCache& cache = index_cache_init();
  CacheLock held(cache);
  return cache.poisoned;
}

// Forgets the images as well, so they must be registered again; the lookup function stays set.
void reset_index_cache() {
  IndexCache& cache = index_cache_init();
  CacheLock held(cache);
  cache.entries.clear();
  cache.images.clear();
  cache.poisoned = false;
}

}  // namespace qv
