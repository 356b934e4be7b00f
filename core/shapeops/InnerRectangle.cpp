//===- core/shapeops/InnerRectangle.cpp - The largest rectangle in each face ===//
//
// Works face by face in 2D: each face is projected into a frame, its
// largest inner rectangle is searched for over a few directions, and the
// rectangle (and, when asked, the face minus the rectangle) goes back into
// 3D with the source face's normals and texture coordinates.
//
// innerRectangle searches the face with its holes for the largest
// axis-parallel rectangle in the frame of the face's dominant axis, which
// keeps rectangles of near-horizontal faces aligned with the scope; the
// height transfer puts the corners back onto the face. The deprecated
// innerRect splits the face into convex pieces first and runs the older
// chain-based search on each.
//
//===----------------------------------------------------------------------===//
#include "core/processor/Processor.h"
#include "core/processor/SRTracker.h"
#include "core/shapeops/ShapeOpRow.h"
#include "core/shapeops/ShapeOps.h"
#include "core/shapes/Shape.h"
#include "core/splits/SplitNode.h"
#include "core/tracking/GTNode.h"
#include "util/FaceHoleMap.h"
#include "util/FaceMeasures.h"
#include "util/GeometryUtils.h"
#include "util/MeshAttributeTransfer.h"
#include "util/mesh/GeometryAssetProxy.h"
#include "util/polygon/AxisRectangle2d.h"
#include "util/polygon/ConvexDecomposition.h"
#include "util/polygon/ExtremeVertexRectangle.h"
#include "util/polygon/LargestAxisRectangle.h"

