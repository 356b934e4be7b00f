//===- bench/codecs/gltf/GLTFWriterBench.cpp - Assembling and writing GLB --===//
//
// One grid of about a million triangles with a normal and a uv pair per
// corner:
// - BM_GLTFAssembleAndWriteGlb: the scene assembly over the prepared
//   (finalized) mesh and the GLB writer into a sink that drops the bytes;
// - BM_AssimpExportToBlobGlb2: libassimp's "glb2" exporter on the same
//   mesh (peer; it writes indexed vertices, we write every corner);
// - BM_Prepare and BM_Generate: preparing the initial shape that holds the
//   grid, and a whole vrd::generate of it with the glTF encoder into
//   callbacks that drop the bytes; writing is the difference. The peak
//   resident size is reported against the GLB size.
//
//===----------------------------------------------------------------------===//
#include "codecs/gltf/GLTFSceneWriter.h"
#include "codecs/gltf/gltfio/DocumentWriter.h"

#include "support/NullCallbacks.h"
#include "support/PeakResident.h"
#include "support/TestFiles.h"

#include "util/StringConversion.h"
#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/EncoderInfo.h"
#include "vrd/Generate.h"
#include "vrd/Init.h"
#include "vrd/InitialShape.h"
#include "vrd/InitialShapeBuilder.h"
#include "vrd/ResolveMap.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrdx/DefaultNamePreparator.h"
#include "vrdx/EncodePreparator.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"
#include "vrdx/VRDUtils.h"

#include <assimp/Exporter.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Vertices per side; the loops over cells therefore stop one short of it.
constexpr uint32_t SIDE = 708; // 2 * 707^2 = 999,698 triangles
constexpr const wchar_t* GLTF_ENCODER = L"com.ostrell.vrd.codecs.GLTFEncoder";

/// Drops the bytes but counts them.
class CountingCallbacks : public vrdtest::NullSimpleOutputCallbacks {
public:
  // Total over the life of the object, so a count for one run needs a fresh instance.
  uint64_t bytes = 0;
  // The first argument is ignored and sizes are simply added up. Reporting STATUS_OK lets the
  // encoder carry on as if the bytes had been stored.
  vrd::Status write(uint64_t, const uint8_t*, size_t size) override {
    bytes += size;
    return vrd::STATUS_OK;
  }
};

// The grid as flat arrays: 501,264 vertices with three coordinates and two uv values each, 999,698
// faces and 2,999,094 indices. Positions and uvs are in the same order, so one index list serves
// both.
struct Grid {
  std::vector<double> vertices; // x, 0, z
  std::vector<double> uvs;
  std::vector<uint32_t> indices;
  std::vector<uint32_t> faceCounts;

  Grid() {
    for (uint32_t j = 0; j < SIDE; ++j)
      for (uint32_t i = 0; i < SIDE; ++i) {
        // Only x and z vary. The minus sign on z makes the faces built below point towards
        // positive y.
        vertices.insert(vertices.end(), {i * 0.37, 0.0, -(j * 0.41)});
        uvs.insert(uvs.end(), {i / double(SIDE - 1), j / double(SIDE - 1)});
      }
    for (uint32_t j = 0; j + 1 < SIDE; ++j)
      for (uint32_t i = 0; i + 1 < SIDE; ++i) {
        // Corners in order around the cell. For j = 1, i = 0 they are 708, 709, 1417 and 1416, so
        // the two faces are 708, 709, 1417 and 708, 1417, 1416.
        const uint32_t a = j * SIDE + i, b = a + 1, c = a + SIDE + 1, d = a + SIDE;
        indices.insert(indices.end(), {a, b, c, a, c, d});
        faceCounts.insert(faceCounts.end(), {3, 3});
      }
  }
};

// Built once and then shared read-only by the initial shape and the libassimp scene, so both sides
// work from the same numbers.
const Grid& grid() {
  static const Grid g;
  return g;
}

/// The runtime with the plug-ins, the example rule and the grid as an initial shape, once per process.
struct Scene {
  const vrd::Object* handle;
  // Read before the constructor body runs, so the bytes are there when the memory URI is made from
  // them. Being declared ahead of the map, attributes and shape, it is also destroyed after them.
  std::string rule = vrdtest::readFile(VRD_EXAMPLE_RULE);
  vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap> map;
  vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> attributes;
  vrdx::VRDUtils::ObjectPtr<const vrd::InitialShape> shape;

