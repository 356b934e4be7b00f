//===- core/shapeviews/DebugDumps.h - The shape-tree file over any walk ---===//
#ifndef VRD_CORE_SHAPEVIEWS_DEBUGDUMPS_H
#define VRD_CORE_SHAPEVIEWS_DEBUGDUMPS_H

#include <functional>
#include <memory>
#include <string>

namespace vrdx {

class ShapeIterator;

/// The graphviz file of vrdx::DebugUtils::dump(context, index, fileName)
/// over the shapes that the iterator from \p walk hands out; \p walk is
/// called once the file is open. Failures as that dump's.
void writeShapeTreeFile(const std::wstring& fileName, const std::function<std::shared_ptr<ShapeIterator>()>& walk);

} // namespace vrdx

#endif // VRD_CORE_SHAPEVIEWS_DEBUGDUMPS_H
