//===- tests/core/encodeprep/EncodePreparatorSceneTest.cpp - One scene --===//
//
// A scene of fifty shapes over the spider model's meshes and hand-made
// quads, faces with holes and lines, some cached and some not, under random
// rigid placements, fetched with every merge mode, with and without
// instancing and with a large offset: in world space every run must show
// the same surfaces and lines. One run is also written as OBJ and read by
// assimp.
//
//===----------------------------------------------------------------------===//
#include "core/encodeprep/EncodePreparatorImpl.h"

#include "PreparatorScene.h"
#include "core/materials/MaterialObjectSupport.h"
#include "support/AssimpMeshes.h"
#include "support/MeshFixtures.h"
#include "support/ProgramRunner.h"
#include "support/TestFiles.h"

#include "vrdx/BoundingBox.h"
#include "vrdx/Geometry.h"
#include "vrdx/Material.h"
#include "vrdx/Mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace enctest;
using Triangle = std::array<double, 9>;
using Segment = std::array<double, 6>;

// The pointer exists so that its initializer runs at static-initialization time and registers the
// environment before the tests start. GoogleTest takes ownership of the object, so nothing here
// may delete it.
const auto* const gSceneShader = ::testing::AddGlobalTestEnvironment(new vrdtest::BuiltinShaderEnvironment);

/// What a run put into the world.
struct World {
  // Keyed by material name. Area does not depend on which diagonal splits a polygon, so it can be
  // compared between runs even where the triangles differ. Lines add no entry.
  std::map<std::wstring, double> areaByMaterial;
  /// Triangles of the meshes that were triangles already, each starting at
  /// its smallest corner, sorted.
  std::vector<Triangle> triangles;
  /// Every face, for the OBJ written from it.
  std::vector<Triangle> allTriangles;
  // The smaller end comes first and the list is sorted, so neither a line's direction nor the
  // order of meshes affects a comparison.
  std::vector<Segment> segments;
};

// The matrix is column-major with the translation in elements 12 to 14. The shift is taken off x
// alone because fetchWorld passes its offset on x alone: with m[12] = 1000010, a vertex at x = 2
// and a shift of 1e6, an unrotated result is 12.
Vec3 toWorld(const std::vector<double>& m, const double* v, double shiftBack) {
  return Vec3(m[0] * v[0] + m[4] * v[1] + m[8] * v[2] + m[12] - shiftBack,
              m[1] * v[0] + m[5] * v[1] + m[9] * v[2] + m[13], m[2] * v[0] + m[6] * v[1] + m[10] * v[2] + m[14]);
}

// Rotates the corners without reordering them, so the same triangle started at another corner
// compares equal while a flipped winding still differs. Given B, C, A with A smallest, first is 2
// and the result is A, B, C.
Triangle canonical(const Vec3 (&c)[3]) {
  size_t first = 0;
  for (size_t i = 1; i < 3; ++i)
    if (std::tie(c[i].x, c[i].y, c[i].z) < std::tie(c[first].x, c[first].y, c[first].z))
      first = i;
  Triangle t;
  for (size_t k = 0; k < 3; ++k)
    for (size_t a = 0; a < 3; ++a)
      t[3 * k + a] = c[(first + k) % 3][a];
  return t;
}

