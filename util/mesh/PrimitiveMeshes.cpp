//===- util/mesh/PrimitiveMeshes.cpp - Built-in primitive meshes ----------===//
#include "util/mesh/PrimitiveMeshes.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>

namespace util {

namespace {

// Builds the vertex, uv and face tables of simple shapes directly in constructors. The round
// shapes first clamp and check their counts, then append vertices and uvs ring by ring, and last
// emit faces whose indices are computed from that append order, so reordering the appends means
// changing the index formulas too. Cylinder, cone and sphere end in one shared step that derives
// the normals. Donut and cubes copy process-wide unit-cube tables, and a donut reads its name from
// a mutex-guarded slot at construction, so a name set later does not reach it.
constexpr double kFullTurn = 6.283185307179586;
constexpr double kHalfTurn = 3.141592653589793;
constexpr double kQuarterTurn = 1.5707963267948966;
constexpr double kCreaseAngle = 66.0;

// Counts come from URIs written in rules: every count is checked in 64 bits
// before anything is allocated, so 32-bit indices never wrap.
constexpr uint64_t kMaxCount = 0xFFFFFFFEu;

// Callers must form sums and products in uint64_t before passing them; a value already wrapped to
// 32 bits would pass unnoticed.
void checkCounts(std::initializer_list<uint64_t> counts) {
  for (uint64_t count : counts)
    if (count > kMaxCount)
      throw std::length_error("primitive mesh too large");
}

// The check precedes the narrowing cast, so a huge request throws instead of being cut to a small
// segment count.
uint32_t segmentsOf(uint64_t n) {
  const uint64_t segments = std::max<uint64_t>(n, 3);
  checkCounts({segments});
  return static_cast<uint32_t>(segments);
}

// The two lists run in parallel: uvs[k] is the uv entry of corner k, stored in index layer 0.
MeshFace faceWithUVs(IndexList corners, const IndexList& uvs) {
  MeshFace face(corners);
  face.mIndexLayers.setLayer(0, uvs.data(), static_cast<uint32_t>(uvs.size()));
  return face;
}

// Corners first .. first + n - 1 with the same uv entries.
MeshFace capFace(uint32_t first, uint32_t n) {
  // One list serves both purposes, so this fits only caps whose uv entries sit at the same indices
  // as their vertices; the even cylinder overwrites the uv part afterwards.
  IndexList corners(n);
  for (uint32_t k = 0; k < n; ++k)
    corners[k] = first + k;
  return faceWithUVs(corners, corners);
}

void finishRound(Mesh& mesh) {
  mesh.updateFaceNormals();
  mesh.computeVertexNormals(kCreaseAngle);
}

// A function-local static is built on first use and thread-safely, so the lock also works for
// callers that run during static initialisation.
std::mutex& donutNameMutex() {
  static std::mutex mutex;
  return mutex;
}

// mSet is kept apart from the text so that an empty first name also counts as set.
struct DonutName {
  std::string mName;
  bool mSet = false;
};

// The reference is unguarded; hold donutNameMutex() for as long as it is used.
DonutName& donutName() {
  static DonutName name;
  return name;
}

std::vector<MeshFace> makeCubeFaces(bool withNormals) {
  // The order is bottom, top, z = 1, x = 1, z = 0, x = 0, and normals[] follows it entry by entry.
  // DonutMesh relies on the bottom being face 0 and the top face 1.
  static const IndexList corners[] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {3, 2, 6, 7},
                                      {2, 1, 5, 6}, {1, 0, 4, 5}, {0, 3, 7, 4}};
  static const Vector3<double> normals[] = {{0, -1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}};
  std::vector<MeshFace> faces;
  for (int f = 0; f < 6; ++f)
    faces.push_back(withNormals ? MeshFace(corners[f], normals[f]) : MeshFace(corners[f]));
  return faces;
}

} // namespace

const std::vector<Vector3<double>>& getUnitCubePositions() {
  // Corner i + 4 is corner i raised to y = 1; the face table depends on this numbering.
  static const std::vector<Vector3<double>> positions{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1},
                                                      {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};
  return positions;
}

const std::vector<MeshFace>& getUnitCubeFaces() {
  static const std::vector<MeshFace> faces = makeCubeFaces(false);
  return faces;
}

const std::vector<MeshFace>& getUnitCubeFacesWithNormals() {
  static const std::vector<MeshFace> faces = makeCubeFaces(true);
  return faces;
}

void setDonutMeshName(const std::string& name) {
  std::lock_guard<std::mutex> lock(donutNameMutex());
  DonutName& donut = donutName();
  if (!donut.mSet) {
    donut.mName = name;
    donut.mSet = true;
  }
}

