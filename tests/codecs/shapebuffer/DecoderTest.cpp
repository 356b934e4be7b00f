//===- tests/codecs/shapebuffer/DecoderTest.cpp - MultiPatch buffers into meshes ===//
//
// Records come from the reference writer's field documents; embedded
// textures resolve through a resolve map whose entries are raw pixels in
// memory, read by the core's raw texture decoder.
//
//===----------------------------------------------------------------------===//
#include "CodecsPluginTest.h"
#include "MultiPatchFields.h"

#include "codecs/shapebuffer/ShapeBufferDecoder.h"

#include "vrd/ResolveMap.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrdx/DataBackend.h"
#include "vrdx/Geometry.h"
#include "vrdx/Material.h"
#include "vrdx/Mesh.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/StatusException.h"
#include "vrdx/Texture.h"
#include "vrdx/URIUtils.h"
#include "vrdx/VRDUtils.h"

#include "support/Thrown.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <stdexcept>

namespace {

using namespace sbtest;
using Faces = std::vector<std::vector<uint32_t>>;

const std::wstring BUFFER_KEY = L"assets/b.shapebuffer";

class ShapeBufferDecoderTest : public CodecsPluginTest {
protected:
  std::shared_ptr<vrdx::Geometry> decode(const std::vector<uint8_t>& bytes, const vrd::ResolveMap* map = nullptr) {
    shapebuffer::ShapeBufferDecoder decoder;
    std::vector<std::shared_ptr<vrdx::Content>> results;
    std::istringstream stream(std::string(bytes.begin(), bytes.end()));
    mWarnings.clear();
    decoder.decode(results, stream, nullptr, BUFFER_KEY, dynamic_cast<const vrdx::ResolveMap*>(map), mWarnings);
    EXPECT_GE(1u, results.size());
    return results.empty() ? nullptr : std::dynamic_pointer_cast<vrdx::Geometry>(results.at(0));
  }

