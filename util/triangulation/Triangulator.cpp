//===- util/triangulation/Triangulator.cpp - Faces into triangles ---------===//
//
// The tessellator reports primitives, vertices and new crossing vertices
// through callbacks on the calling thread, inside gluTessEndPolygon. An
// exception must never unwind through its C frames: every callback catches,
// the failure is kept, later output is dropped, and the failure is thrown
// once the tessellator call has returned.
//
//===----------------------------------------------------------------------===//
#include "util/Triangulator.h"

#include "util/FaceHoleMap.h"
#include "util/console/StandardError.h"

#include <GL/glu.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>

namespace util {

namespace {

// The tessellator's functions under the names the kernel uses for them.
inline GLUtesselator* glutessNewTess() {
  return gluNewTess();
}
inline void glutessDeleteTess(GLUtesselator* tess) {
  gluDeleteTess(tess);
}
inline void glutessTessCallback(GLUtesselator* tess, GLenum which, _GLUfuncptr callback) {
  gluTessCallback(tess, which, callback);
}
inline void glutessTessNormal(GLUtesselator* tess, double x, double y, double z) {
  gluTessNormal(tess, x, y, z);
}
inline void glutessTessBeginPolygon(GLUtesselator* tess, void* data) {
  gluTessBeginPolygon(tess, data);
}
inline void glutessTessBeginContour(GLUtesselator* tess) {
  gluTessBeginContour(tess);
}
inline void glutessTessVertex(GLUtesselator* tess, double* coords, void* data) {
  gluTessVertex(tess, coords, data);
}
inline void glutessTessEndContour(GLUtesselator* tess) {
  gluTessEndContour(tess);
}
inline void glutessTessEndPolygon(GLUtesselator* tess) {
  gluTessEndPolygon(tess);
}
inline const GLubyte* glutessErrorString(GLenum error) {
  return gluErrorString(error);
}

constexpr const char* kCombinedOverflow = "Triangulator: not enough space for combined vertices!";
constexpr const char* kIllegalHoleIndex = "illegal hole index.";
constexpr int32_t kTriangles = 4;
constexpr int32_t kTriangleStrip = 5;
constexpr int32_t kTriangleFan = 6;
constexpr double kMinFaceArea = 1e-6;
constexpr double kZeroLength = 8e-4;
constexpr double kZeroAngleDegrees = 0.002;

/// Drops the entries of \p origins at the (old) face indices in \p removed.
void dropRemovedOrigins(IndexList* origins, IndexList& removed) {
  // The removed list is emptied even when no origins are kept, so the next clean-up step can fill
  // it afresh.
  if (origins == nullptr || removed.empty()) {
    removed.clear();
    return;
  }
  // Sorting lets one forward pass compact the list in place: origins {5, 5, 7, 9} with removed {2,
  // 0} become {5, 9}. An index listed twice drops just one entry.
  std::sort(removed.begin(), removed.end());
  size_t out = 0;
  size_t next = 0;
  for (size_t i = 0; i < origins->size(); ++i) {
    while (next < removed.size() && removed[next] < i)
      ++next;
    if (next < removed.size() && removed[next] == i)
      continue;
    (*origins)[out++] = (*origins)[i];
  }
  origins->resize(out);
  removed.clear();
}

bool hasOnlyVertices(const MeshFace& face) {
  // Uv layers count as absent when no layer is set or when the layers hold no corners.
  return face.mNormalIndices.empty() && (face.mIndexLayers.mMask == 0 || face.mIndexLayers.mCount == 0);
}

bool hasNaNCorner(const Mesh& mesh, const MeshFace& face) {
  for (uint32_t v : face.mVertexIndices) {
    const Vector3<double>& p = mesh.mVertexCoords[v];
    if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z))
      return true;
  }
  return false;
}

/// "Tessellation Error: <text>" on the standard error stream, then every
/// output stream flushed. Never throws: it runs inside the tessellator.
void writeTessellationError(const char* text) noexcept {
  try {
    writeStandardErrorLine(std::string("Tessellation Error: ") + text);
    std::fflush(nullptr);
  } catch (...) {
    // A line that cannot be built is lost; the tessellation goes on.
  }
}

// Serves only to size reservations, so it need not be exact. A square with a square hole counts 2
// + 2 for the corners and 4 for the hole, 8 in all, as the formula below gives for n = 8 and h =
// 1.
uint64_t trianglesOf(const Mesh& mesh) {
  uint64_t t = 0;
  for (const MeshFace& face : mesh.mFaces)
    if (face.getCornerCount() >= 2)
      t += face.getCornerCount() - 2;
  // A polygon of n corners over all its rings with h holes makes n + 2h - 2
  // triangles: each hole adds 4 to what its own corners counted above.
  // Without this, output with holes outgrows the reservation and every face
  // record is moved once more.
  bool groupStart = true;
  // The hole list consists of groups divided by kNoIndex. The first entry of a group is the outer
  // face and adds nothing; those after it are its holes.
  for (uint32_t entry : mesh.mHoles) {
    if (entry == kNoIndex) {
      groupStart = true;
      continue;
    }
    if (!groupStart)
      t += 4;
    groupStart = false;
  }
  return t;
}

