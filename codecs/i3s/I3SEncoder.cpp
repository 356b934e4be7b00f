//===- codecs/i3s/I3SEncoder.cpp - Generated models as I3S scene layers ---===//
#include "codecs/i3s/I3SEncoder.h"

#include "codecs/common/EncoderUtils.h"
#include "codecs/common/ExceptionMapping.h"
#include "codecs/common/OptionHelpers.h"
#include "codecs/common/OptionReaders.h"
#include "codecs/common/Options.h"
#include "codecs/i3s/AttributeManager.h"
#include "codecs/i3s/GeometryFillers.h"
#include "codecs/i3s/I3SCoordSys.h"
#include "codecs/i3s/I3SOptions.h"
#include "codecs/i3s/MergeableNodeContent.h"
#include "codecs/i3s/SceneLayerWriters.h"
#include "codecs/i3s/Store.h"
#include "codecs/i3s/StoreTrees.h"

#include "util/StringConversion.h"
#include "vrd/AttributeMap.h"
#include "vrd/InitialShape.h"
#include "vrd/SimpleOutputCallbacks.h"
#include "vrdx/GenerateContext.h"
#include "vrdx/InitialShape.h"
#include "vrdx/Material.h"
#include "vrdx/ShapeIterator.h"
#include "vrdx/Texture.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace opts = common::options;

namespace {

// Runs one encode from options to written scene layers. Initialization reads the options into a
// shared state, then creates the coordinate system and the layers, in that order because each step
// uses the one before. Each initial shape is then turned into a node content by a geometry filler
// and added to the store of the layer its settings name. Output waits until the finish step, which
// writes every layer that received features, as a package or into a folder, through a writer that
// may compress. Material ordering is defined here as well.
constexpr uint32_t FILE_NAME_ENTITY = 5;
constexpr int SKIP = 1;

template <typename T> T entryOr(const std::vector<T>& values, size_t i, T fallback) {
  return i < values.size() ? values[i] : fallback;
}

// Overload resolution prefers this non-template version for std::vector<bool>, whose packed
// elements are not ordinary bool objects.
bool entryOr(const std::vector<bool>& values, size_t i, bool fallback) {
  return i < values.size() ? static_cast<bool>(values[i]) : fallback;
}

// Built on first use and kept until the program ends, so the returned reference stays valid. It
// lets option readers fall back to their defaults when the encoder has no options.
const vrd::AttributeMap& emptyOptions() {
  static const struct Holder {
    vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> map{
        vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>(vrd::AttributeMapBuilder::create())->createAttributeMap()};
  } holder;
  return *holder.map;
}

} // namespace

// Each namespace is drawn from namePreparator, so that member must be declared before the three
// that use it.
I3SEncodeState::I3SEncodeState()
    : materialNamespace(namePreparator.newNamespace()), meshNamespace(namePreparator.newNamespace()),
      fileNamespace(namePreparator.newNamespace()) {}

I3SEncodeState::~I3SEncodeState() = default;