  std::wstring mWarnings;
};

// Per face, the list that \p count and \p indices give (vertices, holes).
template <typename Count, typename Indices> Faces perFace(const vrdx::Mesh& mesh, Count count, Indices indices) {
  Faces lists;
  for (uint32_t f = 0; f < mesh.getFaceCount(); ++f) {
    const uint32_t* first = (mesh.*indices)(f);
    lists.emplace_back(first, first + (mesh.*count)(f));
  }
  return lists;
}

Faces facesOf(const vrdx::Mesh& mesh) {
  return perFace(mesh, &vrdx::Mesh::getFaceVertexCount, &vrdx::Mesh::getFaceVertexIndices);
}

Faces holesOf(const vrdx::Mesh& mesh) {
  return perFace(mesh, &vrdx::Mesh::getFaceHolesCount, &vrdx::Mesh::getFaceHolesIndices);
}

// Points 0..n-1 on a line of heights, enough for any part layout.
std::string pointsOf(int n) {
  std::string out = "\"points\":[";
  for (int i = 0; i < n; ++i)
    out += (i > 0 ? ",[" : "[") + std::to_string(i) + "," + std::to_string(i % 3) + "," + std::to_string(i % 2) + "]";
  return out + "]";
}

// Test the faces of each part type, with f = 0 or after other parts: the
// winding reversed, rings keeping their closing point, inner rings as holes
// of the last outer ring (types 2 and 4), an inner ring before any outer
// ring as a face of its own, and parts that add nothing.
TEST_F(ShapeBufferDecoderTest, PartsBecomeFaces) {
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  const struct {
    const char* name;
    int points;
    const char* parts;
    Faces faces;
    Faces holes;
  } cases[] = {
      {"strip of 5", 5, R"("parts":[0],"desc":[0])", {{1, 0, 2}, {3, 1, 2}, {3, 2, 4}}, {{}, {}, {}}},
      {"fan of 5", 5, R"("parts":[0],"desc":[1])", {{1, 0, 2}, {2, 0, 3}, {3, 0, 4}}, {{}, {}, {}}},
      {"triangles of 7", 7, R"("parts":[0],"desc":[6])", {{1, 0, 2}, {4, 3, 5}}, {{}, {}}},
      {"closed ring of 5", 5, R"("parts":[0],"desc":[2])", {{1, 0, 4, 3, 2}}, {{}}},
      {"strip after a triangle", 8, R"("parts":[0,3],"desc":[6,0])", {{1, 0, 2}, {4, 3, 5}, {6, 4, 5}, {6, 5, 7}},
       {{}, {}, {}, {}}},
      {"outer ring and two inner rings", 12, R"("parts":[0,4,8],"desc":[2,3,3])",
       {{1, 0, 3, 2}, {5, 4, 7, 6}, {9, 8, 11, 10}}, {{1, 2}, {}, {}}},
      {"type 4 as an outer ring", 8, R"("parts":[0,4],"desc":[4,3])", {{1, 0, 3, 2}, {5, 4, 7, 6}}, {{1}, {}}},
      {"holes go to the latest outer ring", 12, R"("parts":[0,4,8],"desc":[2,2,3])",
       {{1, 0, 3, 2}, {5, 4, 7, 6}, {9, 8, 11, 10}}, {{}, {2}, {}}},
      {"inner ring before any outer ring", 8, R"("parts":[0,4],"desc":[3,2])", {{1, 0, 3, 2}, {5, 4, 7, 6}},
       {{}, {}}},
      {"types 7 to 15 and parts under three points", 11, R"("parts":[0,3,6,8],"desc":[7,15,2,6])", {{9, 8, 10}},
       {{}}},
      {"type 5 before triangles", 7, R"("parts":[0,4],"desc":[5,6])", {{5, 4, 6}}, {{}}},
  };
  std::vector<std::string> documents;
  for (const auto& c : cases)
    documents.push_back(pointsOf(c.points) + "," + c.parts);
  const auto buffers = fieldRecords(documents);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    mLog.clear();
    const auto geometry = decode(buffers[i]);
    ASSERT_EQ(1u, geometry->getMeshes().size());
    const vrdx::Mesh& mesh = *geometry->getMeshes()[0];
    EXPECT_EQ(L"mesh_from_multipatch", mesh.getName());
    EXPECT_EQ(cases[i].faces, facesOf(mesh));
    EXPECT_EQ(cases[i].holes, holesOf(mesh));
    const std::vector<std::wstring> expected =
        i + 1 == std::size(cases)
            ? std::vector<std::wstring>{L"MultiPatchDecoder ignored a unsupported multipatch part type (5)."}
            : std::vector<std::wstring>{};
    EXPECT_EQ(expected, records(vrd::LOG_WARNING));
    // Without blocks: one default material, used by every face.
    ASSERT_EQ(1u, mesh.getMaterials().size());
    EXPECT_EQ(std::vector<uint32_t>(mesh.getFaceCount(), 0u), mesh.getFaceMaterialIndices());
  }
}

