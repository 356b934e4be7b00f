//===- codecs/obj/OBJOptions.h - Options of the OBJ and MTL encoders ------===//
#ifndef VRD_CODECS_OBJ_OBJOPTIONS_H
#define VRD_CODECS_OBJ_OBJOPTIONS_H

#include "codecs/obj/OBJNamePreparator.h"

#include "vrdx/AsciiFileNamePreparator.h"
#include "vrdx/EncodeOptionsValidator.h"

#include "vrd/Attributable.h"

#include <cstdint>
#include <string>

namespace vrd {
class AttributeMap;
class AttributeMapBuilder;
} // namespace vrd
namespace vrdx {
class EncodeOptionsAnnotator;
class StringEnum;
} // namespace vrdx

namespace obj {

// Option readers where a value of another type counts as missing.
bool hasOption(const vrd::AttributeMap& options, const std::wstring& key, vrd::Attributable::PrimitiveType type);
bool readBool(const vrd::AttributeMap& options, const std::wstring& key, bool fallback);
int32_t readInt(const vrd::AttributeMap& options, const std::wstring& key, int32_t fallback);
double readFloat(const vrd::AttributeMap& options, const std::wstring& key, double fallback);
std::wstring readString(const vrd::AttributeMap& options, const std::wstring& key, const std::wstring& fallback);
/// The id of the enumerant the string option holds, else \p fallback.
int readEnum(const vrd::AttributeMap& options, const std::wstring& key, const vrdx::StringEnum& enumerants,
             int fallback);

} // namespace obj

/// Writes the OBJ encoder's own defaults, after the application keys the
/// description's creator writes.
void setOBJEncoderDefaultOptions(vrd::AttributeMapBuilder& options);

/// Annotates the OBJ encoder's own options.
void annotateOBJEncoderOptions(vrdx::EncodeOptionsAnnotator& annotator);

/// Annotates the MTL encoder's options after "baseName".
void annotateMTLEncoderOptions(vrdx::EncodeOptionsAnnotator& annotator);

/// Normalises the OBJ options and switches off those that the others make
/// meaningless.
class OBJOptionsValidator : public vrdx::EncodeOptionsValidator {
public:
  void validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>& options,
                vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& optionsBuilder,
                std::shared_ptr<vrdx::OptionStates>& states) override;

private:
  obj::OBJNamePreparator mNamePreparator;
};

/// Makes the MTL base name a legal ASCII file name.
class MTLOptionsValidator : public vrdx::EncodeOptionsValidator {
public:
  MTLOptionsValidator() : mNamePreparator(L"_", L"_") {}
  void validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>& options,
                vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& optionsBuilder,
                std::shared_ptr<vrdx::OptionStates>& states) override;

private:
  vrdx::AsciiFileNamePreparator mNamePreparator;
};

#endif // VRD_CODECS_OBJ_OBJOPTIONS_H
