//===- core/massing/SetbackFace.cpp - The planar kernel of the setbacks ---===//
#include "core/massing/SetbackFace.h"

#include "core/components/ComponentData.h"
#include "core/components/ComponentSelectors.h"
#include "core/components/ComponentShapes.h"
#include "core/components/SplitNodeValues.h"
#include "core/derivation/AutoTags.h"
#include "core/massing/Planar2d.h"
#include "core/massing/SetbackSideWalk.h"
#include "core/massing/SetbackTolerances.h"
#include "core/processor/Processor.h"
#include "core/shapes/Shape.h"

#include "util/FaceHoleMap.h"
#include "util/MeshFace.h"
#include "util/polygon/FaceOrder.h"

#include <boost/dynamic_bitset.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace massing {

namespace {

using util::Vector2;
using util::BoostPolygonUtils::PolygonSet;
namespace bpu = util::BoostPolygonUtils;
using Polyline = std::vector<Vector2<double>>;


[[noreturn]] void throwOffGrid() { throw std::runtime_error("Setback failed, geometry outside the integer grid!"); }
[[noreturn]] void throwBooleanFailed() { throw std::runtime_error("Setback failed, polygon operation failed!"); }


uint32_t wrap(int64_t i, size_t n) {
  // Adds the modulus once because % keeps the sign of a negative operand: for n = 4, -1 becomes 3
  // and 5 becomes 1. n must not be zero.
  const auto m = static_cast<int64_t>(n);
  return static_cast<uint32_t>(((i % m) + m) % m);
}

/// A boolean of two sets; a failure after every retry is an error here,
/// since an empty strip or remainder would pass for a real one.
PolygonSet checkedBoolean(const PolygonSet& a, const PolygonSet& b, int type) {
  bool failed = false;
  PolygonSet result = bpu::booleanOp(a, b, type, kSetbackPerturbation, &failed);
  if (failed)
    throwBooleanFailed();
  return result;
}

/// Cuts the forward side against the backward one at their first crossing.
bool clipSides(Polyline& forward, Polyline& backward) {
  for (size_t i = 0; i + 1 < forward.size(); ++i) {
    double lengthF = 0.0;
    // The directions are unit vectors, so tf and tb below are lengths along the two pieces and can
    // be compared with lengthF and lengthB. For forward (0,0)-(10,0) and backward (4,-3)-(4,5), tf
    // is 4 and tb is 3, crossing at (4,0).
    const Vector2<double> df = unitOrUp(forward[i + 1] - forward[i], &lengthF);
    for (size_t j = 0; j + 1 < backward.size(); ++j) {
      double lengthB = 0.0;
      const Vector2<double> db = unitOrUp(backward[j + 1] - backward[j], &lengthB);
      const double denominator = cross2d(df, db);
      if (std::fabs(denominator) < kSetbackDegenerate)
        continue;
      const Vector2<double> ab = backward[j] - forward[i];
      const double tf = cross2d(ab, db) / denominator;
      const double tb = cross2d(ab, df) / denominator;
      if (!(tf > -kSetbackMinDistance && tf < lengthF + kSetbackMinDistance))
        continue;
      if (!(tb > -kSetbackMinDistance && tb < lengthB + kSetbackMinDistance))
        continue;
      // The range test allows a small overshoot at both ends; clamping puts the point back on the
      // piece.
      const Vector2<double> point = forward[i] + df * std::min(std::max(tf, 0.0), lengthF);
      forward.resize(i + 1);
      forward.push_back(point);
      // The crossing is added to the forward side only. computeStrips joins the sides into one
      // ring, where a second copy would repeat the corner.
      backward.resize(j + 1);
      return true;
    }
  }
  return false;
}

util::TagQuery setbackFamily() {
  util::TagQuery query = AutoTags::getNames().mTags[kAutoTagSetback];
  // The first element becomes a wildcard, so one query also reaches tags that differ from the
  // setback tag only there.
  query[0] = util::kTagQueryAnyOne;
  return query;
}

} // namespace

