//===- tests/core/meshes/MeshCheckTest.cpp - Mesh violations and repairs --===//
#include "vrdx/MeshBuilder.h"

#include "MeshTestSupport.h"
#include "core/materials/MaterialObjectSupport.h"
#include "core/meshes/MeshConstruction.h"
#include "support/TestLocales.h"
#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using vrdtest::addSquare;

// Checks how MeshBuilder reacts to bad data when it builds a mesh: by throwing with an exact text,
// or by repairing the data and reporting through a message string. The table test starts each row
// from the valid triangle, damages it and compares the outcome that build() captures. The repair
// tests build twice, since a repair stays in the builder and the second build must report nothing.
// The last test throws random operations at builders. The environment is registered during static
// initialisation, before the tests run, and GoogleTest takes ownership of it.
const auto* const gMeshCheckEnvironment = ::testing::AddGlobalTestEnvironment(new vrdtest::BuiltinShaderEnvironment);

// One valid triangle with normals, one uv set and a material; each row breaks
// one thing.
vrdx::MeshBuilder validTriangle() {
  // The square supplies four vertices, but there are only three normals and three uvs. So 4 is the
  // first illegal vertex index, while 3 is the first illegal normal or uv index. The rows below
  // depend on these counts.
  vrdx::MeshBuilder builder;
  addSquare(builder, 0, 0, 1, 1);
  builder.addNormalCoords({0, 1, 0, 0, 1, 0, 0, 1, 0});
  builder.addUVCoords(0, {0, 0, 1, 0, 1, 1});
  builder.addMaterial(vrdx::MaterialBuilder().createSharedAndReset());
  builder.addFace({0, 1, 2}, {}, 0, {0, 1, 2}, {{0, 1, 2}});
  return builder;
}

// Range stands for std::range_error; None means the build threw nothing.
enum class Kind { Range, InvalidArgument, None };

struct Outcome {
  Kind kind;
  std::string text;
};

// Turns the two expected exception types into values a table row can compare. Any other exception
// passes through and fails the test that called it.
Outcome build(vrdx::MeshBuilder& builder) {
  try {
    builder.createShared();
  } catch (const std::range_error& e) {
    return {Kind::Range, e.what()};
  } catch (const std::invalid_argument& e) {
    return {Kind::InvalidArgument, e.what()};
  }
  return {Kind::None, ""};
}

