//===- tests/codecs/collada/ColladaDecoderConcurrencyTest.cpp - Parallel ---===//
//
// Eight threads decode eight different documents at once through the data
// backend (libxml2 and OpenCOLLADA's statics set up at registration); each
// result equals its single-threaded decode.
//
//===----------------------------------------------------------------------===//
#include "codecs/obj/ObjTestSupport.h"

#include "support/TestFiles.h"
#include "util/StringConversion.h"
#include "vrdx/DataBackend.h"
#include "vrdx/Geometry.h"
#include "vrdx/Mesh.h"
#include "vrdx/URIUtils.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace {

/// A document with \p n triangles in a row, each moved by its index, under the unit \p meter.
std::string rowOfTriangles(int n, double meter) {
  std::string positions, indices;
  // Triangle i gets three vertices of its own, (i, 0, 0), (i+1, 0, 0) and (i, 1, 0), so its
  // indices are just 3i to 3i+2. For i = 2 this appends "2 0 0 3 0 0 2 1 0 " and "6 7 8 ".
  for (int i = 0; i < n; ++i) {
    positions += std::to_string(i) + " 0 0 " + std::to_string(i + 1) + " 0 0 " + std::to_string(i) + " 1 0 ";
    indices += std::to_string(3 * i) + " " + std::to_string(3 * i + 1) + " " + std::to_string(3 * i + 2) + " ";
  }
  // The declared counts must match the lists built above: n = 200 gives 1800 floats, 600 vertices
  // and 200 triangles.
  return R"(<?xml version="1.0" encoding="utf-8"?><COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" )"
         R"(version="1.4.1"><asset><created>2026-12-28T00:00:00</created><modified>2026-12-28T00:00:00</modified>)"
         R"(<unit meter=")" +
         std::to_string(meter) +
         R"("/><up_axis>Z_UP</up_axis></asset><library_geometries><geometry id="g">)"
         R"(<mesh><source id="p"><float_array id="pa" count=")" +
         std::to_string(9 * n) + "\">" + positions +
         R"(</float_array><technique_common><accessor source="#pa" count=")" + std::to_string(3 * n) +
         R"(" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>)"
         R"(</accessor></technique_common></source><vertices id="v"><input semantic="POSITION" source="#p"/>)"
         R"(</vertices><triangles count=")" +
         std::to_string(n) + R"("><input semantic="VERTEX" source="#v" offset="0"/><p>)" + indices +
         R"(</p></triangles></mesh></geometry></library_geometries><library_visual_scenes><visual_scene id="s">)"
         R"(<node id="n"><instance_geometry url="#g"/></node></visual_scene></library_visual_scenes>)"
         R"(<scene><instance_visual_scene url="#s"/></scene></COLLADA>)";
}

// Joins the vertex coordinates of the meshes in mesh order. The warnings text is local, so
// parallel calls share no output, and a decode exception passes through to the caller.
std::vector<double> coordinatesOf(const std::wstring& uri) {
  std::wstring warnings;
  const auto geometry = vrdx::DataBackend::resolveGeometry(nullptr, uri, nullptr, &warnings);
  std::vector<double> all;
  for (const auto& mesh : geometry->getMeshes())
    all.insert(all.end(), mesh->getVertexCoords().begin(), mesh->getVertexCoords().end());
  return all;
}

class ColladaDecoderConcurrencyTest : public objtest::ObjRuntimeTest {};

TEST_F(ColladaDecoderConcurrencyTest, EightThreadsDecodeAsOne) {
  vrdtest::TempFolder folder("vrd-collada-threads-");
  std::vector<std::wstring> uris;
  for (int d = 0; d < 8; ++d) {
    const std::filesystem::path path = folder.path() / ("doc" + std::to_string(d) + ".dae");
    // Both size and unit depend on d, from 200 triangles at 0.5 to 550 at 7.5, so a result mixed
    // up between threads differs in length or values. The temporary stream closes the file at the
    // end of the statement, before any decode opens it.
    std::ofstream(path, std::ios::binary) << rowOfTriangles(200 + 50 * d, 0.5 + d);
    uris.push_back(vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow(path.string()))->wstring());
  }
  std::vector<std::vector<double>> alone;
  for (const std::wstring& uri : uris)
    alone.push_back(coordinatesOf(uri));
  // Sized before the threads start: each thread writes only its own element and nothing
  // reallocates, so no lock is needed.
  std::vector<std::vector<double>> together(8);
  std::vector<std::string> errors(8);
  std::vector<std::thread> threads;
  // d is captured by value because the loop goes on changing it; the vectors captured by reference
  // outlive the threads, which are joined below.
  for (int d = 0; d < 8; ++d)
    threads.emplace_back([&, d] {
      // An exception leaving a thread function would terminate the process, so its text is kept
      // for the main thread to check.
      try {
        together[size_t(d)] = coordinatesOf(uris[size_t(d)]);
      } catch (const std::exception& error) {
        errors[size_t(d)] = error.what();
      }
    });
  // The results may be read only after every join.
  for (std::thread& t : threads)
    t.join();
  for (int d = 0; d < 8; ++d) {
    EXPECT_EQ("", errors[size_t(d)]);
    // Without this, two empty results would pass as equal.
    EXPECT_FALSE(alone[size_t(d)].empty());
    // Compared exactly, without a tolerance.
    EXPECT_EQ(alone[size_t(d)], together[size_t(d)]) << d;
  }
}

} // namespace