#include <cfloat>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace ShapeOps {
namespace {

namespace pu = util::Polygon2DUtils;
using util::IndexList;
using util::MeshFace;
using util::Vector2;
using util::Vector3;

using MeshList = std::vector<std::unique_ptr<util::Mesh>>;
using Ring = std::vector<Vector2<double>>;

/// Values of the rule language's InnerRectangle.
enum InnerRectangleSelector : int32_t { SELECT_SHAPE = 0, SELECT_REMAINDER = 1 };

constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr double kAlmostVerticalCos = 0.0087265354983739; // cos(89.5 degrees)
constexpr double kNearChordSquared = 2.5e-5;
constexpr double kStraightRadians = 0.03490658503988659; // 2 degrees
constexpr double kSameDirectionRadians = 0.0017453292519943296; // 0.1 degree
constexpr double kMinRectangleSide = 0.005;
constexpr double kMinRemovedArea = 0.001;
constexpr double kCutTolerance = 0.005;

using Search = InnerRectangleSearch;
using Frame = InnerRectangleFrame;

/// Where the kernel puts its results: null lists are not asked for.
struct KernelOutput {
  MeshList* mRectangles = nullptr;
  bool mMergeRectangles = false;
  MeshList* mRemainders = nullptr;
  bool mMergeRemainders = false;
};

/// The dominant axis of \p n with its sign: z when |nz| beats both others,
/// else y when |ny| beats |nx|, else x.
Vector3<double> signedDominantAxis(const Vector3<double>& n) {
  const double ax = std::abs(n.x), ay = std::abs(n.y), az = std::abs(n.z);
  if (az > ax && az > ay)
    return {0, 0, n.z < 0 ? -1.0 : 1.0};
  if (ay > ax)
    return {0, n.y < 0 ? -1.0 : 1.0, 0};
  return {n.x < 0 ? -1.0 : 1.0, 0, 0};
}

/// The corners of \p face in \p frame; their z values are added to
/// \p heightSum when given.
Ring project(const util::Mesh& mesh, const MeshFace& face, const util::Matrix<double>& frame, double* heightSum) {
  Ring ring;
  ring.reserve(face.mVertexIndices.size());
  for (uint32_t v : face.mVertexIndices) {
    Vector3<double> p;
    frame.transformPoint(p, mesh.mVertexCoords[v]);
    ring.emplace_back(p.x, p.y);
    if (heightSum != nullptr)
      *heightSum += p.z;
  }
  return ring;
}

double edgeLength(const Ring& ring, size_t i) {
  const Vector2<double> d = ring[(i + 1) % ring.size()] - ring[i];
  return std::hypot(d.x, d.y);
}

/// Appends the direction of every long enough edge of \p ring, reduced to
/// [0, pi/2); a direction within 0.1 degree of a listed one (or of one 90
/// degrees from it) joins it, keeping the longer edge's angle.
void collectDirections(const Ring& ring, std::vector<std::pair<double, double>>& directions) {
  if (ring.size() < 2)
    return;
  double longest = 0;
  for (size_t i = 0; i < ring.size(); ++i)
    longest = std::max(longest, edgeLength(ring, i));
  const double minLength = std::max(1e-25, longest / 4);
  for (size_t i = 0; i < ring.size(); ++i) {
    const Vector2<double> d = ring[(i + 1) % ring.size()] - ring[i];
    const double length = edgeLength(ring, i);
    if (length < minLength)
      continue;
    double angle = std::acos(std::clamp(d.x / length, -1.0, 1.0));
    if (d.y / length > 0)
      angle = M_PI - angle;
    angle = std::fmod(angle, M_PI / 2);
    bool joined = false;
    for (auto& [listed, listedLength] : directions) {
      const double apart = std::abs(angle - listed);
      if (apart <= kSameDirectionRadians || std::abs(apart - M_PI / 2) <= kSameDirectionRadians) {
        if (length > listedLength)
          listed = angle, listedLength = length;
        joined = true;
        break;
      }
    }
    if (!joined)
      directions.emplace_back(angle, length);
  }
}

std::shared_ptr<pu::Polygon2dWithHoles> regionOf(const Ring& outer, const std::vector<Ring>& holes) {
  auto region = std::make_shared<pu::Polygon2dWithHoles>();
  region->mOuter = std::make_shared<util::Polygon2d>(outer);
  for (const Ring& hole : holes)
    region->mHoles.push_back(std::make_shared<util::Polygon2d>(hole));
  return region;
}

/// Turns \p region's rings by \p degrees into a new region.
pu::Polygon2dWithHoles turned(const pu::Polygon2dWithHoles& region, double degrees) {
  pu::Polygon2dWithHoles out;
  out.mOuter = std::make_shared<util::Polygon2d>(region.mOuter->mPoints);
  out.mOuter->rotate(degrees);
  for (const std::shared_ptr<util::Polygon2d>& hole : region.mHoles) {
    out.mHoles.push_back(std::make_shared<util::Polygon2d>(hole->mPoints));
    out.mHoles.back()->rotate(degrees);
  }
  return out;
}

/// The rectangle of the largest-rectangle search over every direction, or
/// an empty ring when none with both sides of at least 0.005 was found.
Ring searchLargestAxisRectangle(const pu::Polygon2dWithHoles& region,
                                const std::vector<std::pair<double, double>>& directions, bool alignToEdge) {
  util::AxisRectangle2d best;
  Ring emitted;
  for (const auto& [angle, length] : directions) {
    (void)length;
    const double degrees = angle * kRadiansToDegrees;
    if (!pu::findLargestAxisRectangle(turned(region, degrees), best))
      continue;
    if (best.xmax - best.xmin < kMinRectangleSide || best.ymax - best.ymin < kMinRectangleSide)
      continue;
    util::Polygon2d corners;
    best.corners(corners.mPoints);
    corners.rotate(-degrees);
    emitted = corners.mPoints;
  }
  const Ring& outer = region.mOuter->mPoints;
  if (alignToEdge && !emitted.empty() && outer.size() >= 2) {
    util::Polygon2d aligned(emitted);
    aligned.startAtEdge(outer[0], outer[1]);
    emitted = aligned.mPoints;
  }
  return emitted;
}

/// The rectangles of the older search, one per convex piece and direction.
void searchLegacy(const pu::Polygon2dWithHoles& piece, const std::vector<std::pair<double, double>>& directions,
                  std::vector<Ring>& results) {
  for (const auto& [angle, length] : directions) {
    (void)length;
    const double degrees = angle * kRadiansToDegrees;
    util::Polygon2d polygon(piece.mOuter->mPoints);
    polygon.rotate(degrees);
    util::Polygon2d result;
    {
      util::Polygon2d plain(polygon);
      util::ExtremeVertexRectangle(plain).find(result, false);
    }
    const Ring& r = result.mPoints;
    if (r.size() >= 2 && r[0].x == 0 && r[0].y == 0 && r[1].x == 0 && r[1].y == 0) {
      util::Polygon2d conditioned(polygon);
      util::ExtremeVertexRectangle(conditioned).find(result, true);
    }
    result.rotate(-degrees);
    results.push_back(result.mPoints);
  }
}

/// The rectangle the results give: the only one, or the largest.
Ring chooseRectangle(const std::vector<Ring>& results) {
  std::vector<const Ring*> usable;
  for (const Ring& r : results) {
    if (r.size() < 4)
      continue;
    // The searches answer "nothing" with corners at the origin. Testing only
    // the first corner and the second's x would also drop a real rectangle
    // whose first edge runs up the frame's y axis from the origin, which is
    // where a lot's first corner often lies in scope coordinates.
    if (r[0].x == 0 && r[0].y == 0 && r[1].x == 0 && r[1].y == 0)
      continue;
    usable.push_back(&r);
  }
  if (usable.empty())
    return {};
  if (usable.size() == 1)
    return *usable.front();
  const Ring* chosen = nullptr;
  double largest = -1;
  for (const Ring* r : usable) {
    const double area = util::Polygon2d(*r).signedArea();
    if (area > largest) {
      largest = area;
      chosen = r;
    }
  }
  return chosen != nullptr ? *chosen : Ring();
}

/// Maps \p mesh from the frame back into scope coordinates and gives it the
/// normals, uvs and heights of \p source there.
void placeLikeSource(std::unique_ptr<util::Mesh>& mesh, const util::Matrix<double>& frame,
                     const util::MeshAttributeTransfer& transfer) {
  util::Matrix<double> back;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      back.at(r, c) = frame.at(c, r);
  mesh = std::make_unique<util::Mesh>(*mesh, back);
  transfer.apply(mesh);
}

class Kernel {
public:
  Kernel(Processor& p, Search search, AlignmentMode alignment, Frame frame, const KernelOutput& out)
      : mP(p), mSearch(search), mAlignment(alignment), mFrame(frame), mOut(out) {}

