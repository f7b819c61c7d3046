#include "figure_render.hpp"

#include <cairo.h>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <librsvg/rsvg.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>

#include "embedded_fonts.hpp"
#include "qv/base/json.hpp"
#include "qv/figures/figures_entry.hpp"
#include "svg_clamp.hpp"

namespace desktop {

namespace {

// The card a figure lies on, in the light theme and the dark one.
constexpr std::uint8_t LIGHT_PAPER[3] = {0xff, 0xff, 0xff};
constexpr std::uint8_t DARK_PAPER[3] = {0x1d, 0x1c, 0x25};

// The figures' light colours and the dark theme's; the card's white becomes
// the dark card, so that the halos under texts keep matching it.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> DARK_PALETTE = {{
    {"#6b6878", "#b4b1bf"},
    {"#66636f", "#b9b6c4"},
    {"#8a8794", "#a19eac"},
    {"#b35f00", "#e08a1c"},
    {"#0f7f55", "#18a874"},
    {"#c02a60", "#ff5c93"},
    {"#ffffff", "#1d1c25"},
}};

// Generic families name the embedded faces; so does the renderer's own
// initial family, which stands for the default.
constexpr const char* FONT_RULES = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <alias binding="same"><family>serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>Times New Roman</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
</fontconfig>
)";

// librsvg, cairo and fontconfig with GLib beneath them are some thirty
// shared libraries that the window's first frame does not need: they are
// loaded when the first figure is drawn, and stay for the life of the
// process.
struct SvgLibrary {
  decltype(&FcConfigCreate) config_create = nullptr;
  decltype(&FcConfigParseAndLoadFromMemory) config_parse_and_load_from_memory = nullptr;
  decltype(&FcConfigAppFontAddFile) config_app_font_add_file = nullptr;
  decltype(&FcConfigBuildFonts) config_build_fonts = nullptr;
  decltype(&FcConfigSetCurrent) config_set_current = nullptr;
  decltype(&g_error_free) error_free = nullptr;
  decltype(&g_object_unref) object_unref = nullptr;
  decltype(&rsvg_handle_new_from_data) handle_new_from_data = nullptr;
  decltype(&rsvg_handle_get_intrinsic_size_in_pixels) handle_get_intrinsic_size_in_pixels = nullptr;
  decltype(&rsvg_handle_render_document) handle_render_document = nullptr;
  decltype(&cairo_format_stride_for_width) format_stride_for_width = nullptr;
  decltype(&cairo_image_surface_create_for_data) image_surface_create_for_data = nullptr;
  decltype(&cairo_create) create = nullptr;
  decltype(&cairo_scale) scale = nullptr;
  decltype(&cairo_destroy) destroy = nullptr;
  decltype(&cairo_surface_status) surface_status = nullptr;
  decltype(&cairo_surface_flush) surface_flush = nullptr;
  decltype(&cairo_surface_destroy) surface_destroy = nullptr;
  bool loaded = false;
};

template <typename F>
bool find_function(void* library, const char* name, F& function) {
  function = library != nullptr ? reinterpret_cast<F>(dlsym(library, name)) : nullptr;
  return function != nullptr;
}

SvgLibrary load_svg_library() {
  SvgLibrary l;
  void* fontconfig = dlopen("libfontconfig.so.1", RTLD_LAZY | RTLD_LOCAL);
  void* glib = dlopen("libglib-2.0.so.0", RTLD_LAZY | RTLD_LOCAL);
  void* gobject = dlopen("libgobject-2.0.so.0", RTLD_LAZY | RTLD_LOCAL);
  void* cairo = dlopen("libcairo.so.2", RTLD_LAZY | RTLD_LOCAL);
  void* rsvg = dlopen("librsvg-2.so.2", RTLD_LAZY | RTLD_LOCAL);
  l.loaded = find_function(fontconfig, "FcConfigCreate", l.config_create) &&
             find_function(fontconfig, "FcConfigParseAndLoadFromMemory", l.config_parse_and_load_from_memory) &&
             find_function(fontconfig, "FcConfigAppFontAddFile", l.config_app_font_add_file) &&
             find_function(fontconfig, "FcConfigBuildFonts", l.config_build_fonts) &&
             find_function(fontconfig, "FcConfigSetCurrent", l.config_set_current) &&
             find_function(glib, "g_error_free", l.error_free) &&
             find_function(gobject, "g_object_unref", l.object_unref) &&
             find_function(rsvg, "rsvg_handle_new_from_data", l.handle_new_from_data) &&
             find_function(rsvg, "rsvg_handle_get_intrinsic_size_in_pixels", l.handle_get_intrinsic_size_in_pixels) &&
             find_function(rsvg, "rsvg_handle_render_document", l.handle_render_document) &&
             find_function(cairo, "cairo_format_stride_for_width", l.format_stride_for_width) &&
             find_function(cairo, "cairo_image_surface_create_for_data", l.image_surface_create_for_data) &&
             find_function(cairo, "cairo_create", l.create) && find_function(cairo, "cairo_scale", l.scale) &&
             find_function(cairo, "cairo_destroy", l.destroy) &&
             find_function(cairo, "cairo_surface_status", l.surface_status) &&
             find_function(cairo, "cairo_surface_flush", l.surface_flush) &&
             find_function(cairo, "cairo_surface_destroy", l.surface_destroy);
  return l;
}

