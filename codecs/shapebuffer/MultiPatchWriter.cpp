//===- codecs/shapebuffer/MultiPatchWriter.cpp - MultiPatch records of polygon meshes ===//
#include "codecs/shapebuffer/MultiPatchWriter.h"

#include "codecs/common/MultiPatchRecord.h"
#include "codecs/shapebuffer/MaterialBlocks.h"

#include "vrdx/Geometry.h"
#include "vrdx/Material.h"
#include "vrdx/Mesh.h"

#include <boost/numeric/conversion/converter_policies.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace shapebuffer {

namespace mpr = common::mpr;

namespace {

// Converts polygon meshes into one serialized MultiPatch record. writeMultiPatch gathers the
// meshes with their materials, countRecord finds the sizes the record is constructed with,
// createMaterialBlocks adds the materials, and RecordFiller writes parts, points, normals and
// texture coordinates into the arrays already sized. Counting and filling must therefore agree on
// which faces become triangles, rings or holes, and both use the same predicates for this. The
// record is turned into bytes only after RecordFiller::finish has compared its totals with the
// counts.
constexpr int32_t PART_TRIANGLES = 6;
constexpr int32_t PART_OUTER_RING = 2;
constexpr int32_t PART_INNER_RING = 3;
constexpr int32_t TEXTURE_COMPRESSION = 3;
constexpr int32_t TEXTURE_DIMENSION = 2;
// Descriptor value that marks a part not yet begun; addTriangle relies on finding it in partDesc
// until startPart overwrites it.
constexpr int32_t UNSTARTED = 0x7FFFFFFF;

// Throws for values beyond the float range, infinities included. NaN fails both comparisons and is
// passed on as NaN.
float toFloat(double value) {
  constexpr double limit = static_cast<double>(std::numeric_limits<float>::max());
  if (value < -limit)
    throw boost::numeric::negative_overflow();
  if (value > limit)
    throw boost::numeric::positive_overflow();
  return static_cast<float>(value);
}

struct Collected {
  // Borrowed from the caller's geometries, which must stay alive until the record is filled.
  const vrdx::Mesh* mesh;
  std::shared_ptr<vrdx::Material> material;
};

// Needs as many UV indices as vertices, so that one corner number k can index both lists. Only UV
// set 0 is looked at.
bool hasUVs(const vrdx::Mesh& mesh, uint32_t face) {
  return mesh.getUVSetsCount() > 0 && !mesh.getUVCoords(0).empty() &&
         mesh.getFaceUVCount(face, 0) == mesh.getFaceVertexCount(face) && mesh.getFaceUVCount(face, 0) != 0;
}

// A triangle that has holes is written as a ring instead, and a triangle that is itself a hole is
// reached only through its enclosing face.
bool isPlainTriangle(const vrdx::Mesh& mesh, uint32_t face) {
  return mesh.getFaceVertexCount(face) == 3 && mesh.getFaceEncirclingFace(face) == -1 &&
         mesh.getFaceHolesCount(face) == 0;
}

// A ring face: no hole, at least three corners, not a plain triangle.
bool isRingFace(const vrdx::Mesh& mesh, uint32_t face) {
  return mesh.getFaceVertexCount(face) >= 3 && mesh.getFaceEncirclingFace(face) == -1 && !isPlainTriangle(mesh, face);
}

// Calls visit(hole) for each hole of \p face that can be written as a ring.
template <typename Visit> void forEachHole(const vrdx::Mesh& mesh, uint32_t face, Visit visit) {
  // Holes with an index past the last face or with fewer than three corners are passed over.
  // Counting and filling both come through here, so they skip the same ones.
  const uint32_t count = mesh.getFaceHolesCount(face);
  const uint32_t* holes = mesh.getFaceHolesIndices(face);
  for (uint32_t h = 0; h < count && holes != nullptr; ++h)
    if (holes[h] < mesh.getFaceCount() && mesh.getFaceVertexCount(holes[h]) >= 3)
      visit(holes[h]);
}

// Totals are 64 bits wide so that checkedCount can see an excess over the record's 32-bit counts
// before narrowing.
struct Counts {
  uint64_t parts = 0;
  uint64_t points = 0;
  uint64_t tex = 0;
};

// The same walk counts and fills, so the two can never disagree about a face.
Counts countRecord(const std::vector<Collected>& meshes) {
  // All plain triangles of a mesh share one part, while each ring and each hole is a part of its
  // own. Two triangles and a quad with one triangular hole give 1 + 2 = 3 parts and 6 + 5 + 4 = 15
  // points.
  Counts counts;
  for (const Collected& collected : meshes) {
    const vrdx::Mesh& mesh = *collected.mesh;
    bool started = false;
    bool triangleUVs = false;
    for (uint32_t f = 0; f < mesh.getFaceCount(); ++f) {
      if (isPlainTriangle(mesh, f)) {
        if (!started) {
          started = true;
          // The first plain triangle decides for the whole part whether it has texture
          // coordinates; addTriangle makes the same choice.
          triangleUVs = hasUVs(mesh, f);
          ++counts.parts;
        }
        counts.points += 3;
        if (triangleUVs)
          counts.tex += 3;
      } else if (isRingFace(mesh, f)) {
        const auto ring = [&](uint32_t face) {
          ++counts.parts;
          // One point more than the face has corners, because addRing repeats its first point to
          // close the ring.
          counts.points += mesh.getFaceVertexCount(face) + 1;
          if (hasUVs(mesh, face))
            counts.tex += mesh.getFaceVertexCount(face) + 1;
        };
        ring(f);
        forEachHole(mesh, f, ring);
      }
    }
  }
  return counts;
}

// Writes through three cursors, mPart, mPoint and mTex, that only move forward across all meshes.
// The arrays are indexed without bounds checks, so the record must have been sized by countRecord
// for the same meshes in full.
class RecordFiller {
public:
  RecordFiller(mpr::MultiPatchRecord& record, double scale) : mRecord(record), mScale(scale) {}

