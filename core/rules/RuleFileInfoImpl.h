//===- core/rules/RuleFileInfoImpl.h - Description of a compiled rule file ===//
//
// The annotation classes here are the ones of every description (rule files,
// encoders, encoder options); their XML is the same everywhere.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_RULES_RULEFILEINFOIMPL_H
#define VRD_CORE_RULES_RULEFILEINFOIMPL_H

#include "util/Version.h"
#include "vrd/Annotation.h"
#include "vrd/AnnotationArgument.h"
#include "vrd/RuleFileInfo.h"

#include <cfloat>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <tsl/ordered_map.h>

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class AnnotationInfo;
class Attribute;
class ClassInfo;
class FieldInfo;
class MethodInfo;

class AnnotationArgumentImpl : public vrd::AnnotationArgument {
public:
  /// Type unknown (5), empty key, false, 0.0, empty string.
  AnnotationArgumentImpl() = default;
  /// A string argument (type 3).
  AnnotationArgumentImpl(const std::wstring& key, const std::wstring& value);
  /// A float argument (type 2).
  AnnotationArgumentImpl(const std::wstring& key, double value);
  /// A bool argument (type 1).
  AnnotationArgumentImpl(const std::wstring& key, bool value);
  AnnotationArgumentImpl(const AnnotationArgumentImpl& other);
  AnnotationArgumentImpl& operator=(const AnnotationArgumentImpl& other);
  ~AnnotationArgumentImpl() override;

  /// The argument's XML; failures give a status under
  /// "AnnotationArgumentImpl::toXML".
  char* toXML(char* result, size_t* resultSize, vrd::Status* stat = nullptr) const override;
  vrd::AnnotationArgumentType getType() const override { return mType; }
  const wchar_t* getKey() const override { return mKey.c_str(); }
  bool getBool() const override { return mBool; }
  double getFloat() const override { return mFloat; }
  const wchar_t* getString() const override { return mString.c_str(); }

  /// Copies all five members.
  void copyFrom(const AnnotationArgumentImpl& source);

  vrd::AnnotationArgumentType mType = vrd::AAT_UNKNOWN;
  std::wstring mKey;
  bool mBool = false;
  double mFloat = 0.0;
  std::wstring mString;
};

class AnnotationImpl : public vrd::Annotation {
public:
  /// Empty name, no arguments.
  AnnotationImpl() = default;
  /// An annotation holding a copy of \p argument.
  AnnotationImpl(const std::wstring& name, const AnnotationArgumentImpl& argument);
  /// An annotation holding copies of \p arguments in order.
  AnnotationImpl(const std::wstring& name, const std::vector<const AnnotationArgumentImpl*>& arguments);
  AnnotationImpl(const AnnotationImpl& other);
  AnnotationImpl& operator=(const AnnotationImpl& other);
  ~AnnotationImpl() override;

  /// The annotation's XML; failures give a status under
  /// "AnnotationImpl::toXML".
  char* toXML(char* result, size_t* resultSize, vrd::Status* stat = nullptr) const override;
  const wchar_t* getName() const override { return mName.c_str(); }
  size_t getNumArguments() const override { return mArguments.size(); }
  const vrd::AnnotationArgument* getArgument(size_t i) const override { return &mArguments[i]; }

  std::wstring mName;
  std::vector<AnnotationArgumentImpl> mArguments;
};

class ParameterImpl : public vrd::RuleFileInfo::Parameter {
public:
  ParameterImpl() = default;
  ParameterImpl(const ParameterImpl& other) { copyFrom(other); }
  ParameterImpl& operator=(const ParameterImpl& other) {
    copyFrom(other);
    return *this;
  }
  ~ParameterImpl() override;

  vrd::AnnotationArgumentType getType() const override { return mType; }
  const wchar_t* getName() const override { return mName.c_str(); }
  size_t getNumAnnotations() const override { return mAnnotations.size(); }
  const vrd::Annotation* getAnnotation(size_t i) const override { return &mAnnotations[i]; }

  /// Type, name and the annotations with their arguments.
  void copyFrom(const ParameterImpl& source);

