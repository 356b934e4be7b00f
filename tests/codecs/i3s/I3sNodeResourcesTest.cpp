//===- tests/codecs/i3s/I3sNodeResourcesTest.cpp - Features, materials, textures
//
// The features document and its geometry buffer, the layer material
// registry, the shared resource and the node texture files of nodes whose
// box and oriented box the tests set, written through a recording writer
// with the codecs plug-in's real texture encoders; images are read back
// with PIL.
//
//===----------------------------------------------------------------------===//
#include "codecs/i3s/BinaryTexture.h"
#include "codecs/i3s/FeatureData.h"
#include "codecs/i3s/I3sMesh.h"
#include "codecs/i3s/Layer.h"
#include "codecs/i3s/MaterialDefinition.h"
#include "codecs/i3s/SharedResource.h"
#include "codecs/i3s/Store.h"
#include "codecs/i3s/TreeNode.h"

#include "NodeMeshFixtures.h"
#include "RecordingI3sWriter.h"

#include "../common/AtlasTestMaterials.h"

#include "support/BuildTree.h"
#include "support/PythonOracle.h"

#include "util/Matrix.h"
#include "util/StringConversion.h"
#include "vrd/AttributeMap.h"
#include "vrd/Init.h"
#include "vrdx/MeshBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

using MaterialPtr = std::shared_ptr<vrdx::Material>;
using vrdtest::makeMaterial;
using vrdtest::setMap;
using PF = vrdx::Texture::PixelFormat;

using vrdtest::ShiftedFrame;

// With uvs each triangle gets the corners (0, 0), (1, 0) and (0, 1); without, triangleRow receives
// an empty list. The tests that put maps on a material pass true, the ones that need only constant
// colours or geometry pass false.
std::shared_ptr<vrdx::Mesh> triangles(uint32_t count, bool uvs) {
  return vrdtest::triangleRow(count, uvs ? std::vector<double>{0, 0, 1, 0, 0, 1} : std::vector<double>{});
}

// Each pair becomes a part of its own with the group key 0, 1, 2, … in list order, so two pairs
// give two groups of one mesh each. The keys start at 0 again for the next feature and are
// therefore unique only within a feature.
i3s::FeatureGroup feature(uint64_t id, std::vector<std::pair<std::shared_ptr<vrdx::Mesh>, MaterialPtr>> pairs) {
  i3s::FeatureGroup g;
  g.featureId = id;
  uint64_t key = 0;
  for (auto& pair : pairs)
    g.parts.push_back({key++, {pair}});
  return g;
}

// Runs one of the free writer functions on a fresh JsonWriter and takes its text, so that a
// fragment can be compared without a node or a recording writer.
std::string json(const std::function<void(i3s::JsonWriter&)>& fill) {
  i3s::JsonWriter writer;
  fill(writer);
  return writer.takeText();
}

// The runtime with the codecs plug-in: the node textures go through the real
// JPEG, PNG and DXT encoders.
class I3sNodeResources : public ::testing::Test {
protected:
  // The layer is built from mFrame, which is why mFrame is declared before it. The name "a" comes
  // back as "layer":"a" in the features document.
  I3sNodeResources() : mLayer("a", 0, 2, mFrame) {}
  void SetUp() override {
    // paths holds a pointer into dir, so dir has to stay alive and unchanged until init has
    // returned.
    const std::wstring dir = util::toUTF16FromOSNarrow(vrdtest::pluginFolder());
    const wchar_t* paths[] = {dir.c_str()};
    // Starts as an error, so that the assertion below can pass only if init really stores
    // STATUS_OK.
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    mHandle = vrd::init(paths, 1, vrd::LOG_WARNING, &status);
    ASSERT_EQ(vrd::STATUS_OK, status);
  }
  // GoogleTest calls this even when the assertion in SetUp has failed, hence the null check. The
  // nodes go first, while the runtime with its encoders is still there.
  void TearDown() override {
    mNodes.clear();
    if (mHandle != nullptr)
      mHandle->destroy();
  }

