//===- codecs/citygml/CityGMLEncoderFactory.h - The CityGML encoder's factory ===//
//
// One instance per load of the plug-in (vrdx::Singleton), handed to the
// extension manager, which deletes it at shut-down; the instance pointer is
// forgotten then, so a later start-up in the same process builds a fresh
// factory.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_CITYGML_CITYGMLENCODERFACTORY_H
#define VRD_CODECS_CITYGML_CITYGMLENCODERFACTORY_H

#include "codecs/citygml/CityGMLEncoder.h"
#include "codecs/citygml/CityGMLEncoderOptionsValidator.h"
#include "codecs/encoder_support/EncoderFactorySingleton.h"

namespace citygml {

class CityGMLEncoderFactory
    : public common::EncoderFactorySingleton<CityGMLEncoderFactory, CityGMLEncoder, CityGMLEncoderOptionsValidator> {
public:
  /// The encoder's description (CityGMLEncoderInfo.h).
  static const vrd::EncoderInfo* buildEncoderInfo();

private:
  friend class vrdx::Singleton<CityGMLEncoderFactory>;
  CityGMLEncoderFactory() = default;
};

} // namespace citygml

#endif // VRD_CODECS_CITYGML_CITYGMLENCODERFACTORY_H
