//===- codecs/collada/ColladaEncoder.cpp - Generated models as COLLADA ----===//
#include "codecs/collada/ColladaEncoder.h"

#include "codecs/collada/ColladaDocumentWriter.h"
#include "codecs/collada/ColladaEncoderOptions.h"
#include "codecs/collada/ColladaOutput.h"
#include "codecs/common/EncoderUtils.h"
#include "codecs/common/ExceptionMapping.h"
#include "codecs/common/MeshPreparationFlags.h"
#include "codecs/common/OptionReaders.h"
#include "codecs/common/Options.h"

#include "util/StringConversion.h"
#include "vrd/AttributeMap.h"
#include "vrd/Callbacks.h"
#include "vrd/LogLevel.h"
#include "vrd/SimpleOutputCallbacks.h"
#include "vrdx/EncodePreparator.h"
#include "vrdx/GenerateContext.h"
#include "vrdx/InitialShape.h"
#include "vrdx/LeafShapeReportingStrategy.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/Shape.h"
#include "vrdx/ShapeIterator.h"
#include "vrdx/StatusException.h"
#include "vrdx/WriteFirstReportsAccumulator.h"

namespace {

// Collects the leaf shapes of the initial shapes in a preparator, turns them into groups of
// finalized instances and writes each batch of groups as one COLLADA document through the host's
// callbacks. init builds the run's Context, encode fills it and may write a file, and finish
// writes what is left and drops the Context. fetch fills the groups from the preparator and
// writeFile consumes them; the fetched flag tells whether added leaves still await a fetch. A
// batch is one initial shape with START_SHAPE, otherwise whatever gathers until the memory budget
// is reached or the run ends.
constexpr uint64_t MEGABYTE = 1048576;

// True unless the options hold a bool that says false: a null map, a value of another type and a
// failed lookup all count as true. encode rethrows a leaf error only when this returns false.
bool readErrorFallback(const vrd::AttributeMap* options) {
  if (options == nullptr)
    return true;
  const std::wstring& key = common::options::errorFallback::key();
  vrd::Status status = vrd::STATUS_OK;
  if (options->getType(key.c_str(), &status) != vrd::Attributable::PT_BOOL || status != vrd::STATUS_OK)
    return true;
  return options->getBool(key.c_str());
}

} // namespace

ColladaEncoder::ColladaEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks)
    : common::EncoderBase<ColladaEncoder>(id, options, callbacks) {}

ColladaEncoder::~ColladaEncoder() = default;

void ColladaEncoder::init(vrdx::GenerateContext& /*context*/) {
  // The old state goes first and the new one is installed by the last line, so a throw in between
  // leaves mContext null: encode then throws and finish returns at once.
  mContext.reset();
  auto context = std::make_unique<Context>();
  Context& c = *context;
  c.settings = collada::readColladaSettings(getOptions());
  c.namePreparator.setDelimiter(c.settings.shapeNameDelimiter);
  c.materialNamespace = collada::ColladaNamePreparator::newColladaNamespace();
  c.meshNamespace = collada::ColladaNamePreparator::newColladaNamespace();
  c.textureNamespace = c.namePreparator.newNamespace();
  c.fileNamespace = c.namePreparator.newNamespace();
  c.preparator = vrdx::EncodePreparator::create(true, c.namePreparator, c.meshNamespace, c.materialNamespace, nullptr);
  // Nothing has been added yet, so a run without leaves finishes without a fetch or a file.
  c.fetched = true;
  c.fileIndex = 0;
  c.pendingSize = 0;
  mContext = std::move(context);
}

