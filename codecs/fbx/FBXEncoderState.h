//===- codecs/fbx/FBXEncoderState.h - The FBX encoder's run state ---------===//
#ifndef VRD_CODECS_FBX_FBXENCODERSTATE_H
#define VRD_CODECS_FBX_FBXENCODERSTATE_H

#include "codecs/fbx/FBXNamePreparator.h"
#include "codecs/fbx/FBXSdkGuard.h"
#include "codecs/fbx/FBXTextureKey.h"
#include "codecs/fbx/fbxio/Scene.h"

#include "vrdx/EncodePreparator.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vrdx {
class Geometry;
class Material;
} // namespace vrdx

namespace fbx {

/// The option values the encoder tests.
namespace choice {
constexpr int MEMORY_BUDGET = 0;
constexpr int START_SHAPE = 1;
constexpr int AS_GENERATED = 0;
constexpr int PER_MATERIAL = 1;
constexpr int INSTANCED = 2;
constexpr int NORMALS_INDEXED = 0;
constexpr int UVS_NONE = 0;
constexpr int UVS_FIRST = 1;
constexpr int FILE_TEXT = 0;
constexpr int FILE_BINARY = 1;
constexpr int HOLES_PASS = 0;
} // namespace choice

/// Everything of one run, from init to the end of finish.
struct FBXEncoderState {
  std::string applicationName, applicationVersion, applicationString, applicationVendor, author;
  std::wstring outputPath, tempPath, baseName;
  int fileGranularity = choice::MEMORY_BUDGET;
  int32_t memoryBudget = 500;
  bool skipExistingFiles = false;
  bool createShapeGroups = false;
  int meshGranularity = choice::INSTANCED;
  bool writeLog = false;
  bool includeMaterials = true;
  bool collectTextures = true;
  bool createTextureAtlases = false;
  int32_t maxAtlasDim = 11;
  bool atlasAddWrapBorder = true;
  int vertexNormals = 2;
  int normalsIndexing = choice::NORMALS_INDEXED;
  int textureCoordinates = 2;
  int localOffsetMode = 0;
  std::array<double, 3> globalOffset{0, 0, 0};
  int fileType = choice::FILE_BINARY;
  bool embedTextures = false;
  std::wstring shapeNameDelimiter = L"_";
  bool mergeVertices = true, mergeNormals = true, mergeTexcoords = true;
  double vertexPrecision = 0.001, normalPrecision = 0.001, texcoordPrecision = 0.0001;
  bool triangulateMeshes = false;
  int facesWithHoles = 1;

  std::shared_ptr<vrdx::EncodePreparator> preparator;
  /// True while the preparator holds nothing the scene writer has not
  /// fetched.
  bool written = true;
  std::vector<size_t> initialShapeIndices;

  // Statistics lists, filled with writeLog only.
  std::vector<std::wstring> meshNames;
  std::vector<int32_t> meshFaceCounts;
  std::vector<std::map<std::wstring, int32_t>> meshMaterialCounts;
  std::vector<int32_t> instanceOccurrences;
  std::vector<std::wstring> materialNames;
  std::vector<std::vector<std::wstring>> textureTable;

  FBXNamePreparator namePreparator;
  vrdx::NamePreparator::NamespaceInfoPtr materials, meshes, shapes, nodes, textures, outputNames;

  FBXSdkGuard sdkGuard;
  fbxio::Scene* scene = nullptr;
  /// Object ids of the scene being built.
  fbxio::ObjectId nextId = 0;
  /// FBX meshes in creation order, and the first of each cached geometry.
  std::vector<fbxio::Mesh*> meshList;
  std::map<const vrdx::Geometry*, size_t> geometryIndex;
  /// Bytes of distinct geometry fetched into the file being built.
  uint64_t fileSizeTotal = 0;

  std::array<double, 3> localOffset{0, 0, 0};
  std::array<double, 3> offset{0, 0, 0};

  /// Material of the mesh nodes; without includeMaterials the one default.
  std::map<std::shared_ptr<vrdx::Material>, fbxio::Material*, ContentOrder> materialMap;
  /// The texture objects of the file being built.
  std::map<TextureKey, fbxio::Texture*> textureMap;
  /// Every texture of the run and where it went: written once, reused by
  /// the later files.
  std::map<std::shared_ptr<vrdx::Texture>, TextureFileNames, ContentOrder> textureFiles;
  /// The position of the next material among the file's materials.
  size_t materialIndex = 0;

  int32_t fileCount = 0;

  fbxio::ObjectId newId() { return ++nextId; }
};

} // namespace fbx

#endif // VRD_CODECS_FBX_FBXENCODERSTATE_H