SetbackFace::SetbackFace(const util::Mesh& mesh, const util::FaceHoleMap& faceHoleMap, uint64_t faceIndex,
                         int32_t firstEdge, size_t groupCount, util::Triangulator& triangulator)
    : mMesh(&mesh), mFaceIndex(faceIndex), mFirstEdge(firstEdge) {
  const auto face = static_cast<uint32_t>(faceIndex);
  std::unique_ptr<util::Mesh> extracted = mesh.extractFaceAsMesh(faceHoleMap, face, nullptr);
  // Done before the tagger and the attribute transfer receive the mesh, so tags left by an earlier
  // setback do not reach the new faces.
  extracted->deleteTags(setbackFamily(), 0);

  util::Matrix<double> rotation;
  util::Mesh::computeFaceFrame(rotation, *extracted, 0);
  std::vector<util::Vector3<double>> rotated(extracted->mVertexCoords.size());
  // Only the rotation is applied, without a translation. Its transpose is then the exact way back,
  // which mFrame stores for finish().
  for (size_t i = 0; i < rotated.size(); ++i)
    rotation.transformDirection(rotated[i], extracted->mVertexCoords[i]);

  const util::MeshFace& outer = extracted->mFaces[0];
  double zSum = 0.0;
  for (uint32_t vertex : outer.mVertexIndices) {
    mOutline.emplace_back(rotated[vertex].x, rotated[vertex].y);
    zSum += rotated[vertex].z;
  }
  // The mean z gives a slightly uneven face one plane, in which all result meshes are built.
  mHeight = outer.mVertexIndices.empty() ? 0.0 : zSum / static_cast<double>(outer.mVertexIndices.size());
  for (size_t f = 1; f < extracted->mFaces.size(); ++f) {
    std::vector<Vector2<double>> ring;
    for (uint32_t vertex : extracted->mFaces[f].mVertexIndices)
      ring.emplace_back(rotated[vertex].x, rotated[vertex].y);
    mHoleRings.push_back(std::move(ring));
  }
  mFrame = rotation.transposed();
  mFacePolygon = bpu::toPolygonSet(mOutline);
  if (!mFacePolygon)
    throwOffGrid();

  const util::IndexList* holes = faceHoleMap.getHoles(face);
  if (holes != nullptr && !holes->empty()) {
    // The prisms are made from a copy flattened to mHeight, so that they match the plane of the
    // meshes they cut. The rotated points themselves stay as they are for the tagger. mNormal is
    // set only here, and cutHoles() reads it only when there are cutters.
    std::vector<util::Vector3<double>> flat = rotated;
    for (util::Vector3<double>& p : flat)
      p.z = mHeight;
    util::Mesh flatMesh(extracted->mName, flat, extracted->mVertexNormals, extracted->mUVSets, extracted->mFaces,
                        extracted->mMaterial, extracted->mHoles);
    flatMesh.updateFaceNormals();
    mNormal = flatMesh.mFaces[0].mNormal;
    for (size_t f = 1; f < flatMesh.mFaces.size(); ++f)
      mHoleCutters.push_back(
          flatMesh.createFacePrism(static_cast<uint32_t>(f), mNormal, kSetbackPrismBottom, kSetbackPrismTop));
  }

  // Must precede the tagger, whose construction moves the extracted mesh away.
  mAttributeTransfer = std::make_unique<util::MeshAttributeTransfer>(triangulator, *extracted, 0, false);
  mTagger = std::make_unique<SetbackEdgeTagger>(std::move(extracted), rotated);
  mGroupEdges.resize(groupCount);
}

SetbackFace::~SetbackFace() = default;

void SetbackFace::selectEdges(Processor& processor, size_t group, int32_t selector, double indexValue,
                              const std::shared_ptr<ComponentData>& componentData, const GC::SplitNode* node,
                              double gapLength) {
  // Stays empty for the index selector, which the other overload handles without calling a test.
  EdgeTest test;
  if (selector == kSetbackSelectorPred) {
    test = [&](uint32_t edge) {
      // Edge numbers here are local to the face, while the component data lists the edges of the
      // whole shape. With mFirstEdge 8, edge 2 is entry 10.
      const FaceEdgeRef& ref = componentData->mEdges[static_cast<size_t>(mFirstEdge) + edge];
      // top(true) notes the dependency on shape state, as every shape
      // access of a rule does.
      Shape* current = processor.mShapeStack.top(true);
      // The predicate is evaluated with the edge's own shape on top of the stack. That shape has
      // to come off on every way out, also when the evaluation throws, or the rule would go on
      // with the wrong shape.
      processor.mShapeStack.push(createSetbackEdgeShape(ref, *current));
      bool passes = false;
      try {
        passes = node != nullptr &&
                 evaluatePredicate(*node, processor, componentData, mFirstEdge + static_cast<int32_t>(edge));
      } catch (...) {
        processor.mShapeStack.pop();
        throw;
      }
      processor.mShapeStack.pop();
      return passes;
    };
  } else if (selector != kSetbackSelectorIdx) {
    test = [&](uint32_t edge) {
      return selectComponents(processor, componentData->mEdges[static_cast<size_t>(mFirstEdge) + edge], selector);
    };
  }
  selectEdges(group, selector, indexValue, gapLength, test);
}

