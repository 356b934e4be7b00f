//===- core/shapes/ShapeExtrusion.cpp - Faces and lines into solids ------===//
//
// Every face becomes a closed prism (the face reversed as bottom, a moved
// copy as top, a quad per boundary edge as walls); line meshes become bands
// of quads. Construction runs in the shape's pivot coordinates; the result
// is brought into a scope frame whose y axis is the extrusion direction.
//
//===----------------------------------------------------------------------===//
#include "core/shapes/Shape.h"

#include "core/tracking/GTNode.h"
#include "core/tracking/MeshTracker.h"
#include "util/FaceHoleMap.h"
#include "util/GeometryUtils.h"
#include "util/mesh/GeometryAssetProxy.h"
#include "util/mesh/MeshRemapper.h"

#include <cmath>
#include <memory>
#include <vector>

using util::IndexList;
using util::kNoIndex;
using util::Matrix;
using util::Mesh;
using util::MeshFace;
using util::Vector3;

namespace {

// A shorter extrusion counts as success without any change. In flat-top mode the test is made on
// the resulting height instead of the distance.
constexpr double kMinDistance = 0.0018;
// Serves twice in flat-top mode: a height that exceeds the geometry's extent by less than this
// becomes the extent, and a vertex that moves by less than this triggers the cleanup.
constexpr double kFlatTopSnap = 0.0008;
// The weld runs after the result has been brought into the scope frame, so this is a length in
// that frame.
constexpr double kWeldDistance = 0.001;
constexpr double kSmallFaceArea = 1e-6;

// In these modes one common direction moves the vertices. The others take their directions from
// face, line or vertex normals.
bool isAxisMode(int32_t mode) {
  return mode == Shape::EXTRUDE_AXIS_X || mode == Shape::EXTRUDE_AXIS_Y || mode == Shape::EXTRUDE_AXIS_Y_FLAT_TOP ||
         mode == Shape::EXTRUDE_AXIS_Z;
}

// The cofactors keep a normal square to its face when the scope stretches the geometry. The unit
// length matters because callers multiply the result by the distance.
Vector3<double> carried(const Matrix<double>& cofactors, const Vector3<double>& normal) {
  Vector3<double> out;
  cofactors.transformDirection(out, normal);
  // A zero normal stays zero (the kernel's normalize would answer up), so
  // that it gives no direction.
  const double length = out.length();
  return length > util::kDegenerateLength ? out * (1.0 / length) : out;
}

/// The first normal met fixes the direction (negated for a negative distance).
void takeDirection(Vector3<double>& dir, const Vector3<double>& normal, double distance) {
  // The test is for exact zero, so a zero normal leaves the direction open for the next one.
  if (dir == Vector3<double>(0, 0, 0))
    dir = distance < 0 ? -normal : normal;
}

/// \p face with its tag set and tag layers taken through \p indexMap.
MeshFace mappedTags(const MeshFace& face, const std::vector<uint32_t>& indexMap) {
  // Needed after tags were removed from the table, since the set numbers stored in a face then no
  // longer fit. A number beyond the map becomes kNoIndex instead of reading past its end.
  MeshFace out = face;
  auto map = [&indexMap](uint32_t& index) {
    if (index != kNoIndex)
      index = index < indexMap.size() ? indexMap[index] : kNoIndex;
  };
  map(out.mTagSet);
  for (const uint32_t layer : {util::FaceIndexLayers::kEdgeTagLayer, util::FaceIndexLayers::kVertexTagLayer})
    if (out.mIndexLayers.hasLayer(layer))
      for (uint32_t i = 0; i < out.mIndexLayers.mCount; ++i)
        map(out.mIndexLayers.at(layer, i));
  return out;
}

// Appends the parts of a prism to vertex and face lists owned by the caller. It holds references,
// so it must not be used once those lists have been moved away.
struct PrismBuilder {
  const Mesh& mSource;
  util::MeshRemapper& mTags;
  const Shape::ExtrusionTags& mAutoTags;
  std::vector<Vector3<double>>& mCoords;
  std::vector<MeshFace>& mFaces;
  // Offset from a bottom vertex to its top copy when tops are shared. The caller must already have
  // appended that second half to mCoords.
  uint32_t mSourceVertexCount;
  // True when faces move along their own normals: neighbours then part at the top, so a shared top
  // vertex would not do.
  bool mPerCornerTops;

