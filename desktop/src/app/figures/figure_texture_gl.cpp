#include <GL/gl.h>

#include <cstdint>

#include "figure_render.hpp"

namespace desktop {

namespace {

class GlFigureTexture final : public FigureTexture {
 public:
  explicit GlFigureTexture(GLuint name) : name_(name) {}
  ~GlFigureTexture() override { glDeleteTextures(1, &name_); }
  void* id() const override { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(name_)); }

 private:
  GLuint name_;
};

void upload_level(GLint level, const FigureImage& image) {
  glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, static_cast<GLsizei>(image.width), static_cast<GLsizei>(image.height), 0,
               GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
}

// The OpenGL3 backend of the toolkit blends straight alpha, so the pixels go
// up as they are. A figure drawn at half its pixels or less would skip whole
// rows with plain linear filtering, and with them thin strokes such as an
// underscore: smaller levels average them in instead.
class GlTextureMaker final : public FigureTextureMaker {
 public:
  std::unique_ptr<FigureTexture> make(const std::string&, const FigureImage& image) override {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    upload_level(0, image);
    GLint level = 0;
    for (const FigureImage& smaller : smaller_levels(image)) upload_level(++level, smaller);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level);
    return std::make_unique<GlFigureTexture>(name);
  }
};

}  // namespace

std::unique_ptr<FigureTextureMaker> opengl_texture_maker() { return std::make_unique<GlTextureMaker>(); }

}  // namespace desktop
