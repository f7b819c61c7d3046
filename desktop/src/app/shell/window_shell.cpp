#include "window_shell.hpp"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

#include "input_queue.hpp"
#include "one_line_text.hpp"
#include "qv/base/sanitizer.hpp"

#if defined(QV_ADDRESS_SANITIZER)
#include <dlfcn.h>
#include <link.h>

#include <vector>
#endif

namespace desktop {

namespace {

// The platform's clipboard, read through one_line_text for the one-line
// fields; the text stays valid until the next paste, as the GUI expects.
const char* (*platform_clipboard)(void*) = nullptr;

const char* clipboard_in_one_line(void* user_data) {
  static std::string pasted;
  const char* text = platform_clipboard != nullptr ? platform_clipboard(user_data) : nullptr;
  if (text == nullptr) return nullptr;
  pasted = one_line_text(text);
  return pasted.c_str();
}

// The window's keys, typed characters, clicks, pointer moves and wheel turns
// wait here, in the order they came, for the frames that take them, in place
// of the backend's callbacks, which set a key's state at once and read the
// pointer and its buttons as they are when a frame begins.
InputQueue* input_queue = nullptr;
GLFWcursorenterfun backend_cursor_enter = nullptr;

void queue(const InputEvent& event) {
  if (input_queue != nullptr) input_queue->push(event);
}

void queue_key(GLFWwindow*, int key, int, int action, int) {
  // A key held repeats by its time down, as the GUI counts it.
  if (key < 0 || key >= IM_ARRAYSIZE(ImGui::GetIO().KeysDown) || action == GLFW_REPEAT) return;
  queue(InputEvent::key(key, action == GLFW_PRESS));
}

void queue_character(GLFWwindow*, unsigned int character) { queue(InputEvent::typed(character)); }

void queue_button(GLFWwindow* window, int button, int action, int) {
  if (input_queue == nullptr || button < 0 || button >= IM_ARRAYSIZE(ImGui::GetIO().MouseDown)) return;
  // Where it is pressed counts, and asking costs the X server a round trip.
  double x = 0, y = 0;
  if (action == GLFW_PRESS) glfwGetCursorPos(window, &x, &y);
  input_queue->push_button(button, action == GLFW_PRESS, float(x), float(y));
}

void queue_move(GLFWwindow*, double x, double y) { queue(InputEvent::move(float(x), float(y))); }

void queue_enter(GLFWwindow* window, int entered) {
  if (entered == 0) {
    queue(InputEvent::leave());
  } else if (input_queue != nullptr) {
    double x = 0, y = 0;
    glfwGetCursorPos(window, &x, &y);
    input_queue->push_entry(float(x), float(y));
  }
  if (backend_cursor_enter != nullptr) backend_cursor_enter(window, entered);
}

void queue_wheel(GLFWwindow*, double x, double y) { queue(InputEvent::wheel(float(x), float(y))); }

// Repaint requests come from worker threads; the lock keeps a request from
// reaching GLFW while the shell is being torn down.
std::mutex shell_mutex;
bool shell_running = false;  // guarded by shell_mutex

void set_shell_running(bool running) {
  std::lock_guard lock(shell_mutex);
  shell_running = running;
}

std::string last_glfw_error() {
  const char* description = nullptr;
  glfwGetError(&description);
  return description != nullptr ? description : "unknown error";
}

// Runs a clean-up step when the scope ends, so every early return releases
// what was set up before it, in reverse order.
template <typename F>
class OnExit {
 public:
  explicit OnExit(F f) : f_(std::move(f)) {}
  OnExit(const OnExit&) = delete;
  OnExit& operator=(const OnExit&) = delete;
  ~OnExit() { f_(); }

 private:
  F f_;
};

#if defined(QV_ADDRESS_SANITIZER)
// The OpenGL driver is unloaded when GLFW closes the display, before the leak
// check at exit; its own leaks would then come from an unknown module that no
// suppression can name. Pinning every loaded library keeps them attributable.
void pin_loaded_libraries() {
  std::vector<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* out) {
        if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
          static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name);
        }
        return 0;
      },
      &names);
  // Outside the iteration, which holds the loader's lock.
  for (const std::string& name : names)
    dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}
