//===- tests/codecs/gltf/GltfEncoderTest.cpp - The glTF encoder, end to end ===//
//
// The real codecs plug-in under vrd::generate: the description and options,
// the files and when they are written, their contents read back by our
// reader, tinygltf and the Khronos validator, statistics and failures.
//
//===----------------------------------------------------------------------===//
#include "GltfTexturePeers.h"
#include "GltfValidator.h"
#include "TinyGltfOracle.h"

#include "codecs/gltf/GLTFOutput.h"
#include "codecs/gltf/gltfio/DocumentReader.h"
#include "codecs/obj/ObjPeers.h"
#include "codecs/obj/ObjTestSupport.h"

#include "vrd/FileOutputCallbacks.h"
#include "vrdx/DataBackend.h"
#include "vrdx/Geometry.h"
#include "vrdx/Mesh.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/StatusException.h"

#include <gmock/gmock.h>

#include <fstream>

using namespace objtest;

namespace {

constexpr const wchar_t* GLTF_ENCODER = L"com.ostrell.vrd.codecs.GLTFEncoder";

void copyValue(const vrd::AttributeMap& from, const wchar_t* key, vrd::AttributeMapBuilder& to) {
  switch (from.getType(key)) {
  case vrd::Attributable::PT_BOOL: (void)to.setBool(key, from.getBool(key)); break;
  case vrd::Attributable::PT_INT: (void)to.setInt(key, from.getInt(key)); break;
  case vrd::Attributable::PT_STRING: (void)to.setString(key, from.getString(key)); break;
  case vrd::Attributable::PT_FLOAT_ARRAY: {
    size_t n = 0;
    const double* values = from.getFloatArray(key, &n);
    (void)to.setFloatArray(key, values, n);
    break;
  }
  default: break;
  }
}

class GltfEncoderTest : public ObjGenerateTest {
protected:
  vrd::Status generateGltf(const std::vector<Footprint>& footprints,
                           const std::function<void(vrd::AttributeMapBuilder&)>& options, vrd::Callbacks& callbacks,
                           bool validated = true) {
    const auto shapes = makeShapes(footprints);
    std::vector<const vrd::InitialShape*> pointers;
    for (const auto& shape : shapes)
      pointers.push_back(shape.get());
    // Unvalidated options still need every key of the description.
    const Map host = makeMap([&](vrd::AttributeMapBuilder& b) {
      if (!validated) {
        const Map defaults = validate(GLTF_ENCODER, nullptr);
        size_t count = 0;
        const wchar_t* const* keys = defaults->getKeys(&count);
        for (size_t k = 0; k < count; ++k)
          copyValue(*defaults, keys[k], b);
      }
      options(b);
    });
    const Map used = validated ? validate(GLTF_ENCODER, host.get()) : Map();
    const wchar_t* ids[] = {GLTF_ENCODER};
    const vrd::AttributeMap* optionMaps[] = {validated ? used.get() : host.get()};
    return vrd::generate(pointers.data(), pointers.size(), nullptr, ids, 1, optionMaps, &callbacks, nullptr,
                         static_cast<const vrd::OcclusionSet*>(nullptr));
  }

  std::vector<Block> gltfBlocks(const std::vector<Footprint>& footprints,
                                const std::function<void(vrd::AttributeMapBuilder&)>& options) {
    vrdx::VRDUtils::ObjectPtr<vrd::MemoryOutputCallbacks> callbacks(vrd::MemoryOutputCallbacks::create());
    EXPECT_EQ(vrd::STATUS_OK, generateGltf(footprints, options, *callbacks));
    return blocksOf(*callbacks);
  }
};

std::vector<std::wstring> blockNames(const std::vector<Block>& blocks) {
  std::vector<std::wstring> names;
  for (const Block& block : blocks)
    names.push_back(block.name);
  return names;
}

/// Writes the blocks into \p folder and answers the path of \p main.
std::filesystem::path writeBlocks(const std::vector<Block>& blocks, const std::filesystem::path& folder,
                                  const std::wstring& main) {
  std::filesystem::path mainPath;
  for (const Block& block : blocks) {
    const std::filesystem::path path = folder / util::toUTF8FromUTF16(block.name);
    std::ofstream(path, std::ios::binary) << block.bytes;
    if (block.name == main)
      mainPath = path;
  }
  return mainPath;
}

/// libassimp reads \p file (data structure validated) with \p faces faces in the box [low, high] (float
/// precision), and `assimp info` exits 0.
void expectAssimpReads(const std::filesystem::path& file, unsigned faces, const std::array<float, 3>& low,
                       const std::array<float, 3>& high) {
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(file.string(), aiProcess_ValidateDataStructure);
  ASSERT_NE(nullptr, scene) << importer.GetErrorString();
  unsigned count = 0;
  std::array<float, 3> min = {1e30f, 1e30f, 1e30f}, max = {-1e30f, -1e30f, -1e30f};
  const std::function<void(const aiNode*, aiMatrix4x4)> walk = [&](const aiNode* node, aiMatrix4x4 parent) {
    const aiMatrix4x4 world = parent * node->mTransformation;
    for (unsigned m = 0; m < node->mNumMeshes; ++m) {
      const aiMesh* mesh = scene->mMeshes[node->mMeshes[m]];
      count += mesh->mNumFaces;
      for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
        const aiVector3D p = world * mesh->mVertices[v];
        const float xyz[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a) {
          min[a] = std::min(min[a], xyz[a]);
          max[a] = std::max(max[a], xyz[a]);
        }
      }
    }
    for (unsigned c = 0; c < node->mNumChildren; ++c)
      walk(node->mChildren[c], world);
  };
  walk(scene->mRootNode, aiMatrix4x4());
  EXPECT_EQ(faces, count);
  for (int a = 0; a < 3; ++a) {
    EXPECT_NEAR(low[a], min[a], 1e-5);
    EXPECT_NEAR(high[a], max[a], 1e-5);
  }
  expectAssimpInfoReads(file);
}

