//===- bench/codecs/fbx/FbxEncoderBench.cpp - Writing FBX files of generated models ===//
//
// - BM_ExportScene/0: FBXEncoder::exportScene of a prepared scene (the
//   encoder's own writeScene, untimed) into callbacks that drop the bytes,
//   timed inside a generate call: one grid of 999,698 triangles with normals
//   per corner and one UV set;
// - BM_ExportScene/1: the same for 10^4 instances of one cached 100-triangle
//   asset (Insert.srb's Lot on 10^4 footprints);
// - BM_AssimpExportToBlob/0 and /1: libassimp's FBX exporter on the same
//   meshes (peer): the grid, and one mesh referenced by 10^4 nodes;
// - BM_Prepare and BM_Generate: preparing the initial shape that holds the
//   grid (add and fetch), and a whole vrd::generate of it with the FBX
//   encoder; writing is the difference.
//
//===----------------------------------------------------------------------===//
#include "codecs/fbx/FBXEncoder.h"
#include "codecs/fbx/FBXEncoderState.h"
#include "codecs/fbx/FBXFactories.h"
#include "codecs/fbx/FBXNamePreparator.h"

#include "support/NullCallbacks.h"
#include "support/TestFiles.h"

#include "util/StringConversion.h"
#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/CacheObject.h"
#include "vrd/EncoderInfo.h"
#include "vrd/Generate.h"
#include "vrd/Init.h"
#include "vrd/InitialShape.h"
#include "vrd/InitialShapeBuilder.h"
#include "vrd/ResolveMap.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrdx/EncodePreparator.h"
#include "vrdx/EncoderFactory.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"
#include "vrdx/VRDUtils.h"

#include <assimp/Exporter.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Generates FBX output through the vrd runtime and through libassimp and reports times, sizes and
// model counts. Scenes starts the runtime, in which ProbeFactory is registered, and holds the
// shapes, rules and asset that the vrd benchmarks share. BM_ExportScene runs whole generate calls
// but reports just the seconds that ProbeEncoder::finish leaves in a static member, while
// BM_Generate times the entire call with the same encoder options. The libassimp peers get their
// meshes from the same Grid data through assimpMesh.
constexpr uint32_t SIDE = 708; // 2 * 707^2 = 999,698 triangles
constexpr size_t INSTANCES = 10000;
const wchar_t* const FBX_ENCODER = L"com.ostrell.vrd.codecs.FBXEncoder";

using MapPtr = vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>;
using ShapePtr = vrdx::VRDUtils::ObjectPtr<const vrd::InitialShape>;

/// Drops the bytes but counts them.
class CountingCallbacks : public vrdtest::NullSimpleOutputCallbacks {
public:
  uint64_t bytes = 0;
  bool canSeek() override { return true; }
  uint64_t open(const wchar_t*, vrd::ContentType, const wchar_t*, StringEncoding, OpenMode,
                vrd::Status* status) override {
    if (status != nullptr)
      *status = vrd::STATUS_OK;
    return 1;
  }
  vrd::Status write(uint64_t, const uint8_t*, size_t size) override {
    bytes += size;
    return vrd::STATUS_OK;
  }
  // generateError answers STATUS_OK, so an error reported there need not show in the status of
  // generate; BM_ExportScene checks this count as well.
  size_t errors = 0;
  vrd::Status generateError(size_t, vrd::Status, const wchar_t*) override {
    ++errors;
    return vrd::STATUS_OK;
  }
  // The position is the running byte total: after writes of 100 and 20 bytes it is 120. open gives
  // out handle 1 for whatever is opened, and this one total serves them all.
  int64_t tell(uint64_t, vrd::Status* status) override {
    if (status != nullptr)
      *status = vrd::STATUS_OK;
    return static_cast<int64_t>(bytes);
  }
};

struct Grid {
  std::vector<double> vertices; // x, 0, z
  std::vector<double> uvs;
  std::vector<uint32_t> indices;
  std::vector<uint32_t> faceCounts;
};