  void addMesh(const vrdx::Mesh& mesh, int32_t materialIndex) {
    mMesh = &mesh;
    mMaterialIndex = materialIndex;
    mTriangleUVs = false;
    bool anyTriangle = false;
    // Triangles go first in a pass of their own, because a part is a contiguous run of points. A
    // ring written between two triangles would split their shared part.
    for (uint32_t f = 0; f < mesh.getFaceCount(); ++f)
      if (isPlainTriangle(mesh, f)) {
        addTriangle(f);
        anyTriangle = true;
      }
    if (anyTriangle)
      ++mPart;
    for (uint32_t f = 0; f < mesh.getFaceCount(); ++f) {
      if (!isRingFace(mesh, f))
        continue;
      addRing(PART_OUTER_RING, f);
      forEachHole(mesh, f, [this](uint32_t hole) { addRing(PART_INNER_RING, hole); });
    }
  }

  void finish() {
    // Catches any drift between countRecord and the fill before the record is serialized.
    if (static_cast<int64_t>(mPart) != mRecord.numParts || static_cast<int64_t>(mPoint) != mRecord.numPoints ||
        static_cast<int64_t>(mTex) != mRecord.numTex)
      throw std::logic_error("MultiPatch record: the parts filled differ from the parts counted");
    mRecord.box[0] = mXMin;
    mRecord.box[1] = mYMin;
    mRecord.box[2] = mXMax;
    mRecord.box[3] = mYMax;
    mRecord.minZ = mZMin;
    mRecord.maxZ = mZMax;
  }

private:
  void startPart(int32_t type) {
    // Stores the cursors as the part's start, so this must run before the part's first corner is
    // written.
    mRecord.parts[mPart] = static_cast<int32_t>(mPoint);
    // The material index sits above bit 16 and the part type in the low four bits: material 2 with
    // type 6 gives 0x20006.
    mRecord.partDesc[mPart] = (mMaterialIndex << 16) | (type & 15);
    if (!mRecord.texParts.empty())
      mRecord.texParts[mPart] = static_cast<int32_t>(mTex);
  }

  void addTriangle(uint32_t face) {
    if (mRecord.partDesc[mPart] == UNSTARTED) {
      startPart(PART_TRIANGLES);
      mTriangleUVs = hasUVs(*mMesh, face);
    }
    // Once the part has texture coordinates, a triangle lacking them gets zeros, so every point of
    // the part keeps its pair. If the first triangle had none, those of later triangles are left
    // out.
    const bool faceUVs = mTriangleUVs && hasUVs(*mMesh, face);
    // Corners go out as 2, 1, 0, the reverse of the mesh's order; the unsigned countdown ends
    // after k = 0.
    for (uint32_t k = 3; k-- > 0;) {
      writeCorner(face, k, true);
      if (mTriangleUVs) {
        if (faceUVs)
          writeUV(face, k);
        else
          writeUV(0.0, 0.0);
      }
    }
  }