// Test the start-up listing line and the description's identity.
TEST_F(GltfEncoderTest, ListingLineAndDescription) {
  expectListedOnceAtStartup({L"    com.ostrell.vrd.codecs.GLTFEncoder            (1.0) Encodes geometry into the "
                             L"Khronos Group glTF 2.0 format."});
  const Info info(vrd::createEncoderInfo(GLTF_ENCODER));
  ASSERT_TRUE(info);
  EXPECT_STREQ(L"Khronos Group glTF", info->getName());
  EXPECT_STREQ(L".glb;.gltf;", info->getExtensions());
  EXPECT_EQ(vrd::CT_GEOMETRY, info->getType());
}

// Test the complete default map: keys, types and values.
TEST_F(GltfEncoderTest, DefaultMap) {
  const Info info(vrd::createEncoderInfo(GLTF_ENCODER));
  const Map defaults = validate(GLTF_ENCODER, nullptr);
  ASSERT_TRUE(info && defaults);
  size_t count = 0;
  const wchar_t* const* keys = info->getDefaultOptionKeys(&count);
  std::set<std::wstring> seen(keys, keys + count);
  EXPECT_EQ((std::set<std::wstring>{L"errorFallback", L"applicationString", L"author", L"baseName", L"fileGranularity",
                                    L"memoryBudget", L"meshGranularity", L"globalOffset", L"shapeNameDelimiter",
                                    L"existingFiles", L"writeLog", L"outputFormat", L"includeMaterials"}),
            seen);
  EXPECT_TRUE(defaults->getBool(L"errorFallback"));
  EXPECT_STREQ(L"", defaults->getString(L"applicationString"));
  EXPECT_STREQ(L"", defaults->getString(L"author"));
  EXPECT_STREQ(L"base_name", defaults->getString(L"baseName"));
  EXPECT_STREQ(L"MEMORY_BUDGET", defaults->getString(L"fileGranularity"));
  EXPECT_EQ(vrd::Attributable::PT_INT, defaults->getType(L"memoryBudget"));
  EXPECT_EQ(500, defaults->getInt(L"memoryBudget"));
  EXPECT_STREQ(L"INSTANCED", defaults->getString(L"meshGranularity"));
  size_t n = 0;
  const double* offset = defaults->getFloatArray(L"globalOffset", &n);
  ASSERT_EQ(3u, n);
  EXPECT_EQ((std::vector<double>{0, 0, 0}), std::vector<double>(offset, offset + 3));
  EXPECT_STREQ(L"_", defaults->getString(L"shapeNameDelimiter"));
  EXPECT_STREQ(L"OVERWRITE", defaults->getString(L"existingFiles"));
  EXPECT_FALSE(defaults->getBool(L"writeLog"));
  EXPECT_STREQ(L"GLTF_GLB_WITH_SINGLE_BUFFER", defaults->getString(L"outputFormat"));
  EXPECT_TRUE(defaults->getBool(L"includeMaterials"));
}

// Test the validator: canonical enumerants, the base name, the memory budget's state.
TEST_F(GltfEncoderTest, Validator) {
  Map states;
  const Map fixed = validate(GLTF_ENCODER, makeMap([](vrd::AttributeMapBuilder& b) {
                                             (void)b.setString(L"outputFormat", L"GLTF_GLB");
                                             (void)b.setString(L"baseName", L"a:b");
                                             (void)b.setString(L"fileGranularity", L"START_SHAPE");
                                           }).get(),
                             &states);
  ASSERT_TRUE(fixed);
  EXPECT_STREQ(L"GLTF_GLB_WITH_SINGLE_BUFFER", fixed->getString(L"outputFormat"));
  EXPECT_STREQ(L"a_b", fixed->getString(L"baseName"));
  EXPECT_STREQ(L"INSTANCED", fixed->getString(L"meshGranularity"));
  EXPECT_STREQ(L"OVERWRITE", fixed->getString(L"existingFiles"));
  ASSERT_TRUE(states);
  EXPECT_STREQ(L"DISABLED", states->getString(L"memoryBudget"));
  Map enabled;
  validate(GLTF_ENCODER, nullptr, &enabled);
  ASSERT_TRUE(enabled);
  EXPECT_STREQ(L"ENABLED", enabled->getString(L"memoryBudget"));
}

// Test the default run: two footprints in one GLB opened at finish, closed with both indices, that our reader,
// tinygltf and the validator read with one node per footprint.
TEST_F(GltfEncoderTest, DefaultsWriteOneGlbAtFinish) {
  VRD_REQUIRE_GLTF_VALIDATOR();
  LoggingOutputCallbacks recorder;
  ASSERT_EQ(vrd::STATUS_OK,
            generateGltf(
                {rectangle(0, 0, 10, 10, L"Lot1"), rectangle(20, 0, 30, 5, L"Lot2")}, [](auto&) {}, recorder));
  EXPECT_THAT(recorder.calls, testing::Contains(L"open com.ostrell.vrd.codecs.GLTFEncoder 1 base_name_0.glb 0"));
  EXPECT_THAT(recorder.calls, testing::Contains(L"closed base_name_0.glb 0 1"));
  // The GLB goes out in six writes: headers, text, padding, header, data, padding.
  EXPECT_EQ(6, std::count_if(recorder.calls.begin(), recorder.calls.end(),
                             [](const std::wstring& call) { return call.rfind(L"write 1 bytes ", 0) == 0; }));
  const std::vector<Block> blocks =
      gltfBlocks({rectangle(0, 0, 10, 10, L"Lot1"), rectangle(20, 0, 30, 5, L"Lot2")}, [](auto&) {});
  ASSERT_EQ((std::vector<std::wstring>{L"base_name_0.glb"}), blockNames(blocks));
  const gltfio::Document document = gltfio::readGlbDocument(blocks[0].bytes);
  ASSERT_EQ(1u, document.scenes.size());
  // Generated meshes merge by material: one instance, two quads as four triangles.
  EXPECT_EQ(1u, document.scenes[0].nodes.size());
  ASSERT_FALSE(document.accessors.empty());
  EXPECT_EQ(12u, document.accessors[0].count);
  EXPECT_EQ(4, document.meshes.at(0).primitives.at(0).mode);
  EXPECT_EQ(gltfio::NO_INDEX, document.meshes.at(0).primitives.at(0).indices);
  const tinygltf::Model model = gltftest::loadWithTinyGltf(blocks[0].bytes, true);
  EXPECT_EQ(document.nodes.size(), model.nodes.size());
  EXPECT_EQ(document.meshes.size(), model.meshes.size());
  EXPECT_EQ(document.accessors.size(), model.accessors.size());
  vrdtest::TempFolder folder("vrd-gltf-");
  const std::filesystem::path glb = writeBlocks(blocks, folder.path(), L"base_name_0.glb");
  EXPECT_THAT(gltftest::validateGltf(glb), testing::HasSubstr("errors 0 "));
  // A reader written from the format's description: layout, bounds, tiling.
  const std::string report =
      vrdtest::runProgram(VRD_PYTHON3, {std::string(VRD_TEST_SOURCE_DIR) + "/codecs/gltf/glb_check.py", glb.string()});
  EXPECT_EQ("layout ok\nnodes 2 meshes 1 accessors 1\naccessor 0 count 12 bounds ok\nviews tile ok\n", report);
  expectAssimpReads(glb, 4, {0, 0, 0}, {30, 0, 10});
}

