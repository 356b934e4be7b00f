//===- codecs/shapebuffer/ShapeBufferEncoder.cpp - Shape buffers for GIS hosts ===//
#include "codecs/shapebuffer/ShapeBufferEncoder.h"

#include "codecs/common/EncoderUtils.h"
#include "codecs/common/OptionReaders.h"
#include "codecs/common/Options.h"
#include "codecs/shapebuffer/MultiPatchWriter.h"
#include "codecs/shapebuffer/ShapeBufferOptions.h"
#include "codecs/shapebuffer/ShapeRecords.h"
#include "codecs/shapebuffer/TextureEncoderCache.h"

#include "util/StringConversion.h"
#include "vrd/AttributeMap.h"
#include "vrd/SimpleOutputCallbacks.h"
#include "vrdx/AllShapesReportingStrategy.h"
#include "vrdx/GenerateContext.h"
#include "vrdx/Geometry.h"
#include "vrdx/InitialShape.h"
#include "vrdx/LeafShapeReportingStrategy.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/Shape.h"
#include "vrdx/ShapeIterator.h"
#include "vrdx/StatusException.h"
#include "vrdx/SumReportsAccumulator.h"
#include "vrdx/SummarizingReportsAccumulator.h"
#include "vrdx/WriteFirstReportsAccumulator.h"

#include <string>

namespace shapebuffer {

namespace opts = common::options;

namespace {

// Encodes initial shapes and their generated leaf shapes into binary records and hands these to
// the host's output callbacks. Options are read per layer in init, which also makes the
// preparator; encode finds the layer of an initial shape, adds shapes to the preparator and calls
// the writers, which fetch the prepared geometry from it. Initial shape and features share that
// preparator, so the order of adds and fetches decides what a record holds. An initial shape gives
// at most one record of its own, a feature up to three: multipatch, polylines and points.
const wchar_t* const INITIAL_SHAPE_NAME = L"-1_initialshape";
const wchar_t* const MODEL_SUFFIX = L"_model";

// Asks for the type first, so a missing key or a value of another type gives the fallback and is
// not read as a bool.
bool readBool(const vrd::AttributeMap* options, const std::wstring& key, bool fallback) {
  if (options == nullptr)
    return fallback;
  vrd::Status status = vrd::STATUS_OK;
  if (options->getType(key.c_str(), &status) != vrd::Attributable::PT_BOOL || status != vrd::STATUS_OK)
    return fallback;
  const bool value = options->getBool(key.c_str(), &status);
  return status == vrd::STATUS_OK ? value : fallback;
}

vrdx::EncodePreparator::PreparationFlags preparationFlags(const vrd::AttributeMap* options) {
  vrdx::EncodePreparator::PreparationFlags flags;
  // Without options the hole action is 0 and triangulation stays on.
  const int holes = options != nullptr ? common::readFacesWithHoles(*options) : 0;
  // gather takes only geometry and materials from an instance, so nothing here would apply a
  // separate transformation. Merging by material matters because the multipatch writer uses the
  // first material of each geometry's list.
  flags.instancing(false)
      .meshMerging(vrdx::MeshMerging::BY_MATERIAL)
      .triangulate(readBool(options, opts::triangulateMeshes::key(), true))
      .processHoles(static_cast<vrdx::HoleProcessor::Action>(holes))
      .mergeVertices(false)
      .processVertexNormals(vrdx::VertexNormalProcessor::SET_MISSING)
      .cleanupVertexNormals(false)
      .cleanupUVs(false)
      .cutoutTextures(true)
      .atlasAddWrapBorder(false);
  return flags;
}

// Puts the same text into the log and the exception. STATUS_OK means that no status is known: the
// text then ends with a full stop instead of a description.
[[noreturn]] void failOutput(const std::wstring& encoderId, const char* action, const std::wstring& name,
                             vrd::Status status) {
  std::string message = "Encoder '" + util::toUTF8FromUTF16(encoderId) + "' : failed to " + action + " file/block '" +
                        util::toUTF8FromUTF16(name) + "'";
  message += status == vrd::STATUS_OK ? std::string(".") : std::string(": ") + vrd::getStatusDescription(status);
  // The message is an argument and not the format itself, so a percent sign in a name is printed
  // as it is.
  vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("%s") % message;
  throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED, message);
}

} // namespace

