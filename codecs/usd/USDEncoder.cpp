//===- codecs/usd/USDEncoder.cpp - Generated models as layered USD scenes -===//
#include "codecs/usd/USDEncoder.h"

#include "codecs/usd/USDEncoderState.h"
#include "codecs/usd/USDInstanceWriter.h"
#include "codecs/usd/USDMetadataWriter.h"
#include "codecs/usd/USDPluginHelpers.h"
#include "codecs/usd/USDPrototypeWriter.h"
#include "codecs/usd/usdio/GeomAuthoring.h"

#include "vrd/AttributeMap.h"
#include "vrd/Status.h"
#include "vrdx/GenerateContext.h"
#include "vrdx/InitialShape.h"
#include "vrdx/LeafShapeReportingStrategy.h"
#include "vrdx/Shape.h"
#include "vrdx/ShapeIterator.h"
#include "vrdx/StatusException.h"
#include "vrdx/WriteFirstReportsAccumulator.h"

#include <stdexcept>

namespace usd {

USDEncoder::USDEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks)
    : common::EncoderBase<USDEncoder>(id, options, callbacks) {}

USDEncoder::~USDEncoder() = default;

void USDEncoder::init(vrdx::GenerateContext& context) {
  mState.reset();
  if (getOptions() == nullptr)
    throw vrdx::StatusException(vrd::STATUS_ILLEGAL_VALUE);
  mState = std::make_unique<USDEncoderState>(context.getCallbacks());
  mState->readOptions(*getOptions());
}

bool USDEncoder::errorFallback() const {
  const vrd::AttributeMap* options = getOptions();
  if (options == nullptr)
    return true;
  vrd::Status status = vrd::STATUS_OK;
  const bool value = options->getBool(L"errorFallback", &status);
  return status == vrd::STATUS_OK ? value : true;
}

void USDEncoder::encode(vrdx::GenerateContext& context, size_t initialShapeIndex) {
  if (!mState)
    throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED);
  USDEncoderState& state = *mState;
  const vrdx::InitialShape* initialShape = context.getInitialShape(initialShapeIndex);
  if (initialShape == nullptr)
    throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED);

  try {
    const auto accumulator = vrdx::WriteFirstReportsAccumulator::create();
    const auto reporting = vrdx::LeafShapeReportingStrategy::create(context, initialShapeIndex, accumulator);
    const auto leaves = vrdx::LeafIterator::create(context, initialShapeIndex);
    for (std::shared_ptr<vrdx::Shape> leaf = leaves->getNext(); leaf != nullptr; leaf = leaves->getNext())
      state.getEncodePreparator().add(context.getCache(), leaf, initialShape->getAttributeMap(),
                                      reporting->getReports(leaf->getID()));
  } catch (...) {
    if (!errorFallback())
      throw;
    state.getEncodePreparator().add(context.getCache(), initialShape, initialShapeIndex);
  }

  const int32_t layer = state.getLayerIndex(initialShapeIndex);
  const wchar_t* name = initialShape->getName();
  const std::string initialShapeName = state.prepareInitialShapeName(name != nullptr ? name : L"");
  const std::shared_ptr<usdio::Stage> stage = state.getLayerStage(layer);
  const usdio::Path layerRoot = state.getLayerPrimPath(layer);
  usdio::setKind(usdio::defineXform(*stage, layerRoot), "group");
  const usdio::Path initialShapePath = layerRoot.appendChild(initialShapeName);
  const usdio::Prim initialShapePrim = usdio::defineXform(*stage, initialShapePath);
  usdio::setKind(initialShapePrim, "assembly");
  writeInitialShapeMetadata(initialShapePrim, *initialShape);

  const std::vector<vrdx::EncodePreparator::FinalizedInstance> instances = state.fetchCenteredInstances();
  for (const vrdx::EncodePreparator::FinalizedInstance& instance : instances) {
    const std::string shapeName = state.prepareShapeName(instance.getShapeName());
    const PrototypeRef& prototype = state.getPrototypeLayer(instance);
    usdio::Path prototypePath = prototype.primPath;
    if (prototypePath.isEmpty())
      prototypePath =
          usdio::Path::absoluteRoot().appendChild("generated").appendChild(initialShapeName).appendChild(shapeName);
    writePrototypeIfMissing(state, *prototype.stage, prototypePath, instance);
    writeInstance(state, *stage, initialShapePath.appendChild(shapeName), *prototype.stage, prototypePath, instance);
  }
}

void USDEncoder::finish(vrdx::GenerateContext& /*context*/) {
  if (!mState)
    throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED);
  USDEncoderState& state = *mState;
  const std::shared_ptr<usdio::Stage> root = state.getRootStage();
  const usdio::Prim rootPrim = state.defineRootPrim();
  root->setDefaultPrim(rootPrim);
  usdio::setKind(rootPrim, "group");
  for (size_t layer = 0; layer < state.getLayerCount(); ++layer) {
    const int32_t index = static_cast<int32_t>(layer);
    usdio::Path path = rootPrim.getPath();
    usdio::Prim prim = rootPrim;
    for (const std::string& component : state.getLayerNamePath(index)) {
      path = path.appendChild(component);
      prim = usdio::defineXform(*root, path);
    }
    const std::shared_ptr<usdio::Stage> layerStage = state.getLayerStage(index);
    prim.addReference(usdio::Reference{state.relativeLayerPath(*layerStage, *root), state.getLayerPrimPath(index),
                                       usdio::LayerOffset{}});
  }
  state.finishOutput(*getOptions());
  mState.reset();
}

} // namespace usd
