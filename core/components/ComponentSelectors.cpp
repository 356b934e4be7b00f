//===- core/components/ComponentSelectors.cpp - Orientation and tag tests -===//
#include "core/components/ComponentSelectors.h"

#include "core/components/Component.h"
#include "core/components/ComponentSource.h"
#include "core/derivation/DerivationContext.h"
#include "core/processor/Processor.h"
#include "core/shapes/Shape.h"
#include "util/GeometryUtils.h"
#include "util/MeshEdges.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace selectors {

// Decides whether a component or a face edge satisfies an orientation, street, uv or tag selector.
// Orientation comes down to two tests on a direction: which axis dominates it, and in which band
// of slope its y component falls. A component brings stored normals and flags, while a face edge
// has its direction computed from its corners and carried into the object or world frame only when
// the selector needs that. Street selectors first ask the initial shape's selectors for the
// running style and fall back to plain direction tests. Tag tests start at the record's own set
// and widen to edges, vertices and hole faces as the subcomponent selector allows.
const AngleLimits& angleLimits() {
  static const AngleLimits limits = [] {
    // The limits are about 0.981, 0.195, -0.195 and -0.981. They are cosines against the y axis,
    // so they stand for angles only when the tested vector has unit length. The static is
    // initialized once, on the first call.
    const double degree = std::acos(-1.0) / 180.0;
    return AngleLimits{std::cos(11.25 * degree), std::cos(78.75 * degree), std::cos(101.25 * degree),
                       std::cos(168.75 * degree)};
  }();
  return limits;
}

bool dominant(const util::Vector3<double>& v, int axis, int sign) {
  const double a = v[static_cast<size_t>(axis)];
  // The negated comparison also rejects zero and NaN on the axis itself.
  if (!(sign * a > 0.0))
    return false;
  // The small margin lets ties pass despite rounding, so more than one axis can dominate: (0.7, 0,
  // 0.7) passes for both positive x and positive z.
  const double reach = std::fabs(a) + 1e-14;
  // Written so that a NaN in another component fails the test.
  return reach >= std::fabs(v[static_cast<size_t>((axis + 1) % 3)]) &&
         reach >= std::fabs(v[static_cast<size_t>((axis + 2) % 3)]);
}

namespace {

bool hasNaN(const util::Vector3<double>& v) { return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z); }

} // namespace

bool verticalBand(const util::Vector3<double>& v) {
  // The band looks at y alone, so a NaN in x or z would go unnoticed without this test.
  if (hasNaN(v))
    return false;
  const double y = std::fabs(v.y);
  // A normal with y near 0 belongs to a steep surface: 0.1 and -0.1 pass, 0.3 does not.
  return angleLimits().c101 < y && y <= angleLimits().c78;
}

bool horizontalBand(const util::Vector3<double>& v) { return !hasNaN(v) && std::fabs(v.y) > angleLimits().c11; }

// Takes upward slopes: y = 0.707 lies between 0.195 and 0.981 and passes. nutantBand is the
// downward counterpart and takes y = -0.707.
bool aslantBand(const util::Vector3<double>& v) { return !hasNaN(v) && angleLimits().c78 < v.y && v.y <= angleLimits().c11; }

bool nutantBand(const util::Vector3<double>& v) { return !hasNaN(v) && angleLimits().c168 < v.y && v.y <= angleLimits().c101; }

// Accepts whatever is not nearly level, so it overlaps the vertical, aslant and nutant bands.
bool sideBand(const util::Vector3<double>& v) {
  if (hasNaN(v))
    return false;
  const double y = std::fabs(v.y);
  return angleLimits().c168 <= y && y <= angleLimits().c11;
}

