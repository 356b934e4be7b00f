//===- core/splits/SplitArea.cpp - cutting planar geometry into areas -----===//
//
// The geometry is taken into scope coordinates and rotated into a frame
// whose first two coordinates span its plane, one of them along the split
// axis; the 2D area splitter cuts it there and the parts come back through
// the transposed frame. Faces of one geometry that touch make the splitter
// refuse the input as overlapping, so geometry of several faces is inset
// by a growing tolerance until it is accepted.
//
//===----------------------------------------------------------------------===//
#include "core/splits/SplitArea.h"

#include "core/derivation/DerivationContext.h"
#include "core/processor/Processor.h"
#include "core/processor/SRTracker.h"
#include "core/shapes/Shape.h"
#include "core/tracking/GTNode.h"

#include "util/GeometryUtils.h"
#include "util/Mesh.h"
#include "util/poly2d/AreaSplit.h"
#include "util/poly2d/RingRelations.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace splits {

namespace {

using util::poly2d::MultiPolygon;
using util::poly2d::Polygon;
using Position3 = util::poly2d::PropertyDataVector<util::Vector3<double>>;
using UVColumn = util::poly2d::PropertyDataVector<util::Vector2<double>>;

// An area, in square scope units: a leaf not above it gets no child, and a last leaf ending within
// it of the total counts as the rest.
constexpr double kMinimumLeafSize = 1e-6;
// Lengths up to this count as zero before a division, for the summed normal as well as for scope
// sizes.
constexpr double kFlatSize = 1e-25;
// Used for two limits: how far a face may tilt from the common normal, and how near the split axis
// may come to that normal.
constexpr double kPlanarDegrees = 30.0;
// One try without inset and five with one: 4e-8, 1.6e-7, 6.4e-7, 2.56e-6 and 1.024e-5.
constexpr int kAttempts = 6;

/// The groups of the hole list: outer face -> its holes.
std::vector<std::vector<uint32_t>> holesByOuterFace(const util::Mesh& mesh) {
  // The hole list is a row of groups, each an outer face, its holes and a kNoIndex. For example 0,
  // 1, 2, kNoIndex, 5, 6, kNoIndex gives out[0] = {1, 2} and out[5] = {6}. A group whose outer
  // face is out of range is dropped; the hole indices themselves are not checked here, so the
  // caller must do that.
  std::vector<std::vector<uint32_t>> out(mesh.mFaces.size());
  std::size_t k = 0;
  while (k < mesh.mHoles.size()) {
    const uint32_t outer = mesh.mHoles[k++];
    while (k < mesh.mHoles.size() && mesh.mHoles[k] != util::kNoIndex) {
      if (outer < out.size())
        out[outer].push_back(mesh.mHoles[k]);
      ++k;
    }
    ++k;
  }
  return out;
}

// Finds the material run holding the face: the last start not above it wins, so the starts must
// ascend. With starts 0, 4 and 9, face 5 lies in run 1. A mesh without a material list has one
// material for all faces.
const util::Material& faceMaterial(const util::Mesh& mesh, uint32_t face) {
  if (mesh.mMaterials.empty())
    return mesh.mMaterial;
  std::size_t run = 0;
  for (std::size_t r = 0; r < mesh.mMaterialStarts.size() && r < mesh.mMaterials.size(); ++r)
    if (mesh.mMaterialStarts[r] <= face)
      run = r;
  return mesh.mMaterials[run];
}

/// The optional columns of one polygon: vertex normals, uv sets.
struct PolygonColumns {
  Position3* mPositions = nullptr;
  // Null when no face of the polygon has vertex normals; the same goes for an unused uv set below.
  Position3* mNormals = nullptr;
  UVColumn* mUVs[util::Mesh::kUVSetCount] = {};
};

/// Adds the columns the faces of one polygon need: the normals when one of
/// them has vertex normals, uv set m when one of them uses it.
PolygonColumns addColumns(Polygon& polygon, const util::Mesh& mesh, const std::vector<uint32_t>& faces) {
  // The outer ring and its holes share one point array, so a column exists for all rings as soon
  // as one face needs it. Columns must be added before addRing, which writes through the pointers
  // kept here.
  PolygonColumns columns;
  columns.mPositions = new Position3(util::Vector3<double>(0.0, 0.0, 0.0));
  polygon.mPoints.addColumn(columns.mPositions, kAreaSplitPositionColumn, "", true);
  bool normals = false;
  bool uvs[util::Mesh::kUVSetCount] = {};
  for (uint32_t f : faces) {
    normals = normals || !mesh.mFaces[f].mNormalIndices.empty();
    for (uint32_t m = 0; m < util::Mesh::kUVSetCount; ++m)
      uvs[m] = uvs[m] || mesh.mFaces[f].mIndexLayers.hasLayer(m);
  }
  if (normals) {
    columns.mNormals = new Position3(util::Vector3<double>(0.0, 0.0, 0.0));
    polygon.mPoints.addColumn(columns.mNormals, kAreaSplitNormalColumn, "", true);
  }
  for (uint32_t m = 0; m < util::Mesh::kUVSetCount; ++m)
    if (uvs[m]) {
      columns.mUVs[m] = new UVColumn(util::Vector2<double>(0.0, 0.0));
      polygon.mPoints.addColumn(columns.mUVs[m], kAreaSplitFirstUVColumn + m, "", true);
    }
  return columns;
}

/// Appends face \p f as one ring of \p polygon.
void addRing(Polygon& polygon, PolygonColumns& columns, const util::Mesh& mesh, uint32_t f) {
  // Rings lie one behind the other in the point array. An outer face of 4 corners and a hole of 3
  // become the ranges {0, 4} and {4, 3}.
  const util::MeshFace& face = mesh.mFaces[f];
  const util::IndexList& corners = face.mVertexIndices;
  const std::size_t first = polygon.mPoints.elementCount();
  polygon.mPoints.resizeElements(first + corners.size());
  for (uint32_t c = 0; c < corners.size(); ++c) {
    columns.mPositions->mData[first + c] = mesh.mVertexCoords[corners[c]];
    // A corner without a usable normal index takes the face normal, since the column may exist
    // only because of another ring.
    if (columns.mNormals != nullptr)
      columns.mNormals->mData[first + c] =
          c < face.mNormalIndices.size() && face.mNormalIndices[c] < mesh.mVertexNormals.size()
              ? mesh.mVertexNormals[face.mNormalIndices[c]]
              : face.mNormal;
    for (uint32_t m = 0; m < util::Mesh::kUVSetCount; ++m)
      if (columns.mUVs[m] != nullptr && face.mIndexLayers.hasLayer(m)) {
        const uint32_t k = face.mIndexLayers.at(m, c);
        if (k < mesh.mUVSets[m].size())
          columns.mUVs[m]->mData[first + c] = mesh.mUVSets[m][k];
      }
  }
  polygon.mRings.push_back({static_cast<uint32_t>(first), static_cast<uint32_t>(corners.size())});
}

/// The part's polygons of source mesh \p source as a mesh named after it,
/// in the plane frame; null when none stems from it.
std::unique_ptr<util::Mesh> rebuildMesh(const util::Mesh& source, uint32_t source_index, const MultiPolygon& part) {
  auto mesh = std::make_unique<util::Mesh>(source.mName);
  std::vector<util::Material> materials;
  util::IndexList starts;
  for (const auto& polygon : part.mPolygons) {
    if (!polygon || polygon->sourceId != source_index)
      continue;
    // The corners are read from the 3D position column, not from the 2D points the splitter cut:
    // only the column still has the coordinate across the plane.
    const auto* column = dynamic_cast<const Position3*>(polygon->mPoints.column(kAreaSplitPositionColumn));
    if (column == nullptr || polygon->mRings.empty())
      continue;
    const auto* normals = dynamic_cast<const Position3*>(polygon->mPoints.column(kAreaSplitNormalColumn));
    const UVColumn* uvs[util::Mesh::kUVSetCount];
    for (uint32_t m = 0; m < util::Mesh::kUVSetCount; ++m)
      uvs[m] = dynamic_cast<const UVColumn*>(polygon->mPoints.column(kAreaSplitFirstUVColumn + m));
    // The sub id is the face's index within its own source mesh, as prepareAreaSplitInput stored
    // it, so it can be looked up in the source's material runs directly.
    const util::Material& material = faceMaterial(source, polygon->sourceSubId);
    // A run starts only where the material changes, so equal neighbours share one and the starts
    // ascend as faceMaterial needs.
    if (materials.empty() || !(materials.back() == material)) {
      materials.push_back(material);
      starts.push_back(static_cast<uint32_t>(mesh->mFaces.size()));
    }
    const uint32_t outer = static_cast<uint32_t>(mesh->mFaces.size());
    for (const util::poly2d::RingRange& ring : polygon->mRings) {
      util::MeshFace face;
      for (uint32_t k = 0; k < ring.count; ++k)
        face.mVertexIndices.push_back(mesh->addVertex(column->mData[ring.first + k]));
      // Every corner gets a normal entry of its own, and below a uv entry of its own, so the index
      // lists simply count up.
      if (normals != nullptr)
        for (uint32_t k = 0; k < ring.count; ++k) {
          face.mNormalIndices.push_back(static_cast<uint32_t>(mesh->mVertexNormals.size()));
          mesh->mVertexNormals.push_back(normals->mData[ring.first + k]);
        }
      for (uint32_t m = 0; m < util::Mesh::kUVSetCount; ++m)
        if (uvs[m] != nullptr) {
          util::IndexList indices;
          for (uint32_t k = 0; k < ring.count; ++k) {
            indices.push_back(static_cast<uint32_t>(mesh->mUVSets[m].size()));
            mesh->mUVSets[m].push_back(uvs[m]->mData[ring.first + k]);
          }
          face.mIndexLayers.setLayer(m, indices.data(), ring.count);
        }
      mesh->mFaces.push_back(std::move(face));
    }
    // Writes the group format holesByOuterFace reads: rings that became faces 3, 4 and 5 are
    // listed as 3, 4, 5, kNoIndex. The outer ring has to come first.
    if (polygon->mRings.size() > 1) {
      for (uint32_t f = outer; f < mesh->mFaces.size(); ++f)
        mesh->mHoles.push_back(f);
      mesh->mHoles.push_back(util::kNoIndex);
    }
  }
  if (mesh->mFaces.empty())
    return nullptr;
  if (materials.size() == 1)
    mesh->setMaterial(materials.front());
  else
    mesh->setMaterials(materials, starts);
  mesh->invalidateCaches();
  mesh->updateFaceNormals();
  // The cut can leave slivers. Removing them and the short edges may use up the whole mesh, hence
  // the second test for faces below.
  mesh->removeSmallFaces(1e-8, false);
  mesh->collapseShortEdges(0.0008);
  mesh->invalidateCaches();
  if (mesh->mFaces.empty())
    return nullptr;
  return mesh;
}

// Widens char by char, which is right for plain ASCII text such as these messages.
std::wstring widen(const std::string& text) {
  return std::wstring(text.begin(), text.end());
}

// The sizes reported are tiny, and std::to_string would print 1e-7 as 0.000000; %g keeps the
// digits that matter.
std::string formatSize(double size) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", size);
  return text;
}

