//===- bench/codecs/usd/TriangleGrid.h - One layer with a 10^6-triangle mesh ===//
//
// A mesh of 1000 x 500 quads cut into 10^6 triangles, with points, counts,
// indices, vertex normals and one vertex uv primvar, under /World/Grid.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_BENCH_CODECS_USD_TRIANGLEGRID_H
#define VRD_BENCH_CODECS_USD_TRIANGLEGRID_H

#include "BenchAttribute.h"

#include "codecs/usd/usdio/Layer.h"

#include <cstdint>
#include <vector>

namespace usdbench {

// Builds the grid arrays in memory, then wraps them as typed attribute values on a Mesh prim under
// an Xform root. The result depends on no input, so repeated calls give equal layers.
inline usdio::Layer triangleGridLayer() {
  constexpr int W = 1000;
  constexpr int H = 500;
  std::vector<float> points, normals, uvs;
  std::vector<int64_t> counts, indices;
  for (int y = 0; y <= H; ++y)
    for (int x = 0; x <= W; ++x) {
      // The height term runs from 0 to 0.1 in steps of 0.01, so the points do not lie in one
      // plane.
      points.insert(points.end(), {x * 0.1f, y * 0.1f, static_cast<float>((x * 7 + y * 3) % 11) * 0.01f});
      normals.insert(normals.end(), {0.0f, 0.0f, 1.0f});
      uvs.insert(uvs.end(), {static_cast<float>(x) / W, static_cast<float>(y) / H});
    }
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const int64_t a = y * (W + 1) + x;
      counts.insert(counts.end(), {3, 3});
      // A row has W + 1 = 1001 vertices, so the first quad gives (0, 1, 1002) and (0, 1002, 1001).
      indices.insert(indices.end(), {a, a + 1, a + W + 2, a, a + W + 2, a + W + 1});
    }
  usdio::Layer layer;
  layer.defaultPrim = "World";
  layer.metersPerUnit = 1.0;
  layer.upAxis = "Y";
  // The references point into the child vectors: adding another root prim or another child of
  // world while they are in use could leave them dangling.
  usdio::PrimSpec& world = layer.rootPrims.emplace_back();
  world.name = "World";
  world.typeName = "Xform";
  usdio::PrimSpec& prim = world.children.emplace_back();
  prim.name = "Grid";
  prim.typeName = "Mesh";
  prim.properties.emplace_back(attribute("faceVertexCounts", "int[]", usdio::Value::make("int[]", counts)));
  prim.properties.emplace_back(attribute("faceVertexIndices", "int[]", usdio::Value::make("int[]", indices)));
  // Held in a local first because interpolation has to be set before the copy goes into the prim.
  usdio::AttributeSpec n = attribute("normals", "normal3f[]", usdio::Value::make("normal3f[]", normals));
  n.interpolation = "vertex";
  prim.properties.emplace_back(n);
  prim.properties.emplace_back(attribute("points", "point3f[]", usdio::Value::make("point3f[]", points)));
  usdio::AttributeSpec st = attribute("primvars:st", "texCoord2f[]", usdio::Value::make("texCoord2f[]", uvs));
  st.interpolation = "vertex";
  prim.properties.emplace_back(st);
  return layer;
}

} // namespace usdbench

#endif // VRD_BENCH_CODECS_USD_TRIANGLEGRID_H