  /// Answers false when a face yielded no rectangle or could not be split.
  bool run(const Shape& shape) {
    const GeometryAssetProxy& proxy = *shape.mGeometry;
    const util::Matrix<double> toScope = proxy.computeScopeTransform(shape.mScopeSize);
    bool succeeded = true;
    const size_t count = proxy.mMeshes.size();
    for (size_t i = 0; i < count; ++i) {
      if (proxy.mMeshes[i] == nullptr)
        continue;
      const util::Mesh copy(*proxy.mMeshes[i], toScope);
      const util::FaceHoleMap holes(copy.mHoles);
      for (uint32_t f = 0; f < copy.mFaces.size(); ++f)
        if (!holes.isHole(f))
          succeeded = face(copy, holes, f, i, count) && succeeded;
    }
    return succeeded;
  }

private:
  void append(MeshList* list, bool merge, std::unique_ptr<util::Mesh> mesh, size_t slot, size_t count) {
    if (list != nullptr && mesh != nullptr)
      util::Mesh::appendFaceAsMesh(*list, std::move(mesh), slot, count, merge);
  }

  bool face(const util::Mesh& mesh, const util::FaceHoleMap& holes, uint32_t f, size_t slot, size_t count) {
    const MeshFace& source = mesh.mFaces[f];
    if (source.getCornerCount() < 3) {
      mP.reportWarning(L"innerRectangle() failed (invalid Polygon - only " +
                       std::to_wstring(source.getCornerCount()) + L" vertices).");
      return true;
    }
    util::Matrix<double> frame;
    if (mFrame == Frame::kFaceNormal) {
      util::makeFrameFromNormal(frame, source.mNormal, 0);
    } else {
      const Vector3<double> axis = signedDominantAxis(source.mNormal);
      if (std::abs(source.mNormal.dot(axis)) < kAlmostVerticalCos) {
        if (mOut.mRectangles != nullptr)
          mP.reportWarning(L"innerRectangle(): Face almost vertical. No inner rectangle generated.");
        if (mOut.mRemainders != nullptr)
          append(mOut.mRemainders, mOut.mMergeRemainders, mesh.extractFaceAsMesh(holes, f, nullptr), slot, count);
        return true;
      }
      util::makeFrameFromNormal(frame, axis, 0);
    }

    double heightSum = 0;
    Ring outer = project(mesh, source, frame, &heightSum);
    const double z = heightSum / static_cast<double>(source.getCornerCount());
    std::vector<Ring> holeRings;
    if (const IndexList* list = holes.getHoles(f))
      for (uint32_t h : *list)
        holeRings.push_back(project(mesh, mesh.mFaces[h], frame, nullptr));
    simplify(outer);
    for (Ring& hole : holeRings)
      simplify(hole);

    std::vector<std::pair<double, double>> directions;
    if (mAlignment == ALIGN_EDGE) {
      collectDirections(outer, directions);
      for (const Ring& hole : holeRings)
        collectDirections(hole, directions);
    }
    if (directions.empty())
      directions.emplace_back(0.0, 0.0);

    std::vector<Ring> results;
    const std::shared_ptr<pu::Polygon2dWithHoles> region = regionOf(outer, holeRings);
    if (mSearch == Search::kLargestAxisRectangle) {
      Ring found = searchLargestAxisRectangle(*region, directions, mAlignment == ALIGN_EDGE);
      if (!found.empty())
        results.push_back(std::move(found));
    } else {
      pu::RegionList pieces;
      if (!holeRings.empty() || mesh.hasReflexCorner(source)) {
        if (!pu::decomposeConvex(region, FLT_MAX, pieces)) {
          mP.reportWarning(L"innerRectangle(): splitToConvexPolys() failed on face " + std::to_wstring(f) + L".");
          return false;
        }
      } else {
        pieces.push_back(region);
      }
      for (const std::shared_ptr<pu::Polygon2dWithHoles>& piece : pieces)
        searchLegacy(*piece, directions, results);
    }

    const Ring rectangle = chooseRectangle(results);
    std::unique_ptr<util::Mesh> extracted = mesh.extractFaceAsMesh(holes, f, nullptr);
    if (rectangle.empty()) {
      append(mOut.mRectangles, mOut.mMergeRectangles, std::move(extracted), slot, count);
      return false;
    }
    emit(*extracted, frame, rectangle, z, slot, count);
    return true;
  }