  // A node with box (0, 0, 0)-(4, 2, 0), the oriented box centred at (2, 1, 0), its node mesh,
  // material definition, shared resource and feature data.
  i3s::TreeNode& node(uint64_t id, const std::vector<i3s::FeatureGroup>& groups, std::set<uint64_t> shapes = {}) {
    // mNodes owns the node from here on. It holds pointers rather than nodes, so the vector may
    // grow without moving a node: the returned reference, mesh->mOwner and material->node stay
    // valid until mNodes is cleared.
    auto owned = std::make_unique<i3s::TreeNode>(mLayer.getStore());
    i3s::TreeNode& n = *owned;
    mNodes.push_back(std::move(owned));
    n.id = id;
    n.box.add(0, 0, 0);
    n.box.add(4, 2, 0);
    util::Matrix<double> m;
    // Scale 2 on the diagonal, and a translation in elements 12 to 14 of which 13 is left alone.
    // The middle (0.5, 0.5, 0.5) of a unit cube goes to 2 * 0.5 + 1 = 2, 2 * 0.5 = 1 and 2 * 0.5 -
    // 1 = 0, which is the centre named above.
    m[0] = m[5] = m[10] = 2.0;
    m[12] = 1.0;
    m[14] = -1.0;
    n.obb.emplace(m);
    // The box is set by hand instead of being computed, so its flag has to be set by hand as well.
    n.obbValid = true;
    // The mesh and the material definition below are built from the same groups, so the features
    // in the geometry buffer and the materials in the texture atlas belong together.
    auto mesh = std::make_shared<i3s::I3sMesh>(groups, std::move(shapes), mLayer.getStore());
    // The mesh reaches the node's attributes through this pointer, for instance when removing a
    // group also removes a feature.
    mesh->mOwner = &n;
    auto material = std::make_shared<i3s::MaterialDefinition>(groups, false);
    material->node = &n;
    // The shared resource holds the material definition from here on, and materialOf gets at it
    // through the node. Both keep a plain reference or pointer back to the node, so neither may be
    // used after the node is gone.
    n.sharedResource = std::make_shared<i3s::SharedResource>(n, material);
    n.featureData = std::make_shared<i3s::FeatureData>(n, mesh);
    return n;
  }
  i3s::MaterialDefinition& materialOf(i3s::TreeNode& n) { return *n.sharedResource->materialDefinition; }

  // The order of these members matters: the layer uses the frame, and the nodes use the layer's
  // store. Members are destroyed in reverse, so the nodes go before the layer and the layer before
  // the frame.
  ShiftedFrame mFrame;
  i3s::Layer mLayer;
  std::vector<std::unique_ptr<i3s::TreeNode>> mNodes;
  const vrd::Object* mHandle = nullptr;
};

// The offsets follow from 3 faces (9 vertices) and 2 features after an 8-byte header: positions 9
// * 12 = 108 bytes end at 116, normals at 224, uv0 with 9 * 8 at 296, colours with 9 * 4 at 332,
// regions with 9 * 8 at 404, ids with 2 * 8 at 420. The text begins inside "params" and leaves
// that object open, so whoever appends it must close it.
const char* const VERTEX_PARAMS_9 =
    R"("vertexAttributes":{"position":{"byteOffset":8,"count":9,"valueType":"Float32","valuesPerElement":3},)"
    R"("normal":{"byteOffset":116,"count":9,"valueType":"Float32","valuesPerElement":3},)"
    R"("uv0":{"byteOffset":224,"count":9,"valueType":"Float32","valuesPerElement":2},)"
    R"("color":{"byteOffset":296,"count":9,"valueType":"UInt8","valuesPerElement":4},)"
    R"("region":{"byteOffset":332,"count":9,"valueType":"UInt16","valuesPerElement":4}},)"
    R"("featureAttributes":{"id":{"byteOffset":404,"count":2,"valueType":"UInt64","valuesPerElement":1},)"
    R"("faceRange":{"byteOffset":420,"count":2,"valueType":"UInt32","valuesPerElement":2}})";

// Test the features document of two features (three faces) and a node without features: the exact
// text (feature boxes from the scene x-y and the local heights, the layout's offsets and counts, no
// "attributes" without fields), geometry ids from the store's counter continuing across nodes, and
// "0.bin" handed over before "0.json".
TEST_F(I3sNodeResources, FeaturesDocument) {
  // Nothing is set on the builder, so this is the material with default values. All features of
  // this test share the one object.
  const MaterialPtr plain = makeMaterial([](auto&) {});
  i3s::TreeNode& first =
      node(5, {feature(2, {{triangles(2, false), plain}}), feature(9, {{triangles(1, false), plain}})});
  vrdtest::RecordingI3sWriter writer;
  first.featureData->write(writer);
  ASSERT_EQ(2u, writer.files.size());
  EXPECT_EQ(L"nodes/5/geometries/0.bin", writer.files[0].path);
  // 8 bytes of header, 132 for each of the 3 faces and 16 for each of the 2 features: 8 + 396 + 32
  // = 436.
  EXPECT_EQ(436u, writer.files[0].bytes.size());
  EXPECT_EQ(L"nodes/5/features/0.json", writer.files[1].path);
  EXPECT_TRUE(writer.files[1].records.empty());
  // "position" is the middle of "mbb": x runs from 1000 to 1002 for the two triangles of feature
  // 2, giving 1001, and to 1001 for the single one of feature 9, giving 1000.5. "faceRange" holds
  // the first and the last face, both included, so feature 2 has [0,1] and feature 9 [2,2]. The
  // geometry ids count up per feature, while both refer to the one entry in "geometryData".
  EXPECT_EQ(std::string(R"({"featureData":[)"
                        R"({"id":2,"position":[1001.0,1.0,1.0],"pivotOffset":[0.0,0.0,0.0],)"
                        R"("mbb":[1000.0,0.0,0.0,1002.0,2.0,2.0],"layer":"a",)"
                        R"("geometries":[{"id":1,"type":"GeometryReference",)"
                        R"("params":{"$ref":"/geometryData/1","faceRange":[0,1]}}]},)"
                        R"({"id":9,"position":[1000.5,1.0,1.0],"pivotOffset":[0.0,0.0,0.0],)"
                        R"("mbb":[1000.0,0.0,0.0,1001.0,2.0,2.0],"layer":"a",)"
                        R"("geometries":[{"id":2,"type":"GeometryReference",)"
                        R"("params":{"$ref":"/geometryData/1","faceRange":[2,2]}}]}],)"
                        R"("geometryData":[{"id":1,"type":"ArrayBufferView","params":{"type":"triangles",)"
                        R"("topology":"PerAttributeArray",)") +
                VERTEX_PARAMS_9 + "}}]}",
            writer.files[1].bytes);

  // The first node used the geometry ids 1 and 2. The counter belongs to the layer's store and not
  // to the node, so this node goes on with 3.
  i3s::TreeNode& second = node(6, {feature(4, {{triangles(1, false), plain}})});
  vrdtest::RecordingI3sWriter next;
  second.featureData->write(next);
  EXPECT_NE(std::string::npos, next.files[1].bytes.find(R"("geometries":[{"id":3,)")) << next.files[1].bytes;

  i3s::TreeNode& empty = node(7, {});
  vrdtest::RecordingI3sWriter none;
  empty.featureData->write(none);
  ASSERT_EQ(2u, none.files.size());
  // Without faces and features only the header is left, two 32-bit counts that are both zero. The
  // (count, character) constructor is needed because a string made from a literal would end at its
  // first zero byte.
  EXPECT_EQ(std::string(8, '\0'), none.files[0].bytes);
  // find returning 0 means that the text starts with this, so an empty "featureData" array is
  // written rather than left out.
  EXPECT_EQ(0u, none.files[1].bytes.find(R"({"featureData":[],"geometryData":)")) << none.files[1].bytes;
}