// Fills the plain settings first and the per-layer lists last. The lists are aligned with
// layerUIDs, whose length decides how many layers there will be.
void I3SEncodeState::readOptions(const vrd::AttributeMap& options) {
  common::getBaseNameOption(options, baseName);
  outputPath = i3s::readStringOption(options, opts::outputPath::key(), L"");
  namePreparator.setDelimiter(
      i3s::readStringOption(options, opts::shapeNameDelimiter::key(), opts::shapeNameDelimiter::defaultValue()));
  compression = i3s::readBoolOption(options, opts::compression::key(), true);
  writePackage = i3s::readBoolOption(options, i3s::keys::writePackage(), true);
  emitReports = i3s::readBoolOption(options, opts::emitReports::key(), true);
  writeLog = i3s::readBoolOption(options, opts::writeLog::key(), false);
  backfaceCulling = i3s::readBoolOption(options, i3s::keys::backfaceCulling(), false);
  featureGranularity = common::readEnumOption(options, opts::featureGranularity::key(),
                                              i3s::featureGranularityEnumerants(), i3s::FEATURE_PER_SHAPE);
  skipExisting = common::readExistingFiles(options) == SKIP;
  maxDepth = i3s::readIntOption(options, i3s::keys::maxDepth(), 2);
  // Cleared first because a missing option is accepted here and must leave no ids behind.
  layerUIDs.clear();
  (void)i3s::readStringArrayOption(options, i3s::keys::layerUID(), layerUIDs);
  ignoreLayers = i3s::readBoolOption(options, i3s::keys::ignoreLayers(), true);
  // Without layers the lists below stay unread; getLayerSettings checks the same flag and uses the
  // single settings instead.
  if (ignoreLayers)
    return;

  size_t n = layerUIDs.size();
  std::vector<std::wstring> names;
  // With ids present, the names are brought to the same length: three ids and one name give that
  // name followed by two defaults, and surplus names are cut. Without ids the given names are kept
  // as they are.
  if (!i3s::readStringArrayOption(options, i3s::keys::layerName(), names))
    names.assign(n, i3s::defaultLayerName());
  else if (n != 0 && names.size() != n)
    names.resize(n, i3s::defaultLayerName());

  std::vector<std::wstring> granularities;
  if (!i3s::readStringArrayOption(options, i3s::keys::layerFeatureGranularity(), granularities)) {
    layerFeatureGranularities.assign(n, i3s::FEATURE_PER_SHAPE);
  } else {
    size_t m = granularities.size();
    // With no ids to align to, the length of the granularity list takes over as n for the steps
    // that follow.
    if (n == 0)
      n = m;
    // Bounds the copy on both sides: three ids with two granularities set the first two entries
    // and leave the third at FEATURE_PER_SHAPE.
    m = std::min(m, n);
    layerFeatureGranularities.assign(n, i3s::FEATURE_PER_SHAPE);
    // A negative id is raised to 0, which createGeometryFiller takes as one feature per initial
    // shape.
    for (size_t i = 0; i < m; ++i)
      layerFeatureGranularities[i] = std::max(0, i3s::featureGranularityEnumerants().getIdByValue(granularities[i]));
  }

  // A missing option means no culling for any layer. A given list is padded with false or cut only
  // when there are ids to align it to.
  if (!common::getBoolArrayOption(options, i3s::keys::layerBackfaceCulling(), layerBackfaceCulling))
    layerBackfaceCulling.assign(n, false);
  else if (!layerUIDs.empty())
    layerBackfaceCulling.resize(n, false);

  layerNames.clear();
  // Limited by both lengths, because without ids n may come from the granularities and exceed the
  // number of names.
  for (size_t i = 0; i < std::min(n, names.size()); ++i)
    layerNames.push_back(util::toUTF8FromUTF16(names[i]));
}

// Dereferences callbacks, so that pointer must be set before this is called.
void I3SEncodeState::createCoordinateSystem(const vrd::AttributeMap& options) {
  const int sceneType =
      common::readEnumOption(options, i3s::keys::sceneType(), i3s::sceneTypeEnumerants(), i3s::SCENE_GLOBAL);
  coordinateSystem =
      std::make_shared<I3SCoordSys>(*callbacks, sceneType == i3s::SCENE_LOCAL,
                                    i3s::readStringOption(options, i3s::keys::sceneWkid(), i3s::defaultWkid()),
                                    i3s::readStringOption(options, i3s::keys::sceneAuth(), i3s::defaultAuthority()));
}

