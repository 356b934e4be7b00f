//===- codecs/usd/USDEncoderState.cpp - The working state of one encoder run ===//
#include "codecs/usd/USDEncoderState.h"

#include "codecs/usd/USDOptions.h"

#include "codecs/common/TextureExport.h"
#include "codecs/encoder_support/SupportTextureExport.h"

#include "vrd/FileOutputCallbacks.h"
#include "vrd/LogLevel.h"
#include "vrd/SimpleOutputCallbacks.h"
#include "vrd/Status.h"
#include "vrdx/BoundingBox.h"
#include "vrdx/Geometry.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/Material.h"
#include "vrdx/StatusException.h"
#include "vrdx/Texture.h"
#include "vrdx/URI.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace usd {

namespace {

using ErrorLog = vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>;
using WarningLog = vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>;

// Keeps what one encoder run shares: the options, the name registries, the output folders, the
// open stages, and the prototypes and textures met so far. Reading the options comes first and
// sets up names, then paths, then layers; after that, stages and files are made when first asked
// for and remembered, so later requests get the same object. Names and file paths pass through
// registries that keep them unique, which is why most of them are requested once and stored. At
// the end the file list is gathered, the stages are saved, and the result is packed, streamed to
// the callbacks or left in place.
constexpr char kOutputRootPrefix[] = "vrd_encoder_usd";
constexpr char kPackageStagingPrefix[] = "vrd_encoder_usdz";
constexpr wchar_t kLayerExtension[] = L".usdc";
constexpr wchar_t kPackageExtension[] = L".usdz";

std::wstring joined(const std::wstring& directory, const std::wstring& name) {
  return toWide((std::filesystem::path(toNarrow(directory)) / toNarrow(name)).string());
}

std::string directoryOf(const usdio::Stage& stage) {
  return std::filesystem::path(stage.getRealPath()).parent_path().string();
}

} // namespace

// Gives a strict order that tolerates null: null sorts before any texture, and two nulls count as
// equal. Other textures are compared by value, so a container using this order treats two objects
// with equal content as one key.
bool TextureOrder::operator()(const std::shared_ptr<vrdx::Texture>& a, const std::shared_ptr<vrdx::Texture>& b) const {
  if (!a || !b)
    return !a && b;
  return *a < *b;
}

// Turns slash-separated layer names into lists of legal, unique components. Inner components act
// as groups that several names may share, while the last component is the layer itself and gets a
// name of its own. For "a/b", "a/c" and "a", the first two share the group "a", and the third is
// made distinct from it.
std::vector<std::vector<std::wstring>> prepareLayerNames(const std::vector<std::wstring>& names,
                                                         const vrdx::NamePreparator& preparator) {
  std::vector<std::vector<std::wstring>> raw;
  size_t depth = 0;
  for (const std::wstring& name : names) {
    std::vector<std::wstring> components;
    size_t start = 0;
    for (;;) {
      const size_t slash = name.find(L'/', start);
      // For "a/b" the first pass finds the slash at 1 and takes "a", then start becomes 2 and the
      // rest, "b", ends the loop. A name without a slash gives one component, and so does an empty
      // name, hence each list has a last element.
      components.push_back(name.substr(start, slash == std::wstring::npos ? std::wstring::npos : slash - start));
      if (slash == std::wstring::npos)
        break;
      start = slash + 1;
    }
    depth = std::max(depth, components.size());
    raw.push_back(std::move(components));
  }
  std::vector<std::vector<std::wstring>> prepared(raw.size());
  std::map<std::vector<std::wstring>, vrdx::NamePreparator::NamespaceInfoPtr> namespaces;
  std::map<std::pair<std::vector<std::wstring>, std::wstring>, std::wstring> shared;
  // Going level by level means that at level L each name still taking part has exactly L prepared
  // components, which serve as the key of its parent group.
  for (size_t level = 0; level < depth; ++level) {
    for (size_t n = 0; n < raw.size(); ++n) {
      if (raw[n].size() <= level)
        continue;
      // Refers to the list that grows at the end of this pass, so it must be used up before the
      // push_back. The maps below copy it into their keys.
      const std::vector<std::wstring>& prefix = prepared[n];
      vrdx::NamePreparator::NamespaceInfoPtr& nameSpace = namespaces[prefix];
      if (!nameSpace)
        nameSpace = preparator.newNamespace();
      const std::wstring legal = preparator.legalized(raw[n][level], UNKNOWN_NAME);
      std::wstring component;
      // The last component is made unique each time, even when two names are identical, because
      // each name stands for a separate layer.
      if (level + 1 == raw[n].size()) {
        component = preparator.uniquified(legal, UNKNOWN_NAME, nameSpace);
      } else {
        // Keyed by the raw text, not the legal one: two different raw groups that become the same
        // legal name stay separate and are made unique against each other. An empty entry means
        // that the group has not been met yet.
        std::wstring& remembered = shared[{prefix, raw[n][level]}];
        if (remembered.empty())
          remembered = preparator.uniquified(legal, UNKNOWN_NAME, nameSpace);
        component = remembered;
      }
      prepared[n].push_back(std::move(component));
    }
  }
  return prepared;
}

