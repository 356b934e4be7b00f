//===- codecs/encoder_support/EncoderFactorySingleton.h - Encoder factories of the plug-ins ===//
//
// The encoder factory of a format plug-in (fbx, usd, alembic, vob): one
// instance per load of the plug-in (vrdx::Singleton, which forgets the
// instance when the extension manager deletes it), described by the
// description that \p Factory builds:
//
//   class FBXEncoderFactory
//       : public common::EncoderFactorySingleton<FBXEncoderFactory, FBXEncoder, FBXEncoderOptionsValidator> {
//   public:
//     static const vrd::EncoderInfo* buildEncoderInfo(); // owned by the factory afterwards
//   };
//
// The description is built once per factory object, when the singleton is
// made; a throwing build leaves no factory, so a later instance() builds it
// again. codecs/registration's codecs::EncoderFactorySingleton is the codecs
// plug-in's form, bound to its factory table.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_ENCODER_SUPPORT_ENCODERFACTORYSINGLETON_H
#define VRD_CODECS_ENCODER_SUPPORT_ENCODERFACTORYSINGLETON_H

#include "vrdx/EncodeOptionsValidator.h"
#include "vrdx/EncoderFactory.h"
#include "vrdx/Singleton.h"

#include <type_traits>

namespace vrd {
class AttributeMap;
class Callbacks;
} // namespace vrd
namespace vrdx {
class Encoder;
}

namespace common {

/// \p Encoder is made from the factory's id, the options and the callbacks;
/// \p Validator is the options validator the description carries.
template <typename Factory, typename Encoder, typename Validator>
class EncoderFactorySingleton : public vrdx::EncoderFactory, public vrdx::Singleton<Factory> {
  static_assert(std::is_base_of_v<vrdx::EncodeOptionsValidator, Validator>,
                "the validator must be an encode options validator");

public:
  /// A new encoder owned by the caller; a throwing constructor leaves
  /// nothing behind and its exception passes on.
  vrdx::Encoder* create(const vrd::AttributeMap* options, vrd::Callbacks* callbacks) const override {
    return new Encoder(getID(), options, callbacks);
  }

protected:
  // Named buildEncoderInfo, not createEncoderInfo: that name is
  // vrdx::EncoderFactory's copy of the held description, which a static of
  // the same name would hide.
  EncoderFactorySingleton() : vrdx::EncoderFactory(Factory::buildEncoderInfo()) {}
};

} // namespace common

#endif // VRD_CODECS_ENCODER_SUPPORT_ENCODERFACTORYSINGLETON_H
