//===- vrd/Annotation.h - A named annotation with arguments ---------------===//
#ifndef VRD_ANNOTATION_H
#define VRD_ANNOTATION_H

#include "vrd/AnnotationArgument.h"
#include "vrd/Export.h"
#include "vrd/Object.h"

#include <cstddef>

namespace vrd {

/// A named annotation of a rule-file entry, a rule file or an encoder
/// description, with its arguments in order. Owned by the description that
/// holds it.
class VRD_API Annotation : public Object {
public:
  /// The name, valid while the annotation lives.
  virtual const wchar_t* getName() const = 0;
  virtual size_t getNumArguments() const = 0;
  /// The argument at \p i, which must be below getNumArguments() (not
  /// checked). Owned by the annotation.
  virtual const AnnotationArgument* getArgument(size_t i) const = 0;

protected:
  Annotation() = default;
  Annotation(const Annotation&) : Object() {}
  Annotation& operator=(const Annotation&) { return *this; }
  ~Annotation() override;
};

} // namespace vrd

#endif // VRD_ANNOTATION_H
