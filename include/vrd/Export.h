//===- vrd/Export.h - Symbol export macro of the core library -------------===//
//
// Every target is compiled with hidden visibility; VRD_API marks what the core
// library exports to hosts and plug-ins. Plug-ins use it only for their four
// C entry points.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_EXPORT_H
#define VRD_EXPORT_H

#include "vrd/Platform.h"

#define VRD_API __attribute__((visibility("default")))

#endif // VRD_EXPORT_H