void USDEncoderState::FileCallbacksDeleter::operator()(vrd::FileOutputCallbacks* callbacks) const {
  callbacks->destroy();
}

USDEncoderState::USDEncoderState(vrd::Callbacks* callbacks) : mCallbacks(callbacks) {}

USDEncoderState::~USDEncoderState() = default;

// The order matters: the output paths take names from the registries that setupNamespaces creates,
// and nameSpace throws for a kind that is not there yet.
void USDEncoderState::readOptions(const vrd::AttributeMap& options) {
  mBypass = readBypassOutputCallbacks(options);
  mGlobalOffset = readGlobalOffset(options);
  mTriangulate = readTriangulateMeshes(options);
  mMeshMerging = readMeshMerging(options);
  mUsdz = isUSDZOutput(options);
  setupNamespaces();
  setupOutputPaths(options);
  setupLayers(options);
}

void USDEncoderState::setupNamespaces() {
  // Each kind has its own registry, so a mesh and a material may carry the same name while two
  // meshes may not.
  for (const uint32_t kind : {INITIAL_SHAPE_NAME, SHAPE_NAME, UNKNOWN_NAME, MATERIAL_NAME, TEXTURE_NAME, MESH_NAME,
                              FILE_NAME, PATH_NAME})
    mNamespaces[kind] = mNamePreparator.newNamespace();
  mEncodePreparator =
      vrdx::EncodePreparator::create(true, mNamePreparator, nameSpace(MESH_NAME), nameSpace(MATERIAL_NAME), nullptr);
  // Mode 1 is the one that turns instancing on, and it merges by material. Mode 0 merges
  // everything without instancing; other values merge by material without instancing.
  mFlags.instancing(mMeshMerging == 1)
      .meshMerging(mMeshMerging == 0 ? vrdx::MeshMerging::ALL : vrdx::MeshMerging::BY_MATERIAL)
      .triangulate(mTriangulate)
      .processHoles(vrdx::HoleProcessor::TRIANGULATE_FACES_WITH_HOLES)
      .processVertexNormals(vrdx::VertexNormalProcessor::SET_MISSING)
      .indexSharing(vrdx::EncodePreparator::PreparationFlags::IndexSharing(0))
      .mergeVertices(true)
      .cleanupVertexNormals(true)
      .cleanupUVs(true);
}