// Test every check with its exception type and exact text, and that of two
// faults the earlier check reports.
TEST(MeshCheck, Violations) {
  struct Row {
    const char* what;
    std::function<void(vrdx::MeshBuilder&)> breakIt;
    Kind kind;
    const char* text;
  };
  using B = vrdx::MeshBuilder;
  const Row rows[] = {
      {"valid", [](B&) {}, Kind::None, ""},
      {"vertex array", [](B& b) { b.addVertexCoords({1.0}); }, Kind::Range,
       "vertex array length must be multiple of 3"},
      {"normal array",
       [](B& b) {
         // Nine values plus two make eleven, which is no multiple of 3.
         b.addNormalCoords({1.0, 2.0});
       },
       Kind::Range, "vertex normal array length must be multiple of 3"},
      {"uv array", [](B& b) { b.addUVCoords(0, {0.5}); }, Kind::Range, "UV array length must be multiple of 2"},
      {"region array", [](B& b) { b.addTextureRegionCoords(0, {0.5}); }, Kind::Range,
       "Texture region array length must be multiple of 4"},
      {"no corners", [](B& b) { b.addFace(); }, Kind::InvalidArgument,
       "faces with zero vertex indices are not allowed"},
      {"vertex index", [](B& b) { b.addFaceVertexIndex(0, 4); }, Kind::Range,
       "maximum vertex index must not be equal or greater than number of vertices"},
      {"normal count",
       [](B& b) {
         b.setFaceNormalIndices(0, {0, 1});
       },
       Kind::InvalidArgument, "vertex normal index count mismatch!"},
      {"normal index",
       [](B& b) {
         b.setFaceNormalIndices(0, {0, 1, 3});
       },
       Kind::Range, "maximum vertex normal index must not be equal or greater than number of vertex normals"},
      {"uv lists past the sets",
       [](B& b) {
         // The mesh has uv set 0 only, so a list for set 1 gives the face two lists against one
         // set.
         b.setFaceUVIndices(0, 1, {0, 1, 2});
       },
       Kind::Range, "UV index set count must not be greater than UV set count"},
      {"uv count of set 1",
       [](B& b) {
         // Two uvs make the indices 0 and 1 legal, so the only fault left is two uv indices for
         // three corners.
         b.addUVCoords(1, {0, 0, 1, 1});
         b.setFaceUVIndices(0, 1, {0, 1});
       },
       Kind::InvalidArgument, "uv set 1 index count mismatch!"},
      {"uv index",
       [](B& b) {
         b.setFaceUVIndices(0, 0, {0, 1, 3});
       },
       Kind::Range, "maximum UV index must not be equal or greater than number of UVs"},
      {"uvs without region", [](B& b) { vrdx::MeshBuilderAccess::faces(b)[0].mTextureRegionIndices.clear(); },
       Kind::Range, "all uv coordinate sets need uv texture region associated to them"},
      {"regions past the sets", [](B& b) { b.setFaceTextureRegionIndex(0, 3, 0); }, Kind::Range,
       "Texture region index uv set count must not be greater than UV set count"},
      {"region index", [](B& b) { b.setFaceTextureRegionIndex(0, 0, 1); }, Kind::Range,
       "maximum texture region index must not be equal or greater than number of UVs"},
      {"region index of a set without uvs",
       [](B& b) {
         // Creating set 1 gives it its default region 0, so region index 1 is the first illegal
         // one. The face has no uv indices in this set, and its region index is checked all the
         // same.
         b.addUVCoords(1, {0, 0});
         b.setFaceTextureRegionIndex(0, 1, 1);
       },
       Kind::Range, "maximum texture region index must not be equal or greater than number of UVs"},
      {"material index", [](B& b) { b.setFaceMaterialIndex(0, 1); }, Kind::Range,
       "face material index must not be greater or equal material count"},
      {"hole index", [](B& b) { b.addFaceHoleIndex(0, 1); }, Kind::Range,
       "hole index must not be equal or greater than number of faces"},
      {"earlier check wins",
       [](B& b) {
         // The material index is broken first, yet the vertex text is expected: the order of the
         // checks decides, not the order of the calls. The extra corner also leaves four corners
         // against three normals and three uvs, so the vertex index check must precede those count
         // checks too.
         b.setFaceMaterialIndex(0, 9);
         b.addFaceVertexIndex(0, 9);
       },
       Kind::Range, "maximum vertex index must not be equal or greater than number of vertices"},
      {"array check before face check",
       [](B& b) {
         // The face without corners would give an invalid_argument if faces were checked first.
         // The expected range_error shows that array lengths come before them.
         b.addFace();
         b.addNormalCoords({1.0});
       },
       Kind::Range, "vertex normal array length must be multiple of 3"},
  };
  for (const Row& row : rows) {
    // A fresh builder per row keeps the damage of one row out of the next.
    vrdx::MeshBuilder builder = validTriangle();
    row.breakIt(builder);
    const Outcome outcome = build(builder);
    EXPECT_EQ(row.kind, outcome.kind) << row.what;
    // The rows hold the text without its common prefix; the valid row expects no text at all.
    EXPECT_EQ(row.kind == Kind::None ? std::string() : "VRDX mesh violation: " + std::string(row.text), outcome.text)
        << row.what;
  }
}

// Test the material repair: a default material named "PlenwickMaterial", all
// indices 0, one message, kept by the builder so a second build is silent.
TEST(MeshCheck, MissingMaterialIsAdded) {
  vrdx::MeshBuilder builder;
  addSquare(builder, 0, 0, 1, 1);
  // The indices 2 and 7 would be violations in a mesh with one material, so the build passes only
  // because the repair sets them to 0.
  builder.addFace({0, 1, 2}, {}, 2, {}, {});
  builder.addFace({0, 2, 3}, {}, 7, {}, {});
  // Text already in the string must survive, which shows that messages are appended.
  std::wstring messages = L"earlier|";
  const auto mesh = builder.createShared(&messages);
  EXPECT_EQ(L"earlier|VRDX mesh cleanup: mesh has no material, adding default material", messages);
  ASSERT_EQ(1u, mesh->getMaterials().size());
  EXPECT_EQ(L"PlenwickMaterial", mesh->getMaterials()[0]->name());
  EXPECT_EQ((std::vector<uint32_t>{0, 0}), mesh->getFaceMaterialIndices());
  messages.clear();
  EXPECT_EQ(1u, builder.createShared(&messages)->getMaterials().size());
  EXPECT_EQ(L"", messages);
  // The material is in place by now, so this build has nothing to report through the null pointer.
  EXPECT_NO_THROW(builder.createShared(nullptr));

  // Dropping the materials brings the repair back; indices past two real
  // materials are a violation instead.
  builder.setFaceMaterialIndex(0, 2);
  builder.resetMaterials();
  builder.createShared(&messages);
  EXPECT_EQ(L"VRDX mesh cleanup: mesh has no material, adding default material", messages);
  builder.resetMaterials();
  // The default material was removed just before, leaving exactly two. With it still there, index
  // 2 would be legal.
  builder.addMaterials(
      {vrdx::MaterialBuilder().createSharedAndReset(), vrdx::MaterialBuilder().createSharedAndReset()});
  // Set again because the repair has put the index back to 0.
  builder.setFaceMaterialIndex(0, 2);
  Outcome outcome = build(builder);
  EXPECT_EQ("VRDX mesh violation: face material index must not be greater or equal material count", outcome.text);
}

