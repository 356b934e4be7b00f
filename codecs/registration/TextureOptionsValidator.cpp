//===- codecs/registration/TextureOptionsValidator.cpp - Base of texture encoders' validators ===//
#include "codecs/registration/TextureOptionsValidator.h"

namespace codecs {

TextureOptionsValidator::TextureOptionsValidator(const vrdx::FileExtensions& extensions) : mExtensions(extensions) {}

TextureOptionsValidator::~TextureOptionsValidator() = default;

} // namespace codecs
