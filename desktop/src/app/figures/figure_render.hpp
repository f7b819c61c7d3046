#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qv/solver/model_data.hpp"

namespace desktop {

// Straight-alpha RGBA pixels, rows from the top; pixels.size() is
// width * height * 4.
struct FigureImage {
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// A figure after rendering. Copies share one image; the count is atomic, so
// an image made on a worker may be dropped on the interface thread.
struct RenderedFigure {
  std::string slug;
  std::string title;
  std::string caption;
  std::string svg;
  std::shared_ptr<const FigureImage> image;  // none when the SVG cannot be drawn
};

// Pixel sides are limited to 1 .. 4096.
inline constexpr std::uint32_t MAX_FIGURE_SIDE = 4096;

// The figures of an answered computation, solved on this thread: the
// engine's figure list of the request text, each figure drawn.
std::vector<RenderedFigure> compute_figures(const qv::Model& (*model)(), std::string_view request_text, bool dark,
                                            float scale);

// The figures of a figure list text ({"slug","title","svg","caption"} per
// element); none for a text that is not a JSON array.
std::vector<RenderedFigure> render_figure_list(std::string_view list_text, bool dark, float scale);

// The pixels of an SVG document at `scale` times its size; none for an empty
// or unreadable text.
std::optional<FigureImage> render_svg_figure(std::string_view svg, bool dark, float scale);

// The dark theme's colours in place of the light ones, everywhere in the text.
std::string swap_to_dark_palette(std::string svg);

// The renderer's options, made once per process before any text is laid
// out: a font configuration holding only the embedded DejaVu faces, read
// from memory, with no system configuration or cache.
struct FigureRenderOptions {
  std::string default_family;
  std::vector<int> font_descriptors;  // open for the life of the process
};
const FigureRenderOptions& figure_render_options();

// A texture of the interface's toolkit; dropping it releases it.
class FigureTexture {
 public:
  virtual ~FigureTexture() = default;
  virtual void* id() const = 0;
};

// The image halved again and again down to one pixel: the smaller levels of
// a texture, for a figure drawn smaller than its pixels.
std::vector<FigureImage> smaller_levels(const FigureImage& image);

// Makes textures from straight-alpha pixels: linear filtering between the
// image and its smaller levels, clamped edges.
class FigureTextureMaker {
 public:
  virtual ~FigureTextureMaker() = default;
  virtual std::unique_ptr<FigureTexture> make(const std::string& name, const FigureImage& image) = 0;
};

// The OpenGL textures the window draws with; needs the window's context.
std::unique_ptr<FigureTextureMaker> opengl_texture_maker();

// A figure on a page with its texture (none without an image).
struct FigureView {
  std::unique_ptr<FigureTexture> texture;
  RenderedFigure figure;
};

// One view per figure, in order; textures are named "fig-{slug}".
std::vector<FigureView> upload_figure_texture(FigureTextureMaker& maker, std::vector<RenderedFigure> figures);

}  // namespace desktop