// The preparation flags are fixed here from the options, while the per-layer settings wait for
// init. One texture cache serves all multipatch records of this encoder.
ShapeBufferEncoder::ShapeBufferEncoder(const std::wstring& id, const vrd::AttributeMap* options,
                                       vrd::Callbacks* callbacks)
    : EncoderBase(id, options, callbacks), mFlags(preparationFlags(options)), mNamePreparator(L"_", L"_"),
      mTextureCache(std::make_unique<JPEGEncoderCache>(options)) {}

ShapeBufferEncoder::~ShapeBufferEncoder() = default;

// Both branches assign the same option fields, so a repeated init keeps no layer list from the
// previous one.
void ShapeBufferEncoder::init(vrdx::GenerateContext& /*context*/) {
  const vrd::AttributeMap* options = getOptions();
  if (options != nullptr) {
    mLayerUIDs = readLayerUIDs(*options);
    mGenerateModels = readGenerateModels(*options);
    mEncodeInitialShapes = readEncodeInitialShapes(*options);
    mFeatureGranularity = readFeatureGranularity(*options);
    mEmitReports = readEmitReports(*options);
    mWriteLog = readBool(options, opts::writeLog::key(), false);
    mScale = readGlobalScalingFactor(*options);
    // Stays in force unless the option holds a string that can be read.
    std::wstring delimiter = opts::shapeNameDelimiter::defaultValue();
    vrd::Status status = vrd::STATUS_OK;
    if (options->getType(opts::shapeNameDelimiter::key().c_str(), &status) == vrd::Attributable::PT_STRING) {
      const wchar_t* text = options->getString(opts::shapeNameDelimiter::key().c_str(), &status);
      if (status == vrd::STATUS_OK && text != nullptr)
        delimiter = text;
    }
    mNamePreparator.setDelimiter(delimiter);
  } else {
    mLayerUIDs.clear();
    mGenerateModels = {true};
    mEncodeInitialShapes.clear();
    mFeatureGranularity.clear();
    mEmitReports = EMIT_FULL;
    mWriteLog = false;
    mScale = 1.0;
  }
  // The namespaces are made after the delimiter is set and before the preparator, which receives
  // both.
  mMaterialNamespace = mNamePreparator.newNamespace();
  mMeshNamespace = mNamePreparator.newNamespace();
  mPreparator = vrdx::EncodePreparator::create(true, mNamePreparator, mMeshNamespace, mMaterialNamespace, nullptr);
}

// Each record is handed out during encode, so nothing is left to write.
void ShapeBufferEncoder::finish(vrdx::GenerateContext& /*context*/) {}

bool ShapeBufferEncoder::generateModels(size_t layer) const {
  // A list may be shorter than the number of layers: with {false}, layer 0 makes no models and
  // layer 1 does.
  return layer < mGenerateModels.size() ? mGenerateModels[layer] : true;
}

int32_t ShapeBufferEncoder::encodeInitialShapes(size_t layer) const {
  // A layer without an entry writes no initial shape, as encode skips SHAPE_NULL.
  return layer < mEncodeInitialShapes.size() ? mEncodeInitialShapes[layer] : SHAPE_NULL;
}

int32_t ShapeBufferEncoder::featureGranularity(size_t layer) const {
  return layer < mFeatureGranularity.size() ? mFeatureGranularity[layer] : FEATURE_PER_SHAPE;
}

// Compares the layer attribute of the initial shape, or the default name if there is no readable
// one, with the known layers. The first match wins when names repeat. The fallback 0 may be
// returned even for an empty list, because the getters above check the index themselves.
size_t ShapeBufferEncoder::findLayerIndex(const vrdx::GenerateContext& context, size_t initialShapeIndex) const {
  std::wstring layer = opts::layerUID::defaultValue();
  const vrd::AttributeMap* attributes = context.getInitialShape(initialShapeIndex)->getAttributeMap();
  if (attributes != nullptr) {
    const wchar_t* key = opts::layerUID::attributeKey().c_str();
    vrd::Status status = vrd::STATUS_OK;
    if (attributes->getType(key, &status) == vrd::Attributable::PT_STRING && status == vrd::STATUS_OK) {
      const wchar_t* value = attributes->getString(key, &status);
      if (status == vrd::STATUS_OK && value != nullptr)
        layer = value;
    }
  }
  for (size_t i = 0; i < mLayerUIDs.size(); ++i)
    if (mLayerUIDs[i] == layer)
      return i;
  vrdx::LogFwd<1, vrd::LOG_DEBUG, vrdx::LogFormatter>(
      "layer of initial shape %d cannot be determined, trying to use settings of first layer") %
      initialShapeIndex;
  return 0;
}

