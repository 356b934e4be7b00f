//===- codecs/vob/VOBEncoderState.h - The VOB encoder's run state ---------===//
#ifndef VRD_CODECS_VOB_VOBENCODERSTATE_H
#define VRD_CODECS_VOB_VOBENCODERSTATE_H

#include "codecs/vob/VOBNamePreparator.h"

#include "vrdx/EncodePreparator.h"
#include "vrdx/NamePreparator.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vrdx {
class Material;
class Texture;
} // namespace vrdx

namespace vob {

/// The option values the encoder tests.
namespace choice {
constexpr int MEMORY_BUDGET = 0;
constexpr int START_SHAPE = 1;
constexpr int AS_GENERATED = 0;
constexpr int PER_MATERIAL = 1;
constexpr int UVS_NONE = 0;
} // namespace choice

/// Orders shared content by value, so equal materials or textures share one
/// entry.
template <typename Content> struct ContentLess {
  bool operator()(const std::shared_ptr<Content>& a, const std::shared_ptr<Content>& b) const { return *a < *b; }
};

/// Everything of one run, from init to the end of finish.
struct VOBEncoderState {
  std::wstring outputPath, baseName = L"base_name";
  int fileGranularity = choice::MEMORY_BUDGET;
  int32_t memoryBudget = 500;
  bool skipExistingFiles = false;
  int existingFiles = 0;
  int meshGranularity = choice::PER_MATERIAL;
  bool writeLog = false;
  int vertexNormals = 2;
  int textureCoordinates = 1;
  int localOffset = 0;
  std::array<double, 3> globalOffset{0, 0, 0};
  bool mergeVertices = true, mergeNormals = true, mergeTexcoords = true;
  double vertexPrecision = 0.001, normalPrecision = 0.001, texcoordPrecision = 0.0001;
  bool includeMaterials = true, collectTextures = true, createTextureAtlases = false;
  int32_t maxAtlasDim = 11;
  bool atlasAddWrapBorder = true;
  std::wstring shapeNameDelimiter = L"_";

  std::shared_ptr<vrdx::EncodePreparator> encodePreparator;
  bool nothingPending = true;
  std::vector<size_t> pendingInitialShapes;
  VOBNamePreparator namePreparator;
  vrdx::NamePreparator::NamespaceInfoPtr materialNamespace, meshNamespace;

  // Statistics of the current file, filled with writeLog only.
  std::vector<std::wstring> meshNames;
  std::vector<int32_t> meshPolygonCounts;
  std::vector<std::wstring> meshMaterialNames;
  std::vector<std::wstring> materialNames;
  std::vector<std::vector<std::wstring>> textureNamesByPosition;

  int32_t fileIndex = 0;
  std::array<double, 3> localOffsetPoint{0, 0, 0};
  std::array<double, 3> appliedOffset{0, 0, 0};
  /// Kept for the whole run: a texture is written once and every later use,
  /// in any file, refers to the same name.
  std::map<std::shared_ptr<vrdx::Texture>, std::wstring, ContentLess<vrdx::Texture>> textureReferences;
  vrdx::NamePreparator::NamespaceInfoPtr textureNamespace, fileNamespace;

  /// The file being built: material table and the materials by index.
  std::map<std::shared_ptr<vrdx::Material>, int32_t, ContentLess<vrdx::Material>> materialTable;
  std::vector<std::shared_ptr<vrdx::Material>> fileMaterials;
};

} // namespace vob

#endif // VRD_CODECS_VOB_VOBENCODERSTATE_H