#endif

// The backend would expand the atlas's one byte of coverage per pixel to
// white RGBA: four times the bytes to convert and upload. Its other device
// objects are made here with a one-pixel stand-in for the atlas, whose
// texture goes at once; the atlas goes up as one channel that the sampler
// reads as white with the coverage as alpha, the same values as the
// backend's texture. Returns the texture, 0 when the backend made its own.
GLuint upload_font_texture() {
  ImGuiIO& io = ImGui::GetIO();
  ImFontAtlas* atlas = io.Fonts;
  unsigned char* coverage = nullptr;
  int width = 0;
  int height = 0;
  atlas->GetTexDataAsAlpha8(&coverage, &width, &height);
  if (coverage == nullptr || atlas->TexPixelsUseColors) return 0;

  ImFontAtlas stand_in;
  stand_in.TexWidth = 1;
  stand_in.TexHeight = 1;
  stand_in.TexPixelsRGBA32 = static_cast<unsigned int*>(IM_ALLOC(sizeof(unsigned int)));
  *stand_in.TexPixelsRGBA32 = 0xFFFFFFFFu;
  io.Fonts = &stand_in;
  ImGui_ImplOpenGL3_CreateDeviceObjects();
  ImGui_ImplOpenGL3_DestroyFontsTexture();
  io.Fonts = atlas;

  GLint bound = 0;
  GLint alignment = 4;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  const GLint white_with_alpha[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, white_with_alpha);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, coverage);
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  atlas->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture)));
  return texture;
}

// The two EGL names the shell needs, without the EGL headers: GLFW made the
// context and hands out the function.
extern "C" void* glfwGetEGLDisplay(void);
extern "C" void* glfwGetEGLSurface(GLFWwindow* window);
constexpr int EGL_SWAP_BEHAVIOR = 0x3093;
constexpr int EGL_BUFFER_PRESERVED = 0x3094;

// Asks EGL to keep the window's back buffer as it was from one frame to the
// next; false when the window's context is not EGL's or its configuration
// cannot.
bool keep_back_buffer(GLFWwindow* window) {
  using SurfaceAttrib = unsigned (*)(void*, void*, std::int32_t, std::int32_t);
  void* display = glfwGetEGLDisplay();
  void* surface = glfwGetEGLSurface(window);
  if (display == nullptr || surface == nullptr) return false;
  auto surface_attrib = reinterpret_cast<SurfaceAttrib>(glfwGetProcAddress("eglSurfaceAttrib"));
  return surface_attrib != nullptr && surface_attrib(display, surface, EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED) != 0;
}

// Where frames are drawn, so that a frame which changes one small part (a
// caret that shows or hides) draws only that part: a software renderer
// spends tens of milliseconds on a whole window. A window whose back buffer
// keeps the last frame is drawn into directly; otherwise frames go into an
// image of their own, copied to the window whole. Without the framebuffer
// functions every frame is drawn whole, straight into the window.
class FrameImage {
 public:
  explicit FrameImage(bool window_keeps_frames) : window_keeps_frames_(window_keeps_frames) {
    if (window_keeps_frames_) return;
    auto load = [](auto& function, const char* name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(glfwGetProcAddress(name));
      return function != nullptr;
    };
    // Every one is loaded, in order, whichever fails.
    const bool loaded[] = {load(gen_framebuffers_, "glGenFramebuffers"),
                           load(delete_framebuffers_, "glDeleteFramebuffers"),
                           load(bind_framebuffer_, "glBindFramebuffer"),
                           load(gen_renderbuffers_, "glGenRenderbuffers"),
                           load(delete_renderbuffers_, "glDeleteRenderbuffers"),
                           load(bind_renderbuffer_, "glBindRenderbuffer"),
                           load(renderbuffer_storage_, "glRenderbufferStorage"),
                           load(framebuffer_renderbuffer_, "glFramebufferRenderbuffer"),
                           load(check_framebuffer_status_, "glCheckFramebufferStatus"),
                           load(blit_framebuffer_, "glBlitFramebuffer")};
    usable_ = std::all_of(std::begin(loaded), std::end(loaded), [](bool ok) { return ok; });
  }
  FrameImage(const FrameImage&) = delete;
  FrameImage& operator=(const FrameImage&) = delete;
  ~FrameImage() { release(); }

