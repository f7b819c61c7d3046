#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "ask.hpp"
#include "capability_form.hpp"
#include "compute.hpp"
#include "figure_render.hpp"
#include "model_document.hpp"

namespace desktop {

// What a job and its result belong to: the computation (the application's
// generation) of the page (its serial), and the theme of its figures.
struct JobStamp {
  std::uint64_t generation = 0;
  bool dark = false;
  std::uint64_t page_serial = 0;
};

struct Computed {
  ComputeOutcome outcome;
  std::vector<RenderedFigure> figures;
  JobStamp stamp;
};

struct Refigured {
  std::vector<RenderedFigure> figures;
  JobStamp stamp;
  std::uint64_t figures_mark = 0;  // which applied result the figures came from
};

using JobMessage = std::variant<Computed, Refigured>;

// Unbounded FIFO, many senders, one receiver. Sends after the receiver is
// gone are dropped quietly.
class ResultChannel {
 public:
  void send(JobMessage message);
  std::optional<JobMessage> try_receive();
  void close_receiver();

 private:
  std::mutex mutex_;
  std::deque<JobMessage> queue_;
  bool receiver_alive_ = true;
};

// What the application needs of the world outside: threads, repaints,
// textures, the clipboard and the system's theme. Tests give fakes.
class AppHost {
 public:
  virtual ~AppHost() = default;
  // Runs `body` on a new thread with a 64 MiB stack; false when the thread
  // cannot be made (the body is then dropped unrun). The real host's threads
  // are job threads (jobs.hpp), which the program waits for at its exit.
  virtual bool spawn(std::function<void()> body) = 0;
  // Safe from any thread; does nothing once the window is gone.
  virtual void repaint() = 0;
  virtual FigureTextureMaker& textures() = 0;
  virtual void set_clipboard(const std::string& text) = 0;
  virtual bool system_dark() = 0;
  // Compute threads that may run at once.
  virtual unsigned compute_thread_cap() const;
};

// The real host: pthreads, the shell's repaint, OpenGL textures, ImGui's
// clipboard, GTK_THEME for the system theme.
std::shared_ptr<AppHost> window_app_host();

// Starts compute jobs on the host's threads, at most `cap` at once; a job
// that finds them all busy waits in one slot that keeps only the newest.
class ComputeLauncher : public std::enable_shared_from_this<ComputeLauncher> {
 public:
  explicit ComputeLauncher(std::shared_ptr<AppHost> host) : host_(std::move(host)) {}
  void launch(std::function<void()> job);
  unsigned live() const;
  unsigned peak() const;

 private:
  void start(std::function<void()> job);
  void finished();

