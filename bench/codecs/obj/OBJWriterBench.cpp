//===- bench/codecs/obj/OBJWriterBench.cpp - Writing OBJ text ------------===//
//
// One grid of a million triangles with a normal and a uv pair per vertex:
// - BM_OBJTextWriter: our writer over the prepared (finalized) mesh through
//   the common wide stream into callbacks that drop the text;
// - BM_EqualTextFloor: a ready text of the same length through the same
//   stream and callbacks (the cost of moving the characters at all);
// - BM_AssimpExportToBlob: libassimp's OBJ exporter on the same mesh (peer);
// - BM_Prepare and BM_Generate: preparing the initial shape that holds the
//   grid (add and fetch), and a whole vrd::generate of it with the OBJ
//   encoder; writing is the difference.
//
//===----------------------------------------------------------------------===//
#include "codecs/common/OutputStreams.h"
#include "codecs/obj/OBJNamePreparator.h"
#include "codecs/obj/OBJWriter.h"

#include "support/NullCallbacks.h"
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

// Times the stages of writing one flat grid as OBJ text, with each stage's input prepared ahead of
// its loop where it is not itself measured. The grid feeds two paths: scene wraps it in an initial
// shape, which prepare turns into finalized instances for writeText or which vrd::generate takes
// whole, while assimpScene copies it into Assimp's structures. Grid, runtime and scene are
// function-local statics, built on first use and shared by the benchmarks that follow. Text ends
// in CountingCallbacks, whose count gives the throughput and the length of the text for the floor.
constexpr uint32_t SIDE = 708; // 2 * 707^2 = 999,698 triangles

/// Drops text but counts its characters.
class CountingCallbacks : public vrdtest::NullSimpleOutputCallbacks {
public:
  // Adds up over all writes to this object, so a count for one text needs a fresh object.
  uint64_t characters = 0;
  vrd::Status write(uint64_t, const wchar_t* text) override {
    // The length runs to the terminating null, so it counts wchar_t units, not bytes.
    characters += std::char_traits<wchar_t>::length(text);
    return vrd::STATUS_OK;
  }
};

// Vertices take three doubles and uvs two, and one index selects both: index 709 means
// vertices[2127..2129] and uvs[1418..1419].
struct Grid {
  std::vector<double> vertices; // x, 0, z
  std::vector<double> uvs;
  std::vector<uint32_t> indices;
  std::vector<uint32_t> faceCounts;
};

const Grid& grid() {
  static const Grid g = [] {
    Grid grid;
    for (uint32_t j = 0; j < SIDE; ++j)
      for (uint32_t i = 0; i < SIDE; ++i) {
        // Rows advance towards negative z. With the corner order used below, this makes the faces
        // point to +y, the normal that assimpScene writes by hand.
        grid.vertices.insert(grid.vertices.end(), {i * 0.37, 0.0, -(j * 0.41)});
        // Dividing by 707 rather than 708 lets the last column and row reach exactly 1.
        grid.uvs.insert(grid.uvs.end(), {i / double(SIDE - 1), j / double(SIDE - 1)});
      }
    for (uint32_t j = 0; j + 1 < SIDE; ++j)
      for (uint32_t i = 0; i + 1 < SIDE; ++i) {
        // The corners run around the cell, and both triangles share the diagonal from a to c. The
        // first cell has a = 0, b = 1, c = 709, d = 708 and gives 0, 1, 709 and 0, 709, 708.
        const uint32_t a = j * SIDE + i, b = a + 1, c = a + SIDE + 1, d = a + SIDE;
        grid.indices.insert(grid.indices.end(), {a, b, c, a, c, d});
        grid.faceCounts.insert(grid.faceCounts.end(), {3, 3});
      }
    return grid;
  }();
  return g;
}

/// The runtime with the plug-ins, once per process.
const vrd::Object* runtime() {
  // The static initializer runs vrd::init a single time, however often a caller asks for the
  // handle.
  static const vrd::Object* handle = [] {
    const std::wstring dir = util::toUTF16FromOSNarrow(VRD_PLUGIN_DIR);
    const wchar_t* paths[] = {dir.c_str()};
    return vrd::init(paths, 1, vrd::LOG_ERROR);
  }();
  return handle;
}

// Members are initialized in this order, so the rule text is read before the constructor body
// takes its address and size. They are destroyed in reverse, the shape before the attributes, the
// map and the rule text it was built from.
struct Scene {
  std::string rule = vrdtest::readFile(VRD_EXAMPLE_RULE);
  vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap> map;
  vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> attributes;
  vrdx::VRDUtils::ObjectPtr<const vrd::InitialShape> shape;