  // Makes the image the target of drawing, at this size; false when frames
  // go straight to the window and nothing keeps them. A new size leaves the
  // image without content.
  bool bind(int width, int height) {
    // A minimized window has no pixels to keep.
    if (width <= 0 || height <= 0) return false;
    if (window_keeps_frames_) {
      if (width != width_ || height != height_) drawn_ = false;
      width_ = width;
      height_ = height;
      return true;
    }
    if (!usable_) return false;
    if (width != width_ || height != height_) {
      release();
      gen_framebuffers_(1, &framebuffer_);
      gen_renderbuffers_(1, &colour_);
      bind_renderbuffer_(GL_RENDERBUFFER, colour_);
      renderbuffer_storage_(GL_RENDERBUFFER, GL_RGBA8, width, height);
      bind_framebuffer_(GL_FRAMEBUFFER, framebuffer_);
      framebuffer_renderbuffer_(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
      if (check_framebuffer_status_(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        release();
        usable_ = false;
        return false;
      }
      width_ = width;
      height_ = height;
      drawn_ = false;
    }
    bind_framebuffer_(GL_FRAMEBUFFER, framebuffer_);
    return true;
  }
  // Whether the image holds the last frame, to draw over in part.
  bool drawn() const { return drawn_; }
  // Copies the image to the window's back buffer.
  void show() {
    if (window_keeps_frames_) {
      drawn_ = true;
      return;
    }
    bind_framebuffer_(GL_READ_FRAMEBUFFER, framebuffer_);
    bind_framebuffer_(GL_DRAW_FRAMEBUFFER, 0);
    blit_framebuffer_(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    bind_framebuffer_(GL_FRAMEBUFFER, 0);
    drawn_ = true;
  }

 private:
  void release() {
    if (framebuffer_ != 0) {
      bind_framebuffer_(GL_FRAMEBUFFER, 0);
      delete_framebuffers_(1, &framebuffer_);
    }
    if (colour_ != 0) delete_renderbuffers_(1, &colour_);
    framebuffer_ = colour_ = 0;
    width_ = height_ = 0;
    drawn_ = false;
  }

  bool window_keeps_frames_ = false;
  bool usable_ = false;
  bool drawn_ = false;
  GLuint framebuffer_ = 0;
  GLuint colour_ = 0;
  int width_ = 0;
  int height_ = 0;
  PFNGLGENFRAMEBUFFERSPROC gen_framebuffers_ = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC delete_framebuffers_ = nullptr;
  PFNGLBINDFRAMEBUFFERPROC bind_framebuffer_ = nullptr;
  PFNGLGENRENDERBUFFERSPROC gen_renderbuffers_ = nullptr;
  PFNGLDELETERENDERBUFFERSPROC delete_renderbuffers_ = nullptr;
  PFNGLBINDRENDERBUFFERPROC bind_renderbuffer_ = nullptr;
  PFNGLRENDERBUFFERSTORAGEPROC renderbuffer_storage_ = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC framebuffer_renderbuffer_ = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC check_framebuffer_status_ = nullptr;
  PFNGLBLITFRAMEBUFFERPROC blit_framebuffer_ = nullptr;
};

// Keeps every draw command of the frame inside `rect` (logical points).
void clip_draw_data(ImDrawData& data, const ShellRect& rect) {
  for (int i = 0; i < data.CmdListsCount; ++i) {
    for (ImDrawCmd& command : data.CmdLists[i]->CmdBuffer) {
      ImVec4& clip = command.ClipRect;
      clip.x = std::max(clip.x, rect.left);
      clip.y = std::max(clip.y, rect.top);
      clip.z = std::min(clip.z, rect.right);
      clip.w = std::min(clip.w, rect.bottom);
      // Outside it: an empty rectangle, which draws nothing.
      clip.z = std::max(clip.z, clip.x);
      clip.w = std::max(clip.w, clip.y);
    }
  }
}

// `only_due`: no event came before this frame, so the application may say
// that it changed one part alone.
void draw_frame(GLFWwindow* window, ShellApp& app, FrameImage& image, bool only_due,
                const std::vector<InputEvent>& events, PointerState& pointer) {
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplGlfw_NewFrame();
  give_frame(events, pointer, ImGui::GetIO());
  ImGui::NewFrame();
  app.update();
  ImGui::Render();

  int width = 0;
  int height = 0;
  glfwGetFramebufferSize(window, &width, &height);
  const bool into_image = image.bind(width, height);
  std::optional<ShellRect> part = into_image && image.drawn() && only_due ? app.changed_only() : std::nullopt;
  glViewport(0, 0, width, height);
  const ImVec4 background = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
  glClearColor(background.x, background.y, background.z, 1.0f);
  ImDrawData* data = ImGui::GetDrawData();
  if (part) {
    // Whole pixels, so that the clearing and the drawing cover the same ones.
    const ImVec2 scale = data->FramebufferScale;
    const ImVec2 origin = data->DisplayPos;
    const int left = std::max(0, int(std::floor((part->left - origin.x) * scale.x)));
    const int right = std::min(width, int(std::ceil((part->right - origin.x) * scale.x)));
    const int top = std::max(0, int(std::floor((part->top - origin.y) * scale.y)));
    const int bottom = std::min(height, int(std::ceil((part->bottom - origin.y) * scale.y)));
    clip_draw_data(*data, ShellRect{origin.x + float(left) / scale.x, origin.y + float(top) / scale.y,
                                    origin.x + float(right) / scale.x, origin.y + float(bottom) / scale.y});
    glEnable(GL_SCISSOR_TEST);
    glScissor(left, height - bottom, std::max(0, right - left), std::max(0, bottom - top));
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  } else {
    glClear(GL_COLOR_BUFFER_BIT);
  }
  ImGui_ImplOpenGL3_RenderDrawData(data);
  if (into_image) image.show();
  glfwSwapBuffers(window);
}

}  // namespace

WindowSize fit_window(const WindowSettings& settings, int area_width, int area_height, int frame_width,
                      int frame_height) {
  auto fit = [](int wanted, int area, int frame) { return area > 0 ? std::max(std::min(wanted, area - frame), 1) : wanted; };
  WindowSize size;
  size.width = fit(settings.width, area_width, frame_width);
  size.height = fit(settings.height, area_height, frame_height);
  size.min_width = std::min(settings.min_width, size.width);
  size.min_height = std::min(settings.min_height, size.height);
  return size;
}

std::optional<std::string> run_window_shell(const WindowSettings& settings,
                                            const AppCreator& create_app) {
  if (glfwInit() != GLFW_TRUE) return last_glfw_error();
  set_shell_running(true);
  OnExit terminate([] {
    set_shell_running(false);
    glfwTerminate();
  });

  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  glfwWindowHintString(GLFW_X11_CLASS_NAME, settings.app_id.c_str());
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, settings.app_id.c_str());
  // Shown only once the icon and the size limits are in place.
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);

