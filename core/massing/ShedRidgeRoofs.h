//===- core/massing/ShedRidgeRoofs.h - Faces lifted onto one or two planes ===//
#ifndef VRD_CORE_MASSING_SHEDRIDGEROOFS_H
#define VRD_CORE_MASSING_SHEDRIDGEROOFS_H

#include <cstdint>
#include <optional>

class Processor;

namespace massing {

/// Replaces the current shape's geometry by shed or ridge roofs over every
/// face: the face reversed as the bottom, the top lifted onto the near
/// plane (rising from the side of smallest y in the face's frame turned by
/// \p turn degrees, at \p nearAngle) and the far plane (from the other
/// side, at \p farAngle; 90 for none), walls along the outline and the
/// holes. \p edge fixes the frame's x axis along that face edge; \p height,
/// when given, chooses the slopes. Refusals warn and keep the shape.
void shedRidgeRoof(Processor& processor, double farAngle, double nearAngle, double turn, std::optional<int32_t> edge,
                   std::optional<double> height);

/// roofShed in its four forms and roofRidge.
void installShedRidgeRoofRows();

} // namespace massing

#endif // VRD_CORE_MASSING_SHEDRIDGEROOFS_H