// Needs the coordinate system, since each layer is constructed with a reference to it. The
// position in layers is also the index given to the layer, and getLayerSettings depends on that
// match.
void I3SEncodeState::createLayers() {
  layers.clear();
  layerIndexByUID.clear();
  if (ignoreLayers) {
    layers.push_back(
        std::make_unique<i3s::Layer>(util::toUTF8FromUTF16(baseName), 0, maxDepth, *coordinateSystem, uuids));
    return;
  }
  for (size_t i = 0; i < layerUIDs.size(); ++i) {
    layers.push_back(std::make_unique<i3s::Layer>(
        entryOr(layerNames, i, util::toUTF8FromUTF16(i3s::defaultLayerName())), i, maxDepth, *coordinateSystem, uuids));
    // A repeated id overwrites its earlier index: the ids A, B, A create three layers and map A to
    // 2.
    layerIndexByUID[layerUIDs[i]] = i;
  }
  // Layers in use without any layer id (a map the validator did not see):
  // every initial shape goes into one default layer.
  if (layers.empty())
    layers.push_back(std::make_unique<i3s::Layer>(util::toUTF8FromUTF16(i3s::defaultLayerName()), 0, maxDepth,
                                                  *coordinateSystem, uuids));
}

i3s::LayerSettings I3SEncodeState::getLayerSettings(const vrd::InitialShape& initialShape) const {
  i3s::LayerSettings settings;
  settings.emitReports = emitReports;
  if (ignoreLayers) {
    settings.backfaceCulling = backfaceCulling;
    settings.featureGranularity = featureGranularity;
    return settings;
  }
  std::wstring uid;
  // An initial shape without attributes keeps an empty uid, and one without the layer attribute
  // gets its default.
  if (const vrd::AttributeMap* attributes = initialShape.getAttributeMap())
    uid = i3s::readStringOption(*attributes, common::options::layerUID::attributeKey(),
                                common::options::layerUID::defaultValue());
  const auto position = std::find(layerUIDs.begin(), layerUIDs.end(), uid);
  const auto index = layerIndexByUID.find(uid);
  // A repeated id names the layer of its last entry, with the settings of
  // its first.
  size_t entry = 0;
  if (position != layerUIDs.end() && index != layerIndexByUID.end()) {
    // For the ids A, B, A, a shape with uid A goes to layer 2 but takes the settings of entry 0. A
    // uid that is not listed keeps entry 0 and the initial layer index of the settings.
    settings.layerIndex = index->second;
    entry = static_cast<size_t>(position - layerUIDs.begin());
  }
  // Read with a fallback because the lists may be shorter than the entry, or empty.
  settings.backfaceCulling = entryOr(layerBackfaceCulling, entry, false);
  settings.featureGranularity = entryOr(layerFeatureGranularities, entry, int32_t{i3s::FEATURE_PER_SHAPE});
  return settings;
}

std::wstring I3SEncodeState::makePackageName(size_t layerIndex) {
  std::wstring name = baseName;
  // With layers in use, the base name "city" and layer 1 called "Trees" give "city_1_Trees.slpk";
  // otherwise the result is "city.slpk". Both are then made legal and unique among the file names
  // of this run.
  if (!ignoreLayers)
    name += L"_" + std::to_wstring(layerIndex) + L"_" + util::toUTF16FromUTF8(layers.at(layerIndex)->getName());
  name += L".slpk";
  namePreparator.legalizeAndUniquify(name, FILE_NAME_ENTITY, fileNamespace);
  return name;
}

bool I3SEncodeState::skipsPackage(const std::wstring& fileName) const {
  if (!skipExisting)
    return false;
  const std::filesystem::path path =
      std::filesystem::path(util::toUTF8FromUTF16(outputPath)) / util::toUTF8FromUTF16(fileName);
  // This overload reports failure through the error code and does not throw, so an unreadable path
  // cannot end the encode here.
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  // Only an existing target is kept; an error on the path lets the write go
  // ahead, and the host's open decides.
  return !error && status.type() != std::filesystem::file_type::not_found &&
         status.type() != std::filesystem::file_type::none;
}

// The base name "city" and layer 0 give "city/layers/0/".
std::wstring I3SEncodeState::makeFolderPrefix(size_t layerIndex) const {
  return baseName + L"/layers/" + std::to_wstring(layerIndex) + L"/";
}