  // The window fits the screen it opens on: the primary monitor's work area,
  // without the panels of the desktop.
  int area_x = 0, area_y = 0, area_width = 0, area_height = 0;
  if (GLFWmonitor* monitor = glfwGetPrimaryMonitor())
    glfwGetMonitorWorkarea(monitor, &area_x, &area_y, &area_width, &area_height);
  WindowSize size = fit_window(settings, area_width, area_height, 0, 0);

  // EGL first: choosing a GLX config reads every attribute of every config
  // the server offers, and each read asks the kernel for the process id;
  // on a software X server that is some 23,000 system calls before the
  // first frame. GLX stays for systems without EGL.
  glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
  GLFWwindow* window = glfwCreateWindow(size.width, size.height, settings.title.c_str(), nullptr, nullptr);
  if (window == nullptr) {
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_NATIVE_CONTEXT_API);
    window = glfwCreateWindow(size.width, size.height, settings.title.c_str(), nullptr, nullptr);
  }
  if (window == nullptr) return last_glfw_error();
  OnExit destroy_window([window] { glfwDestroyWindow(window); });

  // Near the area's size the frame counts too; asking the window manager
  // for it may wait for its answer, so a window with room to spare does not.
  constexpr int FRAME_ROOM = 120;
  if (area_width > 0 && area_height > 0 &&
      (settings.width + FRAME_ROOM > area_width || settings.height + FRAME_ROOM > area_height)) {
    int left = 0, top = 0, right = 0, bottom = 0;
    glfwGetWindowFrameSize(window, &left, &top, &right, &bottom);
    size = fit_window(settings, area_width, area_height, left + right, top + bottom);
    glfwSetWindowSize(window, size.width, size.height);
    glfwSetWindowPos(window, area_x + left, area_y + top);
  }
  glfwSetWindowSizeLimits(window, size.min_width, size.min_height, GLFW_DONT_CARE, GLFW_DONT_CARE);
  if (settings.icon) {
    GLFWimage icon{settings.icon->width, settings.icon->height,
                   const_cast<unsigned char*>(settings.icon->pixels.data())};
    glfwSetWindowIcon(window, 1, &icon);
  }
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  OnExit destroy_context([] { ImGui::DestroyContext(); });
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no layout file in the user's working directory
  io.LogFilename = nullptr;

  if (!ImGui_ImplGlfw_InitForOpenGL(window, true)) return "the GUI could not attach to the window";
  OnExit shutdown_glfw_backend([] { ImGui_ImplGlfw_Shutdown(); });
  platform_clipboard = io.GetClipboardTextFn;
  io.GetClipboardTextFn = clipboard_in_one_line;
  InputQueue input;
  PointerState pointer;
  input_queue = &input;
  OnExit forget_input([] { input_queue = nullptr; });
  glfwSetKeyCallback(window, queue_key);
  glfwSetCharCallback(window, queue_character);
  glfwSetMouseButtonCallback(window, queue_button);
  glfwSetCursorPosCallback(window, queue_move);
  glfwSetScrollCallback(window, queue_wheel);
  backend_cursor_enter = glfwSetCursorEnterCallback(window, queue_enter);
  if (!ImGui_ImplOpenGL3_Init("#version 330 core"))
    return "the OpenGL functions could not be loaded";
  OnExit shutdown_gl_backend([] { ImGui_ImplOpenGL3_Shutdown(); });
