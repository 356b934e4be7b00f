//===- codecs/dxt/DxtCodecs.cpp - The DXT row of the codecs plug-in -------===//
#include "codecs/dxt/DxtEncoder.h"

#include "codecs/common/TextureOutputSettings.h"
#include "codecs/registration/FactoryRows.h"
#include "codecs/registration/FactoryTemplates.h"

namespace dxt {

// Defaults and annotations are the creator's part of the row.
class DxtEncoderFactory
    : public codecs::EncoderFactorySingleton<DxtEncoderFactory, DxtEncoder, common::DxtEncoderOptionsValidator> {
public:
  static constexpr int POSITION = 24;
};

} // namespace dxt

void bindDxtCodecs(codecs::FactoryRows& rows) {
  rows.bind<dxt::DxtEncoderFactory>(dxt::DxtEncoderFactory::POSITION);
}
