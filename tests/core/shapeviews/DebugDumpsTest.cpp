//===- tests/core/shapeviews/DebugDumpsTest.cpp - Texts of content objects ===//
#include "vrdx/DebugUtils.h"

#include "core/attributes/AttributablePayload.h"
#include "core/geometry/GeometryImpl.h"
#include "core/logging/RecordingLogHandler.h"
#include "core/materials/PlenwickShader.h"
#include "core/textures/TextureImpl.h"
#include "support/RefusingAttributable.h"
#include "support/TestFiles.h"
#include "support/TestLocales.h"

#include "util/SimpleTexture.h"
#include "util/StringConversion.h"
#include "vrdx/BoundingBox.h"
#include "vrdx/Geometry.h"
#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/Mesh.h"
#include "vrdx/MeshBuilder.h"
#include "vrdx/Texture.h"
#include "vrdx/TextureBuilder.h"
#include "vrdx/TrimPlane.h"
#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using vrdtest::RecordingLogHandler;
using vrdtest::ScopedLogHandler;

/// Installs the built-in shader once, so default materials are the
/// system's own.
class DebugDumpsShaderEnvironment : public ::testing::Environment {
public:
  void SetUp() override { vrd::definePlenwickShader(); }
};
const auto* const gDebugDumpsShader = ::testing::AddGlobalTestEnvironment(new DebugDumpsShaderEnvironment);

/// The store's extension write view (the host view answers statuses).
vrdx::AttributableSetter& extensionSide(vrd::AttributablePayload& store) {
  return store;
}

template <typename T> std::wstring dumpText(const T& object) {
  std::wostringstream os;
  vrdx::DebugUtils::dump(os, object);
  return os.str();
}

/// The records of the dumps among what \p handler received.
std::vector<std::wstring> dumpRecords(const RecordingLogHandler& handler) {
  return handler.textsStartingWith(L"DebugUtils::dump()");
}

/// Keys of given types, each float key answering 1.5 and "bad" throwing.
class TypedKeys : public vrdtest::RefusingAttributable<vrdx::Attributable> {
public:
  explicit TypedKeys(std::vector<std::pair<std::wstring, uint8_t>> keys) : mTypes(std::move(keys)) {
    for (const auto& key : mTypes)
      mKeys.push_back(key.first);
  }
  const std::vector<std::wstring>& getKeys() const override { return mKeys; }
  uint8_t getType(const std::wstring& key) const override {
    for (const auto& k : mTypes)
      if (k.first == key)
        return k.second;
    return PT_UNDEFINED;
  }
  double getFloat(const std::wstring& key) const override {
    if (key == L"bad")
      throw std::runtime_error("getter failed");
    return 1.5;
  }

private:
  std::vector<std::pair<std::wstring, uint8_t>> mTypes;
  std::vector<std::wstring> mKeys;
};

// Test one line per key and type, in getKeys order, with "true"/"false"
// for bools, blanks after array elements and an empty array as "[ ]".
TEST(DebugDumps, AttributeSetForm) {
  vrd::AttributablePayload attributes;
  extensionSide(attributes).setBool(L"b", 1);
  extensionSide(attributes).setBool(L"no", 0);
  extensionSide(attributes).setFloatArray(L"f", {1.5, 2});
  extensionSide(attributes).setIntArray(L"i", {});
  extensionSide(attributes).setString(L"s", L"Gr\u00FC\u00DFe \U0001F600");
  extensionSide(attributes).setFloat(L"x", 1.0 / 3.0);
  extensionSide(attributes).setInt(L"n", -7);
  extensionSide(attributes).setStringArray(L"sa", {L"a", L"b c"});
  extensionSide(attributes).setBoolArray(L"ba", {1, 0});
  extensionSide(attributes).setIntArray(L"ia", {3, -4});
  const std::map<std::wstring, std::wstring> lines{
      {L"b", L"b : PT_BOOL = true\n"},
      {L"no", L"no : PT_BOOL = false\n"},
      {L"f", L"f : PT_FLOAT_ARRAY[2] = [ 1.5 2 ]\n"},
      {L"i", L"i : PT_INT_ARRAY[0] = [ ]\n"},
      {L"s", L"s : PT_STRING = Gr\u00FC\u00DFe \U0001F600\n"},
      {L"x", L"x : PT_FLOAT = 0.333333\n"},
      {L"n", L"n : PT_INT = -7\n"},
      {L"sa", L"sa : PT_STRING_ARRAY[2] = [ a b c ]\n"},
      {L"ba", L"ba : PT_BOOL_ARRAY[2] = [ true false ]\n"},
      {L"ia", L"ia : PT_INT_ARRAY[2] = [ 3 -4 ]\n"},
  };
  std::wstring expected;
  for (const std::wstring& key : attributes.getKeys())
    expected += lines.at(key);
  ASSERT_EQ(attributes.getKeys().size(), lines.size());
  EXPECT_EQ(dumpText(static_cast<const vrdx::Attributable&>(attributes)), expected);
}