// Test the layer's schema fragments: the default geometry schema and the seven buffer attributes.
TEST(I3sGeometrySchema, ExactText) {
  // A plain TEST without the fixture: the schema functions need only a JsonWriter, neither a node
  // nor the runtime.
  EXPECT_EQ(R"({"geometryType":"triangles","topology":"PerAttributeArray",)"
            R"("header":[{"property":"vertexCount","type":"UInt32"},{"property":"featureCount","type":"UInt32"}],)"
            R"("ordering":["position","normal","uv0","color","region"],)"
            R"("vertexAttributes":{"position":{"valueType":"Float32","valuesPerElement":3},)"
            R"("normal":{"valueType":"Float32","valuesPerElement":3},)"
            R"("uv0":{"valueType":"Float32","valuesPerElement":2},)"
            R"("color":{"valueType":"UInt8","valuesPerElement":4},)"
            R"("region":{"valueType":"UInt16","valuesPerElement":4}},)"
            R"("featureAttributeOrder":["id","faceRange"],)"
            R"("featureAttributes":{"id":{"valueType":"UInt64","valuesPerElement":1},)"
            R"("faceRange":{"valueType":"UInt32","valuesPerElement":2}}})",
            json([](i3s::JsonWriter& j) { i3s::writeGeometrySchema(j); }));
  // writeGeometryBufferAttribute adds a single member, so the enclosing object has to be opened
  // and closed here. The rows are written in table order, which the exact text therefore fixes
  // too. Two names differ from the schema above: "uvRegion" for "region" and "featureId" for "id".
  const std::string members = json([](i3s::JsonWriter& j) {
    j.startObject();
    for (size_t row = 0; row < i3s::GEOMETRY_ATTRIBUTES.size(); ++row)
      i3s::writeGeometryBufferAttribute(j, i3s::GEOMETRY_ATTRIBUTES[row], i3s::GEOMETRY_ATTRIBUTES[row].binding);
    j.endObject();
  });
  EXPECT_EQ(R"({"position":{"type":"Float32","component":3,"binding":"per-vertex"},)"
            R"("normal":{"type":"Float32","component":3,"binding":"per-vertex"},)"
            R"("uv0":{"type":"Float32","component":2,"binding":"per-vertex"},)"
            R"("color":{"type":"UInt8","component":4,"binding":"per-vertex"},)"
            R"("uvRegion":{"type":"UInt16","component":4,"binding":"per-vertex"},)"
            R"("featureId":{"type":"UInt64","component":1,"binding":"per-feature"},)"
            R"("faceRange":{"type":"UInt32","component":2,"binding":"per-feature"}})",
            members);
}