  void simplify(Ring& ring) const {
    util::Polygon2d polygon(ring);
    if (mSearch == Search::kLargestAxisRectangle)
      polygon.removeNearChordVertices(kNearChordSquared);
    else
      polygon.removeStraightVertices(kStraightRadians);
    ring = polygon.mPoints;
  }

  void emit(const util::Mesh& extracted, const util::Matrix<double>& frame, const Ring& rectangle, double z,
            size_t slot, size_t count) {
    const MeshFace& source = extracted.mFaces[0];
    std::vector<Vector3<double>> corners;
    for (const Vector2<double>& c : rectangle)
      corners.emplace_back(c.x, c.y, z);
    MeshFace face(IndexList{0, 1, 2, 3});
    face.mTagSet = source.mTagSet;
    auto rectangleMesh = std::make_unique<util::Mesh>(extracted.mName, corners, std::vector<MeshFace>{face},
                                                      extracted.findFaceGroup(0));
    rectangleMesh->mTagSets = extracted.mTagSets;
    rectangleMesh->updateFaceNormals();

    util::MeshAttributeTransfer transfer(mP.mRunCache->getOrCreateTriangulator(), extracted,
                                         mFrame == Frame::kFaceNormal ? 0 : 2, false);
    transfer.mTransferFlags = util::MeshAttributeTransfer::kTransferUVs |
                              util::MeshAttributeTransfer::kTransferNormals |
                              util::MeshAttributeTransfer::kTransferHeights;

    if (mOut.mRemainders != nullptr) {
      auto flat = std::make_unique<util::Mesh>(extracted, frame);
      for (Vector3<double>& v : flat->mVertexCoords)
        v.z = z;
      flat->updateFaceNormals();
      const double before = faceAreas(*flat);
      const std::unique_ptr<util::Mesh> prism =
          rectangleMesh->createFacePrism(0, rectangleMesh->mFaces[0].mNormal, -1, 1.0);
      flat->cutByMesh(*prism, rectangleMesh->mFaces[0].mNormal, -30, 30.0, kCutTolerance);
      if (!flat->mFaces.empty() && before - faceAreas(*flat) >= kMinRemovedArea) {
        flat->removeUnusedVertices();
        placeLikeSource(flat, frame, transfer);
        append(mOut.mRemainders, mOut.mMergeRemainders, std::move(flat), slot, count);
      }
    }
    if (mOut.mRectangles != nullptr) {
      placeLikeSource(rectangleMesh, frame, transfer);
      append(mOut.mRectangles, mOut.mMergeRectangles, std::move(rectangleMesh), slot, count);
    }
  }

