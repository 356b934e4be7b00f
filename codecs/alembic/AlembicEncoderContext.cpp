//===- codecs/alembic/AlembicEncoderContext.cpp - One Alembic run ---------===//
#include "codecs/alembic/AlembicEncoderContext.h"

#include "codecs/alembic/AttributeProperties.h"
#include "codecs/alembic/ChildBounds.h"
#include "codecs/alembic/abcio/Schemas.h"
#include "codecs/common/EncoderUtils.h"
#include "codecs/common/OptionReaders.h"
#include "codecs/encoder_support/CatalogueReaders.h"
#include "util/StringConversion.h"
#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/InitialShape.h"
#include "vrd/LogLevel.h"
#include "vrd/SimpleOutputCallbacks.h"
#include "vrd/Status.h"
#include "vrdx/GenerateContext.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/StatusException.h"
#include "vrdx/VRDUtils.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace alembic {

namespace {

// Sets up and winds down one Alembic run. begin turns the options into settings, derives the
// preparation flags and the output name from them, opens the output through the host's callbacks
// and builds the archive and the grid on top of it. end takes this apart in reverse dependency:
// bounds, root, grid, archive, stream, then the host's handle. If an existing target is to be
// kept, mSkipped is set, the archive and grid are never made and end returns at once. Output
// failures are logged and then thrown as status exceptions.
const wchar_t* const kEncoderId = L"com.ostrell.vrd.codecs.AlembicEncoder";
constexpr std::int32_t kMaxCellSize = 32768;
constexpr std::int32_t kDefaultCellSize = 1000;

// A null value falls back just as a failed read does, while an empty string set by the caller is
// kept.
std::wstring readString(const vrd::AttributeMap& options, const wchar_t* key, const wchar_t* fallback) {
  vrd::Status status = vrd::STATUS_OK;
  const wchar_t* value = options.getString(key, &status);
  return status == vrd::STATUS_OK && value != nullptr ? std::wstring(value) : std::wstring(fallback);
}

bool readBool(const vrd::AttributeMap& options, const wchar_t* key, bool fallback) {
  vrd::Status status = vrd::STATUS_OK;
  const bool value = options.getBool(key, &status);
  return status == vrd::STATUS_OK ? value : fallback;
}

// Does no range check; both callers clamp the result themselves.
std::int32_t readInt(const vrd::AttributeMap& options, const wchar_t* key, std::int32_t fallback) {
  vrd::Status status = vrd::STATUS_OK;
  const std::int32_t value = options.getInt(key, &status);
  return status == vrd::STATUS_OK ? value : fallback;
}

std::string utf8(const std::wstring& text) {
  return util::toUTF8FromUTF16(text);
}

// Only logs; the caller decides when to throw, which lets end close the output first.
void logOutputFailure(const char* what, const std::wstring& name) {
  vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("Encoder '%1%' : failed to %2% file/block '%3%'.") %
      utf8(kEncoderId) % what % utf8(name);
}

} // namespace

AlembicEncoderContext::AlembicEncoderContext(vrd::SimpleOutputCallbacks& callbacks) : mCallbacks(&callbacks) {}

AlembicEncoderContext::~AlembicEncoderContext() {
  // Without end (a failed run) the archive is dropped unfinished; the grid
  // goes first, its cells hold parts of the archive.
  mGrid.reset();
  mRoot.reset();
  // mOutput is a member destroyed after this body, so the stream still exists while the archive
  // that writes to it goes.
  mArchive.reset();
}

