//===- codecs/registration/CreatorParts.h - What the descriptions' creator writes ===//
//
// An encoder description is built from the creator's own part (defaults and
// annotations written here, before the format's) and the format's part. The
// creator's parts of the table's encoders, by table position.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_REGISTRATION_CREATORPARTS_H
#define VRD_CODECS_REGISTRATION_CREATORPARTS_H

namespace vrd {
class AttributeMapBuilder;
}

namespace vrdx {
class EncodeOptionsAnnotator;
}

namespace codecs {

/// The creator's defaults and annotations of one encoder; either may be null.
struct CreatorPart {
  void (*writeDefaults)(vrd::AttributeMapBuilder& options);
  void (*annotate)(vrdx::EncodeOptionsAnnotator& annotator);
};

/// The creator's part of the encoder at table \p position; nothing for the
/// material-file encoder (its format writes the whole description). Throws
/// std::invalid_argument for a position that is no encoder.
const CreatorPart& creatorPart(int position);

} // namespace codecs

#endif // VRD_CODECS_REGISTRATION_CREATORPARTS_H
