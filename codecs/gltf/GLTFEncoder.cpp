//===- codecs/gltf/GLTFEncoder.cpp - Generated models as glTF 2.0 ----------===//
#include "codecs/gltf/GLTFEncoder.h"

#include "codecs/common/EncoderUtils.h"
#include "codecs/common/ExceptionMapping.h"
#include "codecs/common/OptionReaders.h"
#include "codecs/gltf/GLTFEncoderOptions.h"
#include "codecs/gltf/GLTFExportStats.h"
#include "codecs/gltf/GLTFOutput.h"
#include "codecs/gltf/GLTFSceneWriter.h"
#include "codecs/gltf/gltfio/Document.h"

#include "util/StringConversion.h"
#include "vrd/AttributeMap.h"
#include "vrd/Callbacks.h"
#include "vrdx/DefaultNamePreparator.h"
#include "vrdx/EncodePreparator.h"
#include "vrdx/GenerateContext.h"
#include "vrdx/InitialShape.h"
#include "vrdx/ShapeIterator.h"
#include "vrdx/StatusException.h"
#include "vrdx/VRDUtils.h"

#include <vector>

namespace {

// Writes generated models as glTF or GLB files. init reads the options into a fresh state, encode
// adds each initial shape's leaves to a shared preparator and writes a file when the granularity
// calls for one, and finish writes what is still pending. writeOutput takes the pending data
// through finalized instances and a glTF document to the output callbacks. Name namespaces and the
// file index last for the whole run, whereas scene maps and shape indices are reset between files.
constexpr uint64_t MEGABYTE = 1048576;

// Attribute maps are released through their own destroy(), not delete, so the owning pointer needs
// this deleter.
struct AttributeMapDestroyer {
  void operator()(const vrd::AttributeMap* map) const {
    if (map != nullptr)
      map->destroy();
  }
};
using OwnedAttributeMap = std::unique_ptr<const vrd::AttributeMap, AttributeMapDestroyer>;

} // namespace

/// Everything of one run, from init to finish.
struct GLTFEncodeState {
  gltf::GLTFOptions options;
  vrd::SimpleOutputCallbacks::OpenMode openMode = vrd::SimpleOutputCallbacks::REPLACE;
  vrdx::DefaultNamePreparator namePreparator{L"_", L"_"};
  vrdx::NamePreparator::NamespaceInfoPtr materialNamespace;
  vrdx::NamePreparator::NamespaceInfoPtr meshNamespace;
  vrdx::NamePreparator::NamespaceInfoPtr fileNamespace;
  vrdx::NamePreparator::NamespaceInfoPtr bufferNamespace;
  vrdx::NamePreparator::NamespaceInfoPtr textureNamespace;
  // Created from the name preparator and namespaces above; being declared after them, it is
  // destroyed before them.
  std::shared_ptr<vrdx::EncodePreparator> preparator;
  // False once a shape has added data that no file has taken yet; finish writes only in that case.
  bool nothingPending = true;
  // The initial shapes that contributed to the pending file; an empty scene is reported to each of
  // them.
  std::vector<size_t> initialShapeIndices;
  int32_t fileIndex = 0;
  /// Per file.
  gltf::SceneMaps maps;
};

GLTFEncoder::GLTFEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks)
    : common::EncoderBase<GLTFEncoder>(id, options, callbacks) {}

GLTFEncoder::~GLTFEncoder() = default;

