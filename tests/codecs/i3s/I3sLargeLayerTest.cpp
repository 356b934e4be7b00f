//===- tests/codecs/i3s/I3sLargeLayerTest.cpp - A layer of thousands of features
//
// 5,000 textured lots into one package: the R-tree splits, the node pages
// run past 64 nodes, the structural checker accepts the package, and
// @loaders.gl/i3s decodes every node's geometry to its page's counts.
//
//===----------------------------------------------------------------------===//
#include "I3sGenerateFixture.h"

#include "support/ProgramRunner.h"

#include <cmath>
#include <sstream>

using namespace i3stest;

namespace {

// Test a large layer: every node listed in the pages has its document and buffers, and more than one
// page is written.
TEST_F(I3sEncoderGenerate, ThousandsOfFeatures) {
  // Lots of 302 corners (300 triangles each), textured: 1.5 million triangles in all, enough
  // estimated geometry for the R-tree to split into many leaves.
  std::vector<Footprint> lots;
  constexpr int CORNERS = 302;
  for (int i = 0; i < 5000; ++i) {
    Footprint lot;
    const double cx = 12.0 * (i % 100), cz = 12.0 * (i / 100);
    for (int c = 0; c < CORNERS; ++c) {
      const double angle = -2.0 * M_PI * c / CORNERS;
      const double x = std::cos(angle), z = std::sin(angle);
      lot.vertices.insert(lot.vertices.end(), {cx + 5 * x, 0.0, cz + 5 * z});
      lot.uvs.insert(lot.uvs.end(), {0.5 + 0.5 * x, 0.5 + 0.5 * z});
      lot.indices.push_back(c);
      lot.uvIndices.push_back(c);
    }
    lot.faceCounts = {CORNERS};
    lot.name = L"L" + std::to_wstring(i);
    lot.textures = {L"assets/example.png"};
    lots.push_back(std::move(lot));
  }
  vrdtest::TempFolder folder("vrd-i3s-large-");
  ASSERT_EQ(vrd::STATUS_OK, generateInto(folder, lots, [](auto&) {}));
  const std::filesystem::path package = folder.path() / "base_name.slpk";
  EXPECT_EQ("ok\n", checkLayer(package));
  const std::set<std::string> entries = zipEntries(package);
  EXPECT_EQ(1u, entries.count("nodepages/1.json.gz")) << "one page only";
  size_t documents = 0;
  for (const std::string& name : entries)
    documents += name.find("/3dNodeIndexDocument.json") != std::string::npos ? 1 : 0;
  EXPECT_GT(documents, 65u);

  // The same package unpacked and read by @loaders.gl/i3s: every node's geometry buffer decodes to
  // the vertex and feature counts of its page entry.
  VRD_REQUIRE_PROGRAM(VRD_NODE_PROGRAM, "nodejs; scripts/install-deps.sh");
  const std::filesystem::path module = std::filesystem::path(VRD_I3S_READER_SCRIPT).parent_path() / "node_modules" /
                                       "@loaders.gl" / "i3s";
  if (!std::filesystem::exists(module)) {
    if (vrdtest::isCI())
      FAIL() << "missing npm oracle " << module << " (scripts/install-deps.sh runs npm ci)";
    GTEST_SKIP() << "missing npm oracle " << module << " (scripts/install-deps.sh runs npm ci)";
  }
  const std::filesystem::path unpacked = folder.path() / "unpacked";
  vrdtest::runPython("import gzip, os, sys, zipfile\npackage, target = sys.stdin.read().split('\\n')[:2]\n"
                     "z = zipfile.ZipFile(package)\nfor name in z.namelist():\n"
                     "    data = z.read(name)\n    if name.endswith('.gz'):\n"
                     "        data, name = gzip.decompress(data), name[:-3]\n"
                     "    path = os.path.join(target, name)\n    os.makedirs(os.path.dirname(path), exist_ok=True)\n"
                     "    open(path, 'wb').write(data)\n",
                     package.string() + "\n" + unpacked.string() + "\n");
  const std::string lines = vrdtest::runProgram(VRD_NODE_PROGRAM, {VRD_I3S_READER_SCRIPT, unpacked.string()});
  std::istringstream in(lines);
  uint64_t index = 0, pageVertices = 0, vertices = 0, pageFeatures = 0, features = 0;
  size_t nodes = 0;
  while (in >> index >> pageVertices >> vertices >> pageFeatures >> features) {
    ++nodes;
    EXPECT_EQ(pageVertices, vertices) << "node " << index;
    EXPECT_EQ(pageFeatures, features) << "node " << index;
  }
  EXPECT_GT(nodes, 64u);
}

} // namespace