void USDEncoderState::setupOutputPaths(const vrd::AttributeMap& options) {
  mBaseName = mNamePreparator.legalizedAndUniquified(readBaseName(options), FILE_NAME, nameSpace(FILE_NAME));
  if (mBypass)
    mOutputRoot = std::make_unique<USDScopedDir>(readOutputPath(options), true);
  else
    mOutputRoot = createScopedDir(kOutputRootPrefix, false);
  const std::string root = toNarrow(mOutputRoot->getPath());
  std::error_code error;
  // The error test also covers a path whose status cannot be read, which is treated like a missing
  // one.
  if (!std::filesystem::exists(root, error) || error) {
    ErrorLog("output path does not exist: %1%") % root;
    throw std::invalid_argument("output directory does not exist: " + root);
  }
  // For a package the layers are staged in a separate folder, so that finishOutput puts just the
  // finished package into the output root. Otherwise the stage folder is a subfolder of the root
  // named after the base name.
  if (mUsdz) {
    mStageDir = createScopedDir(kPackageStagingPrefix, false);
  } else {
    const std::string stageDir = (std::filesystem::path(root) / toNarrow(mBaseName)).string();
    // Checked only when writing straight into the caller's output path, to keep existing results
    // from being mixed with new ones. The link itself is looked at, not its target, so a dangling
    // link counts as existing; a status that cannot be read also stops the run.
    if (mBypass && std::filesystem::symlink_status(stageDir, error).type() != std::filesystem::file_type::not_found)
      throw std::invalid_argument("output directory " + stageDir + " already exists, cannot continue");
    mStageDir = std::make_unique<USDScopedDir>(toWide(stageDir), true);
  }
  mRootLayerPath = joined(mStageDir->getPath(), mBaseName + kLayerExtension);
  mAssetsDir = joined(mStageDir->getPath(), L"assets");
  mTexturesDir = joined(mAssetsDir, L"textures");
  // Creates the stage and assets folders along the way, before the texture callbacks are opened on
  // the deepest one.
  std::filesystem::create_directories(toNarrow(mTexturesDir));
  mTextureCallbacks.reset(vrd::FileOutputCallbacks::create(mTexturesDir.c_str(), vrd::SimpleOutputCallbacks::SE_NATIVE,
                                                           nullptr, nullptr));
  // Reserves "assets/materials" before any prototype asks for a file. A prototype called
  // "materials" goes through the same registry and so ends up under another name.
  mMaterialsLayerPath =
      joined(mStageDir->getPath(), uniqueRelativePath(std::wstring(L"assets/materials") + kLayerExtension));
}

void USDEncoderState::setupLayers(const vrd::AttributeMap& options) {
  mLayerMapping = readLayerMapping(options);
  std::vector<std::wstring> names = readLayerNames(options);
  ensureName(names);
  mLayerNamePaths.clear();
  for (const std::vector<std::wstring>& components : prepareLayerNames(names, mNamePreparator)) {
    std::vector<std::string> narrow;
    for (const std::wstring& component : components)
      narrow.push_back(toNarrow(component));
    mLayerNamePaths.push_back(std::move(narrow));
  }
  // One empty slot per layer; getLayerStage fills a slot when the layer is first used.
  mLayerStages.assign(mLayerNamePaths.size(), nullptr);
}

const vrdx::NamePreparator::NamespaceInfoPtr& USDEncoderState::nameSpace(uint32_t kind) const {
  return mNamespaces.at(kind);
}

// Registers the result as taken, so a second call with the same name and kind returns a different
// text. Call it once per object and keep the result.
std::string USDEncoderState::prepared(const std::wstring& name, uint32_t kind) {
  return toNarrow(mNamePreparator.legalizedAndUniquified(name, kind, nameSpace(kind)));
}

// Takes the extension off before the name is made unique and puts it back afterwards:
// "assets/wall.usdc" is registered as "assets/wall". Uniqueness thus covers the stem, and files
// differing only in extension also get different stems. Each call reserves a new path.
std::wstring USDEncoderState::uniqueRelativePath(const std::wstring& relative) {
  const std::filesystem::path path(toNarrow(relative));
  const std::string extension = path.extension().string();
  std::filesystem::path stem = path;
  stem.replace_extension();
  const std::wstring unique =
      mNamePreparator.legalizedAndUniquified(toWide(stem.generic_string()), PATH_NAME, nameSpace(PATH_NAME));
  std::filesystem::path result(toNarrow(unique));
  result.replace_extension(extension);
  return toWide(result.generic_string());
}

int32_t USDEncoderState::getLayerIndex(size_t initialShapeIndex) const {
  // The mapping may be shorter than the list of initial shapes. The value found is returned as it
  // stands; its range is checked by validateLayerIndex when the index is used.
  if (initialShapeIndex < mLayerMapping.size())
    return mLayerMapping[initialShapeIndex];
  WarningLog("invalid layer mapping for initial shape %1%, falling back to layer 0") % initialShapeIndex;
  return 0;
}

