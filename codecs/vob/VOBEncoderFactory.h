//===- codecs/vob/VOBEncoderFactory.h - The VOB plug-in's one factory -----===//
#ifndef VRD_CODECS_VOB_VOBENCODERFACTORY_H
#define VRD_CODECS_VOB_VOBENCODERFACTORY_H

#include "codecs/encoder_support/EncoderFactorySingleton.h"
#include "codecs/vob/VOBEncoder.h"
#include "codecs/vob/VOBOptionsValidator.h"

namespace vob {

class VOBEncoderFactory : public common::EncoderFactorySingleton<VOBEncoderFactory, VOBEncoder, VOBOptionsValidator> {
public:
  /// The VOB encoder's description (VOBEncoderInfo.h).
  static const vrd::EncoderInfo* buildEncoderInfo();

private:
  friend class vrdx::Singleton<VOBEncoderFactory>;
  VOBEncoderFactory() = default;
};

} // namespace vob

#endif // VRD_CODECS_VOB_VOBENCODERFACTORY_H