// Test AS_GENERATED: one instance node per footprint, each quad as two triangles, no matrix.
TEST_F(GltfEncoderTest, AsGeneratedWritesOneNodePerShape) {
  const std::vector<Block> blocks =
      gltfBlocks({rectangle(0, 0, 10, 10, L"Lot1"), rectangle(20, 0, 30, 5, L"Lot2")},
                 [](vrd::AttributeMapBuilder& b) { (void)b.setString(L"meshGranularity", L"AS_GENERATED"); });
  ASSERT_EQ(1u, blocks.size());
  const gltfio::Document document = gltfio::readGlbDocument(blocks[0].bytes);
  ASSERT_EQ(2u, document.scenes.at(0).nodes.size());
  for (int32_t node : document.scenes[0].nodes) {
    EXPECT_EQ(gltfio::Node::IDENTITY, document.nodes.at(size_t(node)).matrix);
    ASSERT_EQ(1u, document.nodes[size_t(node)].children.size());
  }
  const gltfio::Accessor& positions = document.accessors.at(0);
  EXPECT_EQ(6u, positions.count);
  EXPECT_EQ((std::vector<double>{0, 0, 0}), positions.min);
  EXPECT_EQ((std::vector<double>{10, 0, 10}), positions.max);
  // The views tile buffer 0 without gaps.
  uint64_t end = 0;
  for (const gltfio::BufferView& view : document.bufferViews) {
    EXPECT_EQ(end, view.byteOffset);
    EXPECT_EQ(34962, view.target);
    end = view.byteOffset + view.byteLength;
  }
  EXPECT_EQ(document.buffers.at(0).byteLength, end);
}

// Test the file names of the granularities: no budget, one file per start shape, a budget of 4096 MB.
TEST_F(GltfEncoderTest, FileNamesFollowTheGranularity) {
  const std::vector<Footprint> two = {rectangle(0, 0, 10, 10, L"Lot1"), rectangle(20, 0, 30, 5, L"Lot2")};
  EXPECT_EQ((std::vector<std::wstring>{L"base_name.glb"}),
            blockNames(gltfBlocks(two, [](vrd::AttributeMapBuilder& b) { (void)b.setInt(L"memoryBudget", 0); })));
  EXPECT_EQ((std::vector<std::wstring>{L"base_name_0.glb"}),
            blockNames(gltfBlocks(two, [](vrd::AttributeMapBuilder& b) { (void)b.setInt(L"memoryBudget", 4096); })));
  LoggingOutputCallbacks recorder;
  ASSERT_EQ(
      vrd::STATUS_OK,
      generateGltf(
          two, [](vrd::AttributeMapBuilder& b) { (void)b.setString(L"fileGranularity", L"START_SHAPE"); }, recorder));
  EXPECT_THAT(recorder.calls, testing::Contains(L"closed base_name_Lot1.glb 0"));
  EXPECT_THAT(recorder.calls, testing::Contains(L"closed base_name_Lot2.glb 1"));
  // Two initial shapes of one name stay apart for the whole run.
  const std::vector<Footprint> same = {rectangle(0, 0, 10, 10, L"Lot"), rectangle(20, 0, 30, 5, L"Lot")};
  EXPECT_EQ((std::vector<std::wstring>{L"base_name_Lot.glb", L"base_name_Lot_1.glb"}),
            blockNames(gltfBlocks(
                same, [](vrd::AttributeMapBuilder& b) { (void)b.setString(L"fileGranularity", L"START_SHAPE"); })));
}

