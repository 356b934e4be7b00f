//===- codecs/vob/VOBEncoder.cpp - The VOB geometry encoder ---------------===//
#include "codecs/vob/VOBEncoder.h"

#include "codecs/common/EncoderUtils.h"
#include "codecs/common/ExceptionMapping.h"
#include "codecs/common/OptionReaders.h"
#include "codecs/common/Options.h"
#include "codecs/encoder_support/CatalogueReaders.h"
#include "codecs/vob/VOBEncoderState.h"
#include "codecs/vob/VOBOptionReaders.h"

#include "util/StringConversion.h"
#include "vrd/AttributeMap.h"
#include "vrd/LogLevel.h"
#include "vrd/Status.h"
#include "vrdx/GenerateContext.h"
#include "vrdx/InitialShape.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/ShapeIterator.h"
#include "vrdx/StatusException.h"

#include <filesystem>
#include <system_error>

namespace vob {

namespace opts = common::options;

namespace {

// Runs the VOB export of one generation: init turns the options into a fresh run state, encode
// adds the leaf shapes of one initial shape at a time to a shared preparator, and finish writes
// whatever is still waiting. Files also go out from encode, when every initial shape gets its own
// file or the pending geometry reaches the memory budget. A successful init creates the state and
// finish drops it; without it encode throws and finish does nothing.
constexpr uint64_t MEGABYTE = 1048576;

// A null value counts as missing even with an OK status, because building a std::wstring from a
// null pointer is undefined.
std::wstring readWide(const vrd::AttributeMap& options, const std::wstring& key, const std::wstring& fallback) {
  vrd::Status status = vrd::STATUS_OK;
  const wchar_t* value = options.getString(key.c_str(), &status);
  return status == vrd::STATUS_OK && value != nullptr ? std::wstring(value) : fallback;
}

int32_t readInt(const vrd::AttributeMap& options, const std::wstring& key, int32_t fallback) {
  vrd::Status status = vrd::STATUS_OK;
  const int32_t value = options.getInt(key.c_str(), &status);
  return status == vrd::STATUS_OK ? value : fallback;
}

// An empty path would write into the host's working directory and a missing
// one would fail only at the first write, after the geometry is generated.
void requireOutputFolder(const std::wstring& outputPath) {
  // With the error_code overload, a path that cannot be examined gives false instead of a
  // filesystem_error, so a missing folder and a plain file end in the same StatusException.
  std::error_code error;
  if (!outputPath.empty() && std::filesystem::is_directory(std::filesystem::path(outputPath), error) && !error)
    return;
  vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("VOB encoder: invalid output path: %s") % outputPath;
  throw vrdx::StatusException(vrd::STATUS_FILE_NOT_FOUND);
}

} // namespace

VOBEncoder::VOBEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks)
    : common::EncoderBase<VOBEncoder>(id, options, callbacks) {}

// Pending geometry is dropped without an export.
VOBEncoder::~VOBEncoder() = default;

void VOBEncoder::readOptions(VOBEncoderState& s) const {
  const vrd::AttributeMap* map = getOptions();
  // Without a map the state keeps its member initialisers; outputPath then has no content, and
  // init rejects it in requireOutputFolder.
  if (map == nullptr)
    return;
  const vrd::AttributeMap& o = *map;
  s.outputPath = readWide(o, opts::outputPath::key(), L"");
  common::getBaseNameOption(o, s.baseName);
  s.fileGranularity = readFileGranularity(o);
  // The number and flag fallbacks in this method repeat the initialisers in VOBEncoderState and
  // the values in writeVOBEncoderDefaults; change them together.
  s.memoryBudget = readInt(o, opts::memoryBudget::key(), 500);
  s.existingFiles = readExistingFiles(o);
  s.skipExistingFiles = s.existingFiles == 1;
  s.meshGranularity = readMeshGranularity(o);
  s.writeLog = common::getBoolOption(o, opts::writeLog::key(), false);
  s.vertexNormals = readVertexNormals(o);
  s.textureCoordinates = readTextureCoordinates(o);
  s.localOffset = readLocalOffset(o);
  {
    vrd::Status status = vrd::STATUS_OK;
    size_t count = 0;
    const double* values = o.getFloatArray(opts::globalOffset::key().c_str(), &count, &status);
    // An array of another length is ignored as a whole: two values leave the offset at 0, 0, 0
    // rather than setting x and y alone.
    if (status == vrd::STATUS_OK && values != nullptr && count == 3)
      s.globalOffset = {values[0], values[1], values[2]};
  }
  s.mergeVertices = common::getBoolOption(o, opts::mergeVertices::key(), true);
  s.mergeNormals = common::getBoolOption(o, opts::mergeNormals::key(), true);
  s.mergeTexcoords = common::getBoolOption(o, opts::mergeTexcoords::key(), true);
  s.vertexPrecision = readVertexPrecision(o);
  s.normalPrecision = readNormalPrecision(o);
  s.texcoordPrecision = readTexcoordPrecision(o);
  s.includeMaterials = common::getBoolOption(o, opts::includeMaterials::key(), true);
  s.collectTextures = common::getBoolOption(o, opts::collectTextures::key(), true);
  s.createTextureAtlases = common::getBoolOption(o, opts::createTextureAtlases::key(), false);
  s.maxAtlasDim = readMaxAtlasDim(o);
  s.atlasAddWrapBorder = common::getBoolOption(o, opts::atlasAddWrapBorder::key(), true);
  s.shapeNameDelimiter = readWide(o, opts::shapeNameDelimiter::key(), L"_");
}