/// The mesh's edges as (smaller, larger) vertex pairs in key order.
std::unique_ptr<IndexList> edgeList(const Mesh& mesh) {
  auto edges = std::make_unique<IndexList>();
  const EdgeUseMap& map = *mesh.getEdgeMap();
  edges->reserve(2 * map.size());
  for (const auto& entry : map) {
    // A key packs both vertex indices of an edge: the low 32 bits are written first, then the high
    // ones.
    edges->push_back(static_cast<uint32_t>(entry.first & 0xFFFFFFFFu));
    edges->push_back(static_cast<uint32_t>(entry.first >> 32));
  }
  return edges;
}

} // namespace

// The tessellator hands back the pointer given to glutessTessBeginPolygon as data, which is how
// these static functions reach their Triangulator. The error callback is registered without data
// and can only report.
struct Triangulator::Callbacks {
  static void GLAPIENTRY begin(GLenum type, void* data) {
    auto* self = static_cast<Triangulator*>(data);
    self->mPrimitiveType = static_cast<int32_t>(type);
    self->mPrimitiveVertices.clear();
  }

  static void GLAPIENTRY vertex(void* vertexData, void* data) {
    auto* self = static_cast<Triangulator*>(data);
    if (self->mCombinedOverflow || self->mCallbackError)
      return;
    try {
      self->mPrimitiveVertices.push_back(static_cast<const VertexRef*>(vertexData));
    } catch (...) {
      self->mCallbackError = std::current_exception();
    }
  }

  static void GLAPIENTRY end(void* data) {
    auto* self = static_cast<Triangulator*>(data);
    if (self->mCombinedOverflow || self->mCallbackError)
      return;
    try {
      self->emitPrimitive();
    } catch (...) {
      self->mCallbackError = std::current_exception();
    }
  }

  // An error is written out but sets no failure state, so tessellate returns normally with
  // whatever triangles were emitted.
  static void GLAPIENTRY error(GLenum number) {
    const GLubyte* text = glutessErrorString(number);
    if (text != nullptr) {
      writeTessellationError(reinterpret_cast<const char*>(text));
      return;
    }
    char digits[16] = {};
    // The last byte is kept out of the range, so the zero-filled buffer stays terminated whatever
    // to_chars writes.
    std::to_chars(digits, digits + sizeof(digits) - 1, static_cast<unsigned>(number));
    writeTessellationError(digits);
  }

  static void GLAPIENTRY combine(GLdouble coords[3], void* neighbours[4], GLfloat weights[4], void** out, void* data) {
    auto* self = static_cast<Triangulator*>(data);
    *out = &self->mSpareRecord;
    // The spare record is already in place by now: the tessellator needs a usable pointer from
    // this callback even when the vertex is dropped or building it fails.
    if (self->mCombinedOverflow || self->mCallbackError)
      return;
    try {
      VertexRef* const refs[4] = {static_cast<VertexRef*>(neighbours[0]), static_cast<VertexRef*>(neighbours[1]),
                                  static_cast<VertexRef*>(neighbours[2]), static_cast<VertexRef*>(neighbours[3])};
      VertexRef* record = self->combineVertex(coords, refs, weights);
      if (record != nullptr)
        *out = record;
    } catch (...) {
      self->mCallbackError = std::current_exception();
    }
  }
};

/// Index mode's members point at the objects being built only for the
/// duration of one operation, whichever way it ends.
struct Triangulator::IndexModeScope {
  // Set up at the start of both triangle-mesh operations. The destructor drops the borrowed
  // pointers on an exception too, so none outlives the arrays it refers to.
  explicit IndexModeScope(Triangulator& t) : mTriangulator(t) { t.mMode = Mode::Index; }
  ~IndexModeScope() { mTriangulator.clearIndexMode(); }
  IndexModeScope(const IndexModeScope&) = delete;
  IndexModeScope& operator=(const IndexModeScope&) = delete;
  Triangulator& mTriangulator;
};

template <typename Visit> void Triangulator::forEachPolygon(const Mesh& mesh, Visit&& visit) {
  const FaceHoleMap holeMap(mesh.mHoles);
  for (uint32_t i = 0; i < mesh.mFaces.size(); ++i) {
    const MeshFace& face = mesh.mFaces[i];
    // Holes are skipped here because they reach the visitor together with their outer face;
    // records with fewer than three corners span no area.
    if (holeMap.isHole(i) || face.getCornerCount() < 3)
      continue;
    visit(i, face, validHoles(mesh, holeMap, i));
  }
}

const Triangulator::TriangleMeshFactory& Triangulator::TriangleMeshFactory::instance() {
  static const TriangleMeshFactory factory;
  return factory;
}

