//===- codecs/i3s/I3SCodecs.cpp - The scene-layer row of the codecs plug-in ===//
#include "codecs/i3s/I3SEncoder.h"
#include "codecs/i3s/I3SOptions.h"

#include "codecs/registration/FactoryRows.h"
#include "codecs/registration/FactoryTemplates.h"

namespace i3s {

// Connects the scene-layer encoder and its options validator to the codec table. The shared
// singleton template supplies the factory, this class adds the default options and their
// annotations, and the bind function enters it in the rows at the factory's own position.
class I3SEncoderFactory : public codecs::EncoderFactorySingleton<I3SEncoderFactory, I3SEncoder, I3SOptionsValidator> {
public:
  static constexpr int POSITION = 27;
  static void writeFormatDefaults(vrd::AttributeMapBuilder& options) { setI3SEncoderDefaultOptions(options); }
  static void annotateFormatOptions(vrdx::EncodeOptionsAnnotator& annotator, vrdx::EncoderInfoBuilder&) {
    annotateI3SEncoderOptions(annotator);
  }
};

} // namespace i3s

void bindI3SCodecs(codecs::FactoryRows& rows) {
  rows.bind<i3s::I3SEncoderFactory>(i3s::I3SEncoderFactory::POSITION);
}