void VOBEncoder::init(vrdx::GenerateContext& /*context*/) {
  // The old run is dropped first and the new state is moved in last, so a throw in between leaves
  // mState null and a later encode fails instead of working on half-prepared state.
  mState.reset();
  auto state = std::make_unique<VOBEncoderState>();
  VOBEncoderState& s = *state;
  readOptions(s);
  requireOutputFolder(s.outputPath);
  s.namePreparator.setDelimiter(s.shapeNameDelimiter);
  s.materialNamespace = s.namePreparator.newNamespace();
  s.meshNamespace = s.namePreparator.newNamespace();
  s.textureNamespace = s.namePreparator.newNamespace();
  s.fileNamespace = s.namePreparator.newNamespace();
  // Takes the delimiter's name preparator and two of the namespaces, so these have to be set up
  // before it.
  s.encodePreparator =
      vrdx::EncodePreparator::create(true, s.namePreparator, s.meshNamespace, s.materialNamespace, nullptr);
  s.fileIndex = 0;
  s.nothingPending = true;
  mState = std::move(state);
}

// Asked at the moment of a failure, not kept in the run state; without a map or the option, the
// fallback is on.
bool VOBEncoder::errorFallback() const {
  const vrd::AttributeMap* options = getOptions();
  return options == nullptr || common::getBoolOption(*options, opts::errorFallback::key(), true);
}

void VOBEncoder::encode(vrdx::GenerateContext& context, size_t initialShapeIndex) {
  if (mState == nullptr)
    throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED);
  VOBEncoderState& s = *mState;
  const vrdx::InitialShape* initialShape = context.getInitialShape(initialShapeIndex);
  const vrd::AttributeMap* attributes = initialShape != nullptr ? initialShape->getAttributeMap() : nullptr;

  bool added = false;
  try {
    const std::shared_ptr<vrdx::LeafIterator> leaves = vrdx::LeafIterator::create(context, initialShapeIndex);
    for (std::shared_ptr<vrdx::Shape> shape = leaves->getNext(); shape != nullptr; shape = leaves->getNext()) {
      s.encodePreparator->add(context.getCache(), shape, attributes, nullptr);
      added = true;
    }
  } catch (...) {
    // Covers collecting the shapes only: an error while writing a file is thrown further whatever
    // this option says.
    if (!errorFallback())
      throw;
    common::toSimpleOutputCallbacks(getCallbacks());
    common::reportEncodeException("VOBEncoder::encode", initialShapeIndex, *getCallbacks());
    s.encodePreparator->add(context.getCache(), initialShape, initialShapeIndex);
    added = true;
  }
  // An initial shape without leaves is not recorded as pending and cannot trigger a file.
  if (!added)
    return;

  s.pendingInitialShapes.push_back(initialShapeIndex);
  s.nothingPending = false;
  // Overwritten for each initial shape, so an export sees the point computed for the latest one.
  s.localOffsetPoint = common::computeOffset(&context, initialShapeIndex, s.localOffset, s.encodePreparator);

  // A budget of 500 gives a threshold of 500 * 1048576 = 524288000. With a budget of zero or less,
  // or a granularity other than these two, nothing is due here and all geometry waits for finish.
  bool due = s.fileGranularity == choice::START_SHAPE;
  // 64-bit: a budget of 2,048 MiB or more overflows the option's own type.
  if (s.fileGranularity == choice::MEMORY_BUDGET && s.memoryBudget > 0)
    due = s.encodePreparator->estimateSize(false) >= static_cast<uint64_t>(s.memoryBudget) * MEGABYTE;
  if (!due)
    return;
  try {
    // In budget mode one file can hold several initial shapes; the name passed is that of the
    // shape that reached the limit.
    exportObject(s, initialShape != nullptr ? initialShape->getName() : nullptr);
  } catch (...) {
    // The indices of the failed file must not be carried over into the list of a later one.
    s.pendingInitialShapes.clear();
    throw;
  }
}

void VOBEncoder::finish(vrdx::GenerateContext& /*context*/) {
  if (mState == nullptr)
    return;
  // No initial shape is current any more, so the last file is exported without a shape name; if
  // nothing was added, no file is written.
  if (!mState->nothingPending)
    exportObject(*mState, nullptr);
  mState.reset();
}

} // namespace vob