  void addRing(int32_t type, uint32_t face) {
    startPart(type);
    const uint32_t n = mMesh->getFaceVertexCount(face);
    const bool uvs = hasUVs(*mMesh, face);
    // Reverse order starting at the second corner: 1, 0, n - 1, ..., 2.
    const auto corner = [&](uint32_t k, bool counts) {
      writeCorner(face, k, counts);
      if (uvs)
        writeUV(face, k);
    };
    corner(1, true);
    corner(0, true);
    for (uint32_t k = n - 1; k >= 2; --k)
      corner(k, true);
    // Closes the ring. The point repeats the first one, so it cannot widen the X and Y extent and
    // is left out of it.
    corner(1, false);
    ++mPart;
  }

  void writeCorner(uint32_t face, uint32_t k, bool inBox) {
    const double* v = mMesh->getVertexCoords().data() + 3 * static_cast<size_t>(mMesh->getFaceVertexIndices(face)[k]);
    // Turns the mesh's Y-up axes into the record's Z-up axes: (1, 2, 3) becomes (1, -3, 2).
    // Normals below take the same turn but no scale, since they are directions.
    double x = v[0], y = -v[2], z = v[1];
    if (mScale != 1.0) {
      x *= mScale;
      y *= mScale;
      z *= mScale;
    }
    mRecord.points[2 * mPoint] = x;
    mRecord.points[2 * mPoint + 1] = y;
    mRecord.pointsZ[mPoint] = z;
    if (inBox) {
      mXMin = std::min(mXMin, x);
      mXMax = std::max(mXMax, x);
      mYMin = std::min(mYMin, y);
      mYMax = std::max(mYMax, y);
    }
    mZMin = std::min(mZMin, z);
    mZMax = std::max(mZMax, z);
    double normal[3] = {0.0, 0.0, 0.0};
    normalOf(face, k, normal);
    mRecord.normals[3 * mPoint] = toFloat(normal[0]);
    mRecord.normals[3 * mPoint + 1] = toFloat(-normal[2]);
    mRecord.normals[3 * mPoint + 2] = toFloat(normal[1]);
    ++mPoint;
  }

  // The corner's normal through the face's normal indices, else the face's
  // own normal.
  void normalOf(uint32_t face, uint32_t k, double* out) {
    const uint32_t n = mMesh->getFaceVertexCount(face);
    const uint32_t* indices = mMesh->getFaceVertexNormalIndices(face);
    const std::vector<double>& normals = mMesh->getVertexNormalsCoords();
    // The index must leave room for three components: index 4 reads elements 12 to 14, so at least
    // 15 are needed.
    if (indices != nullptr && mMesh->getFaceVertexNormalCount(face) == n &&
        3 * static_cast<size_t>(indices[k]) + 2 < normals.size()) {
      const double* nv = normals.data() + 3 * static_cast<size_t>(indices[k]);
      out[0] = nv[0];
      out[1] = nv[1];
      out[2] = nv[2];
      return;
    }
    if (face != mNewellFace) {
      computeFaceNormal(face);
      mNewellFace = face;
    }
    std::copy(mNewell, mNewell + 3, out);
  }