void SetbackFace::selectEdges(size_t group, int32_t selector, double indexValue, double gapLength,
                              const EdgeTest& test) {
  const size_t c = mOutline.size();
  GroupEdges& list = mGroupEdges.at(group);
  list.clear();
  if (c == 0)
    return;
  // An edge belongs to at most one group, and the group selected first keeps it. This group's own
  // list was emptied above, so selecting it again is not blocked by its former edges.
  std::vector<bool> taken(c, false);
  for (const GroupEdges& other : mGroupEdges)
    for (uint32_t edge : other)
      if (edge < c)
        taken[edge] = true;

  if (selector == kSetbackSelectorIdx) {
    // Under the default rounding mode halves go to the even number, so 2.5 selects edge 2.
    // Negative values count from the end: -1 on four edges is edge 3.
    const double nearest = std::nearbyint(indexValue);
    // The bound also keeps the cast to int64_t within range, and the finite check stops NaN and
    // infinity.
    if (!std::isfinite(nearest) || std::fabs(nearest) > 9.0e15)
      return; // no edge is nearest to a value beyond every index
    const auto edge = wrap(static_cast<int64_t>(nearest), c);
    if (!taken[edge])
      list.push_back(edge);
    return;
  }
  for (uint32_t edge = 0; edge < c; ++edge)
    if (!taken[edge] && test && test(edge))
      list.push_back(edge);

  // A negative gap length turns gap filling off. With no edge or every edge selected there is no
  // gap to fill.
  if (gapLength < 0.0 || list.empty() || list.size() >= c)
    return;
  // Gaps are taken from a copy, since the list grows while they are filled.
  const GroupEdges selected = list;
  const util::Mesh& source = mTagger->sourceMesh();
  const util::MeshFace& outer = source.mFaces[0];
  for (size_t i = 0; i < selected.size(); ++i) {
    const uint32_t from = selected[i];
    // Wraps from the last selected edge to the first. With edges 0 and 3 of six selected, the gaps
    // are 1-2 and 4-5; a single selected edge has all the others as its gap.
    const uint32_t to = selected[(i + 1) % selected.size()];
    double sum = 0.0;
    bool tooLong = false;
    for (uint32_t e = (from + 1) % c; e != to; e = (e + 1) % c) {
      const util::Vector3<double> d = source.mVertexCoords[outer.mVertexIndices[(e + 1) % c]] -
                                      source.mVertexCoords[outer.mVertexIndices[e]];
      sum += d.length();
      // A gap exactly as long as the limit is still filled. Edges of other groups count towards
      // the length, but are not added below.
      if (sum > gapLength) {
        tooLong = true;
        break;
      }
    }
    if (tooLong)
      continue;
    for (uint32_t e = (from + 1) % c; e != to; e = (e + 1) % c)
      if (!taken[e] && std::find(list.begin(), list.end(), e) == list.end())
        list.push_back(e);
  }
  // Filled edges were appended at the end; sorting restores the ascending order the selection loop
  // gives.
  std::sort(list.begin(), list.end());
}

void SetbackFace::computeDistances(const SetbackParams& params, double growth) {
  // Starts afresh, so the distances can be computed again with another growth. computeStrips()
  // works on the entries made here and has to follow.
  mEdgeStrips.clear();
  for (const GroupEdges& list : mGroupEdges) {
    for (uint32_t b : list) {
      // The distance lists cover the edges of the whole shape; an edge outside the list gets the
      // default distance.
      const int64_t g = static_cast<int64_t>(mFirstEdge) + b;
      const bool inside = g >= 0 && static_cast<uint64_t>(g) < params.mDistances.size();
      double d = inside ? params.mDistances[static_cast<size_t>(g)] : params.mDefaultDistance;
      if (d < 0.0)
        d = 0.0;
      if (growth > 0.0) {
        const bool hasMax = g >= 0 && static_cast<uint64_t>(g) < params.mMaxDistances.size();
        const double e = hasMax ? params.mMaxDistances[static_cast<size_t>(g)] : std::numeric_limits<double>::max();
        // Grows the distance towards its maximum by at most growth, and never shrinks it. For d =
        // 2 and growth 3, a maximum of 10 gives 5, a maximum of 4 gives 4, and a maximum of 1
        // leaves 2.
        d = std::min(std::max(d, e), d + growth);
      }
      // Smaller distances make no entry, so such an edge has no strip and its neighbours see it as
      // not set back.
      if (d >= kSetbackMinDistance)
        mEdgeStrips[b].mDistance = d;
    }
  }
}

