//===- codecs/collada/ColladaEncoder.h - Generated models as COLLADA ------===//
#ifndef VRD_CODECS_COLLADA_COLLADAENCODER_H
#define VRD_CODECS_COLLADA_COLLADAENCODER_H

#include "codecs/collada/ColladaNames.h"
#include "codecs/common/EncoderBase.h"

#include "vrdx/NamePreparator.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vrd {
class AttributeMap;
class SimpleOutputCallbacks;
} // namespace vrd
namespace vrdx {
class EncodePreparator;
class Geometry;
class InitialShape;
class Material;
class Reports;
class StringEnum;
class Texture;
} // namespace vrdx
namespace COLLADASW {
class StreamWriter;
}

namespace collada {

constexpr int MEMORY_BUDGET = 0;
constexpr int START_SHAPE = 1;
constexpr int AS_GENERATED = 0;
constexpr int PER_MATERIAL = 1;
constexpr int INSTANCED = 2;
constexpr int INDEXED = 0;
constexpr int SEPARATED = 1;
constexpr int UVS_NONE = 0;
constexpr int UVS_FIRST = 1;
constexpr int UVS_ALL = 2;
constexpr int COLLADA_1_4_1 = 0;
constexpr int COLLADA_1_5_0 = 1;
constexpr int REPORTS_NONE = 0;
constexpr int PROPAGATE_TO_LEAF = 1;

/// The option values of one run, as init reads them (clamped, with their
/// fallbacks).
struct ColladaSettings {
  std::string applicationString; ///< UTF-8
  std::string author;            ///< UTF-8
  std::wstring baseName = L"base_name";
  int fileGranularity = MEMORY_BUDGET;
  int32_t memoryBudget = 500; ///< megabytes; 0 or less: unlimited
  bool skipExisting = false;
  bool createShapeGroups = false;
  int meshGranularity = INSTANCED;
  bool writeLog = false;
  bool includeMaterials = true;
  bool collectTextures = true;
  bool createTextureAtlases = false;
  int32_t maxAtlasDim = 11;
  bool atlasAddWrapBorder = true;
  int vertexIndexing = INDEXED;
  int vertexNormals = 0;
  int textureCoordinates = UVS_ALL;
  int localOffset = 0;
  std::array<double, 3> globalOffset = {0.0, 0.0, 0.0};
  double globalScalingFactor = 1.0; ///< 1 when scaling is off
  bool writeUnit = false;           ///< a unit element instead of scaling
  int colladaVersion = COLLADA_1_4_1;
  std::wstring shapeNameDelimiter = L"_";
  int reportMode = REPORTS_NONE;
  bool mergeVertices = true;
  bool mergeNormals = true;
  bool mergeTexcoords = true;
  double vertexPrecision = 0.001;
  double normalPrecision = 0.001;
  double texcoordPrecision = 0.0001;
  bool triangulateMeshes = false;
  int facesWithHoles = 0;
};

/// What the writers need of one finalized instance.
struct EncodeInstance {
  std::shared_ptr<vrdx::Geometry> geometry;
  std::vector<double> transformation;                     ///< 16 values, column-major
  std::vector<std::shared_ptr<vrdx::Material>> materials; ///< per mesh, in mesh order
  int32_t prototypeIndex = -1;
  std::wstring shapeName;
  std::shared_ptr<vrdx::Reports> reports;
};

/// The ids of one written material.
struct MaterialIds {
  std::string materialId;
  std::string effectId;
};

/// Materials by content; a missing material first.
struct MaterialOrder {
  bool operator()(const vrdx::Material* a, const vrdx::Material* b) const;
};

/// Textures by content; a missing texture first.
struct TextureOrder {
  bool operator()(const std::shared_ptr<vrdx::Texture>& a, const std::shared_ptr<vrdx::Texture>& b) const;
};

/// How an exported or referenced texture is named in the documents.
struct TextureReference {
  std::string reference; ///< UTF-8, percent-encoded
  bool relative = true;
};

} // namespace collada

/// Writes the leaf shapes of the initial shapes as COLLADA 1.4.1 or 1.5.0
/// documents, one per initial shape or per memory budget, through the
/// host's simple output callbacks.
class ColladaEncoder : public common::EncoderBase<ColladaEncoder> {
public:
  /// The two options only this encoder has.
  struct options {
    struct colladaVersion {
      static const std::wstring& key();
      static const vrdx::StringEnum& enumerants();
    };
    struct reportMode {
      static const std::wstring& key();
      static const vrdx::StringEnum& enumerants();
    };
  };

  /// The prepared geometry of one group: a UTF-8 name (empty: no initial
  /// shape of its own) and its instances in fetch order.
  struct ShapeGroup {
    std::string name;
    std::vector<collada::EncodeInstance> instances;
  };

  /// The state of one run, from init to finish.
  struct Context {
    collada::ColladaSettings settings;
    std::shared_ptr<vrdx::EncodePreparator> preparator;
    bool fetched = true;
    std::vector<size_t> pendingInitialShapes;
    collada::ColladaNamePreparator namePreparator;
    vrdx::NamePreparator::NamespaceInfoPtr materialNamespace;
    vrdx::NamePreparator::NamespaceInfoPtr meshNamespace;
    std::array<double, 3> localOffsetPoint = {0.0, 0.0, 0.0};
    std::array<double, 3> effectiveOffset = {0.0, 0.0, 0.0};
    std::vector<ShapeGroup> groups;
    uint64_t pendingSize = 0;
    int32_t fileIndex = 0;
    uint64_t outputHandle = 0;
    /// Per document: the written materials by content (null: the default
    /// material).
    std::map<const vrdx::Material*, collada::MaterialIds, collada::MaterialOrder> materialIds;
    /// Per document: the material every mesh binds when materials are not
    /// included.
    collada::MaterialIds defaultMaterial;
    /// Per run: every texture written or referenced so far.
    std::map<std::shared_ptr<vrdx::Texture>, collada::TextureReference, collada::TextureOrder> textureFiles;
    COLLADASW::StreamWriter* writer = nullptr;
    vrdx::NamePreparator::NamespaceInfoPtr textureNamespace;
    vrdx::NamePreparator::NamespaceInfoPtr fileNamespace;
    /// Statistics go here with outputHandle when writeLog is set (may be null).
    vrd::SimpleOutputCallbacks* callbacks = nullptr;
  };

  ColladaEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks);
  ~ColladaEncoder() override;

  void init(vrdx::GenerateContext& context) override;
  using vrdx::Encoder::encode;
  void encode(vrdx::GenerateContext& context, size_t initialShapeIndex) override;
  void finish(vrdx::GenerateContext& context) override;

  /// "colladaVersion" and "reportMode" as enumerant indices; 0 when unset
  /// or unknown.
  static int getColladaVersionOption(const vrd::AttributeMap& options);
  static int getReportModeOption(const vrd::AttributeMap& options);

  /// The material, effect and image libraries of the document being
  /// written, the per-document material table and the material statistics.
  static void processMaterials(Context& context);
  /// The geometry and visual scene libraries, the scene, and the statistics.
  static void processMeshes(Context& context);

private:
  void fetch(Context& context, const vrdx::InitialShape* initialShape);
  void writeFile(Context& context, const wchar_t* initialShapeName);
  void resetPending(Context& context);

  std::unique_ptr<Context> mContext;
};

#endif // VRD_CODECS_COLLADA_COLLADAENCODER_H