  Scene() {
    // Benchmarks do not start the runtime themselves; they get it by way of scene().
    runtime();
    // The map ties the key bin/Example.srb to the rule bytes in memory. setAttributes below must
    // use the same key, or the shape's rule file would not be found in the map.
    vrdx::VRDUtils::ObjectPtr<vrd::ResolveMapBuilder> mapBuilder(vrd::ResolveMapBuilder::create());
    const auto uri =
        vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(rule.data()), rule.size(), L".srb");
    (void)mapBuilder->addEntry(L"bin/Example.srb", uri->wstring().c_str(), false);
    map = vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap>(mapBuilder->createResolveMap());
    vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> empty(vrd::AttributeMapBuilder::create());
    attributes = vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>(empty->createAttributeMap());
    const Grid& g = grid();
    // Positions and uvs are passed with the same indices and face counts, because each grid vertex
    // has exactly one uv pair.
    vrdx::VRDUtils::ObjectPtr<vrd::InitialShapeBuilder> builder(vrd::InitialShapeBuilder::create());
    (void)builder->setGeometry(g.vertices.data(), g.vertices.size(), g.indices.data(), g.indices.size(),
                               g.faceCounts.data(), g.faceCounts.size());
    (void)builder->setUVs(g.uvs.data(), g.uvs.size(), g.indices.data(), g.indices.size(), g.faceCounts.data(),
                          g.faceCounts.size(), 0);
    (void)builder->setAttributes(L"bin/Example.srb", L"Default$Lot", 0, L"grid", attributes.get(), map.get());
    shape = vrdx::VRDUtils::ObjectPtr<const vrd::InitialShape>(builder->createInitialShape());
  }
};

Scene& scene() {
  // The first call pays for reading the rule and building the shape. In the order of registration,
  // that is the setup of BM_OBJTextWriter, outside its timed loop.
  static Scene s;
  return s;
}

// The grid supplies no normals, so SET_ALL has the preparation provide them. BM_Generate requests
// the same through its vertexNormals option, which keeps the two texts comparable.
vrdx::EncodePreparator::PreparationFlags flags() {
  return vrdx::EncodePreparator::PreparationFlags()
      .instancing(false)
      .processVertexNormals(vrdx::VertexNormalProcessor::SET_ALL)
      .cleanupVertexNormals(false);
}

// Starts from new names and a new preparator each time, so no call sees results of an earlier one;
// only the shape in scene() is shared.
std::vector<vrdx::EncodePreparator::FinalizedInstance> prepare() {
  obj::OBJNamePreparator names;
  const auto meshes = names.newNamespace();
  const auto materials = names.newNamespace();
  const auto preparator = vrdx::EncodePreparator::create(true, names, meshes, materials);
  preparator->add(nullptr, scene().shape.get(), 0);
  std::vector<vrdx::EncodePreparator::FinalizedInstance> instances;
  preparator->fetchFinalizedInstances(instances, flags(), nullptr);
  return instances;
}

// Returns the running total of callbacks, which equals the length of this text only if the object
// was new.
uint64_t writeText(const std::vector<vrdx::EncodePreparator::FinalizedInstance>& instances,
                   CountingCallbacks& callbacks) {
  common::SimpleOutputCallbackOStream<wchar_t, 0> out(&callbacks, 1);
  // The constant time string keeps the header, and so the character count, equal from run to run.
  obj::writeOBJHeader(out, L"bench", L"Thu Jan  1 00:00:00 1970", nullptr);
  obj::writeOBJMeshes(
      out, instances, obj::OBJTextSettings(),
      [](const auto&, size_t, obj::OBJMeshNames& names) {
        names.group = L"grid";
        names.material = L"material";
      },
      nullptr);
  // Whatever the stream still holds must reach the callbacks before their count is read.
  out.flush();
  return callbacks.characters;
}

