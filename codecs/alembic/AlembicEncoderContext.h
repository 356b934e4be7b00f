//===- codecs/alembic/AlembicEncoderContext.h - One Alembic run -----------===//
#ifndef VRD_CODECS_ALEMBIC_ALEMBICENCODERCONTEXT_H
#define VRD_CODECS_ALEMBIC_ALEMBICENCODERCONTEXT_H

#include "codecs/alembic/AbcGrid.h"
#include "codecs/alembic/AlembicNamePreparator.h"
#include "codecs/alembic/abcio/Objects.h"
#include "codecs/common/OutputStreams.h"
#include "vrdx/BoundingBox.h"
#include "vrdx/EncodePreparator.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vrd {
class AttributeMap;
class InitialShape;
class SimpleOutputCallbacks;
} // namespace vrd
namespace vrdx {
class GenerateContext;
}

namespace alembic {

using ArchiveStream = common::SimpleOutputCallbackOStream<char, 0>;

/// One polygon mesh per entry, in writing order, for the host's statistics.
struct ExportStatistics {
  std::vector<std::wstring> mMeshNames;
  std::vector<std::int32_t> mPolygonCounts;
};

/// Everything one Alembic run needs, from the encoder's init to its finish.
class AlembicEncoderContext {
public:
  explicit AlembicEncoderContext(vrd::SimpleOutputCallbacks& callbacks);
  ~AlembicEncoderContext();
  AlembicEncoderContext(const AlembicEncoderContext&) = delete;
  AlembicEncoderContext& operator=(const AlembicEncoderContext&) = delete;

  /// Reads the options, opens the output and lays out the top of the
  /// archive, or marks the run skipped when the target exists and existing
  /// files are skipped. Throws 43 when the output cannot be opened.
  void begin(const vrd::AttributeMap* options);
  /// Writes the bounds, finishes the archive and closes the output. Throws
  /// 10 when a write failed (after closing) and 43 when the close failed.
  void end();
  /// The initial shape's transform in its grid cell, with what was added to
  /// the preparator since the last call.
  void writeInitialShape(vrdx::GenerateContext& context, const vrd::InitialShape& initialShape);

  std::wstring mApplicationString;
  std::wstring mAuthor;
  std::wstring mBaseName = L"base_name";
  int mExistingFiles = 0;
  bool mSkipExisting = false;
  int mLocalOffset = 0;
  std::array<double, 3> mGlobalOffset = {0.0, 0.0, 0.0};
  bool mMergeVertices = true;
  bool mCleanupVertexNormals = true;
  bool mCleanupUVs = true;
  double mVertexTolerance = 0.001;
  double mNormalTolerance = 0.001;
  double mUVTolerance = 0.0001;
  bool mTriangulate = false;
  int mFacesWithHoles = 1;
  bool mCreateTextureAtlases = false;
  int mMaxAtlasDim = 11;
  bool mAtlasAddWrapBorder = true;
  std::wstring mShapeNameDelimiter = L"_";
  bool mWriteLog = false;

  std::shared_ptr<vrdx::EncodePreparator> mEncodePreparator;
  vrdx::EncodePreparator::PreparationFlags mPreparationFlags;
  /// The current initial shape's index is the last entry; emptied after
  /// each written initial shape.
  std::vector<std::uint64_t> mInitialShapeIndices;
  /// Every initial shape whose transform went into the archive: what the
  /// output holds, for the close and the statistics.
  std::vector<std::uint64_t> mWrittenInitialShapes;
  AlembicNamePreparator mNamePreparator;
  vrdx::NamePreparator::NamespaceInfoPtr mShapeNamespace;
  vrdx::NamePreparator::NamespaceInfoPtr mInitialShapeNamespace;
  vrdx::NamePreparator::NamespaceInfoPtr mMaterialNamespace;
  vrdx::NamePreparator::NamespaceInfoPtr mTextureNamespace;
  vrdx::NamePreparator::NamespaceInfoPtr mMeshNamespace;
  vrdx::NamePreparator::NamespaceInfoPtr mFileNamespace;
  vrd::SimpleOutputCallbacks* mCallbacks;
  std::wstring mOutputName;
  std::uint64_t mHandle = 0;
  std::unique_ptr<ArchiveStream> mOutput;
  std::unique_ptr<abcio::OArchive> mArchive;
  vrdx::BoundingBox mTotalBounds;
  XformPtr mRoot;
  std::unique_ptr<AbcGrid> mGrid;
  ExportStatistics mStatistics;
  bool mSkipped = false;

private:
  void readSettings(const vrd::AttributeMap& options);
  void setPreparationFlags();
  void openOutput();
  void createArchive();
};

} // namespace alembic

#endif // VRD_CODECS_ALEMBIC_ALEMBICENCODERCONTEXT_H