  Scene() {
    // The converted path needs a name of its own, because the array passed to init holds only a
    // pointer into it.
    const std::wstring dir = util::toUTF16FromOSNarrow(VRD_PLUGIN_DIR);
    const wchar_t* paths[] = {dir.c_str()};
    // The runtime and its plug-ins must be up before the builders below are created.
    handle = vrd::init(paths, 1, vrd::LOG_ERROR);
    vrdx::VRDUtils::ObjectPtr<vrd::ResolveMapBuilder> mapBuilder(vrd::ResolveMapBuilder::create());
    // The rule is served from memory. The key it gets in the resolve map, bin/Example.srb, has to
    // equal the rule file named in setAttributes, or the shape could not find its rule.
    const auto uri =
        vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(rule.data()), rule.size(), L".srb");
    (void)mapBuilder->addEntry(L"bin/Example.srb", uri->wstring().c_str(), false);
    map = vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap>(mapBuilder->createResolveMap());
    vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> empty(vrd::AttributeMapBuilder::create());
    attributes = vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>(empty->createAttributeMap());
    // Geometry and uv set 0 are given the same indices and face counts, so each corner takes its
    // position and its uv from the same grid vertex.
    const Grid& g = grid();
    vrdx::VRDUtils::ObjectPtr<vrd::InitialShapeBuilder> builder(vrd::InitialShapeBuilder::create());
    (void)builder->setGeometry(g.vertices.data(), g.vertices.size(), g.indices.data(), g.indices.size(),
                               g.faceCounts.data(), g.faceCounts.size());
    (void)builder->setUVs(g.uvs.data(), g.uvs.size(), g.indices.data(), g.indices.size(), g.faceCounts.data(),
                          g.faceCounts.size(), 0);
    (void)builder->setAttributes(L"bin/Example.srb", L"Default$Lot", 0, L"grid", attributes.get(), map.get());
    // The shape is created last, once geometry, uvs and attributes have been set on the builder.
    shape = vrdx::VRDUtils::ObjectPtr<const vrd::InitialShape>(builder->createInitialShape());
  }
};

// The first call pays for loading plug-ins, reading the rule and building the shape; later calls
// return the same object.
Scene& scene() {
  static Scene s;
  return s;
}

/// The encoder's preparation, with a normal set on every corner so that the
/// mesh carries the three blocks.
std::vector<gltf::GLTFInstanceRecord> prepare() {
  // Mesh and material names come from separate namespaces, so a mesh and a material do not compete
  // for the same name.
  vrdx::DefaultNamePreparator names;
  const auto materials = names.newNamespace();
  const auto meshes = names.newNamespace();
  const auto preparator = vrdx::EncodePreparator::create(true, names, meshes, materials);
  preparator->add(nullptr, scene().shape.get(), 0);
  // Instancing is off and meshes are merged by material, so the grid arrives as plain geometry.
  // Vertices stay unmerged and neither normals nor uvs are cleaned up, which keeps the per-corner
  // data intact for the writer.
  const auto flags = vrdx::EncodePreparator::PreparationFlags()
                         .instancing(false)
                         .meshMerging(vrdx::MeshMerging::BY_MATERIAL)
                         .triangulate(true)
                         .mergeVertices(false)
                         .processVertexNormals(vrdx::VertexNormalProcessor::SET_ALL)
                         .cleanupVertexNormals(false)
                         .cleanupUVs(false);
  std::vector<vrdx::EncodePreparator::FinalizedInstance> instances;
  preparator->fetchFinalizedInstances(instances, flags, nullptr);
  // The finalized instances are local to this function, so what the writer needs is gathered into
  // records that are returned by value. The values must follow the field order of the record.
  std::vector<gltf::GLTFInstanceRecord> records;
  for (const auto& instance : instances)
    records.push_back({instance.getGeometry(), instance.getTransformation(), instance.getMaterials(),
                       instance.getPrototypeIndex(), instance.getShapeName()});
  return records;
}