  std::shared_ptr<AppHost> host_;
  mutable std::mutex mutex_;
  unsigned live_ = 0;
  unsigned peak_ = 0;
  std::optional<std::function<void()>> waiting_;
};

struct CapabilityPage {
  std::string key;
  std::string name;
  std::string topic;
  CapabilityForm form;
  std::vector<FigureView> figures;
  std::optional<ComputeOutcome> outcome;
  const ModelEntry* model = nullptr;
  const CapData* cap_data = nullptr;
  bool figures_dark = false;
  bool busy = false;
  // Which opening of a capability this is; results carry it.
  std::uint64_t serial = 0;
  // Which applied result the shown figures came from (0: none).
  std::uint64_t figures_mark = 0;
  // The form holds a question's values, not the worked example; what the
  // question put in it.
  bool filled_from_question = false;
  FormEntries question_entries;
  // The user asked for the computation under way: its outcome comes into
  // view when it arrives (reveal_outcome, for the frame that draws it).
  bool reveal_next_outcome = false;
  bool reveal_outcome = false;
  // The entries of the computation under way (or last started) and of the
  // one whose outcome is shown: the shown outcome is stale once the form
  // holds other entries.
  FormEntries computing_entries;
  FormEntries shown_entries;
  // A question read but refused: its reason is held at the top of the view
  // for this many frames, past the frame after the field of the first
  // missing value asks for the focus, in which the toolkit scrolls to that
  // field. `reason_top` is where the reason was last drawn, in the page's
  // scrolled content.
  int reveal_reason_frames = 0;
  float reason_top = 0;
  // The form's text field ("value-C", "unit-C") that held the keyboard last:
  // where the user goes on typing after Compute.
  std::string keyboard_field;
};

// The shown outcome (and its explanation and figures) belongs to entries the
// form no longer holds.
bool shows_stale_outcome(const CapabilityPage& page);
// The computation under way is of the form's present entries.
bool computing_present_entries(const CapabilityPage& page);

struct HomePage {};
struct ModelPage {
  std::string model_id;
};
using AppPage = std::variant<HomePage, ModelPage, std::unique_ptr<CapabilityPage>>;

using CapabilityRef = std::pair<std::string, std::string>;  // model id, key

// A text field that takes the keyboard where it is drawn next ("ask",
// "search", "value-C", "unit-C"), after an action that would leave the
// keyboard with no field: the caret where the user left it in that field, or
// its value selected, to be typed over.
struct FieldRequest {
  std::string id;
  bool select_all = false;
};

struct DesktopApp {
  AppPage page = HomePage{};
  std::shared_ptr<ResultChannel> channel = std::make_shared<ResultChannel>();
  std::string search;
  std::string ask;
  // The question as it was asked, which its card quotes whatever the ask box
  // holds since.
  std::string asked_question;
  std::optional<AskReading> ask_reading;
  std::optional<AskMiss> ask_miss;
  // The page shown when the question was read as nothing (shown_page): its
  // card goes when another page is shown.
  std::uint64_t miss_page = 0;
  // Why the capability of the command line did not open; shown on the home
  // page until another page is shown.
  std::optional<std::string> open_failure;
  std::optional<std::string> focus_input;
  // Stands until its field holds the keyboard, or for the frame it is made
  // in and the next two (frames_to_give counts down at each frame's start).
  std::optional<FieldRequest> give_keyboard;
  int frames_to_give = 0;
  std::optional<CapabilityRef> asked;
  std::optional<CapabilityRef> reveal;
  std::uint64_t selected_hit = 0;
  // The page the selected hit was last matched to: its serial, 0 for a page
  // of no capability.
  std::uint64_t hit_page = 0;
  std::uint64_t generation = 0;
  bool dark = false;
  bool focus_search = false;
  bool about_open = false;
  bool scroll_to_top = false;
  // The theme button's request, carried out at the start of the next frame.
  bool switch_theme_requested = false;
  // The field that held the keyboard before a button that leads nowhere
  // else (the theme, About) takes it back in the next frame.
  bool give_back_keyboard = false;

  std::shared_ptr<AppHost> host;
  std::shared_ptr<ComputeLauncher> launcher;
  std::uint64_t next_serial = 0;
  std::uint64_t next_figures_mark = 0;

  explicit DesktopApp(std::shared_ptr<AppHost> app_host);
  ~DesktopApp();
  DesktopApp(const DesktopApp&) = delete;
  DesktopApp& operator=(const DesktopApp&) = delete;

  CapabilityPage* capability_page();
  void give_keyboard_to(std::string id, bool select_all = false) {
    give_keyboard = FieldRequest{std::move(id), select_all};
    frames_to_give = 3;
  }
  // Which page is shown: a capability page's serial, 0 for the home page.
  std::uint64_t shown_page();
  // A job for the page's current computation, in the current theme.
  JobStamp stamp_for(const CapabilityPage& page) const { return {generation, dark, page.serial}; }
  // Whether a result still belongs to the page's current computation.
  bool is_current(const JobStamp& stamp, const CapabilityPage& page) const {
    return stamp.generation == generation && stamp.page_serial == page.serial;
  }
};

}  // namespace desktop
