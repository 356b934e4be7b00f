//===- core/massing/SkeletonRoofs.cpp - Straight-skeleton roofs over faces ===//
//
// Every face of every mesh is roofed on its own in the frame that puts its
// normal on z; the skeleton kernel answers the roof in that frame and the
// gable walls among its faces. The bottoms come first in each result mesh
// and never share a vertex with the roofs. A mesh of several outer faces is
// welded piece by piece (bottoms, tops, gable walls), so neighbouring tops
// meet along their eaves while the walls stay apart from them.
//
//===----------------------------------------------------------------------===//
#include "core/massing/SkeletonRoofs.h"

#include "core/derivation/AutoTags.h"
#include "core/massing/FormattedNumber.h"
#include "core/massing/RoofAutoTags.h"
#include "core/massing/RoofTolerances.h"
#include "core/processor/BuiltinDispatch.h"
#include "core/processor/Processor.h"
#include "core/shapes/Shape.h"
#include "core/tracking/GTNode.h"
#include "core/tracking/MeshTracker.h"

#include "util/FaceHoleMap.h"
#include "util/GeometryUtils.h"
#include "util/Matrix.h"
#include "util/Mesh.h"
#include "util/MeshFace.h"
#include "util/mesh/GeometryAssetProxy.h"
#include "util/mesh/MeshRemapper.h"
#include "util/skeleton/SkeletonFailedRT.h"
#include "util/skeleton/SkeletonRoof.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace massing {
namespace {

using util::IndexList;
using util::Matrix;
using util::MeshFace;
using util::Vector3;

/// Pieces of one mesh are welded at this distance and then lose the faces
/// the welding flattened.
constexpr double kWeldDistance = 0.001;
// An area, equal to the square of the weld distance.
constexpr double kSmallFaceArea = 1e-6;

/// Vertices, faces and the welding of one piece of a mesh of several outer
/// faces.
struct Piece {
  std::vector<Vector3<double>> mCoords;
  std::vector<MeshFace> mFaces;
};

// Corner indices of the added faces count from their own first vertex, so they are raised by the
// number of vertices already there: after 8 vertices, corner 2 becomes 10. The shift is read
// before the insertion changes that number.
void appendFaces(std::vector<Vector3<double>>& coords, std::vector<MeshFace>& faces,
                 const std::vector<Vector3<double>>& addCoords, std::vector<MeshFace> addFaces) {
  const auto shift = static_cast<uint32_t>(coords.size());
  coords.insert(coords.end(), addCoords.begin(), addCoords.end());
  for (MeshFace& face : addFaces) {
    for (uint32_t& corner : face.mVertexIndices)
      corner += shift;
    faces.push_back(std::move(face));
  }
}

/// A piece made a mesh and cleaned. \p holes, when given, is the hole list
/// of the piece's faces: the cleaning carries it through its removals.
util::Mesh cleanedPiece(const std::string& name, Piece& piece, util::TagSetTable& tags, IndexList* holes) {
  util::Mesh mesh(name, piece.mCoords, std::vector<Vector3<double>>(), piece.mFaces);
  // One table travels through the pieces: a piece takes it in and hands it back, so the tag
  // indices of the joined faces refer to the same table.
  mesh.mTagSets = tags;
  if (holes != nullptr)
    mesh.mHoles = *holes;
  mesh.updateFaceNormals();
  // Welding comes first, because it creates the flattened and coinciding faces that the next two
  // steps remove.
  mesh.mergeVertices(kWeldDistance, 0, 0, false, nullptr, false, nullptr);
  tags = mesh.mTagSets;
  mesh.removeSmallFaces(kSmallFaceArea, false);
  mesh.removeDuplicateFaces(kSameOrientation, false, nullptr);
  if (holes != nullptr)
    *holes = mesh.mHoles;
  return mesh;
}

// Returns false so that Roof2 can warn and leave in one statement.
bool failed(Processor& p, const std::wstring& why) {
  p.reportWarning(L"Roof2 failed (" + why + L").");
  return false;
}

} // namespace

