//===- core/components/ComponentFlags.h - Classes of a component ---------===//
#ifndef VRD_CORE_COMPONENTS_COMPONENTFLAGS_H
#define VRD_CORE_COMPONENTS_COMPONENTFLAGS_H

#include <cstdint>

/// Bits of Component::mFlags: where a component lies on the surface and,
/// for edges under roof classification, which kind of roof line it is.
enum ComponentFlags : uint32_t {
  COMPONENT_BORDER = 1,
  COMPONENT_INSIDE = 2,
  COMPONENT_EAVE = 4,
  COMPONENT_HIP = 8,
  COMPONENT_VALLEY = 16,
  COMPONENT_RIDGE = 32
};

#endif // VRD_CORE_COMPONENTS_COMPONENTFLAGS_H
