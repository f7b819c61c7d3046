// The real window on a private Xvfb server, driven through the X server with
// XTest: keys and clicks reach the application as a user's would, and the
// checks read the application's own state between frames, never pixels.
//   desktop_window_xtest <folder for the screenshots>
// Exit code 0 when everything holds, 1 otherwise, 77 when Xvfb is missing.

#include <imgui.h>
#include <imgui_internal.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_state.hpp"
#include "ask.hpp"
#include "civil/ask.hpp"
#include "jobs.hpp"
#include "model_index.hpp"
#include "search.hpp"
#include "search_panel.hpp"
#include "smoke_process.hpp"
#include "start_up.hpp"
#include "ui/ui.hpp"
#include "window_shell.hpp"

// Xlib's macros (None, Bool, True) would break the headers above.
#include <GLFW/glfw3.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

constexpr int SKIPPED = 77;
using smoke::Clock;

int failures = 0;
bool script_ended = false;

void check(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "FAIL: %s\n", what.c_str());
  ++failures;
}

// The user's side of the X server: a second connection that presses keys
// and moves the pointer.
class XUser {
 public:
  explicit XUser(Display* display) : display_(display) {}

  void key(KeySym symbol, bool down) {
    KeyCode code = XKeysymToKeycode(display_, symbol);
    XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
    XFlush(display_);
  }
  // Types ASCII text, with Shift where the keymap needs it; each key press
  // `every_ms` after the one before, when asked.
  void type(const std::string& text, unsigned long every_ms = CurrentTime) {
    for (char c : text) {
      KeySym symbol = c == ' ' ? XK_space : static_cast<KeySym>(static_cast<unsigned char>(c));
      KeyCode code = XKeysymToKeycode(display_, symbol);
      bool shift = XkbKeycodeToKeysym(display_, code, 0, 0) != symbol;
      if (shift) XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, XK_Shift_L), True, CurrentTime);
      XTestFakeKeyEvent(display_, code, True, every_ms);
      XTestFakeKeyEvent(display_, code, False, CurrentTime);
      if (shift) XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, XK_Shift_L), False, CurrentTime);
    }
    XFlush(display_);
  }
  // A press and its release sent together, as a quick tap reaches the
  // window between two frames; with Ctrl held around it when asked. The
  // press may wait `after_ms` behind what was sent before: GLFW takes two
  // presses of a key in the same millisecond for one, as no hand makes two.
  void tap(KeySym symbol, bool ctrl, unsigned long after_ms = CurrentTime) {
    const KeyCode control = XKeysymToKeycode(display_, XK_Control_L);
    const KeyCode code = XKeysymToKeycode(display_, symbol);
    if (ctrl) XTestFakeKeyEvent(display_, control, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, True, after_ms);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    if (ctrl) XTestFakeKeyEvent(display_, control, False, CurrentTime);
    XFlush(display_);
  }
  // Ctrl and a key as xdotool's "key ctrl+k" sends them: Ctrl goes up 9 ms
  // after the key went down, before the key's own release.
  void chord_released_first(KeySym symbol) {
    const KeyCode control = XKeysymToKeycode(display_, XK_Control_L);
    const KeyCode code = XKeysymToKeycode(display_, symbol);
    XTestFakeKeyEvent(display_, control, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, control, False, 9);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XFlush(display_);
  }
  void move(int x, int y) {
    XTestFakeMotionEvent(display_, 0, x, y, CurrentTime);
    XFlush(display_);
  }
  void button(bool down) {
    XTestFakeButtonEvent(display_, 1, down ? True : False, CurrentTime);
    XFlush(display_);
  }

  // The whole screen as RGB rows.
  std::vector<unsigned char> shot(int& width, int& height) {
    Window root = DefaultRootWindow(display_);
    XWindowAttributes attributes;
    XGetWindowAttributes(display_, root, &attributes);
    width = attributes.width;
    height = attributes.height;
    std::vector<unsigned char> rgb;
    XImage* image = XGetImage(display_, root, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (image == nullptr) return rgb;
    rgb.reserve(std::size_t(width) * std::size_t(height) * 3);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        unsigned long pixel = XGetPixel(image, x, y);
        rgb.push_back(static_cast<unsigned char>((pixel >> 16) & 0xff));
        rgb.push_back(static_cast<unsigned char>((pixel >> 8) & 0xff));
        rgb.push_back(static_cast<unsigned char>(pixel & 0xff));
      }
    XDestroyImage(image);
    return rgb;
  }

 private:
  Display* display_;
};