void GLTFEncoder::init(vrdx::GenerateContext& /*context*/) {
  // The old state goes first and the new one is stored last, so if reading the options throws,
  // encode finds no state and refuses to run.
  mState.reset();
  auto state = std::make_unique<GLTFEncodeState>();
  GLTFEncodeState& s = *state;
  s.options = gltf::readGLTFOptions(getOptions());
  s.openMode = s.options.existingFiles == gltf::SKIP ? vrd::SimpleOutputCallbacks::IF_NOT_EXISTING
                                                     : vrd::SimpleOutputCallbacks::REPLACE;
  s.namePreparator.setDelimiter(s.options.shapeNameDelimiter);
  s.materialNamespace = s.namePreparator.newNamespace();
  s.meshNamespace = s.namePreparator.newNamespace();
  s.fileNamespace = s.namePreparator.newNamespace();
  s.bufferNamespace = s.namePreparator.newNamespace();
  s.textureNamespace = s.namePreparator.newNamespace();
  s.preparator = vrdx::EncodePreparator::create(true, s.namePreparator, s.meshNamespace, s.materialNamespace, nullptr);
  mState = std::move(state);
}

void GLTFEncoder::encode(vrdx::GenerateContext& context, size_t initialShapeIndex) {
  if (mState == nullptr)
    throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED, "glTF encoder used without init");
  GLTFEncodeState& s = *mState;
  const vrdx::InitialShape* initialShape = context.getInitialShape(initialShapeIndex);
  const vrd::AttributeMap* attributes = initialShape != nullptr ? initialShape->getAttributeMap() : nullptr;
  bool added = false;
  try {
    const std::shared_ptr<vrdx::LeafIterator> leaves = vrdx::LeafIterator::create(context, initialShapeIndex);
    for (std::shared_ptr<vrdx::Shape> shape = leaves->getNext(); shape != nullptr; shape = leaves->getNext()) {
      s.preparator->add(context.getCache(), shape, attributes, nullptr);
      added = true;
    }
  } catch (...) {
    // With errorFallback on, the failure is reported and the initial shape itself is added in its
    // place; otherwise the exception ends this call.
    if (!s.options.errorFallback)
      throw;
    common::reportEncodeException("GLTFEncoder::encode", initialShapeIndex, *getCallbacks());
    s.preparator->add(context.getCache(), initialShape, initialShapeIndex);
    added = true;
  }
  // A shape that added nothing is not recorded and cannot trigger a write.
  if (!added)
    return;
  s.initialShapeIndices.push_back(initialShapeIndex);
  s.nothingPending = false;

  // START_SHAPE writes after each contributing shape, and MEMORY_BUDGET once the estimate reaches
  // the budget. In the other cases, a budget of 0 included, the data waits for finish. The
  // estimate already includes the shape just added, so a file can exceed the budget: with 500 MB,
  // the write comes at the first estimate of 524288000 bytes or more.
  bool write = s.options.fileGranularity == gltf::START_SHAPE;
  if (s.options.fileGranularity == gltf::MEMORY_BUDGET && s.options.memoryBudget > 0)
    // In 64 bits: the budget shifted by 20 overflows 32 from 2048 MB on.
    write = s.preparator->estimateSize(false) >= static_cast<uint64_t>(s.options.memoryBudget) * MEGABYTE;
  if (!write)
    return;
  try {
    writeOutput(s, initialShape != nullptr ? initialShape->getName() : L"");
  } catch (...) {
    // The pending data goes with the failed file; the next one starts afresh.
    s.preparator->clear();
    s.nothingPending = true;
    s.initialShapeIndices.clear();
    s.maps = gltf::SceneMaps();
    // The failed file keeps its index: the next one is named after the one after it.
    ++s.fileIndex;
    throw;
  }
}

void GLTFEncoder::finish(vrdx::GenerateContext& /*context*/) {
  // There is no state when init has not succeeded or finish has already run.
  if (mState == nullptr)
    return;
  // The state goes whatever happens below.
  const std::unique_ptr<GLTFEncodeState> state = std::move(mState);
  if (!state->nothingPending)
    writeOutput(*state, nullptr);
}