Triangulator::TriangleMeshFactory::~TriangleMeshFactory() = default;

std::unique_ptr<TriangleMesh> Triangulator::TriangleMeshFactory::create(std::unique_ptr<TriangleMesh::Points> positions,
                                                                        std::unique_ptr<TriangleMesh::Points> normals,
                                                                        std::unique_ptr<TriangleMesh::UVList> uvs,
                                                                        std::unique_ptr<IndexList> indices,
                                                                        std::unique_ptr<IndexList> edges) const {
  return std::make_unique<TriangleMesh>(std::move(positions), std::move(normals), std::move(uvs), std::move(indices),
                                        std::move(edges));
}

Triangulator::Triangulator() : mFactory(&TriangleMeshFactory::instance()) {
  // gluNewTess returns null when memory runs out. Throwing here leaves nothing to free, as the
  // destructor does not run for an object that was never completed.
  mTess = glutessNewTess();
  if (mTess == nullptr)
    throw std::bad_alloc();
  // The _DATA variants pass the polygon's data pointer along, which the plain ones do not. The
  // casts are needed because GLU takes all callbacks through one generic function type.
  glutessTessCallback(mTess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&Callbacks::begin));
  glutessTessCallback(mTess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&Callbacks::vertex));
  glutessTessCallback(mTess, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(&Callbacks::end));
  glutessTessCallback(mTess, GLU_TESS_ERROR, reinterpret_cast<_GLUfuncptr>(&Callbacks::error));
  // Without a combine callback GLU reports an error wherever contours cross or points coincide,
  // instead of finishing the polygon.
  glutessTessCallback(mTess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&Callbacks::combine));
  clearIndexMode();
}

Triangulator::~Triangulator() {
  glutessDeleteTess(mTess);
}

// Starts each mesh-mode run from a clean state, also after a run that ended in an exception.
// mOwnArrays at false means the copied arrays are not in use yet.
void Triangulator::resetWorkArea() {
  mOutFaces.clear();
  mFaceOrigins = nullptr;
  mScratchReset = false;
  mOwnArrays = false;
  mCopyCoords.clear();
  mCopyNormals.clear();
  mCopyUVSets.clear();
}

void Triangulator::clearIndexMode() {
  // The index list is owned and freed here if it was not handed over; the other three pointers are
  // borrowed and merely forgotten.
  mOutIndices.reset();
  mOutCoords = nullptr;
  mOutNormals = nullptr;
  mOutUVs = nullptr;
}

const IndexList* Triangulator::validHoles(const Mesh& mesh, const FaceHoleMap& holes, uint32_t face) const {
  const IndexList* list = holes.getHoles(face);
  if (list == nullptr)
    return nullptr;
  // Checked before tessellate uses these indices to read mFaces.
  for (uint32_t hole : *list)
    if (hole >= mesh.mFaces.size())
      throw std::runtime_error(kIllegalHoleIndex);
  // An empty list is returned as null, so callers need a single test for a face without holes.
  return list->empty() ? nullptr : list;
}