// Makes columns x rows points and two triangles per cell: 11 x 6 points give 10 * 5 = 50 cells and
// 100 triangles. Both counts must be at least 2, because the uvs divide by columns - 1 and rows -
// 1 to run from 0 to 1.
Grid makeGrid(uint32_t columns, uint32_t rows, double x0) {
  Grid grid;
  for (uint32_t j = 0; j < rows; ++j)
    for (uint32_t i = 0; i < columns; ++i) {
      // Rows advance towards negative z, which makes the winding a, b, c below face up, along +y;
      // assimpMesh relies on this when it sets its normals to (0, 1, 0).
      grid.vertices.insert(grid.vertices.end(), {x0 + i * 0.37, 0.0, -(j * 0.41)});
      grid.uvs.insert(grid.uvs.end(), {i / double(columns - 1), j / double(rows - 1)});
    }
  for (uint32_t j = 0; j + 1 < rows; ++j)
    for (uint32_t i = 0; i + 1 < columns; ++i) {
      // The corners of one cell, going round it. With 11 columns the first cell has a = 0, b = 1,
      // c = 12, d = 11 and yields the triangles 0, 1, 12 and 0, 12, 11, which share the diagonal
      // a-c.
      const uint32_t a = j * columns + i, b = a + 1, c = a + columns + 1, d = a + columns;
      grid.indices.insert(grid.indices.end(), {a, b, c, a, c, d});
      grid.faceCounts.insert(grid.faceCounts.end(), {3, 3});
    }
  return grid;
}

const Grid& grid() {
  static const Grid g = makeGrid(SIDE, SIDE, 0);
  return g;
}

/// 100 triangles: 11 x 6 points.
const Grid& assetGrid() {
  static const Grid g = makeGrid(11, 6, 0);
  return g;
}

// Writes the grid as OBJ text, with z as the second coordinate and 0 as the third, so the asset
// lies in the xy plane: the point (0.37, 0, -0.41) becomes "v 0.370000 -0.410000 0". OBJ counts
// vertices from 1, hence the + 1 on the indices.
std::string objOf(const Grid& g) {
  std::string text;
  for (size_t v = 0; v < g.vertices.size(); v += 3)
    text += "v " + std::to_string(g.vertices[v]) + " " + std::to_string(g.vertices[v + 2]) + " 0\n";
  for (size_t f = 0; f < g.indices.size(); f += 3)
    text += "f " + std::to_string(g.indices[f] + 1) + " " + std::to_string(g.indices[f + 1] + 1) + " " +
            std::to_string(g.indices[f + 2] + 1) + "\n";
  return text;
}

/// The FBX encoder whose finish times its export of the scene it wrote.
class ProbeEncoder : public fbx::FBXEncoder {
public:
  using fbx::FBXEncoder::FBXEncoder;
  // Static because the runtime creates the encoder through ProbeFactory and the benchmark never
  // holds the instance. The value stands until the next finish overwrites it, so it has to be read
  // right after the generate call it belongs to.
  static inline double lastExportSeconds = 0;
  static inline size_t lastModels = 0;
  // Splits the work so that the clock covers exportScene alone: a scene not yet written is written
  // first, untimed, and the base class finishes after the time is taken. Without a scene,
  // lastModels is 0 and the measured time is close to zero.
  void finish(vrdx::GenerateContext& context) override {
    fbx::FBXEncoderState& s = *state();
    if (!s.written)
      writeScene(s, context, nullptr);
    lastModels = s.scene != nullptr ? s.scene->models().size() : 0;
    const auto start = std::chrono::steady_clock::now();
    if (s.scene != nullptr)
      exportScene(s, nullptr);
    lastExportSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    fbx::FBXEncoder::finish(context);
  }
};

class ProbeFactory : public vrdx::EncoderFactory {
public:
  // Passes on the stock encoder's info, so that a generate call naming FBX_ENCODER reaches
  // ProbeEncoder.
  ProbeFactory() : vrdx::EncoderFactory(fbx::FBXEncoderFactory::buildEncoderInfo()) {}
  vrdx::Encoder* create(const vrd::AttributeMap* options, vrd::Callbacks* callbacks) const override {
    return new ProbeEncoder(getID(), options, callbacks);
  }
};