// With two layers, 0 and 1 pass, while -1 and 2 are logged and become 0. The fallback presumes at
// least one layer; with none, the at() calls of the users throw.
int32_t USDEncoderState::validateLayerIndex(int32_t layerIndex) const {
  if (layerIndex >= 0 && size_t(layerIndex) < mLayerNamePaths.size())
    return layerIndex;
  WarningLog("Invalid layer index %1% (there are %2% layer(s)), falling back to layer 0.") % layerIndex %
      mLayerNamePaths.size();
  return 0;
}

const std::vector<std::string>& USDEncoderState::getLayerNamePath(int32_t layerIndex) const {
  return mLayerNamePaths.at(size_t(validateLayerIndex(layerIndex)));
}

usdio::Path USDEncoderState::getLayerPrimPath(int32_t layerIndex) const {
  // Inside its own file a layer has a single root prim named after the last component. The groups
  // before it appear in the root stage, where finishRun builds them.
  return usdio::Path::absoluteRoot().appendChild(getLayerNamePath(layerIndex).back());
}

std::shared_ptr<usdio::Stage> USDEncoderState::getLayerStage(int32_t layerIndex) {
  const size_t index = size_t(validateLayerIndex(layerIndex));
  // A reference to the slot, so that the assignment below is remembered. Without that, each call
  // would reserve another file name for the same layer.
  std::shared_ptr<usdio::Stage>& stage = mLayerStages.at(index);
  if (!stage) {
    // Layers "a/x" and "b/x" have the same last component, so the registry has to tell their files
    // in the one "layers" folder apart.
    const std::wstring file =
        uniqueRelativePath(L"layers/" + toWide(mLayerNamePaths[index].back()) + kLayerExtension);
    const std::wstring path = joined(mStageDir->getPath(), file);
    std::filesystem::create_directories(std::filesystem::path(toNarrow(path)).parent_path());
    stage = getStageForLayer(mStages, path);
  }
  return stage;
}

std::shared_ptr<usdio::Stage> USDEncoderState::getRootStage() { return getStageForLayer(mStages, mRootLayerPath); }

usdio::Prim USDEncoderState::defineRootPrim() {
  // Makes a fresh unique name on each call, so this is meant to run once per run; a second call
  // would define another prim.
  const std::string name = prepared(mBaseName, UNKNOWN_NAME);
  return getRootStage()->definePrim(usdio::Path::absoluteRoot().appendChild(name), "Xform");
}

std::shared_ptr<usdio::Stage> USDEncoderState::getMaterialsStage() {
  return getStageForLayer(mStages, mMaterialsLayerPath);
}

std::string USDEncoderState::prepareInitialShapeName(const std::wstring& name) {
  return prepared(name, INITIAL_SHAPE_NAME);
}

std::string USDEncoderState::prepareShapeName(const std::wstring& name) { return prepared(name, SHAPE_NAME); }

std::string USDEncoderState::preparePrimName(const std::wstring& name) { return prepared(name, UNKNOWN_NAME); }

std::string USDEncoderState::prepareMaterialName(const vrdx::Material& material) {
  return prepared(material.getString(L"name"), MATERIAL_NAME);
}

// Fetches the collected shapes moved so that the bottom centre of their common box lies at the
// origin, and records the way back for this initial shape. With a centre of (10, 0, 5) and a
// global offset of (100, 0, 0), the geometry moves by (-10, 0, -5) and mTranslationBack becomes
// (110, 0, 5). The next call overwrites that value, so instances must be written before it.
std::vector<vrdx::EncodePreparator::FinalizedInstance> USDEncoderState::fetchCenteredInstances() {
  vrdx::BoundingBox box;
  // The box has to be read before the fetch, because the offset in the flags is derived from it.
  mEncodePreparator->getBoundingBox(box);
  const std::vector<double> centre = box.getCenterBottom();
  for (size_t i = 0; i < 3; ++i)
    mTranslationBack[i] = centre.at(i) + mGlobalOffset[i];
  mFlags.offset(-centre[0], -centre[1], -centre[2]);
  std::vector<vrdx::EncodePreparator::FinalizedInstance> instances;
  mEncodePreparator->fetchFinalizedInstances(instances, mFlags, nullptr);
  return instances;
}

