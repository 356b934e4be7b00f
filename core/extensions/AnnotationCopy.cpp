//===- core/extensions/AnnotationCopy.cpp - Annotations of any origin -----===//
#include "core/extensions/AnnotationCopy.h"

#include "vrdx/VRDUtils.h"

namespace vrd {

// Turns arguments and annotations of any implementation into the core's own classes by reading
// them through their getters, with null texts becoming empty ones. adoptAnnotation uses
// copyArgument for each argument of a foreign annotation.
AnnotationArgumentImpl copyArgument(const vrd::AnnotationArgument& argument) {
  AnnotationArgumentImpl copy;
  copy.mType = argument.getType();
  copy.mKey = argument.getKey() != nullptr ? argument.getKey() : L"";
  copy.mBool = argument.getBool();
  copy.mFloat = argument.getFloat();
  copy.mString = argument.getString() != nullptr ? argument.getString() : L"";
  return copy;
}

std::unique_ptr<const AnnotationImpl> adoptAnnotation(const vrd::Annotation* annotation) {
  if (const auto* own = dynamic_cast<const AnnotationImpl*>(annotation))
    return std::unique_ptr<const AnnotationImpl>(own);
  // Holds the foreign object until the copy is complete, and also releases it if copying throws.
  std::unique_ptr<const vrd::Annotation, vrdx::VRDUtils::ObjectDestroyer> foreign(annotation);
  auto copy = std::make_unique<AnnotationImpl>();
  copy->mName = annotation->getName() != nullptr ? annotation->getName() : L"";
  for (size_t i = 0; i < annotation->getNumArguments(); ++i)
    copy->mArguments.push_back(copyArgument(*annotation->getArgument(i)));
  return copy;
}

} // namespace vrd