// Feeds one face and its holes to the tessellator; the triangles come back through the callbacks
// into emitTriangle. holeStarts is null or gives the first output vertex of every contour, the
// outer one first and then the holes in list order.
void Triangulator::tessellate(const Mesh& mesh, uint32_t face, const IndexList* holes, const uint32_t* holeStarts) {
  const MeshFace& outer = mesh.mFaces[face];
  size_t corners = outer.getCornerCount();
  bool nan = hasNaNCorner(mesh, outer);
  if (holes != nullptr) {
    for (uint32_t hole : *holes) {
      corners += mesh.mFaces[hole].getCornerCount();
      nan = nan || hasNaNCorner(mesh, mesh.mFaces[hole]);
    }
  }
  if (nan) {
    // The tessellator clamps infinite coordinates but crashes on NaN: such a
    // polygon has no area and yields nothing.
    writeTessellationError("a coordinate is not a number");
    return;
  }
  // The tessellator keeps pointers to the records until the polygon ends.
  if (mVertexRefs.size() < corners)
    mVertexRefs.resize(corners);
  mCombined.clear();
  // The limit on crossing vertices applies per polygon, so the count restarts here.
  mCrossingVertices = 0;
  mCombinedOverflow = false;
  mCallbackError = nullptr;
  // The current face decides which attributes a combined corner gets. Clearing mScratchReset makes
  // the first combined vertex of this polygon start a new scratch face, with corners counted from
  // 0.
  if (mMode == Mode::Mesh) {
    mCurrentFace = &outer;
    mScratchReset = false;
    mCurrentFaceIndex = face;
  }

  // The counter runs on across all contours, so no two corners of the polygon share a record.
  size_t next = 0;
  auto feed = [&](const MeshFace& record, uint32_t start) {
    for (uint32_t c = 0; c < record.getCornerCount(); ++c) {
      VertexRef& ref = mVertexRefs[next++];
      // A record means different things per mode: a face and a corner in it in mesh mode, an
      // output vertex index in index mode. Code that reads mIndex must check the mode or mFace
      // first.
      if (mMode == Mode::Mesh) {
        ref.mFace = &record;
        ref.mIndex = c;
      } else {
        ref.mFace = nullptr;
        // Without a start the mesh's own vertex index is the output index. With start 12, corner 2
        // becomes output vertex 14.
        ref.mIndex = start == kNoIndex ? record.mVertexIndices[c] : start + c;
      }
      const Vector3<double>& p = mesh.mVertexCoords[record.mVertexIndices[c]];
      double position[3] = {p.x, p.y, p.z};
      glutessTessVertex(mTess, position, &ref);
    }
  };

  glutessTessBeginPolygon(mTess, this);
  glutessTessBeginContour(mTess);
  // The given normal fixes the projection plane and the turning direction of the output, so the
  // triangles face the same way as the outer face.
  glutessTessNormal(mTess, outer.mNormal.x, outer.mNormal.y, outer.mNormal.z);
  feed(outer, holeStarts != nullptr ? holeStarts[0] : kNoIndex);
  glutessTessEndContour(mTess);
  // Holes are simply further contours. No winding rule is set in the constructor, so GLU's default
  // odd rule applies: the inside of a hole is enclosed twice and stays empty, whichever way its
  // contour turns.
  if (holes != nullptr) {
    for (size_t h = 0; h < holes->size(); ++h) {
      glutessTessBeginContour(mTess);
      feed(mesh.mFaces[(*holes)[h]], holeStarts != nullptr ? holeStarts[h + 1] : kNoIndex);
      glutessTessEndContour(mTess);
    }
  }
  glutessTessEndPolygon(mTess);

  mCurrentFace = nullptr;
  if (mCallbackError) {
    std::exception_ptr error = mCallbackError;
    // Cleared before the throw, so that the triangulator holds no old failure and can be used
    // again. A callback's exception takes precedence over the overflow below.
    mCallbackError = nullptr;
    std::rethrow_exception(error);
  }
  if (mCombinedOverflow) {
    mCombinedOverflow = false;
    throw std::runtime_error(kCombinedOverflow);
  }
}

void Triangulator::emitPrimitive() {
  const std::vector<const VertexRef*>& r = mPrimitiveVertices;
  const size_t n = r.size();
  switch (mPrimitiveType) {
  case kTriangles:
    // Writing the bound as i + 2 < n keeps it right for n below 2, where n - 2 would wrap around
    // in size_t.
    for (size_t i = 0; i + 2 < n; i += 3)
      emitTriangle(r[i], r[i + 1], r[i + 2]);
    break;
  case kTriangleFan:
    // All triangles share the first vertex: five vertices give (0,1,2), (0,2,3) and (0,3,4).
    for (size_t i = 1; i + 1 < n; ++i)
      emitTriangle(r[0], r[i], r[i + 1]);
    break;
  case kTriangleStrip:
    for (size_t i = 0; i + 2 < n; ++i) {
      // In a strip every second triangle turns the other way, so its first two vertices are
      // swapped: four vertices give (0,1,2) and (2,1,3), both with the same orientation.
      if (i % 2 == 0)
        emitTriangle(r[i], r[i + 1], r[i + 2]);
      else
        emitTriangle(r[i + 1], r[i], r[i + 2]);
    }
    break;
  default: break;
  }
}

void Triangulator::emitTriangle(const VertexRef* a, const VertexRef* b, const VertexRef* c) {
  // Index-mode records already hold output vertex indices; they have no face, so the code further
  // down must not see them.
  if (mMode == Mode::Index) {
    mOutIndices->push_back(a->mIndex);
    mOutIndices->push_back(b->mIndex);
    mOutIndices->push_back(c->mIndex);
    return;
  }
  // One origin is added per triangle, in step with mOutFaces, so entry i names the source face of
  // triangle i.
  if (mFaceOrigins != nullptr)
    mFaceOrigins->push_back(mCurrentFaceIndex);
  // Corners that carry only their vertex: the record appendCornerFrom would
  // build, without its per-corner layer and tag bookkeeping.
  if (hasOnlyVertices(*a->mFace) && hasOnlyVertices(*b->mFace) && hasOnlyVertices(*c->mFace)) {
    MeshFace& triangle = mOutFaces.emplace_back();
    triangle.mVertexIndices.assign({a->mFace->mVertexIndices[a->mIndex], b->mFace->mVertexIndices[b->mIndex],
                                    c->mFace->mVertexIndices[c->mIndex]});
    triangle.mNormalsPerEdge = c->mFace->mNormalsPerEdge;
    triangle.mNormal = c->mFace->mNormal;
    triangle.mTagSet = c->mFace->mTagSet;
    return;
  }
  // The records are read at once and copied into the triangle, which is why the scratch face may
  // be reset for the next polygon.
  MeshFace& triangle = mOutFaces.emplace_back();
  for (const VertexRef* ref : {a, b, c})
    triangle.appendCornerFrom(*ref->mFace, ref->mIndex, false);
  // Corners from a hole without normal indices next to corners with them
  // would leave a partial list: the triangle has no vertex normals then.
  if (!triangle.mNormalIndices.empty() && triangle.mNormalIndices.size() != 3)
    triangle.mNormalIndices.clear();
}