  vrd::AnnotationArgumentType mType = vrd::AAT_UNKNOWN;
  std::wstring mName;
  std::vector<AnnotationImpl> mAnnotations;
};

class EntryImpl : public vrd::RuleFileInfo::Entry {
public:
  EntryImpl() = default;
  EntryImpl(const EntryImpl& other) { copyFrom(other, nullptr, false); }
  EntryImpl& operator=(const EntryImpl& other) {
    copyFrom(other, nullptr, false);
    return *this;
  }
  ~EntryImpl() override;

  vrd::AnnotationArgumentType getReturnType() const override { return mReturnType; }
  /// Null for an entry without a name (never one built from a class).
  const wchar_t* getName() const override { return mName ? mName->c_str() : nullptr; }
  size_t getNumParameters() const override { return mParameters.size(); }
  const vrd::RuleFileInfo::Parameter* getParameter(size_t i) const override { return &mParameters[i]; }
  size_t getNumAnnotations() const override { return mAnnotations.size(); }
  const vrd::Annotation* getAnnotation(size_t i) const override { return &mAnnotations[i]; }

  /// Makes this entry a copy of \p source: \p prefix (when not null) goes
  /// right after the name's first "$", or in front when it has none; with
  /// \p hidden an "@Hidden" annotation without arguments is added unless the
  /// source has one. The sort keys are not copied.
  void copyFrom(const EntryImpl& source, const std::wstring* prefix, bool hidden);

  vrd::AnnotationArgumentType mReturnType = vrd::AAT_UNKNOWN;
  std::optional<std::wstring> mName;
  std::vector<ParameterImpl> mParameters;
  std::vector<AnnotationImpl> mAnnotations;
  // Sort keys, used only while the description is built.
  double mSortOrder = DBL_MAX;
  double mGroupOrder = DBL_MAX;
  std::optional<std::wstring> mGroupName;
};

/// Attribute name to attribute type (1 bool, 2 float, 3 string, 4 bool array,
/// 5 float array, 6 string array), as the rule-file content object keeps it.
using AttributeTypeTable = tsl::ordered_map<std::wstring, int32_t>;

class RuleFileInfoImpl : public vrd::RuleFileInfo {
public:
  /// The rule compiler version that this runtime supports fully (2.10).
  static constexpr util::Version CURRENT_COMPILER_VERSION{2, 10};

  /// An empty description.
  RuleFileInfoImpl() = default;
  RuleFileInfoImpl(const RuleFileInfoImpl&) = delete;
  RuleFileInfoImpl& operator=(const RuleFileInfoImpl&) = delete;
  ~RuleFileInfoImpl() override;

  /// The description's XML; failures give a status under
  /// "RuleFileInfoImpl::toXML".
  char* toXML(char* result, size_t* resultSize, vrd::Status* stat = nullptr) const override;
  size_t getNumAttributes() const override { return mAttributeCount; }
  const Entry* getAttribute(size_t i) const override { return &mAttributes[i]; }
  size_t getNumRules() const override { return mRuleCount; }
  const Entry* getRule(size_t i) const override { return &mRules[i]; }
  size_t getNumAnnotations() const override { return mAnnotations.size(); }
  const vrd::Annotation* getAnnotation(size_t i) const override { return &mAnnotations[i]; }

  /// A deep copy owned by the caller (capacities equal to the counts).
  RuleFileInfoImpl* create() const;

  /// Grows the attribute and rule arrays to exactly the requested lengths
  /// when they are greater than the current capacities, keeping the entries
  /// in use; the counts stay. The caller fills elements from the count on and
  /// raises the count with setAttributeCount/setRuleCount.
  void reserve(uint64_t attributeCapacity, uint64_t ruleCapacity);

  /// Element \p i (below the capacity, or the count when made otherwise).
  EntryImpl& attributeAt(size_t i) { return mAttributes[i]; }
  EntryImpl& ruleAt(size_t i) { return mRules[i]; }
  /// Sets the number of elements in use; throws std::out_of_range when it
  /// exceeds the array's length.
  void setAttributeCount(uint64_t count);
  void setRuleCount(uint64_t count);

