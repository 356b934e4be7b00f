//===- codecs/i3s/GeometryFillers.cpp - Features from the generated shapes ===//
#include "codecs/i3s/GeometryFillers.h"

#include "codecs/common/EncoderUtils.h"
#include "codecs/i3s/AttributeManager.h"
#include "codecs/i3s/MergeableNodeContent.h"

#include "vrdx/AllShapesReportingStrategy.h"
#include "vrdx/InitialShape.h"
#include "vrdx/LeafShapeReportingStrategy.h"
#include "vrdx/Reports.h"
#include "vrdx/Shape.h"
#include "vrdx/ShapeUtils.h"
#include "vrdx/SumReportsAccumulator.h"
#include "vrdx/WriteFirstReportsAccumulator.h"

#include <set>

namespace i3s {

// Turns the leaf shapes of one initial shape into features of a node content, each with a set of
// reports. The factory at the end picks the filler by granularity and pairs it with a reporting
// strategy. The caller then passes every leaf to addShape and calls finishInitialShape once, or
// addFallbackShape if that fails. One filler collects shapes and makes its feature at the end,
// while the other makes a feature per leaf at once. Both pass their reports through the name
// helper before handing them to the shared content.
std::shared_ptr<vrdx::Reports> withNameReport(const std::shared_ptr<vrdx::Reports>& reports, const std::wstring& name) {
  if (reports == nullptr)
    return std::make_shared<vrdx::Reports>();
  // Only bool and float keys are gathered: a string report that already uses the key is handled
  // further down, by keeping the reports as they are.
  std::set<std::wstring> taken;
  for (const auto& entry : reports->mBools)
    if (entry.first != nullptr)
      taken.insert(*entry.first);
  for (const auto& entry : reports->mFloats)
    if (entry.first != nullptr)
      taken.insert(*entry.first);
  const std::wstring key = makeFeatureNameKey(taken);
  // A name the rules reported themselves stays the feature's name.
  for (const auto& entry : reports->mStrings)
    if (entry.first != nullptr && *entry.first == key)
      return reports;
  // Works on a copy, so the object handed out by the reporting strategy does not gain the name
  // entry.
  auto named = std::make_shared<vrdx::Reports>(*reports);
  named->mStrings.emplace_back(std::make_shared<const std::wstring>(key), std::make_shared<const std::wstring>(name));
  return named;
}

namespace {

// Holds what both granularities need and the fallback they share; the subclasses differ only in
// when a feature is made and where its reports come from.
class ReportingGeometryFiller : public GeometryFiller {
public:
  ReportingGeometryFiller(std::shared_ptr<MergeableNodeContent> content, size_t initialShapeIndex,
                          std::wstring initialShapeName, const vrd::AttributeMap* initialShapeAttributes,
                          std::shared_ptr<vrdx::ReportingStrategy> reportingStrategy)
      : mContent(std::move(content)), mInitialShapeIndex(initialShapeIndex),
        mInitialShapeName(std::move(initialShapeName)), mInitialShapeAttributes(initialShapeAttributes),
        mReportingStrategy(std::move(reportingStrategy)) {}

  // Null reports make withNameReport return a new empty set before it looks at the name, so the
  // fallback feature carries no name report and the empty string is never used.
  void addFallbackShape(const vrdx::InitialShape& initialShape) override {
    mContent->addInitialShape(initialShape, mInitialShapeIndex, withNameReport(nullptr, L""));
  }

protected:
  // Shared with the encoder, which asks the same content for its features after the filler has
  // run.
  std::shared_ptr<MergeableNodeContent> mContent;
  size_t mInitialShapeIndex;
  std::wstring mInitialShapeName;
  // Not owned: the initial shape's attribute map must outlive the filler. It may be null when the
  // initial shape has none.
  const vrd::AttributeMap* mInitialShapeAttributes;
  std::shared_ptr<vrdx::ReportingStrategy> mReportingStrategy;
};

/// One feature per initial shape, its reports summed over all shapes.
class PerInitialShapeGeometryFiller : public ReportingGeometryFiller {
public:
  using ReportingGeometryFiller::ReportingGeometryFiller;

  // Only collects the shape; no feature exists until finishInitialShape is called.
  void addShape(const std::shared_ptr<vrdx::Shape>& shape) override {
    mContent->getCollectingPreparator().add(mContent->getCache(), shape, mInitialShapeAttributes, nullptr);
  }
  // The reports are fetched here and not in addShape, because the sum belongs to the whole initial
  // shape and is wanted once, after the last leaf.
  void finishInitialShape(size_t initialShapeIndex) override {
    mContent->addCollectedShapes(initialShapeIndex,
                                 withNameReport(mReportingStrategy->getReports(), mInitialShapeName));
  }
};

/// One feature per leaf shape, with the first value of each report along
/// its derivation path.
class PerLeafShapeGeometryFiller : public ReportingGeometryFiller {
public:
  using ReportingGeometryFiller::ReportingGeometryFiller;

  void addShape(const std::shared_ptr<vrdx::Shape>& shape) override {
    // An initial shape "Lot" with a leaf of rule "Roof" gives "Lot.Roof". Leaves of the same rule
    // share the name, so it does not identify a feature.
    const std::wstring name = mInitialShapeName + L"." + vrdx::ShapeUtils::getRuleName(*shape);
    // The strategy is asked per leaf, by shape id, so each feature gets the reports of its own
    // leaf.
    const std::shared_ptr<vrdx::Reports>& reports =
        mReportingStrategy->getReports(static_cast<uint32_t>(shape->getID()));
    mContent->addLeafShape(shape, mInitialShapeIndex, mInitialShapeAttributes, withNameReport(reports, name));
  }
  // Nothing is left to do, since each leaf already became a feature in addShape.
  void finishInitialShape(size_t) override {}
};

} // namespace

// Any granularity other than 0 selects one feature per leaf. The strategy is created here, before
// the encoder starts its leaf iteration. With emitReports off a non-reporting strategy takes its
// place, so the fillers can call it without a null check.
std::unique_ptr<GeometryFiller> createGeometryFiller(int featureGranularity,
                                                     const std::shared_ptr<MergeableNodeContent>& content,
                                                     size_t initialShapeIndex, const std::wstring& initialShapeName,
                                                     const vrd::AttributeMap* initialShapeAttributes,
                                                     vrdx::GenerateContext& context, bool emitReports) {
  std::shared_ptr<vrdx::ReportingStrategy> strategy;
  if (featureGranularity == 0) {
    strategy = emitReports ? vrdx::AllShapesReportingStrategy::create(context, initialShapeIndex,
                                                                      vrdx::SumReportsAccumulator::create())
                           : std::make_shared<common::NotReportingStrategy>();
    return std::make_unique<PerInitialShapeGeometryFiller>(content, initialShapeIndex, initialShapeName,
                                                           initialShapeAttributes, std::move(strategy));
  }
  strategy = emitReports ? vrdx::LeafShapeReportingStrategy::create(context, initialShapeIndex,
                                                                    vrdx::WriteFirstReportsAccumulator::create())
                         : std::make_shared<common::NotReportingStrategy>();
  return std::make_unique<PerLeafShapeGeometryFiller>(content, initialShapeIndex, initialShapeName,
                                                      initialShapeAttributes, std::move(strategy));
}

} // namespace i3s
