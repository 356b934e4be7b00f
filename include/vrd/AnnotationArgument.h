//===- vrd/AnnotationArgument.h - One argument of an annotation -----------===//
#ifndef VRD_ANNOTATIONARGUMENT_H
#define VRD_ANNOTATIONARGUMENT_H

#include "vrd/Export.h"
#include "vrd/Object.h"

#include <cstdint>

namespace vrd {

/// Value types of annotation arguments, rule-file entries and parameters.
enum AnnotationArgumentType : int32_t {
  AAT_VOID = 0,
  AAT_BOOL = 1,
  AAT_FLOAT = 2, ///< 64-bit floating point
  AAT_STR = 3,
  AAT_INT = 4,
  AAT_UNKNOWN = 5,
  AAT_BOOL_ARRAY = 6,
  AAT_FLOAT_ARRAY = 7,
  AAT_STR_ARRAY = 8
};

/// One argument of an annotation: a type, an optional key and a value. Only
/// the value of the argument's type is meaningful; the other getters answer
/// their defaults (false, 0.0, the empty text). Owned by its annotation.
class VRD_API AnnotationArgument : public Object {
public:
  /// The argument's type.
  virtual AnnotationArgumentType getType() const = 0;
  /// The key; an empty text when the argument has none. Valid while the
  /// argument lives.
  virtual const wchar_t* getKey() const = 0;
  virtual bool getBool() const = 0;
  virtual double getFloat() const = 0;
  /// The string value, valid while the argument lives.
  virtual const wchar_t* getString() const = 0;

protected:
  AnnotationArgument() = default;
  AnnotationArgument(const AnnotationArgument&) : Object() {}
  AnnotationArgument& operator=(const AnnotationArgument&) { return *this; }
  ~AnnotationArgument() override;
};

} // namespace vrd

#endif // VRD_ANNOTATIONARGUMENT_H
