#include "figure_render.hpp"

#include <cairo.h>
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

constexpr std::array<std::pair<std::string_view, std::string_view>, 3> DARK_PALETTE = {{
    {"#85828f", "#b4b1bf"},
    {"#7f7c8a", "#b9b6c4"},
    {"#8a8794", "#a19eac"},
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
  // A fresh configuration: no system files, no cache directories.
  FcConfig* config = FcConfigCreate();
  FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(FONT_RULES), FcTrue);
  for (const EmbeddedFont& font : {dejavu_sans(), dejavu_sans_bold(), dejavu_sans_mono()}) {
    const int fd = font_file(font);
    if (fd < 0) continue;
    options.font_descriptors.push_back(fd);
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str()));
  }
  FcConfigBuildFonts(config);
  FcConfigSetCurrent(config);  // kept for the life of the process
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

  GError* error = nullptr;
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &error);
  if (handle == nullptr) {
    if (error != nullptr) g_error_free(error);
    return std::nullopt;
  }
  gdouble width = 0, height = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) {
    g_object_unref(handle);
    return std::nullopt;
  }
  FigureImage image;
  image.width = pixel_side(width, scale);
  image.height = pixel_side(height, scale);

  // Cairo draws straight into the image's own zeroed pixels (ARGB32 rows
  // are 4-byte words, so the stride is the width in bytes), which are then
  // turned into straight RGBA in place: no second buffer to fill and copy.
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, static_cast<int>(image.width));
  if (stride != static_cast<int>(image.width) * 4) {
    g_object_unref(handle);
    return std::nullopt;
  }
  image.pixels.resize(std::size_t(image.width) * image.height * 4);
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      image.pixels.data(), CAIRO_FORMAT_ARGB32, static_cast<int>(image.width), static_cast<int>(image.height), stride);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  const RsvgRectangle viewport{0, 0, width, height};
  const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &error);
  if (error != nullptr) g_error_free(error);
  cairo_destroy(cr);
  g_object_unref(handle);
  const bool complete = drawn && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  if (!complete) return std::nullopt;

  // Cairo's ARGB32 is premultiplied, one native-endian word per pixel; each
  // word is read whole before its bytes are written over.
  std::uint8_t* out = image.pixels.data();
  const std::uint8_t* const end = out + image.pixels.size();
  for (; out != end; out += 4) {
    std::uint32_t word;
    std::memcpy(&word, out, sizeof word);
    const std::uint32_t a = word >> 24;
    const std::uint32_t rgb[3] = {(word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF};
    if (a == 0) {
      out[0] = out[1] = out[2] = out[3] = 0;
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
