// Checks the built program from outside, the way a user meets it:
//   desktop_program_check Console <program>     its answers on the console
//   desktop_program_check NoDisplay <program>   its failure without a display
//   desktop_program_check SelfTest <program>    its self-test report, without a display
//   desktop_program_check Window <program> [screenshot.png]
//       its window on a private Xvfb server: class, title, sizes, icon, a
//       drawn frame, and a clean exit when the window is closed.
//   desktop_program_check SmallScreen <program> [screenshot.png]
//       the same on an 800 x 600 screen, which the window fits.
//   desktop_program_check Page <program> dark|light <screenshot.png>
//       a computed capability page in that theme: its colours on screen,
//       and no file written under a fresh HOME and cache folder.
// Exit code 0 when everything holds, 1 otherwise, 77 when Xvfb is missing.

#include "smoke_process.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stb_image_write.h>

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr int SKIPPED = 77;

const std::string TITLE = "Quelta Civil Engineering";
const std::string PROGRAM_NAME = "quelta-civil-engineering";
constexpr int WIDTH = 1320;
constexpr int HEIGHT = 860;
constexpr int MIN_WIDTH = 760;
constexpr int MIN_HEIGHT = 520;

// The private server's screen; the window takes its size where it fits.
int screen_width = 1600;
int screen_height = 1000;
int window_width() { return std::min(WIDTH, screen_width); }
int window_height() { return std::min(HEIGHT, screen_height); }
constexpr int ICON_SIZE = 256;

using smoke::Clock;
using smoke::deadline_in;
using smoke::exec_or_die;
using smoke::on_path;
using smoke::start_xvfb;
using smoke::stop;
using smoke::wait_until;

int failures = 0;

void fail(const std::string& what) {
  std::fprintf(stderr, "FAIL: %s\n", what.c_str());
  ++failures;
}

void check(bool ok, const std::string& what) {
  if (!ok) fail(what);
}

std::string quoted(const std::string& text) {
  std::ostringstream out;
  out << '"';
  for (char c : text) {
    if (c == '\n') {
      out << "\\n";
    } else {
      out << c;
    }
  }
  out << '"';
  return out.str();
}

void check_text(const std::string& what, const std::string& got, const std::string& want) {
  if (got != want) fail(what + ": got " + quoted(got) + ", want " + quoted(want));
}

std::string describe_status(int status) {
  if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

struct Captured {
  int status = 0;
  std::string out;
  std::string err;
  bool timed_out = false;
};

// Runs the program to its end, or until the deadline, where it is killed:
// what it wrote until then is kept either way.
Captured run_captured(const std::string& program, const std::vector<std::string>& args,
                      bool without_display, std::optional<Clock::time_point> deadline = std::nullopt) {
  int out_pipe[2];
  int err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) {
    std::perror("pipe");
    std::exit(1);
  }
  pid_t child = fork();
  if (child == 0) {
    dup2(out_pipe[1], STDOUT_FILENO);
    dup2(err_pipe[1], STDERR_FILENO);
    close(out_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[0]);
    close(err_pipe[1]);
    if (without_display) {
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
    }
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    exec_or_die(argv);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);

  Captured result;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_fds = 2;
  while (open_fds > 0) {
    int wait_ms = -1;
    if (deadline && !result.timed_out) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
      if (left <= 0) {
        result.timed_out = true;
        kill(child, SIGKILL);
      } else {
        wait_ms = static_cast<int>(std::min<long long>(left, 1000));
      }
    }
    const int ready = poll(fds, 2, wait_ms);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_fds;
      }
    }
  }
  waitpid(child, &result.status, 0);
  return result;
}