void AlembicEncoderContext::readSettings(const vrd::AttributeMap& o) {
  mApplicationString = readString(o, L"applicationString", L"");
  mAuthor = readString(o, L"author", L"");
  mBaseName = readString(o, L"baseName", L"base_name");
  mExistingFiles = common::readExistingFiles(o);
  // Only the value 1 keeps an existing file; with any other, openOutput asks for replacement.
  mSkipExisting = mExistingFiles == 1;
  mLocalOffset = common::readLocalOffset(o);
  vrd::Status status = vrd::STATUS_OK;
  size_t count = 0;
  const double* offset = o.getFloatArray(L"globalOffset", &count, &status);
  // Taken only with exactly three entries; an array of two or four leaves the offset at zero.
  mGlobalOffset = status == vrd::STATUS_OK && offset != nullptr && count == 3
                      ? std::array<double, 3>{offset[0], offset[1], offset[2]}
                      : std::array<double, 3>{0.0, 0.0, 0.0};
  mTriangulate = readBool(o, L"triangulateMeshes", false);
  mFacesWithHoles = common::readFacesWithHolesWithoutPass(o);
  mCreateTextureAtlases = readBool(o, L"createTextureAtlases", false);
  // An option of 20 becomes 16 and one of 2 becomes 4; without the option it is 11.
  mMaxAtlasDim = std::clamp(readInt(o, L"maxAtlasDim", 11), 4, 16);
  mAtlasAddWrapBorder = readBool(o, L"atlasAddWrapBorder", true);
  mShapeNameDelimiter = readString(o, L"shapeNameDelimiter", L"_");
  mWriteLog = readBool(o, L"writeLog", false);
}

void AlembicEncoderContext::setPreparationFlags() {
  using Flags = vrdx::EncodePreparator::PreparationFlags;
  // Needs readSettings to have run, or the flags would carry the member defaults. Options decide
  // only triangulation, hole handling and the atlas values; the tolerances keep their member
  // defaults, narrowed to float.
  mPreparationFlags.instancing(true)
      .meshMerging(vrdx::MeshMerging::NONE)
      .triangulate(mTriangulate)
      .processHoles(static_cast<vrdx::HoleProcessor::Action>(mFacesWithHoles))
      .processVertexNormals(vrdx::VertexNormalProcessor::SET_MISSING)
      .mergeVertices(true)
      .mergeToleranceVertices(static_cast<float>(mVertexTolerance))
      .cleanupVertexNormals(true)
      .mergeToleranceNormals(static_cast<float>(mNormalTolerance))
      .cleanupUVs(true)
      .mergeToleranceUVs(static_cast<float>(mUVTolerance))
      .indexSharing(static_cast<Flags::IndexSharing>(7))
      .createTextureAtlases(mCreateTextureAtlases)
      .maxAtlasDim(mMaxAtlasDim)
      .atlasAddWrapBorder(mAtlasAddWrapBorder);
}

void AlembicEncoderContext::begin(const vrd::AttributeMap* options) {
  // Null options are replaced by an empty map, so readSettings needs no second path for its
  // defaults.
  vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> empty(vrd::AttributeMapBuilder::create());
  vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> noOptions(empty->createAttributeMap());
  readSettings(options != nullptr ? *options : *noOptions);

  mNamePreparator.setDelimiter(mShapeNameDelimiter);
  mShapeNamespace = mNamePreparator.newNamespace();
  mInitialShapeNamespace = mNamePreparator.newNamespace();
  mMaterialNamespace = mNamePreparator.newNamespace();
  mTextureNamespace = mNamePreparator.newNamespace();
  mMeshNamespace = mNamePreparator.newNamespace();
  mFileNamespace = mNamePreparator.newNamespace();
  setPreparationFlags();
  mEncodePreparator =
      vrdx::EncodePreparator::create(true, mNamePreparator, mMeshNamespace, mMaterialNamespace, nullptr);

  openOutput();
  if (mSkipped)
    return;
  createArchive();

  // 40000 is cut to 32768 and -5 is raised to 0.
  const std::int32_t cellSize = std::clamp(
      options != nullptr ? readInt(*options, L"cellSize", kDefaultCellSize) : kDefaultCellSize, 0, kMaxCellSize);
  // A cell size of 0 selects the largest double, which makes a cell practically unbounded; 1 and
  // above are used as they are.
  const double size = cellSize > 0.5 ? static_cast<double>(cellSize) : std::numeric_limits<double>::max();
  mGrid = std::make_unique<AbcGrid>(size);
}