// One step of the script: an action sent to the X server, then a condition
// on the application that must hold within the time given (stretched for a
// slower build). A step normally takes a few frames: the times only bound a
// failure, so they leave room for a loaded machine.
struct Step {
  std::string name;
  std::function<void()> act;
  std::function<bool()> done;
  double seconds = 30;
  int min_frames = 3;  // frames after the action before `done` is asked
};

// Whether the window holds a GLFW key down, as the events read so far say.
bool held(int key) { return glfwGetKey(glfwGetCurrentContext(), key) == GLFW_PRESS; }

// The GLFW key of the keys the script presses.
int glfw_key(KeySym symbol) {
  if (symbol >= XK_a && symbol <= XK_z) return GLFW_KEY_A + int(symbol - XK_a);
  switch (symbol) {
    case XK_Down: return GLFW_KEY_DOWN;
    case XK_Return: return GLFW_KEY_ENTER;
    case XK_Escape: return GLFW_KEY_ESCAPE;
    case XK_Tab: return GLFW_KEY_TAB;
    default: return GLFW_KEY_UNKNOWN;
  }
}

const desktop::ui::WidgetRecord* drawn(const std::string& label, const std::string& kind = {}) {
  for (const auto& record : desktop::ui::recorded())
    if (record.label == label && (kind.empty() || record.kind == kind)) return &record;
  return nullptr;
}

int count_drawn(const std::string& kind) {
  return int(std::count_if(desktop::ui::recorded().begin(), desktop::ui::recorded().end(),
                           [&](const auto& record) { return record.kind == kind; }));
}

std::string answer_digits(const desktop::CapabilityPage& page, const std::string& symbol) {
  if (!page.outcome) return {};
  for (const auto& line : page.outcome->lines)
    if (line.symbol == symbol) return line.digits;
  return {};
}

bool one_colour(const std::vector<unsigned char>& rgb) {
  for (std::size_t i = 3; i + 2 < rgb.size(); i += 3)
    if (rgb[i] != rgb[0] || rgb[i + 1] != rgb[1] || rgb[i + 2] != rgb[2]) return false;
  return true;
}

