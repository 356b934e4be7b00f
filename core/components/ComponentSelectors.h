//===- core/components/ComponentSelectors.h - Orientation and tag tests --===//
//
// The tests by which rules pick components and face edges: direction bands
// and dominant axes in the scope, object and world frames, street sides of
// the initial shape, uv position and roof classes.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_COMPONENTS_COMPONENTSELECTORS_H
#define VRD_CORE_COMPONENTS_COMPONENTSELECTORS_H

#include "core/components/FaceEdgeRef.h"
#include "util/Vector.h"

#include <cstdint>

class InitialShapeSelectors;
class Processor;

/// The values of the rules' Comp enumeration that the tests name.
enum CompValue : int32_t {
  COMP_IDX = 0,
  COMP_ALL = 12,
  COMP_STREET_FIRST = 41,
  COMP_STREET_LAST = 47,
  COMP_PRED = 48
};

/// The values of the rules' SubcomponentSelector.
enum SubcomponentSelector : int32_t { SUBCOMPONENT_VERTICES = 0, SUBCOMPONENT_EDGES = 1, SUBCOMPONENT_NONE = 2 };

namespace selectors {

/// object$... and the street selectors: they need object-space normals.
inline bool isObjectOrStreetSelector(int32_t comp) { return (comp >= 19 && comp <= 29) || (comp >= 41 && comp <= 47); }
/// world$...: they need world-space normals.
inline bool isWorldSelector(int32_t comp) { return comp >= 30 && comp <= 40; }

/// Cosines of 11.25, 78.75, 101.25 and 168.75 degrees, the band limits.
struct AngleLimits {
  double c11;
  double c78;
  double c101;
  double c168;
};
/// Computed once, on first use.
const AngleLimits& angleLimits();

/// sign · v[axis] > 0, and |v[axis]| + 1e-14 is at least the absolute
/// value of each other component. False for NaN.
bool dominant(const util::Vector3<double>& v, int axis, int sign);
bool verticalBand(const util::Vector3<double>& v);
bool horizontalBand(const util::Vector3<double>& v);
bool aslantBand(const util::Vector3<double>& v);
bool nutantBand(const util::Vector3<double>& v);
bool sideBand(const util::Vector3<double>& v);

/// The running style's street selectors, made on first request with its
/// compiled width function; none as DerivationContext says.
const InitialShapeSelectors* initialShapeSelectors(Processor& processor);

/// The street test of kind 1-7 (streetSide ... street$side) for direction
/// \p d in the object frame, with the fallback tests when the running rule's
/// style has no street selectors; \p faceEdge selects the face-edge
/// fallback, in which streetSide and noStreetSide never match.
bool streetTest(Processor& processor, int32_t kind, const util::Vector3<double>& d, bool faceEdge);

} // namespace selectors

/// Whether face edge \p edge passes the Setback selector \p setback. Throws
/// std::runtime_error "Rule '<rule>' : unknown component selector <n>." for
/// idx, remainder, pred and values outside the enumeration.
bool selectComponents(Processor& processor, const FaceEdgeRef& edge, int32_t setback);

#endif // VRD_CORE_COMPONENTS_COMPONENTSELECTORS_H