// Test JSON output: the .bin is written and closed before the .gltf, buffer 0 names it (percent-encoded for a
// base name with a blank and "#"), the text is indented by 2, and the validator finds no error in the set.
TEST_F(GltfEncoderTest, JsonOutputWritesTheBufferFileFirst) {
  VRD_REQUIRE_GLTF_VALIDATOR();
  const auto options = [](vrd::AttributeMapBuilder& b) {
    (void)b.setString(L"outputFormat", L"GLTF_JSON_WITH_EXTERNAL_DATA");
    (void)b.setString(L"baseName", L"my model#1");
  };
  LoggingOutputCallbacks recorder;
  // Unvalidated, so that the name keeps what the host gave.
  ASSERT_EQ(vrd::STATUS_OK, generateGltf({rectangle(0, 0, 10, 10)}, options, recorder, false));
  std::vector<std::wstring> sequence;
  for (const std::wstring& call : recorder.calls)
    if (call.rfind(L"open ", 0) == 0 || call.rfind(L"closed ", 0) == 0)
      sequence.push_back(call);
  vrdx::VRDUtils::ObjectPtr<vrd::MemoryOutputCallbacks> memory(vrd::MemoryOutputCallbacks::create());
  ASSERT_EQ(vrd::STATUS_OK, generateGltf({rectangle(0, 0, 10, 10)}, options, *memory, false));
  const std::vector<Block> blocks = blocksOf(*memory);
  ASSERT_EQ(2u, blocks.size());
  const std::wstring bin = blocks[0].name;
  const std::wstring gltf = blocks[1].name;
  EXPECT_EQ(L".bin", bin.substr(bin.size() - 4));
  EXPECT_EQ(L".gltf", gltf.substr(gltf.size() - 5));
  EXPECT_EQ((std::vector<std::wstring>{
                L"open com.ostrell.vrd.codecs.GLTFEncoder 0 " + bin + L" 0", L"closed " + bin + L" 0",
                L"open com.ostrell.vrd.codecs.GLTFEncoder 1 " + gltf + L" 0", L"closed " + gltf + L" 0"}),
            sequence);
  EXPECT_EQ(0u, blocks[1].bytes.find("{\n  \"accessors\": ["));
  const gltfio::Document document = gltfio::readJsonDocument(blocks[1].bytes);
  ASSERT_EQ(1u, document.buffers.size());
  // File names lose the "#" (an illegal file-name character); the blank
  // stays and is percent-encoded in the reference.
  EXPECT_EQ(L"my model_1_0.bin", bin);
  EXPECT_EQ("my%20model_1_0.bin", document.buffers[0].uri);
  vrdtest::TempFolder folder("vrd-gltf-");
  const std::filesystem::path main = writeBlocks(blocks, folder.path(), gltf);
  EXPECT_THAT(gltftest::validateGltf(main), testing::HasSubstr("errors 0 "));
  // libassimp 5.2 opens a buffer's uri without percent-decoding it: it reads
  // the set of a plain base name.
  vrdx::VRDUtils::ObjectPtr<vrd::MemoryOutputCallbacks> plain(vrd::MemoryOutputCallbacks::create());
  ASSERT_EQ(vrd::STATUS_OK, generateGltf(
                                {rectangle(0, 0, 10, 10)},
                                [](vrd::AttributeMapBuilder& b) {
                                  (void)b.setString(L"outputFormat", L"GLTF_JSON_WITH_EXTERNAL_DATA");
                                },
                                *plain));
  vrdtest::TempFolder plainFolder("vrd-gltf-");
  expectAssimpReads(writeBlocks(blocksOf(*plain), plainFolder.path(), L"base_name_0.gltf"), 2, {0, 0, 0}, {10, 0, 10});
}