/// A part's record: its target (the running sum, or -1 for the rest), leaf
/// and where its child comes from.
struct AreaRecord {
  double mTarget;
  // Index into the run's records. It differs from the position in the record list once a small
  // leaf has been ignored.
  std::size_t mLeaf;
};

} // namespace

// Polygons are appended to out, so a caller that tries again must clear it first. On false, error
// holds the reason. A shrink has an effect only on geometry of two or more faces.
bool prepareAreaSplitInput(const Shape& shape, int axis, MultiPolygon& out, util::Vector2<double>& direction,
                           util::Matrix<double>& planeFrame, std::wstring& error, double shrink) {
  const GeometryAssetProxy* proxy = shape.mGeometry.get();
  if (proxy == nullptr || proxy->mMeshes.empty() || proxy->mMeshes.front() == nullptr ||
      proxy->mMeshes.front()->mFaces.empty()) {
    error = L"operation failed: empty geometry.";
    return false;
  }
  // The merged copy: the shape's proxy stays as it is.
  // A mirrored axis is cut as if it were not, as the axis split does: the
  // parts are then laid out from the scope's origin and mirrored back by
  // the children's own negative sizes.
  util::Vector3<double> size = shape.mScopeSize;
  size[static_cast<std::size_t>(axis)] = std::abs(size[static_cast<std::size_t>(axis)]);
  const util::Matrix<double> toScope = proxy->computeScopeTransform(size);
  util::Mesh merged(*proxy->mMeshes.front(), toScope);
  // Face range of each source mesh in the merged one. A null mesh keeps an empty range so that
  // range k still belongs to mesh k: meshes of 2 faces, null and 3 faces give 0, 2, 2, 5.
  std::vector<uint32_t> offsets{0};
  for (std::size_t m = 1; m < proxy->mMeshes.size(); ++m) {
    offsets.push_back(static_cast<uint32_t>(merged.mFaces.size()));
    if (proxy->mMeshes[m] != nullptr)
      merged.append(util::Mesh(*proxy->mMeshes[m], toScope), true, false);
  }
  offsets.push_back(static_cast<uint32_t>(merged.mFaces.size()));
  // The faces' tag indices point into the tag sets, so both are cleared together.
  merged.mTagSets = {};
  for (util::MeshFace& face : merged.mFaces)
    face.mTagSet = util::kNoIndex;
  merged.invalidateCaches();
  merged.updateFaceNormals();

  util::Vector3<double> n = merged.mFaces.front().mNormal;
  if (merged.mFaces.size() >= 2) {
    // Hole faces wind against their outer face, so their normals are subtracted to count towards
    // the same side. Normals that cancel out give no direction, and the y axis stands in.
    util::Vector3<double> sum(0.0, 0.0, 0.0);
    for (uint32_t f = 0; f < merged.mFaces.size(); ++f)
      sum = merged.isListedHole(f) ? sum - merged.mFaces[f].mNormal : sum + merged.mFaces[f].mNormal;
    const double length = std::sqrt(sum.dot(sum));
    n = length > kFlatSize ? sum * (1.0 / length) : util::Vector3<double>(0.0, 1.0, 0.0);
    const double limit = std::cos(kPlanarDegrees * util::kDegreesToRadians);
    for (uint32_t f = 0; f < merged.mFaces.size(); ++f) {
      const util::Vector3<double> fn = merged.isListedHole(f) ? merged.mFaces[f].mNormal * -1.0 : merged.mFaces[f].mNormal;
      // The absolute value lets faces that look the opposite way pass; only a tilt of more than 30
      // degrees, a cosine below about 0.866, is refused.
      if (std::abs(fn.dot(n)) < limit) {
        error = L"operation failed: multi-face geometry is too non-planar.";
        return false;
      }
    }
  }
  util::Vector3<double> unit(0.0, 0.0, 0.0);
  unit[static_cast<std::size_t>(axis)] = 1.0;
  // An axis this close to the normal has hardly any extent within the plane to cut along.
  if (util::angleBetweenUnitVectors(unit, n) * util::kRadiansToDegrees < kPlanarDegrees) {
    error = L"operation failed: split direction too close to surface normal.";
    return false;
  }
  util::Matrix<double> frame;
  util::makeFrameFromNormal(frame, n, axis);
  // The frame is a rotation, so its transpose is its inverse; splitArea uses it to bring the parts
  // back into scope coordinates.
  planeFrame = frame.transposed();
  util::Mesh planar(merged, frame);
  std::unique_ptr<util::Mesh> inset;
  // The inset pulls touching faces apart. A single face has no neighbour to touch, and without an
  // inset mesh the planar one is used as it is.
  if (merged.mFaces.size() >= 2 && shrink > 0.0)
    inset = planar.insetFaceCorners(shrink);
  const util::Mesh& e = inset ? *inset : planar;

  const util::BoundingBox* box = e.getBoundingBox();
  const int i1 = (axis + 1) % 3, i2 = (axis + 2) % 3;
  // Of the two coordinates besides the split axis, the one with the larger extent lies in the
  // plane and the other is dropped. Both pairs used below, (axis, axis + 1) and (axis + 2, axis),
  // are cyclic, so neither choice mirrors the rings. For axis 0 they are (x, y) and (z, x). The
  // direction marks where the split axis ended up in the pair.
  const bool alongFirst = (*box)[3 + i1] - (*box)[i1] >= (*box)[3 + i2] - (*box)[i2];
  direction = alongFirst ? util::Vector2<double>(1.0, 0.0) : util::Vector2<double>(0.0, 1.0);

  const std::vector<std::vector<uint32_t>> holes = holesByOuterFace(e);
  for (uint32_t k = 0; k + 1 < offsets.size(); ++k)
    for (uint32_t f = offsets[k]; f < offsets[k + 1] && f < e.mFaces.size(); ++f) {
      // Holes come in as further rings of their outer face, not as polygons.
      if (e.isListedHole(f))
        continue;
      std::vector<uint32_t> faces{f};
      for (uint32_t h : holes[f]) {
        if (h >= e.mFaces.size())
          throw std::runtime_error("illegal hole index.");
        faces.push_back(h);
      }
      auto polygon = std::make_unique<Polygon>();
      PolygonColumns columns = addColumns(*polygon, e, faces);
      for (uint32_t face : faces)
        addRing(*polygon, columns, e, face);
      util::poly2d::PositionColumn* points = polygon->position2D();
      for (std::size_t i = 0; i < columns.mPositions->mData.size(); ++i) {
        const util::Vector3<double>& p = columns.mPositions->mData[i];
        points->mData[i] = alongFirst ? util::Vector2<double>(p[axis], p[i1]) : util::Vector2<double>(p[i2], p[axis]);
      }
      // The ids travel with the polygon through the splitter; rebuildMesh uses them to sort the
      // pieces by source mesh and to find their material.
      polygon->sourceId = k;
      polygon->sourceSubId = f - offsets[k];
      out.mPolygons.push_back(std::move(polygon));
    }
  return true;
}