namespace {

/// The style of the running rule: its compiled name up to the first '$'.
std::wstring runningStyle(const Processor& processor) {
  // The method of the innermost frame comes first; the rule of the predecessor shape serves when
  // no frame supplies one.
  const SRB::Method* method = nullptr;
  if (!processor.mFrameStack.empty())
    method = processor.mFrameStack.back()->mMethod;
  if (method == nullptr && processor.mPredecessorShape != nullptr)
    method = processor.mPredecessorShape->mRule;
  if (method == nullptr)
    return std::wstring();
  // Without a '$', find returns npos and substr keeps the whole name.
  return method->mName.substr(0, method->mName.find(L'$'));
}

} // namespace

const InitialShapeSelectors* initialShapeSelectors(Processor& processor) {
  const std::wstring style = runningStyle(processor);
  // The style's compiled width function, run on the asking processor with
  // the rule-set object and the edge index; the operand stack is left as
  // it was found.
  const StreetWidthFunction width = [&processor, &style](uint32_t edge) {
    DerivationContext& context = *processor.mDerivationContext;
    const SRB::Method* method = context.mRuleClass->findMethod(style + L"$streetWidth(D)D");
    // The rule-set object goes below the argument on the operand stack, so it must be pushed
    // first.
    if (context.mRuleSet)
      processor.mOperandStack.pushObject(StackObject(context.mRuleSet));
    // The signature (D)D takes and returns a double, hence the conversion of the edge index and
    // popDouble below.
    processor.mOperandStack.pushDouble(static_cast<double>(edge));
    processor.callMethod(*method);
    processor.interpret();
    return processor.mOperandStack.popDouble();
  };
  return processor.mDerivationContext->getInitialShapeSelectors(style, width);
}

bool streetTest(Processor& processor, int32_t kind, const util::Vector3<double>& d, bool faceEdge) {
  // When the initial shape has selectors they alone decide, and faceEdge plays no part. The switch
  // below is the fallback on direction, where kind 1 never matches and kind 2 matches components
  // but not face edges.
  if (const InitialShapeSelectors* street = initialShapeSelectors(processor))
    return street->matches(kind, d);
  switch (kind) {
  case 1:
    return false;
  case 2:
    return !faceEdge && sideBand(d);
  case 3:
    return dominant(d, 2, 1);
  case 4:
    return dominant(d, 2, -1);
  case 5:
    return dominant(d, 0, -1);
  case 6:
    return dominant(d, 0, 1);
  case 7:
    return sideBand(d);
  default:
    return false;
  }
}

} // namespace selectors

using namespace selectors;

namespace {

// The noreturn attribute lets callers end a branch with this call and no return value.
[[noreturn]] void throwUnknownSelector(const Processor& processor, int32_t value) {
  throw std::runtime_error("Rule '" + processor.getCurrentRuleName() + "' : unknown component selector " +
                           std::to_string(value) + ".");
}

/// dominant, the sign flipped along an axis whose scope size is negative.
bool mirroredDominant(const Shape& shape, const util::Vector3<double>& v, int axis, int sign) {
  // With a scope size of -4 along x, a request for positive x accepts the vector (-1, 0, 0). A
  // size of zero does not flip.
  return dominant(v, axis, shape.mScopeSize[static_cast<size_t>(axis)] < 0.0 ? -sign : sign);
}

/// The five band tests in the order of the enumerations: vertical,
/// horizontal, aslant, nutant, side.
bool band(int which, const util::Vector3<double>& v) {
  // Callers subtract the first selector of their group: 9 - 7, 27 - 25 and 38 - 36 all give 2, the
  // aslant test.
  switch (which) {
  case 0:
    return verticalBand(v);
  case 1:
    return horizontalBand(v);
  case 2:
    return aslantBand(v);
  case 3:
    return nutantBand(v);
  default:
    return sideBand(v);
  }
}

bool satisfies(const util::TagSetTable& table, uint32_t set, const util::TagQuery& query) {
  // An index may be kNoIndex or beyond the table, so both are ruled out before the table is asked.
  return set != util::kNoIndex && set < table.size() && table.matches(set, query);
}

bool anySet(const util::TagSetTable& table, const TagEntry& entry, const util::TagQuery& query) {
  for (uint32_t set : entry.mSets)
    if (satisfies(table, set, query))
      return true;
  return false;
}

// anySet leaves out mOwn, so callers choose between the two according to whether an element's own
// set should count.
bool ownOrAny(const util::TagSetTable& table, const TagEntry& entry, const util::TagQuery& query) {
  return satisfies(table, entry.mOwn, query) || anySet(table, entry, query);
}

/// The edges (sub e) or vertices (sub v) of one face record.
bool faceElementsTagged(ComponentSource& source, const util::MeshFace& face, const util::TagQuery& query,
                        int32_t sub) {
  const util::TagSetTable& table = source.mMesh->mTagSets;
  const uint32_t n = face.getCornerCount();
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t a = face.mVertexIndices[i];
    if (sub == SUBCOMPONENT_EDGES) {
      // The last edge wraps round to the first corner: with 4 corners, i = 3 pairs corner 3 with
      // corner (3 + 1) % 4 = 0.
      if (ownOrAny(table, source.getEdgeTags().find(util::edgeKey(a, face.mVertexIndices[(i + 1) % n])), query))
        return true;
    } else if (ownOrAny(table, source.getVertexTags().find(a), query)) {
      return true;
    }
  }
  return false;
}