// Test the coordinate frames and the per-point arrays: a record point (x, y)
// at height z is the vertex (x, z, -y), normals turn the same way only when
// there is one per point, texture coordinate of point v in a part starting
// at f is s + (v - f), and a descriptor's high half picks the material.
TEST_F(ShapeBufferDecoderTest, PointsNormalsUVsAndMaterials) {
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  const std::string points = R"("points":[[1,2,3],[4,5,6],[7,8,9],[0,0,1],[1,0,1],[1,1,1]])";
  const std::string blocks = R"("blocks":[[{"color":[255,0,0]}],[{"color":[0,0,255]}]])";
  const auto buffers = fieldRecords({
      points + R"(,"parts":[0,3],"desc":[6,65542],"normals":[1,2,3,4,5,6,7,8,9,0,0,1,0,1,0,1,0,0],)"
               R"("uvs":[0,0,0.5,0,0.5,0.5,9,9,0.1,0.2,0.3,0.4,0.5,0.6],"texParts":[0,4],)" +
          blocks,
      points + R"(,"parts":[0,3],"desc":[6,6],"normals":[1,2,3])",
  });

  const auto geometry = decode(buffers[0]);
  ASSERT_EQ(1u, geometry->getMeshes().size());
  const vrdx::Mesh& mesh = *geometry->getMeshes()[0];
  EXPECT_EQ((std::vector<double>{1, 3, -2, 4, 6, -5, 7, 9, -8, 0, 1, 0, 1, 1, 0, 1, 1, -1}), mesh.getVertexCoords());
  EXPECT_EQ((std::vector<double>{1, 3, -2, 4, 6, -5, 7, 9, -8, 0, 1, 0, 0, 0, -1, 1, 0, 0}),
            mesh.getVertexNormalsCoords());
  ASSERT_EQ(2u, mesh.getFaceCount());
  for (uint32_t f = 0; f < 2; ++f) {
    const uint32_t* v = mesh.getFaceVertexIndices(f);
    const uint32_t* n = mesh.getFaceVertexNormalIndices(f);
    EXPECT_EQ(std::vector<uint32_t>(v, v + 3), std::vector<uint32_t>(n, n + 3));
  }
  // The second part's coordinates start at 4: point 3 uses 4, point 4 uses 5.
  const uint32_t* uv0 = mesh.getFaceUVIndices(0, 0);
  const uint32_t* uv1 = mesh.getFaceUVIndices(1, 0);
  EXPECT_EQ((std::vector<uint32_t>{1, 0, 2}), std::vector<uint32_t>(uv0, uv0 + 3));
  EXPECT_EQ((std::vector<uint32_t>{5, 4, 6}), std::vector<uint32_t>(uv1, uv1 + 3));
  EXPECT_EQ(14u, mesh.getUVCoords(0).size());
  EXPECT_FLOAT_EQ(0.3, mesh.getUVCoords(0)[10]);
  EXPECT_EQ((std::vector<uint32_t>{0, 1}), mesh.getFaceMaterialIndices());
  ASSERT_EQ(2u, mesh.getMaterials().size());
  EXPECT_EQ((std::vector<double>{0, 0, 1}), mesh.getMaterials()[1]->getFloatArray(L"diffuseColor"));

  // One normal for three points: none at all.
  const auto without = decode(buffers[1]);
  EXPECT_TRUE(without->getMeshes().at(0)->getVertexNormalsCoords().empty());
  EXPECT_EQ(0u, without->getMeshes()[0]->getFaceVertexNormalCount(0));
}

// Test records the decoder does not turn into a mesh: another shape type, no
// bytes at all, and a plain MultiPatch without heights; each leaves one
// warning line and no content, which the data backend reports with status 49
// and the warnings as its text.
TEST_F(ShapeBufferDecoderTest, UnsupportedRecordsGiveEmptyGeometry) {
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  const auto buffers = fieldRecords({
      R"("shapeType":19,"points":[[0,0,0],[1,0,0],[1,1,0]],"parts":[0],"desc":[0])",
      R"("shapeType":32,"noZ":true,"points":[[0,0,0],[1,0,0],[1,1,0]],"parts":[0],"desc":[6])",
  });
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const wchar_t* warning;
  } cases[] = {
      {"polygon record", buffers[0], L"ignoring unsupported shape buffer geometry type\n"},
      {"no bytes", {}, L"ignoring unsupported shape buffer geometry type\n"},
      {"no heights", buffers[1], L"MultiPatchDecoder: ignoring shape buffer without heights\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(nullptr, decode(c.bytes));
    EXPECT_EQ(c.warning, mWarnings);
  }
  const auto memory = vrdx::URIUtils::createMemoryURI(buffers[0].data(), buffers[0].size(), L".shapebuffer");
  std::wstring warnings;
  try {
    vrdx::DataBackend::resolveGeometry(nullptr, memory->wstring(), nullptr, &warnings);
    ADD_FAILURE() << "no error";
  } catch (const vrdx::StatusException& e) {
    EXPECT_EQ(vrd::STATUS_NO_GEOMETRY, e.getStatus());
    EXPECT_NE(std::string::npos, std::string(e.what()).find("ignoring unsupported shape buffer geometry type"));
  }
}

// Raw RGB pixels of one colour in memory, as a resolve-map value.
std::wstring rawPixelsURI(const std::vector<uint8_t>& pixels, int width, int height) {
  const auto uri = vrdx::URIUtils::createMemoryURI(pixels.data(), pixels.size(), L".raw");
  return vrdx::URIUtils::addQuery(uri, {{vrdx::URI::QUERY_TEXTURE_FORMAT, L"3"},
                                        {vrdx::URI::QUERY_TEXTURE_HEIGHT, std::to_wstring(height)},
                                        {vrdx::URI::QUERY_TEXTURE_WIDTH, std::to_wstring(width)}})
      ->wstring();
}