std::string getDonutMeshName() {
  // The name is returned by value, copied while the lock is held, so no reference to the shared
  // string escapes.
  std::lock_guard<std::mutex> lock(donutNameMutex());
  return donutName().mName;
}

QuadMesh::QuadMesh(const std::string& name) : Mesh(name) {
  mVertexCoords = {{-0.5, 0, 0.5}, {0.5, 0, 0.5}, {0.5, 0, -0.5}, {-0.5, 0, -0.5}};
  mUVSets[0] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  mFaces.push_back(capFace(0, 4));
  mFaces[0].mNormal = Vector3<double>(0, 1, 0);
}

DiskMesh::DiskMesh(const std::string& name, uint64_t segments) : Mesh(name) {
  const uint32_t n = segmentsOf(segments);
  const double s = kFullTurn / n;
  mVertexCoords.reserve(n);
  mUVSets[0].reserve(n);
  // Starting half a step back puts vertices 0 and 1 symmetrically about +z, so the first edge runs
  // parallel to x. With 4 segments vertex 0 lies at -45 degrees, about (-0.354, 0, 0.354), with uv
  // (0.146, 0.146).
  double a = -s / 2;
  for (uint32_t k = 0; k < n; ++k, a += s) {
    mVertexCoords.emplace_back(0.5 * std::sin(a), 0, 0.5 * std::cos(a));
    mUVSets[0].emplace_back(0.5 + 0.5 * std::sin(a), 0.5 - 0.5 * std::cos(a));
  }
  mFaces.push_back(capFace(0, n));
  mFaces[0].mNormal = Vector3<double>(0, 1, 0);
}

CylinderMesh::CylinderMesh(const std::string& name, uint64_t segments) : Mesh(name) {
  const uint32_t n = segmentsOf(segments);
  const bool odd = n % 2 == 1;
  checkCounts({2 * uint64_t(n), (odd ? 4 : 3) * uint64_t(n) + 2, uint64_t(n) + 2});
  // The uv list holds n top entries, n bottom entries only when n is odd, then n + 1 pairs for the
  // side. f is the size of that optional block and shifts the side indices.
  const uint32_t f = odd ? n : 0;
  const double s = kFullTurn / n;
  std::vector<Vector2<double>>& uvs = mUVSets[0];
  mVertexCoords.reserve(2 * size_t(n));
  uvs.reserve((odd ? 4 : 3) * size_t(n) + 2);
  double a = -s / 2;
  for (uint32_t k = 0; k < n; ++k, a += s) {
    mVertexCoords.emplace_back(0.5 * std::sin(a), 1, 0.5 * std::cos(a));
    uvs.emplace_back(0.5 + 0.5 * std::sin(a), 0.5 - 0.5 * std::cos(a));
  }
  // The bottom ring runs the opposite way round from the top ring, so that its cap, taken in
  // ascending order, faces down.
  double b = s / 2;
  for (uint32_t k = 0; k < n; ++k, b += s) {
    mVertexCoords.emplace_back(-0.5 * std::sin(b), 0, 0.5 * std::cos(b));
    if (odd)
      uvs.emplace_back(0.5 - 0.5 * std::sin(b), 0.5 + 0.5 * std::cos(b));
  }
  double u = 0;
  for (uint32_t k = 0; k < n; ++k, u += 1.0 / n) {
    uvs.emplace_back(u, 0);
    uvs.emplace_back(u, 1);
  }
  // The closing column at u = 1 is separate from the one at u = 0: the last side face returns to
  // the first vertices but must not jump back to u = 0.
  uvs.emplace_back(1, 0);
  uvs.emplace_back(1, 1);
  mFaces.reserve(size_t(n) + 2);
  mFaces.push_back(capFace(0, n));
  MeshFace bottom = capFace(n, n);
  // With even n each bottom uv point coincides with the top uv entry half a turn away, so the top
  // entries are reused. For n = 8, bottom corner 0 takes entry 5 and corner 3 wraps to entry 0.
  // With odd n no entry lies exactly opposite, hence the extra block.
  if (!odd)
    for (uint32_t k = 0; k < n; ++k)
      bottom.mIndexLayers.at(0, k) = (k + n / 2 + 1) % n;
  mFaces.push_back(bottom);
  for (uint32_t k = 0; k < n; ++k) {
    // The bottom vertex below top vertex k is n + (n - k) % n, because the rings run in opposite
    // directions. For n = 8, k = 0 the corners are 8, 15, 1, 0 and the uvs 8, 10, 11, 9.
    const uint32_t first = n + f + 2 * k;
    mFaces.push_back(
        faceWithUVs({n + (n - k) % n, 2 * n - k - 1, (k + 1) % n, k}, {first, first + 2, first + 3, first + 1}));
  }
  finishRound(*this);
}