void ColladaEncoder::encode(vrdx::GenerateContext& context, size_t initialShapeIndex) {
  if (mContext == nullptr)
    throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED, "COLLADA encoder used without init");
  Context& c = *mContext;
  const vrdx::InitialShape* initialShape = context.getInitialShape(initialShapeIndex);
  const vrd::AttributeMap* attributes = initialShape != nullptr ? initialShape->getAttributeMap() : nullptr;
  bool added = false;
  try {
    std::shared_ptr<vrdx::ReportingStrategy> strategy;
    if (c.settings.reportMode == collada::PROPAGATE_TO_LEAF)
      strategy = vrdx::LeafShapeReportingStrategy::create(context, initialShapeIndex,
                                                          vrdx::WriteFirstReportsAccumulator::create());
    const std::shared_ptr<vrdx::LeafIterator> leaves = vrdx::LeafIterator::create(context, initialShapeIndex);
    for (std::shared_ptr<vrdx::Shape> shape = leaves->getNext(); shape != nullptr; shape = leaves->getNext()) {
      const std::shared_ptr<vrdx::Reports> reports =
          strategy != nullptr ? strategy->getReports(static_cast<uint32_t>(shape->getID())) : nullptr;
      c.preparator->add(context.getCache(), shape, attributes, reports);
      added = true;
    }
  } catch (...) {
    if (!readErrorFallback(getOptions()))
      throw;
    // The initial shape itself is added after the error is reported. It counts as added, so the
    // batch is still written.
    common::reportEncodeException("ColladaEncoder::encode", initialShapeIndex, *getCallbacks());
    c.preparator->add(context.getCache(), initialShape, initialShapeIndex);
    added = true;
  }
  // An initial shape without leaves does not become pending: it triggers no file and gets no error
  // from writeFile.
  if (!added)
    return;
  c.pendingInitialShapes.push_back(initialShapeIndex);
  c.fetched = false;
  // fetch subtracts this point from the global offset, so it has to be set before the fetches
  // below.
  c.localOffsetPoint = common::computeOffset(&context, initialShapeIndex, c.settings.localOffset, c.preparator);

  // Fetching now gives this initial shape a named group of its own. Otherwise its leaves wait in
  // the preparator and end up in an unnamed group, possibly with those of other initial shapes.
  if (c.settings.createShapeGroups || c.settings.fileGranularity == collada::START_SHAPE)
    fetch(c, initialShape);

  bool write = c.settings.fileGranularity == collada::START_SHAPE;
  // The comparison is in bytes: a budget of 500 gives 500 * 1048576 = 524288000. The cast widens
  // before the product, since 4096 megabytes already exceed 32 bits. A budget of 0 or less
  // triggers no write here and leaves the file to finish.
  if (c.settings.fileGranularity == collada::MEMORY_BUDGET && c.settings.memoryBudget >= 1)
    write =
        c.pendingSize + c.preparator->estimateSize(false) >= static_cast<uint64_t>(c.settings.memoryBudget) * MEGABYTE;
  if (!write)
    return;
  try {
    if (!c.fetched)
      fetch(c, nullptr);
    writeFile(c, initialShape != nullptr ? initialShape->getName() : L"");
  } catch (...) {
    // The pending geometry goes with the failed file.
    c.pendingSize = 0;
    c.groups.clear();
    c.pendingInitialShapes.clear();
    throw;
  }
}

void ColladaEncoder::finish(vrdx::GenerateContext& /*context*/) {
  if (mContext == nullptr)
    return;
  // The state goes whatever happens below.
  const std::unique_ptr<Context> context = std::move(mContext);
  Context& c = *context;
  if (!c.fetched)
    fetch(c, nullptr);
  if (!c.groups.empty())
    writeFile(c, nullptr);
}

