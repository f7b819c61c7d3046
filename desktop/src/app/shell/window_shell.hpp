#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

// Straight-alpha RGBA pixels, row by row from the top.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;
};

struct WindowSettings {
  std::string title;
  std::string app_id;  // the X11 class and instance name
  int width = 0;       // inner size
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  std::optional<RgbaImage> icon;
};

// The inner size and minimum of a window on a work area `area_width` x
// `area_height` whose frame adds `frame_width` and `frame_height`: the wanted
// sizes where the window and its frame fit, else as much as fits. An area of
// 0 (unknown) fits anything.
struct WindowSize {
  int width = 0, height = 0, min_width = 0, min_height = 0;
};
WindowSize fit_window(const WindowSettings& settings, int area_width, int area_height, int frame_width,
                      int frame_height);

// A rectangle of the window in logical points.
struct ShellRect {
  float left = 0, top = 0, right = 0, bottom = 0;
};

// What the shell drives once the window and its OpenGL context exist: it lays
// out one frame with Dear ImGui on every call, on the main thread.
class ShellApp {
 public:
  virtual ~ShellApp() = default;
  virtual void update() = 0;
  // Seconds until a frame is due without any event; negative: none is.
  virtual double next_frame_in() const { return -1; }
  // Asked after a frame that was only due, with no event before it: the one
  // part of the window that frame changed (a blinking caret's field), when
  // the rest is sure to be as the frame before drew it.
  virtual std::optional<ShellRect> changed_only() const { return std::nullopt; }
};

using AppCreator = std::function<std::unique_ptr<ShellApp>()>;

// Opens the window, calls `create_app` once and runs the event loop on the
// calling thread until the window is closed. Frames are drawn only after an
// event or a repaint request. Returns the error text when the window or its
// OpenGL context cannot be made.
std::optional<std::string> run_window_shell(const WindowSettings& settings,
                                            const AppCreator& create_app);

// Asks the running shell for a new frame; safe from any thread, and does
// nothing when no shell runs.
void request_repaint();

}  // namespace desktop