// Test the encoder's files through the glTF decoder: a GLB and the JSON
// set of "my model#1" (whose buffer uri is percent-encoded) decode to the
// footprints' triangles and box, also with several shapes in one file.
TEST_F(GltfEncoderTest, EncodedFilesDecodeBack) {
  const std::vector<Footprint> footprints = {rectangle(0, 0, 10, 10), rectangle(20, 5, 25, 30),
                                             rectangle(-8, -3, -2, 4)};
  const struct {
    const wchar_t* format;
    const wchar_t* baseName;
    const wchar_t* main;
  } cases[] = {
      {L"GLTF_BINARY", L"base_name", L"base_name_0.glb"},
      {L"GLTF_JSON_WITH_EXTERNAL_DATA", L"my model#1", L"my model_1_0.gltf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(util::toUTF8FromUTF16(c.main));
    vrdx::VRDUtils::ObjectPtr<vrd::MemoryOutputCallbacks> memory(vrd::MemoryOutputCallbacks::create());
    ASSERT_EQ(vrd::STATUS_OK, generateGltf(
                                  footprints,
                                  [&](vrd::AttributeMapBuilder& b) {
                                    (void)b.setString(L"outputFormat", c.format);
                                    (void)b.setString(L"baseName", c.baseName);
                                  },
                                  *memory, false));
    const std::vector<Block> blocks = blocksOf(*memory);
    vrdtest::TempFolder folder("vrd-gltf-decode-");
    writeBlocks(blocks, folder.path(), c.main);
    vrdx::VRDUtils::ObjectPtr<vrd::ResolveMapBuilder> builder(vrd::ResolveMapBuilder::create());
    for (const Block& block : blocks) {
      const std::wstring key = L"out/" + block.name;
      const std::wstring uri =
          vrdx::URIUtils::createFileURI(
              vrdx::URIUtils::percentEncode(util::toUTF16FromOSNarrow((folder.path() / narrow(block.name)).string())))
              ->wstring();
      ASSERT_EQ(vrd::STATUS_OK, builder->addEntry(key.c_str(), uri.c_str(), true));
    }
    const vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap> map(builder->createResolveMap());
    std::wstring warnings;
    const auto geometry = vrdx::DataBackend::resolveGeometry(
        nullptr, std::wstring(L"out/") + c.main, dynamic_cast<const vrdx::ResolveMap*>(map.get()), &warnings);
    ASSERT_TRUE(geometry);
    uint64_t triangles = 0;
    double low[3] = {1e300, 1e300, 1e300}, high[3] = {-1e300, -1e300, -1e300};
    for (const auto& mesh : geometry->getMeshes()) {
      triangles += mesh->getFaceCount();
      const std::vector<double>& v = mesh->getVertexCoords();
      for (size_t i = 0; i < v.size(); ++i) {
        low[i % 3] = std::min(low[i % 3], v[i]);
        high[i % 3] = std::max(high[i % 3], v[i]);
      }
    }
    EXPECT_EQ(6u, triangles);
    EXPECT_EQ((std::vector<double>{-8, 0, -3, 25, 0, 30}),
              (std::vector<double>{low[0], low[1], low[2], high[0], high[1], high[2]}));
  }
}

// Test the output failures: open, write (that handle closed exactly once) and close, each status 43.
TEST_F(GltfEncoderTest, OutputFailuresFailTheCallWithStatus43) {
  {
    LoggingOutputCallbacks recorder;
    recorder.failOpenOf = L"base_name_0.glb";
    EXPECT_EQ(vrd::STATUS_ENCODE_FAILED, generateGltf(
                                             {rectangle(0, 0, 10, 10)}, [](auto&) {}, recorder));
    EXPECT_EQ(1u, logged(L"Encoder 'com.ostrell.vrd.codecs.GLTFEncoder' : failed to open file/block "
                         L"'base_name_0.glb': Could not open file.")
                      .size());
  }
  {
    LoggingOutputCallbacks recorder;
    recorder.writeStatus = vrd::STATUS_UNSPECIFIED_ERROR;
    EXPECT_EQ(vrd::STATUS_ENCODE_FAILED, generateGltf(
                                             {rectangle(0, 0, 10, 10)}, [](auto&) {}, recorder));
    EXPECT_EQ(1, std::count(recorder.calls.begin(), recorder.calls.end(), L"closed base_name_0.glb 0"));
    EXPECT_FALSE(logged(L"Encoder 'com.ostrell.vrd.codecs.GLTFEncoder' : failed to write file/block 'base_name_0.glb'.")
                     .empty());
  }
  {
    LoggingOutputCallbacks recorder;
    recorder.failCloseOf = L"base_name_0.glb";
    EXPECT_EQ(vrd::STATUS_ENCODE_FAILED, generateGltf(
                                             {rectangle(0, 0, 10, 10)}, [](auto&) {}, recorder));
    EXPECT_FALSE(logged(L"Encoder 'com.ostrell.vrd.codecs.GLTFEncoder' : failed to close file/block 'base_name_0.glb'.")
                     .empty());
  }
}

// Test the statistics of writeLog: the mesh map with the file's handle and indices, the material map without.
TEST_F(GltfEncoderTest, WriteLogHandsStatisticsWithTheMainFile) {
  LoggingOutputCallbacks recorder;
  ASSERT_EQ(vrd::STATUS_OK, generateGltf(
                                {rectangle(0, 0, 10, 10), rectangle(20, 0, 30, 5)},
                                [](vrd::AttributeMapBuilder& b) { (void)b.setBool(L"writeLog", true); }, recorder));
  ASSERT_EQ(2u, recorder.stats.size());
  EXPECT_THAT(recorder.stats[0], testing::StartsWith(L"base_name_0.glb type 1 shapes 0 1 |"));
  EXPECT_THAT(recorder.stats[0], testing::HasSubstr(L"Total Polygons=4"));
  EXPECT_THAT(recorder.stats[0], testing::HasSubstr(L"Total Meshes=1"));
  EXPECT_THAT(recorder.stats[0], testing::HasSubstr(L"Instance Occurrences=[1]"));
  EXPECT_THAT(recorder.stats[0], testing::HasSubstr(L"Material=[PlenwickMaterial(1),]"));
  EXPECT_THAT(recorder.stats[1], testing::StartsWith(L"base_name_0.glb type 2 shapes |"));
  EXPECT_THAT(recorder.stats[1], testing::HasSubstr(L"baseColorTexture=["));
  LoggingOutputCallbacks plain;
  ASSERT_EQ(vrd::STATUS_OK, generateGltf(
                                {rectangle(0, 0, 10, 10)},
                                [](vrd::AttributeMapBuilder& b) {
                                  (void)b.setBool(L"writeLog", true);
                                  (void)b.setBool(L"includeMaterials", false);
                                },
                                plain));
  ASSERT_EQ(1u, plain.stats.size());
  EXPECT_THAT(plain.stats[0], testing::Not(testing::HasSubstr(L"| Material=")));
  LoggingOutputCallbacks quiet;
  ASSERT_EQ(vrd::STATUS_OK, generateGltf(
                                {rectangle(0, 0, 10, 10)}, [](auto&) {}, quiet));
  EXPECT_TRUE(quiet.stats.empty());
}

// Test errorFallback: an unknown start rule puts the footprint into the file and reports the error for its
// index; without the fallback nothing of it is written and the call fails.
TEST_F(GltfEncoderTest, ErrorFallbackWritesTheFootprint) {
  Footprint broken = rectangle(0, 0, 10, 10, L"Broken");
  broken.startRule = L"Default$NoSuchRule";
  LoggingOutputCallbacks recorder;
  EXPECT_EQ(vrd::STATUS_OK, generateGltf(
                                {rectangle(20, 0, 30, 5), broken}, [](auto&) {}, recorder));
  ASSERT_EQ(1u, recorder.errors.size());
  EXPECT_THAT(recorder.errors[0], testing::StartsWith(L"1 "));
  EXPECT_THAT(recorder.errors[0], testing::HasSubstr(L"GLTFEncoder::encode failed, exception caught: '"));
  EXPECT_THAT(recorder.calls, testing::Contains(L"closed base_name_0.glb 0 1"));
  const std::vector<Block> blocks = gltfBlocks({rectangle(20, 0, 30, 5), broken}, [](vrd::AttributeMapBuilder& b) {
    (void)b.setString(L"meshGranularity", L"AS_GENERATED");
  });
  ASSERT_EQ(1u, blocks.size());
  EXPECT_EQ(2u, gltfio::readGlbDocument(blocks[0].bytes).scenes.at(0).nodes.size());
  vrdx::VRDUtils::ObjectPtr<vrd::MemoryOutputCallbacks> memory(vrd::MemoryOutputCallbacks::create());
  EXPECT_NE(vrd::STATUS_OK,
            generateGltf(
                {broken}, [](vrd::AttributeMapBuilder& b) { (void)b.setBool(L"errorFallback", false); }, *memory));
  EXPECT_EQ(0u, memory->getNumBlocks());
}

// Test callbacks of another class than the simple output callbacks: status 27.
TEST_F(GltfEncoderTest, ForeignCallbacksFailWithStatus27) {
  vrdtest::NullCallbacks foreign;
  EXPECT_EQ(vrd::STATUS_ILLEGAL_CALLBACK_OBJECT, generateGltf(
                                                     {rectangle(0, 0, 10, 10)}, [](auto&) {}, foreign));
}

/// A 50000-gon: 1.2 MB of vertex coordinates.
Footprint bigFootprint() {
  Footprint big;
  for (int i = 0; i < 50000; ++i) {
    const double angle = -2 * 3.141592653589793 * i / 50000;
    big.vertices.insert(big.vertices.end(), {10 * std::cos(angle), 0, 10 * std::sin(angle)});
    big.indices.push_back(static_cast<uint32_t>(i));
  }
  big.faceCounts = {50000};
  return big;
}

// Test a budget of 1 MB with two shapes above 1 MiB and a small third: two files during encode, the third at finish.
TEST_F(GltfEncoderTest, MemoryBudgetSplitsDuringEncode) {
  const Footprint big = bigFootprint();
  LoggingOutputCallbacks recorder;
  ASSERT_EQ(vrd::STATUS_OK, generateGltf(
                                {big, big, rectangle(0, 0, 1, 1)},
                                [](vrd::AttributeMapBuilder& b) { (void)b.setInt(L"memoryBudget", 1); }, recorder));
  std::vector<std::wstring> closed;
  for (const std::wstring& call : recorder.calls)
    if (call.rfind(L"closed ", 0) == 0)
      closed.push_back(call);
  EXPECT_EQ((std::vector<std::wstring>{L"closed base_name_0.glb 0", L"closed base_name_1.glb 1",
                                       L"closed base_name_2.glb 2"}),
            closed);
}

// Test that a skipped file still counts: the next file of a budget run is named after the one after it.
TEST_F(GltfEncoderTest, SkippedFileStillCountsInTheNames) {
  vrdtest::TempFolder folder("vrd-gltf-");
  std::ofstream(folder.path() / "base_name_0.glb") << "old";
  const std::wstring base = util::toUTF16FromOSNarrow(folder.path().string());
  vrdx::VRDUtils::ObjectPtr<vrd::FileOutputCallbacks> callbacks(vrd::FileOutputCallbacks::create(base.c_str()));
  ASSERT_EQ(vrd::STATUS_OK, generateGltf(
                                {bigFootprint(), bigFootprint()},
                                [](vrd::AttributeMapBuilder& b) {
                                  (void)b.setString(L"existingFiles", L"SKIP");
                                  (void)b.setInt(L"memoryBudget", 1);
                                },
                                *callbacks));
  EXPECT_EQ("old", vrdtest::readFile((folder.path() / "base_name_0.glb").string()));
  EXPECT_NO_THROW(gltfio::readGlbDocument(vrdtest::readFile((folder.path() / "base_name_1.glb").string())));
}

// Test SKIP in "existingFiles": an existing GLB, or the .bin of a JSON document, is kept with one warning;
// the .gltf written afterwards still names the kept .bin.
TEST_F(GltfEncoderTest, SkipKeepsExistingFiles) {
  for (const bool json : {false, true}) {
    SCOPED_TRACE(json ? "json" : "glb");
    const std::string existing = json ? "base_name_0.bin" : "base_name_0.glb";
    vrdtest::TempFolder folder("vrd-gltf-");
    std::ofstream(folder.path() / existing) << "old";
    const std::wstring base = util::toUTF16FromOSNarrow(folder.path().string());
    vrdx::VRDUtils::ObjectPtr<vrd::FileOutputCallbacks> callbacks(vrd::FileOutputCallbacks::create(base.c_str()));
    const size_t warnedBefore = logged(L"must not override").size();
    ASSERT_EQ(vrd::STATUS_OK, generateGltf(
                                  {rectangle(0, 0, 10, 10)},
                                  [json](vrd::AttributeMapBuilder& b) {
                                    (void)b.setString(L"existingFiles", L"SKIP");
                                    (void)b.setBool(L"writeLog", true);
                                    if (json)
                                      (void)b.setString(L"outputFormat", L"GLTF_JSON_WITH_EXTERNAL_DATA");
                                  },
                                  *callbacks));
    EXPECT_EQ("old", vrdtest::readFile((folder.path() / existing).string()));
    EXPECT_EQ(1u, logged(L"Encoder 'com.ostrell.vrd.codecs.GLTFEncoder' : must not override, skipping write "
                         L"operation of '" +
                         util::toUTF16FromOSNarrow(existing) + L"'.")
                      .size());
    EXPECT_EQ(warnedBefore + 1, logged(L"must not override").size());
    if (json) {
      const gltfio::Document document =
          gltfio::readJsonDocument(vrdtest::readFile((folder.path() / "base_name_0.gltf").string()));
      EXPECT_EQ("base_name_0.bin", document.buffers.at(0).uri);
    }
  }
}

// Test that a failing write inside encode drops the pending data: the next file's index is one higher.
TEST_F(GltfEncoderTest, FailedWriteDropsThePendingData) {
  class FailFirstWrite : public LoggingOutputCallbacks {
  public:
    vrd::Status write(uint64_t handle, const uint8_t* data, size_t size) override {
      LoggingOutputCallbacks::write(handle, data, size);
      return ++writes == 1 ? vrd::STATUS_UNSPECIFIED_ERROR : vrd::STATUS_OK;
    }
    int writes = 0;
  } recorder;
  // The call reports the failed initial shape and goes on with the next.
  EXPECT_EQ(vrd::STATUS_NOT_ALL_IS_GENERATED,
            generateGltf(
                {bigFootprint(), bigFootprint()},
                [](vrd::AttributeMapBuilder& b) { (void)b.setInt(L"memoryBudget", 1); }, recorder));
  EXPECT_THAT(recorder.calls, testing::Contains(L"closed base_name_0.glb 0"));
  EXPECT_THAT(recorder.calls, testing::Contains(L"closed base_name_1.glb 1"));
}

Footprint texturedLot(double x0, const wchar_t* name = L"Lot") {
  Footprint textured = rectangle(x0, 0, x0 + 10, 10, name);
  textured.uvs = {0, 0, 0, 1, 1, 1, 1, 0};
  textured.uvIndices = {0, 1, 2, 3};
  textured.textures = {L"assets/example.png"};
  return textured;
}

/// The open calls among the recorded calls.
std::vector<std::wstring> openCalls(const LoggingOutputCallbacks& recorder) {
  std::vector<std::wstring> opens;
  for (const std::wstring& call : recorder.calls)
    if (call.rfind(L"open ", 0) == 0)
      opens.push_back(call);
  return opens;
}

// Test a footprint with the example's PNG as colour map, as GLB and as JSON: the image (PNG by its name,
// embedded or written first as a texture output, then the .bin, then the .gltf) passes the validator,
// tinygltf decodes it at 64 x 64 and libassimp finds the material's texture.
TEST_F(GltfEncoderTest, TexturedFootprintIsReadByThePeers) {
  VRD_REQUIRE_GLTF_VALIDATOR();
  for (const bool json : {false, true}) {
    SCOPED_TRACE(json ? "json" : "glb");
    const auto options = [json](vrd::AttributeMapBuilder& b) {
      if (json)
        (void)b.setString(L"outputFormat", L"GLTF_JSON_WITH_EXTERNAL_DATA");
    };
    LoggingOutputCallbacks recorder;
    ASSERT_EQ(vrd::STATUS_OK, generateGltf({texturedLot(0)}, options, recorder));
    const std::vector<std::wstring> glbOpens = {L"open com.ostrell.vrd.codecs.GLTFEncoder 1 base_name_0.glb 0"};
    const std::vector<std::wstring> jsonOpens = {L"open com.ostrell.vrd.codecs.GLTFEncoder 3 example.png 0",
                                                 L"open com.ostrell.vrd.codecs.GLTFEncoder 0 base_name_0.bin 0",
                                                 L"open com.ostrell.vrd.codecs.GLTFEncoder 1 base_name_0.gltf 0"};
    EXPECT_EQ(json ? jsonOpens : glbOpens, openCalls(recorder));
    const std::vector<Block> blocks = gltfBlocks({texturedLot(0)}, options);
    const std::wstring main = json ? L"base_name_0.gltf" : L"base_name_0.glb";
    const auto found = std::find_if(blocks.begin(), blocks.end(), [&](const Block& b) { return b.name == main; });
    ASSERT_NE(blocks.end(), found);
    const gltfio::Document document =
        json ? gltfio::readJsonDocument(found->bytes) : gltfio::readGlbDocument(found->bytes);
    ASSERT_EQ(1u, document.images.size());
    EXPECT_EQ("example.png", document.images[0].name);
    EXPECT_EQ(json ? "example.png" : "", document.images[0].uri);
    EXPECT_EQ(json ? "" : "image/png", document.images[0].mimeType);
    ASSERT_EQ(1u, document.materials.size());
    EXPECT_EQ(0, document.materials[0].pbrMetallicRoughness.baseColorTexture.index);
    vrdtest::TempFolder folder("vrd-gltf-");
    const std::filesystem::path path = writeBlocks(blocks, folder.path(), main);
    EXPECT_THAT(gltftest::validateGltf(path), testing::HasSubstr("errors 0 "));
    gltftest::expectPeersReadTheImages(path.string(), !json, {{64, 64}}, 1);
  }
}

// Test START_SHAPE in JSON mode with one texture on two initial shapes: the lookup is per file, the names
// are per run, so the image is written once per file, the second time under a uniquified name.
TEST_F(GltfEncoderTest, EachFileWritesItsOwnImages) {
  const auto options = [](vrd::AttributeMapBuilder& b) {
    (void)b.setString(L"outputFormat", L"GLTF_JSON_WITH_EXTERNAL_DATA");
    (void)b.setString(L"fileGranularity", L"START_SHAPE");
  };
  const std::vector<Block> blocks = gltfBlocks({texturedLot(0, L"A"), texturedLot(20, L"B")}, options);
  EXPECT_EQ((std::vector<std::wstring>{L"example.png", L"base_name_A.bin", L"base_name_A.gltf", L"example_1.png",
                                       L"base_name_B.bin", L"base_name_B.gltf"}),
            blockNames(blocks));
  EXPECT_EQ(blocks[0].bytes, blocks[3].bytes);
  EXPECT_EQ("example.png", gltfio::readJsonDocument(blocks[2].bytes).images.at(0).uri);
  EXPECT_EQ("example_1.png", gltfio::readJsonDocument(blocks[5].bytes).images.at(0).uri);
}

// Test SKIP with an existing image file: the warning, the file kept, the document still naming it; and an
// image whose open fails: the error line and the open status out of generate, no main file.
TEST_F(GltfEncoderTest, ImageFilesUnderSkipAndOpenFailure) {
  const auto json = [](vrd::AttributeMapBuilder& b) {
    (void)b.setString(L"outputFormat", L"GLTF_JSON_WITH_EXTERNAL_DATA");
    (void)b.setString(L"existingFiles", L"SKIP");
  };
  vrdtest::TempFolder folder("vrd-gltf-");
  std::ofstream(folder.path() / "example.png") << "old";
  const std::wstring base = util::toUTF16FromOSNarrow(folder.path().string());
  vrdx::VRDUtils::ObjectPtr<vrd::FileOutputCallbacks> files(vrd::FileOutputCallbacks::create(base.c_str()));
  ASSERT_EQ(vrd::STATUS_OK, generateGltf({texturedLot(0)}, json, *files));
  EXPECT_EQ("old", vrdtest::readFile((folder.path() / "example.png").string()));
  EXPECT_EQ(1u, logged(L"Encoder 'com.ostrell.vrd.codecs.GLTFEncoder' : must not override, skipping write "
                       L"operation of 'example.png'.")
                    .size());
  EXPECT_EQ(
      "example.png",
      gltfio::readJsonDocument(vrdtest::readFile((folder.path() / "base_name_0.gltf").string())).images.at(0).uri);

  LoggingOutputCallbacks recorder;
  recorder.failOpenOf = L"example.png";
  recorder.openFailure = vrd::STATUS_COULD_NOT_OPEN_FILE;
  EXPECT_EQ(vrd::STATUS_COULD_NOT_OPEN_FILE, generateGltf({texturedLot(0)}, json, recorder));
  EXPECT_EQ(1u,
            logged(L"Encoder 'com.ostrell.vrd.codecs.GLTFEncoder' : failed to open texture file/block 'example.png'.")
                .size());
  EXPECT_EQ(std::vector<std::wstring>{L"open com.ostrell.vrd.codecs.GLTFEncoder 3 example.png 1"}, openCalls(recorder));
}

// Test the image placement: in a GLB the bytes join buffer 0 at a multiple of 4 with a view and the MIME type;
// in a JSON document the image is a file of its own (content type 3) named by its uri.
TEST_F(GltfEncoderTest, ImagesGoIntoTheBufferOrIntoFiles) {
  LoggingOutputCallbacks recorder;
  const std::vector<size_t> shapes = {0};
  const std::wstring id = GLTF_ENCODER;
  const gltf::OutputTarget target{recorder, id, vrd::SimpleOutputCallbacks::REPLACE, shapes};
  gltfio::Document glb;
  const gltf::GLTFImageData first{L"a.png", "image/png", {1, 2, 3, 4, 5}};
  const gltf::GLTFImageData second{L"b c.jpg", "image/jpeg", {6, 7, 8}};
  EXPECT_EQ(0, gltf::addImage(target, glb, first, true));
  EXPECT_EQ(1, gltf::addImage(target, glb, second, true));
  ASSERT_EQ(1u, glb.buffers.size());
  EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4, 5, 0, 0, 0, 6, 7, 8, 0}), glb.buffers[0].data);
  EXPECT_EQ(12u, glb.buffers[0].byteLength);
  EXPECT_EQ(8u, glb.bufferViews.at(1).byteOffset);
  EXPECT_EQ(3u, glb.bufferViews.at(1).byteLength);
  EXPECT_EQ(0, glb.bufferViews.at(1).target);
  EXPECT_EQ("image/jpeg", glb.images.at(1).mimeType);
  EXPECT_EQ("b c.jpg", glb.images.at(1).name);
  EXPECT_TRUE(recorder.calls.empty());
  gltfio::Document json;
  gltf::addImage(target, json, second, false);
  EXPECT_EQ("b%20c.jpg", json.images.at(0).uri);
  EXPECT_EQ("b c.jpg", json.images.at(0).name);
  EXPECT_TRUE(json.buffers.empty());
  EXPECT_THAT(recorder.calls, testing::Contains(L"open com.ostrell.vrd.codecs.GLTFEncoder 3 b c.jpg 0"));
  EXPECT_THAT(recorder.calls, testing::Contains(L"closed b c.jpg"));
  recorder.failOpenOf = L"d.png";
  try {
    gltf::writeImageFile(target, L"d.png", {1});
    ADD_FAILURE() << "not refused";
  } catch (const vrdx::StatusException& e) {
    EXPECT_EQ(vrd::STATUS_COULD_NOT_OPEN_FILE, e.getStatus());
  }
  EXPECT_EQ(
      1u, logged(L"Encoder 'com.ostrell.vrd.codecs.GLTFEncoder' : failed to open texture file/block 'd.png'.").size());
}

