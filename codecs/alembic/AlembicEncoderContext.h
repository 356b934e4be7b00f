//===- codecs/alembic/AlembicEncoderContext.h - One Alembic run -----------===//
#ifndef VRD_CODECS_ALEMBIC_ALEMBICENCODERCONTEXT_H
#define VRD_CODECS_ALEMBIC_ALEMBICENCODERCONTEXT_H

#include "codecs/alembic/AbcGrid.h"
#include "codecs/alembic/AlembicNamePreparator.h"
#include "codecs/alembic/ContentOrder.h"
#include "codecs/alembic/abcio/Objects.h"
#include "codecs/common/OutputStreams.h"
#include "vrdx/BoundingBox.h"
#include "vrdx/EncodePreparator.h"
#include "vrdx/VRDUtils.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vrd {
class AttributeMap;
class InitialShape;
class SimpleOutputCallbacks;
} // namespace vrd
namespace vrdx {
class GenerateContext;
class Material;
class Mesh;
class Texture;
} // namespace vrdx
namespace abcio {
class OCompoundProperty;
class OObject;
class OPointsSchema;
class OPolyMeshSchema;
} // namespace abcio

namespace alembic {

using ArchiveStream = common::SimpleOutputCallbackOStream<char, 0>;

/// One polygon mesh per entry, in writing order, for the host's statistics.
struct ExportStatistics {
  std::vector<std::wstring> mMeshNames;
  std::vector<std::int32_t> mPolygonCounts;
};

using MeshList = std::vector<std::shared_ptr<vrdx::Mesh>>;
/// Texture -> the file name the run wrote it under.
using TextureFileNames = std::map<std::shared_ptr<vrdx::Texture>, std::wstring, ContentOrder>;
/// Material -> the attributes of its "material" compound.
using MaterialAttributes =
    std::map<std::shared_ptr<vrdx::Material>, vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>, ContentOrder>;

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
  /// The initial shape's transform in its grid cell with its points, meshes,
  /// materials and properties: what was added to the preparator since the
  /// last call. Alembic refusals become status 43; what was written stays.
  void writeInitialShape(vrdx::GenerateContext& context, const vrd::InitialShape& initialShape);

  /// One point per face (its first vertex), ids counting from 0.
  static void writePoints(abcio::OPointsSchema& schema, const MeshList& meshes);
  /// The meshes as one sample, corners reversed; answers the UV sets
  /// written (0 for the schema's own).
  static std::set<int> writePolyMesh(abcio::OPolyMeshSchema& schema, const MeshList& meshes);
  /// "uv" for set 0, else "uv" and the index.
  static std::string uvSetName(int set);

  /// Writes the material's textures the run has not written yet.
  void exportMaterialTextures(const std::shared_ptr<vrdx::Material>& material);
  /// The preview-surface material object below \p mesh.
  static void writeMaterial(const abcio::OObject& mesh, const std::set<int>& uvSets,
                            const std::shared_ptr<vrdx::Material>& material, const TextureFileNames& textures);
  static void writeVersionParameter(const abcio::OCompoundProperty& params, const vrdx::Material& material,
                                    const TextureFileNames& textures, const std::set<int>& uvSets);
  static void writeBaseColorParameter(const abcio::OCompoundProperty& params, const vrdx::Material& material,
                                      const TextureFileNames& textures, const std::set<int>& uvSets);
  /// \p valueKey a float or none; \p textureKey none for no map pair.
  static void writeScalarParameter(const abcio::OCompoundProperty& params, const vrdx::Material& material,
                                   const TextureFileNames& textures, const std::set<int>& uvSets,
                                   const std::string& name, const std::wstring& valueKey,
                                   const std::wstring& textureKey, double fallback);
  static void writeSpecularParameter(const abcio::OCompoundProperty& params, const vrdx::Material& material,
                                     const TextureFileNames& textures, const std::set<int>& uvSets);
  static void writeRoughnessParameter(const abcio::OCompoundProperty& params, const vrdx::Material& material,
                                      const TextureFileNames& textures, const std::set<int>& uvSets);
  /// The UV set a texture key's map reads, or none (empty).
  static std::string uvSetNameForTexture(const std::wstring& textureKey, const std::set<int>& uvSets);

  /// Tests only: runs inside the guarded steps of writeInitialShape, before
  /// each mesh group's material; may throw to stand for an archive refusal.
  static void setWriteHook(std::function<void()> hook);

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
  TextureFileNames mTextureFileNames;
  MaterialAttributes mMaterialAttributes;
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