void ShapeBufferEncoder::encode(vrdx::GenerateContext& context, size_t initialShapeIndex) {
  const vrdx::InitialShape* initialShape = context.getInitialShape(initialShapeIndex);
  vrd::SimpleOutputCallbacks& callbacks = common::toSimpleOutputCallbacks(context.getCallbacks());
  const size_t layer = findLayerIndex(context, initialShapeIndex);

  const int32_t encoding = encodeInitialShapes(layer);
  // The initial shape is added and fetched before the first leaf is added. Moving this below the
  // leaf loop would mix the two.
  if (encoding != SHAPE_NULL) {
    mPreparator->add(context.getCache(), initialShape, initialShapeIndex);
    writeInitialShape(encoding, initialShapeIndex, callbacks);
  }

  if (!generateModels(layer))
    return;
  const int32_t granularity = featureGranularity(layer);
  // Stays null when reports are switched off; features are then written without opening a report
  // output.
  std::shared_ptr<vrdx::ReportingStrategy> strategy;
  if (mEmitReports != EMIT_NONE) {
    if (granularity == FEATURE_PER_SHAPE)
      strategy = vrdx::AllShapesReportingStrategy::create(context, initialShapeIndex,
                                                          mEmitReports == EMIT_SUM_ONLY
                                                              ? vrdx::SumReportsAccumulator::create()
                                                              : vrdx::SummarizingReportsAccumulator::create());
    else if (granularity == FEATURE_PER_LEAF_SHAPE)
      strategy = vrdx::LeafShapeReportingStrategy::create(context, initialShapeIndex,
                                                          vrdx::WriteFirstReportsAccumulator::create());
  }

  const auto leaves = vrdx::LeafIterator::create(context, initialShapeIndex);
  // Per leaf, each shape is fetched right after it is added and becomes a feature of its own. Per
  // shape, the leaves collect in the preparator until the single write after the loop.
  while (const std::shared_ptr<vrdx::Shape> shape = leaves->getNext()) {
    mPreparator->add(context.getCache(), shape, initialShape->getAttributeMap(), nullptr);
    if (granularity == FEATURE_PER_LEAF_SHAPE) {
      const int32_t id = shape->getID();
      static const std::shared_ptr<vrdx::Reports> none;
      writeFeature(id, strategy ? strategy->getReports(static_cast<uint32_t>(id)) : none, initialShape->getName(),
                   initialShapeIndex, callbacks);
    }
  }
  // The id -1 stands for the whole initial shape, since no single leaf owns this feature.
  if (granularity == FEATURE_PER_SHAPE)
    writeFeature(-1, strategy ? strategy->getReports() : nullptr, initialShape->getName(), initialShapeIndex,
                 callbacks);
}

void ShapeBufferEncoder::fetch(std::vector<vrdx::EncodePreparator::FinalizedInstance>& instances,
                               vrd::SimpleOutputCallbacks& callbacks) {
  // The preparator gets the callbacks only when the log option is on.
  mPreparator->fetchFinalizedInstances(instances, mFlags, mWriteLog ? &callbacks : nullptr);
}

// Geometry and material list of an instance land at the same index, which is how the multipatch
// writer pairs them. Null materials are skipped.
static void gather(const std::vector<vrdx::EncodePreparator::FinalizedInstance>& instances, Geometries& geometries,
                   MaterialLists* materials) {
  geometries.reserve(instances.size());
  for (const auto& instance : instances) {
    geometries.push_back(instance.getGeometry());
    if (materials != nullptr)
      materials->push_back(instance.getMaterials());
  }
}