// Picks a readable name by where the geometry came from: the base name for files and for composite
// QBX entries, the path for builtins, and "unknown" for anything else, including a missing
// geometry or URI. The result is legal but not unique; the caller sees to that for the file.
std::wstring USDEncoderState::prototypeNameForGeometry(const PrototypeKey& key) const {
  std::wstring name = L"unknown";
  const std::shared_ptr<vrdx::URI> uri = key.geometry ? key.geometry->getURI() : nullptr;
  if (uri) {
    const std::wstring& scheme = uri->getScheme();
    if (scheme == vrdx::URI::SCHEME_FILE)
      name = uri->getBaseName();
    else if (uri->isComposite() && scheme == vrdx::URI::SCHEME_QBX)
      name = uri->getBaseName();
    if (scheme == vrdx::URI::SCHEME_BUILTIN)
      name = uri->getPath();
  }
  // A builtin path may hold "/" and "..": the prototype file must stay in the assets folder, beside the
  // reference that names it by its file name alone.
  return mNamePreparator.legalized(name, UNKNOWN_NAME);
}

const PrototypeRef& USDEncoderState::getPrototypeLayer(const vrdx::EncodePreparator::FinalizedInstance& instance) {
  // The key stays empty for an instance without a prototype, so all of these share one entry, the
  // "generated" stage. For the others the materials belong to the key: the same geometry with
  // different materials gets its own prototype file.
  PrototypeKey key;
  if (instance.getPrototypeIndex() != -1)
    key = PrototypeKey{instance.getGeometry(), instance.getMaterials()};
  const auto found = mPrototypes.find(key);
  if (found != mPrototypes.end())
    return found->second;
  const std::wstring name = key.geometry ? prototypeNameForGeometry(key) : std::wstring(L"generated");
  const std::wstring file = uniqueRelativePath(L"assets/" + name + kLayerExtension);
  PrototypeRef ref;
  ref.stage = getStageForLayer(mStages, joined(mStageDir->getPath(), file));
  // The prim name needs no unique suffix because each of these prototypes has a file to itself.
  // For the shared stage the path stays empty, which tells writeInitialShape to make a prim per
  // shape.
  if (key.geometry)
    ref.primPath = usdio::Path::absoluteRoot().appendChild(toNarrow(mNamePreparator.legalized(name, UNKNOWN_NAME)));
  // The key is moved from here, so nothing after this line may read it.
  return mPrototypes.emplace(std::move(key), std::move(ref)).first->second;
}

std::string USDEncoderState::prototypeReferencePath(const usdio::Stage& stage) const {
  // Holds for a referencing file in "layers", whose sibling "assets" contains the prototypes
  // directly: "assets/wall.usdc" is reached as "../assets/wall.usdc".
  return "../assets/" + std::filesystem::path(stage.getRealPath()).filename().string();
}

std::string USDEncoderState::relativeLayerPath(const usdio::Stage& layer, const usdio::Stage& from) const {
  // Measured from the folder of the referencing file, not from the working directory, so the
  // references still hold when the whole output folder is moved.
  return relativePath(directoryOf(from), layer.getRealPath());
}

std::string USDEncoderState::relativeMaterialsLayerPath(const usdio::Stage& from) const {
  return relativePath(directoryOf(from), toNarrow(mMaterialsLayerPath));
}

std::string USDEncoderState::relativeTexturePath(const usdio::Stage& from, const std::wstring& textureFileName) const {
  return relativePath(directoryOf(from), toNarrow(joined(mTexturesDir, textureFileName)));
}

// For textures that must have been exported already; findTextureFileName is the variant that
// answers null instead of throwing.
const std::wstring& USDEncoderState::getTextureFileName(const std::shared_ptr<vrdx::Texture>& texture) const {
  const auto found = mTextureNames.find(texture);
  if (found == mTextureNames.end())
    throw std::out_of_range("invalid map<K, T> key");
  return found->second;
}

