//===- core/components/FaceQueries.h - Area and orientation of faces -----===//
#ifndef VRD_CORE_COMPONENTS_FACEQUERIES_H
#define VRD_CORE_COMPONENTS_FACEQUERIES_H

#include "core/components/Component.h"
#include "core/components/ComponentSource.h"

#include <cstdint>
#include <memory>
#include <vector>

class Processor;

/// Extracts the face components (points or lines of meshes without faces
/// too, with \p allowNonFaces) of the current shape into \p components, with
/// the object or world normals that the Comp value \p comp asks for.
/// Nothing for empty geometry.
void collectFaceComponents(Processor& processor, int32_t comp, std::vector<std::unique_ptr<Component>>& components,
                           std::vector<std::unique_ptr<ComponentSource>>& sources, bool allowNonFaces);
/// The area of the current shape's faces that match \p comp, holes taken
/// out; 0 without faces.
double getSelectedFaceArea(Processor& processor, int32_t comp);
/// Whether some face (or point or line) of the current shape matches
/// \p comp; stops at the first.
bool hasSelectedFace(Processor& processor, int32_t comp);

#endif // VRD_CORE_COMPONENTS_FACEQUERIES_H