bool validateAreaSplitInput(const MultiPolygon& input, std::wstring& error) {
  using namespace util::poly2d;
  const auto fail = [&error](const wchar_t* text) {
    error = text;
    return false;
  };
  for (const auto& polygon : input.mPolygons) {
    for (std::size_t r = 0; r < polygon->mRings.size(); ++r) {
      const double area = ringSignedArea(*polygon, r);
      // Ring 0 is the outer one and must be positive, the holes negative. The negated comparisons
      // also refuse a zero or NaN area.
      if (r == 0 ? !(area > 0.0) : !(area < 0.0))
        return fail(L"operation: input has wrong orientation.");
      const RingView ring = ringView(*polygon, r);
      // The modulo includes the closing edge from the last corner to the first.
      for (uint32_t k = 0; k < ring.count; ++k)
        if (ring[k] == ring[(k + 1) % ring.count])
          return fail(L"operation: input has zero-length edges.");
      if (ringSelfIntersects(ring))
        return fail(L"operation: input is self-intersecting.");
    }
    const std::size_t rings = polygon->mRings.size();
    for (std::size_t a = 1; a < rings; ++a)
      for (std::size_t b = a + 1; b < rings; ++b)
        if (ringsOverlap(ringView(*polygon, a), ringView(*polygon, b)))
          return fail(L"operation: input has overlapping holes.");
    for (std::size_t a = 1; a < rings; ++a) {
      bool touching = false;
      if (!ringInsideRing(ringView(*polygon, a), ringView(*polygon, 0), touching))
        return fail(L"operation: input has a hole that is not fully inside.");
    }
  }
  // Tells whether the first polygon's outer ring lies in a hole of the second. Such an island
  // overlaps the other outer ring without sharing any area with it, so it is allowed.
  const auto insideAHole = [](const Polygon& outer, const Polygon& of) {
    for (std::size_t h = 1; h < of.mRings.size(); ++h) {
      bool touching = false;
      if (ringInsideRing(ringView(outer, 0), ringView(of, h), touching))
        return true;
    }
    return false;
  };
  for (std::size_t i = 0; i < input.mPolygons.size(); ++i)
    for (std::size_t j = i + 1; j < input.mPolygons.size(); ++j) {
      const Polygon& a = *input.mPolygons[i];
      const Polygon& b = *input.mPolygons[j];
      // Either polygon of the pair may be the island, so both directions are tried.
      if (ringsOverlap(ringView(a, 0), ringView(b, 0)) && !insideAHole(b, a) && !insideAHole(a, b))
        return fail(L"operation: input has overlapping polygons.");
    }
  return true;
}