void SetbackFace::computeStrips(bool mitreSameGroup) {
  const size_t n = mOutline.size();
  std::vector<int64_t> groupOf;
  if (mitreSameGroup) {
    groupOf.assign(n, -1);
    for (size_t group = 0; group < mGroupEdges.size(); ++group)
      for (uint32_t edge : mGroupEdges[group])
        if (edge < n)
          groupOf[edge] = static_cast<int64_t>(group);
  }
  mCornerPoints.clear();
  mTagger->mBackSegments.clear();
  const SetbackSideWalk::StripDistance distanceOf = [this](uint32_t edge) {
    const auto found = mEdgeStrips.find(edge);
    // Negative marks an edge without a strip; real entries are at least kSetbackMinDistance.
    return found == mEdgeStrips.end() ? -1.0 : found->second.mDistance;
  };
  for (auto& [b, record] : mEdgeStrips) {
    const double x = record.mDistance;
    SetbackSideWalk forward(mOutline, b, x, true);
    SetbackSideWalk backward(mOutline, b, x, false);
    forward.classify(mitreSameGroup ? &groupOf : nullptr);
    backward.classify(mitreSameGroup ? &groupOf : nullptr);
    forward.walk(distanceOf);
    backward.walk(distanceOf);
    Polyline& f = forward.mPoints;
    Polyline& k = backward.mPoints;
    // Where the two sides cross before reaching full depth, the strip ends in a point instead of
    // overlapping itself.
    const bool met = clipSides(f, k);
    if (!met && backward.mStraightCorner)
      mCornerPoints.push_back(k.back());
    if (f.size() >= 2 && k.size() >= 2)
      mTagger->mBackSegments[b] = {f.back(), k.back()};
    std::vector<Vector2<double>> ring = f;
    // Out along the forward side and back along the reversed backward side: f0, f1 and k0, k1
    // become the ring f0, f1, k1, k0.
    ring.insert(ring.end(), k.rbegin(), k.rend());
    std::unique_ptr<PolygonSet> set = bpu::toPolygonSet(ring);
    if (!set)
      throwOffGrid();
    // Cuts off what reaches beyond the outline. Strips of different edges may still overlap here;
    // groupMesh() settles who gets the shared part.
    PolygonSet strip = checkedBoolean(*set, *mFacePolygon, bpu::kIntersection);
    record.mStrip = strip.empty() ? nullptr : std::make_unique<PolygonSet>(std::move(strip));
  }
  PolygonSet remainder = *mFacePolygon;
  for (const auto& [b, record] : mEdgeStrips)
    if (record.mStrip)
      remainder = checkedBoolean(remainder, *record.mStrip, bpu::kDifference);
  mRemainder = remainder.empty() ? nullptr : std::make_unique<PolygonSet>(std::move(remainder));
  // Kept apart from mEdgeStrips because groupMesh() erases the entries it uses, while
  // activeEdges() still has to know which edges were set back.
  mStripDistances.assign(n, 0.0);
  for (const auto& [b, record] : mEdgeStrips)
    if (b < n)
      mStripDistances[b] = record.mDistance;
}

double SetbackFace::remainderArea() const {
  if (!mRemainder)
    return 0.0;
  // Without holes the area comes straight from the polygon set, scaled from grid to shape units.
  // Holes exist only as cutting prisms, so with them the mesh has to be built and cut first.
  if (mHoleCutters.empty())
    return util::polygonSetArea(*mRemainder) * bpu::kGridAreaToUnits;
  std::unique_ptr<util::Mesh> mesh = polygonSetToMesh(*mRemainder);
  if (!mesh)
    return 0.0;
  cutHoles(*mesh);
  return mesh->isEmpty() ? 0.0 : mesh->getArea();
}