void ShapeBufferEncoder::writeInitialShape(int32_t encoding, size_t initialShapeIndex,
                                           vrd::SimpleOutputCallbacks& callbacks) {
  std::vector<vrdx::EncodePreparator::FinalizedInstance> instances;
  fetch(instances, callbacks);
  Geometries geometries;
  MaterialLists materials;
  gather(instances, geometries, &materials);
  Bytes buffer;
  StatisticsList stats;
  StatisticsList* log = mWriteLog ? &stats : nullptr;
  // Any other encoding leaves the buffer empty, and handOut then opens no output.
  if (encoding == SHAPE_GENERAL_POLYGON)
    writePolygons(geometries, mScale, buffer, log);
  else if (encoding == SHAPE_GENERAL_MULTIPATCH)
    writeMultiPatch(geometries, materials, mScale, *mTextureCache, buffer, log);
  handOut(buffer, stats, INITIAL_SHAPE_NAME, initialShapeIndex, callbacks);
}

void ShapeBufferEncoder::writeFeature(int32_t shapeId, const std::shared_ptr<vrdx::Reports>& reports,
                                      const wchar_t* initialShapeName, size_t initialShapeIndex,
                                      vrd::SimpleOutputCallbacks& callbacks) {
  std::vector<vrdx::EncodePreparator::FinalizedInstance> instances;
  fetch(instances, callbacks);
  // Leaves before the reports are sent, so a feature without geometry reports nothing either.
  if (instances.empty()) {
    vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>("No geometries have been generated, encoding is aborted.");
    return;
  }
  // The report output is opened, filled and closed before the first geometry output opens.
  if (reports) {
    (void)callbacks.openSRLReportOutput(initialShapeName);
    common::sendReports(callbacks, reports, initialShapeIndex, shapeId);
    (void)callbacks.closeSRLReportOutput();
  }
  // Shape 7 becomes "7_model", a whole initial shape "-1_model".
  const std::wstring name = std::to_wstring(shapeId) + MODEL_SUFFIX;
  Geometries geometries;
  MaterialLists materials;
  gather(instances, geometries, &materials);
  // Each record opens its own output under the feature's name.
  const auto emit = [&](const auto& write) {
    // Fresh for each record, so its statistics are logged with its own handle and not again with
    // the next.
    Bytes buffer;
    StatisticsList stats;
    write(buffer, mWriteLog ? &stats : nullptr);
    handOut(buffer, stats, name, initialShapeIndex, callbacks);
  };
  // Records whose buffer stays empty are dropped by handOut, so the host sees between none and
  // three outputs of the same name, in this order.
  emit([&](Bytes& buffer, StatisticsList* stats) {
    writeMultiPatch(geometries, materials, mScale, *mTextureCache, buffer, stats);
  });
  emit([&](Bytes& buffer, StatisticsList* stats) { writePolylines(geometries, mScale, buffer, stats); });
  emit([&](Bytes& buffer, StatisticsList* stats) { writePoints(geometries, mScale, buffer, stats); });
}

// Runs open, write, statistics and close on one handle. Failures of open, write and close throw,
// while the results of the statistics calls are ignored.
void ShapeBufferEncoder::handOut(const Bytes& buffer, const StatisticsList& stats, const std::wstring& name,
                                 size_t initialShapeIndex, vrd::SimpleOutputCallbacks& callbacks) {
  if (buffer.empty())
    return;
  vrd::Status status = vrd::STATUS_OK;
  const uint64_t handle =
      callbacks.open(getID().c_str(), vrd::CT_GEOMETRY, name.c_str(), vrd::SimpleOutputCallbacks::SE_NATIVE,
                     vrd::SimpleOutputCallbacks::REPLACE, &status);
  if (status != vrd::STATUS_OK)
    failOutput(getID(), "open", name, status);
  status = callbacks.write(handle, buffer.data(), buffer.size());
  // The handle is closed before the throw so that it does not stay open. The result of that close
  // is dropped, as the write error is the one to report.
  if (status != vrd::STATUS_OK) {
    const size_t index[] = {initialShapeIndex};
    (void)callbacks.close(handle, index, 1);
    failOutput(getID(), "write", name, status);
  }
  // Statistics need the handle, so they are logged before the close. Their index array has another
  // element type than the one for close, hence two arrays with the same value.
  const uint64_t statsIndex[] = {initialShapeIndex};
  for (const Statistics& entry : stats)
    (void)callbacks.logStats(handle, statsIndex, 1, entry.type, entry.map.get());
  const size_t index[] = {initialShapeIndex};
  // The status from close is only tested; STATUS_OK is passed on, so the message carries no
  // description.
  if (callbacks.close(handle, index, 1) != vrd::STATUS_OK)
    failOutput(getID(), "close", name, vrd::STATUS_OK);
}

} // namespace shapebuffer