int check_console(const std::string& program) {
  const std::string version = TITLE + " 1.2.0 (model civil_engineering)\n";
  const std::string usage = "usage: " + PROGRAM_NAME +
                            " [--open <model>/<capability>] [--theme dark|light] "
                            "[--ask \"question\"] | --selftest | --version | --help\n";
  const std::string options =
      "Options: --open <model>/<capability>, --theme dark|light, --ask \"question\", --selftest, --version, --help.\n";
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string out;  // the first line of standard output
    std::string err;
  };
  // Refused lines run without a display: a program that went on to its
  // window would end with 1 and the window's message.
  const Case cases[] = {
      {{"-V"}, 0, version, ""},
      {{"--version"}, 0, version, ""},
      {{"--ask", "-V"}, 0, version, ""},
      {{"--help", "--version"}, 0, version, ""},
      {{"-h"}, 0, usage, ""},
      {{"--selftest", "-h"}, 0, usage, ""},
      {{"--theme", "blue"}, 2, "", PROGRAM_NAME + ": --theme takes dark or light, not \"blue\".\n"},
      {{"--open"}, 2, "", PROGRAM_NAME + ": --open needs a value: --open <model>/<capability>.\n"},
      {{"--bogus"}, 2, "", PROGRAM_NAME + ": Unknown option \"--bogus\". " + options},
      {{"--theme", "dark", "stray"}, 2, "", PROGRAM_NAME + ": Unexpected argument \"stray\". " + options},
  };
  for (const Case& c : cases) {
    std::string name = "arguments";
    for (const std::string& arg : c.args) name += " " + arg;
    Captured got = run_captured(program, c.args, c.exit_code != 0);
    check(WIFEXITED(got.status) && WEXITSTATUS(got.status) == c.exit_code,
          name + ": " + describe_status(got.status) + ", want exit code " +
              std::to_string(c.exit_code));
    check_text(name + ": standard output", got.out.substr(0, got.out.find('\n') + 1), c.out);
    check_text(name + ": standard error", got.err, c.err);
  }
  return failures == 0 ? 0 : 1;
}

int check_no_display(const std::string& program) {
  const std::string prefix = "Quelta could not open its window: ";
  Captured got = run_captured(program, {}, true);
  std::printf("%s", got.err.c_str());
  std::fflush(stdout);
  check(WIFEXITED(got.status) && WEXITSTATUS(got.status) == 1,
        describe_status(got.status) + ", want exit code 1");
  check_text("standard output", got.out, "");
  check(got.err.size() > prefix.size() + 1 && got.err.compare(0, prefix.size(), prefix) == 0 &&
            got.err.back() == '\n' && got.err.find('\n') == got.err.size() - 1,
        "standard error " + quoted(got.err) + " is not one line " + quoted(prefix + "..."));
  return failures == 0 ? 0 : 1;
}

// Whether the text has the shape: in it "#" stands for one or more digits,
// "~" for one digit, "@" for one or more of a-z, 0-9 and "_", every other
// character for itself.
bool matches_shape(std::string_view text, std::string_view shape) {
  std::size_t at = 0;
  for (char want : shape) {
    if (want == '~') {
      if (at == text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) return false;
      ++at;
    } else if (want == '#' || want == '@') {
      const std::size_t start = at;
      while (at < text.size() && (std::isdigit(static_cast<unsigned char>(text[at])) ||
                                  (want == '@' && (std::islower(static_cast<unsigned char>(text[at])) ||
                                                   text[at] == '_')))) {
        ++at;
      }
      if (at == start) return false;
    } else if (at < text.size() && text[at] == want) {
      ++at;
    } else {
      return false;
    }
  }
  return at == text.size();
}

// The model's table row: the id filled to 26, then counts right-aligned to
// 5, 7, 8, 8 and 9, with 88 capabilities and 88 solved.
bool table_row_shape(const std::string& row) {
  const std::string id = "civil_engineering";
  if (row.compare(0, 26, id + std::string(26 - id.size(), ' ')) != 0) return false;
  std::size_t at = 26;
  std::vector<std::string> counts;
  for (std::size_t width : {5, 7, 8, 8, 9}) {
    if (at + 1 + width > row.size() || row[at] != ' ') return false;
    const std::string column = row.substr(at + 1, width);
    const std::size_t digits = column.find_first_not_of(' ');
    if (digits == std::string::npos || !matches_shape(column.substr(digits), "#")) return false;
    counts.push_back(column.substr(digits));
    at += 1 + width;
  }
  return at == row.size() && counts[0] == "88" && counts[1] == "88";
}