// A missing normal becomes the zero vector, which no axis dominates. Its y of 0 still falls in the
// vertical and side bands.
util::Vector3<double> orZero(const std::unique_ptr<util::Vector3<double>>& v) {
  return v ? *v : util::Vector3<double>(0.0, 0.0, 0.0);
}

} // namespace

// Selectors 1 to 11 test the record's own normal, 13 to 18 the flags, 19 to 29 the object normal
// and 30 to 40 the world normal. Only tests 1 to 6 allow for a mirrored scope.
bool SingleComponent::matches(Processor& processor, int32_t comp) {
  if (comp == COMP_ALL)
    return true;
  const Shape& shape = *processor.mShapeStack.top(true);
  const util::Vector3<double>& n = getFace().mNormal;
  const util::Vector3<double> o = orZero(mObjectNormal);
  const util::Vector3<double> w = orZero(mWorldNormal);
  switch (comp) {
  case 1:
    return mirroredDominant(shape, n, 2, 1);
  case 2:
    return mirroredDominant(shape, n, 2, -1);
  case 3:
    return mirroredDominant(shape, n, 0, -1);
  case 4:
    return mirroredDominant(shape, n, 0, 1);
  case 5:
    return mirroredDominant(shape, n, 1, 1);
  case 6:
    return mirroredDominant(shape, n, 1, -1);
  case 7:
  case 8:
  case 9:
  case 10:
  case 11:
    return band(comp - 7, n);
  case 13:
    return (mFlags & COMPONENT_BORDER) != 0;
  case 14:
    return (mFlags & COMPONENT_INSIDE) != 0;
  case 15:
    return (mFlags & COMPONENT_EAVE) != 0;
  case 16:
    return (mFlags & COMPONENT_HIP) != 0;
  case 17:
    return (mFlags & COMPONENT_VALLEY) != 0;
  case 18:
    return (mFlags & COMPONENT_RIDGE) != 0;
  case 19:
    return dominant(o, 2, 1);
  case 20:
    return dominant(o, 2, -1);
  case 21:
    return dominant(o, 0, -1);
  case 22:
    return dominant(o, 0, 1);
  case 23:
    return dominant(o, 1, 1);
  case 24:
    return dominant(o, 1, -1);
  case 25:
  case 26:
  case 27:
  case 28:
  case 29:
    return band(comp - 25, o);
  case 30:
    return dominant(w, 2, -1);
  case 31:
    return dominant(w, 2, 1);
  case 32:
    return dominant(w, 0, 1);
  case 33:
    return dominant(w, 0, -1);
  case 34:
    return dominant(w, 1, 1);
  case 35:
    return dominant(w, 1, -1);
  case 36:
  case 37:
  case 38:
  case 39:
  case 40:
    return band(comp - 36, w);
  default:
    // Subtracting 40 gives the kind streetTest expects, so 43 becomes kind 3, dominance along
    // positive z.
    if (comp >= COMP_STREET_FIRST && comp <= COMP_STREET_LAST)
      return streetTest(processor, comp - 40, o, false);
    throwUnknownSelector(processor, comp);
  }
}

