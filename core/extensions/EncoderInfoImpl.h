//===- core/extensions/EncoderInfoImpl.h - Description of an encoder ------===//
#ifndef VRD_CORE_EXTENSIONS_ENCODERINFOIMPL_H
#define VRD_CORE_EXTENSIONS_ENCODERINFOIMPL_H

#include "core/attributes/PODStringVector.h"
#include "core/rules/RuleFileInfoImpl.h"

#include "vrd/Annotation.h"
#include "vrd/AttributeMap.h"
#include "vrd/ContentType.h"
#include "vrd/EncoderInfo.h"
#include "vrdx/EncodeOptionsValidator.h"
#include "vrdx/FileExtensions.h"
#include "vrdx/OptionStates.h"
#include "vrdx/VRDUtils.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vrd {

/// The core's encoder description. Filled by vrdx::EncoderInfoBuilder (or a
/// factory), then only read: factories keep theirs and hand out copies.
class EncoderInfoImpl : public vrd::EncoderInfo {
public:
  /// Empty id, name and description, type 0, no extensions, merit 1000.0,
  /// empty default options and initial-shape attributes, no validator.
  EncoderInfoImpl();
  /// New maps holding copies of the default options and the initial-shape
  /// attributes, the same option states and validator (shared), copies of
  /// the other fields and new copies of every annotation.
  EncoderInfoImpl(const EncoderInfoImpl& other);
  EncoderInfoImpl& operator=(const EncoderInfoImpl&) = delete;
  ~EncoderInfoImpl() override;

  /// A new copy owned by the caller (release it with destroy()).
  EncoderInfoImpl* clone() const { return new EncoderInfoImpl(*this); }

  /// The XML text; failures give a status under "EncoderInfoImpl::toXML".
  char* toXML(char* result, size_t* resultSize, Status* stat = nullptr) const override;
  const wchar_t* getID(Status* stat = nullptr) const override;
  const wchar_t* getName(Status* stat = nullptr) const override;
  const wchar_t* getDescription(Status* stat = nullptr) const override;
  Attributable::PrimitiveType getOptionType(const wchar_t* key, Status* stat = nullptr) const override;
  ContentType getType(Status* stat = nullptr) const override;
  const wchar_t* getExtensions(Status* stat = nullptr) const override;
  double getMerit(Status* stat = nullptr) const override;
  const char* const* getIcons(size_t* count, Status* stat = nullptr) const override;
  Status createValidatedOptionsAndStates(const AttributeMap* options, const AttributeMap** validatedOptions,
                                         const AttributeMap** optionStates = nullptr) const override;
  const wchar_t* const* getDefaultOptionKeys(size_t* count, Status* stat = nullptr) const override;
  const wchar_t* const* getInitialShapeAttributeKeys(size_t* count, Status* stat = nullptr) const override;
  size_t getNumAnnotations(const wchar_t* key, Status* stat = nullptr) const override;
  const Annotation* getAnnotation(const wchar_t* key, size_t index, Status* stat = nullptr) const override;

  /// Takes ownership of \p options and makes them the default options, then
  /// checks the keys: a key beginning with "/enc/" is logged and throws
  /// vrdx::StatusException 25 (the map stays stored, the states do not
  /// change). New states are all ENABLED; a validator already set decides
  /// them once (values it writes are dropped). Throws std::invalid_argument
  /// "default options must not be null" for null.
  void setDefaultOptions(const AttributeMap* options);
  /// Takes ownership of \p attributes and makes them the initial-shape
  /// attributes; the first key that does not begin with "/enc/" is logged and
  /// throws vrdx::StatusException 25 (the map stays stored).
  void setInitialShapeAttributes(const AttributeMap* attributes);
  /// Whether \p options (may be null: false) has exactly the default option
  /// keys; a mismatch is logged at debug level.
  bool checkOptionKeys(const AttributeMap* options) const;
  /// Appends \p annotation to \p key's list and takes ownership of it. Throws
  /// std::invalid_argument when neither map holds \p key; the annotation then
  /// stays the caller's.
  void addAnnotation(const std::wstring& key, const Annotation* annotation);

  void setType(ContentType type) { mType = type; }
  void setID(const std::wstring& id) { mID = id; }
  void setName(const std::wstring& name) { mName = name; }
  void setDescription(const std::wstring& description) { mDescription = description; }
  void setExtensions(const vrdx::FileExtensions& extensions) { mExtensions = extensions; }
  void setMerit(double merit) { mMerit = merit; }
  /// Makes \p icon the only icon; null changes nothing.
  void setIcon(const char* icon);
  void setValidator(const std::shared_ptr<vrdx::EncodeOptionsValidator>& validator) { mValidator = validator; }

protected:
  using AnnotationList = std::vector<std::unique_ptr<const AnnotationImpl>>;

  void writeAnnotationBlock(std::ostream& os, const AttributeMap& map) const;

  vrdx::VRDUtils::ObjectPtr<const AttributeMap> mDefaultOptions;
  std::shared_ptr<vrdx::OptionStates> mDefaultOptionStates;
  ContentType mType = CT_UNDEFINED;
  std::wstring mID;
  std::wstring mName;
  std::wstring mDescription;
  vrdx::FileExtensions mExtensions;
  double mMerit = 1000.0;
  std::shared_ptr<vrdx::EncodeOptionsValidator> mValidator;
  vrdx::VRDUtils::ObjectPtr<const AttributeMap> mInitialShapeAttributes;
  std::map<std::wstring, AnnotationList> mAnnotations;
  PODStringVector<char> mIcons;
};

} // namespace vrd

#endif // VRD_CORE_EXTENSIONS_ENCODERINFOIMPL_H