// The passing report; times, figure counts and the slowest capability vary.
int check_selftest(const std::string& program) {
  // The sanitizer build would list the leak suppressions it used on standard
  // error at exit.
  if (const char* lsan = std::getenv("LSAN_OPTIONS")) {
    setenv("LSAN_OPTIONS", (std::string(lsan) + ":print_suppressions=0").c_str(), 1);
  }
  // Its own deadline comes before the test's timeout, so that a self-test
  // that does not end leaves what it wrote in the log.
  constexpr int SELFTEST_SECONDS = 240;
  Captured got = run_captured(program, {"--selftest"}, true, deadline_in(SELFTEST_SECONDS));
  std::printf("%s", got.out.c_str());
  std::fflush(stdout);
  if (!got.err.empty()) std::fprintf(stderr, "the self-test's standard error:\n%s\n", got.err.c_str());
  if (got.timed_out) {
    fail("the self-test did not end within " + std::to_string(SELFTEST_SECONDS * QV_SMOKE_TIME_SCALE) + " s");
    return 1;
  }
  check(WIFEXITED(got.status) && WEXITSTATUS(got.status) == 0,
        describe_status(got.status) + ", want exit code 0");
  check_text("standard error", got.err, "");
  std::vector<std::string> lines;
  std::istringstream in(got.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  check(!got.out.empty() && got.out.back() == '\n', "the report does not end with a line feed");
  if (lines.size() != 6) {
    fail("the report has " + std::to_string(lines.size()) + " lines, want 6");
    return 1;
  }
  check_text("title line", lines[0], TITLE + " 1.2.0 self-test: 1 models");
  check_text("table header", lines[1], "model                       caps  solved  figures  explain        ms");
  check(table_row_shape(lines[2]), "table row " + quoted(lines[2]) + " is not civil_engineering with 88 solved of 88");
  check_text("ASK line", lines[3],
             "ASK example_questions=88 read_as_own_capability=88 (100.0%) own_in_top6=88 (100.0%)");
  check_text("MATH line", lines[4],
             "MATH formulas=88 typeset=88 (100.00%) shown_as_text=0 conditions=240 "
             "conditions_with_typeset_math=99 failed=0");
  // As many workers as the processors the program may use (taskset narrows
  // them), up to 8.
  cpu_set_t usable;
  const unsigned processors = sched_getaffinity(0, sizeof usable, &usable) == 0 ? unsigned(CPU_COUNT(&usable)) : 0;
  const unsigned threads = processors == 0 ? 2 : std::min(processors, 8u);
  check(matches_shape(lines[5],
                      "SUMMARY models=1 capabilities=88 solved=88 not_answered=0 crashed=0 figures=# "
                      "(capabilities with figures 88) figures_not_drawn=0 explained=87 slowest=#ms "
                      "(civil_engineering/@) total=#.~s threads=" +
                          std::to_string(threads) + " => PASS"),
        "SUMMARY line " + quoted(lines[5]));
  return failures == 0 ? 0 : 1;
}

// Windows may vanish between listing and asking; such errors are not ours.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

std::optional<Window> find_program_window(Display* display) {
  Window root_return = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count) ==
      0) {
    return std::nullopt;
  }
  std::optional<Window> found;
  for (unsigned int i = 0; i < count && !found; ++i) {
    XClassHint hint{};
    if (XGetClassHint(display, children[i], &hint) == 0) continue;
    bool ours = hint.res_name != nullptr && hint.res_class != nullptr &&
                hint.res_name == PROGRAM_NAME && hint.res_class == PROGRAM_NAME;
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    XWindowAttributes attributes;
    if (ours && XGetWindowAttributes(display, children[i], &attributes) != 0 &&
        attributes.map_state == IsViewable) {
      found = children[i];
    }
  }
  if (children) XFree(children);
  return found;
}

