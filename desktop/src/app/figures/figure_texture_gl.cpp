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

// The OpenGL3 backend of the toolkit blends straight alpha, so the pixels go
// up as they are.
class GlTextureMaker final : public FigureTextureMaker {
 public:
  std::unique_ptr<FigureTexture> make(const std::string&, const FigureImage& image) override {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(image.width), static_cast<GLsizei>(image.height), 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    return std::make_unique<GlFigureTexture>(name);
  }
};

}  // namespace

std::unique_ptr<FigureTextureMaker> opengl_texture_maker() { return std::make_unique<GlTextureMaker>(); }

}  // namespace desktop