void BM_OBJTextWriter(benchmark::State& state) {
  // Preparation stays outside the loop, so the time covers only formatting and passing on the
  // text.
  const auto instances = prepare();
  uint64_t characters = 0;
  for (auto _ : state) {
    CountingCallbacks callbacks;
    characters = writeText(instances, callbacks);
  }
  state.counters["chars"] = static_cast<double>(characters);
  // Counts characters as they lie in memory, so where wchar_t has 4 bytes the rate is four times
  // that of the same text in single bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * characters * sizeof(wchar_t)));
}
BENCHMARK(BM_OBJTextWriter)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EqualTextFloor(benchmark::State& state) {
  CountingCallbacks probe;
  // An untimed run of the real writer supplies the length to imitate.
  const uint64_t characters = writeText(prepare(), probe);
  // Lines of a typical length, as the writer hands them over.
  const std::wstring line = L"v 123.456 0.000 -78.901\n";
  std::wstring text;
  text.reserve(characters);
  while (text.size() + line.size() <= characters)
    text += line;
  // Whole lines of 24 characters rarely fill the length exactly. For 100 characters, four lines
  // give 96 and four x complete the text; the last write below then passes min(24, 4) = 4.
  text.append(characters - text.size(), L'x');
  for (auto _ : state) {
    CountingCallbacks callbacks;
    common::SimpleOutputCallbackOStream<wchar_t, 0> out(&callbacks, 1);
    for (size_t at = 0; at < text.size(); at += line.size())
      out.write(text.data() + at, static_cast<std::streamsize>(std::min(line.size(), text.size() - at)));
    out.flush();
    benchmark::DoNotOptimize(callbacks.characters);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * characters * sizeof(wchar_t)));
}
BENCHMARK(BM_EqualTextFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same triangles with one normal and one uv pair per vertex.
std::unique_ptr<aiScene> assimpScene() {
  // The scene's destructor deletes the node, material, mesh and their arrays, so each must come
  // from new or new[] and belong to this scene alone.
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
  const unsigned n = static_cast<unsigned>(g.vertices.size() / 3);
  mesh->mNumVertices = n;
  mesh->mVertices = new aiVector3D[n];
  mesh->mNormals = new aiVector3D[n];
  mesh->mTextureCoords[0] = new aiVector3D[n];
  // Two components tell Assimp to ignore the third coordinate, which is set to 0 below.
  mesh->mNumUVComponents[0] = 2;
  for (unsigned i = 0; i < n; ++i) {
    mesh->mVertices[i] = aiVector3D(g.vertices[3 * i], g.vertices[3 * i + 1], g.vertices[3 * i + 2]);
    mesh->mNormals[i] = aiVector3D(0, 1, 0);
    mesh->mTextureCoords[0][i] = aiVector3D(g.uvs[2 * i], g.uvs[2 * i + 1], 0);
  }
  // Has to agree with the faces, which all have three indices.
  mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
  mesh->mNumFaces = static_cast<unsigned>(g.faceCounts.size());
  mesh->mFaces = new aiFace[mesh->mNumFaces];
  for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
    mesh->mFaces[f].mNumIndices = 3;
    // Reading at 3 * f relies on every face count being 3; face 1 takes indices 3 to 5, which are
    // 0, 709, 708.
    mesh->mFaces[f].mIndices = new unsigned[3]{g.indices[3 * f], g.indices[3 * f + 1], g.indices[3 * f + 2]};
  }
  return s;
}

void BM_AssimpExportToBlob(benchmark::State& state) {
  const std::unique_ptr<aiScene> s = assimpScene();
  size_t size = 0;
  for (auto _ : state) {
    Assimp::Exporter exporter;
    const aiExportDataBlob* blob = exporter.ExportToBlob(s.get(), "obj");
    // The exporter owns the blob, so the size is copied out before the exporter ends with the
    // iteration. It covers the first blob of the chain only, and a failed export counts as 0.
    size = blob != nullptr ? blob->size : 0;
    benchmark::DoNotOptimize(blob);
  }
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_AssimpExportToBlob)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Prepare(benchmark::State& state) {
  // The returned instances are destroyed within the iteration, so their release is timed too.
  for (auto _ : state)
    benchmark::DoNotOptimize(prepare());
}
BENCHMARK(BM_Prepare)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Generate(benchmark::State& state) {
  // Must precede createEncoderInfo: building the scene loads the plug-ins in which the encoder is
  // looked up.
  Scene& s = scene();
  vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> info(vrd::createEncoderInfo(L"com.ostrell.vrd.codecs.OBJEncoder"));
  vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> host(vrd::AttributeMapBuilder::create());
  (void)host->setString(L"vertexNormals", L"SET_ALL");
  (void)host->setBool(L"mergeNormals", false);
  (void)host->setBool(L"includeMaterials", false);
  vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> hostMap(host->createAttributeMap());
  // Receives the completed options; they are validated once, ahead of the loop, and reused by each
  // generate call.
  const vrd::AttributeMap* validated = nullptr;
  (void)info->createValidatedOptionsAndStates(hostMap.get(), &validated);
  vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> options(validated);
  const vrd::InitialShape* shapes[] = {s.shape.get()};
  // Runs parallel to maps: the options at an index belong to the encoder id at the same index, and
  // the count of 1 passed to generate covers both.
  const wchar_t* ids[] = {L"com.ostrell.vrd.codecs.OBJEncoder"};
  const vrd::AttributeMap* maps[] = {options.get()};
  uint64_t characters = 0;
  for (auto _ : state) {
    CountingCallbacks callbacks;
    // Covers preparation and writing together, so subtracting BM_Prepare's time leaves roughly the
    // share of the writer.
    const vrd::Status status = vrd::generate(shapes, 1, nullptr, ids, 1, maps, &callbacks, nullptr,
                                             static_cast<const vrd::OcclusionSet*>(nullptr));
    if (status != vrd::STATUS_OK)
      state.SkipWithError("generate failed");
    characters = callbacks.characters;
  }
  state.counters["chars"] = static_cast<double>(characters);
}
BENCHMARK(BM_Generate)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
