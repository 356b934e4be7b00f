//===- vrd/RuleFileInfo.h - Description of a compiled rule file -----------===//
#ifndef VRD_RULEFILEINFO_H
#define VRD_RULEFILEINFO_H

#include "vrd/Annotation.h"
#include "vrd/AnnotationArgument.h"
#include "vrd/Cache.h"
#include "vrd/Export.h"
#include "vrd/Object.h"
#include "vrd/Status.h"

#include <cstddef>

namespace vrd {

/// The description of a compiled rule file: its attributes and rules with
/// their types, parameters and annotations, and the file's own annotations.
/// A host receives its own deep copy and releases it with destroy(); every
/// object and text reached through it lives as long as that copy. Index
/// arguments must be below the matching count (not checked).
class VRD_API RuleFileInfo : public Object {
public:
  /// One parameter of a rule or attribute.
  class VRD_API Parameter {
  public:
    virtual AnnotationArgumentType getType() const = 0;
    virtual const wchar_t* getName() const = 0;
    virtual size_t getNumAnnotations() const = 0;
    virtual const Annotation* getAnnotation(size_t i) const = 0;

  protected:
    virtual ~Parameter();
  };

  /// One attribute or rule: its return type, name, parameters and
  /// annotations.
  class VRD_API Entry {
  public:
    virtual AnnotationArgumentType getReturnType() const = 0;
    /// "Style$name", with import prefixes separated by "." after the "$".
    virtual const wchar_t* getName() const = 0;
    virtual size_t getNumParameters() const = 0;
    virtual const Parameter* getParameter(size_t i) const = 0;
    virtual size_t getNumAnnotations() const = 0;
    virtual const Annotation* getAnnotation(size_t i) const = 0;

  protected:
    virtual ~Entry();
  };

  virtual size_t getNumAttributes() const = 0;
  virtual const Entry* getAttribute(size_t i) const = 0;
  virtual size_t getNumRules() const = 0;
  virtual const Entry* getRule(size_t i) const = 0;
  virtual size_t getNumAnnotations() const = 0;
  virtual const Annotation* getAnnotation(size_t i) const = 0;

protected:
  RuleFileInfo() = default;
  RuleFileInfo(const RuleFileInfo&) : Object() {}
  RuleFileInfo& operator=(const RuleFileInfo&) { return *this; }
  ~RuleFileInfo() override;
};

/// A new description of the compiled rule file at \p uri, owned by the
/// caller, who releases it with destroy(). The decoded rule file is kept in
/// \p cache (may be null), so a second call with the same cache decodes
/// nothing. Null on every failure, with the status in \p stat (may be null):
/// 34 before init.
VRD_API const RuleFileInfo* createRuleFileInfo(const wchar_t* uri, Cache* cache = nullptr, Status* stat = nullptr);

} // namespace vrd

#endif // VRD_RULEFILEINFO_H