void ColladaEncoder::fetch(Context& c, const vrdx::InitialShape* initialShape) {
  const collada::ColladaSettings& s = c.settings;
  c.pendingSize += c.preparator->estimateSize(false);
  c.groups.emplace_back();
  ShapeGroup& group = c.groups.back();
  if (initialShape != nullptr && initialShape->getName() != nullptr)
    group.name = util::toUTF8FromUTF16(initialShape->getName());
  // With a global offset of 100 and a local point of 30, the axis gets 70.
  for (size_t a = 0; a < 3; ++a)
    c.effectiveOffset[a] = s.globalOffset[a] - c.localOffsetPoint[a];

  // Only INSTANCED turns instancing on. PER_MATERIAL and INSTANCED both merge by material, while
  // AS_GENERATED keeps the meshes unmerged.
  vrdx::EncodePreparator::PreparationFlags flags;
  flags.instancing(s.meshGranularity == collada::INSTANCED)
      .meshMerging(s.meshGranularity == collada::AS_GENERATED ? vrdx::MeshMerging::NONE
                                                              : vrdx::MeshMerging::BY_MATERIAL);
  common::setMeshOptionFlags(flags, s, c.effectiveOffset.data());
  vrd::SimpleOutputCallbacks* statistics =
      s.writeLog ? dynamic_cast<vrd::SimpleOutputCallbacks*>(getCallbacks()) : nullptr;
  std::vector<vrdx::EncodePreparator::FinalizedInstance> finalized;
  c.preparator->fetchFinalizedInstances(finalized, flags, statistics);
  group.instances.reserve(finalized.size());
  for (const vrdx::EncodePreparator::FinalizedInstance& instance : finalized)
    group.instances.push_back({instance.getGeometry(), instance.getTransformation(), instance.getMaterials(),
                               instance.getPrototypeIndex(), instance.getShapeName(), instance.getReports()});
  c.fetched = true;
}

// The index counts batches, not written files: an empty or skipped batch uses one up too.
void ColladaEncoder::resetPending(Context& c) {
  c.pendingSize = 0;
  c.groups.clear();
  c.pendingInitialShapes.clear();
  ++c.fileIndex;
}

void ColladaEncoder::writeFile(Context& c, const wchar_t* initialShapeName) {
  vrd::SimpleOutputCallbacks& callbacks = common::toSimpleOutputCallbacks(getCallbacks());
  const collada::ColladaSettings& s = c.settings;
  if (!collada::hasMeshes(c)) {
    // A COLLADA document needs a geometry and a node: nothing is opened.
    for (size_t index : c.pendingInitialShapes)
      (void)callbacks.generateError(index, vrd::STATUS_NO_GEOMETRY, L"Shape generated no COLLADA-compatible geometry.");
    resetPending(c);
    return;
  }
  const std::wstring name =
      common::createFileName(s.baseName, L".dae", s.fileGranularity, s.memoryBudget, static_cast<uint32_t>(c.fileIndex),
                             initialShapeName, c.namePreparator, c.fileNamespace);
  // Starts as an error, so a callback that leaves the status untouched counts as a failed open.
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  const uint64_t handle = callbacks.open(
      getID().c_str(), vrd::CT_GEOMETRY, name.c_str(), vrd::SimpleOutputCallbacks::SE_UTF8,
      s.skipExisting ? vrd::SimpleOutputCallbacks::IF_NOT_EXISTING : vrd::SimpleOutputCallbacks::REPLACE, &status);
  if (status == vrd::STATUS_FILE_ALREADY_EXISTS) {
    vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>(
        "Encoder '%s' : must not override, skipping write operation of '%s'.") %
        getID() % name;
    resetPending(c);
    return;
  }
  if (status != vrd::STATUS_OK) {
    common::logOpenFailure(getID(), name);
    throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED);
  }
  collada::HostOutput output(callbacks, handle);
  output.setInitialShapes(c.pendingInitialShapes);
  {
    // The document is written to a temporary file first and then copied to the host's handle. The
    // braces end the folder's life before the output is closed.
    const collada::TemporaryFolder folder;
    const std::filesystem::path document = folder.path() / "document.dae";
    // Handle and callbacks must be set before writeDocument, which sends the statistics there.
    c.outputHandle = handle;
    c.callbacks = &callbacks;
    collada::writeDocument(c, document);
    collada::copyToHost(document, output, getID(), name);
  }
  if (output.close() != vrd::STATUS_OK) {
    vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("Encoder '%s' : failed to close file/block '%s'.") % getID() %
        name;
    throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED);
  }
  resetPending(c);
}