// Modes 0 and 1 are hip roofs, 2 and 3 gable roofs; the odd ones are the level variants. A false
// return comes before the geometry is replaced, and the finished meshes are dropped with the
// results list, so one face that cannot be roofed refuses the whole shape.
bool Roof2(Processor& p, int32_t mode, double value, bool byHeight, double eaveOverhang, double gableOverhang) {
  Shape& shape = *p.mShapeStack.top(true);
  const GeometryAssetProxyRef keep = shape.mGeometry;
  shape.updateTrackedVertices();
  if (mode < 0 || mode > 3)
    return failed(p, L"unsupported roof type");
  if (!shape.hasFaces())
    return failed(p, L"no faces");
  // The negated test refuses NaN as well as zero and negative heights.
  if (byHeight && !(value > 0.0))
    return failed(p, formattedNumber("height %f to small", value));
  // Tested before the lower limit; a NaN angle passes here and is refused by the next test.
  if (!byHeight && value >= 90.0)
    return failed(p, formattedNumber("angle %f to large", value));
  if (!byHeight && !(value > 0.0))
    return failed(p, formattedNumber("angle %f to small", value));

  const std::vector<util::Tag>& autoTags = AutoTags::getNames().mTags;
  const util::Tag& bottomTag = autoTags[kAutoTagRoofBottom];
  const util::Tag& sideTag = autoTags[kAutoTagRoofSide];
  const util::Tag& topTag = autoTags[kAutoTagRoofTop];
  const util::TagQuery roofFamily = autoTags[kAutoTagRoof];

  Matrix<double> object;
  // Includes the scope matrix, so the work below happens outside the scope. That is why toScope
  // further down is the inverse of the new frame alone.
  util::multiplyMatrix4(object, shape.getScopeMatrix(), keep->computeScopeTransform(shape.mScopeSize));
  const Vector3<double> savedSize = shape.mScopeSize;
  const Vector3<double> savedPosition = shape.mScopePosition;
  Vector3<double> newRotation = shape.mScopeRotation;

  std::vector<std::unique_ptr<util::Mesh>> results;
  results.reserve(keep->mMeshes.size());
  Matrix<double> toScope;
  bool frameMade = false;
  // Zero until the first outer face is met; the new scope frame is built from it.
  Vector3<double> firstNormal(0, 0, 0);
  const auto roofType = static_cast<cgal::RoofType>(mode);
  const bool gables = mode >= 2;

  for (const util::Mesh* source : keep->mMeshes) {
    if (source == nullptr || source->isEmpty())
      continue;
    util::Mesh work(*source, object);
    p.reportHoleRepairs(work);
    const util::FaceHoleMap holeMap(work.mHoles);
    util::MeshRemapper remap(source->mTagSets, roofFamily);

    std::vector<Vector3<double>> outCoords;
    std::vector<MeshFace> outFaces;
    // The bottoms come first in the result and in the same order as the source faces, so the hole
    // list stays valid without a shift.
    IndexList outHoles = work.mHoles;

    // Holes do not count: one outline with two holes has three faces but one outer face, and takes
    // the simple path without welding.
    const size_t outerCount = work.mFaces.size() - holeMap.mOuterOf.size();
    const bool pieces = outerCount > 1;
    Piece bottom, top, side;
    bool sidesFirst = false;

    std::vector<MeshFace> bottoms;
    bottoms.reserve(work.mFaces.size());
    // Hole faces get a bottom too, which keeps the numbering the hole list refers to. Reversing
    // makes the bottoms face away from the roof.
    for (const MeshFace& face : work.mFaces) {
      MeshFace b(face.mVertexIndices, face.mNormal);
      remap.copyFaceAttributes(b, face);
      b.mTagSet = remap.mTable.addTag(b.mTagSet, bottomTag);
      b.reverse();
      bottoms.push_back(std::move(b));
    }
    if (pieces) {
      bottom.mCoords = work.mVertexCoords;
      bottom.mFaces = std::move(bottoms);
    } else {
      outCoords = work.mVertexCoords;
      outFaces = std::move(bottoms);
    }

    // A face of fewer than three corners refuses the whole mesh before any
    // roof is built: as a hole it would otherwise show as a complex outline
    // of the face it belongs to.
    for (const MeshFace& face : work.mFaces)
      if (face.getCornerCount() < 3) {
        char text[96];
        std::snprintf(text, sizeof text, "invalid Polygon - only %u vertices", face.getCornerCount());
        return failed(p, std::wstring(text, text + std::char_traits<char>::length(text)));
      }

    for (uint32_t j = 0; j < work.mFaces.size(); ++j) {
      const MeshFace& face = work.mFaces[j];
      if (holeMap.isHole(j))
        continue;
      if (firstNormal.x == 0.0 && firstNormal.y == 0.0 && firstNormal.z == 0.0)
        firstNormal = face.mNormal;

      Matrix<double> frame;
      util::makeFrameFromNormal(frame, face.mNormal, 0);
      // The whole mesh is turned, not just this face, because the kernel finds the outline and its
      // holes by their index in the mesh.
      const util::Mesh framed(work, frame);
      // Filled by the kernel with indices of roof faces. The binary searches below need them in
      // ascending order.
      std::vector<uint64_t> gableWalls;
      std::unique_ptr<util::Mesh> roof;
      try {
        roof = cgal::createSkeletonRoof(framed, holeMap, j, roofType, value, byHeight, eaveOverhang, gableOverhang,
                                        gableWalls);
      } catch (const cgal::SkeletonFailedRT&) {
        // The kernel's last attempt gave a skeleton it cannot use: for the
        // rule that is a footprint it cannot roof, like a null answer.
        roof.reset();
      }
      // Null also stands for the exception caught above, so both end in the same warning.
      if (roof == nullptr)
        return failed(p, L"input polygon is complex");
      // The transpose undoes the frame because the frame is a pure rotation; with a shift or a
      // scale in it, a true inverse would be needed.
      const std::unique_ptr<util::Mesh> back = roof->cloneGeometry(frame.transposed(), false);
      roof.reset();

      // Translates the source tag set into the remapper's table. A missing or out-of-range index
      // means the roof starts without inherited tags.
      const uint32_t tagSet = face.mTagSet == util::kNoIndex || face.mTagSet >= remap.mRemap.size()
                                  ? util::kNoIndex
                                  : remap.mRemap[face.mTagSet];
      std::vector<MeshFace> tops, sides;
      for (uint32_t k = 0; k < back->mFaces.size(); ++k) {
        MeshFace roofFace = back->mFaces[k];
        roofFace.mIndexLayers.removeLayer(util::FaceIndexLayers::kEdgeTagLayer);
        roofFace.mIndexLayers.removeLayer(util::FaceIndexLayers::kVertexTagLayer);
        const bool isSide = std::binary_search(gableWalls.begin(), gableWalls.end(), uint64_t(k));
        // Gable walls carry the side tag and the other roof faces the top tag, on top of the tags
        // of the face below. Walls are kept apart only when several pieces are to be welded;
        // otherwise they stay among the tops in the kernel's order.
        roofFace.mTagSet = remap.mTable.addTag(tagSet, isSide ? sideTag : topTag);
        (isSide && pieces && gables ? sides : tops).push_back(std::move(roofFace));
      }

      if (!pieces) {
        // The roof's faces follow the bottoms, so its hole entries move up by that many: after one
        // bottom, entry 4 becomes 5. Entries of kNoIndex are markers, not faces, and stay as they
        // are. The shift has to be read before appendFaces adds to the list.
        const auto faceShift = static_cast<uint32_t>(outFaces.size());
        for (uint32_t entry : back->mHoles)
          outHoles.push_back(entry == util::kNoIndex ? entry : entry + faceShift);
        appendFaces(outCoords, outFaces, back->mVertexCoords, std::move(tops));
        continue;
      }
      // When the very first roof begins with a gable wall, the walls are placed before the tops in
      // the joined mesh.
      if (j == 0 && gables && std::binary_search(gableWalls.begin(), gableWalls.end(), uint64_t(0)))
        sidesFirst = true;
      appendFaces(top.mCoords, top.mFaces, back->mVertexCoords, std::move(tops));
      // A wall gets its own copy of its corner points, so it shares no vertex with the tops. Walls
      // that touch are joined again by the weld of the side piece.
      for (MeshFace& wall : sides) {
        for (uint32_t& corner : wall.mVertexIndices) {
          side.mCoords.push_back(back->mVertexCoords[corner]);
          // The point just pushed is the last one, so the corner now refers to the side piece
          // instead of the roof.
          corner = static_cast<uint32_t>(side.mCoords.size() - 1);
        }
        side.mFaces.push_back(std::move(wall));
      }
    }

    util::TagSetTable tags = remap.mTable;
    if (pieces) {
      // The bottom piece is welded with the hole list it shares with the
      // output, so the removals the cleaning makes renumber it too.
      Piece* order[] = {&bottom, sidesFirst ? &side : &top, sidesFirst ? &top : &side};
      // Pieces are cleaned one at a time, so welding cannot join a bottom to a top or a top to a
      // wall. The bottom leads, which keeps the hole list free of a shift.
      for (Piece* piece : order) {
        // Hip roofs have no side piece, and a gable roof may have none either.
        if (piece->mCoords.empty())
          continue;
        util::Mesh cleaned = cleanedPiece(source->mName, *piece, tags, piece == &bottom ? &outHoles : nullptr);
        appendFaces(outCoords, outFaces, cleaned.mVertexCoords, std::move(cleaned.mFaces));
      }
    }

    // Made once, so the later meshes go through the same transform and keep their relative places.
    if (!frameMade) {
      Matrix<double> frame;
      shape.computeDirectionFrame(firstNormal, newRotation, &frame);
      toScope = util::invertMatrix4(frame);
      frameMade = true;
    }
    auto result = std::make_unique<util::Mesh>(source->mName, outCoords, outFaces, outHoles);
    result->mTagSets = tags;
    result->transform(toScope);
    results.push_back(std::move(result));
  }

  const bool tracked = shape.mGTNode && shape.mGTNode->mMeshTracker;
  std::vector<util::Mesh*> meshes;
  meshes.reserve(results.size());
  for (std::unique_ptr<util::Mesh>& result : results) {
    // The current size is the position this mesh is about to take, so the update has to come
    // before the push.
    if (tracked)
      MeshTracker::updateMesh(shape.mGTNode->mMeshTracker, meshes.size(), *result);
    // The raw pointers are handed to the proxy below. Until this loop the meshes belong to the
    // results list, which frees them on a refusal.
    meshes.push_back(result.release());
  }
  shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("Roof", meshes)));
  // The old size and position are put back under the new rotation, and the fit then adapts them to
  // the roof.
  shape.mScopeSize = savedSize;
  shape.mScopePosition = savedPosition;
  shape.mScopeRotation = newRotation;
  shape.fitScopeToGeometry(false);
  return true;
}