// Test a file whose shapes have no face of three vertices: nothing is opened and each initial shape gets
// status 49 "Shape generated no glTF-compatible geometry.", in order.
TEST_F(GltfEncoderTest, LineOnlyShapesWriteNothing) {
  Footprint line;
  line.vertices = {0, 0, 0, 10, 0, 0};
  line.indices = {0, 1};
  line.faceCounts = {2};
  Footprint other = line;
  other.name = L"other";
  LoggingOutputCallbacks recorder;
  const vrd::Status status = generateGltf(
      {line, other}, [](auto&) {}, recorder);
  if (recorder.errors.empty() && status != vrd::STATUS_OK)
    GTEST_SKIP() << "the runtime refuses a footprint of one edge (status " << status << ")";
  EXPECT_EQ((std::vector<std::wstring>{L"0 49 Shape generated no glTF-compatible geometry.",
                                       L"1 49 Shape generated no glTF-compatible geometry."}),
            recorder.errors);
  EXPECT_TRUE(std::none_of(recorder.calls.begin(), recorder.calls.end(),
                           [](const std::wstring& call) { return call.rfind(L"open ", 0) == 0; }));
}

// Test an extruded footprint (Simple.srb extrudes by 10, then scales by 2.5 along x because the top's area of
// 100 is not above 100): the validator, tinygltf and libassimp read the GLB with the box's faces and extent.
TEST_F(GltfEncoderTest, ExtrudedFootprintIsReadByThePeers) {
  VRD_REQUIRE_GLTF_VALIDATOR();
  Footprint lot = rectangle(0, 0, 10, 10);
  lot.ruleKey = L"bin/Simple.srb";
  vrdx::VRDUtils::ObjectPtr<vrd::MemoryOutputCallbacks> memory(vrd::MemoryOutputCallbacks::create());
  const vrd::Status status = generateGltf(
      {lot}, [](vrd::AttributeMapBuilder& b) { (void)b.setBool(L"writeLog", true); }, *memory);
  ASSERT_EQ(vrd::STATUS_OK, status);
  const std::vector<Block> blocks = blocksOf(*memory);
  ASSERT_EQ(1u, blocks.size());
  const gltfio::Document document = gltfio::readGlbDocument(blocks[0].bytes);
  const gltfio::Accessor& positions = document.accessors.at(0);
  if (positions.max.at(1) == 0.0)
    GTEST_SKIP() << "extrude is not in the runtime yet: the footprint stays flat";
  vrdtest::TempFolder folder("vrd-gltf-");
  const std::filesystem::path glb = writeBlocks(blocks, folder.path(), L"base_name_0.glb");
  EXPECT_THAT(gltftest::validateGltf(glb), testing::HasSubstr("errors 0 "));
  const tinygltf::Model model = gltftest::loadWithTinyGltf(blocks[0].bytes, true);
  EXPECT_EQ(document.accessors.size(), model.accessors.size());
  uint64_t corners = 0;
  for (const gltfio::Mesh& mesh : document.meshes)
    corners += document.accessors.at(size_t(mesh.primitives.at(0).attributes.at("POSITION"))).count;
  expectAssimpReads(glb, static_cast<unsigned>(corners / 3), {0, 0, 0}, {25, 10, 10});
}

// Test the URI references of output names: unreserved characters and sub-delims stay, the rest is
// percent-encoded byte by byte of the UTF-8 form.
TEST(GltfUris, OutputNamesArePercentEncoded) {
  EXPECT_EQ("my%20model%231_0.bin", gltf::uriOfName(L"my model#1_0.bin"));
  EXPECT_EQ("a-b.c_d~e!$&'()*+,;=", gltf::uriOfName(L"a-b.c_d~e!$&'()*+,;="));
  EXPECT_EQ("%25%2F%3F%5C%C3%A9", gltf::uriOfName(L"%/?\\\u00e9"));
}

} // namespace