// Test the materials: block values through their properties, texture names
// counted across blocks (blocks 0 and 2 give img0 and img1 under the
// buffer's key), a shared texture taking block 0's texture and key, and a
// texture that does not resolve leaving a warning and the other values.
TEST_F(ShapeBufferDecoderTest, MaterialBlocks) {
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  const std::string tex = R"({"texture":{"bpp":3,"width":1,"height":1,"tc":1,"data":"000000"}})";
  const auto buffers = fieldRecords({
      R"("points":[[0,0,0],[1,0,0],[1,1,0]],"parts":[0,0,0,0],"desc":[6,65542,131078,196614],"blocks":[)"
      R"([{"color":[255,128,0]},{"transparency":25},{"shininess":50},{"cull":true},)" +
          tex + R"(],[{"shared":0},{"color":[0,255,0]}],[)" + tex + R"(,{"transparency":10}],[)" + tex +
          R"(,{"shininess":100}]])",
  });
  static const std::vector<uint8_t> red = {255, 0, 0}, blue = {0, 0, 255};
  const vrdx::VRDUtils::ObjectPtr<vrd::ResolveMapBuilder> builder(vrd::ResolveMapBuilder::create());
  ASSERT_EQ(vrd::STATUS_OK, builder->addEntry(L"assets/b.shapebuffer/img0", rawPixelsURI(red, 1, 1).c_str(), true));
  ASSERT_EQ(vrd::STATUS_OK, builder->addEntry(L"assets/b.shapebuffer/img1", rawPixelsURI(blue, 1, 1).c_str(), true));
  // img2 is missing from the map.
  const vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap> map(builder->createResolveMap());

  const auto geometry = decode(buffers[0], map.get());
  ASSERT_EQ(1u, geometry->getMeshes().size());
  const auto& materials = geometry->getMeshes()[0]->getMaterials();
  ASSERT_EQ(4u, materials.size());
  const vrdx::Material& first = *materials[0];
  EXPECT_EQ(L"material_from_multipatch", first.getString(L"name"));
  const std::vector<double> colour = first.getFloatArray(L"diffuseColor");
  ASSERT_EQ(3u, colour.size());
  EXPECT_DOUBLE_EQ(1.0, colour[0]);
  EXPECT_DOUBLE_EQ(128 / 255.0, colour[1]);
  EXPECT_DOUBLE_EQ(0.0, colour[2]);
  EXPECT_DOUBLE_EQ(0.75, first.getFloat(L"opacity"));
  EXPECT_DOUBLE_EQ(64.0, first.getFloat(L"shininess"));
  EXPECT_EQ(0, first.getBool(L"doubleSided"));

  const auto textureOf = [](const vrdx::Material& m) { return m.getTextureArray(L"diffuseMap").at(0); };
  const auto keyOf = [](const vrdx::Material& m) { return m.getStringArray(L"diffuseMap").at(0); };
  ASSERT_NE(nullptr, textureOf(first));
  EXPECT_EQ(L"assets/b.shapebuffer/img0", keyOf(first));
  EXPECT_EQ((std::vector<uint8_t>{255, 0, 0}),
            std::vector<uint8_t>(textureOf(first)->getBuffer(), textureOf(first)->getBuffer() + 3));
  // Block 1 shares block 0's texture under block 0's key.
  EXPECT_EQ(L"assets/b.shapebuffer/img0", keyOf(*materials[1]));
  EXPECT_EQ((std::vector<uint8_t>{255, 0, 0}),
            std::vector<uint8_t>(textureOf(*materials[1])->getBuffer(), textureOf(*materials[1])->getBuffer() + 3));
  EXPECT_EQ((std::vector<double>{0, 1, 0}), materials[1]->getFloatArray(L"diffuseColor"));
  ASSERT_NE(nullptr, textureOf(*materials[2]));
  EXPECT_EQ(L"assets/b.shapebuffer/img1", keyOf(*materials[2]));
  EXPECT_EQ(0xFF, textureOf(*materials[2])->getBuffer()[2]);
  EXPECT_DOUBLE_EQ(0.9, materials[2]->getFloat(L"opacity"));
  // The unresolvable one: no texture of its own, its other values kept.
  EXPECT_EQ(L"", keyOf(*materials[3]));
  EXPECT_DOUBLE_EQ(128.0, materials[3]->getFloat(L"shininess"));
  const auto warnings = records(vrd::LOG_WARNING);
  ASSERT_EQ(1u, warnings.size());
  EXPECT_EQ(0u, warnings[0].find(L"Skipping unresolveable texture for key assets/b.shapebuffer/img2: "))
      << util::toUTF8FromUTF16(warnings[0]);
}