const SvgLibrary& svg_library() {
  static const SvgLibrary library = load_svg_library();
  return library;
}

// A memory file holding the font, or -1.
int font_file(const EmbeddedFont& font) {
  const std::string name(font.file_name);
  const int fd = memfd_create(name.c_str(), MFD_CLOEXEC);
  if (fd < 0) return -1;
  std::size_t done = 0;
  while (done < font.bytes.size()) {
    const ssize_t wrote = write(fd, font.bytes.data() + done, font.bytes.size() - done);
    if (wrote <= 0) {
      close(fd);
      return -1;
    }
    done += static_cast<std::size_t>(wrote);
  }
  return fd;
}

FigureRenderOptions make_render_options() {
  FigureRenderOptions options;
  options.default_family = "DejaVu Sans";
  const SvgLibrary& lib = svg_library();
  if (!lib.loaded) return options;
  // A fresh configuration: no system files, no cache directories.
  FcConfig* config = lib.config_create();
  lib.config_parse_and_load_from_memory(config, reinterpret_cast<const FcChar8*>(FONT_RULES), FcTrue);
  for (const EmbeddedFont& font : {dejavu_sans(), dejavu_sans_bold(), dejavu_sans_mono()}) {
    const int fd = font_file(font);
    if (fd < 0) continue;
    options.font_descriptors.push_back(fd);
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    lib.config_app_font_add_file(config, reinterpret_cast<const FcChar8*>(path.c_str()));
  }
  lib.config_build_fonts(config);
  lib.config_set_current(config);  // kept for the life of the process
  return options;
}

// NaN and negatives give 0 before the limits; NaN to an unsigned is undefined.
std::uint32_t pixel_side(double size, float scale) {
  const double scaled = std::ceil(size * static_cast<double>(scale));
  const double side = std::isnan(scaled) || scaled < 0 ? 0.0 : std::min(scaled, double(MAX_FIGURE_SIDE));
  return std::clamp<std::uint32_t>(static_cast<std::uint32_t>(side), 1, MAX_FIGURE_SIDE);
}

std::string text_member(const qv::Json& element, std::string_view key) {
  const qv::Json* value = element.find(key);
  return value != nullptr && value->is_string() ? value->as_string() : std::string();
}

}  // namespace

const FigureRenderOptions& figure_render_options() {
  // Never destroyed: a worker still drawing at exit finds it alive.
  static const FigureRenderOptions& FIGURE_RENDER_OPTIONS = *new FigureRenderOptions(make_render_options());
  return FIGURE_RENDER_OPTIONS;
}

std::string swap_to_dark_palette(std::string svg) {
  for (const auto& [light, dark] : DARK_PALETTE) {
    for (std::size_t at = svg.find(light); at != std::string::npos; at = svg.find(light, at + dark.size())) {
      svg.replace(at, light.size(), dark);
    }
  }
  return svg;
}

std::optional<FigureImage> render_svg_figure(std::string_view svg, bool dark, float scale) {
  if (svg.empty()) return std::nullopt;
  std::string text = clamp_svg_geometry(svg);
  if (dark) text = swap_to_dark_palette(std::move(text));
  figure_render_options();
  const SvgLibrary& lib = svg_library();
  if (!lib.loaded) return std::nullopt;

  GError* error = nullptr;
  RsvgHandle* handle =
      lib.handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &error);
  if (handle == nullptr) {
    if (error != nullptr) lib.error_free(error);
    return std::nullopt;
  }
  gdouble width = 0, height = 0;
  if (!lib.handle_get_intrinsic_size_in_pixels(handle, &width, &height)) {
    lib.object_unref(handle);
    return std::nullopt;
  }
  FigureImage image;
  image.width = pixel_side(width, scale);
  image.height = pixel_side(height, scale);

  // Cairo draws straight into the image's own zeroed pixels (ARGB32 rows
  // are 4-byte words, so the stride is the width in bytes), which are then
  // turned into straight RGBA in place: no second buffer to fill and copy.
  const int stride = lib.format_stride_for_width(CAIRO_FORMAT_ARGB32, static_cast<int>(image.width));
  if (stride != static_cast<int>(image.width) * 4) {
    lib.object_unref(handle);
    return std::nullopt;
  }
  image.pixels.resize(std::size_t(image.width) * image.height * 4);
  cairo_surface_t* surface = lib.image_surface_create_for_data(
      image.pixels.data(), CAIRO_FORMAT_ARGB32, static_cast<int>(image.width), static_cast<int>(image.height), stride);
  cairo_t* cr = lib.create(surface);
  lib.scale(cr, scale, scale);
  const RsvgRectangle viewport{0, 0, width, height};
  const bool drawn = lib.handle_render_document(handle, cr, &viewport, &error);
  if (error != nullptr) lib.error_free(error);
  lib.destroy(cr);
  lib.object_unref(handle);
  const bool complete = drawn && lib.surface_status(surface) == CAIRO_STATUS_SUCCESS;
  lib.surface_flush(surface);
  lib.surface_destroy(surface);
  if (!complete) return std::nullopt;

  // Cairo's ARGB32 is premultiplied, one native-endian word per pixel; each
  // word is read whole before its bytes are written over. A clear pixel
  // takes the card's colour: filtering between it and a drawn one then
  // fades towards the card, never towards black.
  const std::uint8_t* paper = dark ? DARK_PAPER : LIGHT_PAPER;
  std::uint8_t* out = image.pixels.data();
  const std::uint8_t* const end = out + image.pixels.size();
  for (; out != end; out += 4) {
    std::uint32_t word;
    std::memcpy(&word, out, sizeof word);
    const std::uint32_t a = word >> 24;
    const std::uint32_t rgb[3] = {(word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF};
    if (a == 0) {
      std::copy(paper, paper + 3, out);
      out[3] = 0;
      continue;
    }
    for (int c = 0; c < 3; ++c) {
      if (a == 255) {
        out[c] = static_cast<std::uint8_t>(rgb[c]);
      } else {
        const float straight = static_cast<float>(rgb[c]) / (static_cast<float>(a) / 255.0f) + 0.5f;
        out[c] = static_cast<std::uint8_t>(std::clamp(straight, 0.0f, 255.0f));
      }
    }
    out[3] = static_cast<std::uint8_t>(a);
  }
  return image;
}