/// The runtime with the codecs and adaptors plug-ins (not the FBX one: the probe takes the FBX encoder's id),
/// once per process.
const vrd::Object* runtime() {
  static const vrd::Object* handle = [] {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vrd-bench-fbx-plugins";
    // Links left by an earlier run have to go first, since create_symlink throws when the link
    // already exists.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The folder holds links to these two plug-ins only, so init, which is given just this folder,
    // meets no second encoder with the probe's id.
    for (const char* name : {"com.ostrell.vrd.codecs.so", "com.ostrell.vrd.adaptors.so"})
      std::filesystem::create_symlink(std::filesystem::path(VRD_PLUGIN_DIR) / name, folder / name);
    const std::wstring dir = util::toUTF16FromOSNarrow(folder.string());
    const wchar_t* paths[] = {dir.c_str()};
    const vrd::Object* h = vrd::init(paths, 1, vrd::LOG_ERROR);
    vrdx::ExtensionManager::instance().addFactory(new ProbeFactory());
    return h;
  }();
  return handle;
}

MapPtr emptyMap() {
  vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> empty(vrd::AttributeMapBuilder::create());
  return MapPtr(empty->createAttributeMap());
}

/// The grid as the initial shape of Example.srb (its footprint to one leaf), and 10^4 footprints inserting the
/// cached asset through Insert.srb's Lot.
struct Scenes {
  // The three texts are members, not locals of the constructor, because the memory URIs in the
  // resolve map are made from the addresses of their bytes.
  std::string example = vrdtest::readFile(VRD_EXAMPLE_RULE);
  std::string insert = vrdtest::readFile(VRD_INSERT_RULE);
  std::string asset = objOf(assetGrid());
  vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap> map;
  // Shared by the iterations of BM_ExportScene, so what the first generate call caches is there
  // for the later ones.
  vrdx::VRDUtils::ObjectPtr<vrd::CacheObject> cache{vrd::CacheObject::create(vrd::CacheObject::CACHE_TYPE_DEFAULT)};
  MapPtr attributes = emptyMap();
  ShapePtr gridShape;
  std::vector<ShapePtr> lots;

  Scenes() {
    runtime();
    vrdx::VRDUtils::ObjectPtr<vrd::ResolveMapBuilder> mapBuilder(vrd::ResolveMapBuilder::create());
    // Returns the URI as a temporary wide string; the c_str() taken from it lasts until the end of
    // the addEntry call, which is as long as it is needed.
    const auto memory = [](const std::string& bytes, const wchar_t* extension) {
      return vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), extension)
          ->wstring();
    };
    (void)mapBuilder->addEntry(L"bin/Example.srb", memory(example, L".srb").c_str(), false);
    (void)mapBuilder->addEntry(L"bin/Insert.srb", memory(insert, L".srb").c_str(), false);
    (void)mapBuilder->addEntry(L"assets/box.obj", memory(asset, L".obj").c_str(), false);
    map = vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap>(mapBuilder->createResolveMap());
    const Grid& g = grid();
    {
      // One uv pair belongs to each grid point, so the uv set can reuse the position indices and
      // face counts unchanged.
      vrdx::VRDUtils::ObjectPtr<vrd::InitialShapeBuilder> builder(vrd::InitialShapeBuilder::create());
      (void)builder->setGeometry(g.vertices.data(), g.vertices.size(), g.indices.data(), g.indices.size(),
                                 g.faceCounts.data(), g.faceCounts.size());
      (void)builder->setUVs(g.uvs.data(), g.uvs.size(), g.indices.data(), g.indices.size(), g.faceCounts.data(),
                            g.faceCounts.size(), 0);
      (void)builder->setAttributes(L"bin/Example.srb", L"Default$Lot", 0, L"grid", attributes.get(), map.get());
      gridShape = ShapePtr(builder->createInitialShape());
    }
    for (size_t i = 0; i < INSTANCES; ++i) {
      // Lays the lots out in rows of 100, 10 units apart: i = 205 gives x = 50, z = 20. The
      // footprints are 4 x 4, which leaves gaps of 6 between neighbours.
      const double x = static_cast<double>(i % 100) * 10, z = static_cast<double>(i / 100) * 10;
      // Four corners of three coordinates, hence the 12 below. Going towards +z first makes the
      // quad face up, like the grid.
      const double vertices[] = {x, 0, z, x, 0, z + 4, x + 4, 0, z + 4, x + 4, 0, z};
      const uint32_t indices[] = {0, 1, 2, 3};
      const uint32_t counts[] = {4};
      vrdx::VRDUtils::ObjectPtr<vrd::InitialShapeBuilder> builder(vrd::InitialShapeBuilder::create());
      (void)builder->setGeometry(vertices, 12, indices, 4, counts, 1);
      (void)builder->setAttributes(L"bin/Insert.srb", L"Default$Lot", 0, L"lot", attributes.get(), map.get());
      lots.emplace_back(builder->createInitialShape());
    }
  }
};

