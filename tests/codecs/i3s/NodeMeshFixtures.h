//===- tests/codecs/i3s/NodeMeshFixtures.h - Frames and meshes of node tests
#ifndef VRD_TESTS_CODECS_I3S_NODEMESHFIXTURES_H
#define VRD_TESTS_CODECS_I3S_NODEMESHFIXTURES_H

#include "IdentityFrame.h"

#include "support/HexText.h"

#include "vrdx/MeshBuilder.h"

#include <memory>
#include <string>
#include <vector>

namespace vrdtest {

/// Scene x = model x + 1000, so that origins and boxes show the frame.
class ShiftedFrame : public IdentityFrame {
public:
  i3s::Vector3 toScenePosition(const i3s::Vector3& p) override { return {p[0] + 1000, p[1], p[2]}; }
};

/// \p count triangles (x, 0, 0), (x + 1, 0, 0), (x, 2, 0) for x = 0, 1, …
/// with normals (0, 0, 1) and, when \p uvs holds six values, those
/// coordinates at each triangle's corners.
inline std::shared_ptr<vrdx::Mesh> triangleRow(uint32_t count, const std::vector<double>& uvs = {}) {
  vrdx::MeshBuilder b;
  for (uint32_t f = 0; f < count; ++f) {
    const double x = f;
    b.addVertexCoords(std::vector<double>{x, 0, 0, x + 1, 0, 0, x, 2, 0});
    b.addNormalCoords(std::vector<double>{0, 0, 1, 0, 0, 1, 0, 0, 1});
    if (!uvs.empty())
      b.addUVCoords(0, uvs);
    const uint32_t i = 3 * f;
    b.addFace({i, i + 1, i + 2}, {}, 0, {{i, i + 1, i + 2}},
              !uvs.empty() ? std::vector<std::vector<uint32_t>>{{i, i + 1, i + 2}}
                           : std::vector<std::vector<uint32_t>>{});
  }
  return b.createSharedAndReset();
}

inline std::string hexOf(const std::string& bytes) {
  return lowerHex(bytes.data(), bytes.size());
}

} // namespace vrdtest

#endif // VRD_TESTS_CODECS_I3S_NODEMESHFIXTURES_H