ConeMesh::ConeMesh(const std::string& name, uint64_t segments) : Mesh(name) {
  const uint32_t n = segmentsOf(segments);
  checkCounts({uint64_t(n) + 1, 2 * uint64_t(n) + 2});
  const double s = kFullTurn / n;
  std::vector<Vector2<double>>& uvs = mUVSets[0];
  mVertexCoords.reserve(size_t(n) + 1);
  uvs.reserve(2 * size_t(n) + 2);
  // The negated sine makes the ring run so that the base faces down; the side faces therefore walk
  // it in descending order. For n = 8, side 0 has corners 1, 0, 8 and uvs 8, 9, 17, where 8 is the
  // apex vertex and 17 its uv.
  double a = -s / 2;
  for (uint32_t k = 0; k < n; ++k, a += s) {
    mVertexCoords.emplace_back(-0.5 * std::sin(a), 0, 0.5 * std::cos(a));
    uvs.emplace_back(0.5 - 0.5 * std::sin(a), 0.5 + 0.5 * std::cos(a));
  }
  mVertexCoords.emplace_back(0, 1, 0);
  double u = 0;
  for (uint32_t k = 0; k < n; ++k, u += 1.0 / n)
    uvs.emplace_back(u, 0);
  uvs.emplace_back(1, 0);
  uvs.emplace_back(0.5, 1);
  mFaces.reserve(size_t(n) + 1);
  mFaces.push_back(capFace(0, n));
  for (uint32_t i = 0; i < n; ++i)
    mFaces.push_back(faceWithUVs({(n - i + 1) % n, (n - i) % n, n}, {n + i, n + i + 1, 2 * n + 1}));
  finishRound(*this);
}

SphereMesh::SphereMesh(const std::string& name, const std::pair<uint64_t, uint64_t>& counts) : Mesh(name) {
  const uint64_t segments64 = std::max<uint64_t>(counts.first, 3), rings64 = std::max<uint64_t>(counts.second, 2);
  // Both factors are bounded first, so the products in the second check cannot wrap in 64 bits.
  checkCounts({segments64, rings64});
  checkCounts({segments64 * (rings64 - 1) + 2, segments64 * (rings64 + 1) + rings64 - 1, segments64 * rings64});
  const uint32_t S = static_cast<uint32_t>(segments64), R = static_cast<uint32_t>(rings64);
  const double c = kFullTurn / S, e = kHalfTurn / R;
  std::vector<Vector2<double>>& uvs = mUVSets[0];
  mVertexCoords.reserve(size_t(S) * (R - 1) + 2);
  uvs.reserve(size_t(S) * (R + 1) + R - 1);
  mVertexCoords.emplace_back(0, 0, 0);
  // p is the latitude, from just above the bottom pole upwards: -45, 0 and 45 degrees for 4 rings.
  // The poles are single vertices outside this loop.
  double p = e - kQuarterTurn;
  for (uint32_t r = 1; r < R; ++r, p += e) {
    double t = -c / 2;
    for (uint32_t k = 0; k < S; ++k, t += c)
      mVertexCoords.emplace_back(0.5 * std::cos(p) * std::sin(t), 0.5 * std::sin(p) + 0.5,
                                 0.5 * std::cos(p) * std::cos(t));
  }
  mVertexCoords.emplace_back(0, 1, 0);
  // A pole has one uv entry per triangle, centred over its segment, although all those triangles
  // share one vertex.
  double u = 0.5 / S;
  for (uint32_t k = 0; k < S; ++k, u += 1.0 / S)
    uvs.emplace_back(u, 0);
  double v = 1.0 / R;
  for (uint32_t r = 1; r < R; ++r, v += 1.0 / R) {
    u = 0;
    for (uint32_t k = 0; k < S; ++k, u += 1.0 / S)
      uvs.emplace_back(u, v);
    uvs.emplace_back(1, v);
  }
  u = 0.5 / S;
  for (uint32_t k = 0; k < S; ++k, u += 1.0 / S)
    uvs.emplace_back(u, 1);

  // P is the top pole; V(r) and U(r) are the first vertex and first uv entry of ring r. Uv rows
  // are S + 1 wide because of the seam column. For 8 segments and 4 rings, P = 25, V(2) = 9 and
  // U(2) = 17.
  const uint32_t P = S * (R - 1) + 1;
  auto V = [S](uint32_t r) { return 1 + (r - 1) * S; };
  auto U = [S](uint32_t r) { return S + (r - 1) * (S + 1); };
  // Faces are appended in rows of S from the bottom up. The swap at the end takes its face from
  // row (R - 1) / 2, so for 8 segments and 4 rings faces 0 and 8 trade places.
  mFaces.reserve(size_t(S) * R);
  for (uint32_t i = 0; i < S; ++i)
    mFaces.push_back(faceWithUVs({1 + (i + 1) % S, 1 + i, 0}, {S + i + 1, S + i, i}));
  for (uint32_t r = 1; r + 1 < R; ++r)
    for (uint32_t j = 0; j < S; ++j)
      mFaces.push_back(faceWithUVs({V(r + 1) + (j + 1) % S, V(r + 1) + j, V(r) + j, V(r) + (j + 1) % S},
                                   {U(r + 1) + j + 1, U(r + 1) + j, U(r) + j, U(r) + j + 1}));
  for (uint32_t j = 0; j < S; ++j)
    mFaces.push_back(
        faceWithUVs({V(R - 1) + j, V(R - 1) + (j + 1) % S, P}, {U(R - 1) + j, U(R - 1) + j + 1, U(R - 1) + S + 1 + j}));
  // The first face becomes one at the equator.
  std::swap(mFaces[0], mFaces[size_t(S) * ((R - 1) / 2)]);
  finishRound(*this);
}