// Test ranges from the file that leave the record's arrays: a part's points
// or texture coordinates outside [0, count] or running backwards are refused
// by name; a negative shared-texture index shares nothing.
TEST_F(ShapeBufferDecoderTest, PartRangesOutsideTheArraysAreRefused) {
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  const std::string points = pointsOf(6);
  const struct {
    const char* name;
    std::string document;
    const char* error;
  } cases[] = {
      {"start beyond the points", points + R"(,"parts":[0,7],"desc":[6,6])", "MultiPatchDecoder: invalid part 0"},
      {"last start beyond the points", points + R"(,"parts":[7],"desc":[6])", "MultiPatchDecoder: invalid part 0"},
      {"negative start", points + R"(,"parts":[-1,3],"desc":[6,6])", "MultiPatchDecoder: invalid part 0"},
      {"starts running backwards", points + R"(,"parts":[0,4,3],"desc":[6,6,6])", "MultiPatchDecoder: invalid part 1"},
      {"texture start beyond the coordinates", points + R"(,"parts":[0,3],"desc":[6,6],"uvs":[0,0,1,1],)"
                                                         R"("texParts":[0,3])",
       "MultiPatchDecoder: invalid part 0"},
      {"texture starts running backwards", points + R"(,"parts":[0,3],"desc":[6,6],"uvs":[0,0,1,1],)"
                                                     R"("texParts":[2,1])",
       "MultiPatchDecoder: invalid part 0"},
  };
  std::vector<std::string> documents;
  for (const auto& c : cases)
    documents.push_back(c.document);
  documents.push_back(points + R"(,"parts":[0],"desc":[6],"blocks":[[{"shared":-1}]])");
  const auto buffers = fieldRecords(documents);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    try {
      decode(buffers[i]);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(cases[i].error, e.what());
    }
  }
  const auto shared = decode(buffers.back());
  ASSERT_EQ(1u, shared->getMeshes().size());
  EXPECT_EQ(L"", shared->getMeshes()[0]->getMaterials().at(0)->getStringArray(L"diffuseMap").at(0));
}

// Test malformed buffers: every prefix of a small valid buffer with normals,
// texture coordinates and two material blocks, counts of 2^30 and negative
// counts give the record reader's status 11 out of decode, nothing else.
TEST_F(ShapeBufferDecoderTest, MalformedBuffersFailWithStatus11) {
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  const auto buffers = fieldRecords({
      pointsOf(4) + R"(,"parts":[0,3],"desc":[6,65538],"normals":[0,0,1,0,0,1,0,0,1,0,0,1],)"
                    R"("uvs":[0,0,1,0,1,1,0,1],"blocks":[[{"color":[1,2,3]},{"texture":{"bpp":3,"width":1,)"
                    R"("height":1,"tc":1,"data":"010203"}}],[{"shared":0},{"cull":true}]])",
      pointsOf(3) + R"(,"parts":[0],"desc":[6],"numPoints":1073741824)",
      pointsOf(3) + R"(,"parts":[0],"desc":[6],"numPoints":-3)",
  });
  const std::vector<uint8_t>& valid = buffers[0];
  ASSERT_EQ(1u, decode(valid)->getMeshes().size());
  const auto statusOf = [&](const std::vector<uint8_t>& bytes) {
    return vrdtest::thrownStatus([&] { decode(bytes); });
  };
  for (size_t size = 1; size < valid.size(); ++size)
    ASSERT_EQ(11, statusOf(std::vector<uint8_t>(valid.begin(), valid.begin() + static_cast<long>(size))))
        << size << " of " << valid.size() << " bytes";
  EXPECT_EQ(11, statusOf(buffers[1]));
  EXPECT_EQ(11, statusOf(buffers[2]));
  // A negative part count.
  std::vector<uint8_t> negativeParts = valid;
  const int32_t minusOne = -1;
  std::memcpy(negativeParts.data() + 36, &minusOne, 4);
  EXPECT_EQ(11, statusOf(negativeParts));
}

} // namespace