#if defined(QV_ADDRESS_SANITIZER)
  pin_loaded_libraries();
#endif

  // The application may hold GUI textures: it goes before the backends. It
  // installs its fonts before the first frame uploads the font texture.
  std::unique_ptr<ShellApp> app = create_app();
  const GLuint font_texture = upload_font_texture();
  OnExit delete_font_texture([font_texture] {
    if (font_texture != 0) glDeleteTextures(1, &font_texture);
  });
  glfwShowWindow(window);

  // ImGui settles hover and focus one frame after the input that changed
  // them, so a wake-up by an event draws two frames before waiting again. A
  // frame that was only due (a caret's blink, a spinner's turn) has no input
  // to settle.
  FrameImage image(keep_back_buffer(window));
  int settle_frames = 1;
  while (!glfwWindowShouldClose(window)) {
    bool only_due = false;
    if (settle_frames > 0) {
      glfwPollEvents();
      --settle_frames;
    } else {
      const double wait = app->next_frame_in();
      if (wait >= 0) {
        const double start = glfwGetTime();
        glfwWaitEventsTimeout(wait);
        // Woken before the time was up: by an event or a repaint request.
        only_due = glfwGetTime() - start >= wait - 0.001;
        if (!only_due) settle_frames = 1;
      } else {
        glfwWaitEvents();
        settle_frames = 1;
      }
    }
    if (glfwWindowShouldClose(window)) break;
    const std::vector<InputEvent> events = input.take_frame();
    draw_frame(window, *app, image, only_due && events.empty(), events, pointer);
    // Input still waiting goes in the next frames, and the last frame that
    // took some is settled by one more, as after any event.
    if (input.pending() || (!events.empty() && settle_frames == 0)) settle_frames = 1;
  }
  app.reset();
  return std::nullopt;
}

void request_repaint() {
  std::lock_guard lock(shell_mutex);
  if (shell_running) glfwPostEmptyEvent();
}

}  // namespace desktop
