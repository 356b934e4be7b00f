//===- codecs/fbx/FBXEncoder.cpp - The FBX geometry encoder ---------------===//
#include "codecs/fbx/FBXEncoder.h"

#include "codecs/common/EncoderUtils.h"
#include "codecs/common/ExceptionMapping.h"
#include "codecs/common/OptionReaders.h"
#include "codecs/common/Options.h"
#include "codecs/encoder_support/CatalogueOptions.h"
#include "codecs/encoder_support/CatalogueReaders.h"
#include "codecs/fbx/FBXEncoderState.h"
#include "codecs/fbx/FBXOptionLimits.h"
#include "codecs/fbx/FBXSdkLock.h"

#include "vrd/AttributeMap.h"
#include "vrd/SimpleOutputCallbacks.h"
#include "vrdx/GenerateContext.h"
#include "vrdx/InitialShape.h"
#include "vrdx/ShapeIterator.h"
#include "vrdx/StatusException.h"

#include <filesystem>
#include <mutex>

namespace fbx {

namespace opts = common::options;

namespace {

// Collects the leaf shapes of each initial shape in a preparator, turns them into nodes of an FBX
// scene and exports that scene as one or more files. init builds the run state, encode feeds it
// shape by shape and decides when a file is due, and finish flushes what is left and drops the
// state. These steps share mState, so encode throws when init has not installed one. Scene
// building and export run under the FBX mutex, while collecting leaves does not take it.
constexpr uint64_t MEGABYTE = 1048576;

// Falls back on a failed status as well as on a null text. A text that was set but is empty counts
// as a value and is returned as it is.
std::wstring readWide(const vrd::AttributeMap& options, const std::wstring& key, const std::wstring& fallback) {
  vrd::Status status = vrd::STATUS_OK;
  const wchar_t* value = options.getString(key.c_str(), &status);
  return status == vrd::STATUS_OK && value != nullptr ? std::wstring(value) : fallback;
}

// Does no range check: a zero or negative number that was set is returned, so the caller has to
// cope with it, as encode does for the memory budget.
int32_t readInt(const vrd::AttributeMap& options, const std::wstring& key, int32_t fallback) {
  vrd::Status status = vrd::STATUS_OK;
  const int32_t value = options.getInt(key.c_str(), &status);
  return status == vrd::STATUS_OK ? value : fallback;
}

} // namespace

FBXEncoder::FBXEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks)
    : common::EncoderBase<FBXEncoder>(id, options, callbacks) {}

FBXEncoder::~FBXEncoder() = default;