// Tells a repeated point from a true crossing by exact comparison. A tolerance would let crossings
// very close to a corner escape the limit in combineVertex.
bool Triangulator::atNeighbourPosition(const double coords[3], VertexRef* const neighbours[4]) const {
  for (int k = 0; k < 4; ++k) {
    const VertexRef* n = neighbours[k];
    // GLU may pass fewer than four neighbours and leaves the unused slots null.
    if (n == nullptr)
      continue;
    const Vector3<double>* p = nullptr;
    if (mMode == Mode::Index) {
      if (mOutCoords != nullptr && n->mIndex < mOutCoords->size())
        p = &(*mOutCoords)[n->mIndex];
    } else if (n->mFace != nullptr && n->mIndex < n->mFace->mVertexIndices.size()) {
      // Combined vertices live only in the copies, input vertices in both.
      const std::vector<Vector3<double>>& coordinates = mOwnArrays ? mCopyCoords : *mSrcCoords;
      const uint32_t v = n->mFace->mVertexIndices[n->mIndex];
      if (v < coordinates.size())
        p = &coordinates[v];
    }
    if (p != nullptr && p->x == coords[0] && p->y == coords[1] && p->z == coords[2])
      return true;
  }
  return false;
}

Triangulator::VertexRef* Triangulator::combineVertex(const double coords[3], VertexRef* const neighbours[4],
                                                     const float weights[4]) {
  // The tessellator merges every repeated position (a point repeated in
  // place, a ring through one point twice) through a combined vertex at that
  // position; only vertices where contours cross are limited.
  if (!atNeighbourPosition(coords, neighbours)) {
    // Testing before counting admits exactly kMaxCombinedVertices crossings. The next one sets the
    // flag, which silences the callbacks until tessellate throws.
    if (mCrossingVertices >= kMaxCombinedVertices) {
      mCombinedOverflow = true;
      return nullptr;
    }
    ++mCrossingVertices;
  }
  const double w[4] = {static_cast<double>(weights[0]), static_cast<double>(weights[1]),
                       static_cast<double>(weights[2]), static_cast<double>(weights[3])};
  // Either branch appends exactly one record, so back() below is the new vertex. The tessellator
  // holds that address until the polygon ends.
  if (mMode == Mode::Mesh)
    combineMeshMode(coords, neighbours, w);
  else
    combineIndexMode(coords, neighbours, w);
  return &mCombined.back();
}

void Triangulator::combineMeshMode(const double coords[3], VertexRef* const neighbours[4], const double weights[4]) {
  if (!mScratchReset) {
    mScratchFace = MeshFace();
    mScratchReset = true;
  }
  // The source mesh is const, so its arrays are copied when the first combined vertex of a run
  // appears; a run without one skips this. The uv sets are widened to kUVSetCount so that any
  // layer can be indexed.
  if (!mOwnArrays) {
    mCopyCoords = *mSrcCoords;
    mCopyNormals = *mSrcNormals;
    mCopyUVSets = *mSrcUVSets;
    mCopyUVSets.resize(Mesh::kUVSetCount);
    mOwnArrays = true;
  }
  mCopyCoords.emplace_back(coords[0], coords[1], coords[2]);
  mScratchFace.mVertexIndices.push_back(static_cast<uint32_t>(mCopyCoords.size() - 1));
  const uint32_t corner = mScratchFace.getCornerCount() - 1;

  // The outer face alone decides whether combined corners carry normals. It stays the same for the
  // whole polygon, so the scratch face has a normal index for all its corners or for none.
  if (!mCurrentFace->mNormalIndices.empty()) {
    Vector3<double> sum;
    for (int k = 0; k < 4; ++k) {
      const VertexRef* n = neighbours[k];
      // A neighbour on a contour without normal indices adds nothing.
      if (n == nullptr || n->mFace == nullptr || n->mIndex >= n->mFace->mNormalIndices.size())
        continue;
      const uint32_t index = n->mFace->mNormalIndices[n->mIndex];
      if (index < mCopyNormals.size())
        sum += mCopyNormals[index] * weights[k];
    }
    // A weighted sum of differing unit vectors is shorter than one, so it is brought back to unit
    // length.
    sum.normalize();
    mCopyNormals.push_back(sum);
    mScratchFace.mNormalIndices.push_back(static_cast<uint32_t>(mCopyNormals.size() - 1));
  }

  for (uint32_t layer = 0; layer < Mesh::kUVSetCount; ++layer) {
    if (!mCurrentFace->mIndexLayers.hasLayer(layer))
      continue;
    std::vector<Vector2<double>>& set = mCopyUVSets[layer];
    Vector2<double> sum;
    for (int k = 0; k < 4; ++k) {
      const VertexRef* n = neighbours[k];
      if (n == nullptr || n->mFace == nullptr || !n->mFace->mIndexLayers.hasLayer(layer) ||
          n->mIndex >= n->mFace->mIndexLayers.mCount)
        continue;
      const uint32_t index = n->mFace->mIndexLayers.at(layer, n->mIndex);
      if (index < set.size())
        sum = sum + set[index] * weights[k];
    }
    // The value is stored even when no neighbour had this layer, so that the new corner has a
    // valid uv index.
    set.push_back(sum);
    mScratchFace.mIndexLayers.addLayer(layer, corner + 1);
    mScratchFace.mIndexLayers.at(layer, corner) = static_cast<uint32_t>(set.size() - 1);
  }
  // All combined records of a polygon point to the one scratch face and differ only in the corner
  // number.
  mCombined.push_back({&mScratchFace, corner});
}