std::unique_ptr<util::Mesh> SetbackFace::polygonSetToMesh(const PolygonSet& set) const {
  if (set.empty())
    return nullptr;
  const util::Material* material = &mMesh->mMaterial;
  if (!mMesh->mMaterials.empty()) {
    for (size_t k = 0; k < mMesh->mMaterials.size() && k < mMesh->mMaterialStarts.size(); ++k)
      if (mMesh->mMaterialStarts[k] <= mFaceIndex)
        material = &mMesh->mMaterials[k];
  }
  std::unique_ptr<util::Mesh> mesh = bpu::toMesh(mMesh->mName, *material, set, mHeight);
  if (!mesh)
    return nullptr;
  // All faces go into one group, so the pieces a region was divided into can merge again.
  std::vector<util::IndexList> all(1);
  for (uint32_t f = 0; f < mesh->mFaces.size(); ++f)
    all[0].push_back(f);
  mesh->joinFacesAtOverlappingEdges(all, kSetbackJoinLength, kSetbackJoinAngle);
  mesh->removeDegenerateCorners(kSetbackDegenerateCornerDegrees);

  // Outline corners and the inner ends of straight corners keep their
  // vertex through the clean-up, so strips still meet the outline there.
  boost::dynamic_bitset<uint32_t> unprotected(mesh->mVertexCoords.size());
  unprotected.set();
  auto protectNearest = [&](const Vector2<double>& p) {
    // Each point protects at most one vertex, the nearest one within the limit. Vertices already
    // protected are passed over, so two close points keep two vertices.
    double best = kSetbackProtectSquared;
    size_t bestVertex = unprotected.size();
    for (size_t v = 0; v < mesh->mVertexCoords.size(); ++v) {
      if (!unprotected.test(v))
        continue;
      const double dx = mesh->mVertexCoords[v].x - p.x;
      const double dy = mesh->mVertexCoords[v].y - p.y;
      const double d = dx * dx + dy * dy;
      if (d < best) {
        best = d;
        bestVertex = v;
      }
    }
    if (bestVertex < unprotected.size())
      unprotected.reset(bestVertex);
  };
  for (const Vector2<double>& p : mOutline)
    protectNearest(p);
  for (const Vector2<double>& p : mCornerPoints)
    protectNearest(p);
  // A set bit allows removal. The bits go by vertex index, which is why they are laid out only
  // after the joining and corner clean-up above.
  mesh->removeShortEdges(kSetbackShortEdge, &unprotected, 0.0);
  mesh->removeCollinearVertices(kSetbackCollinearDegrees, false, &unprotected, false, true);
  if (mesh->isEmpty())
    return nullptr;
  return mesh;
}

void SetbackFace::cutHoles(util::Mesh& mesh) const {
  for (const std::unique_ptr<util::Mesh>& cutter : mHoleCutters) {
    if (mesh.isEmpty())
      return;
    mesh.cutByMesh(*cutter, mNormal, kSetbackCutStart, kSetbackCutEnd, kSetbackCutTolerance);
  }
}