void GLTFEncoder::writeOutput(GLTFEncodeState& s, const wchar_t* initialShapeName) {
  vrd::SimpleOutputCallbacks& callbacks = common::toSimpleOutputCallbacks(getCallbacks());
  const bool instanced = s.options.meshGranularity == gltf::INSTANCED;
  const bool glb = s.options.outputFormat == gltf::GLTF_GLB_WITH_SINGLE_BUFFER;

  vrdx::EncodePreparator::PreparationFlags flags;
  // Only AS_GENERATED keeps meshes unmerged; the other granularities, INSTANCED included, merge by
  // material.
  flags.instancing(instanced)
      .meshMerging(s.options.meshGranularity == gltf::AS_GENERATED ? vrdx::MeshMerging::NONE
                                                                   : vrdx::MeshMerging::BY_MATERIAL)
      .triangulate(true)
      .offset(s.options.globalOffset.data())
      .mergeVertices(false)
      .cleanupVertexNormals(false)
      .cleanupUVs(false);
  std::vector<vrdx::EncodePreparator::FinalizedInstance> finalized;
  // The preparator gets the callbacks only when logging is on, and null otherwise.
  s.preparator->fetchFinalizedInstances(finalized, flags, s.options.writeLog ? &callbacks : nullptr);
  s.nothingPending = true;

  std::vector<gltf::GLTFInstanceRecord> instances;
  instances.reserve(finalized.size());
  for (const vrdx::EncodePreparator::FinalizedInstance& instance : finalized)
    instances.push_back({instance.getGeometry(), instance.getTransformation(), instance.getMaterials(),
                         instance.getPrototypeIndex(), instance.getShapeName()});

  gltf::GLTFExportStats stats;
  stats.writeLog = s.options.writeLog;
  stats.includeMaterials = s.options.includeMaterials;
  stats.instanced = instanced;
  gltf::SceneSettings settings;
  settings.instanced = instanced;
  settings.includeMaterials = s.options.includeMaterials;
  settings.generator = util::toUTF8FromUTF16(s.options.applicationString);
  const gltf::OutputTarget target{callbacks, getID(), s.openMode, s.initialShapeIndices};
  const gltf::TextureExport textures{target, glb, s.namePreparator, s.textureNamespace, s.options.baseName};
  gltfio::Document document;
  // Fills the document, the per-file maps and the statistics that the steps below read, so it has
  // to run before any of them.
  const bool hasScene = gltf::assembleScene(instances, settings, textures, document, s.maps, stats);

  // An empty scene writes no main file, yet it still resets the per-file data and uses up a file
  // index below.
  if (!hasScene) {
    for (size_t index : s.initialShapeIndices)
      (void)getCallbacks()->generateError(index, vrd::STATUS_NO_GEOMETRY,
                                          L"Shape generated no glTF-compatible geometry.");
  } else {
    const auto fileName = [&](const wchar_t* extension, const vrdx::NamePreparator::NamespaceInfoPtr& nameSpace) {
      return common::createFileName(s.options.baseName, extension, s.options.fileGranularity, s.options.memoryBudget,
                                    static_cast<uint32_t>(s.fileIndex), initialShapeName, s.namePreparator, nameSpace);
    };
    // A GLB carries its first buffer inside the file, hence 1 instead of 0. The name comes from a
    // callable, so the buffer namespace is touched only when a name is asked for.
    gltf::writeExternalBuffers(target, document, glb ? 1 : 0, [&] { return fileName(L".bin", s.bufferNamespace); });
    // Held by owners in this scope, so both maps last until writeMainFile returns and are
    // destroyed even if it throws.
    const OwnedAttributeMap meshStatistics(stats.createMeshStatistics());
    const OwnedAttributeMap materialStatistics(stats.createMaterialStatistics());
    gltf::writeMainFile(target, document, fileName(glb ? L".glb" : L".gltf", s.fileNamespace), glb,
                        meshStatistics.get(), materialStatistics.get());
  }
  // Reached only on success; after an exception, encode does the same reset, while finish drops
  // the whole state.
  s.initialShapeIndices.clear();
  s.maps = gltf::SceneMaps();
  ++s.fileIndex;
}