bool SingleComponent::isTagged(Processor&, const util::TagQuery& query, int32_t sub) {
  const util::TagSetTable& table = mSource->mMesh->mTagSets;
  if (table.empty())
    return false;
  const util::MeshFace& face = getFace();
  if (satisfies(table, face.mTagSet, query))
    return true;
  // The corner count tells the kind of record: 1 is a point, 2 a line, 3 or more a face. Each kind
  // has its own elements to search once the record's own set has failed.
  const uint32_t corners = face.getCornerCount();
  if (corners == 1)
    return anySet(table, mSource->getVertexTags().find(face.mVertexIndices[0]), query);
  if (corners == 2) {
    if (anySet(table, mSource->getEdgeTags().find(util::edgeKey(face.mVertexIndices[0], face.mVertexIndices[1])),
               query))
      return true;
    // A line has no edges beyond itself, so only the vertex selector widens the search.
    if (sub != SUBCOMPONENT_VERTICES)
      return false;
    return ownOrAny(table, mSource->getVertexTags().find(face.mVertexIndices[0]), query) ||
           ownOrAny(table, mSource->getVertexTags().find(face.mVertexIndices[1]), query);
  }
  if (corners < 3 || (sub != SUBCOMPONENT_EDGES && sub != SUBCOMPONENT_VERTICES))
    return false;
  if (faceElementsTagged(*mSource, face, query, sub))
    return true;
  // Hole faces belong to a face record of the mesh, not to an own record.
  const util::Mesh& mesh = *mSource->mMesh;
  if (mIndex == util::kNoIndex || !mesh.mPoints.empty() || !mesh.mLines.empty())
    return false;
  // The edges or vertices of hole faces count as those of the outer face, so a tag on the rim of a
  // hole also matches.
  if (const util::IndexList* holes = mSource->getHoleMap().getHoles(mIndex))
    for (uint32_t hole : *holes)
      if (faceElementsTagged(*mSource, mesh.mFaces[hole], query, sub))
        return true;
  return false;
}

bool FaceEdgeRef::isTagged(Processor&, const util::TagQuery& query, int32_t sub) const {
  const util::Mesh& mesh = *mSource->mMesh;
  const util::TagSetTable& table = mesh.mTagSets;
  if (table.empty())
    return false;
  const util::MeshFace& face = mesh.mFaces[mFace];
  const uint32_t n = face.getCornerCount();
  // The layer holds a set for this corner of this face, and its presence must be checked before it
  // is read. The edge tags looked up afterwards are found by the two end vertices instead.
  if (face.hasIndexLayer10() &&
      satisfies(table, face.mIndexLayers.at(util::FaceIndexLayers::kEdgeTagLayer, mCorner), query))
    return true;
  const uint32_t a = face.mVertexIndices[mCorner];
  const uint32_t b = face.mVertexIndices[(mCorner + 1) % n];
  if (anySet(table, mSource->getEdgeTags().find(util::edgeKey(a, b)), query))
    return true;
  if (sub != SUBCOMPONENT_VERTICES)
    return false;
  return ownOrAny(table, mSource->getVertexTags().find(a), query) ||
         ownOrAny(table, mSource->getVertexTags().find(b), query);
}

