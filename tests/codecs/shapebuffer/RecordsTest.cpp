//===- tests/codecs/shapebuffer/RecordsTest.cpp - MultiPatch, polygon, polyline and point records ===//
//
// Every record is compared byte for byte with the reference writer
// shape_records.py, and parsed by GDAL's shape-binary reader with its
// extent and, for polygons, its area.
//
//===----------------------------------------------------------------------===//
#include "ShapeBufferFixtures.h"
#include "codecs/common/InitializedRuntimeTest.h"

#include "codecs/common/MultiPatchRecord.h"
#include "codecs/shapebuffer/MultiPatchWriter.h"
#include "codecs/shapebuffer/ShapeRecords.h"

#include "util/StringConversion.h"
#include "vrd/AttributeMap.h"

#include <boost/numeric/conversion/converter_policies.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace {

using namespace sbtest;

class ShapeBufferRecords : public vrdtest::InitializedRuntimeTest {};
using shapebuffer::Bytes;
using shapebuffer::StatisticsList;

// The unit square of the ground plane, y up: a, b, c, d counter-clockwise
// seen from above.
const std::vector<double> SQUARE = {0, 0, 0, 1, 0, 0, 1, 0, -1, 0, 0, -1};
const std::vector<double> UP4 = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0};

MeshSpec twoTriangles() {
  return {SQUARE, {{{0, 1, 2}, {}, {0, 1, 2}}, {{0, 2, 3}, {}, {0, 2, 3}}}, UP4};
}

MeshSpec quad() {
  return {SQUARE, {{{0, 1, 2, 3}, {}, {0, 1, 2, 3}}}, UP4};
}

// A 4 x 4 square at height 2 with a triangular hole.
MeshSpec squareWithHole() {
  return {{0, 2, 0, 4, 2, 0, 4, 2, -4, 0, 2, -4, 1, 2, -1, 1, 2, -2, 2, 2, -2},
          {{{0, 1, 2, 3}, {1}, {0, 0, 0, 0}}, {{4, 5, 6}, {}, {0, 0, 0}}},
          {0, 1, 0}};
}

// A quad after two triangles, with uvs on the quad and on the second
// triangle only.
MeshSpec mixed() {
  MeshSpec mesh{{0, 0, 0, 1, 0, 0, 1, 0, -1, 0, 0, -1, 2, 0, 0, 3, 0, 0, 3, 1, 0, 2, 1, 0},
                {{{4, 5, 6, 7}, {}, {}, {0, 1, 2, 3}}, {{0, 1, 2}, {}, {}, {}}, {{0, 2, 3}, {}, {}, {0, 2, 3}}},
                {},
                {0, 0, 1, 0, 1, 1, 0, 1}};
  return mesh;
}

std::vector<std::shared_ptr<vrdx::Geometry>> geometriesOf(const RecordCase& c) {
  std::vector<std::shared_ptr<vrdx::Geometry>> out;
  for (const auto& meshes : c.geometries)
    out.push_back(makeGeometry(meshes));
  return out;
}

Bytes writeRecord(const RecordCase& c, FixedTextures& textures, StatisticsList* stats = nullptr) {
  const auto geometries = geometriesOf(c);
  Bytes buffer;
  if (c.kind == "multipatch") {
    shapebuffer::MaterialLists lists;
    for (const MaterialSpec& m : c.materials) {
      lists.push_back({makeMaterial(m)});
      if (!m.textureBytes.empty())
        textures.set(m.textureUri, m.textureBytes);
    }
    shapebuffer::writeMultiPatch(geometries, lists, c.scale, textures, buffer, stats);
  } else if (c.kind == "polygon") {
    shapebuffer::writePolygons(geometries, c.scale, buffer, stats);
  } else if (c.kind == "polyline") {
    shapebuffer::writePolylines(geometries, c.scale, buffer, stats);
  } else {
    shapebuffer::writePoints(geometries, c.scale, buffer, stats);
  }
  return buffer;
}

// The record read back with the codec layer's reader.
std::unique_ptr<common::mpr::MultiPatchRecord> readBack(const Bytes& bytes) {
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  return std::make_unique<common::mpr::MultiPatchRecord>(in);
}