// Test that keys of other types write nothing and each logs its debug
// record, "atttribute" with three t's, and that no record is made for the
// keys that are written.
TEST(DebugDumps, OtherTypesAreLoggedAndSkipped) {
  RecordingLogHandler handler;
  const ScopedLogHandler scope(handler);
  const TypedKeys keys({{L"k", 9}, {L"a", vrdx::Attributable::PT_FLOAT}, {L"arr", 10}, {L"none", 0}, {L"t", 12}});
  EXPECT_EQ(dumpText(static_cast<const vrdx::Attributable&>(keys)), L"a : PT_FLOAT = 1.5\n");
  EXPECT_EQ(dumpRecords(handler), (std::vector<std::wstring>{
                                      L"DebugUtils::dump(): ignored atttribute 'k' with type 9",
                                      L"DebugUtils::dump(): ignored atttribute 'arr' with type 10",
                                      L"DebugUtils::dump(): ignored atttribute 'none' with type 0",
                                      L"DebugUtils::dump(): ignored atttribute 't' with type 12",
                                  }));
  for (const RecordingLogHandler::Record& record : handler.records()) {
    if (record.text.rfind(L"DebugUtils::dump()", 0) == 0) {
      EXPECT_EQ(record.level, vrd::LOG_DEBUG);
    }
  }
}

// Test that a throwing getter ends the dump with its exception, after the
// lines written before it.
TEST(DebugDumps, ThrowingGetterEndsTheDump) {
  const TypedKeys keys({{L"a", vrdx::Attributable::PT_FLOAT}, {L"bad", vrdx::Attributable::PT_FLOAT}});
  std::wostringstream os;
  EXPECT_THROW(vrdx::DebugUtils::dump(os, static_cast<const vrdx::Attributable&>(keys)), std::runtime_error);
  EXPECT_EQ(os.str(), L"a : PT_FLOAT = 1.5\nbad : PT_FLOAT = ");
}

/// A triangle mesh named \p name with uv coordinates in set \p uvSet (none
/// for a negative set).
std::shared_ptr<vrdx::Mesh> triangle(const std::wstring& name, int uvSet) {
  vrdx::MeshBuilder builder;
  builder.setName(name);
  builder.addVertexCoords({0, 0, 0, 1, 0, 0, 1.0 / 3.0, 0, 1});
  builder.addNormalCoords({0, 1, 0});
  std::vector<std::vector<uint32_t>> uvIndices;
  if (uvSet >= 0) {
    builder.addUVCoords(static_cast<uint32_t>(uvSet), {0, 0, 1, 0});
    uvIndices.resize(static_cast<size_t>(uvSet) + 1);
    uvIndices.back() = {0, 1, 1};
  }
  builder.addFace({0, 1, 2}, {}, 0, {0, 0, 0}, uvIndices);
  return builder.createShared();
}