const std::wstring* USDEncoderState::findTextureFileName(const std::shared_ptr<vrdx::Texture>& texture) const {
  const auto found = mTextureNames.find(texture);
  return found != mTextureNames.end() ? &found->second : nullptr;
}

std::wstring USDEncoderState::exportTexture(const std::shared_ptr<vrdx::Texture>& texture) {
  common::TextureFormat format = 0;
  if (mUsdz && texture) {
    // Packages may hold only PNG and JPEG images; readers skip any other texture in them.
    const std::wstring encoder = common::selectTextureEncoder(texture);
    if (encoder != common::textureEncoderIds::jpg() && encoder != common::textureEncoderIds::png())
      format = 2;
  }
  const std::wstring name = common::writeTexture(texture, mTextureCallbacks.get(), mNamePreparator,
                                                 nameSpace(TEXTURE_NAME), mBaseName, 0, format);
  // This entry is what the name lookups answer from and what collectOutputFiles lists, so a
  // texture missing here would be written but not delivered.
  mTextureNames[texture] = name;
  return name;
}

std::vector<OutputFile> USDEncoderState::collectOutputFiles() const {
  // Only layers whose stage exists: a run without materials has no materials layer to deliver or pack.
  std::vector<OutputFile> files;
  const auto addLayer = [&](const std::wstring& path, vrd::ContentType type) {
    // Looks the path up without opening a stage, as getStageForLayer could create the very layer
    // that is being tested for.
    const auto found = mStages.find(path);
    if (found != mStages.end())
      files.push_back({toWide(found->second->getRealPath()), type});
  };
  // The root layer leads the list because USDZ readers open the first file of a package as its
  // main layer.
  addLayer(mRootLayerPath, vrd::CT_GEOMETRY);
  addLayer(mMaterialsLayerPath, vrd::CT_MATERIAL);
  for (const auto& entry : mPrototypes)
    files.push_back({toWide(entry.second.stage->getRealPath()), vrd::CT_GEOMETRY});
  for (const std::shared_ptr<usdio::Stage>& stage : mLayerStages)
    if (stage)
      files.push_back({toWide(stage->getRealPath()), vrd::CT_GEOMETRY});
  for (const auto& entry : mTextureNames)
    files.push_back({joined(mTexturesDir, entry.second), vrd::CT_TEXTURE});
  return files;
}

void USDEncoderState::finishOutput(const vrd::AttributeMap& options) {
  const bool usdz = isUSDZOutput(options);
  std::vector<OutputFile> files;
  // Must happen before the clearing below, since the paths of prototypes and layers are read from
  // the stages held there. When writing directly without a package the files are already in place,
  // so the list stays empty.
  if (usdz || !mBypass)
    files = collectOutputFiles();
  mPrototypes.clear();
  mLayerStages.clear();
  // Packing and streaming read the files from disk, so the stages have to be saved first.
  saveAllStages(mStages);
  if (usdz) {
    const std::wstring package = joined(mOutputRoot->getPath(), mBaseName + kPackageExtension);
    writeUSDZ(package, mStageDir->getPath(), files, mSizeProbe);
    // The package takes the place of the single files, which are therefore not delivered on their
    // own.
    files.assign(1, OutputFile{package, vrd::CT_GEOMETRY});
  }
  if (mBypass)
    return;
  vrd::SimpleOutputCallbacks* callbacks = dynamic_cast<vrd::SimpleOutputCallbacks*>(mCallbacks);
  // A null callback pointer also ends here, as the cast yields null for it. Direct output has
  // returned by now and so works with any callback type.
  if (callbacks == nullptr)
    throw vrdx::StatusException(vrd::STATUS_ILLEGAL_CALLBACK_OBJECT);
  // One buffer serves all the files, so memory use does not grow with their number.
  StreamChunk chunk(mChunkSize);
  for (const OutputFile& file : files)
    streamFileToCallbacks(*callbacks, file, mOutputRoot->getPath(), chunk);
}

} // namespace usd