// Built on the first call, which the benchmarks make before their loops, so none of the setup is
// timed.
Scenes& scenes() {
  static Scenes s;
  return s;
}

// Needs the runtime, since the info is looked up by encoder id; the callers therefore call
// scenes() first. The validated map comes back as a raw pointer, and the returned MapPtr takes it
// over.
MapPtr encoderOptions() {
  vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> info(vrd::createEncoderInfo(FBX_ENCODER));
  vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> host(vrd::AttributeMapBuilder::create());
  (void)host->setString(L"vertexNormals", L"SET_ALL");
  (void)host->setBool(L"mergeNormals", false);
  (void)host->setBool(L"includeMaterials", false);
  (void)host->setInt(L"memoryBudget", 0);
  MapPtr hostMap(host->createAttributeMap());
  const vrd::AttributeMap* validated = nullptr;
  (void)info->createValidatedOptionsAndStates(hostMap.get(), &validated);
  return MapPtr(validated);
}

void BM_ExportScene(benchmark::State& state) {
  Scenes& s = scenes();
  // Holds borrowed pointers; the shapes stay owned by the static Scenes.
  std::vector<const vrd::InitialShape*> shapes;
  if (state.range(0) == 0)
    shapes.push_back(s.gridShape.get());
  else
    for (const ShapePtr& lot : s.lots)
      shapes.push_back(lot.get());
  const MapPtr options = encoderOptions();
  const wchar_t* ids[] = {FBX_ENCODER};
  const vrd::AttributeMap* maps[] = {options.get()};
  uint64_t bytes = 0;
  for (auto _ : state) {
    // New callbacks per iteration start the byte and error counts at zero, so the size reported at
    // the end is that of one export and not a sum.
    CountingCallbacks callbacks;
    const vrd::Status status = vrd::generate(shapes.data(), shapes.size(), nullptr, ids, 1, maps, &callbacks,
                                             s.cache.get(), static_cast<const vrd::OcclusionSet*>(nullptr));
    if (status != vrd::STATUS_OK || callbacks.errors > 0)
      state.SkipWithError("generate failed");
    // UseManualTime makes this value the iteration's time, so shape preparation and rule
    // evaluation inside generate are left out.
    state.SetIterationTime(ProbeEncoder::lastExportSeconds);
    bytes = callbacks.bytes;
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["models"] = static_cast<double>(ProbeEncoder::lastModels);
}
BENCHMARK(BM_ExportScene)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Fills a mesh with raw arrays that aiMesh and aiFace delete themselves, so they must come from
// new[] and have no other owner. Vertices are shared between triangles: the large grid has 708 *
// 708 = 501,264 positions, normals and uvs.
aiMesh* assimpMesh(const Grid& g, bool normalsAndUVs) {
  auto* mesh = new aiMesh();
  const unsigned n = static_cast<unsigned>(g.vertices.size() / 3);
  mesh->mNumVertices = n;
  mesh->mVertices = new aiVector3D[n];
  if (normalsAndUVs) {
    mesh->mNormals = new aiVector3D[n];
    mesh->mTextureCoords[0] = new aiVector3D[n];
    // Tells libassimp that u and v count and the third coordinate, set to 0 below, does not.
    mesh->mNumUVComponents[0] = 2;
  }
  for (unsigned i = 0; i < n; ++i) {
    mesh->mVertices[i] = aiVector3D(g.vertices[3 * i], g.vertices[3 * i + 1], g.vertices[3 * i + 2]);
    if (normalsAndUVs) {
      mesh->mNormals[i] = aiVector3D(0, 1, 0);
      mesh->mTextureCoords[0][i] = aiVector3D(g.uvs[2 * i], g.uvs[2 * i + 1], 0);
    }
  }
  mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
  mesh->mNumFaces = static_cast<unsigned>(g.faceCounts.size());
  mesh->mFaces = new aiFace[mesh->mNumFaces];
  for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
    mesh->mFaces[f].mNumIndices = 3;
    mesh->mFaces[f].mIndices = new unsigned[3]{g.indices[3 * f], g.indices[3 * f + 1], g.indices[3 * f + 2]};
  }
  return mesh;
}

