//===- codecs/common/TextureOptionsValidator.h - Validators of the image encoders ===//
#ifndef VRD_CODECS_COMMON_TEXTUREOPTIONSVALIDATOR_H
#define VRD_CODECS_COMMON_TEXTUREOPTIONSVALIDATOR_H

#include "vrdx/EncodeOptionsValidator.h"
#include "vrdx/FileExtensions.h"

#include <string>

namespace common {

/// The option validator of a texture encoder, keeping a copy of its
/// encoder's extensions. The checks are the derived validators'.
class TextureOptionsValidator : public vrdx::EncodeOptionsValidator {
public:
  explicit TextureOptionsValidator(const vrdx::FileExtensions& extensions);
  ~TextureOptionsValidator() override;

  const vrdx::FileExtensions& getExtensions() const { return mExtensions; }

private:
  vrdx::FileExtensions mExtensions;
};

/// Writes the corrected size and name options of \p options to \p builder.
/// Only keys held with their own type are written, so a missing or mistyped
/// option keeps its default: textureName (string; empty becomes
/// \p defaultName), textureScalingFactor (float, unchanged: readers clamp
/// it), textureMaxDimension (int, negative becomes 0) and
/// textureFixedDimensions (int array; negative entries of a pair become 0,
/// any other length becomes [0, 0]).
void normalizeTextureOptions(const vrd::AttributeMap& options, vrd::AttributeMapBuilder& builder,
                             const std::wstring& defaultName);

/// Both JPEG encoders': the shared normalisation with "texture.jpg", then
/// textureQuality (float) unchanged.
class JPGEncoderOptionsValidator : public TextureOptionsValidator {
public:
  using TextureOptionsValidator::TextureOptionsValidator;
  void validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>& options,
                vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& optionsBuilder,
                std::shared_ptr<vrdx::OptionStates>& states) override;
};

/// The JPEG-with-alpha encoder's: the JPEG encoder's checks.
class JPGAEncoderOptionsValidator : public JPGEncoderOptionsValidator {
public:
  using JPGEncoderOptionsValidator::JPGEncoderOptionsValidator;
};

/// The shared normalisation with "texture.png", then textureCompression
/// (int) unchanged: readers clamp it.
class PNGEncoderOptionsValidator : public TextureOptionsValidator {
public:
  using TextureOptionsValidator::TextureOptionsValidator;
  void validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>& options,
                vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& optionsBuilder,
                std::shared_ptr<vrdx::OptionStates>& states) override;
};

/// The shared normalisation with "texture.tif".
class TIFFEncoderOptionsValidator : public TextureOptionsValidator {
public:
  using TextureOptionsValidator::TextureOptionsValidator;
  void validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>& options,
                vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& optionsBuilder,
                std::shared_ptr<vrdx::OptionStates>& states) override;
};

/// The shared normalisation with "texture.mem".
class RAWEncoderOptionsValidator : public TextureOptionsValidator {
public:
  using TextureOptionsValidator::TextureOptionsValidator;
  void validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>& options,
                vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& optionsBuilder,
                std::shared_ptr<vrdx::OptionStates>& states) override;
};

} // namespace common

#endif // VRD_CODECS_COMMON_TEXTUREOPTIONSVALIDATOR_H