// Sum of the face areas of the non-hole faces minus their holes, as the
// model has them (scaled).
double meshArea(const RecordCase& c) {
  double area = 0.0;
  const auto faceArea = [](const MeshSpec& m, const FaceSpec& f) {
    double s[3] = {0, 0, 0};
    for (size_t i = 0; i < f.v.size(); ++i) {
      const double* a = &m.coords[3 * f.v[i]];
      const double* b = &m.coords[3 * f.v[(i + 1) % f.v.size()]];
      s[0] += a[1] * b[2] - a[2] * b[1];
      s[1] += a[2] * b[0] - a[0] * b[2];
      s[2] += a[0] * b[1] - a[1] * b[0];
    }
    return 0.5 * std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
  };
  for (const auto& meshes : c.geometries)
    for (const MeshSpec& m : meshes) {
      std::vector<bool> hole(m.faces.size(), false);
      for (const FaceSpec& f : m.faces)
        for (uint32_t h : f.holes)
          hole[h] = true;
      for (size_t i = 0; i < m.faces.size(); ++i) {
        if (hole[i] || m.faces[i].v.size() < 3)
          continue;
        area += faceArea(m, m.faces[i]);
        for (uint32_t h : m.faces[i].holes)
          area -= faceArea(m, m.faces[h]);
      }
    }
  return area * c.scale * c.scale;
}

// The 3D area of every polygon and triangle of WKT texts, one per line, by
// numpy: outer rings minus inner rings.
std::vector<double> wktAreas(const std::vector<std::string>& wkts) {
  const char* script = R"(
import re, sys
import numpy as np
def ring_area(text):
    p = np.array([[float(x) for x in q.split()] for q in text.split(',')])
    return 0.5 * np.linalg.norm(np.cross(p[:-1], p[1:]).sum(axis=0))
for line in sys.stdin:
    total = 0.0
    for polygon in re.findall(r'\(\(([^()]*(?:\),\s*\([^()]*)*)\)\)', line):
        rings = re.split(r'\),\s*\(', polygon)
        total += ring_area(rings[0]) - sum(ring_area(r) for r in rings[1:])
    print(repr(total))
)";
  std::string input;
  for (const std::string& wkt : wkts)
    input += wkt + "\n";
  return vrdtest::parseOracleNumbers(vrdtest::runPython(script, input));
}

struct Expectation {
  const char* label;
  RecordCase record;
  const char* gdalName;
};

// Test the MultiPatch records of a table of meshes against the reference
// writer byte for byte, and GDAL's reading of them: no error, the kind of
// geometry, the mesh's box mapped to (x, -z, y) and scaled, and its area.
TEST_F(ShapeBufferRecords, MultiPatchMatchesTheReferenceAndGdal) {
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  MeshSpec noNormals = quad();
  noNormals.normals.clear();
  noNormals.faces[0].n.clear();
  MaterialSpec red{1, 0, 0};
  MaterialSpec textured{0.2, 0.4, 0.6, 0.5, 32, false, {1, 2, 3, 4, 5, 6, 7}, false, 8, 4, L"t", L"memory://a/t.jpg"};
  MaterialSpec withAlpha{0, 0, 1, 1, 0, true, {9, 9, 9, 9, 9, 3, 0, 0, 0}, true, 2, 2, L"a", L"memory://a/a.jpg"};
  const std::vector<Expectation> cases = {
      {"two triangles", {"multipatch", 1.0, {{twoTriangles()}}, {red}}, "TIN"},
      {"quad", {"multipatch", 1.0, {{quad()}}, {red}}, "MULTIPOLYGON"},
      {"hole", {"multipatch", 1.0, {{squareWithHole()}}, {red}}, "MULTIPOLYGON"},
      {"mixed with uvs", {"multipatch", 1.0, {{mixed()}}, {textured}}, nullptr},
      {"two geometries", {"multipatch", 1.0, {{twoTriangles()}, {squareWithHole()}}, {red, withAlpha}}, nullptr},
      {"two meshes of one geometry", {"multipatch", 1.0, {{quad(), squareWithHole()}}, {textured}}, "MULTIPOLYGON"},
      {"scale 2", {"multipatch", 2.0, {{squareWithHole()}}, {red}}, "MULTIPOLYGON"},
      {"face normals", {"multipatch", 1.0, {{noNormals}}, {red}}, "MULTIPOLYGON"},
  };
  std::vector<RecordCase> records;
  for (const auto& c : cases)
    records.push_back(c.record);
  const auto reference = referenceRecords(records);
  ASSERT_EQ(reference.size(), cases.size());

  std::vector<std::string> wkts;
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].label);
    FixedTextures textures;
    const Bytes bytes = writeRecord(cases[i].record, textures);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(hexOf(bytes), reference[i]);
    EXPECT_EQ(readBack(bytes)->getSize(), bytes.size());

    const GdalView view = gdalRead(bytes);
    ASSERT_EQ(view.error, 0);
    if (cases[i].gdalName != nullptr) {
      EXPECT_EQ(view.name, cases[i].gdalName);
    }
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (const auto& meshes : cases[i].record.geometries)
      for (const MeshSpec& m : meshes)
        for (size_t v = 0; v < m.coords.size(); v += 3) {
          const double mapped[3] = {m.coords[v], -m.coords[v + 2], m.coords[v + 1]};
          for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], mapped[k] * cases[i].record.scale);
            hi[k] = std::max(hi[k], mapped[k] * cases[i].record.scale);
          }
        }
    EXPECT_EQ(view.envelope.MinX, lo[0]);
    EXPECT_EQ(view.envelope.MinY, lo[1]);
    EXPECT_EQ(view.envelope.MinZ, lo[2]);
    EXPECT_EQ(view.envelope.MaxX, hi[0]);
    EXPECT_EQ(view.envelope.MaxY, hi[1]);
    EXPECT_EQ(view.envelope.MaxZ, hi[2]);
    wkts.push_back(view.wkt);
  }
  const auto areas = wktAreas(wkts);
  ASSERT_EQ(areas.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_NEAR(areas[i], meshArea(cases[i].record), 1e-9 * meshArea(cases[i].record)) << cases[i].label;
}