/// The grid with one normal and one uv pair per vertex, or the asset's mesh under 10^4 translated nodes.
std::unique_ptr<aiScene> assimpScene(bool instances) {
  // aiScene owns the nodes, meshes and materials hung into it, so the unique_ptr frees the whole
  // tree.
  auto s = std::make_unique<aiScene>();
  s->mRootNode = new aiNode();
  // A mesh refers to material 0 by default, so the scene needs one even though nothing is set in
  // it.
  s->mNumMaterials = 1;
  s->mMaterials = new aiMaterial* [1] { new aiMaterial() };
  s->mNumMeshes = 1;
  s->mMeshes = new aiMesh* [1] { assimpMesh(instances ? assetGrid() : grid(), !instances) };
  if (!instances) {
    s->mRootNode->mNumMeshes = 1;
    s->mRootNode->mMeshes = new unsigned[1]{0};
    return s;
  }
  s->mRootNode->mNumChildren = static_cast<unsigned>(INSTANCES);
  s->mRootNode->mChildren = new aiNode*[INSTANCES];
  for (size_t i = 0; i < INSTANCES; ++i) {
    auto* node = new aiNode("lot_" + std::to_string(i));
    // The child array is filled by hand, so the link back to the parent has to be set by hand too.
    node->mParent = s->mRootNode;
    node->mNumMeshes = 1;
    node->mMeshes = new unsigned[1]{0};
    // a4 and c4 are the x and z translation in libassimp's row-major matrix. They repeat the
    // spacing of the lots: node 205 stands at x = 50, z = 20.
    node->mTransformation.a4 = static_cast<float>(i % 100) * 10;
    node->mTransformation.c4 = static_cast<float>(i / 100) * 10;
    s->mRootNode->mChildren[i] = node;
  }
  return s;
}

void BM_AssimpExportToBlob(benchmark::State& state) {
  const std::unique_ptr<aiScene> s = assimpScene(state.range(0) == 1);
  size_t size = 0;
  for (auto _ : state) {
    // The exporter owns the blob and frees it at the end of the iteration, so its size is copied
    // out before that.
    Assimp::Exporter exporter;
    const aiExportDataBlob* blob = exporter.ExportToBlob(s.get(), "fbx");
    size = blob != nullptr ? blob->size : 0;
    benchmark::DoNotOptimize(blob);
  }
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_AssimpExportToBlob)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

/// The encoder's preparation of the grid: its flags (SET_ALL normals, no instancing of generated geometry).
void BM_Prepare(benchmark::State& state) {
  Scenes& s = scenes();
  for (auto _ : state) {
    // Names, namespaces and preparator are made anew per iteration, so each one prepares the shape
    // from scratch; destroying the instances is timed as well.
    fbx::FBXNamePreparator names;
    const auto meshes = names.newNamespace();
    const auto materials = names.newNamespace();
    const auto preparator = vrdx::EncodePreparator::create(true, names, meshes, materials, nullptr);
    preparator->add(nullptr, s.gridShape.get(), 0);
    std::vector<vrdx::EncodePreparator::FinalizedInstance> instances;
    preparator->fetchFinalizedInstances(instances,
                                        vrdx::EncodePreparator::PreparationFlags()
                                            .instancing(true)
                                            .processVertexNormals(vrdx::VertexNormalProcessor::SET_ALL)
                                            .cleanupVertexNormals(false),
                                        nullptr);
    benchmark::DoNotOptimize(instances);
  }
}
BENCHMARK(BM_Prepare)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Generate(benchmark::State& state) {
  Scenes& s = scenes();
  const MapPtr options = encoderOptions();
  const vrd::InitialShape* shapes[] = {s.gridShape.get()};
  const wchar_t* ids[] = {FBX_ENCODER};
  const vrd::AttributeMap* maps[] = {options.get()};
  uint64_t bytes = 0;
  for (auto _ : state) {
    CountingCallbacks callbacks;
    // Passes no cache, unlike BM_ExportScene, so an iteration cannot draw on cached results of the
    // one before. Without manual time, the whole call counts, from the initial shape to the last
    // byte.
    const vrd::Status status = vrd::generate(shapes, 1, nullptr, ids, 1, maps, &callbacks, nullptr,
                                             static_cast<const vrd::OcclusionSet*>(nullptr));
    if (status != vrd::STATUS_OK)
      state.SkipWithError("generate failed");
    bytes = callbacks.bytes;
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Generate)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