// Without an option map the state keeps its member initialisers, for instance a binary file and a
// budget of 500. The precisions and the atlas size go through the same readers the options
// validator uses, so both arrive at the same numbers.
void FBXEncoder::readOptions(FBXEncoderState& s) const {
  const vrd::AttributeMap* map = getOptions();
  if (map == nullptr)
    return;
  const vrd::AttributeMap& o = *map;
  common::getStringOptionUTF8(o, opts::applicationName::key(), s.applicationName);
  common::getStringOptionUTF8(o, opts::applicationVersion::key(), s.applicationVersion);
  common::getStringOptionUTF8(o, opts::applicationString::key(), s.applicationString);
  common::getStringOptionUTF8(o, opts::applicationVendor::key(), s.applicationVendor);
  common::getStringOptionUTF8(o, opts::author::key(), s.author);
  s.outputPath = readWide(o, opts::outputPath::key(), L"");
  s.tempPath = readWide(o, opts::tempPath::key(), L"");
  s.baseName = L"base_name";
  common::getBaseNameOption(o, s.baseName);
  s.fileGranularity = common::getFileGranularityOption(o);
  s.memoryBudget = readInt(o, opts::memoryBudget::key(), 500);
  // Only id 1 skips existing files; any other id leaves the flag false.
  s.skipExistingFiles = common::getExistingFilesOption(o) == 1;
  s.createShapeGroups = common::getBoolOption(o, opts::createShapeGroups::key(), false);
  s.meshGranularity = common::getMeshGranularityOption(o);
  s.writeLog = common::getBoolOption(o, opts::writeLog::key(), false);
  s.includeMaterials = common::getBoolOption(o, opts::includeMaterials::key(), true);
  s.collectTextures = common::getBoolOption(o, opts::collectTextures::key(), true);
  s.createTextureAtlases = common::getBoolOption(o, opts::createTextureAtlases::key(), false);
  s.maxAtlasDim = readMaxAtlasDim(o);
  s.atlasAddWrapBorder = common::getBoolOption(o, opts::atlasAddWrapBorder::key(), true);
  s.vertexNormals = common::getVertexNormalsOption(o);
  s.normalsIndexing = common::getNormalsIndexingOption(o);
  s.textureCoordinates = common::getTextureCoordinatesOption(o);
  s.localOffsetMode = common::getLocalOffsetOption(o);
  {
    vrd::Status status = vrd::STATUS_OK;
    size_t count = 0;
    const double* values = o.getFloatArray(opts::globalOffset::key().c_str(), &count, &status);
    // The array must hold exactly three numbers. One with two or four is ignored as a whole and
    // the offset stays at 0, 0, 0.
    if (status == vrd::STATUS_OK && values != nullptr && count == 3)
      s.globalOffset = {values[0], values[1], values[2]};
  }
  s.fileType = common::getFileTypeOption(o);
  // Tests the file type just read, so it has to stay after that assignment. A text file turns
  // embedding off even when the option asks for it.
  s.embedTextures = common::getBoolOption(o, opts::embedTextures::key(), false) && s.fileType != choice::FILE_TEXT;
  s.shapeNameDelimiter = readWide(o, opts::shapeNameDelimiter::key(), L"_");
  s.mergeVertices = common::getBoolOption(o, opts::mergeVertices::key(), true);
  s.mergeNormals = common::getBoolOption(o, opts::mergeNormals::key(), true);
  s.mergeTexcoords = common::getBoolOption(o, opts::mergeTexcoords::key(), true);
  s.vertexPrecision = readVertexPrecision(o);
  s.normalPrecision = readNormalPrecision(o);
  s.texcoordPrecision = readTexcoordPrecision(o);
  s.triangulateMeshes = common::getBoolOption(o, opts::triangulateMeshes::key(), false);
  s.facesWithHoles = common::getFacesWithHolesOption(o);
}

// Refuses unsuitable callbacks first, before touching the state of an earlier run. The new state
// is then filled in a local pointer and installed last, so a throw on the way leaves mState null
// and encode refuses to run.
void FBXEncoder::init(vrdx::GenerateContext& /*context*/) {
  vrd::SimpleOutputCallbacks& callbacks = common::toSimpleOutputCallbacks(getCallbacks());
  const vrd::AttributeMap* options = getOptions();
  const int fileType = options != nullptr ? common::getFileTypeOption(*options) : choice::FILE_BINARY;
  // Our binary writer never seeks, but binary output is refused on such
  // callbacks all the same: hosts rely on that answer.
  if (!callbacks.canSeek() && fileType == choice::FILE_BINARY)
    throw vrdx::StatusException(vrd::STATUS_ILLEGAL_CALLBACK_OBJECT);

  auto state = std::make_unique<FBXEncoderState>();
  mState.reset();
  FBXEncoderState& s = *state;
  readOptions(s);
  // Delimiter and text mode come from readOptions, which therefore has to run before the name
  // preparator is set up.
  s.namePreparator.setDelimiter(s.shapeNameDelimiter);
  s.namePreparator.setTextMode(s.fileType == choice::FILE_TEXT);
  s.materials = s.namePreparator.newNamespace();
  s.meshes = s.namePreparator.newNamespace();
  s.shapes = s.namePreparator.newNamespace();
  s.nodes = s.namePreparator.newNamespace();
  s.textures = s.namePreparator.newNamespace();
  s.outputNames = s.namePreparator.newNamespace();
  // Takes the mesh and material namespaces created above, so those have to exist by now.
  s.preparator = vrdx::EncodePreparator::create(true, s.namePreparator, s.meshes, s.materials, nullptr);
  s.written = true;
  s.fileCount = 0;
  std::error_code error;
  // Uses the overload that reports through an error code instead of throwing. A temp path that is
  // missing or cannot be queried is replaced by the output path.
  if (!std::filesystem::exists(std::filesystem::path(s.tempPath), error) || error)
    s.tempPath = s.outputPath;
  mState = std::move(state);
}

bool FBXEncoder::errorFallback() const {
  const vrd::AttributeMap* options = getOptions();
  return options == nullptr || common::getBoolOption(*options, opts::errorFallback::key(), true);
}

