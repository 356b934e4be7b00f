//===- codecs/common/TextureOutputSettings.h - Options of texture writers -===//
#ifndef VRD_CODECS_COMMON_TEXTUREOUTPUTSETTINGS_H
#define VRD_CODECS_COMMON_TEXTUREOUTPUTSETTINGS_H

#include "vrdx/EncodeOptionsValidator.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vrd {
class AttributeMap;
class AttributeMapBuilder;
class Callbacks;
class SimpleOutputCallbacks;
} // namespace vrd

namespace common {

/// What a texture encoder needs for one encode call.
struct TextureOutputSettings {
  vrd::SimpleOutputCallbacks* callbacks = nullptr;
  std::wstring textureName;
  bool flipH = false;
  bool skipExisting = false;
};

/// Fills \p settings from the options: "textureName" ("texture.ext" when
/// unreadable; an empty text stays empty), "textureFlipH" (false when
/// unreadable), skip existing files only for "existingFiles" "SKIP". Throws
/// vrdx::StatusException 27 unless \p callbacks are simple output callbacks.
void readTextureOutputSettings(TextureOutputSettings& settings, vrd::Callbacks* callbacks,
                               const vrd::AttributeMap& options);

/// Opens the output of one texture for \p encoderId under \p name
/// (content type texture), refusing an existing target when \p skipExisting.
/// A refused target is logged as the warning "Must not overwrite, skipping
/// write operation of '<name>'." and answers nothing; any other failure is
/// logged as an error and thrown as vrdx::StatusException with the
/// callbacks' status.
std::optional<uint64_t> openTextureOutput(vrd::SimpleOutputCallbacks& callbacks, const std::wstring& encoderId,
                                          const std::wstring& name, bool skipExisting);

/// Writes "textureName" back, "texture.ext" in place of an empty text. A
/// missing or non-string "textureName" is left alone.
void updateTextureNameOption(const vrd::AttributeMap& values, vrd::AttributeMapBuilder& builder);

/// The DXT encoder's validator: only "textureName" is corrected.
class DxtEncoderOptionsValidator : public vrdx::EncodeOptionsValidator {
public:
  void validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>& options,
                vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& optionsBuilder,
                std::shared_ptr<vrdx::OptionStates>& states) override;
};

} // namespace common

#endif // VRD_CODECS_COMMON_TEXTUREOUTPUTSETTINGS_H
