//===- codecs/usd/USDEncoder.cpp - Generated models as layered USD scenes -===//
#include "codecs/usd/USDEncoder.h"

#include "codecs/usd/USDEncoderState.h"
#include "codecs/usd/USDInstanceWriter.h"
#include "codecs/usd/USDMetadataWriter.h"
#include "codecs/usd/USDPluginHelpers.h"
#include "codecs/usd/USDPrimDefinition.h"
#include "codecs/usd/USDPrototypeWriter.h"
#include "codecs/usd/usdio/GeomAuthoring.h"

#include "codecs/common/OptionReaders.h"
#include "codecs/common/Options.h"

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

// Collects the leaf shapes of each initial shape, writes them as prims, prototypes and instances
// into that shape's layer, and ties the layers together under one root stage. The calls share one
// run state: init creates it, encode fills and drains its preparator once per initial shape, and
// finish composes the root and gives the state up. Calling encode or finish without a state fails
// with STATUS_ENCODE_FAILED. The two free functions do the writing on a state passed in, so they
// hold nothing between calls.
void writeInitialShape(USDEncoderState& state, const vrd::InitialShape& initialShape, size_t initialShapeIndex,
                       const std::vector<vrdx::EncodePreparator::FinalizedInstance>& instances) {
  const int32_t layer = state.getLayerIndex(initialShapeIndex);
  const wchar_t* name = initialShape.getName();
  const std::string initialShapeName = state.prepareInitialShapeName(name != nullptr ? name : L"");
  const std::shared_ptr<usdio::Stage> stage = state.getLayerStage(layer);
  const usdio::Path layerRoot = state.getLayerPrimPath(layer);
  const usdio::Prim layerRootPrim = usdio::defineXform(*stage, layerRoot);
  usdio::setKind(layerRootPrim, "group");
  // Initial-shape names are unique in the run, and a layer root holds nothing else.
  const usdio::Prim initialShapePrim = defineChild(layerRootPrim, initialShapeName, "Xform", true);
  usdio::setKind(initialShapePrim, "assembly");
  writeInitialShapeMetadata(initialShapePrim, initialShape);

  usdio::Prim generated; // /generated/{initial shape name} of the shapes without a prototype, made on first use
  for (const vrdx::EncodePreparator::FinalizedInstance& instance : instances) {
    // Prepared once per instance and used for both the prototype prim and the instance prim,
    // because preparing the same name again would yield another unique name.
    const std::string shapeName = state.prepareShapeName(instance.getShapeName());
    const PrototypeRef& prototype = state.getPrototypeLayer(instance);
    usdio::Path prototypePath = prototype.primPath;
    // An empty path marks an instance without a prototype of its own. Its geometry goes under
    // /generated/{initial shape name}/{shape name} in a stage that such instances share; the
    // others bring a fixed path, and their prototype is written just the first time it is met.
    if (prototypePath.isEmpty()) {
      // Initial-shape and shape names are unique in the run: the prototype of each such shape is new.
      if (!generated.isValid())
        generated = defineChild(prototype.stage->definePrim(usdio::Path::absoluteRoot().appendChild("generated")),
                                initialShapeName, std::string(), true);
      const usdio::Prim prim = defineChild(generated, shapeName, "Xform", true);
      prototypePath = prim.getPath();
      writePrototype(state, *prototype.stage, prim, instance);
    } else {
      writePrototypeIfMissing(state, *prototype.stage, prototypePath, instance);
    }
    writeInstance(state, initialShapePrim, shapeName, *prototype.stage, prototypePath, instance);
  }
}

// Needs the layer root prims already written by writeInitialShape, since the references made here
// point at them by path.
void finishRun(USDEncoderState& state, const vrd::AttributeMap& options) {
  const std::shared_ptr<usdio::Stage> root = state.getRootStage();
  const usdio::Prim rootPrim = state.defineRootPrim();
  root->setDefaultPrim(rootPrim);
  usdio::setKind(rootPrim, "group");
  for (size_t layer = 0; layer < state.getLayerCount(); ++layer) {
    const int32_t index = static_cast<int32_t>(layer);
    usdio::Path path = rootPrim.getPath();
    usdio::Prim prim = rootPrim;
    // Each component adds one Xform below the root prim: a layer named "city/block" ends at
    // /{root}/city/block, and "city/park" reuses the same "city" prim. After the loop, prim is the
    // last one, and that is where the layer is referenced.
    for (const std::string& component : state.getLayerNamePath(index)) {
      path = path.appendChild(component);
      prim = usdio::defineXform(*root, path);
    }
    const std::shared_ptr<usdio::Stage> layerStage = state.getLayerStage(index);
    prim.addReference(usdio::Reference{state.relativeLayerPath(*layerStage, *root), state.getLayerPrimPath(index),
                                       usdio::LayerOffset{}});
  }
  // Comes last because it saves the stages and drops the state's layer and prototype entries,
  // after which no more prims can be written through them.
  state.finishOutput(options);
}

USDEncoder::USDEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks)
    : common::EncoderBase<USDEncoder>(id, options, callbacks) {}

USDEncoder::~USDEncoder() = default;

void USDEncoder::init(vrdx::GenerateContext& context) {
  // The old state goes before the options are checked, so a null option map leaves none behind
  // from an earlier run.
  mState.reset();
  if (getOptions() == nullptr)
    throw vrdx::StatusException(vrd::STATUS_ILLEGAL_VALUE);
  mState = std::make_unique<USDEncoderState>(context.getCallbacks());
  mState->readOptions(*getOptions());
}

bool USDEncoder::errorFallback() const {
  const vrd::AttributeMap* options = getOptions();
  // Without options the fallback counts as switched on, the same default as for a missing key.
  return options == nullptr || common::readBoolOption(*options, common::options::errorFallback::key(), true);
}

void USDEncoder::encode(vrdx::GenerateContext& context, size_t initialShapeIndex) {
  if (!mState)
    throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED);
  USDEncoderState& state = *mState;
  const vrdx::InitialShape* initialShape = context.getInitialShape(initialShapeIndex);
  if (initialShape == nullptr)
    throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED);

  // The try block covers collecting alone. A failure in writeInitialShape below leaves encode
  // whatever the option says, as half-written prims cannot be replaced by the fallback geometry.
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

  // Both ways through the block above end in the preparator, so the writing code does not need to
  // know which one supplied the geometry.
  const std::vector<vrdx::EncodePreparator::FinalizedInstance> instances = state.fetchCenteredInstances();
  writeInitialShape(state, *initialShape, initialShapeIndex, instances);
}

void USDEncoder::finish(vrdx::GenerateContext& /*context*/) {
  if (!mState)
    throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED);
  // The options are dereferenced without a test because init refuses null ones before it makes a
  // state. If this call throws, the reset below is skipped and the state stays until the next init
  // or the destructor.
  finishRun(*mState, *getOptions());
  mState.reset();
}

} // namespace usd
