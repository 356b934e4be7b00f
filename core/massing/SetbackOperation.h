//===- core/massing/SetbackOperation.h - setback and setbackToArea -------===//
//
// Cuts strips along the edges that a pattern's entries select, on every
// face of the current shape, and hands strips and remainder to the
// entries' successors; setbackToArea grows the depths until the remainder
// has the requested area.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_MASSING_SETBACKOPERATION_H
#define VRD_CORE_MASSING_SETBACKOPERATION_H

#include "core/massing/SetbackParams.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class GTNode;
class Processor;
struct ComponentData;

namespace GC {
class CSplitNode;
}

namespace util {
class Mesh;
class Triangulator;
} // namespace util

namespace massing {

class SetbackFace;

/// The Setback value of the remainder entry.
constexpr int32_t kSetbackSelectorRemainder = 25;

/// The operation body on the current shape with \p pattern's entries. Any
/// exception is reported as "Setback failed." and rethrown.
void setbackOperation(Processor& processor, const SetbackParams& params, int32_t uvSet,
                      const GC::CSplitNode& pattern);

/// Hands \p visit a kernel of \p groupCount groups for every face that is
/// not a hole of every source of \p data, in order, with its source's index.
void forEachSetbackFace(ComponentData& data, size_t groupCount, util::Triangulator& triangulator,
                        const std::function<void(std::unique_ptr<SetbackFace>, size_t source)>& visit);
/// Adds one face's \p mesh to \p entry's output: merged per source (slot
/// \p source of \p sourceCount) for a COMBINE entry, else as a mesh of its own.
void addEntryMesh(std::vector<std::unique_ptr<util::Mesh>>& list, std::unique_ptr<util::Mesh> mesh,
                  const GC::CSplitNode& entry, size_t source, size_t sourceCount);
/// \p entry's successors from \p meshes ("from Setback"): one for all of
/// them when it combines, else one each; false when there was none.
bool deriveEntry(Processor& processor, const GC::CSplitNode& entry, std::vector<std::unique_ptr<util::Mesh>>& meshes,
                 const std::shared_ptr<GTNode>& tracking);

/// What the area search did: the area sums it took (the one at growth 0
/// included) and the growth it left the faces at.
struct AreaSearchResult {
  int32_t mEvaluations = 0;
  double mGrowth = 0.0;
};

/// Grows every selected edge of \p faces by one amount until their summed
/// remainder is \p params.mArea within the grid tolerance, or the maxima
/// stop it; the faces are left computed at the final growth.
AreaSearchResult searchSetbackArea(std::vector<std::unique_ptr<SetbackFace>>& faces, const SetbackParams& params);

} // namespace massing

#endif // VRD_CORE_MASSING_SETBACKOPERATION_H