// Test the normal repair: one normal of squared length 0.0003 drops every
// normal, reported once with the same text under foreign locales.
TEST(MeshCheck, ZeroLengthNormalDropsAllNormals) {
  // The length shown is the squared one: 3 * 0.01 * 0.01 = 0.0003. The decimal points must stay
  // points under a locale that writes a comma.
  const std::wstring expected = L"VRDX mesh cleanup: detected zero length vertex normal (0.01, 0.01, 0.01, length "
                                L"(0.0003 must be > 1e-3), dropping vertex normals from mesh.\n";
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  const std::locale locales[] = {std::locale::classic(), vrdtest::makeGroupingLocale(), *german};
  for (const std::locale& locale : locales) {
    vrdtest::ScopedGlobalLocale scoped(locale);
    vrdx::MeshBuilder builder = validTriangle();
    // The triangle already has normals 0 to 2, so these become 3 and 4. Normal 4 is a zero vector
    // as well, yet only normal 3 is reported, because all normals go at the first find.
    builder.addNormalCoords({0.01, 0.01, 0.01, 0, 0, 0});
    builder.addFace({0, 1, 2}, {}, 0, {3, 4, 2}, {});
    std::wstring messages;
    const auto mesh = builder.createShared(&messages);
    EXPECT_EQ(expected, messages) << locale.name();
    EXPECT_TRUE(mesh->getVertexNormalsCoords().empty());
    // Face 0 used only unit normals and loses them too, so both counts are 0.
    EXPECT_EQ((std::vector<uint32_t>{0, 0}), mesh->getFaceVertexNormalCounts());
    EXPECT_EQ(nullptr, mesh->getFaceVertexNormalIndices(0));
    messages.clear();
    builder.createShared(&messages);
    EXPECT_EQ(L"", messages);
  }
}

// Test that seeded random builder operations, valid or not, end in a mesh or
// in one of the builder's own texts, and never touch foreign memory (run
// under the sanitizers).
TEST(MeshCheck, RandomOperations) {
  // The fixed seed lets a failing round be repeated with the same build. Another compiler or
  // standard library may give other operations, as the distribution's algorithm and the order of
  // argument evaluation are not fixed by the standard.
  std::mt19937 random(20261217);
  // Both ends are included: pick(13) gives 0 to 13, matching the fourteen cases. A new case needs
  // a larger bound here to be reached.
  auto pick = [&](uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n)(random); };
  for (int round = 0; round < 300; ++round) {
    vrdx::MeshBuilder builder;
    const int operations = 1 + static_cast<int>(pick(40));
    for (int i = 0; i < operations; ++i) {
      const uint32_t set = pick(12);
      try {
        switch (pick(13)) {
        // Lengths run from 0 to 7, so only 0, 3 and 6 keep the vertex array whole.
        case 0: builder.addVertexCoords(std::vector<double>(pick(7), 0.5)); break;
        // The values are all 0 or all 1, so zero-length normals come up and reach the normal
        // repair.
        case 1: builder.addNormalCoords(std::vector<double>(pick(7), pick(1) * 1.0)); break;
        case 2: builder.addUVCoords(set, std::vector<double>(pick(5), 0.25)); break;
        case 3: builder.addTextureRegionCoords(set, std::vector<double>(pick(9), 0.0)); break;
        case 4:
          builder.addFace({pick(6), pick(6), pick(6)}, {pick(4)}, pick(2), {}, {{pick(3), pick(3), pick(3)}});
          break;
        case 5: builder.addFace(); break;
        // The face index may exceed the faces added so far, which leads to the "illegal face
        // index" text accepted below.
        case 6: builder.addFaceVertexIndex(pick(5), pick(6)); break;
        case 7: builder.addFaceHoleIndex(pick(5), pick(6)); break;
        case 8: builder.addFaceUVIndex(pick(5), set, pick(4)); break;
        case 9: builder.setFaceTextureRegionIndex(pick(5), set, pick(2)); break;
        case 10: builder.resetMaterials(); break;
        case 11: builder.addMaterial(nullptr); break;
        case 12: builder.addFaceNormalIndex(pick(5), pick(3)); break;
        case 13: {
          std::wstring messages;
          // Both ways of building are tried. After a successful reset the round goes on with an
          // empty builder.
          if (pick(1) == 0)
            builder.createShared(&messages);
          else
            builder.createSharedAndReset(&messages);
          break;
        }
        }
      } catch (const std::exception& e) {
        // The catch sits inside the operation loop, so the round continues on the same builder
        // after a throw and also tests the state a failed call leaves behind.
        const std::string text = e.what();
        // Comparing rfind at position 0 with 0 tests for the prefix. A standard library exception
        // with its own text fails here, so an unchecked access that throws is noticed.
        EXPECT_TRUE(text.rfind("VRDX mesh violation: ", 0) == 0 || text == "illegal uvset" ||
                    text == "illegal face index")
            << text;
      }
    }
  }
}

} // namespace