void Triangulator::combineIndexMode(const double coords[3], VertexRef* const neighbours[4], const double weights[4]) {
  // Positions, normals and uv sets each grow by one entry here, so one index fits them all. That
  // relies on the arrays having had equal length before.
  mOutCoords->emplace_back(coords[0], coords[1], coords[2]);
  const uint32_t index = static_cast<uint32_t>(mOutCoords->size() - 1);
  if (mOutNormals != nullptr) {
    Vector3<double> sum;
    for (int k = 0; k < 4; ++k)
      if (neighbours[k] != nullptr && neighbours[k]->mIndex < mOutNormals->size())
        sum += (*mOutNormals)[neighbours[k]->mIndex] * weights[k];
    sum.normalize();
    mOutNormals->push_back(sum);
  }
  if (mOutUVs != nullptr) {
    for (const std::unique_ptr<TriangleMesh::UVVector>& uvs : *mOutUVs) {
      // A null entry marks a uv set that is not output, and it stays null.
      if (!uvs)
        continue;
      Vector2<double> sum;
      for (int k = 0; k < 4; ++k)
        if (neighbours[k] != nullptr && neighbours[k]->mIndex < uvs->size())
          sum = sum + (*uvs)[neighbours[k]->mIndex] * weights[k];
      uvs->push_back(sum);
    }
  }
  mCombined.push_back({nullptr, index});
}

std::unique_ptr<Mesh> Triangulator::triangulateMesh(const Mesh& mesh, IndexList* faceOrigins, bool carryMaterials) {
  return triangulateFaces(mesh, faceOrigins, carryMaterials, false);
}

std::unique_ptr<Mesh> Triangulator::triangulateFacesWithHoles(const Mesh& mesh, IndexList* faceOrigins) {
  return triangulateFaces(mesh, faceOrigins, true, true);
}

