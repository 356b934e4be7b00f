//===- core/shapeops/ContextQueries.cpp - label and the context queries ---===//
//
// The occluders lock themselves; the inter list is copied before use so
// that the context's list may change while a query runs. When no occluder
// applies the answer comes before the current shape is touched: no access
// is recorded and nothing is triangulated.
//
//===----------------------------------------------------------------------===//
#include "core/shapeops/ContextQueries.h"

#include "core/derivation/DerivationContext.h"
#include "core/occlusion/InterOccluder.h"
#include "core/occlusion/IntraOccluder.h"
#include "core/processor/Processor.h"
#include "core/shapeops/ShapeOpRow.h"
#include "core/shapes/Shape.h"

#include "util/GeometryUtils.h"
#include "util/Mesh.h"
#include "util/TriangleMesh.h"
#include "util/Triangulator.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <algorithm>
#include <cfloat>
#include <iterator>
#include <limits>
#include <memory>

namespace ShapeOps {
namespace {

// An absolute margin, applied alike to coordinates and to areas. It keeps shapes level with the
// current one from counting as more extreme through rounding.
constexpr double kCompareTolerance = 0.001;

enum class GeometryQuery { kInside, kOverlaps, kTouches };

// The origin is handed to the occluders beside the placed points; it is not added to them here.
util::Vector3<double> originOf(const DerivationContext& context) {
  return util::Vector3<double>(context.mOriginPosition[0], context.mOriginPosition[1], context.mOriginPosition[2]);
}

// Runs the three geometry questions through one loop, meshes outside and occluders inside. One
// mesh that matches at one occluder settles the answer as true, also for kInside: the other meshes
// of the shape need not lie inside.
bool askGeometry(Processor& processor, const OccluderList& occluders, const Occluder::Label& label,
                 GeometryQuery query) {
  if (occluders.empty())
    return false;
  const DerivationContext& context = *processor.mDerivationContext;
  Shape& shape = *processor.mShapeStack.top(true);
  const GeometryAssetProxyRef proxy = shape.mGeometry;
  if (!proxy)
    return false;
  util::Matrix<double> world;
  util::multiplyMatrix4(world, context.mPivotTransform, shape.computeTrackingTransform());
  const util::Vector3<double> origin = originOf(context);
  const double tolerance = context.mSettings.touchesMaxDist;
  const uint64_t own = context.mOcclusionHandle;
  util::Triangulator& triangulator = processor.mRunCache->getOrCreateTriangulator();
  for (const util::Mesh* mesh : proxy->mMeshes) {
    if (mesh == nullptr)
      continue;
    // The points are moved into the triangulation, so each mesh needs a new buffer. They keep the
    // order and number of mVertexCoords, so the mesh's vertex indices fit them too.
    auto points = std::make_unique<util::TriangleMesh::Points>();
    points->reserve(mesh->mVertexCoords.size());
    for (const util::Vector3<double>& v : mesh->mVertexCoords) {
      util::Vector3<double> placed;
      world.transformPoint(placed, v);
      points->push_back(placed);
    }
    // Made once per mesh, ahead of the occluder loop, so that all occluders share the same
    // triangles.
    const std::unique_ptr<util::TriangleMesh> triangles =
        triangulator.triangulateToTriangleMesh(*mesh, std::move(points), 0);
    // Only the overlap test takes this flag, and kTouches runs that test as well. For kInside the
    // short circuit skips the surface check.
    const bool closed = query != GeometryQuery::kInside && mesh->isClosedSurface();
    for (const Occluder* occluder : occluders) {
      bool found = false;
      switch (query) {
      case GeometryQuery::kInside: found = occluder->inside(*triangles, origin, tolerance, own, label); break;
      case GeometryQuery::kOverlaps:
        found = occluder->overlaps(*triangles, closed, origin, tolerance, own, label);
        break;
      case GeometryQuery::kTouches:
        // An overlapping shape counts as touching, so touches() is asked only when overlaps() has
        // said no.
        found = occluder->overlaps(*triangles, closed, origin, tolerance, own, label) ||
                occluder->touches(*triangles, origin, tolerance, own, label);
        break;
      }
      if (found)
        return true;
    }
  }
  return false;
}

/// The axis and max flag of a coordinate selector (0 to 5; negative ones
/// count as westernmost).
void coordinateOf(int32_t comparison, int32_t& axis, bool& useMaximum) {
  // North points along negative z: of two shapes at z -10 and z 5, the one at -10 is further
  // north, so northernmost looks at the minimum. WORLD_WESTERNMOST has no case of its own and
  // takes the default, the minimum of x.
  switch (comparison) {
  case WORLD_NORTHERNMOST: axis = 2, useMaximum = false; break;
  case WORLD_SOUTHERNMOST: axis = 2, useMaximum = true; break;
  case WORLD_EASTERNMOST: axis = 0, useMaximum = true; break;
  case WORLD_HIGHEST: axis = 1, useMaximum = true; break;
  case WORLD_LOWEST: axis = 1, useMaximum = false; break;
  default: axis = 0, useMaximum = false; break;
  }
}

// Never hands on a null string argument: it becomes the shared empty label, so the builtins can
// dereference the result without a test.
Occluder::Label labelArgument(const BuiltinArguments& a, std::size_t k) {
  std::shared_ptr<const std::wstring> text = a.as<std::wstring>(k);
  return text ? text : Occluder::emptyLabel();
}

// The yes or no answers go to mInt as 0 or 1, the distance and the counts to mFloat. Forms without
// a label pass the empty label straight to the query, with no warning, whereas minimumDistance,
// contextCount and contextCompare exist only with a label and refuse an empty one.
const ShapeOpRow kContextQueryRows[] = {
    VRD_SHAPE_OP_ROW("label", "string", label(p, *labelArgument(a, 0))),
    VRD_SHAPE_OP_ROW("inside", "", result.mInt = queryInside(p, TARGET_SELECTOR_ALL, Occluder::emptyLabel())),
    VRD_SHAPE_OP_ROW("inside", "TargetSelector", result.mInt = queryInside(p, a.i(0), Occluder::emptyLabel())),
    VRD_SHAPE_OP_ROW("inside", "TargetSelector,string", result.mInt = queryInside(p, a.i(0), labelArgument(a, 1))),
    VRD_SHAPE_OP_ROW("overlaps", "", result.mInt = queryOverlaps(p, TARGET_SELECTOR_ALL, Occluder::emptyLabel())),
    VRD_SHAPE_OP_ROW("overlaps", "TargetSelector", result.mInt = queryOverlaps(p, a.i(0), Occluder::emptyLabel())),
    VRD_SHAPE_OP_ROW("overlaps", "TargetSelector,string",
                     result.mInt = queryOverlaps(p, a.i(0), labelArgument(a, 1))),
    VRD_SHAPE_OP_ROW("touches", "", result.mInt = queryTouches(p, TARGET_SELECTOR_ALL, Occluder::emptyLabel())),
    VRD_SHAPE_OP_ROW("touches", "TargetSelector", result.mInt = queryTouches(p, a.i(0), Occluder::emptyLabel())),
    VRD_SHAPE_OP_ROW("touches", "TargetSelector,string", result.mInt = queryTouches(p, a.i(0), labelArgument(a, 1))),
    VRD_SHAPE_OP_ROW("minimumDistance", "TargetSelector,string",
                     result.mFloat = minimumDistance(p, a.i(0), labelArgument(a, 1))),
    VRD_SHAPE_OP_ROW("contextCount", "TargetSelector,string",
                     result.mFloat = contextCount(p, a.i(0), labelArgument(a, 1))),
    VRD_SHAPE_OP_ROW("contextCompare", "TargetSelector,string,ComparisonSelector",
                     result.mFloat = contextCompare(p, a.i(0), labelArgument(a, 1), a.i(2))),
};

} // namespace

// The list borrows its pointers and owns none of the occluders, so it must not outlive them. It
// may come back empty, for instance when both switches are set; each kernel then gives its answer
// for nothing found.
OccluderList chooseOccluders(Processor& processor, int32_t target) {
  OccluderList occluders;
  const DerivationContext& context = *processor.mDerivationContext;
  // A switch wins over the target: with occlDisableIntra set, asking for TARGET_SELECTOR_INTRA
  // selects nothing and leaves the run unmarked.
  const bool intra = (target == TARGET_SELECTOR_ALL || target == TARGET_SELECTOR_INTRA) && !context.mSettings.occlDisableIntra;
  const bool inter = (target == TARGET_SELECTOR_ALL || target == TARGET_SELECTOR_INTER) && !context.mSettings.occlDisableInter;
  if (intra) {
    processor.mHasIntraOcclusionQuery = true;
    if (context.mIntraOccluder)
      occluders.push_back(context.mIntraOccluder.get());
  }
  if (inter) {
    const std::vector<const InterOccluder*> list = context.getInterOccluders();
    occluders.insert(occluders.end(), list.begin(), list.end());
  }
  return occluders;
}

void label(Processor& processor, const std::wstring& label) {
  if (label.empty()) {
    processor.reportWarning(L"Processor::label(): Empty label encountered, nothing done.");
    return;
  }
  processor.addLabelledShape(label);
}

bool insideOf(Processor& processor, const OccluderList& occluders, const Occluder::Label& label) {
  return askGeometry(processor, occluders, label, GeometryQuery::kInside);
}
bool overlapsOf(Processor& processor, const OccluderList& occluders, const Occluder::Label& label) {
  return askGeometry(processor, occluders, label, GeometryQuery::kOverlaps);
}
bool touchesOf(Processor& processor, const OccluderList& occluders, const Occluder::Label& label) {
  return askGeometry(processor, occluders, label, GeometryQuery::kTouches);
}

// Folds the occluders' answers with a minimum that starts at DBL_MAX: 7.5, DBL_MAX and 3 give 3. A
// negative answer also survives the fold, which lets minimumDistanceAnswer report it as an error.
double minimumDistanceOf(Processor& processor, const OccluderList& occluders, const Occluder::Label& label) {
  double distance = DBL_MAX;
  if (occluders.empty())
    return distance;
  const DerivationContext& context = *processor.mDerivationContext;
  const Shape& shape = *processor.mShapeStack.top(true);
  util::Matrix<double> pivotScope;
  util::Matrix<double> box;
  // pivotScope is only scratch space for the call. What is measured is the scope box, not the
  // meshes, so nothing is triangulated here.
  util::multiplyMatrix4(box, context.mPivotTransform, shape.getPivotScopeMatrixScaled(pivotScope));
  const util::Vector3<double> origin = originOf(context);
  for (const Occluder* occluder : occluders)
    distance = std::min(distance, occluder->minimumDistance(box, origin, context.mOcclusionHandle, label));
  return distance;
}

int64_t contextCountOf(Processor& processor, const OccluderList& occluders, const Occluder::Label& label) {
  int64_t count = 0;
  if (occluders.empty())
    return count;
  const DerivationContext& context = *processor.mDerivationContext;
  // Called for its effect alone: taking the shape records the access, as the other kernels do when
  // they fetch it.
  processor.mShapeStack.top(true);
  for (const Occluder* occluder : occluders)
    count += occluder->contextCount(context.mOcclusionHandle, label);
  return count;
}

// Gathers one value per matching shape, measures the current shape in the same terms, then counts
// the values beyond its own. Own height 10 against 9, 10.0005 and 12 gives 1 for WORLD_HIGHEST,
// since only 12 exceeds 10.001. WORLD_LOWEST also gives 1, since only 9 is below 9.999.
int64_t contextCompareOf(Processor& processor, const OccluderList& occluders, const Occluder::Label& label,
                         int32_t comparison) {
  if (occluders.empty())
    return 0;
  const DerivationContext& context = *processor.mDerivationContext;
  const Shape& shape = *processor.mShapeStack.top(true);
  // Relies on the area selectors standing last in ComparisonSelector. A new coordinate selector
  // must get a value below AREA_LARGEST, or it would be taken for an area one.
  const bool areas = comparison >= AREA_LARGEST;
  int32_t axis = 0;
  bool useMaximum = comparison == AREA_LARGEST;
  if (!areas)
    coordinateOf(comparison, axis, useMaximum);
  const util::Vector3<double> origin = originOf(context);
  std::vector<double> values;
  // All occluders write into one vector, so the rank is taken over the shapes of the own tree and
  // of other initial shapes together.
  for (const Occluder* occluder : occluders) {
    if (areas)
      occluder->collectContextShapes(values, context.mOcclusionHandle, label);
    else
      occluder->getContextValues(values, axis, useMaximum, origin, context.mOcclusionHandle, label);
  }
  // Leaves before the current shape's area or bounding box is worked out, as there is nothing to
  // compare it with.
  if (values.empty())
    return 0;
  double own = 0.0;
  if (areas) {
    own = shape.getGeometryArea();
  } else {
    const util::BoundingBox box = shape.getGeometryBoundingBox(context.mPivotTransform);
    // The box holds the three minima at 0 to 2 and the maxima at 3 to 5: WORLD_HIGHEST, with axis
    // 1, reads box[4], and WORLD_LOWEST reads box[1].
    own = box[useMaximum ? axis + 3 : axis];
  }
  // Both binary searches below need ascending order.
  std::sort(values.begin(), values.end());
  if (useMaximum) {
    // upper_bound skips values equal to the bound, so exactly own plus the tolerance does not
    // count. lower_bound below does the same for the minimum side.
    const auto first = std::upper_bound(values.begin(), values.end(), own + kCompareTolerance);
    return static_cast<int64_t>(std::distance(first, values.end()));
  }
  const auto end = std::lower_bound(values.begin(), values.end(), own - kCompareTolerance);
  return static_cast<int64_t>(std::distance(values.begin(), end));
}

// This and the query functions after it choose the occluders anew on each call, so changed
// switches or a newly made intra occluder take effect at the next question. Calling the kernels
// with a list directly skips the choice, and with it the mark on the run.
bool queryInside(Processor& processor, int32_t target, const Occluder::Label& label) {
  return insideOf(processor, chooseOccluders(processor, target), label);
}
bool queryOverlaps(Processor& processor, int32_t target, const Occluder::Label& label) {
  return overlapsOf(processor, chooseOccluders(processor, target), label);
}
bool queryTouches(Processor& processor, int32_t target, const Occluder::Label& label) {
  return touchesOf(processor, chooseOccluders(processor, target), label);
}
double queryMinimumDistance(Processor& processor, int32_t target, const Occluder::Label& label) {
  return minimumDistanceOf(processor, chooseOccluders(processor, target), label);
}
int64_t queryContextCount(Processor& processor, int32_t target, const Occluder::Label& label) {
  return contextCountOf(processor, chooseOccluders(processor, target), label);
}
int64_t queryContextCompare(Processor& processor, int32_t target, const Occluder::Label& label, int32_t comparison) {
  return contextCompareOf(processor, chooseOccluders(processor, target), label, comparison);
}

// The label is tested before any occluder is chosen, so a refused call does not mark the run as
// asking about its own tree.
double minimumDistance(Processor& processor, int32_t target, const Occluder::Label& label) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  if (label->empty()) {
    processor.reportWarning(L"Processor::minimumDistance(): Empty label encountered, returning infinity.");
    return kInfinity;
  }
  return minimumDistanceAnswer(processor, queryMinimumDistance(processor, target, label));
}

