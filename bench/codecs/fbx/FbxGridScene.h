//===- bench/codecs/fbx/FbxGridScene.h - A 10^6-triangle FBX scene --------===//
#ifndef VRD_BENCH_CODECS_FBX_FBXGRIDSCENE_H
#define VRD_BENCH_CODECS_FBX_FBXGRIDSCENE_H

#include "codecs/fbx/fbxio/Scene.h"

#include <array>
#include <memory>

namespace fbxbench {

// Builds a scene in memory with one triangulated mesh, attached to one model below the root.
// Normals and uvs are stored per polygon corner, so they must be pushed in the same order as the
// corners passed to addPolygon. The model finds its mesh by id: the 10 given to attach has to
// match the one given to addMesh.
constexpr int GRID = 708; // 2 * 707^2 = 999,698 triangles

/// The mesh as a scene: GRID x GRID points, two triangles per cell.
inline std::unique_ptr<fbxio::Scene> gridScene() {
  auto scene = std::make_unique<fbxio::Scene>();
  fbxio::Mesh& mesh = scene->addMesh(10, "grid");
  mesh.controlPoints.reserve(GRID * GRID);
  for (int y = 0; y < GRID; ++y)
    for (int x = 0; x < GRID; ++x)
      mesh.controlPoints.push_back({x * 0.1, y * 0.1, (x * 7 + y * 3) % 11 * 0.01});
  fbxio::LayerElement<fbxio::Vec3> normals;
  normals.mapping = fbxio::MappingMode::ByPolygonVertex;
  fbxio::LayerElement<fbxio::Vec2> uvs;
  uvs.name = "map1";
  uvs.mapping = fbxio::MappingMode::ByPolygonVertex;
  for (int y = 0; y + 1 < GRID; ++y)
    for (int x = 0; x + 1 < GRID; ++x) {
      // The first cell has a = 0, b = 1, c = 708, d = 709 and gives the triangles 0, 1, 709 and 0,
      // 709, 708.
      const int32_t a = y * GRID + x, b = a + 1, c = a + GRID, d = c + 1;
      for (const auto& triangle : {std::array<int32_t, 3>{a, b, d}, std::array<int32_t, 3>{a, d, c}}) {
        mesh.addPolygon({triangle[0], triangle[1], triangle[2]});
        for (int32_t p : triangle) {
          normals.direct.push_back({0, 0, 1});
          // Recovers column and row from the point index: 709 gives (1/708, 1/708).
          uvs.direct.push_back({(p % GRID) / double(GRID), (p / GRID) / double(GRID)});
        }
      }
    }
  mesh.normals.push_back(std::move(normals));
  mesh.uvSets.push_back(std::move(uvs));
  fbxio::Model& model = scene->addModel(1, "grid", "Mesh");
  scene->setParent(model, scene->root());
  scene->attach(model, fbxio::AttributeType::Mesh, 10);
  return scene;
}

} // namespace fbxbench

#endif
