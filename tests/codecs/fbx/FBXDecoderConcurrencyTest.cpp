//===- tests/codecs/fbx/FBXDecoderConcurrencyTest.cpp - Decodes at once ----===//
#include "codecs/fbx/FBXDecoder.h"
#include "codecs/fbx/fbxio/BinaryWriter.h"
#include "codecs/fbx/fbxio/DocumentReader.h"

#include "vrdx/Geometry.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

namespace {

/// A square used by one model moved by x.
std::string squareFile(double x) {
  std::ostringstream out;
  // The last corner of a polygon is stored as -(index) - 1, so -4 closes the square at vertex 3.
  out << "; FBX 7.4.0 project file\nObjects:  {\n\tGeometry: 10, \"Geometry::square\", \"Mesh\" {\n"
      << "\t\tVertices: *12 {\n\t\t\ta: 0,0,0,1,0,0,1,1,0,0,1,0\n\t\t}\n"
      << "\t\tPolygonVertexIndex: *4 {\n\t\t\ta: 0,1,2,-4\n\t\t}\n\t}\n"
      << "\tModel: 1, \"Model::a\", \"Mesh\" {\n\t\tProperties70:  {\n"
      << "\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\"," << x << ",0,0\n\t\t}\n\t}\n}\n"
      << "Connections:  {\n\tC: \"OO\",1,0\n\tC: \"OO\",10,1\n}\n";
  return out.str();
}

// Test that eight threads decode at once and all succeed.
TEST(FBXDecoder, ConcurrentDecodes) {
  std::vector<std::thread> threads;
  // Sized before any thread starts, so each thread writes only its own element and the vector
  // never reallocates.
  std::vector<size_t> meshes(8, 0);
  // The index is captured by value because the loop goes on changing it while earlier threads run.
  for (size_t t = 0; t < 8; ++t)
    threads.emplace_back([t, &meshes] {
      const std::string file = squareFile(static_cast<double>(t));
      std::vector<std::shared_ptr<vrdx::Content>> results;
      std::wstring warnings;
      // Odd t decode a binary copy of the text, so four ASCII and four binary decodes can overlap.
      std::istringstream stream(t % 2 ? fbxio::writeBinaryDocument(fbxio::readDocument(file)) : file);
      fbx::FBXDecoder().decode(results, stream, nullptr, L"t.fbx", nullptr, warnings);
      meshes[t] = dynamic_cast<const vrdx::Geometry&>(*results[0]).getMeshes().size();
    });
  // Joining first makes every thread's count visible to the comparison below.
  for (std::thread& t : threads)
    t.join();
  EXPECT_EQ(meshes, std::vector<size_t>(8, 1));
}

} // namespace