void BM_GLTFAssembleAndWriteGlb(benchmark::State& state) {
  // Preparation runs once, outside the timed loop; BM_Prepare measures it separately.
  const std::vector<gltf::GLTFInstanceRecord> records = prepare();
  // The footprints carry no textures: the export only has to exist.
  vrdtest::NullSimpleOutputCallbacks callbacks;
  // The objects that target and textures are built from are named locals, so they live until the
  // loop has finished.
  const std::wstring encoderId = L"com.ostrell.vrd.codecs.GLTFEncoder";
  const std::vector<size_t> shapes{0};
  const gltf::OutputTarget target{callbacks, encoderId, vrd::SimpleOutputCallbacks::REPLACE, shapes};
  const vrdx::DefaultNamePreparator names;
  const vrdx::NamePreparator::NamespaceInfoPtr textureNames = names.newNamespace();
  const std::wstring baseName = L"combined";
  const gltf::TextureExport textures{target, true, names, textureNames, baseName};
  uint64_t bytes = 0;
  for (auto _ : state) {
    // Document, maps and statistics start empty in each iteration, so nothing assembled earlier is
    // reused or written twice.
    gltfio::Document document;
    gltf::SceneMaps maps;
    gltf::GLTFExportStats stats;
    gltf::assembleScene(records, gltf::SceneSettings{false, false, ""}, textures, document, maps, stats);
    // Reset per iteration; otherwise the counter would report the sum of all runs instead of the
    // size of one GLB.
    bytes = 0;
    gltfio::writeGlb(document, [&](const uint8_t*, size_t size) {
      bytes += size;
      return true;
    });
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  // Throughput is based on the GLB bytes written, not on the size of the input mesh.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_GLTFAssembleAndWriteGlb)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same triangles with one normal and one uv pair per vertex.
std::unique_ptr<aiScene> assimpScene() {
  const Grid& g = grid();
  auto s = std::make_unique<aiScene>();
  s->mRootNode = new aiNode();
  s->mRootNode->mNumMeshes = 1;
  s->mRootNode->mMeshes = new unsigned[1]{0};
  s->mNumMaterials = 1;
  s->mMaterials = new aiMaterial* [1] { new aiMaterial() };
  s->mNumMeshes = 1;
  auto* mesh = new aiMesh();
  s->mMeshes = new aiMesh* [1] { mesh };
  // Three doubles make one vertex: 1,503,792 / 3 = 501,264.
  const unsigned n = static_cast<unsigned>(g.vertices.size() / 3);
  mesh->mNumVertices = n;
  mesh->mVertices = new aiVector3D[n];
  mesh->mNormals = new aiVector3D[n];
  mesh->mTextureCoords[0] = new aiVector3D[n];
  mesh->mNumUVComponents[0] = 2;
  for (unsigned i = 0; i < n; ++i) {
    mesh->mVertices[i] = aiVector3D(g.vertices[3 * i], g.vertices[3 * i + 1], g.vertices[3 * i + 2]);
    mesh->mNormals[i] = aiVector3D(0, 1, 0);
    mesh->mTextureCoords[0][i] = aiVector3D(g.uvs[2 * i], g.uvs[2 * i + 1], 0);
  }
  mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
  // Each face count in the grid is 3, so the number of counts is the number of triangles.
  mesh->mNumFaces = static_cast<unsigned>(g.faceCounts.size());
  mesh->mFaces = new aiFace[mesh->mNumFaces];
  for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
    mesh->mFaces[f].mNumIndices = 3;
    // Face f owns the indices 3f to 3f + 2. Face 1 reads entries 3, 4 and 5, which are 0, 709 and
    // 708. The face frees its array with delete[].
    mesh->mFaces[f].mIndices = new unsigned[3]{g.indices[3 * f], g.indices[3 * f + 1], g.indices[3 * f + 2]};
  }
  return s;
}

void BM_AssimpExportToBlobGlb2(benchmark::State& state) {
  const std::unique_ptr<aiScene> s = assimpScene();
  size_t size = 0;
  for (auto _ : state) {
    Assimp::Exporter exporter;
    const aiExportDataBlob* blob = exporter.ExportToBlob(s.get(), "glb2");
    // The blob is owned by the exporter of this iteration, so its size is taken now. A failed
    // export shows up as 0 bytes.
    size = blob != nullptr ? blob->size : 0;
    benchmark::DoNotOptimize(blob);
  }
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_AssimpExportToBlobGlb2)->Unit(benchmark::kMillisecond)->Iterations(3);

// Measures the share of BM_Generate that comes before writing. Releasing the returned records is
// timed as well.
void BM_Prepare(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(prepare());
}
BENCHMARK(BM_Prepare)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Generate(benchmark::State& state) {
  Scene& s = scene();
  vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> info(vrd::createEncoderInfo(GLTF_ENCODER));
  // Only the material option is set by hand; the encoder info turns this into the validated map
  // that generate receives.
  vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> host(vrd::AttributeMapBuilder::create());
  (void)host->setBool(L"includeMaterials", false);
  vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> hostMap(host->createAttributeMap());
  const vrd::AttributeMap* validated = nullptr;
  (void)info->createValidatedOptionsAndStates(hostMap.get(), &validated);
  // The raw pointer was filled in through the out parameter and is handed to an owner here, which
  // keeps the options alive for all runs.
  vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> options(validated);
  // Shapes, encoder ids and option maps go in as plain arrays. Entry i of maps belongs to entry i
  // of ids, so an added encoder needs an entry in both and a higher count.
  const vrd::InitialShape* shapes[] = {s.shape.get()};
  const wchar_t* ids[] = {GLTF_ENCODER};
  const vrd::AttributeMap* maps[] = {options.get()};
  uint64_t bytes = 0;
  for (auto _ : state) {
    // A new counter per run makes the total the output of one generate call.
    CountingCallbacks callbacks;
    const vrd::Status status = vrd::generate(shapes, 1, nullptr, ids, 1, maps, &callbacks, nullptr,
                                             static_cast<const vrd::OcclusionSet*>(nullptr));
    // SkipWithError marks the benchmark as failed but does not leave the loop body, so the line
    // after it still runs.
    if (status != vrd::STATUS_OK)
      state.SkipWithError("generate failed");
    bytes = callbacks.bytes;
  }
  state.counters["glb_bytes"] = static_cast<double>(bytes);
  // KiB are converted to bytes so that the ratio to glb_bytes can be read off directly.
  state.counters["peak_rss_bytes"] = static_cast<double>(vrdtest::peakResidentKiB()) * 1024.0;
}
BENCHMARK(BM_Generate)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