// Red grows with x, green with y, and blue falls with x, so a shifted, mirrored or flipped image
// would not compare equal. The seed makes the textures of a test differ in content. Red wraps at
// 256: with seed 40, x = 14 gives 224 + 40 = 264, stored as 8.
std::shared_ptr<vrdx::Texture> pattern(const std::wstring& name, uint32_t w, uint32_t h, PF format, uint8_t seed) {
  return vrdtest::makePatternTexture(name, w, h, format, [=](uint32_t x, uint32_t y) {
    // The casts are required, since an int that is not a constant may not be narrowed to uint8_t
    // inside braces.
    std::vector<uint8_t> p = {uint8_t(x * 16 + seed), uint8_t(y * 16), uint8_t(200 - x * 8 - seed)};
    if (format == vrdx::Texture::RGBA8)
      p.push_back(uint8_t(128 + y * 4));
    return p;
  });
}

// Test the key table and the registry: base-colour kinds, normal, occlusion only with the ORM channel
// needed, roughness differences giving the metallic-roughness texture with factors 1, the emissive
// factor, equal keys sharing an id in first-registration order, and prepareTexture running once.
TEST_F(I3sNodeResources, LayerMaterialKeys) {
  const auto rgb = pattern(L"memory://1/rgb.png", 8, 8, vrdx::Texture::RGB8, 0);
  const auto rgba = pattern(L"memory://1/rgba.png", 8, 8, vrdx::Texture::RGBA8, 3);
  const auto normalMap = pattern(L"memory://1/n.png", 8, 8, vrdx::Texture::RGB8, 5);
  const auto occlusion = pattern(L"memory://1/o.png", 8, 8, vrdx::Texture::RGB8, 7);
  const auto emissiveMap = pattern(L"memory://1/e.png", 8, 8, vrdx::Texture::RGB8, 9);
  // Flags: normal, occlusion, metallic-roughness, emissive texture ("-" for none).
  struct Case {
    const char* name;
    // One node is built per case, with one triangle for each fill function listed here. Two
    // functions give the node two materials that can differ.
    std::vector<std::function<void(vrdx::MaterialBuilder&)>> materials;
    int32_t baseColorKind;
    std::string flags;
    // In this order: metallic, roughness, then the red, green and blue of the emissive factor.
    std::vector<double> metallicRoughnessEmissive;
  };
  // The inner lambda must capture by value, because it is called after pbr has returned and its
  // parameter is gone.
  const auto pbr = [](double roughness) {
    return [=](vrdx::MaterialBuilder& b) {
      b.shader(L"PlenwickPBRShader");
      b.metallic(0.25);
      b.roughness(roughness);
    };
  };
  const auto plain = [](vrdx::MaterialBuilder& b) {
    b.metallic(0.3);
    b.roughness(0.6);
    b.emissiveColor({0.1, 0.2, 0.3});
  };
  const auto withOcclusion = [&](vrdx::MaterialBuilder& b) {
    pbr(0.2)(b);
    setMap(b, L"occlusionMap", occlusion);
  };
  const auto diffuseOpacity = [&](vrdx::MaterialBuilder& b) {
    setMap(b, L"diffuseMap", rgb);
    setMap(b, L"opacityMap", rgba);
  };
  const auto emissive = [&](vrdx::MaterialBuilder& b) {
    b.shader(L"PlenwickPBRShader");
    setMap(b, L"emissiveMap", emissiveMap);
  };
  // What a material that sets none of these values yields: metallic 0, roughness 1 and no
  // emission.
  const std::vector<double> defaults = {0.0, 1.0, 0, 0, 0};
  // One factor cannot express the roughness values 0.2 and 0.8 of a node at once, so they move
  // into the image and both factors become 1. Occlusion shares that image: the flag O appears
  // together with M, and an occlusion map on its own sets no flag.
  const std::vector<Case> cases = {
      {"plain", {plain}, 0, "----", {0.3, 0.6, 0.1, 0.2, 0.3}},
      {"rgb diffuse", {[&](auto& b) { setMap(b, L"diffuseMap", rgb); }}, 1, "----", defaults},
      {"diffuse with opacity", {diffuseOpacity}, 2, "----", defaults},
      {"normal map", {[&](auto& b) { setMap(b, L"normalMap", normalMap); }}, 0, "N---", defaults},
      {"roughness differs", {pbr(0.2), pbr(0.8)}, 0, "--M-", {1.0, 1.0, 0, 0, 0}},
      {"roughness differs with occlusion", {withOcclusion, pbr(0.8)}, 0, "-OM-", {1.0, 1.0, 0, 0, 0}},
      {"occlusion without orm image", {[&](auto& b) { setMap(b, L"occlusionMap", occlusion); }}, 0, "----", defaults},
      {"emissive map", {emissive}, 0, "---E", {0.0, 1.0, 1, 1, 1}},
  };
  uint64_t id = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<std::shared_ptr<vrdx::Mesh>, MaterialPtr>> pairs;
    for (const auto& fill : c.materials)
      pairs.emplace_back(triangles(1, true), makeMaterial(fill));
    i3s::TreeNode& n = node(id++, {feature(1, pairs)});
    i3s::MaterialDefinition& definition = materialOf(n);
    // This call creates the texture and also registers the key in the store, which sets
    // definitionId. The key derived below is only for inspection; the registry checks after the
    // loop rest on this call.
    definition.prepareTexture();
    ASSERT_NE(nullptr, definition.texture);
    const i3s::LayerMaterialKey key = definition.deriveKey();
    EXPECT_EQ(c.baseColorKind, key.baseColorKind);
    const std::string flags = {key.hasNormalTexture ? 'N' : '-', key.hasOcclusionTexture ? 'O' : '-',
                               key.hasMetallicRoughnessTexture ? 'M' : '-', key.hasEmissiveTexture ? 'E' : '-'};
    EXPECT_EQ(c.flags, flags);
    std::vector<double> values = {key.metallic, key.roughness};
    values.insert(values.end(), key.emissiveFactor.begin(), key.emissiveFactor.end());
    // Compared exactly, so the factors have to pass from the material to the key without rounding.
    EXPECT_EQ(c.metallicRoughnessEmissive, values);
  }
  // Every case is a different key: ids 0 … 7 in order; a repeat of the first key shares id 0.
  EXPECT_EQ(cases.size(), mLayer.getStore().materialDefinitions.size());
  // mNodes starts empty and node() appends to it, so mNodes[i] is the node of case i.
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(int64_t(i), materialOf(*mNodes[i]).definitionId);
  // A new material object filled like the first case: keys are matched by their values, not by the
  // material they came from.
  i3s::TreeNode& again = node(30, {feature(1, {{triangles(1, true), makeMaterial(plain)}})});
  materialOf(again).prepareTexture();
  EXPECT_EQ(0, materialOf(again).definitionId);
  const std::shared_ptr<i3s::BinaryTexture> texture = materialOf(again).texture;
  materialOf(again).prepareTexture();
  EXPECT_EQ(texture, materialOf(again).texture);
  EXPECT_EQ(cases.size(), mLayer.getStore().materialDefinitions.size());
  // The resource counter gave the textures 1, 2, 3, ….
  EXPECT_EQ(1u, materialOf(*mNodes[0]).texture->id);
  // Sharing a definition does not share the texture. The eight cases took the ids 1 to 8, and this
  // node has a texture of its own with id 9.
  EXPECT_EQ(cases.size() + 1, texture->id);
}

