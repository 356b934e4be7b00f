//===- codecs/registration/TextureOptionsValidator.h - Base of texture encoders' validators ===//
#ifndef VRD_CODECS_REGISTRATION_TEXTUREOPTIONSVALIDATOR_H
#define VRD_CODECS_REGISTRATION_TEXTUREOPTIONSVALIDATOR_H

#include "vrdx/EncodeOptionsValidator.h"
#include "vrdx/FileExtensions.h"

namespace codecs {

/// The option validator of a texture encoder, keeping a copy of its
/// encoder's extensions (the texture name's extension is checked against
/// them). The checks are the derived validators'.
class TextureOptionsValidator : public vrdx::EncodeOptionsValidator {
public:
  explicit TextureOptionsValidator(const vrdx::FileExtensions& extensions);
  ~TextureOptionsValidator() override;

  const vrdx::FileExtensions& getExtensions() const { return mExtensions; }

private:
  vrdx::FileExtensions mExtensions;
};

} // namespace codecs

#endif // VRD_CODECS_REGISTRATION_TEXTUREOPTIONSVALIDATOR_H
