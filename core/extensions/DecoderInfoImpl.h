//===- core/extensions/DecoderInfoImpl.h - Description of a decoder -------===//
#ifndef VRD_CORE_EXTENSIONS_DECODERINFOIMPL_H
#define VRD_CORE_EXTENSIONS_DECODERINFOIMPL_H

#include "core/attributes/PODStringVector.h"

#include "vrd/ContentType.h"
#include "vrd/DecoderInfo.h"

#include <cstddef>
#include <string>

namespace vrd {

/// The core's decoder description. Each decoder factory builds one and hands
/// out copies. Immutable once made.
class DecoderInfoImpl : public vrd::DecoderInfo {
public:
  /// Type 0, empty texts, merit 0.0, no icon, no embedded resources.
  DecoderInfoImpl() = default;
  /// \p extensions is the joined text (".srb;.class;"); \p icon (base64
  /// image text) may be null for none.
  DecoderInfoImpl(ContentType type, const std::wstring& id, const std::wstring& name, const std::wstring& description,
                  const std::wstring& extensions, double merit, const char* icon, bool embeddedResources);
  /// Copies every member; the copy's icon pointers refer to its own texts.
  DecoderInfoImpl(const DecoderInfoImpl& other) = default;
  DecoderInfoImpl& operator=(const DecoderInfoImpl&) = delete;
  ~DecoderInfoImpl() override;

  /// A new copy owned by the caller (release it with destroy()).
  DecoderInfoImpl* clone() const { return new DecoderInfoImpl(*this); }

  /// The XML text; failures give a status under "DecoderInfoImpl::toXML" and
  /// leave the buffer as it was.
  char* toXML(char* result, size_t* resultSize, Status* stat = nullptr) const override;
  const wchar_t* getID(Status* stat = nullptr) const override;
  const wchar_t* getName(Status* stat = nullptr) const override;
  const wchar_t* getDescription(Status* stat = nullptr) const override;
  double getMerit(Status* stat = nullptr) const override;
  ContentType getType(Status* stat = nullptr) const override;
  const char* const* getIcons(size_t* count, Status* stat = nullptr) const override;
  const wchar_t* getExtensions(Status* stat = nullptr) const override;
  bool canHandleEmbeddedResources(Status* stat = nullptr) const override;

private:
  ContentType mType = CT_UNDEFINED;
  std::wstring mID;
  std::wstring mName;
  std::wstring mDescription;
  std::wstring mExtensions;
  double mMerit = 0.0;
  PODStringVector<char> mIcons;
  bool mEmbeddedResources = false;
};

} // namespace vrd

#endif // VRD_CORE_EXTENSIONS_DECODERINFOIMPL_H