// WCAG's relative luminance of an sRGB colour and the contrast of two.
double luminance(const unsigned char* rgb) {
  double sum = 0;
  const double weights[3] = {0.2126, 0.7152, 0.0722};
  for (int k = 0; k < 3; ++k) {
    const double c = rgb[k] / 255.0;
    sum += weights[k] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
  }
  return sum;
}
double contrast(const unsigned char* a, const unsigned char* b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

const std::string QUESTION = "Manning n from chezy with Chezy C = 35 m^0.5/s and hydraulic radius = 0.4 m.";

// The real application, as the program's window runs it, with the script
// played between its frames.
class ScriptedApp final : public desktop::ShellApp {
 public:
  ScriptedApp(XUser& user, std::string folder)
      : user_(user),
        folder_(std::move(folder)),
        // Light at first: the script switches to dark and back.
        shell_(desktop::create_app({{}, "light", {}})) {
    build_script();
  }

  void update() override {
    // A press is seen in the frame in which its key goes down.
    if (ImGui::GetIO().KeysDownDuration[GLFW_KEY_TAB] == 0.0f) ++tabs_seen_;
    shell_->update();
    ++frames_;
    if (frames_ < 5) return;  // windows that fit their content settle first
    advance();
  }
  // Frames keep coming so the script sees the application settle.
  double next_frame_in() const override { return 1.0 / 60.0; }

 private:
  desktop::DesktopApp& app() { return desktop::desktop_app_of(*shell_); }

  // Between steps the held keys and buttons are released a few frames later.
  void advance() {
    if (step_ >= script_.size()) {
      script_ended = true;
      glfwSetWindowShouldClose(glfwGetCurrentContext(), GLFW_TRUE);
      return;
    }
    Step& step = script_[step_];
    if (!started_) {
      started_ = true;
      deadline_ = smoke::deadline_in(step.seconds);
      step_frames_ = 0;
      if (step.act) step.act();
      return;
    }
    ++step_frames_;
    // A few frames at least: the inputs of the action are all seen.
    if (step_frames_ < step.min_frames) return;
    if (step.done()) {
      next();
      return;
    }
    if (Clock::now() > deadline_) {
      check(false, "no result within " + std::to_string(int(step.seconds * QV_SMOKE_TIME_SCALE)) + " s: " + step.name);
      script_.resize(step_ + 1);  // the later steps build on this one
      next();
    }
  }
  void next() {
    ++step_;
    started_ = false;
  }

  // A key (with Ctrl) goes down now and up in the first frame that holds it
  // (GLFW's key state, read before the application may take the press): a
  // key held, as against the taps below, and never over slow frames, in
  // which it would repeat. The next step waits for a frame that holds it no
  // more.
  void key_steps(const std::string& name, KeySym symbol, bool ctrl, std::function<bool()> done, double seconds = 30) {
    const int key = glfw_key(symbol);
    script_.push_back({name,
                       [this, symbol, ctrl] {
                         if (ctrl) user_.key(XK_Control_L, true);
                         user_.key(symbol, true);
                       },
                       [this, symbol, ctrl, key] {
                         if (!held(key) || (ctrl && !held(GLFW_KEY_LEFT_CONTROL))) return false;
                         user_.key(symbol, false);
                         if (ctrl) user_.key(XK_Control_L, false);
                         return true;
                       },
                       30, 1});
    script_.push_back(
        {name + " released", nullptr, [key] { return !held(key) && !held(GLFW_KEY_LEFT_CONTROL); }, 30, 1});
    script_.push_back({name + ": result", nullptr, std::move(done), seconds});
  }
  // The pointer to the middle of a drawn field, a press and a release.
  void click_steps(const std::string& label, const std::string& kind) {
    script_.push_back({"pointer to " + label, [this, label, kind] {
                         const auto* record = drawn(label, kind);
                         check(record != nullptr, label + " is drawn");
                         if (record == nullptr) return;
                         int x = 0;
                         int y = 0;
                         glfwGetWindowPos(glfwGetCurrentContext(), &x, &y);
                         user_.move(x + int((record->min.x + record->max.x) / 2),
                                    y + int((record->min.y + record->max.y) / 2));
                       },
                       [] { return true; }, 5});
    script_.push_back({"press on " + label, [this] { user_.button(true); }, [] { return true; }, 5});
    script_.push_back({"release on " + label, [this] { user_.button(false); }, [] { return true; }, 5});
  }
  // A tap (see XUser::tap), then a condition on what it did.
  void tap_step(const std::string& name, KeySym symbol, bool ctrl, std::function<bool()> done, double seconds = 30) {
    script_.push_back({"tap " + name, [this, symbol, ctrl] {
                         generation_ = app().generation;
                         field_ = ImGui::GetActiveID();
                         user_.tap(symbol, ctrl);
                         ++taps_;
                       },
                       std::move(done), seconds});
  }
  void type_step(const std::string& text, std::function<bool()> done) {
    script_.push_back({"type \"" + text + "\"", [this, text] {
                         user_.type(text);
                         taps_ += int(text.size());
                       },
                       std::move(done), 30});
  }
  void shot_step(const std::string& name, std::vector<unsigned char>& into) {
    script_.push_back({"screenshot " + name, [this, name, &into] {
                         int width = 0;
                         int height = 0;
                         into = user_.shot(width, height);
                         std::string path = folder_ + "/xtest-" + name + ".png";
                         check(!into.empty() &&
                                   stbi_write_png(path.c_str(), width, height, 3, into.data(), width * 3) != 0,
                               "screenshot written: " + path);
                       },
                       [] { return true; }, 5});
  }

  // A screenshot with About open: its fill follows the theme and its text
  // stands out from it.
  void about_shot_step(const std::string& name, bool dark) {
    script_.push_back({"About in the " + name + " theme", [this, name, dark] {
                         int width = 0;
                         int height = 0;
                         std::vector<unsigned char> rgb = user_.shot(width, height);
                         const std::string path = folder_ + "/xtest-about-" + name + ".png";
                         check(!rgb.empty() && stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) != 0,
                               "screenshot written: " + path);
                         const ImGuiWindow* about = ImGui::FindWindowByName(("About " + desktop::app_title()).c_str());
                         const auto* version = drawn("Version 1.2.0");
                         check(about != nullptr && version != nullptr, "About is open");
                         if (rgb.empty() || about == nullptr || version == nullptr) return;
                         int x = 0;
                         int y = 0;
                         glfwGetWindowPos(glfwGetCurrentContext(), &x, &y);
                         auto pixel = [&](float px, float py) {
                           const int cx = std::clamp(x + int(px), 0, width - 1), cy = std::clamp(y + int(py), 0, height - 1);
                           return &rgb[(std::size_t(cy) * std::size_t(width) + std::size_t(cx)) * 3];
                         };
                         // Below the last line, inside the window's margin.
                         const unsigned char* fill = pixel(about->Pos.x + about->Size.x * 0.5f, about->Pos.y + about->Size.y - 5);
                         double best = 1;
                         for (float py = version->min.y; py < version->max.y; ++py)
                           for (float px = version->min.x; px < version->max.x; ++px)
                             best = std::max(best, contrast(pixel(px, py), fill));
                         check(dark ? luminance(fill) < 0.05 : luminance(fill) > 0.8,
                               "About's fill is the " + name + " theme's");
                         check(best >= 4.5, "About's text stands out from its fill in the " + name + " theme (contrast " +
                                                std::to_string(best) + ")");
                       },
                       [] { return true; }, 5});
  }

  std::vector<desktop::SearchEntry> hits() {
    return desktop::search_this_model(app().search, desktop::SEARCH_PANEL_LIMIT);
  }
  bool page_is(const std::string& key) {
    auto* page = app().capability_page();
    return page != nullptr && page->key == key;
  }
  bool page_answered() {
    auto* page = app().capability_page();
    return page != nullptr && !page->busy && page->outcome && page->outcome->answered;
  }

  void build_script() {
    shot_step("before", before_);

    // The side panel: Ctrl+K focuses it and typing searches.
    key_steps("Ctrl+K", XK_k, true, [] { return ImGui::GetIO().WantTextInput; });
    type_step("chezy", [this] { return app().search == "chezy" && count_drawn("hit") > 0; });
    script_.push_back({"chezy hits", [this] {
                         std::vector<std::string> keys;
                         for (const auto& hit : hits()) keys.push_back(hit.key);
                         for (const char* key : {"chezy_velocity", "chezy_from_manning", "manning_from_chezy"})
                           check(std::find(keys.begin(), keys.end(), key) != keys.end(),
                                 std::string("\"chezy\" finds ") + key);
                         check(app().selected_hit == 0, "the first hit is selected");
                         check(int(keys.size()) == count_drawn("hit"), "every hit is drawn as a row");
                       },
                       [] { return true; }, 5});
    shot_step("hits", hits_shot_);
    key_steps("ArrowDown", XK_Down, false, [this] { return app().selected_hit == 1; });
    key_steps("Enter on the hits", XK_Return, false, [this] {
      auto found = hits();
      return found.size() > 1 && page_is(found[1].key) && page_answered();
    }, 60);

    // A search that finds nothing, then Escape.
    key_steps("Ctrl+K again", XK_k, true, [] { return ImGui::GetIO().WantTextInput; });
    key_steps("Ctrl+A", XK_a, true, [] { return true; });
    type_step("zzqx", [this] {
      return app().search == "zzqx" && hits().empty() && count_drawn("hit") == 0 &&
             drawn("Nothing matches. Try fewer or shorter words.") != nullptr;
    });
    key_steps("Escape", XK_Escape, false, [this] { return app().search.empty(); });

    // The ask box: a worked question, read and answered.
    click_steps("ask", "field");
    type_step(QUESTION, [this] { return app().ask == QUESTION; });
    key_steps("Enter on the question", XK_Return, false, [this] {
      return app().ask_reading && page_is("manning_from_chezy") && page_answered();
    }, 60);
    script_.push_back({"the question's answer", [this] {
                         const auto& reading = app().ask_reading;
                         check(reading && reading->capability.key == "manning_from_chezy" && reading->answered,
                               "the question reads as manning_from_chezy, answered");
                         check(!app().ask_miss, "no miss beside the reading");
                         auto* page = app().capability_page();
                         check(page && answer_digits(*page, "n") == "0.0245249776838",
                               "the page answers n = 0.0245249776838");
                       },
                       [] { return true; }, 5});
    shot_step("answer", answer_shot_);

    // A question no model reads.
    click_steps("ask", "field");
    key_steps("Ctrl+A in the ask box", XK_a, true, [] { return true; });
    type_step("zzqx qqq", [this] { return app().ask == "zzqx qqq"; });
    key_steps("Enter on the nonsense", XK_Return, false, [this] { return app().ask_miss.has_value(); });
    script_.push_back({"the miss", [this] {
                         check(app().ask_miss &&
                                   app().ask_miss->message == civil::ask("zzqx qqq").find("message")->as_string(),
                               "the miss has the reader's message");
                         check(!app().ask_reading, "no reading beside the miss");
                       },
                       [] { return true; }, 5});
    script_.push_back({"screenshots", [this] {
                         for (const auto* shot : {&hits_shot_, &answer_shot_}) {
                           check(!one_colour(*shot), "a screenshot is not one colour");
                           check(*shot != before_, "a screenshot differs from the one before typing");
                         }
                       },
                       [] { return true; }, 5});

    // The theme switched with the top bar's button, About open over the page.
    click_steps("\xE2\x98\xBE Dark", "button");
    script_.push_back({"the dark theme", nullptr, [this] { return app().dark; }});
    click_steps("About", "button");
    script_.push_back({"About opens", nullptr, [this] { return app().about_open && drawn("Version 1.2.0"); }});
    about_shot_step("dark", true);
    click_steps("\xE2\x98\x80 Light", "button");
    script_.push_back({"the light theme", nullptr, [this] { return !app().dark && drawn("Version 1.2.0"); }});
    about_shot_step("light", false);

    // Esc closes About and gives the keyboard back to the ask box, which
    // held it; Tab goes through the search box and the form's values and
    // units (C, R) to Compute, and Enter there computes.
    key_steps("Escape on About", XK_Escape, false, [this] { return !app().about_open; });
    script_.push_back({"the ask box holds the keyboard", nullptr, [] {
                         const auto focused = desktop::ui::focused_field();
                         const auto* ask = drawn("ask", "field");
                         return focused && ask && focused->first.y == ask->min.y;
                       }});
    for (int stop = 1; stop <= 6; ++stop)
      key_steps("Tab " + std::to_string(stop), XK_Tab, false,
                [stop] { return desktop::ui::keyboard_on_button() == (stop == 6); });
    script_.push_back({"generation before Enter", [this] { generation_ = app().generation; }, [] { return true; }, 5});
    key_steps("Enter on Compute", XK_Return, false,
              [this] { return app().generation == generation_ + 1 && page_answered(); }, 60);

    // Quick taps, each press and release sent at once: every one is seen,
    // in the order typed.
    auto computed = [this] { return app().generation == generation_ + 1 && page_answered(); };
    auto in_search = [this] {
      return ImGui::GetIO().WantTextInput && !desktop::ui::keyboard_on_button() && app().capability_page() != nullptr;
    };
    tap_step("Enter on Compute", XK_Return, false, computed, 60);
    tap_step("Space on Compute", XK_space, false, computed, 60);
    tap_step("Ctrl+Enter", XK_Return, true, computed, 60);
    tap_step("Ctrl+K", XK_k, true, in_search);
    type_step("chezy", [this] { return app().search == "chezy"; });
    tap_step("Ctrl+A in the search box", XK_a, true, [] { return true; });
    type_step("manning", [this] { return app().search == "manning"; });
    tap_step("Esc in the search box", XK_Escape, false, [this] { return app().search.empty(); });
    tap_step("Ctrl+K again", XK_k, true, in_search);
    // From the search box through C, its unit, R and its unit to Compute.
    for (int stop = 1; stop <= 5; ++stop)
      tap_step("Tab " + std::to_string(stop), XK_Tab, false, [this, stop] {
        if (stop == 5) return desktop::ui::keyboard_on_button();
        return ImGui::GetActiveID() != 0 && ImGui::GetActiveID() != field_;
      });
    // A hundred and one Tabs in a row, 3 ms apart, faster than frames come:
    // each is seen once, and the keyboard goes round the page's eight stops
    // (ask, search, C and R with their units, Compute, Reset) from the
    // search box to Compute.
    tap_step("Ctrl+K before a hundred Tabs", XK_k, true, in_search);
    script_.push_back({"a hundred and one Tabs",
                       [this] {
                         tabs_from_ = tabs_seen_;
                         for (int i = 0; i < 101; ++i) user_.tap(XK_Tab, false, 3);
                         taps_ += 101;
                       },
                       [this] {
                         if (tabs_seen_ - tabs_from_ < 101) return false;
                         check(tabs_seen_ - tabs_from_ == 101, "each of a hundred and one Tabs is seen once");
                         return desktop::ui::keyboard_on_button() && drawn("Compute", "button") != nullptr;
                       },
                       60});
    // Ctrl let go before the letter: the chord counts by the keys held when
    // the letter went down.
    const auto search_focused = [] {
      const auto focused = desktop::ui::focused_field();
      const auto* search = drawn("search", "field");
      return focused && search && focused->first.x == search->min.x && focused->first.y == search->min.y;
    };
    click_steps("ask", "field");
    script_.push_back({"Ctrl+K, Ctrl released first", [this] { user_.chord_released_first(XK_k); }, search_focused});
    // Forty-six characters typed into the ask box 5 ms apart, faster than
    // frames come, then a click on the search box: each lands where it was
    // typed, and the click after them.
    click_steps("ask", "field");
    tap_step("Ctrl+A in the ask box", XK_a, true, [] { return true; });
    const std::string typed = "critical depth of a channel b 3 m q 8 m3 s y 1";
    script_.push_back({"46 characters, then a click on the search box",
                       [this, typed] {
                         app().search.clear();
                         user_.type(typed, 5);
                         taps_ += int(typed.size());
                         const auto* search = drawn("search", "field");
                         check(search != nullptr, "the search box is drawn");
                         if (search == nullptr) return;
                         int x = 0;
                         int y = 0;
                         glfwGetWindowPos(glfwGetCurrentContext(), &x, &y);
                         user_.move(x + int((search->min.x + search->max.x) / 2), y + int((search->min.y + search->max.y) / 2));
                         user_.button(true);
                         user_.button(false);
                       },
                       [this, typed, search_focused] {
                         if (app().ask.size() < typed.size() && app().search.empty()) return false;
                         check(app().ask == typed, "every character typed before the click is in the ask box");
                         check(app().search.empty(), "none is in the search box");
                         return search_focused();
                       },
                       60});
    script_.push_back({"over a hundred taps", [this] { check(taps_ > 100, "over a hundred taps were sent"); },
                       [] { return true; }, 5});
  }

  std::uint64_t generation_ = 0;
  ImGuiID field_ = 0;
  int taps_ = 0;
  int tabs_seen_ = 0;
  int tabs_from_ = 0;

  std::vector<unsigned char> before_, hits_shot_, answer_shot_;

  XUser& user_;
  std::string folder_;
  std::unique_ptr<desktop::ShellApp> shell_;
  std::vector<Step> script_;
  std::size_t step_ = 0;
  bool started_ = false;
  Clock::time_point deadline_;
  int step_frames_ = 0;
  int frames_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: desktop_window_xtest <folder for the screenshots>\n", stderr);
    return 2;
  }
  if (!smoke::on_path("Xvfb")) {
    std::puts("Xvfb is missing: the window test is skipped");
    return SKIPPED;
  }
  auto server = smoke::start_xvfb();
  if (!server) {
    std::fputs("FAIL: Xvfb did not start\n", stderr);
    return 1;
  }
  const auto& [xvfb, display_name] = *server;
  setenv("DISPLAY", display_name.c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
  Display* display = XOpenDisplay(display_name.c_str());
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (display == nullptr || !XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
    std::fputs("FAIL: no XTest on the private server\n", stderr);
    smoke::stop(xvfb, SIGTERM);
    return 1;
  }

  // A key held over a few slow frames (a loaded machine, sanitizers) would
  // otherwise repeat: one ArrowDown must move the selection by one.
  XAutoRepeatOff(display);
  XFlush(display);

  XUser user(display);
  desktop::ui::set_recording(true);
  std::optional<std::string> error =
      desktop::run_window_shell(desktop::main_window_settings(), [&]() -> std::unique_ptr<desktop::ShellApp> {
        return std::make_unique<ScriptedApp>(user, argv[1]);
      });
  desktop::ui::set_recording(false);
  desktop::end_job_threads(desktop::JOB_EXIT_BOUND);
  check(!error, "the window opens: " + error.value_or(""));

  check(script_ended, "the script ran to its end");
  XCloseDisplay(display);
  smoke::stop(xvfb, SIGTERM);
  return failures == 0 ? 0 : 1;
}