namespace {

/// The (du, dv) normal of the edge in uv set k, or (0, 1, 0) when too short.
util::Vector3<double> uvEdgeNormal(const util::Mesh& mesh, const util::MeshFace& face, uint32_t k, uint32_t c0,
                                   uint32_t c1) {
  const util::Vector2<double>& p = mesh.mUVSets[k][face.mIndexLayers.at(k, c0)];
  const util::Vector2<double>& q = mesh.mUVSets[k][face.mIndexLayers.at(k, c1)];
  // Turns the uv edge by a quarter to the right. An edge from (0, 0) to (1, 0) gives (0, -1),
  // which points out of a face that runs counterclockwise in uv space.
  util::Vector3<double> u(q.y - p.y, -(q.x - p.x), 0.0);
  return u.length() > util::kDegenerateLength ? u * (1.0 / u.length()) : util::Vector3<double>(0.0, 1.0, 0.0);
}

const ComponentUVRange& uvRange(ComponentSource& source, uint32_t k) {
  // The source caches the range of one uv set at a time. Asking for another set replaces it and
  // ends the life of the reference returned earlier.
  if (!source.mUVRange || source.mUVRange->mUVSet != k) {
    auto range = std::make_unique<ComponentUVRange>();
    range->mUVSet = k;
    // A limit still infinite after the calls below cannot match, since no finite coordinate lies
    // within 0.001 of it.
    range->mUMin = range->mVMin = std::numeric_limits<double>::infinity();
    range->mUMax = range->mVMax = -std::numeric_limits<double>::infinity();
    source.mMesh->getUVRange(k, 0, range->mUMin, range->mUMax);
    source.mMesh->getUVRange(k, 1, range->mVMin, range->mVMax);
    source.mUVRange = std::move(range);
  }
  return *source.mUVRange;
}

bool uvTest(Processor& processor, const FaceEdgeRef& edge, int32_t setback) {
  const util::Mesh& mesh = *edge.mSource->mMesh;
  const util::MeshFace& face = mesh.mFaces[edge.mFace];
  const uint64_t k = edge.mUVSet;
  // The set number is checked in 64 bits before it is narrowed, so a large value cannot wrap into
  // a valid one. The face must have the layer and the mesh the set, as both are indexed below.
  if (k >= util::FaceIndexLayers::kUVLayerCount || !face.mIndexLayers.hasLayer(static_cast<uint32_t>(k)) ||
      k >= mesh.mUVSets.size()) {
    processor.reportWarning(L"UV selector used but no uvs available. Ignoring selector.");
    return false;
  }
  const uint32_t set = static_cast<uint32_t>(k);
  const uint32_t c0 = edge.mCorner;
  const uint32_t c1 = (edge.mCorner + 1) % face.getCornerCount();
  switch (setback) {
  case 31:
    return dominant(uvEdgeNormal(mesh, face, set, c0, c1), 0, -1);
  case 32:
    return dominant(uvEdgeNormal(mesh, face, set, c0, c1), 0, 1);
  case 33:
    return dominant(uvEdgeNormal(mesh, face, set, c0, c1), 1, -1);
  case 34:
    return dominant(uvEdgeNormal(mesh, face, set, c0, c1), 1, 1);
  default:
    break;
  }
  // Selectors 35 to 38 test position rather than direction: the edge must lie on the lowest u,
  // highest u, lowest v or highest v of the source.
  const ComponentUVRange& range = uvRange(*edge.mSource, set);
  const util::Vector2<double>& p = mesh.mUVSets[set][face.mIndexLayers.at(set, c0)];
  const util::Vector2<double>& q = mesh.mUVSets[set][face.mIndexLayers.at(set, c1)];
  const int axis = setback <= 36 ? 0 : 1;
  const double limit = setback == 35 ? range.mUMin : setback == 36 ? range.mUMax : setback == 37 ? range.mVMin
                                                                                                  : range.mVMax;
  // Both ends must be near the limit. With a highest u of 1.0, ends at 1.0 and 0.9995 pass, while
  // an edge that only touches the border with one end fails.
  return std::fabs(p[static_cast<size_t>(axis)] - limit) < 0.001 && std::fabs(q[static_cast<size_t>(axis)] - limit) < 0.001;
}

} // namespace