// Brings the state back to "no file open" after scene building or export threw, so that the next
// shape starts a fresh file. The material and texture maps and the mesh list hold raw pointers to
// objects of the abandoned scene and must not reach the next one. The texture file names and the
// file count belong to the whole run and are kept.
void FBXEncoder::resetAfterFailure(FBXEncoderState& s) const {
  s.preparator->clear();
  s.materialMap.clear();
  s.textureMap.clear();
  s.materialIndex = 0;
  s.meshList.clear();
  s.geometryIndex.clear();
  s.initialShapeIndices.clear();
  s.shapes->clear();
  s.nodes->clear();
  s.sdkGuard.release();
  s.scene = nullptr;
  s.fileSizeTotal = 0;
  // The preparator was emptied above, so finish must not try to write it.
  s.written = true;
}

void FBXEncoder::encode(vrdx::GenerateContext& context, size_t initialShapeIndex) {
  if (mState == nullptr)
    throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED);
  FBXEncoderState& s = *mState;
  const vrdx::InitialShape* initialShape = context.getInitialShape(initialShapeIndex);
  const vrd::AttributeMap* attributes = initialShape != nullptr ? initialShape->getAttributeMap() : nullptr;

  bool added = false;
  try {
    if (mEncodeHook)
      mEncodeHook(initialShapeIndex);
    const std::shared_ptr<vrdx::LeafIterator> leaves = vrdx::LeafIterator::create(context, initialShapeIndex);
    for (std::shared_ptr<vrdx::Shape> shape = leaves->getNext(); shape != nullptr; shape = leaves->getNext()) {
      s.preparator->add(context.getCache(), shape, attributes, nullptr);
      added = true;
    }
  } catch (...) {
    // With the fallback switched off the original exception goes to the caller, before the shape
    // is recorded below.
    if (!errorFallback())
      throw;
    // Gets no exception object, so it has to stay inside the handler, where the active exception
    // can still be looked up.
    common::reportEncodeException("FBXEncoder::encode", initialShapeIndex, *getCallbacks());
    // Stands in for the leaves with the initial shape itself. A throw from here is not caught
    // again and leaves encode.
    s.preparator->add(context.getCache(), initialShape, initialShapeIndex);
    added = true;
  }
  // A shape without leaves is not recorded and makes no file due, even with one file per initial
  // shape.
  if (!added)
    return;

  s.initialShapeIndices.push_back(initialShapeIndex);
  // Tells finish that the preparator holds shapes not yet in a scene; without it they would be
  // lost when no later call writes them.
  s.written = false;
  s.localOffset = common::computeOffset(&context, initialShapeIndex, s.localOffsetMode, s.preparator);

  bool due = s.fileGranularity == choice::START_SHAPE;
  if (s.fileGranularity == choice::MEMORY_BUDGET && s.memoryBudget > 0) {
    // The file's running total: with shape groups each shape is fetched
    // into the scene at once, so the preparator alone holds only the last.
    const uint64_t total = s.fileSizeTotal + s.preparator->estimateSize(false);
    // With the default of 500 the limit is 500 * 1048576 = 524288000 bytes, and reaching it
    // exactly already makes the file due. A budget of zero or less never gets here, so its shapes
    // stay together until finish.
    due = total >= static_cast<uint64_t>(s.memoryBudget) * MEGABYTE;
  }
  // Shapes may wait in the preparator and be written together later. Shape groups need the nodes
  // now, while the initial shape they belong to is at hand.
  if (!due && !s.createShapeGroups)
    return;

  // The FBX lock is held within this call only, never up to the next one.
  std::lock_guard<std::recursive_mutex> lock(sdkMutex());
  // The error fallback does not cover this part: a failure drops the file being built and goes to
  // the caller.
  try {
    writeScene(s, context, initialShape);
    if (due)
      exportScene(s, initialShape != nullptr ? initialShape->getName() : nullptr);
  } catch (...) {
    resetAfterFailure(s);
    throw;
  }
}

// Does nothing without a state, so a second call is harmless. Pending shapes are written first
// because that may open the scene which the next step exports. With shape groups a scene can be
// open although nothing is pending, hence the separate test.
void FBXEncoder::finish(vrdx::GenerateContext& context) {
  if (mState == nullptr)
    return;
  FBXEncoderState& s = *mState;
  {
    std::lock_guard<std::recursive_mutex> lock(sdkMutex());
    if (!s.written)
      writeScene(s, context, nullptr);
    if (s.scene != nullptr)
      exportScene(s, nullptr);
  }
  mState.reset();
}

} // namespace fbx