World collectWorld(const std::vector<Finalized>& results, double shiftBack,
                   const std::set<std::wstring>& trianglesAlready) {
  World world;
  for (const Finalized& result : results) {
    const std::vector<double>& m = result.getTransformation();
    // A result's materials form one flat list over its meshes, but a face's material index counts
    // within its own mesh. If the first mesh has two materials, index 0 in the second mesh is
    // entry 2 of the list.
    size_t materialBase = 0;
    for (const auto& mesh : result.getGeometry()->getMeshes()) {
      const std::vector<double>& coords = mesh->getVertexCoords();
      for (uint32_t f = 0; f < mesh->getFaceCount(); ++f) {
        const uint32_t n = mesh->getFaceVertexCount(f);
        const uint32_t* corners = mesh->getFaceVertexIndices(f);
        const std::wstring material = result.getMaterials().at(materialBase + mesh->getFaceMaterialIndex(f))->name();
        // A face of two corners is a line. It must leave the loop here, since the area code below
        // reads a third corner.
        if (n == 2) {
          Vec3 a = toWorld(m, &coords[3 * corners[0]], shiftBack), b = toWorld(m, &coords[3 * corners[1]], shiftBack);
          if (std::tie(b.x, b.y, b.z) < std::tie(a.x, a.y, a.z))
            std::swap(a, b);
          world.segments.push_back({a.x, a.y, a.z, b.x, b.y, b.z});
          continue;
        }
        // Records the failure without ending the test, so one run reports all the faces that were
        // not triangulated.
        if (n != 3) {
          ADD_FAILURE() << "a face of " << n << " corners was not triangulated";
          continue;
        }
        const Vec3 c[3] = {toWorld(m, &coords[3 * corners[0]], shiftBack),
                           toWorld(m, &coords[3 * corners[1]], shiftBack),
                           toWorld(m, &coords[3 * corners[2]], shiftBack)};
        // Half the length of the cross product of two edges is the triangle's area, whatever its
        // orientation in space.
        const Vec3 u = c[1] - c[0], v = c[2] - c[0];
        const double cx = u.y * v.z - u.z * v.y, cy = u.z * v.x - u.x * v.z, cz = u.x * v.y - u.y * v.x;
        world.areaByMaterial[material] += 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
        world.allTriangles.push_back(canonical(c));
        if (trianglesAlready.count(material) != 0)
          world.triangles.push_back(canonical(c));
      }
      materialBase += mesh->getMaterials().size();
    }
  }
  // Merge modes and instancing change the order in which meshes arrive. The comparison goes index
  // by index, so both lists have to be sorted first.
  std::sort(world.triangles.begin(), world.triangles.end());
  std::sort(world.segments.begin(), world.segments.end());
  return world;
}

// Both lists must be sorted the same way. The negated "<=" also counts a NaN as a mismatch, which
// a plain ">" would let through. Only the first three mismatches are printed, and a size mismatch
// returns from this helper without stopping the calling test.
template <size_t N>
void expectSameLists(const std::vector<std::array<double, N>>& expected,
                     const std::vector<std::array<double, N>>& actual, double tolerance, const std::string& what) {
  ASSERT_EQ(expected.size(), actual.size()) << what;
  size_t mismatches = 0;
  for (size_t i = 0; i < expected.size(); ++i)
    for (size_t k = 0; k < N; ++k)
      if (!(std::fabs(expected[i][k] - actual[i][k]) <= tolerance) && mismatches++ < 3)
        ADD_FAILURE() << what << " item " << i << " value " << k << ": " << expected[i][k] << " vs " << actual[i][k];
}

/// A square ring: an outer quad with a quad hole.
util::Mesh holedSquare(double size, const util::Material& material) {
  // The hole is inset by a quarter of the size and wound opposite to the outer ring. For size 8 it
  // runs from 2 to 6, leaving an area of 64 - 16 = 48.
  const double s = size, h = size / 4;
  util::Mesh mesh = vrdtest::meshOf(
      {{0, 0, 0}, {0, 0, s}, {s, 0, s}, {s, 0, 0}, {h, 0, h}, {s - h, 0, h}, {s - h, 0, s - h}, {h, 0, s - h}},
      {{0, 1, 2, 3}, {4, 5, 6, 7}}, {0, 1, util::kNoIndex});
  mesh.mName = "holed";
  mesh.setMaterial(material);
  return mesh;
}

// std::to_chars without a precision writes the shortest text that reads back as the same double,
// and it ignores the locale. The OBJ therefore loses no digits, and 64 characters are ample.
std::string number(double value) {
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof(buffer), value).ptr;
  return std::string(buffer, end);
}