// Gives the 32-bit items of a window property, or nothing when it is missing.
std::optional<std::vector<unsigned long>> property_items(Display* display, Window window,
                                                         const char* name, Atom type) {
  Atom actual_type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1 << 20, False,
                         type, &actual_type, &format, &count, &remaining, &data) != Success ||
      data == nullptr) {
    return std::nullopt;
  }
  std::optional<std::vector<unsigned long>> items;
  if (format == 32) {
    const unsigned long* values = reinterpret_cast<const unsigned long*>(data);
    items.emplace(values, values + count);
  }
  XFree(data);
  return items;
}

std::optional<std::string> utf8_property(Display* display, Window window, const char* name) {
  Atom actual_type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4096, False,
                         XInternAtom(display, "UTF8_STRING", False), &actual_type, &format, &count,
                         &remaining, &data) != Success ||
      data == nullptr) {
    return std::nullopt;
  }
  std::string text(reinterpret_cast<const char*>(data), count);
  XFree(data);
  return text;
}

void check_window_properties(Display* display, Window window) {
  char* name = nullptr;
  if (XFetchName(display, window, &name) != 0 && name != nullptr) {
    check_text("WM_NAME", name, TITLE);
    XFree(name);
  } else {
    fail("the window has no WM_NAME");
  }
  std::optional<std::string> net_name = utf8_property(display, window, "_NET_WM_NAME");
  check_text("_NET_WM_NAME", net_name.value_or("(none)"), TITLE);

  XWindowAttributes attributes;
  XGetWindowAttributes(display, window, &attributes);
  check(attributes.width == window_width() && attributes.height == window_height(),
        "inner size " + std::to_string(attributes.width) + " x " + std::to_string(attributes.height) + " on a " +
            std::to_string(screen_width) + " x " + std::to_string(screen_height) + " screen");
  check(attributes.x >= 0 && attributes.y >= 0 && attributes.x + attributes.width <= screen_width &&
            attributes.y + attributes.height <= screen_height,
        "the window lies within the screen");

  XSizeHints hints{};
  long supplied = 0;
  check(XGetWMNormalHints(display, window, &hints, &supplied) != 0 &&
            (hints.flags & PMinSize) != 0 && hints.min_width == MIN_WIDTH &&
            hints.min_height == MIN_HEIGHT,
        "minimum size hint " + std::to_string(hints.min_width) + " x " +
            std::to_string(hints.min_height));

  // _NET_WM_ICON: width, height, then one ARGB value per pixel.
  auto icon = property_items(display, window, "_NET_WM_ICON", XA_CARDINAL);
  if (!icon || icon->size() < 2) {
    fail("the window has no icon");
    return;
  }
  check((*icon)[0] == ICON_SIZE && (*icon)[1] == ICON_SIZE &&
            icon->size() == 2 + ICON_SIZE * ICON_SIZE,
        "icon is " + std::to_string((*icon)[0]) + " x " + std::to_string((*icon)[1]));
  // Xlib hands 32-bit items over in longs, which may carry a sign extension.
  auto alpha = [&](std::size_t pixel) { return ((*icon)[2 + pixel] >> 24) & 0xff; };
  bool transparent_corner = alpha(0) == 0;
  bool opaque_centre = icon->size() == 2 + ICON_SIZE * ICON_SIZE &&
                       alpha(ICON_SIZE * (ICON_SIZE / 2) + ICON_SIZE / 2) == 0xff;
  check(transparent_corner && opaque_centre, "icon pixels are not those of the program's icon");
}

int shift_of(unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// A screenshot of the window; nothing while it cannot be read.
XImage* grab(Display* display, Window window) {
  return XGetImage(display, window, 0, 0, unsigned(window_width()), unsigned(window_height()), AllPlanes, ZPixmap);
}

bool has_colour(XImage* image, unsigned rgb) {
  const int red = shift_of(image->red_mask);
  const int green = shift_of(image->green_mask);
  const int blue = shift_of(image->blue_mask);
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      const unsigned value = unsigned(((pixel & image->red_mask) >> red) << 16 |
                                      ((pixel & image->green_mask) >> green) << 8 |
                                      ((pixel & image->blue_mask) >> blue));
      if (value == rgb) return true;
    }
  }
  return false;
}

