#include "base/json_document.hpp"

#include <atomic>
#include <utility>
#include <vector>

#include "base/json_bytes.hpp"
#include "qv/base/json.hpp"

namespace qv {

std::span<const JsonView> JsonView::items() const {
  if (!is_array() && !is_object()) return {};
  return {storage_->nodes.data() + first_, count_};
}

std::span<const std::string_view> JsonView::keys() const {
  if (!is_object()) return {};
  return {storage_->keys.data() + first_key_, count_};
}

const JsonView* JsonView::find(std::string_view key) const {
  const auto names = keys();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (same_text(names[i], key)) return &items()[i];
  }
  return nullptr;
}

Json JsonView::to_json() const {
  // Without recursion, as the reader: each container is made at its size
  // first, so the places its items go to stay put. Scalars are built in
  // their place at once; only nested containers wait, on the thread's list,
  // so a list of numbers costs the one allocation of its items.
  thread_local std::vector<std::pair<const JsonView*, Json*>> pending;
  // What a wide document grew is not kept for the next.
  if (pending.capacity() > SPARE_KEPT_ITEMS) std::vector<std::pair<const JsonView*, Json*>>().swap(pending);
  pending.clear();
  // A scalar, or an empty array or object.
  auto leaf = [](const JsonView& view, Json& target) {
    switch (view.type()) {
      case Type::Null: break;
      case Type::Bool: target.data_.emplace<bool>(view.flag_); break;
      // Appended to the empty text: assigning costs more, as does a string
      // made and moved.
      case Type::Number: target.data_.emplace<Json::NumberText>().text.append(view.text_); break;
      case Type::String: target.data_.emplace<std::string>(view.text_); break;
      case Type::Array: target.data_.emplace<std::vector<Json>>(); break;
      case Type::Object: target.data_.emplace<Json::Members>(); break;
    }
  };
  auto nested = [](const JsonView& view) {
    return view.type_ >= static_cast<std::uint8_t>(Type::Array) && view.count_ > 0;
  };
  auto fill = [&](const JsonView& view, Json& target) {
    switch (view.type()) {
      case Type::Null:
      case Type::Bool:
      case Type::Number:
      case Type::String: leaf(view, target); break;
      case Type::Array: {
        std::vector<Json>& items = target.data_.emplace<std::vector<Json>>(view.count_);
        const JsonView* item = view.storage_->nodes.data() + view.first_;
        for (std::size_t i = 0; i < items.size(); ++i) {
          if (nested(item[i])) {
            pending.emplace_back(&item[i], &items[i]);
          } else {
            leaf(item[i], items[i]);
          }
        }
        break;
      }
      case Type::Object: {
        Json::Members& members = target.data_.emplace<Json::Members>(view.count_);
        const JsonView* item = view.storage_->nodes.data() + view.first_;
        const std::string_view* key = view.storage_->keys.data() + view.first_key_;
        for (std::size_t i = 0; i < members.size(); ++i) {
          members[i].first.append(key[i]);
          if (nested(item[i])) {
            pending.emplace_back(&item[i], &members[i].second);
          } else {
            leaf(item[i], members[i].second);
          }
        }
        break;
      }
    }
  };
  Json out;
  fill(*this, out);
  while (!pending.empty()) {
    const auto [view, target] = pending.back();
    pending.pop_back();
    fill(*view, *target);
  }
  return out;
}

namespace {

JsonDocument& spare_document() {
  static thread_local JsonDocument spare;
  return spare;
}

}  // namespace

// The storage changes hands by swapping: no count of its owners changes.
SpareJsonDocument::SpareJsonDocument() { document_.storage_.swap(spare_document().storage_); }

SpareJsonDocument::~SpareJsonDocument() {
  // Its views may outlive their text: none is kept. Whatever the spare holds
  // now (a read from inside this one gave it back) is freed with this one.
  document_.root_ = JsonView();
  // Only empty room is kept for the next read, and only as much as a
  // usual document needs.
  if (JsonDocumentStorage* storage = document_.storage_.get(); storage != nullptr && document_.storage_.use_count() == 1) {
    // Whoever held it last has let go; their reads happen before ours.
    std::atomic_thread_fence(std::memory_order_acquire);
    if (storage->nodes.capacity() > SPARE_KEPT_ITEMS || storage->keys.capacity() > SPARE_KEPT_ITEMS ||
        storage->decoded.capacity() > SPARE_KEPT_ITEMS) {
      document_.storage_.reset();
    } else {
      storage->decoded.clear();
    }
  }
  document_.storage_.swap(spare_document().storage_);
}

}  // namespace qv