// Test the fields a reader sees for the small cases: points in the written
// order, part types and materials, the texture-coordinate decision of the
// triangles part, the flags and the scale's reach.
TEST_F(ShapeBufferRecords, MultiPatchFields) {
  FixedTextures textures;
  const MaterialSpec plain;
  const auto points = [](const common::mpr::MultiPatchRecord& r) {
    std::vector<double> xy(r.points.begin(), r.points.end());
    return xy;
  };
  constexpr uint32_t BASE = 0x80000036u | 0x08000000u | 0x01000000u;

  auto r = readBack(writeRecord({"multipatch", 1.0, {{twoTriangles()}}, {plain}}, textures));
  EXPECT_EQ(r->shapeType, BASE);
  EXPECT_EQ(r->parts, std::vector<int32_t>{0});
  EXPECT_EQ(r->partDesc, std::vector<int32_t>{6});
  // c, b, a, then d, c, a on the record's plane (x, -z).
  EXPECT_EQ(points(*r), (std::vector<double>{1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 0, 0}));
  EXPECT_EQ(std::vector<float>(r->normals.begin(), r->normals.begin() + 3), (std::vector<float>{0, 0, 1}));

  r = readBack(writeRecord({"multipatch", 1.0, {{quad()}}, {plain}}, textures));
  EXPECT_EQ(r->partDesc, std::vector<int32_t>{2});
  // b, a, d, c, b.
  EXPECT_EQ(points(*r), (std::vector<double>{1, 0, 0, 0, 0, 1, 1, 1, 1, 0}));

  r = readBack(writeRecord({"multipatch", 1.0, {{squareWithHole()}}, {plain}}, textures));
  EXPECT_EQ(r->partDesc, (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(r->parts, (std::vector<int32_t>{0, 5}));
  EXPECT_EQ(r->numPoints, 9);

  r = readBack(writeRecord({"multipatch", 1.0, {{mixed()}}, {plain}}, textures));
  EXPECT_EQ(r->shapeType, BASE | 0x04000000u);
  EXPECT_EQ(r->partDesc, (std::vector<int32_t>{6, 2}));
  // The first triangle has no uvs, so the triangles part carries none.
  EXPECT_EQ(r->numTex, 5);
  EXPECT_EQ(r->texParts, (std::vector<int32_t>{0, 0}));

  r = readBack(writeRecord({"multipatch", 1.0, {{twoTriangles()}, {quad()}}, {plain, plain}}, textures));
  EXPECT_EQ(r->partDesc, (std::vector<int32_t>{6, (1 << 16) | 2}));
  EXPECT_EQ(r->numMaterials, 2);

  auto one = readBack(writeRecord({"multipatch", 1.0, {{squareWithHole()}}, {plain}}, textures));
  auto two = readBack(writeRecord({"multipatch", 2.0, {{squareWithHole()}}, {plain}}, textures));
  for (size_t i = 0; i < one->points.size(); ++i)
    EXPECT_EQ(two->points[i], 2 * one->points[i]);
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(two->box[k], 2 * one->box[k]);
  EXPECT_EQ(two->maxZ, 2 * one->maxZ);
  EXPECT_EQ(two->normals, one->normals);
}

// Test that a mesh holding a quad, an edge and a point beside each other
// makes three records, each with its own faces, all parsed by GDAL; and
// that a feature of lines and points alone makes no MultiPatch record.
TEST_F(ShapeBufferRecords, MixedFacesSplitIntoThreeRecords) {
  MeshSpec mesh{{0, 0, 0, 1, 0, 0, 1, 0, -1, 0, 0, -1, 5, 1, 5, 6, 1, 5, 7, 2, 7},
                {{{0, 1, 2, 3}, {}, {0, 0, 0, 0}}, {{4, 5}}, {{6}}},
                {0, 1, 0}};
  const auto geometries = std::vector<std::shared_ptr<vrdx::Geometry>>{makeGeometry({mesh})};
  FixedTextures textures;
  Bytes multipatch, lines, points;
  shapebuffer::writeMultiPatch(geometries, {{makeMaterial({})}}, 1.0, textures, multipatch, nullptr);
  shapebuffer::writePolylines(geometries, 1.0, lines, nullptr);
  shapebuffer::writePoints(geometries, 1.0, points, nullptr);
  EXPECT_EQ(readBack(multipatch)->numPoints, 5);
  EXPECT_EQ(gdalRead(multipatch).error, 0);
  EXPECT_EQ(gdalRead(lines).name, "LINESTRING");
  EXPECT_EQ(gdalRead(points).name, "POINT");
  EXPECT_EQ(gdalRead(points).wkt, "POINT Z (7 -7 2)");

  MeshSpec linesOnly{{0, 0, 0, 1, 0, 0}, {{{0, 1}}, {{0}}}};
  Bytes empty = {1};
  shapebuffer::writeMultiPatch({makeGeometry({linesOnly})}, {{}}, 1.0, textures, empty, nullptr);
  EXPECT_TRUE(empty.empty());
}

// Test that normals and texture coordinates beyond the float range raise
// the numeric-conversion errors.
TEST_F(ShapeBufferRecords, FloatOverflowRaises) {
  FixedTextures textures;
  MeshSpec big = quad();
  big.normals[1] = 1e39;
  EXPECT_THROW(writeRecord({"multipatch", 1.0, {{big}}, {MaterialSpec{}}}, textures),
               boost::numeric::positive_overflow);
  MeshSpec uvs = mixed();
  uvs.uvs[0] = -1e39;
  EXPECT_THROW(writeRecord({"multipatch", 1.0, {{uvs}}, {MaterialSpec{}}}, textures),
               boost::numeric::negative_overflow);
}

std::string describeStats(const StatisticsList& stats) {
  std::string out;
  for (const auto& entry : stats) {
    out += std::to_string(entry.type) + ":";
    size_t count = 0;
    const wchar_t* const* keyList = entry.map->getKeys(&count);
    std::vector<std::wstring> sorted(keyList, keyList + count);
    std::sort(sorted.begin(), sorted.end());
    std::vector<const wchar_t*> keys;
    for (const std::wstring& key : sorted)
      keys.push_back(key.c_str());
    for (size_t k = 0; k < count; ++k) {
      out += " " + util::toUTF8FromUTF16(keys[k]) + "=";
      switch (entry.map->getType(keys[k])) {
      case vrd::Attributable::PT_INT: out += std::to_string(entry.map->getInt(keys[k])); break;
      case vrd::Attributable::PT_INT_ARRAY: {
        size_t n = 0;
        const int32_t* values = entry.map->getIntArray(keys[k], &n);
        for (size_t i = 0; i < n; ++i)
          out += (i > 0 ? "," : "") + std::to_string(values[i]);
        break;
      }
      case vrd::Attributable::PT_STRING_ARRAY: {
        size_t n = 0;
        const wchar_t* const* values = entry.map->getStringArray(keys[k], &n);
        for (size_t i = 0; i < n; ++i)
          out += (i > 0 ? "," : "") + util::toUTF8FromUTF16(values[i]);
        break;
      }
      default: out += "?";
      }
    }
    out += ";";
  }
  return out;
}

// Test the statistics of a MultiPatch record: only the meshes it collects
// (a mesh of edges is left to the polyline record), each with its face
// count and its geometry's first material, then the materials with their
// texture names.
TEST_F(ShapeBufferRecords, MultiPatchStatistics) {
  MeshSpec walls = quad();
  walls.name = L"walls";
  MeshSpec roof = squareWithHole();
  roof.name = L"roof";
  const MeshSpec edges{{0, 0, 0, 1, 0, 0}, {{{0, 1}}}, {}, {}, L"edges"};
  MaterialSpec plaster;
  plaster.name = L"plaster";
  MaterialSpec tiles;
  tiles.name = L"tiles";
  tiles.textureBytes = {1, 2, 3};
  tiles.textureUri = L"memory://x/tex/tiles.jpg";
  FixedTextures textures;
  StatisticsList stats;
  const Bytes bytes = writeRecord({"multipatch", 1.0, {{walls, edges}, {roof}}, {plaster, tiles}}, textures, &stats);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(describeStats(stats), "1: Material=plaster,tiles Name=walls,roof Polygons=1,2 Total Meshes=2 "
                                  "Total Polygons=3;"
                                  "2: Name=plaster,tiles Texture=,tiles Total Materials=2;");
  EXPECT_EQ(stats[0].type, vrd::CT_GEOMETRY);
  EXPECT_EQ(stats[1].type, vrd::CT_MATERIAL);
}

// Test the polygon, polyline and point records against the reference writer
// and GDAL, and the statistics each writes.
TEST_F(ShapeBufferRecords, PolygonPolylinePointRecords) {
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  const MeshSpec triangle{{0, 0, 0, 1, 0, 0, 0, 0, -1}, {{{0, 1, 2}}}, {}, {}, L"tri"};
  const MeshSpec holed = squareWithHole();
  const MeshSpec edges{{0, 0, 0, 1, 0, 0, 1, 5, 3, 2, 2, 2}, {{{0, 1}}, {{2, 3}}}, {}, {}, L"edges"};
  const MeshSpec onePoint{{0, 5, 3}, {{{0}}}, {}, {}, L"p"};
  const MeshSpec twoPoints{{0, 5, 3, 1, 1, 1}, {{{0}}, {{1}}}, {}, {}, L"pp"};
  struct Case {
    RecordCase record;
    const char* gdalName;
    size_t size;
    const char* stats;
  };
  const std::vector<Case> cases = {
      {{"polygon", 1.0, {{triangle}}},
       "POLYGON",
       60 + 4 + 24 * 4,
       "1: Name=tri Polygons=1 Total Meshes=1 Total Polygons=1;"},
      {{"polygon", 2.0, {{holed}}},
       "POLYGON",
       60 + 8 + 24 * 9,
       "1: Name=mesh Polygons=2 Total Meshes=1 Total Polygons=2;"},
      {{"polyline", 1.0, {{edges}, {triangle}}},
       "MULTILINESTRING",
       60 + 8 + 24 * 4,
       "1: Name=edges,tri Polylines=2,0 Total Meshes=2 Total Polylines=2;"},
      {{"points", 1.0, {{onePoint}}}, "POINT", 28, "1: Name=p Points=1 Total Meshes=1 Total Points=1;"},
      {{"points", 1.0, {{twoPoints}}}, "MULTIPOINT", 104, "1: Name=pp Points=2 Total Meshes=1 Total Points=2;"},
  };
  std::vector<RecordCase> records;
  for (const auto& c : cases)
    records.push_back(c.record);
  const auto reference = referenceRecords(records);
  ASSERT_EQ(reference.size(), cases.size());
  std::vector<std::string> wkts;
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    FixedTextures textures;
    StatisticsList stats;
    const Bytes bytes = writeRecord(cases[i].record, textures, &stats);
    EXPECT_EQ(hexOf(bytes), reference[i]);
    EXPECT_EQ(bytes.size(), cases[i].size);
    EXPECT_EQ(describeStats(stats), cases[i].stats);
    const GdalView view = gdalRead(bytes);
    ASSERT_EQ(view.error, 0);
    EXPECT_EQ(view.name, cases[i].gdalName);
    if (cases[i].record.kind == "polygon")
      wkts.push_back(view.wkt);
  }
  // The triangle: (0, 1), (1, 0), (0, 0), (0, 1) at height 0, box 0..1.
  EXPECT_EQ(gdalRead(writeRecord(cases[0].record, *std::make_unique<FixedTextures>())).wkt,
            "POLYGON Z ((0 1 0,1 0 0,0 0 0,0 1 0))");
  // Height 5 and depth 3 give record y -3 and height 5.
  EXPECT_EQ(gdalRead(writeRecord(cases[3].record, *std::make_unique<FixedTextures>())).wkt, "POINT Z (0 -3 5)");
  const auto areas = wktAreas(wkts);
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_NEAR(areas[0], 0.5, 1e-12);
  EXPECT_NEAR(areas[1], 4 * (16 - 0.5), 1e-9);

  Bytes empty = {1};
  shapebuffer::writePolylines({makeGeometry({triangle})}, 1.0, empty, nullptr);
  EXPECT_TRUE(empty.empty());
}

} // namespace