namespace {

using Args = BuiltinArguments;
using Result = BuiltinResult;

// A failure gives two warnings: the reason from Roof2, then the name of the operation.
void fullGable(Processor& p, int32_t kind, double value, double eave, double gable, bool level) {
  if (!Roof2(p, level ? 3 : 2, value, kind == ROOF_BY_HEIGHT, eave, gable))
    p.reportWarning(L"roofGable failed.");
}

// Hips pass a gable overhang of 0; their one overhang goes to the eaves.
void fullHip(Processor& p, int32_t kind, double value, double overhang, bool level) {
  if (!Roof2(p, level ? 1 : 0, value, kind == ROOF_BY_HEIGHT, overhang, 0.0))
    p.reportWarning(L"roofHip failed.");
}

struct RoofRow {
  const char* mName;
  const char* mTypes;
  BuiltinHandler mHandler;
};

// The shorter forms fill in what they lack: no overhang means 0, a single gable roof overhang
// serves for both eave and gable, and a missing bool means not level. Forms without a
// RoofValueType take the value as an angle. The argument numbers must follow the type string.
const RoofRow kSkeletonRoofRows[] = {
    {"roofGable", "float", [](Processor& p, Args& a, Result&) { fullGable(p, ROOF_BY_ANGLE, a.f(0), 0, 0, false); }},
    {"roofGable", "float,float",
     [](Processor& p, Args& a, Result&) { fullGable(p, ROOF_BY_ANGLE, a.f(0), a.f(1), a.f(1), false); }},
    {"roofGable", "float,float,float",
     [](Processor& p, Args& a, Result&) { fullGable(p, ROOF_BY_ANGLE, a.f(0), a.f(1), a.f(2), false); }},
    {"roofGable", "float,float,float,bool",
     [](Processor& p, Args& a, Result&) { fullGable(p, ROOF_BY_ANGLE, a.f(0), a.f(1), a.f(2), a.z(3)); }},
    {"roofGable", "RoofValueType,float",
     [](Processor& p, Args& a, Result&) { fullGable(p, a.i(0), a.f(1), 0, 0, false); }},
    {"roofGable", "RoofValueType,float,float",
     [](Processor& p, Args& a, Result&) { fullGable(p, a.i(0), a.f(1), a.f(2), a.f(2), false); }},
    {"roofGable", "RoofValueType,float,float,float",
     [](Processor& p, Args& a, Result&) { fullGable(p, a.i(0), a.f(1), a.f(2), a.f(3), false); }},
    {"roofGable", "RoofValueType,float,float,float,bool",
     [](Processor& p, Args& a, Result&) { fullGable(p, a.i(0), a.f(1), a.f(2), a.f(3), a.z(4)); }},
    {"roofHip", "float", [](Processor& p, Args& a, Result&) { fullHip(p, ROOF_BY_ANGLE, a.f(0), 0, false); }},
    {"roofHip", "float,float",
     [](Processor& p, Args& a, Result&) { fullHip(p, ROOF_BY_ANGLE, a.f(0), a.f(1), false); }},
    {"roofHip", "float,float,bool",
     [](Processor& p, Args& a, Result&) { fullHip(p, ROOF_BY_ANGLE, a.f(0), a.f(1), a.z(2)); }},
    {"roofHip", "RoofValueType,float", [](Processor& p, Args& a, Result&) { fullHip(p, a.i(0), a.f(1), 0, false); }},
    {"roofHip", "RoofValueType,float,float",
     [](Processor& p, Args& a, Result&) { fullHip(p, a.i(0), a.f(1), a.f(2), false); }},
    {"roofHip", "RoofValueType,float,float,bool",
     [](Processor& p, Args& a, Result&) { fullHip(p, a.i(0), a.f(1), a.f(2), a.z(3)); }},
};

} // namespace

void installSkeletonRoofRows() {
  // Each overload is a row of its own, told apart by its type string, so a new form needs just
  // another entry in the table.
  for (const RoofRow& row : kSkeletonRoofRows)
    BuiltinDispatch::install(row.mName, row.mTypes, row.mHandler);
}

} // namespace massing