// Decodes the image files given as "name hex" lines and compares each with the reference pixels
// (width, height, mode and hex of the raw atlas): prints name, size, mode and PSNR (99 when equal).
const char* const IMAGE_READER = R"PY(
import io, math, sys
from PIL import Image
lines = sys.stdin.read().split()
w, h, mode, ref = int(lines[0]), int(lines[1]), lines[2], bytes.fromhex(lines[3])
# Texture buffers hold the bottom row first; image files the top row.
reference = Image.frombytes(mode, (w, h), ref).convert('RGB').transpose(Image.FLIP_TOP_BOTTOM)
for i in range(4, len(lines), 2):
    image = Image.open(io.BytesIO(bytes.fromhex(lines[i + 1])))
    image.load()
    rgb = image.convert('RGB')
    a, b = rgb.tobytes(), reference.tobytes()
    mse = sum((x - y) ** 2 for x, y in zip(a, b)) / len(b) if rgb.size == reference.size else -1
    psnr = 99.0 if mse == 0 else (-1 if mse < 0 else 10 * math.log10(255.0 ** 2 / mse))
    print(lines[i], image.format, image.size[0], image.size[1], '%.1f' % psnr)
)PY";

// One line of the reader's output. A psnr of 99 means equal pixels, -1 an image whose size differs
// from the reference.
struct DecodedImage {
  std::string name, format;
  uint32_t width = 0, height = 0;
  double psnr = 0;
};

// The input is split at white space into one header of four fields and then pairs of path and hex,
// so a path must not contain a blank and a file must not be empty. The reader converts both sides
// to RGB, so psnr measures the colour channels.
std::vector<DecodedImage> decode(const std::shared_ptr<vrdx::Texture>& reference,
                                 const std::vector<vrdtest::RecordingI3sWriter::File>& files) {
  std::string input =
      std::to_string(reference->getWidth()) + " " + std::to_string(reference->getHeight()) + " " +
      (reference->getFormat() == vrdx::Texture::RGBA8 ? "RGBA" : "RGB") + " " +
      vrdtest::hexOf(std::string(reinterpret_cast<const char*>(reference->getBuffer()), reference->getBufferSize())) +
      "\n";
  for (const auto& file : files)
    input += util::toUTF8FromUTF16(file.path) + " " + vrdtest::hexOf(file.bytes) + "\n";
  std::istringstream lines(vrdtest::runPython(IMAGE_READER, input));
  std::vector<DecodedImage> decoded;
  DecodedImage d;
  // Stops at the first line that does not have all five fields. Output that is missing or broken
  // gives a shorter list, which is why the callers assert the size before they index it.
  while (lines >> d.name >> d.format >> d.width >> d.height >> d.psnr)
    decoded.push_back(d);
  return decoded;
}

