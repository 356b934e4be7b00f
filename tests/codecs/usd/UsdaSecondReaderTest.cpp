//===- tests/codecs/usd/UsdaSecondReaderTest.cpp - Our reader against three.js ===//
//
// three.js reads the mesh-bearing files with Y up and metres, without
// arcs to other files; there the layer's own values are the composed ones.
//
//===----------------------------------------------------------------------===//
#include "TempDir.h"

#include "codecs/usd/usdio/CrateReader.h"
#include "codecs/usd/usdio/CrateWriter.h"
#include "codecs/usd/usdio/PrimRange.h"
#include "codecs/usd/usdio/Stage.h"
#include "codecs/usd/usdio/UsdaReader.h"

#include "support/ProgramRunner.h"
#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// As the script prints a number: seven significant digits, then the
// shortest text of that value.
std::string sevenDigits(float value) {
  char rounded[32];
  std::snprintf(rounded, sizeof(rounded), "%.7g", static_cast<double>(value));
  const double v = std::strtod(rounded, nullptr);
  char text[32];
  const auto result = std::to_chars(text, text + sizeof(text), v == 0 ? 0.0 : v);
  return std::string(text, result.ptr);
}

// As the script prints a mesh: name, triangles (from the face vertex
// counts), the distinct positions; empty values count nothing.
std::string meshLine(const std::string& name, const usdio::Value& counts, const usdio::Value& points) {
  size_t triangles = 0;
  std::set<std::string> positions;
  if (!counts.isEmpty())
    for (int64_t count : std::get<std::vector<int64_t>>(counts.storage()))
      triangles += count >= 3 ? static_cast<size_t>(count - 2) : 0;
  if (!points.isEmpty()) {
    const auto& p = std::get<std::vector<float>>(points.storage());
    for (size_t i = 0; i + 2 < p.size(); i += 3)
      positions.insert(sevenDigits(p[i]) + "," + sevenDigits(p[i + 1]) + "," + sevenDigits(p[i + 2]));
  }
  std::string line = "mesh " + name + " " + std::to_string(triangles) + " ";
  bool first = true;
  for (const std::string& position : positions) {
    line += (first ? "" : ";") + position;
    first = false;
  }
  return line;
}

void collectMeshes(const usdio::PrimSpec& prim, std::vector<std::string>& lines) {
  if (prim.typeName == "Mesh") {
    usdio::Value counts, points;
    for (const usdio::PropertySpec& property : prim.properties)
      if (const auto* a = std::get_if<usdio::AttributeSpec>(&property)) {
        if (a->name == "faceVertexCounts")
          counts = a->defaultValue;
        else if (a->name == "points")
          points = a->defaultValue;
      }
    lines.push_back(meshLine(prim.name, counts, points));
  }
  for (const usdio::PrimSpec& child : prim.children)
    collectMeshes(child, lines);
}

// The same lines from the composed stage: every mesh the traversal reaches,
// its values read at the default time.
std::vector<std::string> composedMeshes(const std::string& file) {
  std::unique_ptr<usdio::Stage> stage = usdio::Stage::open(file);
  std::vector<std::string> lines;
  for (const usdio::StagePrim& prim :
       usdio::PrimRange(stage->getPseudoRoot(), usdio::PrimPredicate::withInstanceProxies())) {
    if (!prim.isA("Mesh"))
      continue;
    usdio::Value counts, points;
    prim.getAttribute("faceVertexCounts").get(counts);
    prim.getAttribute("points").get(points);
    lines.push_back(meshLine(prim.getName(), counts, points));
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::string meshLines(const usdio::Layer& layer) {
  std::vector<std::string> lines;
  for (const usdio::PrimSpec& prim : layer.rootPrims)
    collectMeshes(prim, lines);
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& line : lines)
    out += line + "\n";
  return out;
}

bool hasThree(const std::filesystem::path& script) {
  return std::filesystem::exists(script.parent_path() / "node_modules" / "three");
}

} // namespace

