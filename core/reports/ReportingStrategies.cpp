//===- core/reports/ReportingStrategies.cpp - Reading reports of a tree ---===//
#include "core/reports/ReportingStrategyImpls.h"

#include "vrdx/Reports.h"
#include "vrdx/Shape.h"
#include "vrdx/ShapeIterator.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace vrdx {

namespace {

// Gathers the reports of one initial shape's tree into a map from key to report set, then answers
// look-ups from that map. Each create hands the sets to the accumulator through add, calls
// finalize last and moves the finished map into the strategy, which keeps neither the context nor
// the accumulator. The leaf strategy files a leaf's own set and those of its ancestors under the
// leaf id. The other two share collectReportedShapes and differ in the key they file under. A
// getReports overload that does not suit its strategy throws std::domain_error with one of these
// texts.
const char* const kLeafDomainLess = "LeafShapeReportsCollector does not support domain-less reports";
const char* const kAllPerShape = "InitialShapeReportsCollector does not support individual shapes";
const char* const kSingleDomainLess = "SingleShapeReportsCollector does not support whole shape tree";

// Called before the tree is read, because the create methods dereference the accumulator without
// another test. The strategy name starts the message.
void requireAccumulator(const std::shared_ptr<ReportsAccumulator>& accumulator, const char* strategy) {
  if (!accumulator)
    throw std::invalid_argument(std::string(strategy) + "::create: the accumulator is null");
}

// One non-empty list is enough. Shapes that fail this test are never handed to an accumulator.
bool hasReports(const Shape& shape) {
  return !shape.getBoolReports().empty() || !shape.getFloatReports().empty() || !shape.getStringReports().empty();
}

std::shared_ptr<Reports> reportsOf(const Shape& shape) {
  return std::make_shared<Reports>(shape.getBoolReports(), shape.getFloatReports(), shape.getStringReports());
}

// Returns a reference into the map or to the shared null pointer, so it stays valid no longer than
// the map. An entry that holds null is treated like a missing key.
const std::shared_ptr<Reports>& lookUp(const ReportsAccumulator::TargetMap& targets, uint32_t key) {
  const auto found = targets.find(key);
  return found != targets.end() && found->second ? found->second : noReports();
}

/// Hands every shape with reports to \p accumulator, under its own id or,
/// with \p wholeShape, under 0.
ReportsAccumulator::TargetMap collectReportedShapes(GenerateContext& context, size_t initialShapeIndex,
                                                    ReportsAccumulator& accumulator, bool wholeShape) {
  ReportsAccumulator::TargetMap targets;
  const std::shared_ptr<SRLReportIterator> shapes = SRLReportIterator::create(context, initialShapeIndex);
  // A null shape ends the walk. Sets reach the accumulator in the iterator's order, which matters
  // under key 0, where the sets of several shapes meet.
  while (const std::shared_ptr<Shape> shape = shapes->getNext())
    accumulator.add(targets, wholeShape ? 0u : static_cast<uint32_t>(shape->getID()), reportsOf(*shape));
  // Has to follow the last add: the summing accumulators replace the gathered lists by their
  // results here.
  accumulator.finalize(targets);
  return targets;
}

} // namespace

const std::shared_ptr<Reports>& noReports() {
  // Static because look-ups return a reference, which has to outlive the call.
  static const std::shared_ptr<Reports> kNone;
  return kNone;
}

ReportingStrategy::ReportingStrategy() = default;
ReportingStrategy::~ReportingStrategy() = default;
LeafShapeReportingStrategy::LeafShapeReportingStrategy() = default;
LeafShapeReportingStrategy::~LeafShapeReportingStrategy() = default;
AllShapesReportingStrategy::AllShapesReportingStrategy() = default;
AllShapesReportingStrategy::~AllShapesReportingStrategy() = default;
SingleShapeReportingStrategy::SingleShapeReportingStrategy() = default;
SingleShapeReportingStrategy::~SingleShapeReportingStrategy() = default;