double minimumDistanceAnswer(Processor& processor, double distance) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  // An exact comparison is enough, because DBL_MAX is the untouched starting value of the fold and
  // not a computed result. A distance of 0 passes both tests and is returned as it is.
  if (distance == DBL_MAX)
    return kInfinity;
  if (distance < 0.0) {
    processor.reportError(L"Processor::minimumDistance(): Error in computation, returning infinity.");
    return kInfinity;
  }
  return distance;
}

double contextCount(Processor& processor, int32_t target, const Occluder::Label& label) {
  if (label->empty()) {
    processor.reportWarning(L"Processor::contextCount(): Empty label encountered, returning 0.");
    return 0.0;
  }
  return static_cast<double>(queryContextCount(processor, target, label));
}

// An answer of 0 has several causes: no matching shape, no occluder to ask, an empty label, or a
// current shape that nothing exceeds by more than the tolerance. A rule that must tell these apart
// can ask contextCount as well.
double contextCompare(Processor& processor, int32_t target, const Occluder::Label& label, int32_t comparison) {
  if (label->empty()) {
    processor.reportWarning(L"Processor::contextCompare(): Empty label encountered, returning 0.");
    return 0.0;
  }
  return static_cast<double>(queryContextCompare(processor, target, label, comparison));
}

void installContextQueryRows() {
  installRowTable(kContextQueryRows, std::size(kContextQueryRows));
}

} // namespace ShapeOps
