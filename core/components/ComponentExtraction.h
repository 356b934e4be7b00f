//===- core/components/ComponentExtraction.h - Components by selector ----===//
#ifndef VRD_CORE_COMPONENTS_COMPONENTEXTRACTION_H
#define VRD_CORE_COMPONENTS_COMPONENTEXTRACTION_H

#include "core/components/Component.h"
#include "core/components/ComponentSource.h"
#include "util/Vector.h"

#include <cstdint>
#include <memory>
#include <vector>

/// The values of the rules' CompSelector.
enum CompSelector : int32_t {
  COMP_SELECTOR_VERTICES = 0,
  COMP_SELECTOR_FACE_VERTICES = 1,
  COMP_SELECTOR_EDGES = 2,
  COMP_SELECTOR_FACE_EDGES = 3,
  COMP_SELECTOR_FACES = 4,
  COMP_SELECTOR_GROUPS = 5,
  COMP_SELECTOR_MATERIALS = 6,
  COMP_SELECTOR_HOLES = 7
};

/// Empties \p components, then extracts the components of every source for
/// \p selector. Throws util::RuntimeErrorST "Unknown comp set selector." for
/// a selector outside 0-7 when there is a source.
void extractComponents(int32_t selector, std::vector<std::unique_ptr<ComponentSource>>& sources,
                       std::vector<std::unique_ptr<Component>>& components, bool classify, bool classifyRoofEdges);

/// The angle in radians from \p a to \p b about the axis \p d, positive
/// counterclockwise; only the parts of a and b across d count.
double signedAngle(const util::Vector3<double>& a, const util::Vector3<double>& b, const util::Vector3<double>& d);

#endif // VRD_CORE_COMPONENTS_COMPONENTEXTRACTION_H