// Test the node texture files: with an opacity map channel 0 is "0.bin" (PNG, exactly the atlas) and
// "0_0_1.bin.dds" (DXT), without one "0.jpg"; a normal map in one of two views adds "0_0_9.png" and
// "0_0_10.dds"; DDS files only are compressible; the first file of a channel carries its report with
// "Texture Paths", the second none; without writeLog the same files with no records; the
// shared resource is stored after the texture files.
TEST_F(I3sNodeResources, TextureFiles) {
  VRD_REQUIRE_PYTHON_MODULE("PIL", "python3-pil");
  const auto diffuse = pattern(L"memory://1/d.png", 16, 16, vrdx::Texture::RGB8, 0);
  const auto opacity = vrdtest::makeUniformTexture(L"memory://1/op.png", 16, 16, vrdx::Texture::RGB8, {200, 200, 200});
  const auto normalMap = pattern(L"memory://1/n.png", 16, 16, vrdx::Texture::RGB8, 40);
  const MaterialPtr withOpacity = makeMaterial([&](auto& b) {
    setMap(b, L"diffuseMap", diffuse);
    setMap(b, L"opacityMap", opacity);
  });
  // Only this material has a normal map, so one view of the atlas has normals to copy and the
  // other has none, and channel 3 still gets an image.
  const MaterialPtr withNormal = makeMaterial([&](auto& b) {
    b.diffuseColor({0.2, 0.4, 0.6});
    setMap(b, L"normalMap", normalMap);
  });
  for (const bool writeLog : {true, false}) {
    SCOPED_TRACE(writeLog);
    // Each pass builds node 5 anew. The layer and its counters live on, but the file paths contain
    // the node id and not the texture id, so both passes expect the same names.
    mNodes.clear();
    i3s::TreeNode& n =
        node(5, {feature(1, {{triangles(1, true), withOpacity}}), feature(2, {{triangles(1, true), withNormal}})});
    vrdtest::RecordingI3sWriter writer(writeLog);
    // prepareTexture is not called here: write creates the texture itself, and the checks further
    // down read it from the node.
    n.sharedResource->write(writer);
    std::vector<std::wstring> paths;
    for (const auto& file : writer.files)
      paths.push_back(file.path);
    // Apart from channel 0's first file, the last number is 3 * channel for the image and 3 *
    // channel + 1 for the DDS file: 9 and 10 for channel 3, and 1 for the DDS file of channel 0.
    // Files come in channel order, each image before its DDS file.
    EXPECT_EQ((std::vector<std::wstring>{L"nodes/5/textures/0.bin", L"nodes/5/textures/0_0_1.bin.dds",
                                         L"nodes/5/textures/0_0_9.png", L"nodes/5/textures/0_0_10.dds",
                                         L"nodes/5/shared/sharedResource.json"}),
              paths);
    ASSERT_EQ(5u, writer.files.size());
    EXPECT_EQ((std::vector<bool>{false, true, false, true, false}),
              (std::vector<bool>{writer.files[0].compress, writer.files[1].compress, writer.files[2].compress,
                                 writer.files[3].compress, writer.files[4].compress}));
    EXPECT_TRUE(writer.files[1].records.empty());
    EXPECT_TRUE(writer.files[3].records.empty());
    EXPECT_TRUE(writer.files[4].records.empty());
    if (writeLog) {
      ASSERT_EQ(1u, writer.files[0].records.size());
      ASSERT_EQ(1u, writer.files[2].records.size());
      const i3s::StatisticsRecord& normalRecord = writer.files[2].records[0];
      EXPECT_EQ(vrd::CT_TEXTURE, normalRecord.contentType);
      EXPECT_TRUE(normalRecord.initialShapeIndices.empty());
      EXPECT_STREQ(L"nodes/5/textures/0_0_9.png, nodes/5/textures/0_0_10.dds",
                   normalRecord.attributes->getString(L"Texture Paths"));
      EXPECT_STREQ(L"Normal", normalRecord.attributes->getString(L"Type"));
      EXPECT_STREQ(L"nodes/5/textures/0.bin, nodes/5/textures/0_0_1.bin.dds",
                   writer.files[0].records[0].attributes->getString(L"Texture Paths"));
    } else {
      EXPECT_TRUE(writer.files[0].records.empty());
      EXPECT_TRUE(writer.files[2].records.empty());
    }
    // The file names are the same in both passes, so the slower decoding is done just for the one
    // with the log.
    if (!writeLog)
      continue;
    // The images against the atlases that the same record gives.
    const i3s::BinaryTexture& texture = *materialOf(n).texture;
    // Renders the atlases again from the layout, views and regions that the node's texture still
    // holds after writing. These raw pixels are the reference for the encoded files.
    const common::TextureAtlas::AtlasSet atlases = common::TextureAtlas::writeAtlases(
        texture.atlas.layout, texture.atlas.views, texture.atlas.regions, false, L"x");
    ASSERT_NE(nullptr, atlases.textures[0]);
    ASSERT_NE(nullptr, atlases.textures[3]);
    // Neither material has maps for channels 1 and 2, and their constant values agree, so no atlas
    // is made for them.
    EXPECT_EQ(nullptr, atlases.textures[1]);
    EXPECT_EQ(nullptr, atlases.textures[2]);
    const auto base = decode(atlases.textures[0], {writer.files[0], writer.files[1]});
    ASSERT_EQ(2u, base.size());
    EXPECT_EQ("PNG", base[0].format);
    EXPECT_EQ(99.0, base[0].psnr); // exactly the atlas
    EXPECT_EQ("DDS", base[1].format);
    // DXT is lossy, so the DDS file can only be held to a lower limit, unlike the PNG file with
    // its exact match.
    EXPECT_GE(base[1].psnr, 30.0);
    const common::TextureAtlas::Dimension size =
        common::TextureAtlas::scaledSize(texture.atlas, common::TextureAtlas::DIFFUSE_OPACITY);
    EXPECT_EQ(size.width, base[0].width);
    EXPECT_EQ(size.height, base[0].height);
    const auto normal = decode(atlases.textures[3], {writer.files[2], writer.files[3]});
    ASSERT_EQ(2u, normal.size());
    EXPECT_EQ("PNG", normal[0].format);
    EXPECT_EQ(99.0, normal[0].psnr);
    EXPECT_GE(normal[1].psnr, 30.0);
  }

  // Without an opacity map: JPEG for channel 0, within 35 dB of the atlas.
  mNodes.clear();
  const MaterialPtr opaque = makeMaterial([&](auto& b) { setMap(b, L"diffuseMap", diffuse); });
  i3s::TreeNode& n = node(5, {feature(1, {{triangles(1, true), opaque}})});
  vrdtest::RecordingI3sWriter writer;
  n.sharedResource->write(writer);
  // The JPEG file, its DDS file and the shared resource. Channel 3 is absent because the normal
  // map belonged to the material that is not used here.
  ASSERT_EQ(3u, writer.files.size());
  EXPECT_EQ(L"nodes/5/textures/0.jpg", writer.files[0].path);
  EXPECT_FALSE(writer.files[0].compress);
  EXPECT_EQ(L"nodes/5/textures/0_0_1.bin.dds", writer.files[1].path);
  const i3s::BinaryTexture& texture = *materialOf(n).texture;
  const auto atlases =
      common::TextureAtlas::writeAtlases(texture.atlas.layout, texture.atlas.views, texture.atlas.regions, false, L"x");
  const auto decoded = decode(atlases.textures[0], {writer.files[0]});
  ASSERT_EQ(1u, decoded.size());
  EXPECT_EQ("JPEG", decoded[0].format);
  EXPECT_GE(decoded[0].psnr, 35.0);
}