  /// Grows this description by the counts of \p imported and appends copies
  /// of its attributes (with \p prefix after the first '$' of each name;
  /// hidden when \p hidden, or when \p hiddenNames holds the name after its
  /// first '$') and of its rules (with the prefix, never hidden).
  void appendImported(const RuleFileInfoImpl& imported, const std::wstring& prefix, bool hidden,
                      const std::set<std::wstring>& hiddenNames);
  uint64_t getAttributeCapacity() const { return mAttributeCapacity; }
  uint64_t getRuleCapacity() const { return mRuleCapacity; }

  /// Builds the description of a compiled class from its SRL annotations,
  /// sorted. Owned by the caller. Throws what descriptor decoding throws
  /// (vrdx::StatusException 33), and the malformed-file failure for indices
  /// outside the pool.
  static RuleFileInfoImpl* createFromClass(const ClassInfo& classInfo);

  /// The compiler ("srlc") and language ("srl") versions of the file
  /// annotation "@_VERSION"; appends a warning when both are missing and
  /// 1.0 / 2013.0 are assumed. Never fails.
  static std::pair<util::Version, util::Version> readVersions(const RuleFileInfoImpl& info,
                                                              std::vector<std::wstring>& warnings);

  /// Enters every attribute without parameters into \p table with its type,
  /// and under the names that the attribute-name rewrites give for
  /// \p compilerVersion. Throws std::invalid_argument "Attribute <name> has
  /// unknown type <code>" for a type that cannot be stored; the attributes
  /// before it are already entered.
  static void registerAttributeTypes(const RuleFileInfoImpl& info, AttributeTypeTable& table,
                                     const util::Version& compilerVersion);

  std::vector<AnnotationImpl> mAnnotations; ///< the rule file's own annotations

private:
  uint64_t mAttributeCapacity = 0;
  uint64_t mAttributeCount = 0;
  std::unique_ptr<EntryImpl[]> mAttributes;
  uint64_t mAttributeLength = 0; // elements in mAttributes
  uint64_t mRuleCapacity = 0;
  uint64_t mRuleCount = 0;
  std::unique_ptr<EntryImpl[]> mRules;
  uint64_t mRuleLength = 0;
};

/// Fills \p annotation from one nested SRL annotation ("name", "types",
/// "names", "bvals", "dvals", "svals" pairs).
void readSRLAnnotation(AnnotationImpl& annotation, const AnnotationInfo& info);

/// -1, 0 or 1: group order, group names (when both have one), sort order,
/// names (when both have one).
int compareEntries(const EntryImpl& a, const EntryImpl& b);

/// Throws std::invalid_argument when \p version differs from the main file's.
void checkSameCompilerVersion(const util::Version& version, const util::Version& mainVersion);

/// Throws std::invalid_argument for a major version above the current one,
/// appends a warning for an older major or a newer minor.
void checkCompilerVersion(const util::Version& version, std::vector<std::wstring>& warnings);

/// \p name with \p prefix inserted right after its first '$', or in front
/// when it has none: how the names of an import get its prefix.
std::wstring withImportPrefix(const std::wstring& name, const std::wstring& prefix);

/// Reads "@Hidden" among the SRL annotations of an import field (or method):
/// the string arguments go into \p names, \p hideAll becomes true exactly
/// when it has no arguments. Without one, both stay as they are.
void readHiddenAnnotation(const FieldInfo& field, bool& hideAll, std::set<std::wstring>& names);
void readHiddenAnnotation(const MethodInfo& method, bool& hideAll, std::set<std::wstring>& names);

/// XML names of the value types ("float", "str", "?" ...).
const char* valueTypeName(int32_t type);

/// The XML pieces of the descriptions, written into \p os as UTF-8.
void writeArgumentXML(std::ostream& os, const AnnotationArgumentImpl& argument);
void writeAnnotationXML(std::ostream& os, const AnnotationImpl& annotation);
void writeAnnotationListXML(std::ostream& os, const std::vector<AnnotationImpl>& annotations);
void writeEntryXML(std::ostream& os, const EntryImpl& entry);

#endif // VRD_CORE_RULES_RULEFILEINFOIMPL_H