// Walks the tree twice, first for the leaf ids and then for the parent and report tables, and
// climbs from each leaf to the root. With root 1, its child 2 and leaves 3 and 4 below 2, leaf 3
// visits 3, 2, 1, 0 and stops at -1. The leaf's own set is added first and the root's last, so an
// accumulator that keeps the first value prefers the one nearest the leaf.
std::shared_ptr<ReportingStrategy> LeafShapeReportingStrategy::create(GenerateContext& context,
                                                                      size_t initialShapeIndex,
                                                                      std::shared_ptr<ReportsAccumulator> accumulator) {
  requireAccumulator(accumulator, "LeafShapeReportingStrategy");
  std::vector<uint32_t> leaves;
  {
    const std::shared_ptr<LeafIterator> leafShapes = LeafIterator::create(context, initialShapeIndex);
    while (const std::shared_ptr<Shape> shape = leafShapes->getNext())
      leaves.push_back(static_cast<uint32_t>(shape->getID()));
  }
  // Sorting lets unique drop repeated ids, as in 5, 3, 5 to 3, 5. A leaf left in twice would have
  // its whole path added twice and double its sums.
  std::sort(leaves.begin(), leaves.end());
  leaves.erase(std::unique(leaves.begin(), leaves.end()), leaves.end());

  // Flat tables indexed by id (ids are dense from 1): a parent is one read
  // away and each shape's set is made once, however many leaves lie below.
  std::vector<int32_t> parents(1, -1);
  // Grows only as far as the highest id with reports, so it can be shorter than parents. A null
  // entry marks a shape without reports.
  std::vector<std::shared_ptr<Reports>> shapeReports;
  {
    const std::shared_ptr<DepthFirstIterator> shapes = DepthFirstIterator::create(context, initialShapeIndex);
    while (const std::shared_ptr<Shape> shape = shapes->getNext()) {
      const int32_t id = shape->getID();
      // A negative id would turn into a huge index in the cast below.
      if (id < 0)
        continue;
      const auto index = static_cast<size_t>(id);
      // Ids skipped by the resize keep -1, so a climb that meets one ends there.
      if (index >= parents.size())
        parents.resize(index + 1, -1);
      parents[index] = shape->getParentID();
      if (hasReports(*shape)) {
        if (index >= shapeReports.size())
          shapeReports.resize(index + 1);
        shapeReports[index] = reportsOf(*shape);
      }
    }
  }

  ReportsAccumulator::TargetMap targets;
  // The climb uses a signed 64-bit id, which holds both a uint32_t leaf id and the -1 that ends
  // the loop. A leaf with no reports on its path causes no add.
  for (const uint32_t leaf : leaves) {
    // Ends at the -1 of entry 0 (the root's parent) or at an id outside the
    // table.
    for (int64_t id = leaf; id >= 0 && static_cast<size_t>(id) < parents.size(); id = parents[id]) {
      // Needs its own bounds check, since an id inside parents may lie beyond the end of this
      // table.
      if (static_cast<size_t>(id) < shapeReports.size() && shapeReports[id])
        accumulator->add(targets, leaf, shapeReports[id]);
    }
  }
  accumulator->finalize(targets);
  return std::make_shared<LeafShapeReportingStrategyImpl>(std::move(targets));
}

// Files the sets of the whole tree under key 0, the key that getReports() without an id looks for.
std::shared_ptr<ReportingStrategy> AllShapesReportingStrategy::create(GenerateContext& context,
                                                                      size_t initialShapeIndex,
                                                                      std::shared_ptr<ReportsAccumulator> accumulator) {
  requireAccumulator(accumulator, "AllShapesReportingStrategy");
  return std::make_shared<AllShapesReportingStrategyImpl>(
      collectReportedShapes(context, initialShapeIndex, *accumulator, true));
}

// Files each set under the id of the shape that carries it; nothing is inherited from parents,
// unlike in the leaf strategy.
std::shared_ptr<ReportingStrategy>
SingleShapeReportingStrategy::create(GenerateContext& context, size_t initialShapeIndex,
                                     std::shared_ptr<ReportsAccumulator> accumulator) {
  requireAccumulator(accumulator, "SingleShapeReportingStrategy");
  return std::make_shared<SingleShapeReportingStrategyImpl>(
      collectReportedShapes(context, initialShapeIndex, *accumulator, false));
}

LeafShapeReportingStrategyImpl::LeafShapeReportingStrategyImpl(ReportsAccumulator::TargetMap targets)
    : mTargets(std::move(targets)) {}
LeafShapeReportingStrategyImpl::~LeafShapeReportingStrategyImpl() = default;

const std::shared_ptr<Reports>& LeafShapeReportingStrategyImpl::getReports() const {
  throw std::domain_error(kLeafDomainLess);
}

const std::shared_ptr<Reports>& LeafShapeReportingStrategyImpl::getReports(uint32_t shapeId) const {
  return lookUp(mTargets, shapeId);
}

AllShapesReportingStrategyImpl::AllShapesReportingStrategyImpl(ReportsAccumulator::TargetMap targets)
    : mTargets(std::move(targets)) {}
AllShapesReportingStrategyImpl::~AllShapesReportingStrategyImpl() = default;

const std::shared_ptr<Reports>& AllShapesReportingStrategyImpl::getReports() const {
  // A derived accumulator may have filed under other keys: only a lone
  // entry 0 is the whole initial shape.
  if (mTargets.size() == 1 && mTargets.begin()->first == 0)
    return lookUp(mTargets, 0);
  // Also reached with an empty map, as when no shape had reports.
  return noReports();
}

// The id is unnamed because it is never read: the sets were merged, so no single shape can be told
// apart.
const std::shared_ptr<Reports>& AllShapesReportingStrategyImpl::getReports(uint32_t) const {
  throw std::domain_error(kAllPerShape);
}

SingleShapeReportingStrategyImpl::SingleShapeReportingStrategyImpl(ReportsAccumulator::TargetMap targets)
    : mTargets(std::move(targets)) {}
SingleShapeReportingStrategyImpl::~SingleShapeReportingStrategyImpl() = default;

const std::shared_ptr<Reports>& SingleShapeReportingStrategyImpl::getReports() const {
  throw std::domain_error(kSingleDomainLess);
}

const std::shared_ptr<Reports>& SingleShapeReportingStrategyImpl::getReports(uint32_t shapeId) const {
  return lookUp(mTargets, shapeId);
}

} // namespace vrdx