void AlembicEncoderContext::openOutput() {
  mOutputName = mNamePreparator.legalizedAndUniquified(mBaseName + L".abc", 5, mFileNamespace);
  // Starts as an error, so a callback that leaves the status untouched counts as a failed open.
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  mHandle = mCallbacks->open(
      kEncoderId, vrd::CT_GEOMETRY, mOutputName.c_str(), vrd::SimpleOutputCallbacks::SE_NATIVE,
      mSkipExisting ? vrd::SimpleOutputCallbacks::IF_NOT_EXISTING : vrd::SimpleOutputCallbacks::REPLACE, &status);
  // An existing file ends the run quietly only if skipping was asked for; otherwise the same
  // status is handled as a failure below.
  if (status == vrd::STATUS_FILE_ALREADY_EXISTS && mSkipExisting) {
    mSkipped = true;
    return;
  }
  // Writing on after a refused open would end in a missing archive that the
  // run reports as written.
  if (status != vrd::STATUS_OK) {
    logOutputFailure("open", mOutputName);
    throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED);
  }
  mOutput = std::make_unique<ArchiveStream>(mCallbacks, mHandle);
  (void)mOutput->tellp();
}

void AlembicEncoderContext::createArchive() {
  // The archive writes into this stream, so mOutput has to outlive mArchive.
  mArchive = std::make_unique<abcio::OArchive>(*mOutput);
  const abcio::OObject top = mArchive->getTop();

  vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  // The map lists its keys last set first; the archive holds "source",
  // then "author".
  (void)builder->setString(L"author", mAuthor.c_str());
  (void)builder->setString(L"source", mApplicationString.c_str());
  vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> metaData(builder->createAttributeMapAndReset());
  const abcio::OCompoundProperty plenwick(top.getProperties(), "Plenwick");
  writeAttributeProperties(plenwick, *metaData, L"", KeyFilter::ONLY_PREFIXED);

  // Stays open for the whole run, because its child bounds are known only once the last initial
  // shape is written.
  mRoot = std::make_shared<abcio::OXform>(top, "PlenwickRoot");
}

void AlembicEncoderContext::end() {
  if (mSkipped)
    return;
  bool written = true;
  try {
    // The order matters: the bounds need the root still open, and resetting the grid writes the
    // cells' bounds, which must happen before the archive closes.
    setChildBounds(*mRoot, mTotalBounds);
    mRoot.reset();
    mGrid.reset();
    mArchive->close();
  } catch (const std::exception&) {
    // Only noted here, because the host's handle must still be closed; the exception follows after
    // that.
    written = false;
  }
  mArchive.reset();
  // Flushed before the check below, so that a failure on the last buffered bytes is counted too.
  mOutput->flush();
  written = written && mOutput->good() && mOutput->buffer().firstFailure() == vrd::STATUS_OK;
  if (!written)
    logOutputFailure("write", mOutputName);

  // Copied because the indices are stored as 64-bit integers while close takes an array of size_t.
  std::vector<size_t> indices(mWrittenInitialShapes.begin(), mWrittenInitialShapes.end());
  const vrd::Status closed = mCallbacks->close(mHandle, indices.empty() ? nullptr : indices.data(), indices.size());
  // A failed close takes precedence: if the write failed as well, the caller gets
  // STATUS_ENCODE_FAILED and the write failure appears only in the log.
  if (closed != vrd::STATUS_OK) {
    vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("Encoder '%1%' : failed to close file/block.") %
        utf8(kEncoderId);
    throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED);
  }
  if (!written)
    throw vrdx::StatusException(vrd::STATUS_FILE_WRITE_FAILED);
}

} // namespace alembic