void splitArea(Processor& processor, int axis, bool adjust, GC::SSplitNode& pattern) {
  splitArea(processor, axis, adjust, pattern,
            [&processor](Shape& child, int32_t opSeq) { processor.deriveChildShape(child, opSeq); });
}

void splitArea(Processor& processor, int axis, bool adjust, GC::SSplitNode& pattern, const ChildDeriver& derive) {
  SplitRun run(processor);
  Shape& current = *processor.mShapeStack.top(true);
  if (current.isGeometryEmpty())
    return;
  for (const util::Mesh* mesh : current.mGeometry->mMeshes) {
    if (mesh == nullptr)
      continue;
    if (!mesh->mLines.empty()) {
      processor.reportWarning(L"splitArea  operation is not supported on edges, aborting execution of operation.");
      return;
    }
    if (!mesh->mPoints.empty()) {
      processor.reportWarning(
          L"splitArea  operation is not supported on vertices, aborting execution of operation.");
      return;
    }
  }

  MultiPolygon input;
  util::Vector2<double> direction;
  util::Matrix<double> planeFrame;
  // Only several faces are worth another try: for one face the inset is ignored and every attempt
  // would fail alike.
  const bool severalFaces = GeometryAssetProxy::countFaces(*current.mGeometry) >= 2;
  double shrink = 0.0;
  for (int attempt = 0;; ++attempt) {
    std::wstring error;
    input.mPolygons.clear();
    // A failure here is final, since a larger inset cures neither empty geometry nor a bad
    // direction; only a failed validation leads to another attempt.
    if (!prepareAreaSplitInput(current, axis, input, direction, planeFrame, error, shrink)) {
      processor.reportWarning(L"splitArea " + error);
      return;
    }
    if (validateAreaSplitInput(input, error))
      break;
    if (!severalFaces || attempt + 1 >= kAttempts) {
      processor.reportWarning(L"splitArea " + error);
      return;
    }
    shrink = shrink == 0.0 ? 4e-8 : shrink * 4.0;
  }

  // Added only once the input is accepted, so that a refused shape gets no tracking node.
  std::shared_ptr<GTNode> trackingNode = current.addGTNode();
  if (trackingNode)
    processor.reportWarning(
        L"splitArea operation not supported with geometry tracking yet, result will be simply appended.");

  // Holes have negative area and so subtract themselves: a 10 by 10 face with a 2 by 2 hole counts
  // 96. This total is the length the pattern is laid out on, which makes the leaf sizes areas.
  double total = 0.0;
  for (const auto& polygon : input.mPolygons)
    for (std::size_t r = 0; r < polygon->mRings.size(); ++r)
      total += util::poly2d::ringSignedArea(*polygon, r);

  if (!run.collect(pattern, total, current,
                   "splitArea  results in more shapes (%lld) than maximum derivation width (%lld), aborting "
                   "execution of operation."))
    return;

  std::vector<AreaRecord> records;
  double sum = 0.0;
  for (std::size_t i = 0; i < run.mRecords.size(); ++i) {
    const double size = run.mRecords[i].mSize;
    // Written so that NaN is ignored too. An ignored leaf adds nothing to the sum, so the next one
    // starts where the previous one ended.
    if (!(size > kMinimumLeafSize)) {
      processor.reportWarning(widen("splitArea : leaf " + std::to_string(i) + " has size " + formatSize(size) +
                                    ", too small, ignored."));
      continue;
    }
    sum += size;
    // The last leaf takes all that is left when the sizes fill the total, so rounding cannot leave
    // a strip without a child. With sizes 30, 0 and 66 of 96, the records are 30 for leaf 0 and -1
    // for leaf 2. If the sizes fall short, the last leaf keeps its own bound.
    const bool rest = i + 1 == run.mRecords.size() && total - sum <= kMinimumLeafSize;
    records.push_back({rest ? -1.0 : sum, i});
  }

  std::vector<util::poly2d::CutArea> targets;
  double t = 0.0;
  // The splitter wants the area of each part, not the running sum, so the previous bound is taken
  // off. Bounds 30 and 80 give 30 and 50; a rest gets practically DBL_MAX.
  for (const AreaRecord& record : records) {
    const double a = record.mTarget < 0.0 ? DBL_MAX : record.mTarget;
    targets.push_back({a - t, false});
    t = a;
  }
  std::vector<std::unique_ptr<MultiPolygon>> parts;
  std::wstring error;
  if (!util::poly2d::AreaSplit(input, direction, targets, parts, &error)) {
    processor.reportWarning(L"splitArea  computation failed, aborting execution of operation: " + error);
    run.restoreTracker();
    return;
  }

  // Parts beyond the records, such as geometry the pattern does not cover, get no child.
  const std::size_t count = std::min(parts.size(), records.size());
  SRTracker* const tracker = processor.mSRTracker.get();
  const util::Matrix<double>& back = planeFrame;
  const std::size_t a = static_cast<std::size_t>(axis);
  const bool mirrored = current.mScopeSize[a] < 0.0;
  util::Matrix<double> mirror;
  // The parts were cut with a positive size on the axis. With adjust the scope is fitted to the
  // geometry, so the geometry itself must be mirrored back first; without it the child's negative
  // size does that.
  mirror.at(a, a) = -1.0;
  // Where the next child's interval begins, measured along the axis as if it were not mirrored. A
  // skipped part does not advance it, so the next child's scope also covers that stretch.
  double start = 0.0;
  for (std::size_t w = 0; w < count; ++w) {
    if (!parts[w] || parts[w]->mPolygons.empty())
      continue;
    std::vector<util::Mesh*> meshes;
    // The index has to count null meshes as well, to match the source ids set during preparation.
    for (uint32_t m = 0; m < current.mGeometry->mMeshes.size(); ++m) {
      const util::Mesh* source = current.mGeometry->mMeshes[m];
      if (source == nullptr)
        continue;
      if (std::unique_ptr<util::Mesh> mesh = rebuildMesh(*source, m, *parts[w])) {
        mesh->transform(back);
        if (adjust && mirrored)
          mesh->transform(mirror);
        meshes.push_back(mesh.release());
      }
    }
    if (meshes.empty())
      continue;
    const std::size_t r = records[w].mLeaf;
    std::unique_ptr<Shape> child;
    // A leaf with a shape of its own, on which local edits may have been applied, passes that
    // shape on to the child. The seed is still drawn from the current shape, so the children's
    // seeds come from one sequence.
    if (run.mTracking && run.mTracking->mShapes[r] != &current) {
      child = std::make_unique<Shape>(*run.mTracking->mShapes[r], false);
      child->mRandom.seed(current.mRandom.childSeed());
    } else {
      child = std::make_unique<Shape>(current, true);
    }
    if (trackingNode)
      GTNode::addChildNode(trackingNode, *child);
    child->setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("from splitArea", meshes)));
    if (adjust) {
      child->fitScopeToGeometry(false);
    } else {
      const util::BoundingBox box = child->mGeometry->getBoundingBox();
      const double parentSize = current.mScopeSize[a];
      // The last child reaches to the end of the parent's scope, the others to the far side of
      // their geometry, so the intervals join without gaps.
      const double end = w + 1 == count ? std::abs(parentSize) : box[3 + a];
      const double sign = parentSize < 0.0 ? -1.0 : 1.0;
      // Size and shift both take the parent's sign. With a parent size of -10, a start of 4 and an
      // end of 7, the child gets size -3 and moves by -4.
      child->mScopeSize[a] = sign * (end - start);
      util::Vector3<double> move(0.0, 0.0, 0.0);
      move[a] = sign * start;
      child->translateScopeLocal(move);
      util::Vector3<double> scale, offset;
      // The geometry frame is relative to the scope, so the box is divided by the child's size. On
      // the split axis the box is first shifted to the child's start and the size taken as
      // positive, matching the coordinates of the cut. A flat direction keeps offset 0 and scale 1
      // to avoid dividing by zero.
      for (std::size_t c = 0; c < 3; ++c) {
        const double z = c == a ? std::abs(child->mScopeSize[c]) : child->mScopeSize[c];
        const bool usable = std::abs(z) > kFlatSize;
        offset[c] = usable ? (box[c] - (c == a ? start : 0.0)) / z : 0.0;
        scale[c] = usable ? (box[3 + c] - box[c]) / z : 1.0;
      }
      setGeometryFrame(*child, scale, offset);
      start = end;
    }
    // Index and total count the planned parts, so a skipped part leaves a gap in the indices.
    child->mSplitIndex = static_cast<int32_t>(w);
    child->mSplitTotal = static_cast<int32_t>(count);
    // The successor must run below its own leaf's tracker node, so this is set before derive;
    // restoreTracker undoes it after the last child.
    if (run.mTracking && tracker)
      tracker->mCurrent = run.mTracking->mTrackerNodes[r];
    derive(*child, run.mRecords[r].mOpSeq);
  }
  run.restoreTracker();
}

} // namespace splits
