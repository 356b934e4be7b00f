//===- vrdx/DebugUtils.h - Readable text of content objects ---------------===//
#ifndef VRDX_DEBUGUTILS_H
#define VRDX_DEBUGUTILS_H

#include "vrd/Export.h"

#include <ostream>

namespace vrdx {

class BoundingBox;

namespace DebugUtils {

/// Writes "[ (minx, maxx) (miny, maxy) (minz, maxz) ]", each coordinate by
/// the stream's own insertion of double (its precision and locale apply).
/// Answers \p os.
VRD_API std::wostream& operator<<(std::wostream& os, const BoundingBox& box);

} // namespace DebugUtils
} // namespace vrdx

#endif // VRDX_DEBUGUTILS_H