// Test the channel predicates: one view never differs; two constant ORM views whose roughness bytes
// differ need an image, as do emissive views whose colours differ; constant diffuse and normal views
// never do. A node none of whose channels needs an image stores only its shared resource, with
// "textureDefinitions" null.
TEST_F(I3sNodeResources, ChannelPredicates) {
  // Builds a node with one triangle per fill function and returns its prepared texture. The id is
  // worked out before node() appends, so the nodes are numbered 1, 2, 3, …. The nodes stay in
  // mNodes, and the last one is written below.
  const auto texture = [&](std::vector<std::function<void(vrdx::MaterialBuilder&)>> fills) {
    std::vector<std::pair<std::shared_ptr<vrdx::Mesh>, MaterialPtr>> pairs;
    for (const auto& fill : fills)
      pairs.emplace_back(triangles(1, false), makeMaterial(fill));
    i3s::TreeNode& n = node(mNodes.size() + 1, {feature(1, pairs)});
    materialOf(n).prepareTexture();
    return materialOf(n).texture;
  };
  const auto pbr = [](double roughness, std::vector<double> emissive) {
    return [=](vrdx::MaterialBuilder& b) {
      b.shader(L"PlenwickPBRShader");
      b.roughness(roughness);
      b.emissiveColor(emissive);
    };
  };
  // The emissive colour is red and not black, yet channel 2 needs no image: a value that holds for
  // the whole node fits in a factor.
  const auto single = texture({pbr(0.2, {1, 0, 0})});
  EXPECT_FALSE(single->needsImage(1));
  EXPECT_FALSE(single->needsImage(2));
  const auto orm = texture({pbr(0.2, {0, 0, 0}), pbr(0.8, {0, 0, 0})});
  EXPECT_TRUE(orm->needsImage(1));
  EXPECT_FALSE(orm->needsImage(2));
  // No map is set here, so the image is needed only because the constants differ. needsImage and
  // hasTextureSource are separate questions.
  EXPECT_FALSE(orm->hasTextureSource(1));
  const auto emissive = texture({pbr(0.5, {0, 0, 0}), pbr(0.5, {0, 1, 0})});
  EXPECT_FALSE(emissive->needsImage(1));
  EXPECT_TRUE(emissive->needsImage(2));
  const auto colours = texture({[](auto& b) {
                                  b.diffuseColor({1, 0, 0});
                                },
                                [](auto& b) {
                                  b.diffuseColor({0, 1, 0});
                                }});
  for (uint32_t c = 0; c < 4; ++c)
    EXPECT_FALSE(colours->needsImage(c)) << c;
  EXPECT_EQ(0, colours->baseColorKind());

  vrdtest::RecordingI3sWriter writer;
  // This is the node of colours, the last one created. Another call of texture() after it would
  // change which node is written here.
  mNodes.back()->sharedResource->write(writer);
  ASSERT_EQ(1u, writer.files.size());
  EXPECT_NE(std::string::npos, writer.files[0].bytes.find(R"(,"textureDefinitions":null})")) << writer.files[0].bytes;

  // Channel 2 gives the numbers 3 * 2 = 6 and 6 + 1 = 7, and the folder is put in front of the
  // names as it stands.
  EXPECT_EQ((std::array<i3s::BinaryTexture::TextureFile, 2>{i3s::BinaryTexture::TextureFile{2, L"F/0_0_6.png"},
                                                            i3s::BinaryTexture::TextureFile{4, L"F/0_0_7.dds"}}),
            i3s::BinaryTexture::textureFileNames(L"F/", 2, 1));
  // Written out instead of using EXPECT_THROW so that the message can be checked too. Channels run
  // from 0 to 3, so 4 is the first one refused.
  try {
    i3s::BinaryTexture::textureFileNames(L"F/", 4, 1);
    ADD_FAILURE() << "channel 4 accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ("Unknown texture type.", e.what());
  }
}

