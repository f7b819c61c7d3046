/*
 * Carries work between the window's thread and the job threads. ComputeLauncher starts jobs
 * through the AppHost up to its thread cap and keeps one more waiting; results come back through
 * the ResultChannel, a locked queue that the frame code empties without blocking. The channel and
 * the launcher each guard their state with their own mutex. DesktopApp ties them together and
 * tells which page is open.
 */
#include "app_state.hpp"

#include <imgui.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "jobs.hpp"
#include "qv/base/thread.hpp"
#include "window_shell.hpp"

namespace desktop {

void ResultChannel::send(JobMessage message) {
  std::lock_guard lock(mutex_);
  if (receiver_alive_) queue_.push_back(std::move(message));
}

std::optional<JobMessage> ResultChannel::try_receive() {
  std::lock_guard lock(mutex_);
  if (queue_.empty()) return std::nullopt;
  JobMessage message = std::move(queue_.front());
  queue_.pop_front();
  return message;
}

void ResultChannel::close_receiver() {
  // Declared before the lock, so it is destroyed after the unlock: senders need not wait while the
  // dropped messages are freed.
  std::deque<JobMessage> dropped;
  std::lock_guard lock(mutex_);
  receiver_alive_ = false;
  dropped.swap(queue_);
}

unsigned AppHost::compute_thread_cap() const { return std::max(2u, qv::usable_processors()); }

namespace {

class WindowHost final : public AppHost {
 public:
  bool spawn(std::function<void()> body) override { return spawn_job_thread(std::move(body)); }
  void repaint() override { request_repaint(); }
  FigureTextureMaker& textures() override {
    if (!maker_) maker_ = opengl_texture_maker();
    return *maker_;
  }
  void set_clipboard(const std::string& text) override { ImGui::SetClipboardText(text.c_str()); }
  bool system_dark() override {
    const char* theme = std::getenv("GTK_THEME");
    if (theme == nullptr) return false;
    const std::string_view text(theme);
    // The size test comes first because substr throws when the start, wrapped below zero, lies
    // past the end.
    return text.size() >= 5 && text.substr(text.size() - 5) == ":dark";
  }

 private:
  std::unique_ptr<FigureTextureMaker> maker_;
};

}  // namespace

std::shared_ptr<AppHost> window_app_host() { return std::make_shared<WindowHost>(); }

void ComputeLauncher::launch(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (live_ >= host_->compute_thread_cap()) {
      // With a cap of 2 and two jobs live, a third waits here and a fourth replaces it.
      waiting_ = std::move(job);  // an older waiting job would be dropped by generation anyway
      return;
    }
    ++live_;
    peak_ = std::max(peak_, live_);
  }
  // Called after the lock is released, since a failed spawn runs finished() on this same thread,
  // which takes the mutex again.
  start(std::move(job));
}

void ComputeLauncher::start(std::function<void()> job) {
  // Runs finished() also when the job throws, before the thread entry
  // reports the exception.
  struct Done {
    std::shared_ptr<ComputeLauncher> launcher;
    ~Done() { launcher->finished(); }
  };
  auto self = shared_from_this();
  if (!host_->spawn([self, job = std::move(job)] {
        Done done{self};
        job();
      })) {
    // The body never ran, so no Done gives the slot back; without this live_ would stay one too
    // high.
    finished();
  }
}

void ComputeLauncher::finished() {
  std::optional<std::function<void()>> next;
  {
    std::lock_guard lock(mutex_);
    --live_;
    if (waiting_) {
      next = std::move(waiting_);
      waiting_.reset();
      // The freed slot passes to the waiting job under the same lock, so no launch can take it in
      // between and exceed the cap.
      ++live_;
      peak_ = std::max(peak_, live_);
    }
  }
  if (next) start(std::move(*next));
}

unsigned ComputeLauncher::live() const {
  std::lock_guard lock(mutex_);
  return live_;
}

unsigned ComputeLauncher::peak() const {
  std::lock_guard lock(mutex_);
  return peak_;
}

DesktopApp::DesktopApp(std::shared_ptr<AppHost> app_host)
    : host(std::move(app_host)), launcher(std::make_shared<ComputeLauncher>(host)) {}

DesktopApp::~DesktopApp() { channel->close_receiver(); }

bool shows_stale_outcome(const CapabilityPage& page) {
  return page.outcome.has_value() && !holds_entries(page.form, page.shown_entries);
}

bool computing_present_entries(const CapabilityPage& page) {
  return page.busy && holds_entries(page.form, page.computing_entries);
}

CapabilityPage* DesktopApp::capability_page() {
  auto* page_ptr = std::get_if<std::unique_ptr<CapabilityPage>>(&page);
  return page_ptr ? page_ptr->get() : nullptr;
}

std::uint64_t DesktopApp::shown_page() {
  if (const CapabilityPage* shown = capability_page()) return shown->serial;
  // Pages other than home and a capability share the one value UINT64_MAX.
  return std::holds_alternative<HomePage>(page) ? 0 : UINT64_MAX;
}

}  // namespace desktop