// Copies the faces that need no work, tessellates the rest, assembles a mesh from the result and
// cleans it up. When asked for, faceOrigins runs parallel to the output faces, so each step that
// drops faces must drop the same entries there.
std::unique_ptr<Mesh> Triangulator::triangulateFaces(const Mesh& mesh, IndexList* faceOrigins, bool carryMaterials,
                                                     bool onlyFacesWithHoles) {
  mMode = Mode::Mesh;
  resetWorkArea();
  // The sources are borrowed for this run, so that combineMeshMode can copy from them when it
  // first needs to.
  mSrcCoords = &mesh.mVertexCoords;
  mSrcNormals = &mesh.mVertexNormals;
  mSrcUVSets = &mesh.mUVSets;
  if (faceOrigins != nullptr) {
    faceOrigins->clear();
    faceOrigins->reserve(mesh.mFaces.size());
    mFaceOrigins = faceOrigins;
  }
  mOutFaces.reserve(onlyFacesWithHoles ? mesh.mFaces.size() : trianglesOf(mesh));

  forEachPolygon(mesh, [&](uint32_t i, const MeshFace& face, const IndexList* holes) {
    // With onlyFacesWithHoles any face without holes is kept, whatever its corner count; otherwise
    // only plain triangles are.
    const bool copy = onlyFacesWithHoles ? holes == nullptr : (holes == nullptr && face.getCornerCount() == 3);
    if (!copy) {
      tessellate(mesh, i, holes, nullptr);
      return;
    }
    mOutFaces.push_back(face);
    if (mFaceOrigins != nullptr)
      mFaceOrigins->push_back(i);
  });

  // Without a combined vertex the copies are still empty and are filled here. If they are in use
  // they hold new vertices, which a second copy would wipe out.
  if (!mOwnArrays) {
    mCopyCoords = mesh.mVertexCoords;
    mCopyNormals = mesh.mVertexNormals;
    mCopyUVSets = mesh.mUVSets;
  }
  IndexList noHoles;
  std::unique_ptr<Mesh> result =
      Mesh::createBySwapping(mesh.mName, mCopyCoords, mCopyNormals, mCopyUVSets, mOutFaces, mesh.mMaterial, noHoles);
  // The pointer refers to the caller's list and must not stay behind; the rest of this method uses
  // the parameter.
  mFaceOrigins = nullptr;
  // The triangles keep their records' tag-set indices, so they keep the table.
  result->mTagSets = mesh.mTagSets;
  // Materials are looked up through the origins, so without a list none are carried, even if asked
  // for.
  if (carryMaterials && !mesh.mMaterials.empty() && faceOrigins != nullptr)
    mesh.transferFaceMaterials(*result, *faceOrigins);
  result->updateFaceNormals();

  // An equal vertex count shows that no vertex was combined. If there were no holes either, the
  // clean-up is skipped.
  if (result->mVertexCoords.size() == mesh.mVertexCoords.size() && mesh.mHoles.empty())
    return result;
  // The clean-up drops faces; the face-origin list drops the same entries.
  IndexList removed;
  result->fixInconsistentFaces(false, false, &removed, false);
  // Each step reports indices in the numbering it found, so they have to be applied before the
  // next step renumbers the faces.
  dropRemovedOrigins(faceOrigins, removed);
  if (!onlyFacesWithHoles) {
    if (result->removeSmallFaces(kMinFaceArea, true) != 0) {
      result->removeEmptyFaces(&removed);
      dropRemovedOrigins(faceOrigins, removed);
    }
    result->removeUnusedVertices(nullptr);
    result->invalidateCaches();
    return result;
  }
  // Collapsing edges and corners can empty triangles; their origins go too.
  IndexList* const collect = faceOrigins != nullptr ? &removed : nullptr;
  result->removeZeroLengthEdges(kZeroLength, collect);
  dropRemovedOrigins(faceOrigins, removed);
  uint64_t removedAngles = result->removeZeroAngles(kZeroAngleDegrees, nullptr, collect);
  dropRemovedOrigins(faceOrigins, removed);
  // Collapsing an edge can leave a needle-like corner, and removing that can leave another short
  // edge. The two steps alternate until one of them removes nothing.
  while (removedAngles != 0 && result->removeZeroLengthEdges(kZeroLength, collect) != 0) {
    dropRemovedOrigins(faceOrigins, removed);
    removedAngles = result->removeZeroAngles(kZeroAngleDegrees, nullptr, collect);
    dropRemovedOrigins(faceOrigins, removed);
  }
  result->removeUnusedVertices(nullptr);
  result->invalidateCaches();
  return result;
}

std::unique_ptr<TriangleMesh> Triangulator::triangulateToTriangleMesh(const Mesh& mesh,
                                                                      std::unique_ptr<TriangleMesh::Points> positions,
                                                                      int32_t mode) {
  if (!positions)
    positions = std::make_unique<TriangleMesh::Points>(mesh.mVertexCoords);
  // The output indices are mesh vertex numbers, so positions must cover them all. Extra entries
  // are allowed; crossing vertices are appended after them.
  if (positions->size() < mesh.mVertexCoords.size())
    throw std::invalid_argument("Triangulator: fewer positions than mesh vertices");
  const IndexModeScope scope(*this);
  mOutIndices = std::make_unique<IndexList>();
  mOutIndices->reserve(3 * trianglesOf(mesh));
  mOutCoords = positions.get();

  // Plain triangles go out as they are. For the rest, a null holeStarts makes the records carry
  // mesh vertex indices, so both kinds refer to the same positions.
  forEachPolygon(mesh, [&](uint32_t i, const MeshFace& face, const IndexList* holes) {
    if (holes == nullptr && face.getCornerCount() == 3)
      mOutIndices->insert(mOutIndices->end(), face.mVertexIndices.begin(), face.mVertexIndices.end());
    else
      tessellate(mesh, i, holes, nullptr);
  });

  std::unique_ptr<IndexList> edges;
  if (mode == 1) {
    edges = edgeList(mesh);
  } else if (mode == 2) {
    for (const MeshFace& line : mesh.mLines) {
      if (line.getCornerCount() < 2)
        continue;
      // A line becomes a triangle with its second vertex doubled: a line from 3 to 7 is written as
      // 3, 7, 7. Corners past the second are ignored.
      mOutIndices->push_back(line.mVertexIndices[0]);
      mOutIndices->push_back(line.mVertexIndices[1]);
      mOutIndices->push_back(line.mVertexIndices[1]);
    }
  }
  return mFactory->create(std::move(positions), nullptr, nullptr, std::move(mOutIndices), std::move(edges));
}

