//===- codecs/lerc/LercEncoderOptions.h - Options of the LERC encoder -----===//
#ifndef VRD_CODECS_LERC_LERCENCODEROPTIONS_H
#define VRD_CODECS_LERC_LERCENCODEROPTIONS_H

#include "codecs/common/TextureOptionsValidator.h"

#include <string>

namespace vrd {
class AttributeMap;
class Callbacks;
class SimpleOutputCallbacks;
} // namespace vrd

namespace vrdx {
class EncodeOptionsAnnotator;
}

namespace lerc {

/// What one encode reads from the encoder's options.
struct LercEncoderOptions {
  vrd::SimpleOutputCallbacks* callbacks = nullptr;
  std::wstring textureName;
  double maxError = 0;
  bool useLerc2 = false;
  bool flipH = false;
  bool skipExisting = false;
};

/// The enumerant id of "lercVersion": 0 when the key cannot be read or holds
/// no enumerant.
int getLercVersionId(const vrd::AttributeMap& options);

/// Reads the options with their fallbacks. Callbacks that are not simple
/// output callbacks throw vrdx::StatusException 27; a negative or NaN error
/// throws vrdx::StatusException 30.
LercEncoderOptions readLercEncoderOptions(const vrd::AttributeMap* options, vrd::Callbacks* callbacks);

/// Labels, descriptions, orders and groups of the encoder's options.
void annotateLercEncoderOptions(vrdx::EncodeOptionsAnnotator& annotator);

/// Replaces an empty "textureName" by its default and writes "lercVersion"
/// as the enumerant its id stands for.
class LercEncoderOptionsValidator : public common::TextureOptionsValidator {
public:
  using common::TextureOptionsValidator::TextureOptionsValidator;
  void validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>& options,
                vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& optionsBuilder,
                std::shared_ptr<vrdx::OptionStates>& states) override;
};

} // namespace lerc

#endif // VRD_CODECS_LERC_LERCENCODEROPTIONS_H
