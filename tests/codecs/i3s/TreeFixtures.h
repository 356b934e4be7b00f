//===- tests/codecs/i3s/TreeFixtures.h - Node content pieces of chosen sizes
#ifndef VRD_TESTS_CODECS_I3S_TREEFIXTURES_H
#define VRD_TESTS_CODECS_I3S_TREEFIXTURES_H

#include "codecs/i3s/AttributeManager.h"
#include "codecs/i3s/I3sMesh.h"
#include "codecs/i3s/IMergeableNodeContent.h"
#include "codecs/i3s/MaterialDefinition.h"
#include "codecs/i3s/Store.h"

#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/BoundingBox.h"
#include "vrdx/MeshBuilder.h"

#include <memory>
#include <vector>

namespace i3stest {

/// \p faces triangles (x, 0, z), (x + 1, 0, z), (x, 2, z) for x = x0, x0 + 1,
/// …: a row \p faces wide and 2 high, normals (0, 0, 1).
inline std::shared_ptr<vrdx::Mesh> row(uint32_t faces, double x0, double z = 0) {
  vrdx::MeshBuilder b;
  std::vector<double> coords, normals;
  coords.reserve(9 * faces);
  for (uint32_t f = 0; f < faces; ++f) {
    const double x = x0 + f;
    coords.insert(coords.end(), {x, 0, z, x + 1, 0, z, x, 2, z});
    normals.insert(normals.end(), {0, 0, 1, 0, 0, 1, 0, 0, 1});
  }
  b.addVertexCoords(coords);
  b.addNormalCoords(normals);
  for (uint32_t f = 0; f < faces; ++f) {
    const uint32_t i = 3 * f;
    b.addFace({i, i + 1, i + 2}, {}, 0, {{i, i + 1, i + 2}}, {});
  }
  return b.createSharedAndReset();
}

inline std::shared_ptr<vrdx::Material> plainMaterial() {
  vrdx::MaterialBuilder b;
  return b.createSharedAndReset();
}

/// One feature of a piece: its id and one instance group (keyed 10 x id) of
/// a row of \p faces from \p x0.
struct FeatureRow {
  uint64_t id;
  uint32_t faces;
  double x0;
  double z = 0;
};

/// A content piece of \p rows: the node mesh, one attribute entry per
/// feature (no reports) and the material definition of the rows.
inline i3s::NodeMesh piece(i3s::Store& store, const std::vector<FeatureRow>& rows,
                           const std::set<uint64_t>& shapes = {}) {
  std::vector<i3s::FeatureGroup> groups;
  std::vector<i3s::AttributeStorageImpl::Entry> entries;
  const std::shared_ptr<vrdx::Material> material = plainMaterial();
  for (const FeatureRow& r : rows) {
    i3s::FeatureGroup g;
    g.featureId = r.id;
    g.parts.push_back({10 * r.id, {{row(r.faces, r.x0, r.z), material}}});
    groups.push_back(std::move(g));
    entries.push_back({r.id, nullptr});
  }
  i3s::NodeMesh piece;
  piece.mesh = std::make_shared<i3s::I3sMesh>(groups, shapes, store);
  piece.attributes = std::make_shared<i3s::AttributeStorageImpl>(std::move(entries));
  piece.material = std::make_shared<i3s::MaterialDefinition>(groups, false);
  return piece;
}

/// A content whose pieces are made when asked, one per row list.
class PieceContent : public i3s::IMergeableNodeContent {
public:
  PieceContent(i3s::Store& store, std::vector<std::vector<FeatureRow>> pieces, double x0)
      : mStore(store), mPieces(std::move(pieces)) {
    mBox.add(x0, 0, 0);
    mBox.add(x0 + 1, 2, 1);
  }
  void unite(const IMergeableNodeContent& other) override {
    const auto& rows = static_cast<const PieceContent&>(other).mPieces;
    mPieces.insert(mPieces.end(), rows.begin(), rows.end());
  }
  void getMeshes(std::vector<i3s::NodeMesh>& meshes) override {
    // Contents united into one node give one piece of all their rows.
    std::vector<FeatureRow> all;
    for (const auto& rows : mPieces)
      all.insert(all.end(), rows.begin(), rows.end());
    meshes.push_back(piece(mStore, all));
  }
  const i3s::ReportTypes& getReportTypes() const override { return mTypes; }
  uint64_t getSizeEstimate() const override { return 1500000; }
  const vrdx::BoundingBox& getBoundingBox() const override { return mBox; }

private:
  i3s::Store& mStore;
  std::vector<std::vector<FeatureRow>> mPieces;
  vrdx::BoundingBox mBox;
  i3s::ReportTypes mTypes;
};

} // namespace i3stest

#endif // VRD_TESTS_CODECS_I3S_TREEFIXTURES_H
