//===- util/textures/Texture.cpp - Texture storage objects ----------------===//
#include "util/Texture.h"

namespace util {

// Key function: the one type_info lives in the core.
Texture::~Texture() = default;

} // namespace util