std::unique_ptr<i3s::Writer> I3SEncodeState::createPackageWriter(const std::wstring& fileName) const {
  std::unique_ptr<i3s::Writer> writer = std::make_unique<i3s::PackageWriter>(fileName, *callbacks, writeLog);
  // The compressing writer takes ownership of the package writer and stands in front of it, so
  // callers use one interface in either case.
  if (compression)
    writer = std::make_unique<i3s::GZipWriter>(std::move(writer));
  return writer;
}

std::unique_ptr<i3s::Writer> I3SEncodeState::createFolderWriter(size_t layerIndex) const {
  std::unique_ptr<i3s::Writer> writer =
      std::make_unique<i3s::FileSystemWriter>(makeFolderPrefix(layerIndex), *callbacks, writeLog);
  if (compression)
    writer = std::make_unique<i3s::GZipWriter>(std::move(writer));
  return writer;
}

namespace i3s {

namespace {

// Texture 0 of "diffuseMap" when it is present and valid, else null.
const vrdx::Texture* validDiffuseTexture(const vrdx::Material& material) {
  const std::vector<std::shared_ptr<vrdx::Texture>>& textures = material.diffuseMap();
  if (textures.empty() || textures[0] == nullptr || !textures[0]->isValid())
    return nullptr;
  return textures[0].get();
}

} // namespace

// A strict ordering by rendering properties and not by address, so two material objects that agree
// in all compared values are equivalent. Both pointers must be non-null. Only the presence and
// format of the diffuse texture count, not which texture it is, so materials with different images
// of one format can be equivalent.
bool materialDefinitionLess(const std::shared_ptr<vrdx::Material>& a, const std::shared_ptr<vrdx::Material>& b) {
  if (a == b)
    return false;
  const vrdx::Texture* ta = validDiffuseTexture(*a);
  const vrdx::Texture* tb = validDiffuseTexture(*b);
  // A material without a texture sorts first. Past this check either both have one or neither has,
  // so testing ta alone is enough below.
  if ((ta != nullptr) != (tb != nullptr))
    return ta == nullptr;
  if (ta != nullptr && ta->getFormat() != tb->getFormat())
    return ta->getFormat() < tb->getFormat();
  // A NaN opacity counts as translucent.
  const bool translucentA = !(a->opacity() == 1.0);
  // Opacity matters only as opaque or not: 0.3 and 0.7 are equivalent here, and opaque materials
  // sort first.
  const bool translucentB = !(b->opacity() == 1.0);
  if (translucentA != translucentB)
    return !translucentA;
  if (a->reflectivity() != b->reflectivity())
    return a->reflectivity() < b->reflectivity();
  if (a->shininess() != b->shininess())
    return a->shininess() < b->shininess();
  const std::vector<double>& sa = a->specularColor();
  const std::vector<double>& sb = b->specularColor();
  return std::lexicographical_compare(sa.begin(), sa.end(), sb.begin(), sb.end());
}

} // namespace i3s

I3SEncoder::I3SEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks)
    : common::EncoderBase<I3SEncoder>(id, options, callbacks), mState(std::make_unique<I3SEncodeState>()) {}

I3SEncoder::~I3SEncoder() = default;

// The order matters: the coordinate system needs the callbacks, and the layers need both the
// options and the coordinate system.
void I3SEncoder::init(vrdx::GenerateContext& /*context*/) {
  I3SEncodeState& s = *mState;
  s.callbacks = &common::toSimpleOutputCallbacks(getCallbacks());
  const vrd::AttributeMap& options = getOptions() != nullptr ? *getOptions() : emptyOptions();
  s.readOptions(options);
  s.createCoordinateSystem(options);
  s.createLayers();
  // Set once before any shape arrives, because encode hands this same state to every node content
  // it creates.
  s.preparationFlags.cleanupVertexNormals(true)
      .cleanupUVs(true)
      .instancing(true)
      .triangulate(true)
      .meshMerging(vrdx::MeshMerging::NONE)
      .mergeVertices(true)
      .processVertexNormals(vrdx::VertexNormalProcessor::SET_MISSING);
}