unsigned pixel_rgb(XImage* image, int x, int y) {
  const unsigned long pixel = XGetPixel(image, x, y);
  return unsigned(((pixel & image->red_mask) >> shift_of(image->red_mask)) << 16 |
                  ((pixel & image->green_mask) >> shift_of(image->green_mask)) << 8 |
                  ((pixel & image->blue_mask) >> shift_of(image->blue_mask)));
}

bool is_uniform(XImage* image) {
  const unsigned long first = XGetPixel(image, 0, 0);
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      if (XGetPixel(image, x, y) != first) return false;
    }
  }
  return true;
}

void save_png(XImage* image, const std::string& path) {
  std::vector<unsigned char> rgb;
  rgb.reserve(static_cast<std::size_t>(image->width) * image->height * 3);
  const int red = shift_of(image->red_mask);
  const int green = shift_of(image->green_mask);
  const int blue = shift_of(image->blue_mask);
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      unsigned long pixel = XGetPixel(image, x, y);
      rgb.push_back(static_cast<unsigned char>((pixel & image->red_mask) >> red));
      rgb.push_back(static_cast<unsigned char>((pixel & image->green_mask) >> green));
      rgb.push_back(static_cast<unsigned char>((pixel & image->blue_mask) >> blue));
    }
  }
  if (stbi_write_png(path.c_str(), image->width, image->height, 3, rgb.data(), image->width * 3) ==
      0) {
    fail("cannot write " + path);
  }
}

// The share of the pixels of a colour's bounding box that have the colour.
double share_in_its_box(XImage* image, unsigned rgb) {
  int left = image->width, top = image->height, right = -1, bottom = -1;
  long count = 0;
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      if (pixel_rgb(image, x, y) != rgb) continue;
      ++count;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (count == 0) return 0;
  return double(count) / (double(right - left + 1) * double(bottom - top + 1));
}

// What a computed page must show: the colour that tells the answer is in,
// and the others that must be on screen with it.
struct PageLook {
  unsigned answered = 0;
  std::vector<unsigned> colours;
  unsigned margin = 0;  // the central panel's left margin
};

void check_window(Display* display, pid_t program, const std::string& screenshot,
                  const std::optional<PageLook>& look) {
  // The sanitizer build with a software renderer is slow to start.
  const auto deadline = deadline_in(60);
  std::optional<Window> window;
  while (!(window = find_program_window(display))) {
    if (auto status = wait_until(program, Clock::now())) {
      fail("the program ended before its window appeared: " + describe_status(*status));
      return;
    }
    if (Clock::now() >= deadline) {
      fail("no window of class " + PROGRAM_NAME + " appeared");
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }

  check_window_properties(display, *window);

  // The first frame may still be on its way.
  XImage* image = nullptr;
  const auto drawn_deadline = deadline_in(30);
  for (;;) {
    if (image) XDestroyImage(image);
    image = grab(display, *window);
    const bool drawn = image && !is_uniform(image) && (!look || has_colour(image, look->answered));
    if (drawn || Clock::now() >= drawn_deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!image) {
    fail("the window's pixels cannot be read");
  } else {
    check(!is_uniform(image), "the window shows one colour only");
    if (look) {
      check(has_colour(image, look->answered), "no answered page appeared");
      // The answer's heading is the only text in its colour: drawn from the
      // font atlas's coverage it shows letter shapes, not the solid quads
      // the glyphs are drawn on (those would fill most of its box).
      const double ink = share_in_its_box(image, look->answered);
      check(ink < 0.4, "the answer's heading fills " + std::to_string(ink) + " of its box: glyphs drawn as blocks");
      for (unsigned colour : look->colours) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "#%06x", colour);
        check(has_colour(image, colour), std::string("the colour ") + hex + " is not on screen");
      }
      // 20 points into the page, between the side panel and the first card.
      bool margin = false;
      for (int x = 330; x < 420 && !margin; ++x) margin = pixel_rgb(image, x, 400) == look->margin;
      check(margin, "the central panel's margin has not the page colour");
    }
    if (!screenshot.empty()) save_png(image, screenshot);
    XDestroyImage(image);
  }

  // Close it as a window manager would on the close button.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = *window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, *window, False, NoEventMask, &event);
  XFlush(display);
}

