//===- core/extensions/AnnotationCopy.cpp - Annotations of any origin -----===//
#include "core/extensions/AnnotationCopy.h"

namespace vrd {

AnnotationArgumentImpl copyArgument(const vrd::AnnotationArgument& argument) {
  AnnotationArgumentImpl copy;
  copy.mType = argument.getType();
  copy.mKey = argument.getKey() != nullptr ? argument.getKey() : L"";
  copy.mBool = argument.getBool();
  copy.mFloat = argument.getFloat();
  copy.mString = argument.getString() != nullptr ? argument.getString() : L"";
  return copy;
}

std::unique_ptr<const AnnotationImpl> copyAnnotation(const vrd::Annotation& annotation) {
  auto copy = std::make_unique<AnnotationImpl>();
  copy->mName = annotation.getName() != nullptr ? annotation.getName() : L"";
  for (size_t i = 0; i < annotation.getNumArguments(); ++i)
    copy->mArguments.push_back(copyArgument(*annotation.getArgument(i)));
  return copy;
}

} // namespace vrd