std::vector<RenderedFigure> render_figure_list(std::string_view list_text, bool dark, float scale) {
  auto list = qv::json_read(list_text);
  if (!list || !list.value().is_array()) return {};
  std::vector<RenderedFigure> figures;
  for (const qv::Json& element : list.value().items()) {
    RenderedFigure figure{text_member(element, "slug"), text_member(element, "title"),
                          text_member(element, "caption"), text_member(element, "svg"), nullptr};
    if (auto image = render_svg_figure(figure.svg, dark, scale)) {
      figure.image = std::make_shared<const FigureImage>(std::move(*image));
    }
    figures.push_back(std::move(figure));
  }
  return figures;
}

std::vector<RenderedFigure> compute_figures(const qv::Model& (*model)(), std::string_view request_text, bool dark,
                                            float scale) {
  return render_figure_list(qv::figures_json(model(), request_text), dark, scale);
}

namespace {

// Each pixel the mean of up to four, weighted by their alpha, so that
// colours do not darken towards clear neighbours; four clear pixels give
// their mean colour, the card's.
FigureImage half_size(const FigureImage& image) {
  FigureImage out;
  out.width = image.width > 1 ? image.width / 2 : 1;
  out.height = image.height > 1 ? image.height / 2 : 1;
  out.pixels.resize(std::size_t(out.width) * out.height * 4);
  for (std::uint32_t y = 0; y < out.height; ++y) {
    for (std::uint32_t x = 0; x < out.width; ++x) {
      std::uint32_t sum[4] = {0, 0, 0, 0};
      std::uint32_t plain[3] = {0, 0, 0};
      for (std::uint32_t dy = 0; dy < 2; ++dy) {
        for (std::uint32_t dx = 0; dx < 2; ++dx) {
          const std::uint32_t sx = std::min(2 * x + dx, image.width - 1);
          const std::uint32_t sy = std::min(2 * y + dy, image.height - 1);
          const std::uint8_t* p = &image.pixels[(std::size_t(sy) * image.width + sx) * 4];
          for (int c = 0; c < 3; ++c) {
            sum[c] += std::uint32_t(p[c]) * p[3];
            plain[c] += p[c];
          }
          sum[3] += p[3];
        }
      }
      std::uint8_t* q = &out.pixels[(std::size_t(y) * out.width + x) * 4];
      for (int c = 0; c < 3; ++c) {
        q[c] = sum[3] == 0 ? static_cast<std::uint8_t>((plain[c] + 2) / 4)
                           : static_cast<std::uint8_t>((sum[c] + sum[3] / 2) / sum[3]);
      }
      q[3] = static_cast<std::uint8_t>((sum[3] + 2) / 4);
    }
  }
  return out;
}

}  // namespace

std::vector<FigureImage> smaller_levels(const FigureImage& image) {
  std::vector<FigureImage> levels;
  for (const FigureImage* above = &image; above->width > 1 || above->height > 1; above = &levels.back()) {
    levels.push_back(half_size(*above));
  }
  return levels;
}

std::vector<FigureView> upload_figure_texture(FigureTextureMaker& maker, std::vector<RenderedFigure> figures) {
  std::vector<FigureView> views;
  views.reserve(figures.size());
  for (RenderedFigure& figure : figures) {
    FigureView view;
    const FigureImage* image = figure.image.get();
    if (image != nullptr && image->pixels.size() == std::size_t(image->width) * image->height * 4) {
      view.texture = maker.make("fig-" + figure.slug, *image);
    }
    view.figure = std::move(figure);
    views.push_back(std::move(view));
  }
  return views;
}

}  // namespace desktop