DonutMesh::DonutMesh() : Mesh(getDonutMeshName()) {
  mVertexCoords = getUnitCubePositions();
  // Vertices 8 to 11 are the shaft's bottom corners and 12 to 15 its top ones, each ring in the
  // same order as the cube corners around it.
  for (double y : {0.0, 1.0}) {
    mVertexCoords.emplace_back(0.25, y, 0.25);
    mVertexCoords.emplace_back(0.75, y, 0.25);
    mVertexCoords.emplace_back(0.75, y, 0.75);
    mVertexCoords.emplace_back(0.25, y, 0.75);
  }
  mFaces = getUnitCubeFaces();
  // The first two entries become faces 6 and 7, the openings, wound opposite to the bottom and top
  // they lie in; the other four are the shaft walls.
  const IndexList shaft[] = {{9, 8, 11, 10},  {14, 15, 12, 13}, {10, 11, 15, 14},
                             {9, 10, 14, 13}, {8, 9, 13, 12},   {11, 8, 12, 15}};
  for (const IndexList& corners : shaft)
    mFaces.emplace_back(corners);
  // Each group names an outer face and then its hole, and ends with kNoIndex.
  mHoles = {0, 6, kNoIndex, 1, 7, kNoIndex};
  // The copied cube faces carry zero normals, so they are computed here along with the shaft's.
  updateFaceNormals();
}

BasicCubeMesh::BasicCubeMesh() : Mesh("basicCubeMesh", getUnitCubePositions(), getUnitCubeFaces()) {}

void BasicCubeMesh::setBox(const Vector3<double>& origin, const Vector3<double>& size) {
  // Placing starts from the unit table, not from the current coordinates, so repeated calls do not
  // accumulate. Origin (2, 0, 0) and size (3, 1, 1) put corner 1 at (5, 0, 0) whatever box was set
  // before.
  const std::vector<Vector3<double>>& unit = getUnitCubePositions();
  mVertexCoords.resize(unit.size());
  for (size_t i = 0; i < unit.size(); ++i)
    mVertexCoords[i] =
        Vector3<double>(unit[i].x * size.x + origin.x, unit[i].y * size.y + origin.y, unit[i].z * size.z + origin.z);
  invalidateCaches();
}

CubeMeshNoTex::CubeMeshNoTex(const std::string& name, const Vector3<double>& translation, const Vector3<double>& scale)
    : Mesh(name, getUnitCubePositions(), getUnitCubeFacesWithNormals()) {
  for (Vector3<double>& v : mVertexCoords)
    v = Vector3<double>(v.x * scale.x + translation.x, v.y * scale.y + translation.y, v.z * scale.z + translation.z);
}

CubeMesh::CubeMesh(const std::string& name) : CubeMeshNoTex(name, Vector3<double>(0, 0, 0), Vector3<double>(1, 1, 1)) {
  static const std::vector<Vector2<double>> uvs{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // All six faces index the same four uv entries, so a change to one entry shows on every side.
  static const uint32_t corners[] = {0, 1, 2, 3};
  mUVSets[0] = uvs;
  for (MeshFace& face : mFaces)
    face.mIndexLayers.setLayer(0, corners, 4);
}

} // namespace util
