/*
 * Hands out the six DejaVu font files built into the program, each as a file name with a view of
 * its bytes; the caller gets no copy and has nothing to free.
 */
#include "embedded_fonts.hpp"

#include "qv/base/embedded.hpp"

namespace desktop {

EmbeddedFont dejavu_sans() { return {"DejaVuSans.ttf", QV_EMBEDDED(font_dejavu_sans)}; }
EmbeddedFont dejavu_sans_bold() { return {"DejaVuSans-Bold.ttf", QV_EMBEDDED(font_dejavu_sans_bold)}; }
EmbeddedFont dejavu_sans_mono() { return {"DejaVuSansMono.ttf", QV_EMBEDDED(font_dejavu_sans_mono)}; }
EmbeddedFont dejavu_serif() { return {"DejaVuSerif.ttf", QV_EMBEDDED(font_dejavu_serif)}; }
EmbeddedFont dejavu_serif_italic() { return {"DejaVuSerif-Italic.ttf", QV_EMBEDDED(font_dejavu_serif_italic)}; }
EmbeddedFont dejavu_serif_bold() { return {"DejaVuSerif-Bold.ttf", QV_EMBEDDED(font_dejavu_serif_bold)}; }

}  // namespace desktop