// Builds the strips of one group, or of all groups for a negative number, and uses them up: their
// entries are erased and their area is taken from the strips that are left. The order of the calls
// therefore decides which group gets an overlap.
std::unique_ptr<util::Mesh> SetbackFace::groupMesh(int64_t group, const util::Mesh* remainderPolygonMesh) {
  if (mEdgeStrips.empty())
    return nullptr;
  util::IndexList edges;
  if (group >= 0) {
    for (uint32_t e : mGroupEdges.at(static_cast<size_t>(group)))
      edges.push_back(e);
  } else {
    for (const GroupEdges& list : mGroupEdges)
      for (uint32_t e : list)
        edges.push_back(e);
  }
  if (edges.empty())
    return nullptr;

  // Applies only while every outline edge still has its strip, so not after an earlier call has
  // used one up.
  const bool wholeRing =
      edges.size() == mOutline.size() &&
      std::all_of(edges.begin(), edges.end(), [&](uint32_t e) { return mEdgeStrips.count(e) != 0; }) &&
      remainderPolygonMesh != nullptr;
  if (wholeRing) {
    // One face: the outline with the remainder's faces as its holes.
    std::vector<util::Vector3<double>> coords;
    util::MeshFace outer;
    for (const Vector2<double>& p : mOutline) {
      outer.mVertexIndices.push_back(static_cast<uint32_t>(coords.size()));
      coords.emplace_back(p.x, p.y, mHeight);
    }
    std::vector<util::MeshFace> faces{outer};
    util::IndexList holes{0};
    for (const util::MeshFace& f : remainderPolygonMesh->mFaces) {
      if (remainderPolygonMesh->isListedHole(static_cast<uint32_t>(&f - remainderPolygonMesh->mFaces.data())))
        continue;
      util::MeshFace hole;
      // Reversed, because a hole has to run against the direction of the outline around it.
      for (auto it = f.mVertexIndices.rbegin(); it != f.mVertexIndices.rend(); ++it) {
        hole.mVertexIndices.push_back(static_cast<uint32_t>(coords.size()));
        coords.push_back(remainderPolygonMesh->mVertexCoords[*it]);
      }
      holes.push_back(static_cast<uint32_t>(faces.size()));
      faces.push_back(std::move(hole));
    }
    holes.push_back(util::kNoIndex);
    // The list reads face 0, its holes, then the end mark. Two entries mean that no hole was
    // added, and the list is dropped.
    if (holes.size() == 2)
      holes.clear();
    util::Mesh mesh(mMesh->mName, coords, faces, holes);
    mesh.setMaterial(remainderPolygonMesh->mMaterial);
    mesh.updateFaceNormals();
    // All strips are used up by this one face, so a later call finds none and returns null.
    mEdgeStrips.clear();
    cutHoles(mesh);
    if (mesh.isEmpty())
      return nullptr;
    return util::Polygon2DUtils::orderFacesAlongPolygon(mesh, mOutline, &edges, mHoleRings);
  }

  PolygonSet united;
  util::IndexList remembered;
  for (uint32_t e : edges) {
    const auto found = mEdgeStrips.find(e);
    if (found == mEdgeStrips.end())
      continue;
    if (found->second.mStrip)
      united = checkedBoolean(united, *found->second.mStrip, bpu::kUnion);
    // Erased before the loop below, so that loop sees only the strips of other edges.
    mEdgeStrips.erase(found);
    remembered.push_back(e);
  }
  for (auto& [b, record] : mEdgeStrips) {
    if (!record.mStrip)
      continue;
    // Takes the united area out of the remaining strips, so no two results cover the same ground.
    // A strip with nothing left becomes null but keeps its entry.
    PolygonSet rest = checkedBoolean(*record.mStrip, united, bpu::kDifference);
    record.mStrip = rest.empty() ? nullptr : std::make_unique<PolygonSet>(std::move(rest));
  }
  std::unique_ptr<util::Mesh> mesh = polygonSetToMesh(united);
  if (!mesh)
    return nullptr;
  cutHoles(*mesh);
  if (mesh->isEmpty())
    return nullptr;
  return util::Polygon2DUtils::orderFacesAlongPolygon(*mesh, mOutline, &remembered, mHoleRings);
}

std::unique_ptr<util::Mesh> SetbackFace::remainderMesh(const util::Mesh* remainderPolygonMesh) const {
  if (remainderPolygonMesh == nullptr)
    return nullptr;
  // Cuts a copy, since the caller's polygon mesh is const and stays whole for other uses, such as
  // the ring case of groupMesh().
  util::Mesh mesh(*remainderPolygonMesh);
  cutHoles(mesh);
  if (mesh.isEmpty())
    return nullptr;
  return util::Polygon2DUtils::orderFacesAlongPolygon(mesh, mOutline, nullptr, mHoleRings);
}

ActiveEdges SetbackFace::activeEdges(int64_t group) const {
  ActiveEdges active;
  auto add = [&](const GroupEdges& list) {
    for (uint32_t e : list)
      if (e < mStripDistances.size() && mStripDistances[e] > kSetbackMinDistance)
        active.insert(e);
  };
  if (group >= 0) {
    add(mGroupEdges.at(static_cast<size_t>(group)));
  } else {
    for (const GroupEdges& list : mGroupEdges)
      add(list);
  }
  return active;
}

void SetbackFace::finish(std::unique_ptr<util::Mesh>& mesh, const ActiveEdges& activeEdges, bool isRemainder) const {
  if (!mesh)
    return;
  // The order matters: the tagger compares vertices with rings in the face frame, so it runs
  // before the transform. The attribute transfer was built from the mesh in the shape's
  // coordinates, so it runs after.
  mTagger->tag(mesh, activeEdges, isRemainder);
  mesh->transform(mFrame);
  mAttributeTransfer->apply(mesh);
}

} // namespace massing