const wchar_t* const kTriangleLines = L"    faceCount    : 1\n"
                                      L"    vertexCoords : (9) [ 0, 0, 0, 1, 0, 0, 0.333333, 0, 1 ]\n"
                                      L"    normalCoords : (3) [ 0, 1, 0 ]\n";

/// A mesh straight from a payload: the builder refuses a mesh without
/// faces, which the form must still write.
class PayloadMesh : public vrdx::Mesh {
public:
  explicit PayloadMesh(const Payload* payload) : Mesh(payload) {}
};

// Test the mesh form: four lines without uvs, one uv line per non-empty
// set (set 1 alone here), and "(0) [ ]" for empty lists.
TEST(DebugDumps, MeshForm) {
  auto* empty = new vrdx::Mesh::Payload;
  empty->mName = L"void";
  struct Row {
    const char* what;
    std::shared_ptr<vrdx::Mesh> mesh;
    std::wstring text;
  };
  const std::vector<Row> rows{
      {"no uvs", triangle(L"tri", -1), std::wstring(L"Mesh 'tri'\n") + kTriangleLines},
      {"uvs in set 1 only", triangle(L"t\u00FC", 1),
       std::wstring(L"Mesh 't\u00FC'\n") + kTriangleLines + L"    uvCoords(1) : (4) [ 0, 0, 1, 0 ]\n"},
      {"uvs in set 0", triangle(L"", 0),
       std::wstring(L"Mesh ''\n") + kTriangleLines + L"    uvCoords(0) : (4) [ 0, 0, 1, 0 ]\n"},
      {"no data", std::make_shared<PayloadMesh>(empty),
       L"Mesh 'void'\n    faceCount    : 0\n    vertexCoords : (0) [ ]\n    normalCoords : (0) [ ]\n"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(dumpText(*row.mesh), row.text) << row.what;
  ASSERT_EQ(rows[1].mesh->getUVSetsCount(), 2u);
}

// Test that a geometry writes its meshes' forms back to back, nothing
// between or around them, and nothing at all without meshes.
TEST(DebugDumps, GeometryForm) {
  const auto first = triangle(L"a", -1);
  const auto second = triangle(L"b", 1);
  const vrdx::GeometryImpl geometry(vrdx::URI::create(L"file:/g.obj"), {first, second}, nullptr);
  EXPECT_EQ(dumpText(geometry), dumpText(*first) + dumpText(*second));
  const vrdx::GeometryImpl single(vrdx::URI::create(L"file:/g.obj"), {second}, nullptr);
  EXPECT_EQ(dumpText(single), dumpText(*second));
}

std::shared_ptr<vrdx::Texture> validTexture(const std::wstring& uri) {
  vrdx::TextureBuilder builder;
  return builder.createTexture(vrdx::URI::create(uri), 1, 1, vrdx::Texture::GREY8, new uint8_t[1]{7});
}

// Test the texture form: the full URI text of a valid texture, "<invalid>"
// for one without pixels, no line feed either way.
TEST(DebugDumps, TextureForm) {
  const auto valid = validTexture(L"file:/tex/b%C3%A4ume.png?x=1#f");
  ASSERT_TRUE(valid->isValid());
  EXPECT_EQ(dumpText(*valid), valid->getURI()->wstring());
  EXPECT_NE(valid->getURI()->wstring().find(L"/tex/"), std::wstring::npos);
  const vrdx::TextureImpl invalid(std::make_shared<const util::SimpleTexture>());
  ASSERT_FALSE(invalid.isValid());
  EXPECT_EQ(dumpText(invalid), L"<invalid>");
}

// Test a default material against the hand-checked golden text: the name
// line, the attribute lines with every texture key skipped and logged, then
// the texture keys in ascending name order.
TEST(DebugDumps, DefaultMaterialForm) {
  RecordingLogHandler handler;
  const ScopedLogHandler scope(handler);
  const std::shared_ptr<vrdx::Material> material = vrdx::MaterialBuilder().createShared();
  const std::string golden = vrdtest::readFile(std::string(VRD_TEST_SOURCE_DIR) + "/data/debug/default-material.txt");
  EXPECT_EQ(util::toUTF8FromUTF16(dumpText(*material)), golden);
  EXPECT_EQ(dumpRecords(handler), (std::vector<std::wstring>{
                                      L"DebugUtils::dump(): ignored atttribute 'bumpMap' with type 11",
                                      L"DebugUtils::dump(): ignored atttribute 'diffuseMap' with type 12",
                                      L"DebugUtils::dump(): ignored atttribute 'emissiveMap' with type 11",
                                      L"DebugUtils::dump(): ignored atttribute 'metallicMap' with type 11",
                                      L"DebugUtils::dump(): ignored atttribute 'normalMap' with type 11",
                                      L"DebugUtils::dump(): ignored atttribute 'occlusionMap' with type 11",
                                      L"DebugUtils::dump(): ignored atttribute 'opacityMap' with type 11",
                                      L"DebugUtils::dump(): ignored atttribute 'roughnessMap' with type 11",
                                      L"DebugUtils::dump(): ignored atttribute 'specularMap' with type 11",
                                  }));
}

// Test that a material's own textures are written by their URI, each array
// element followed by a blank.
TEST(DebugDumps, MaterialTextures) {
  vrdx::MaterialBuilder builder;
  const auto dirt = validTexture(L"file:/dirt.png");
  const auto bump = validTexture(L"file:/bump.png");
  builder.setTextureArrayItem(L"diffuseMap", 1, dirt, L"file:/dirt.png");
  builder.setTexture(L"bumpMap", bump, L"file:/bump.png");
  const std::wstring text = dumpText(*builder.createShared());
  EXPECT_NE(text.find(L"\nbumpMap : PT_TEXTURE = " + bump->getURI()->wstring() + L"\n"), std::wstring::npos) << text;
  EXPECT_NE(text.find(L"\ndiffuseMap : PT_TEXTURE_ARRAY = [ <invalid> " + dirt->getURI()->wstring() + L" ]\n"),
            std::wstring::npos)
      << text;
}

/// A trim plane over the given payload (the core makes the real ones).
class TestTrimPlane : public vrdx::TrimPlane {
public:
  explicit TestTrimPlane(Payload* payload) : TrimPlane(payload) {}
};

// Test the trim-plane form: flags as 1 or 0, the two edge points, then the
// mesh form, which ends the text; a plane without a mesh says so.
TEST(DebugDumps, TrimPlaneForm) {
  const auto mesh = triangle(L"plane", -1);
  auto* payload = new vrdx::TrimPlane::Payload;
  payload->mOrigEdgeCoords = {0, 0, 0, 1, 0, 0};
  payload->mIsHorizontal = true;
  payload->mMesh = mesh;
  const TestTrimPlane plane(payload);
  EXPECT_EQ(dumpText(plane), L"TrimPlane, isHorizontal = 1, isVertical = 0, isLimited = 0, orig edge: (0, 0, 0) - "
                             L"(1, 0, 0), mesh = " +
                                 dumpText(*mesh));

  auto* bare = new vrdx::TrimPlane::Payload;
  bare->mOrigEdgeCoords = {0.5, -1, 2, 3, 4, 1.0 / 3.0};
  bare->mIsVertical = true;
  bare->mIsLimited = true;
  const TestTrimPlane meshless(bare);
  EXPECT_EQ(dumpText(meshless), L"TrimPlane, isHorizontal = 0, isVertical = 1, isLimited = 1, orig edge: (0.5, -1, 2) "
                                L"- (3, 4, 0.333333), mesh = <invalid>\n");
}

// Test that floats follow the caller's stream (precision, German decimal
// comma) while integers and counts stay plain decimals.
TEST(DebugDumps, NumbersFollowTheCallersStream) {
  vrd::AttributablePayload attributes;
  extensionSide(attributes).setInt(L"n", 1234567);
  extensionSide(attributes).setIntArray(L"ia", {-1234567});
  const auto mesh = triangle(L"m", -1);

  std::wostringstream precise;
  precise.precision(10);
  vrdx::DebugUtils::dump(precise, *mesh);
  EXPECT_NE(precise.str().find(L"(9) [ 0, 0, 0, 1, 0, 0, 0.3333333333, 0, 1 ]"), std::wstring::npos) << precise.str();

  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  std::wostringstream os;
  os.imbue(*german);
  vrdx::DebugUtils::dump(os, *mesh);
  EXPECT_NE(os.str().find(L"(9) [ 0, 0, 0, 1, 0, 0, 0,333333, 0, 1 ]"), std::wstring::npos) << os.str();
  std::wostringstream ints;
  ints.imbue(*german);
  vrdx::DebugUtils::dump(ints, static_cast<const vrdx::Attributable&>(attributes));
  EXPECT_NE(ints.str().find(L"n : PT_INT = 1234567\n"), std::wstring::npos) << ints.str();
  EXPECT_NE(ints.str().find(L"ia : PT_INT_ARRAY[1] = [ -1234567 ]\n"), std::wstring::npos) << ints.str();
  std::wostringstream half;
  half.imbue(*german);
  vrd::AttributablePayload one;
  extensionSide(one).setFloat(L"h", 0.5);
  vrdx::DebugUtils::dump(half, static_cast<const vrdx::Attributable&>(one));
  EXPECT_EQ(half.str(), L"h : PT_FLOAT = 0,5\n");
}

// Test toGeometry: an empty name gives "BoundingBoxAsset", one untextured
// mesh "BoundingBoxMesh" spanning exactly the box (flat in z), no
// attributes; a given non-ASCII name reaches the URI intact.
TEST(DebugDumps, BoxToGeometry) {
  struct Row {
    std::wstring name;
    std::wstring uriName;
  };
  const std::vector<Row> rows{{L"", L"BoundingBoxAsset"}, {L"Kiste \u00FC \U0001F600", L"Kiste \u00FC \U0001F600"}};
  for (const Row& row : rows) {
    const std::shared_ptr<vrdx::Geometry> geometry =
        vrdx::DebugUtils::toGeometry(vrdx::BoundingBox({1, 1, 1}, {3, 2, 1}), row.name);
    ASSERT_NE(geometry, nullptr);
    ASSERT_NE(geometry->getURI(), nullptr);
    EXPECT_EQ(geometry->getURI()->wstring(), vrdx::URI::create(row.uriName)->wstring());
    EXPECT_TRUE(geometry->getKeys().empty());
    ASSERT_EQ(geometry->getMeshes().size(), 1u);
    const vrdx::Mesh& mesh = *geometry->getMeshes().front();
    EXPECT_EQ(mesh.getName(), L"BoundingBoxMesh");
    EXPECT_GT(mesh.getFaceCount(), 0u);
    for (uint32_t s = 0; s < mesh.getUVSetsCount(); ++s)
      EXPECT_TRUE(mesh.getUVCoords(s).empty()) << s;
    const std::vector<double>& xyz = mesh.getVertexCoords();
    ASSERT_FALSE(xyz.empty());
    std::vector<double> low(3, DBL_MAX);
    std::vector<double> high(3, -DBL_MAX);
    for (size_t i = 0; i < xyz.size(); ++i) {
      low[i % 3] = std::min(low[i % 3], xyz[i]);
      high[i % 3] = std::max(high[i % 3], xyz[i]);
    }
    EXPECT_EQ(low, (std::vector<double>{1, 1, 1}));
    EXPECT_EQ(high, (std::vector<double>{3, 2, 1}));
    EXPECT_EQ(geometry->getBoundingBox().getMin(), (std::vector<double>{1, 1, 1}));
    EXPECT_EQ(geometry->getBoundingBox().getMax(), (std::vector<double>{3, 2, 1}));
  }
}

} // namespace