// Test that three.js finds the same meshes, triangle counts and point sets in the files as our reader does.
TEST(UsdaSecondReader, MeshesAgreeWithThree) {
  VRD_REQUIRE_PROGRAM(VRD_NODE_PROGRAM, "nodejs; scripts/install-deps.sh");
  const std::filesystem::path script = VRD_USD_MESHES_SCRIPT;
  if (!std::filesystem::exists(script.parent_path() / "node_modules" / "three")) {
    if (vrdtest::isCI())
      FAIL() << "missing npm oracle three (scripts/install-deps.sh runs npm ci)";
    GTEST_SKIP() << "missing npm oracle three";
  }
  for (const char* file : {VRD_USD_GOLDEN_USDA, VRD_USD_READER_DATA "/meshes.usda"}) {
    SCOPED_TRACE(file);
    const usdio::Layer layer = usdio::UsdaReader::readFile(file);
    std::vector<std::string> lines;
    for (const usdio::PrimSpec& prim : layer.rootPrims)
      collectMeshes(prim, lines);
    std::sort(lines.begin(), lines.end());
    std::string ours;
    for (const std::string& line : lines)
      ours += line + "\n";
    EXPECT_FALSE(lines.empty());
    EXPECT_EQ(vrdtest::runProgram(VRD_NODE_PROGRAM, {script.string(), file}), ours);
  }
}

// Test that three.js finds the same meshes, triangle counts and point sets as our composed stages, on the
// conformance files it reads whole (single layers, Y up; it composes no arcs, so the set's other files are left to
// the hand-written dumps).
TEST(UsdaSecondReader, ComposedMeshesAgreeWithThree) {
  VRD_REQUIRE_PROGRAM(VRD_NODE_PROGRAM, "nodejs; scripts/install-deps.sh");
  const std::filesystem::path script = VRD_USD_MESHES_SCRIPT;
  if (!hasThree(script)) {
    if (vrdtest::isCI())
      FAIL() << "missing npm oracle three (scripts/install-deps.sh runs npm ci)";
    GTEST_SKIP() << "missing npm oracle three";
  }
  for (const char* file :
       {VRD_USD_GOLDEN_USDA, VRD_USD_READER_DATA "/meshes.usda", VRD_USD_STAGE_DATA "/instancing/tree.usda"}) {
    SCOPED_TRACE(file);
    std::string ours;
    for (const std::string& line : composedMeshes(file))
      ours += line + "\n";
    EXPECT_FALSE(ours.empty());
    EXPECT_EQ(vrdtest::runProgram(VRD_NODE_PROGRAM, {script.string(), file}), ours);
  }
}

// Test the mesh-bearing files as crates, written by our writer and by make_crate.py (compressed arrays, the
// newest version): three.js finds the same meshes, triangle counts and point sets as our crate reader.
TEST(UsdaSecondReader, CrateMeshesAgreeWithThree) {
  VRD_REQUIRE_PROGRAM(VRD_NODE_PROGRAM, "nodejs; scripts/install-deps.sh");
  VRD_REQUIRE_PYTHON_MODULE("lz4.block", "python3-lz4");
  const std::filesystem::path script = VRD_USD_MESHES_SCRIPT;
  if (!hasThree(script)) {
    if (vrdtest::isCI())
      FAIL() << "missing npm oracle three (scripts/install-deps.sh runs npm ci)";
    GTEST_SKIP() << "missing npm oracle three";
  }
  usdtest::TempDir dir;
  for (const char* file : {VRD_USD_GOLDEN_USDA, VRD_USD_READER_DATA "/meshes.usda", VRD_USD_CRATE_DATA "/grid.usda"}) {
    const std::string ours = dir.file("ours.usdc");
    usdio::CrateWriter::writeFile(usdio::UsdaReader::readFile(file), ours);
    const std::string hand = dir.file("hand.usdc");
    const std::pair<int, std::string> made = usdtest::runOracleScript(VRD_MAKE_CRATE_SCRIPT, {file, hand});
    ASSERT_EQ(0, made.first) << made.second;
    for (const std::string& crate : {ours, hand}) {
      SCOPED_TRACE(std::string(file) + " as " + crate);
      const std::string lines = meshLines(usdio::CrateReader::readFile(crate));
      EXPECT_FALSE(lines.empty());
      EXPECT_EQ(vrdtest::runProgram(VRD_NODE_PROGRAM, {script.string(), crate}), lines);
    }
  }
}