// Handles one initial shape from start to end. Nothing reaches the layer's store until its shapes
// have been gathered, and a missing initial shape is skipped silently.
void I3SEncoder::encode(vrdx::GenerateContext& context, size_t initialShapeIndex) {
  I3SEncodeState& s = *mState;
  const vrdx::InitialShape* initialShape = context.getInitialShape(initialShapeIndex);
  if (initialShape == nullptr)
    return;
  const i3s::LayerSettings settings = s.getLayerSettings(*initialShape);
  i3s::Layer& layer = *s.layers.at(settings.layerIndex);
  const std::wstring name = initialShape->getName() != nullptr ? initialShape->getName() : L"";
  // Shared between the filler, which puts features into it, and the store tree, which keeps it
  // after this call returns.
  const auto content =
      std::make_shared<i3s::MergeableNodeContent>(context.getCache(), s, settings.backfaceCulling, layer);
  const std::unique_ptr<i3s::GeometryFiller> filler =
      i3s::createGeometryFiller(settings.featureGranularity, content, initialShapeIndex, name,
                                initialShape->getAttributeMap(), context, settings.emitReports);
  // Covers the iteration as well as finishInitialShape, so a failure in either leads to the same
  // fallback.
  try {
    const std::shared_ptr<vrdx::LeafIterator> leaves = vrdx::LeafIterator::create(context, initialShapeIndex);
    for (std::shared_ptr<vrdx::Shape> shape = leaves->getNext(); shape != nullptr; shape = leaves->getNext())
      filler->addShape(shape);
    filler->finishInitialShape(initialShapeIndex);
  } catch (...) {
    const vrd::AttributeMap& options = getOptions() != nullptr ? *getOptions() : emptyOptions();
    // With the fallback turned off the original exception goes on to the caller, and this initial
    // shape adds nothing to the store.
    if (!i3s::readBoolOption(options, opts::errorFallback::key(), true))
      throw;
    // Runs inside the handler but outside the try block, so an exception thrown by the fallback
    // itself leaves encode.
    filler->addFallbackShape(*initialShape);
    common::reportEncodeException("I3SEncoder::encode", initialShapeIndex,
                                  common::toSimpleOutputCallbacks(getCallbacks()));
  }
  // Content without features is dropped here, which keeps empty nodes out of the tree and their
  // report fields out of the attribute manager.
  if (!content->hasFeatures())
    return;
  i3s::Store& store = layer.getStore();
  // The content is given its store before it joins that store's tree.
  content->setStore(store);
  store.storeTree->add(content);
  store.attributeManager->registerFields(content->getReportTypes());
}

// Runs after all initial shapes are encoded, since a layer can be written only when its tree and
// field counts are complete.
void I3SEncoder::finish(vrdx::GenerateContext& /*context*/) {
  I3SEncodeState& s = *mState;
  for (const std::unique_ptr<i3s::Layer>& layer : s.layers) {
    // A layer that never gave out a feature id has nothing to write.
    if (layer->nextFeatureId <= 1)
      continue;
    if (s.writePackage)
      writeLayerPackage(*layer);
    else
      writeLayerFolder(*layer);
  }
}

void I3SEncoder::writeLayerPackage(i3s::Layer& layer) {
  I3SEncodeState& s = *mState;
  const std::wstring fileName = s.makePackageName(layer.getIndex());
  const std::unique_ptr<i3s::Writer> writer = s.createPackageWriter(fileName);
  // Leaves before begin, so nothing of this layer is written. The name has already been drawn from
  // fileNamespace, so skipping a package does not change the names of later layers.
  if (s.skipsPackage(fileName))
    return;
  writer->begin();
  layer.write(*writer);
  writer->finish();
}

// Follows the same begin, write, finish sequence as a package but does not consult skipExisting.
// An exception from the write leaves finish uncalled.
void I3SEncoder::writeLayerFolder(i3s::Layer& layer) {
  I3SEncodeState& s = *mState;
  const std::unique_ptr<i3s::Writer> writer = s.createFolderWriter(layer.getIndex());
  writer->begin();
  layer.write(*writer);
  writer->finish();
}