  // Sums over all edges (Newell's method), so concave and slightly uneven faces work too, where a
  // cross product of two edges could mislead. The unit square (0,0,0), (1,0,0), (1,1,0), (0,1,0)
  // sums to (0, 0, 2), twice its area, and normalizes to (0, 0, 1). A face without area gives a
  // zero vector instead of a division by zero.
  void computeFaceNormal(uint32_t face) {
    const uint32_t n = mMesh->getFaceVertexCount(face);
    const uint32_t* vertices = mMesh->getFaceVertexIndices(face);
    const std::vector<double>& coords = mMesh->getVertexCoords();
    double sum[3] = {0.0, 0.0, 0.0};
    for (uint32_t i = 0; i < n; ++i) {
      const double* a = coords.data() + 3 * static_cast<size_t>(vertices[i]);
      const double* b = coords.data() + 3 * static_cast<size_t>(vertices[(i + 1) % n]);
      sum[0] += (a[1] - b[1]) * (a[2] + b[2]);
      sum[1] += (a[2] - b[2]) * (a[0] + b[0]);
      sum[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    const double length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
    for (int c = 0; c < 3; ++c)
      mNewell[c] = length > 0.0 ? sum[c] / length : 0.0;
  }

  void writeUV(uint32_t face, uint32_t k) {
    // Valid only for a face that passed hasUVs, which vouches for the set and for index k.
    const double* uv = mMesh->getUVCoords(0).data() + 2 * static_cast<size_t>(mMesh->getFaceUVIndices(face, 0)[k]);
    writeUV(uv[0], uv[1]);
  }

  void writeUV(double u, double v) {
    mRecord.texCoords[2 * mTex] = toFloat(u);
    mRecord.texCoords[2 * mTex + 1] = toFloat(v);
    ++mTex;
  }

  mpr::MultiPatchRecord& mRecord;
  const double mScale;
  const vrdx::Mesh* mMesh = nullptr;
  int32_t mMaterialIndex = 0;
  bool mTriangleUVs = false;
  size_t mPart = 0;
  size_t mPoint = 0;
  size_t mTex = 0;
  uint32_t mNewellFace = UINT32_MAX;
  double mNewell[3] = {0.0, 0.0, 0.0};
  // Extents start inverted, so the first point written replaces both ends.
  double mXMin = std::numeric_limits<double>::max(), mXMax = -std::numeric_limits<double>::max();
  double mYMin = std::numeric_limits<double>::max(), mYMax = -std::numeric_limits<double>::max();
  double mZMin = std::numeric_limits<double>::max(), mZMax = -std::numeric_limits<double>::max();
};

int32_t checkedCount(uint64_t count) {
  if (count > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
    throw std::length_error("MultiPatch record: more elements than its 32-bit counts hold");
  return static_cast<int32_t>(count);
}

} // namespace

void writeMultiPatch(const std::vector<std::shared_ptr<vrdx::Geometry>>& geometries, const MaterialLists& materialLists,
                     double scale, TextureSource& textures, Bytes& buffer, StatisticsList* stats) {
  std::vector<Collected> meshes;
  for (size_t i = 0; i < geometries.size(); ++i) {
    // Only the first material of a geometry's list is used, for all its meshes. A missing or empty
    // list leaves null, which createMaterialBlocks writes as the default material.
    const std::shared_ptr<vrdx::Material> material =
        i < materialLists.size() && !materialLists[i].empty() ? materialLists[i].front() : nullptr;
    for (const auto& mesh : geometries[i]->getMeshes())
      if (mesh->getFaceCount() > 0 && mesh->getFaceVertexCount(0) > 2)
        meshes.push_back({mesh.get(), material});
  }

  // Reported before the check for an empty record, so the mesh counts appear even when no part is
  // written.
  if (stats != nullptr) {
    MeshCountColumns columns;
    std::vector<std::wstring> materialNames;
    for (const Collected& collected : meshes) {
      columns.names.push_back(collected.mesh->getName());
      columns.counts.push_back(static_cast<int32_t>(collected.mesh->getFaceCount()));
      materialNames.push_back(collected.material ? collected.material->name() : std::wstring());
    }
    appendMeshCounts(*stats, columns, L"Total Polygons", L"Polygons", &materialNames);
  }

  const Counts counts = countRecord(meshes);
  const int32_t numPoints = checkedCount(counts.points);
  mpr::MultiPatchRecord record(checkedCount(counts.parts), numPoints, numPoints, checkedCount(counts.tex),
                               TEXTURE_DIMENSION, checkedCount(meshes.size()), TEXTURE_COMPRESSION);
  // Leaves before any texture is encoded; an empty buffer tells the caller there is no record.
  if (record.numParts == 0) {
    buffer.clear();
    return;
  }

  // One entry per mesh, even when meshes share a material, so that position j here matches the
  // material index j given to addMesh below.
  std::vector<std::shared_ptr<vrdx::Material>> materials;
  materials.reserve(meshes.size());
  for (const Collected& collected : meshes)
    materials.push_back(collected.material);
  createMaterialBlocks(record, materials, textures, stats);

  RecordFiller filler(record, scale);
  for (size_t j = 0; j < meshes.size(); ++j)
    filler.addMesh(*meshes[j].mesh, static_cast<int32_t>(j));
  filler.finish();

  // The size is asked for only now, when the material blocks are in place.
  buffer.assign(record.getSize(), 0);
  if (record.write(buffer.data(), 0) != buffer.size())
    throw std::logic_error("MultiPatch record: the bytes written differ from the record's size");
}

} // namespace shapebuffer