  /// Outer faces minus their holes.
  static double faceAreas(const util::Mesh& mesh) {
    const util::FaceHoleMap holes(mesh.mHoles);
    double area = 0;
    for (uint32_t i = 0; i < mesh.mFaces.size(); ++i) {
      const double a = util::computeFaceArea(mesh.mVertexCoords, mesh.mFaces[i], mesh.mFaces[i].mNormal);
      area += holes.isHole(i) ? -a : a;
    }
    return area;
  }

  Processor& mP;
  Search mSearch;
  AlignmentMode mAlignment;
  Frame mFrame;
  KernelOutput mOut;
};

} // namespace

bool computeInnerRectangles(Processor& p, const Shape& shape, InnerRectangleSearch search, AlignmentMode alignment,
                            InnerRectangleFrame frame, MeshList* rectangles, bool mergeRectangles, MeshList* remainders,
                            bool mergeRemainders) {
  KernelOutput out;
  out.mRectangles = rectangles;
  out.mMergeRectangles = mergeRectangles;
  out.mRemainders = remainders;
  out.mMergeRemainders = mergeRemainders;
  return Kernel(p, search, alignment, frame, out).run(shape);
}

namespace {

const GC::CSplitNode* firstChild(const GC::CSplitNode& node, int32_t selector) {
  for (const GC::SplitNodePtr& child : node.mChildren)
    if (const auto* c = dynamic_cast<const GC::CSplitNode*>(child.get()); c != nullptr && c->mSelector == selector)
      return c;
  return nullptr;
}

bool isSingleShape(const GC::CSplitNode* child) {
  return child != nullptr && child->mCombineOperator == GC::COMBINE_COMBINE;
}

/// Hands \p meshes to \p child's successors: all in one with the
/// single-shape flag, else one successor per mesh.
void makeSuccessors(Processor& p, const GC::CSplitNode& child, MeshList& meshes, const char* name,
                    const std::shared_ptr<GTNode>& tracking) {
  if (isSingleShape(&child)) {
    MeshList kept;
    for (std::unique_ptr<util::Mesh>& mesh : meshes)
      if (mesh != nullptr)
        kept.push_back(std::move(mesh));
    if (!kept.empty())
      p.replaceShapeGeometry(child.mOpSeq, kept, name, tracking);
    return;
  }
  for (std::unique_ptr<util::Mesh>& mesh : meshes) {
    if (mesh == nullptr)
      continue;
    MeshList one;
    one.push_back(std::move(mesh));
    p.replaceShapeGeometry(child.mOpSeq, one, name, tracking);
  }
}

std::wstring ruleNameOf(const Processor& p) {
  const std::string name = p.getCurrentRuleName();
  return std::wstring(name.begin(), name.end());
}

void innerRectangle(Processor& p, int32_t alignment, const std::shared_ptr<GC::SplitNode>& node) {
  Shape& shape = *p.mShapeStack.top(true);
  const auto* root = dynamic_cast<const GC::CSplitNode*>(node.get());
  if (root == nullptr || root->mChildren.empty())
    return;
  const GC::CSplitNode* shapeChild = firstChild(*root, SELECT_SHAPE);
  const GC::CSplitNode* remainderChild = firstChild(*root, SELECT_REMAINDER);

  const std::shared_ptr<GTNode> tracking = shape.addGTNode();
  if (tracking != nullptr)
    p.reportWarning(L"innerRectangle operation not supported with geometry tracking yet, result will be simply "
                    L"appended.");
  SRTracker* tracker = p.mSRTracker.get();
  if (tracker != nullptr)
    tracker->pushNode(SRTracker::KIND_OPERATION);

  MeshList rectangles, remainders;
  const AlignmentMode mode = alignment == ALIGN_EDGE ? ALIGN_EDGE : ALIGN_SCOPE;
  if (!computeInnerRectangles(p, shape, Search::kLargestAxisRectangle, mode, Frame::kDominantAxis,
                              shapeChild != nullptr ? &rectangles : nullptr, isSingleShape(shapeChild),
                              remainderChild != nullptr ? &remainders : nullptr, isSingleShape(remainderChild)))
    p.reportWarning(L"Rule '" + ruleNameOf(p) + L"': innerRectangle failed. Face is self-intersecting or too small.");

  const std::pair<const GC::CSplitNode*, std::pair<MeshList*, const char*>> children[] = {
      {shapeChild, {&rectangles, "InnerRectangle"}}, {remainderChild, {&remainders, "Remainder"}}};
  for (const auto& [child, list] : children) {
    if (child == nullptr)
      continue;
    if (tracker != nullptr)
      tracker->pushNode(SRTracker::KIND_OPERATION);
    makeSuccessors(p, *child, *list.first, list.second, tracking);
    if (tracker != nullptr)
      tracker->popNode();
  }
  if (tracker != nullptr)
    tracker->popNode();
}

void innerRect(Processor& p) {
  Shape& shape = *p.mShapeStack.top(true);
  MeshList rectangles;
  if (!computeInnerRectangles(p, shape, Search::kLegacy, ALIGN_SCOPE, Frame::kFaceNormal, &rectangles, true, nullptr,
                              false))
    p.reportWarning(L"Rule '" + ruleNameOf(p) + L"': innerRect failed.");
  std::vector<util::Mesh*> meshes;
  for (std::unique_ptr<util::Mesh>& mesh : rectangles)
    if (mesh != nullptr)
      meshes.push_back(mesh.release());
  if (meshes.empty())
    return;
  if (shape.mGTNode != nullptr)
    p.reportWarning(L"deprecated innerRect operation not supported with geometry tracking, result will be regarded "
                    L"as new asset stopping all tracking.");
  shape.startGeometryTracking(true);
  shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("InnerRect", meshes)));
  shape.fitScopeToGeometry(false);
}

const ShapeOpRow kInnerRectangleRows[] = {
    VRD_SHAPE_OP_ROW("innerRectangle", "AlignmentMode,SplitNode",
                     innerRectangle(p, a.i(0), a.as<GC::SplitNode>(1))),
    VRD_SHAPE_OP_ROW("innerRect", "", innerRect(p)),
};

} // namespace

void installInnerRectangleRows() {
  installRowTable(kInnerRectangleRows, std::size(kInnerRectangleRows));
}

} // namespace ShapeOps
