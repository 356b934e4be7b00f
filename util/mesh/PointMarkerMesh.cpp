//===- util/mesh/PointMarkerMesh.cpp - The shared point marker ------------===//
#include "util/mesh/PointMarkerMesh.h"

#include <array>

namespace util {

namespace {

constexpr double kLow = 0.146447, kHigh = 0.853553;
constexpr double kA = 0.494177, kB = 0.715247, kC = 0.698872, kD = 0.707107;

// The six-decimal table: rings at heights kLow, 0.5 and kHigh (eight
// vertices each, same order around y), then the south and the north pole.
const std::array<Vector3<double>, 26> kPositions = {{
    {0.75, kLow, 0.25},  {0.5, kLow, kLow},   {0.25, kLow, 0.25},  {kLow, kLow, 0.5},   {0.25, kLow, 0.75},
    {0.5, kLow, kHigh},  {0.75, kLow, 0.75},  {kHigh, kLow, 0.5},  {kHigh, 0.5, kLow},  {0.5, 0.5, 0},
    {kLow, 0.5, kLow},   {0, 0.5, 0.5},       {kLow, 0.5, kHigh},  {0.5, 0.5, 1},       {kHigh, 0.5, kHigh},
    {1, 0.5, 0.5},       {0.75, kHigh, 0.25}, {0.5, kHigh, kLow},  {0.25, kHigh, 0.25}, {kLow, kHigh, 0.5},
    {0.25, kHigh, 0.75}, {0.5, kHigh, kHigh}, {0.75, kHigh, 0.75}, {kHigh, kHigh, 0.5}, {0.5, 0, 0.5},
    {0.5, 1, 0.5},
}};

// The normals in their stored order; the negative zeros are part of the
// table and keep their sign.
const std::array<Vector3<double>, 26> kNormals = {{
    {kA, -kB, -kA},  {0, -kB, -kC},  {0, 0, -1},     {kD, 0, -kD},    {-kA, -kB, -kA}, {-kD, 0, -kD}, {-kC, -kB, 0},
    {-1, 0, 0},      {-kA, -kB, kA}, {-kD, 0, kD},   {-0.0, -kB, kC}, {-0.0, -0.0, 1}, {kA, -kB, kA}, {kD, -0.0, kD},
    {kC, -kB, -0.0}, {1, 0, -0.0},   {0, kB, -kC},   {kA, kB, -kA},   {-kA, kB, -kA},  {-kC, kB, 0},  {-kA, kB, kA},
    {-0.0, kB, kC},  {kA, kB, kA},   {kC, kB, -0.0}, {-0.0, -1, 0},   {-0.0, 1, 0},
}};

// Zero-based normal index of each vertex's corners (17 and 18 swap).
constexpr std::array<uint32_t, 26> kVertexNormal = {0,  1,  4,  6,  8,  10, 12, 14, 3,  2,  5,  7,  9,
                                                    11, 13, 15, 17, 16, 18, 19, 20, 21, 22, 23, 24, 25};

MeshFace markerFace(std::initializer_list<uint32_t> vertices) {
  MeshFace face;
  for (uint32_t v : vertices) {
    face.mVertexIndices.push_back(v);
    face.mNormalIndices.push_back(kVertexNormal[v]);
  }
  return face;
}

std::shared_ptr<const Mesh> buildMarker() {
  // Zero-based ring vertices: ring r (0-2), position i (0-7).
  auto ring = [](uint32_t r, uint32_t i) { return 8 * r + i % 8; };
  constexpr uint32_t kSouth = 24, kNorth = 25;
  std::vector<MeshFace> faces;
  faces.reserve(32);
  for (uint32_t r = 0; r < 2; ++r)
    for (uint32_t i = 0; i < 8; ++i)
      faces.push_back(markerFace({ring(r, i), ring(r, i + 1), ring(r + 1, i + 1), ring(r + 1, i)}));
  for (uint32_t i = 0; i < 8; ++i)
    faces.push_back(markerFace({ring(0, i + 1), ring(0, i), kSouth}));
  for (uint32_t i = 0; i < 8; ++i)
    faces.push_back(markerFace({ring(2, i), ring(2, i + 1), kNorth}));
  auto mesh = std::make_shared<Mesh>("Sphere", std::vector<Vector3<double>>(kPositions.begin(), kPositions.end()),
                                     std::vector<Vector3<double>>(kNormals.begin(), kNormals.end()), faces);
  mesh->updateFaceNormals();
  return mesh;
}

} // namespace

const std::shared_ptr<const Mesh>& getPointMarkerMesh() {
  static const std::shared_ptr<const Mesh> marker = buildMarker();
  return marker;
}

} // namespace util