// Test that twelve fetches of one scene (three merge modes, instancing on and
// off, offset 0 and 1e6 moved back) put the same surfaces and lines into the
// world: per-material areas, the model's own triangles and the line segments
// agree; the BY_MATERIAL run written as OBJ has, for assimp, as many faces as
// it wrote and the preparator's bounding box.
TEST(EncodePreparatorScene, EveryMergeModePutsTheSameWorld) {
  std::string spiderPath;
  VRD_REQUIRE_ASSIMP_MODEL(spiderPath, "OBJ/spider.obj");
  std::vector<util::Mesh> spider;
  for (const auto& mesh : vrdtest::loadMeshesWithAssimp(spiderPath))
    spider.push_back(*mesh);
  ASSERT_FALSE(spider.empty());
  std::set<std::wstring> spiderMaterials;
  std::vector<util::Mesh> legs, head;
  // Meshes whose name starts with "Bein" go to legs and the others to head; rfind with position 0
  // is a prefix test. The collected material names later tell collectWorld which triangles to
  // compare one by one.
  for (const util::Mesh& mesh : spider) {
    spiderMaterials.insert(mesh.mMaterial.getStringItem(
        util::Material::getKeyIds(mesh.mMaterial.getValues())[util::Material::KEY_NAME], 0));
    (mesh.mName.rfind("Bein", 0) == 0 ? legs : head).push_back(mesh);
  }
  ASSERT_EQ(spiderMaterials.size(), 4u);

  const util::Material quadMaterial = enctest::namedMaterial(L"quads", 0.3);
  const util::Material holeMaterial = enctest::namedMaterial(L"holes", 0.6);
  const util::Material lineMaterial = enctest::namedMaterial(L"lines", 0.9);
  // Two quads at a right angle sharing the edge between vertices 0 and 3, with a total area of 4 *
  // 3 + 3 * 2 = 18. Either quad may be split along either diagonal, so this material is compared
  // by area.
  util::Mesh quads =
      vrdtest::meshOf({{0, 0, 0}, {0, 0, 4}, {3, 0, 4}, {3, 0, 0}, {3, 2, 0}, {0, 2, 0}}, {{0, 1, 2, 3}, {0, 3, 4, 5}});
  quads.setMaterial(quadMaterial);
  const util::Mesh lines(
      "wires", {{0, 0, 0}, {5, 0, 0}, {5, 3, 1}, {0, 6, 2}},
      {util::MeshFace(0, 1, Vec3(0, 1, 0)), util::MeshFace(1, 2, Vec3(0, 1, 0)), util::MeshFace(2, 3, Vec3(0, 1, 0))},
      {}, lineMaterial);

  Scene scenes[2] = {Scene(L"first", 0), Scene(L"second", 1)};
  // Moving and turning the second initial shape's origin makes its shapes depend on the origin as
  // well as on their own placement.
  scenes[1].context->mOriginPosition[0] = 5000.0;
  scenes[1].context->mOriginPosition[2] = -3000.0;
  scenes[1].context->mOriginOrientation[1] = 30.0;
  struct Asset {
    GeometryAssetProxyRef proxy;
    bool cached;
  };
  // Mixing cached and uncached assets makes an instancing run return both instances with their own
  // transformation and merged meshes in the same fetch.
  const std::vector<Asset> assets = {{enctest::proxyOf(spider, "spider"), true},
                                     {enctest::proxyOf(legs, "legs"), true},
                                     {enctest::proxyOf(head, "head"), false},
                                     {enctest::proxyOf({quads}, "quads"), true},
                                     {enctest::proxyOf({holedSquare(8, holeMaterial)}, "holed"), false},
                                     {enctest::proxyOf({lines}, "lines"), true}};
  const auto cache = enctest::makeCache();
  for (Scene& scene : scenes)
    for (size_t a = 0; a < assets.size(); ++a) {
      const auto uri = scene.registerGeometry(assets[a].proxy, L"file:/scene/asset" + std::to_wstring(a) + L".obj");
      if (assets[a].cached)
        enctest::markCached(*cache, *uri);
    }

  // Fifty placements on distinct cells of a 400-unit grid (the model spans
  // under 200), a few past the translation split.
  std::mt19937_64 random(5150);
  // The seed is fixed, but the standard leaves the algorithms of this distribution and of
  // std::shuffle open, so another standard library may give another layout. The runs still agree
  // because they share one list of placements.
  std::uniform_real_distribution<double> angle(-180.0, 180.0);
  std::vector<int> cells(80);
  for (size_t i = 0; i < cells.size(); ++i)
    cells[i] = static_cast<int>(i);
  std::shuffle(cells.begin(), cells.end(), random);
  struct Placed {
    size_t scene;
    const Shape* shape;
  };
  std::vector<Placed> placed;
  for (size_t i = 0; i < 50; ++i) {
    const size_t s = i % 2;
    const size_t a = random() % assets.size();
    // The cell's last digit gives the column and the rest the row: cell 37 lies at x = 2800, z =
    // 1200. Every seventh shape, eight of the fifty, is moved a further 12000 along x.
    const Vec3 pivot(400.0 * (cells[i] % 10) + (i % 7 == 0 ? 12000.0 : 0.0), 50.0 * (i % 3), 400.0 * (cells[i] / 10));
    placed.push_back({s, scenes[s].addShape(assets[a].proxy, pivot, {angle(random), angle(random), angle(random)})});
  }

  // Each call builds a new preparator, so no prepared prototype or material name carries over
  // between runs. Triangulation must stay on because collectWorld accepts only faces of two or
  // three corners. The bounding box is taken before the fetch and knows nothing of the offset,
  // which goes in with the flags, so it suits a run with offset 0.
  const auto fetchWorld = [&](vrdx::MeshMerging::Action merging, bool instancing, double offset, vrdx::BoundingBox* box,
                              std::vector<Finalized>* out) {
    Preparator p;
    for (const Placed& shape : placed)
      p.preparator->add(cache.get(), scenes[shape.scene].view(shape.shape), nullptr, nullptr);
    if (box != nullptr)
      p.preparator->getBoundingBox(*box);
    Flags flags;
    flags.meshMerging(merging).instancing(instancing).triangulate(true).offset(offset, 0.0, 0.0);
    const std::vector<Finalized> results = p.fetch(flags);
    if (out != nullptr)
      *out = results;
    return collectWorld(results, offset, spiderMaterials);
  };

  vrdx::BoundingBox box;
  std::vector<Finalized> byMaterial;
  const World reference = fetchWorld(vrdx::MeshMerging::BY_MATERIAL, false, 0.0, &box, &byMaterial);
  // Four spider materials plus "quads" and "holes"; "lines" has no area. This also proves that the
  // random choice of assets placed all of these materials at least once.
  ASSERT_EQ(reference.areaByMaterial.size(), 6u);
  EXPECT_FALSE(reference.segments.empty());
  for (const auto merging : {vrdx::MeshMerging::NONE, vrdx::MeshMerging::BY_MATERIAL, vrdx::MeshMerging::ALL})
    for (const bool instancing : {false, true})
      for (const double offset : {0.0, 1e6}) {
        const std::string what = "merging " + std::to_string(merging) + " instancing " + std::to_string(instancing) +
                                 " offset " + number(offset);
        const World world = fetchWorld(merging, instancing, offset, nullptr, nullptr);
        // Adding 1e6 and taking it off again rounds the coordinates, as doubles near 1e6 are about
        // 1.2e-10 apart, so the shifted runs get wider limits.
        const double relative = offset == 0.0 ? 1e-9 : 1e-6;
        // Equal sizes rule out extra materials in this run. A name that is missing makes at()
        // throw, which fails the test.
        ASSERT_EQ(world.areaByMaterial.size(), reference.areaByMaterial.size()) << what;
        for (const auto& entry : reference.areaByMaterial)
          EXPECT_NEAR(world.areaByMaterial.at(entry.first), entry.second, relative * entry.second) << what;
        const double tolerance = offset == 0.0 ? 1e-7 : 1e-4;
        expectSameLists(reference.triangles, world.triangles, tolerance, what + " triangles");
        expectSameLists(reference.segments, world.segments, tolerance, what + " segments");
      }

  // The independent reader sees the faces written and the box added.
  VRD_REQUIRE_PROGRAM("/usr/bin/assimp", "assimp-utils");
  vrdtest::TempFolder folder("vrd-encodeprep-");
  const auto path = folder.path() / "scene.obj";
  {
    std::ofstream obj(path);
    // OBJ indices start at 1 and run through the whole file. Vertices are not shared, so the
    // triangles read "f 1 2 3", "f 4 5 6", and after two of them the first segment is "l 7 8".
    size_t vertex = 1;
    for (const Triangle& t : reference.allTriangles) {
      for (size_t k = 0; k < 3; ++k)
        obj << "v " << number(t[3 * k]) << ' ' << number(t[3 * k + 1]) << ' ' << number(t[3 * k + 2]) << '\n';
      obj << "f " << vertex << ' ' << vertex + 1 << ' ' << vertex + 2 << '\n';
      vertex += 3;
    }
    for (const Segment& s : reference.segments) {
      obj << "v " << number(s[0]) << ' ' << number(s[1]) << ' ' << number(s[2]) << '\n';
      obj << "v " << number(s[3]) << ' ' << number(s[4]) << ' ' << number(s[5]) << '\n';
      obj << "l " << vertex << ' ' << vertex + 1 << '\n';
      vertex += 2;
    }
  }
  const std::string info = vrdtest::runProgram("/usr/bin/assimp", {"info", path.string()});
  // Returns the rest of the line after the label's first occurrence, or an empty string if the
  // label is absent. In that case std::stoull below throws and the corner check finds no values,
  // so changed output cannot pass unnoticed.
  const auto valueAfter = [&info](const std::string& label) {
    const size_t at = info.find(label);
    return at == std::string::npos ? std::string()
                                   : info.substr(at + label.size(), info.find('\n', at) - at - label.size());
  };
  // Segments are added because assimp imports an OBJ line as a face with two indices.
  EXPECT_EQ(std::stoull(valueAfter("Faces:")), reference.allTriangles.size() + reference.segments.size()) << info;
  for (const auto& corner : {std::make_pair(std::string("Minimum point"), box.getMin()),
                             std::make_pair(std::string("Maximum point"), box.getMax())}) {
    std::string text = valueAfter(corner.first);
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '(' || c == ')'; }), text.end());
    std::vector<double> values;
    for (size_t at = 0; at < text.size();) {
      // std::from_chars does not skip leading spaces, so they are passed over here.
      while (at < text.size() && text[at] == ' ')
        ++at;
      if (at >= text.size())
        break;
      double value = 0.0;
      const auto parsed = std::from_chars(text.data() + at, text.data() + text.size(), value);
      values.push_back(value);
      // When nothing can be parsed, ptr stays where it was, and the extra step of 1 keeps the loop
      // from running forever. The failed attempt has still pushed a 0, so stray text shows up as a
      // wrong count below.
      at = static_cast<size_t>(parsed.ptr - text.data()) + (parsed.ec == std::errc() ? 0 : 1);
    }
    ASSERT_EQ(values.size(), 3u) << corner.first << ": " << text;
    // The limit grows with the coordinate but never drops below 1e-5: at 15000 it is 0.15, at 0.2
    // it is 1e-5.
    for (size_t a = 0; a < 3; ++a)
      EXPECT_NEAR(values[a], corner.second[a], 1e-5 * std::max(1.0, std::fabs(corner.second[a]))) << corner.first;
  }
}

} // namespace
