//===- core/extensions/AnnotationCopy.h - Annotations of any origin -------===//
#ifndef VRD_CORE_EXTENSIONS_ANNOTATIONCOPY_H
#define VRD_CORE_EXTENSIONS_ANNOTATIONCOPY_H

#include "core/rules/RuleFileInfoImpl.h"

#include "vrd/Annotation.h"
#include "vrd/AnnotationArgument.h"

#include <memory>

namespace vrd {

/// A copy of \p argument made through its host getters, so that arguments of
/// any implementation can be kept.
AnnotationArgumentImpl copyArgument(const vrd::AnnotationArgument& argument);

/// Takes ownership of \p annotation (not null): the core's own annotations
/// are kept as they are; any other implementation is copied through its
/// getters and released with destroy().
std::unique_ptr<const AnnotationImpl> adoptAnnotation(const vrd::Annotation* annotation);

} // namespace vrd

#endif // VRD_CORE_EXTENSIONS_ANNOTATIONCOPY_H
