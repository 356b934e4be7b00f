//===- codecs/i3s/OrientedBoxFitting.h - Tight oriented boxes of node points
#ifndef VRD_CODECS_I3S_ORIENTEDBOXFITTING_H
#define VRD_CODECS_I3S_ORIENTEDBOXFITTING_H

#include "util/OBB.h"

#include <cstdint>

namespace i3s {

/// The oriented box of \p count points (x, y, z each) by the ditetrahedron
/// method over the extreme points of seven fixed directions: the axes of the
/// best candidate when its surface beats the axis-aligned box's, else the
/// axis-aligned box; a line gets a box along it. No points (count 0 or
/// below) give the zero box at the origin with the identity axes.
util::OBB<double> fitOrientedBoundingBox(const double* xyz, int32_t count);

} // namespace i3s

#endif // VRD_CODECS_I3S_ORIENTEDBOXFITTING_H