// Adds one output vertex for one face corner. Every array in use gets exactly one entry, so a
// single index serves position, normal and uvs.
void Triangulator::appendCornerWithAttributes(const Mesh& mesh, const MeshFace& face, uint32_t corner,
                                              bool negateFaceNormal) {
  mOutCoords->push_back(mesh.mVertexCoords[face.mVertexIndices[corner]]);
  if (!face.mNormalIndices.empty())
    mOutNormals->push_back(mesh.mVertexNormals[face.mNormalIndices[corner]]);
  else
    mOutNormals->push_back(negateFaceNormal ? -face.mNormal : face.mNormal);
  for (uint32_t k = 0; k < mOutUVs->size(); ++k) {
    TriangleMesh::UVVector* uvs = (*mOutUVs)[k].get();
    if (uvs == nullptr)
      continue;
    if (face.mIndexLayers.hasLayer(k))
      uvs->push_back(mesh.mUVSets[k][face.mIndexLayers.at(k, corner)]);
    else if (k != 0 && mUVSetFlags[k] != 0 && face.mIndexLayers.hasLayer(0))
      uvs->push_back(mesh.mUVSets[0][face.mIndexLayers.at(0, corner)]);
    else
      // Keeps the vector parallel to the positions.
      uvs->emplace_back(0.0, 0.0);
  }
}

std::unique_ptr<TriangleMesh> Triangulator::triangulateWithAttributes(const Mesh& mesh, const Material& material,
                                                                      uint32_t maxUVSets) {
  const IndexModeScope scope(*this);
  auto indices = std::make_unique<IndexList>();
  auto coords = std::make_unique<TriangleMesh::Points>();
  auto normals = std::make_unique<TriangleMesh::Points>();
  // Limits the output to the sets the mesh has, so asking for more is harmless.
  const uint32_t u = std::min<uint32_t>(maxUVSets, static_cast<uint32_t>(mesh.mUVSets.size()));
  auto uvs = std::make_unique<TriangleMesh::UVList>(u);

  uint64_t c = 0;
  // One output vertex per corner is the usual need; crossing vertices come on top and may make the
  // arrays grow.
  for (const MeshFace& face : mesh.mFaces)
    c += face.getCornerCount();
  indices->reserve(3 * trianglesOf(mesh));
  coords->reserve(c);
  normals->reserve(c);
  // Remembers for each mesh vertex the last output vertex made from it, which is how the edges are
  // renumbered at the end.
  IndexList lastOutput(mesh.mVertexCoords.size(), 0);

  material.getTexturedUVSets(mUVSetFlags);
  // The list becomes exactly u long: missing flags count as untextured and surplus ones are cut
  // off.
  mUVSetFlags.resize(u, 0);
  for (uint32_t k = 0; k < u; ++k) {
    // An empty set is still output when the material uses it, filled from set 0 or with zeros.
    // Other empty sets stay null.
    if (!mesh.mUVSets[k].empty() || mUVSetFlags[k] != 0) {
      (*uvs)[k] = std::make_unique<TriangleMesh::UVVector>();
      (*uvs)[k]->reserve(c);
    }
  }
  mOutIndices = std::move(indices);
  mOutCoords = coords.get();
  mOutNormals = normals.get();
  mOutUVs = uvs.get();

  auto addCorners = [&](const MeshFace& face, bool isHole) {
    for (uint32_t corner = 0; corner < face.getCornerCount(); ++corner) {
      appendCornerWithAttributes(mesh, face, corner, isHole);
      lastOutput[face.mVertexIndices[corner]] = static_cast<uint32_t>(mOutCoords->size() - 1);
    }
  };

  IndexList starts;
  forEachPolygon(mesh, [&](uint32_t i, const MeshFace& face, const IndexList* holes) {
    if (holes == nullptr && face.getCornerCount() == 3) {
      for (uint32_t corner = 0; corner < 3; ++corner) {
        appendCornerWithAttributes(mesh, face, corner, false);
        const uint32_t out = static_cast<uint32_t>(mOutCoords->size() - 1);
        lastOutput[face.mVertexIndices[corner]] = out;
        mOutIndices->push_back(out);
      }
      return;
    }
    // Every contour's corners get their output vertices before the polygon
    // is given: new crossing vertices come only while it ends.
    starts.clear();
    // An outer face of four corners starting at 10 with one hole gives starts {10, 14}, the form
    // tessellate expects.
    starts.push_back(static_cast<uint32_t>(mOutCoords->size()));
    addCorners(face, false);
    if (holes != nullptr) {
      for (uint32_t hole : *holes) {
        starts.push_back(static_cast<uint32_t>(mOutCoords->size()));
        addCorners(mesh.mFaces[hole], true);
      }
    }
    tessellate(mesh, i, holes, starts.data());
  });

  std::unique_ptr<IndexList> edges = edgeList(mesh);
  // A vertex shared by several faces has several output copies. They lie at the same position, so
  // the last one serves for drawing the edge.
  for (uint32_t& v : *edges)
    v = lastOutput[v];
  if (mOutIndices->empty() && !edges->empty()) {
    mOutIndices->push_back((*edges)[0]);
    mOutIndices->push_back((*edges)[1]);
    mOutIndices->push_back((*edges)[0]);
  }
  return mFactory->create(std::move(coords), std::move(normals), std::move(uvs), std::move(mOutIndices),
                          std::move(edges));
}

} // namespace util
