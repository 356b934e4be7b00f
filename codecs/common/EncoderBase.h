//===- codecs/common/EncoderBase.h - Base of the plug-ins' geometry encoders ===//
#ifndef VRD_CODECS_COMMON_ENCODERBASE_H
#define VRD_CODECS_COMMON_ENCODERBASE_H

#include "vrd/Attributable.h"
#include "vrdx/GeometryEncoder.h"
#include "vrdx/VRDUtils.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace vrd {
class EncoderInfo;
}

namespace common {

/// Keeps the encoder's description and refuses initial shapes that lack the
/// initial-shape attributes it declares: those annotated "@Mandatory" must
/// all be present with their types; missing or mistyped optional ones only
/// give a warning. The template below adds nothing, so every encoder shares
/// this one body.
class EncoderBaseCore : public vrdx::GeometryEncoder {
public:
  /// A declared initial-shape attribute: its key and expected type.
  using AttributeEntry = std::pair<std::wstring, vrd::Attributable::PrimitiveType>;
  using AttributeEntries = std::vector<AttributeEntry>;

  EncoderBaseCore(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks);
  ~EncoderBaseCore() override;

  /// False for an initial shape without an attribute map or without every
  /// mandatory attribute of its declared type; each refusal is logged.
  bool validate(vrdx::GenerateContext& context, size_t initialShapeIndex) const override;

  /// Checks \p attributes against \p entries; logs at error level when
  /// \p mandatory, else at warning level, and stops at the first failure.
  bool checkInitialShapeAttributes(const vrd::AttributeMap& attributes, const AttributeEntries& entries,
                                   bool mandatory) const;

  const vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo>& getEncoderInfo() const { return mEncoderInfo; }
  const AttributeEntries& getMandatoryAttributes() const { return mMandatory; }
  const AttributeEntries& getOptionalAttributes() const { return mOptional; }

private:
  void collectInitialShapeAttributes();

  vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> mEncoderInfo;
  AttributeEntries mMandatory;
  AttributeEntries mOptional;
};

/// The base of a concrete encoder \p Encoder of a codec plug-in.
template <typename Encoder> class EncoderBase : public EncoderBaseCore {
public:
  using EncoderBaseCore::EncoderBaseCore;
};

} // namespace common

#endif // VRD_CODECS_COMMON_ENCODERBASE_H
