//===- codecs/registration/EncoderDescription.h - Building an encoder's description ===//
#ifndef VRD_CODECS_REGISTRATION_ENCODERDESCRIPTION_H
#define VRD_CODECS_REGISTRATION_ENCODERDESCRIPTION_H

#include <memory>

namespace vrd {
class AttributeMapBuilder;
class EncoderInfo;
} // namespace vrd

namespace vrdx {
class EncodeOptionsAnnotator;
class EncodeOptionsValidator;
class EncoderInfoBuilder;
class FileExtensions;
} // namespace vrdx

namespace codecs {

/// What an encoder's format adds to its description after the creator's
/// part; null members add nothing.
struct FormatPart {
  /// Writes the format's defaults after the creator's.
  void (*writeDefaults)(vrd::AttributeMapBuilder& options);
  /// Makes the validator (once per description) from the encoder's
  /// extensions.
  std::shared_ptr<vrdx::EncodeOptionsValidator> (*makeValidator)(const vrdx::FileExtensions& extensions);
  /// Annotates after the creator; may also declare initial-shape attributes
  /// on the description builder.
  void (*annotate)(vrdx::EncodeOptionsAnnotator& annotator, vrdx::EncoderInfoBuilder& builder);
};

/// Builds the description of the encoder at table \p position: the row's
/// type, id, name, description, extensions and icon; the creator's then the
/// format's defaults; the validator; the creator's then the format's
/// annotations. The caller owns the result. Throws what the builder, the
/// option writers or the annotators throw, and std::invalid_argument for a
/// position that is no encoder.
const vrd::EncoderInfo* buildEncoderDescription(int position, const FormatPart& format);

} // namespace codecs

#endif // VRD_CODECS_REGISTRATION_ENCODERDESCRIPTION_H