bool selectComponents(Processor& processor, const FaceEdgeRef& edge, int32_t setback) {
  if (setback == 5)
    return true;
  const Shape& shape = *processor.mShapeStack.top(true);
  const util::Mesh& mesh = *edge.mSource->mMesh;
  const util::MeshFace& face = mesh.mFaces[edge.mFace];
  const util::Vector3<double>& p = mesh.mVertexCoords[face.mVertexIndices[edge.mCorner]];
  const util::Vector3<double>& q =
      mesh.mVertexCoords[face.mVertexIndices[(edge.mCorner + 1) % face.getCornerCount()]];
  // Edge times normal points away from a face wound counterclockwise about its normal: edge (0, 0,
  // 1) and normal (0, 1, 0) give (-1, 0, 0). An edge too short to normalize counts as pointing up.
  util::Vector3<double> r = (q - p).cross(face.mNormal);
  r = r.length() > util::kDegenerateLength ? r * (1.0 / r.length()) : util::Vector3<double>(0.0, 1.0, 0.0);

  if (setback >= 1 && setback <= 8) {
    switch (setback) {
    case 1:
      return mirroredDominant(shape, r, 2, 1);
    case 2:
      return mirroredDominant(shape, r, 2, -1);
    case 3:
      return mirroredDominant(shape, r, 0, -1);
    case 4:
      return mirroredDominant(shape, r, 0, 1);
    case 6:
      return mirroredDominant(shape, r, 1, -1);
    case 7:
      return mirroredDominant(shape, r, 1, 1);
    // Only 8 gets here, because 5 was answered at the top.
    default:
      return sideBand(r);
    }
  }
  if (setback >= 31 && setback <= 38)
    return uvTest(processor, edge, setback);

  // Built only at this point, since the scope and uv selectors above do not need the object frame.
  util::Matrix<double> object;
  util::multiplyMatrix4(object, shape.getPivotMatrix(), shape.getScopeMatrix());
  util::Vector3<double> ro;
  object.transformDirection(ro, r);
  switch (setback) {
  case 9:
    return dominant(ro, 2, 1);
  case 10:
    return dominant(ro, 2, -1);
  case 11:
    return dominant(ro, 0, -1);
  case 12:
    return dominant(ro, 0, 1);
  case 13:
    return dominant(ro, 1, -1);
  case 14:
    return dominant(ro, 1, 1);
  case 15:
    return sideBand(ro);
  case 23:
  case 24:
    return streetTest(processor, setback - 22, ro, true);
  case 26:
  case 27:
  case 28:
  case 29:
  case 30:
    // The offset grows by one because 25 is no street selector: 24 gives kind 2 and 26 gives kind
    // 3. A value of 25 ends in the exception below.
    return streetTest(processor, setback - 23, ro, true);
  default:
    break;
  }
  // Rejects the remaining values before the world matrices are computed, and leaves 22 as the only
  // one for the default of the last switch.
  if (setback < 16 || setback > 22)
    throwUnknownSelector(processor, setback);
  util::Matrix<double> world;
  util::multiplyMatrix4(world, processor.mDerivationContext->mPivotTransform, object);
  util::Matrix<double> normals;
  util::cofactorMatrix4(world, normals);
  util::Vector3<double> rw;
  // Starts from r again, not from ro, because the world matrix already includes the object
  // transform. The cofactor matrix keeps normals perpendicular under uneven scaling: doubling x
  // alone gives it the factors 1, 2, 2.
  normals.transformDirection(rw, r);
  switch (setback) {
  case 16:
    return dominant(rw, 2, -1);
  case 17:
    return dominant(rw, 2, 1);
  case 18:
    return dominant(rw, 0, 1);
  case 19:
    return dominant(rw, 0, -1);
  case 20:
    return dominant(rw, 1, 1);
  case 21:
    return dominant(rw, 1, -1);
  default:
    return sideBand(rw);
  }
}