  /// The bottom: a copy with the mapped tags plus extrude.bottom, reversed.
  uint32_t addBottom(const MeshFace& face) {
    MeshFace bottom(face, face.mIndexLayers);
    bottom.mNormal = face.mNormal;
    mTags.copyFaceAttributes(bottom, face);
    // The tag is added to the set that copyFaceAttributes has just mapped, so the two steps can't
    // be swapped.
    bottom.mTagSet = mTags.mTable.addTag(bottom.mTagSet, mAutoTags.mBottom);
    // Turns the copy so that it looks away from the top and closes the solid from below.
    bottom.reverse();
    mFaces.push_back(std::move(bottom));
    return uint32_t(mFaces.size() - 1);
  }

  /// The top: corners moved, uv layers kept, edge and corner tags dropped.
  uint32_t addTop(const MeshFace& face, const Vector3<double>& offset, IndexList& topCorners) {
    MeshFace top(face, face.mIndexLayers);
    top.mNormal = face.mNormal;
    top.mIndexLayers.removeLayer(util::FaceIndexLayers::kEdgeTagLayer);
    top.mIndexLayers.removeLayer(util::FaceIndexLayers::kVertexTagLayer);
    topCorners.clear();
    for (uint32_t& v : top.mVertexIndices) {
      if (mPerCornerTops) {
        // The sum is a finished temporary before the list grows, so a reallocation does not
        // disturb it.
        mCoords.push_back(mCoords[v] + offset);
        v = uint32_t(mCoords.size() - 1);
      } else {
        // With 8 source vertices, corner 3 gets its top at index 11.
        v += mSourceVertexCount;
      }
      // Kept in the corner order of the face, because addSides pairs bottom and top corners by
      // position.
      topCorners.push_back(v);
    }
    top.mTagSet = mTags.mTable.addTag(mapSet(face.mTagSet), mAutoTags.mTop);
    mFaces.push_back(std::move(top));
    return uint32_t(mFaces.size() - 1);
  }

  /// One wall per edge of \p face, with \p tagSource's face tags.
  void addSides(const MeshFace& face, const IndexList& topCorners, const MeshFace& tagSource, const util::Tag& tag) {
    const uint32_t c = face.getCornerCount();
    for (uint32_t i = 0; i < c; ++i) {
      const uint32_t j = (i + 1) % c;
      // Follows the edge along the bottom and returns along the top. For a triangle 5, 6, 7 with
      // tops 15, 16, 17, the first wall is 5, 6, 16, 15 and the last, where j wraps to 0, is 7, 5,
      // 15, 17.
      MeshFace side(IndexList{face.mVertexIndices[i], face.mVertexIndices[j], topCorners[j], topCorners[i]});
      MeshFace::setSideQuadLayers(face, i, side);
      // The layers come from the edge's own face, but the face tags come from tagSource, which for
      // a hole is the outer face around it.
      mTags.copyFaceLayers(side, face, i, i, j, &tagSource);
      side.mTagSet = mTags.mTable.addTag(side.mTagSet, tag);
      mFaces.push_back(std::move(side));
    }
  }

  uint32_t mapSet(uint32_t set) const {
    return set == kNoIndex || set >= mTags.mRemap.size() ? kNoIndex : mTags.mRemap[set];
  }
};

/// The bottoms, tops and inner walls of the holes of \p face (all moved by
/// the outer face's offset), and the two hole-list groups.
void addHoles(PrismBuilder& builder, const Mesh& source, const IndexList& ownHoles,
              const std::vector<uint32_t>& indexMap, const MeshFace& face, const Vector3<double>& offset,
              uint32_t bottom, uint32_t top, IndexList& holes) {
  // holeTops is refilled for every hole, so a copy is stored for the wall pass, which runs after
  // all bottoms and tops are in place.
  IndexList holeBottoms, holeTopFaces, holeTops;
  std::vector<IndexList> holeTopCorners;
  for (const uint32_t h : ownHoles)
    holeBottoms.push_back(builder.addBottom(mappedTags(source.mFaces[h], indexMap)));
  for (const uint32_t h : ownHoles) {
    holeTopFaces.push_back(builder.addTop(mappedTags(source.mFaces[h], indexMap), offset, holeTops));
    holeTopCorners.push_back(holeTops);
  }
  for (size_t k = 0; k < ownHoles.size(); ++k)
    builder.addSides(mappedTags(source.mFaces[ownHoles[k]], indexMap), holeTopCorners[k], face,
                     builder.mAutoTags.mSideInner);
  // A group is the outer face, its holes, then kNoIndex. With bottom 10, top 11, four outer walls
  // and two holes, the list reads 10, 16, 17, end, 11, 18, 19, end.
  holes.push_back(bottom);
  holes.insert(holes.end(), holeBottoms.begin(), holeBottoms.end());
  holes.push_back(kNoIndex);
  holes.push_back(top);
  holes.insert(holes.end(), holeTopFaces.begin(), holeTopFaces.end());
  holes.push_back(kNoIndex);
}

} // namespace

