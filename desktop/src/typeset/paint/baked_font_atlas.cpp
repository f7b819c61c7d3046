// The baked font atlas, in a library of its own: the build step that bakes
// it links the paint library without this file.
#include <span>

#include "qv/base/embedded.hpp"

namespace desktop {

std::span<const unsigned char> baked_font_atlas();

std::span<const unsigned char> baked_font_atlas() { return QV_EMBEDDED(baked_font_atlas_bytes); }

}  // namespace desktop
