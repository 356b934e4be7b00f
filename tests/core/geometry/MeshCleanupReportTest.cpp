//===- tests/core/geometry/MeshCleanupReportTest.cpp - Clean-up texts ------===//
#include "core/geometry/MeshCleanupReport.h"

#include "ConversionTestSupport.h"
#include "core/materials/MaterialObjectSupport.h"
#include "support/TestLocales.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using vrdtest::Coords;

const auto* const gCleanupReportEnvironment =
    ::testing::AddGlobalTestEnvironment(new vrdtest::BuiltinShaderEnvironment);

// A face in the plane y = 0 over the given (x, z) corners, one vertex each.
util::Mesh planarFace(const std::string& name, const std::vector<std::pair<double, double>>& corners) {
  Coords coords;
  util::IndexList face;
  for (const auto& corner : corners) {
    face.push_back(static_cast<uint32_t>(coords.size()));
    coords.emplace_back(corner.first, 0.0, corner.second);
  }
  std::vector<util::MeshFace> faces = {util::MeshFace(face)};
  util::Mesh mesh(name, coords, faces);
  mesh.updateFaceNormals();
  return mesh;
}

util::Mesh square(const std::string& name) {
  return planarFace(name, {{0, 0}, {0, 2}, {2, 2}, {2, 0}});
}

// A pentagon whose last edge is 0.0005 long.
util::Mesh withShortEdge(const std::string& name) {
  return planarFace(name, {{0, 0}, {0, 2}, {2, 2}, {2, 0.0005}, {2, 0}});
}

const std::wstring kUnreferenced = L") unreferenced vertices/vertex normals/texture coordinates, they were removed.";

struct Case {
  const char* what;
  std::function<util::Mesh()> make;
  bool cleanupEdges;
  // The appended texts, each ending in a line feed; the first report is
  // logged behind "mesh cleanup: ", the second as it is.
  std::wstring repairs;
  std::wstring unreferenced;
  uint32_t cornersAfter;
};

std::vector<Case> goldenCases() {
  return {
      {"clean", [] { return square("roof"); }, true, L"", L"", 4},
      {"zero-length edge", [] { return withShortEdge("roof"); }, true,
       L"Geometry 'g (mesh: roof)' contained: 1 0-length edges (removed); ", L"", 4},
      {"zero-length edge, edges not cleaned", [] { return withShortEdge("roof"); }, false, L"", L"", 5},
      {"repeated corner",
       [] {
         util::Mesh mesh = square("roof");
         mesh.mFaces[0].mVertexIndices = {0, 1, 1, 2, 3};
         return mesh;
       },
       true, L"Geometry 'g (mesh: roof)' contained:  some inconsistent faces (split, removed or cleaned); ", L"", 4},
      {"unused vertices",
       [] {
         util::Mesh mesh = square("");
         mesh.mVertexCoords.resize(6);
         return mesh;
       },
       true, L"", L"Geometry 'g' contained (2/0/0" + kUnreferenced, 4},
      {"thousands of unused vertices",
       [] {
         util::Mesh mesh = square("roof");
         mesh.mVertexCoords.resize(4 + 1234);
         return mesh;
       },
       true, L"", L"Geometry 'g' contained (1234/0/0" + kUnreferenced, 4},
      {"unused uvs in sets 0 and 3",
       [] {
         util::Mesh mesh = square("roof");
         const uint32_t uvs[] = {0, 1, 2, 3};
         mesh.mUVSets[0].resize(5);
         mesh.mUVSets[3].resize(6);
         mesh.mFaces[0].mIndexLayers.setLayer(0, uvs, 4);
         mesh.mFaces[0].mIndexLayers.setLayer(3, uvs, 4);
         return mesh;
       },
       true, L"", L"Geometry 'g' contained (0/0/3" + kUnreferenced, 4},
      {"zero-length normal",
       [] {
         util::Mesh mesh = square("");
         mesh.mVertexNormals = {{0, 1, 0}, {0, 1e-30, 0}, {0, 1, 0}};
         mesh.mFaces[0].mNormalIndices = {0, 1, 0, 0};
         return mesh;
       },
       true, L"Geometry 'g' contained: 1 0-length vertex normals (all vertex normals removed).", L"", 4},
  };
}

void expectGoldenTexts() {
  for (const Case& c : goldenCases()) {
    util::Mesh mesh = c.make();
    std::wstring messages;
    vrdtest::RecordingLogHandler handler;
    {
      vrdtest::ScopedLogHandler scope(handler);
      cleanupMesh(L"g", mesh, c.cleanupEdges, &messages);
    }
    std::wstring expected;
    std::vector<std::wstring> records;
    if (!c.repairs.empty()) {
      expected += c.repairs + L"\n";
      records.push_back(L"mesh cleanup: " + c.repairs);
    }
    if (!c.unreferenced.empty()) {
      expected += c.unreferenced + L"\n";
      records.push_back(c.unreferenced);
    }
    EXPECT_EQ(expected, messages) << c.what;
    EXPECT_EQ(records, handler.texts()) << c.what;
    for (const auto& record : handler.records())
      EXPECT_EQ(vrd::LOG_INFO, record.level) << c.what;
    ASSERT_EQ(1u, mesh.mFaces.size()) << c.what;
    EXPECT_EQ(c.cornersAfter, mesh.mFaces[0].getCornerCount()) << c.what;
    EXPECT_EQ(0u, mesh.countZeroLengthNormals(1e-25)) << c.what;
  }
}

// Test the report texts, their log records and the repairs behind them.
TEST(MeshCleanupReport, GoldenTexts) {
  expectGoldenTexts();
}

// Test that counts keep their digits under a global locale that groups
// thousands and uses a decimal comma.
TEST(MeshCleanupReport, GoldenTextsUnderAGroupingLocale) {
  vrdtest::ScopedGlobalLocale locale(vrdtest::makeGroupingLocale());
  expectGoldenTexts();
}

// Test the same under the German locale, which also switches the C
// library's number formatting.
TEST(MeshCleanupReport, GoldenTextsUnderTheGermanLocale) {
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  vrdtest::ScopedGlobalLocale locale(*german);
  expectGoldenTexts();
}

// Test that no messages string is needed: the texts are still logged.
TEST(MeshCleanupReport, LogsWithoutMessages) {
  util::Mesh mesh = withShortEdge("roof");
  vrdtest::RecordingLogHandler handler;
  {
    vrdtest::ScopedLogHandler scope(handler);
    cleanupMesh(L"g", mesh, true, nullptr);
  }
  EXPECT_EQ(
      std::vector<std::wstring>{L"mesh cleanup: Geometry 'g (mesh: roof)' contained: 1 0-length edges (removed); "},
      handler.texts());
}

} // namespace