bool Shape::extrude(double distance, const Matrix<double>& world, std::wstring& error, std::wstring& warning,
                    int32_t mode, const ExtrusionTags& autoTags) {
  const GeometryAssetProxy& proxy = *mGeometry;
  bool hasLines = false;
  for (const Mesh* mesh : proxy.mMeshes)
    hasLines = hasLines || (mesh != nullptr && !mesh->mLines.empty());
  if (!hasFaces() && !hasLines) {
    error = L"Extrude failed (no faces and no edges).";
    return false;
  }
  // Flat-top mode goes on, because a tiny distance can still mean lifting a slope up to its
  // highest point.
  if (std::fabs(distance) < kMinDistance && mode != EXTRUDE_AXIS_Y_FLAT_TOP)
    return true;

  const Matrix<double> scopeToPivot = getScopeMatrix();
  Matrix<double> object;
  // Carries mesh coordinates through the scope into pivot coordinates. It must be built while
  // mScopeSize still belongs to the old geometry.
  util::multiplyMatrix4(object, scopeToPivot, proxy.computeScopeTransform(mScopeSize));
  Matrix<double> normals;
  util::cofactorMatrix4(object, normals);

  Vector3<double> dir(0, 0, 0);
  if (isAxisMode(mode)) {
    Vector3<double> axis(0, 0, 0);
    // The sign of the distance goes into the axis here, which is why axis modes later move by the
    // absolute distance.
    axis[mode == EXTRUDE_AXIS_X ? 0 : (mode == EXTRUDE_AXIS_Z ? 2 : 1)] = distance < 0 ? -1.0 : 1.0;
    Matrix<double> worldPivot;
    util::multiplyMatrix4(worldPivot, world, getPivotMatrix());
    // The axis is meant in world space, and the inverse brings it into the pivot coordinates in
    // which the solid is built.
    util::invertMatrix4(worldPivot).transformDirection(dir, axis);
  }

  double flatTop = 0;
  if (mode == EXTRUDE_AXIS_Y_FLAT_TOP) {
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (const Mesh* mesh : proxy.mMeshes)
      if (mesh != nullptr)
        for (const Vector3<double>& v : mesh->mVertexCoords) {
          Vector3<double> p;
          object.transformPoint(p, v);
          lo = std::min(lo, dir.dot(p));
          hi = std::max(hi, dir.dot(p));
        }
    double height = std::fabs(distance);
    // The top may not fall below the highest vertex. With vertices from 1 to 4 along the
    // direction, distance 2 is raised to 3 and the top lies at 4, while distance 5 puts it at 6.
    if (height - (hi - lo) < kFlatTopSnap)
      height = hi - lo;
    if (height < kMinDistance)
      return true;
    flatTop = lo + height;
  }

  const Vector3<double> savedSize = mScopeSize;
  const Vector3<double> savedPosition = mScopePosition;
  // Works on a copy, so mScopeRotation stays readable for the fallback direction until the new
  // value is stored at the end.
  Vector3<double> newRotation = mScopeRotation;
  const bool tracked = mGTNode && mGTNode->hasComponentTracker();
  const bool perCornerTops = mode == EXTRUDE_AXIS_FACE_NORMAL;

  std::vector<Mesh*> results;
  Matrix<double> toFrame;
  bool frameMade = false;
  for (const Mesh* source : proxy.mMeshes) {
    if (source == nullptr || (source->mFaces.empty() && source->mLines.empty()))
      continue;
    const uint32_t n = uint32_t(source->mVertexCoords.size());
    const std::vector<MeshFace>& primitives = source->mFaces.empty() ? source->mLines : source->mFaces;
    // Neighbouring primitives produce walls in the same place, which have to be welded before
    // duplicates can be recognized.
    bool cleanup = primitives.size() > 1;
    std::vector<Vector3<double>> coords(n);
    // The first n vertices are the bottoms in source order. The shared-top modes append their n
    // tops in the same order, and the v + n indices rely on that.
    for (uint32_t v = 0; v < n; ++v)
      object.transformPoint(coords[v], source->mVertexCoords[v]);
    if (isAxisMode(mode)) {
      for (uint32_t v = 0; v < n; ++v) {
        if (mode == EXTRUDE_AXIS_Y_FLAT_TOP) {
          // How far this vertex is from the top plane. One that already lies there gets 0, its
          // walls collapse, and the cleanup has to remove them.
          const double m = flatTop - dir.dot(coords[v]);
          cleanup = cleanup || m < kFlatTopSnap;
          coords.push_back(coords[v] + dir * m);
        } else {
          coords.push_back(coords[v] + dir * std::fabs(distance));
        }
      }
    } else if (mode == EXTRUDE_AXIS_VERTEX_NORMAL) {
      util::VertexRecordMap records;
      source->buildVertexRecordMap(records, nullptr, nullptr);
      std::vector<Vector3<double>> vertexNormals;
      if (source->mFaces.empty()) {
        // A vertex that no line uses keeps this upward normal, so it still gets a top and the v +
        // n numbering holds.
        vertexNormals.assign(n, Vector3<double>(0, 1, 0));
        for (uint32_t v = 0; v < n; ++v)
          if (!records[v].empty()) {
            Vector3<double> sum(0, 0, 0);
            for (const uint32_t r : records[v])
              sum += source->mLines[r].mNormal;
            sum.normalize();
            vertexNormals[v] = sum;
          }
      } else {
        source->computeSmoothVertexNormals(util::FaceHoleMap(source->mHoles), records, vertexNormals);
      }
      for (uint32_t v = 0; v < n; ++v) {
        const Vector3<double> normal = carried(normals, vertexNormals[v]);
        takeDirection(dir, normal, distance);
        // The signed distance is applied to the normal itself. With normal (0,1,0) and distance -2
        // the top lies at -2, and the recorded direction is (0,-1,0).
        coords.push_back(coords[v] + normal * distance);
      }
    }

    auto result = std::make_unique<Mesh>(source->mName, source->mMaterial);
    std::vector<MeshFace> faces;
    // Every face gives a bottom, a top and a wall per corner; every line one
    // quad: one allocation instead of the growth steps of large meshes.
    size_t expectedFaces = 0;
    for (const MeshFace& primitive : primitives)
      expectedFaces += source->mFaces.empty() ? 1 : 2 + primitive.getCornerCount();
    faces.reserve(expectedFaces);
    IndexList holes;
    if (source->mFaces.empty()) {
      util::MeshRemapper tags(source->mTagSets);
      for (const MeshFace& line : source->mLines) {
        // A line with fewer than two corners gives no band, and of a longer one the first two
        // corners are used.
        if (line.getCornerCount() < 2)
          continue;
        const uint32_t a = line.mVertexIndices[0], b = line.mVertexIndices[1];
        MeshFace quad;
        if (perCornerTops) {
          const Vector3<double> normal = carried(normals, line.mNormal);
          takeDirection(dir, normal, distance);
          // The top of b is stored before the top of a, so the quad runs a, b, top of b, top of a
          // without crossing itself.
          coords.push_back(coords[b] + normal * distance);
          coords.push_back(coords[a] + normal * distance);
          quad = MeshFace(IndexList{a, b, uint32_t(coords.size() - 2), uint32_t(coords.size() - 1)});
        } else {
          quad = MeshFace(IndexList{a, b, b + n, a + n});
        }
        tags.copyFaceLayers(quad, line, 0, 0, 1);
        if (line.mTagSet != kNoIndex) {
          if (!quad.hasIndexLayer10())
            quad.mIndexLayers.fillLayer(util::FaceIndexLayers::kEdgeTagLayer, 4, kNoIndex);
          // Edge 0 of the quad is the source line itself, so it keeps the line's tags. The layer,
          // if new, is filled with kNoIndex so that the other three edges carry none.
          quad.mIndexLayers.at(util::FaceIndexLayers::kEdgeTagLayer, 0) = tags.mRemap[line.mTagSet];
        }
        faces.push_back(std::move(quad));
      }
      result->mTagSets = tags.mTable;
    } else {
      util::TagSetTable table = source->mTagSets;
      std::vector<uint32_t> indexMap;
      // Drops the automatic tags of an earlier extrusion, which would otherwise mix with the ones
      // added now. Stored set numbers must go through indexMap from here on.
      table.removeTags(autoTags.mAll, indexMap);
      util::MeshRemapper tags(table);
      PrismBuilder builder{*source, tags, autoTags, coords, faces, n, perCornerTops};
      const util::FaceHoleMap holeMap(source->mHoles);
      IndexList materialStarts;
      size_t nextMaterial = 0;
      IndexList topCorners;
      for (uint32_t f = 0; f < source->mFaces.size(); ++f) {
        // A hole is built together with the face that owns it, in addHoles.
        if (holeMap.isHole(f))
          continue;
        // Source face ranges become ranges of built faces. For quads without holes and source
        // starts 0 and 2, the new starts are 0 and 12, six faces per quad. The loop also catches
        // up on starts that fell on skipped holes.
        while (nextMaterial < source->mMaterialStarts.size() && source->mMaterialStarts[nextMaterial] <= f) {
          materialStarts.push_back(uint32_t(faces.size()));
          ++nextMaterial;
        }
        const MeshFace face = mappedTags(source->mFaces[f], indexMap);
        Vector3<double> offset(0, 0, 0);
        if (perCornerTops) {
          const Vector3<double> normal = carried(normals, face.mNormal);
          takeDirection(dir, normal, distance);
          offset = normal * distance;
        }
        // Marks where this face's parts begin, so that a reversal below covers its holes and their
        // walls too.
        const size_t groupStart = faces.size();
        const uint32_t bottom = builder.addBottom(face);
        const uint32_t top = builder.addTop(face, offset, topCorners);
        builder.addSides(face, topCorners, face, autoTags.mSideOuter);
        const IndexList* ownHoles = holeMap.getHoles(f);
        if (ownHoles != nullptr)
          addHoles(builder, *source, *ownHoles, indexMap, face, offset, bottom, top, holes);
        // For distance 1 along y, a face looking down has a negative dot product and is turned.
        // For distance -1 the direction points down, so a face looking up also gives a negative
        // one but is left alone.
        if (isAxisMode(mode) && (carried(normals, face.mNormal).dot(dir) > 0) == (distance < 0)) {
          // A face that looks away from the axis direction would give an
          // inside-out solid (and a turned one after the reversal of
          // negative distances): its faces are built the other way round.
          for (size_t k = groupStart; k < faces.size(); ++k)
            faces[k].reverse();
        }
      }
      result->mTagSets = tags.mTable;
      result->mUVSets = source->mUVSets;
      if (source->mMaterials.size() == 1)
        result->setMaterial(source->mMaterials[0]);
      else if (!source->mMaterials.empty())
        result->setMaterials(source->mMaterials, materialStarts);
    }
    result->mVertexCoords = std::move(coords);
    result->mFaces = std::move(faces);
    result->mHoles = std::move(holes);

    // Source vertices kept their numbers, so the tracking layer stays valid for the first n
    // entries, and the added vertices are marked as having no origin.
    if (tracked && source->mVertexLayers.size() > 0 && source->mVertexLayers[0].size() == n) {
      IndexList layer = source->mVertexLayers[0];
      layer.resize(result->mVertexCoords.size(), kNoIndex);
      result->setVertexLayer(0, layer);
    }

    // The first mesh that gets here fixes the frame for all of them, because the shape has a
    // single scope.
    if (!frameMade) {
      // A direction that no normal gave (zero normals throughout) falls back
      // to the scope's y axis instead of a singular frame.
      Vector3<double> d = distance < 0 ? -dir : dir;
      if (!d.normalize()) {
        Matrix<double> rotation;
        util::rotationMatrixXYZ(rotation, mScopeRotation.x, mScopeRotation.y, mScopeRotation.z);
        rotation.transformDirection(d, Vector3<double>(0, 1, 0));
        warning = L"Extrude: no extrusion direction found, using the scope's y axis.";
      }
      Matrix<double> frame;
      computeDirectionFrame(d, newRotation, &frame);
      toFrame = util::invertMatrix4(frame);
      frameMade = true;
    }
    result->transform(toFrame);
    if (cleanup) {
      // Welding comes first: it collapses walls of almost no height, whose small faces can then be
      // removed.
      result->mergeVertices(kWeldDistance, 0, 0, false, nullptr, true, nullptr);
      result->removeSmallFaces(kSmallFaceArea, false);
    }
    // After the weld, coinciding walls of neighbours share their vertices and can be matched as
    // duplicates.
    if (primitives.size() > 1)
      result->removeDuplicateFaces(1, false, nullptr);
    result->invalidateCaches();
    // The index is the place this mesh is about to take in results, so the update must come before
    // the push.
    if (tracked)
      MeshTracker::updateMesh(mGTNode->mMeshTracker, results.size(), *result);
    results.push_back(result.release());
  }

  // Replaces the geometry that proxy and source refer to, so neither may be used below.
  setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("from extrude", results)));
  // The old size and position are put back after the change of geometry, and the fit then starts
  // from them together with the new rotation.
  mScopeSize = savedSize;
  mScopePosition = savedPosition;
  mScopeRotation = newRotation;
  fitScopeToGeometry(false);
  if (distance < 0) {
    // With a negative distance the top lies behind the face, so the bottom and the walls look
    // inwards until the whole solid is reversed.
    GeometryAssetProxy::reverseFaces(mGeometry);
    mirrorScope(false, true, false);
  }
  return true;
}