// Test the shared resource text: the legacy material with "useVertexColorAlpha" and the texture
// definition whose image id A·2^44 + B·2^32 + 2^60 + id Python's integers confirm beyond 2^53.
TEST_F(I3sNodeResources, SharedResourceText) {
  VRD_REQUIRE_PYTHON();
  const auto diffuse = pattern(L"memory://1/d.png", 16, 16, vrdx::Texture::RGB8, 0);
  const MaterialPtr material = makeMaterial([&](auto& b) {
    setMap(b, L"diffuseMap", diffuse);
    b.opacity(0.5);
    b.reflectivity(0.25);
    b.shininess(8);
    b.ambientColor({0.1, 0.2, 0.3});
    b.specularColor({0.5, 0.5, 0.5});
  });
  i3s::TreeNode& n = node(5, {feature(1, {{triangles(1, true), material}})});
  vrdtest::RecordingI3sWriter writer;
  n.sharedResource->write(writer);
  ASSERT_EQ(3u, writer.files.size());
  const i3s::BinaryTexture& texture = *materialOf(n).texture;
  const common::TextureAtlas::Dimension size =
      common::TextureAtlas::scaledSize(texture.atlas, common::TextureAtlas::DIFFUSE_OPACITY);
  // 2^60 alone is beyond what a double holds exactly: from there on doubles are 256 apart, and a
  // texture id of 1 would be lost. Python's integers have no such limit. Its print ends the text
  // with a newline, which the substr below cuts off.
  const std::string imageId = vrdtest::runPython("import sys\na, b, i = map(int, sys.stdin.read().split())\n"
                                                 "print(a * 2**44 + b * 2**32 + 2**60 + i)\n",
                                                 std::to_string(size.width) + " " + std::to_string(size.height) + " " +
                                                     std::to_string(texture.id));
  // The 5 in the material's name is the node id, and the key "1" under "textureDefinitions" is the
  // id of the store's first texture. "transparency" stays 0.0 although the opacity is 0.5, and
  // "diffuse" is white. The two "href" entries are relative and have no extension, in the same
  // order as the two encodings.
  EXPECT_EQ(std::string(R"({"materialDefinitions":{"DefaultMaterial5":{"name":"DefaultMaterial5","type":"standard",)"
                        R"("params":{"vertexRegions":true,"vertexColors":true,"useVertexColorAlpha":true,)"
                        R"("transparency":0.0,"reflectivity":0.25,"shininess":8.0,"ambient":[0.1,0.2,0.3],)"
                        R"("diffuse":[1.0,1.0,1.0],"specular":[0.5,0.5,0.5],"renderMode":"solid",)"
                        R"("castShadows":true,"receiveShadows":true,"cullFace":"none"}}},)"
                        R"("textureDefinitions":{"1":{"encoding":["image/jpeg","image/vnd-ms.dds"],)"
                        R"("wrap":["repeat","repeat"],"atlas":true,"uvSet":"uv0","channels":"rgb",)"
                        R"("images":[{"id":")") +
                imageId.substr(0, imageId.size() - 1) + R"(","size":)" + std::to_string(size.height) +
                R"(,"pixelInWorldUnits":1.0,"href":["../textures/0","../textures/0_0_1"]}]}}})",
            writer.files[2].bytes);
  EXPECT_EQ(L"nodes/5/shared/sharedResource.json", writer.files[2].path);
  // Guards the comparison above, which takes the size from the same atlas and would also hold for
  // an empty one.
  EXPECT_GT(size.width, 0u);
}

} // namespace