int check_window_on_xvfb(const std::string& program, const std::string& screenshot,
                         const std::optional<std::string>& theme = std::nullopt) {
  if (!on_path("Xvfb")) {
    std::puts("Xvfb is missing: the window test is skipped");
    return SKIPPED;
  }
  auto server = start_xvfb(std::to_string(screen_width) + "x" + std::to_string(screen_height) + "x24");
  if (!server) {
    std::fputs("FAIL: Xvfb did not start\n", stderr);
    return 1;
  }
  const auto& [xvfb, display_name] = *server;
  setenv("DISPLAY", display_name.c_str(), 1);
  Display* display = XOpenDisplay(display_name.c_str());
  if (display == nullptr) {
    fail("cannot connect to Xvfb at " + display_name);
    stop(xvfb, SIGTERM);
    return 1;
  }
  XSetErrorHandler(ignore_x_error);

  std::optional<PageLook> look;
  std::vector<std::string> argv{program};
  std::string home;
  if (theme) {
    argv = {program, "--open", "civil_engineering/manning_from_chezy", "--theme", *theme};
    if (*theme == "dark")
      look = PageLook{0x3dd69b, {0x121117, 0x1d1c25, 0x17161d, 0xe0306f}, 0x121117};
    else
      look = PageLook{0x128a5e, {0xf5f4f8, 0xffffff, 0xeeecf3, 0xe0306f}, 0xf5f4f8};
    char folder[] = "/tmp/quelta-home-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
      fail("cannot make a temporary home");
      return 1;
    }
    home = folder;
  }
  pid_t child = fork();
  if (child == 0) {
    if (!home.empty()) {
      setenv("HOME", home.c_str(), 1);
      setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    }
    exec_or_die(argv);
  }
  check_window(display, child, screenshot, look);

  if (auto status = wait_until(child, deadline_in(30))) {
    check(WIFEXITED(*status) && WEXITSTATUS(*status) == 0,
          "after closing the window: " + describe_status(*status) + ", want exit code 0");
  } else {
    fail("the program is still running " + std::to_string(30 * QV_SMOKE_TIME_SCALE) +
         " s after its window was closed");
    stop(child, SIGKILL);
  }
  XCloseDisplay(display);
  stop(xvfb, SIGTERM);
  if (!home.empty()) {
    // The program writes no file: the fresh home is still empty.
    check(rmdir(home.c_str()) == 0, "the program wrote into its home folder " + home);
  }
  if (failures == 0) std::puts("the window opened, drew its frame and closed cleanly");
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: desktop_program_check Console|NoDisplay|SelfTest|Window|SmallScreen <program> [screenshot.png]\n",
               stderr);
    return 2;
  }
  const std::string mode = argv[1];
  const std::string program = argv[2];
  if (mode == "Console") return check_console(program);
  if (mode == "NoDisplay") return check_no_display(program);
  if (mode == "SelfTest") return check_selftest(program);
  if (mode == "Window") return check_window_on_xvfb(program, argc > 3 ? argv[3] : "");
  if (mode == "SmallScreen") {
    screen_width = 800;
    screen_height = 600;
    return check_window_on_xvfb(program, argc > 3 ? argv[3] : "");
  }
  if (mode == "Page" && argc > 4) return check_window_on_xvfb(program, argv[4], std::string(argv[3]));
  std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
  return 2;
}
