//===- tests/codecs/citygml/CityGMLDocumentTest.cpp - Whole documents -----===//
//
// Documents built from initial shapes through a real encode preparator,
// byte for byte against expected files with generated identifiers masked,
// and every one parsed by lxml with its namespaces.
//
//===----------------------------------------------------------------------===//
#include "DocumentFixtures.h"

#include "codecs/citygml/CityGMLEncoder.h"
#include "codecs/citygml/Document.h"

#include "support/PythonOracle.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

using namespace cgtest;

using CityGMLDocument = CoreTest;

std::string expected(const std::string& name) {
  return vrdtest::readFile(std::string(VRD_CITYGML_TEST_DATA) + "/" + name);
}

// lxml's namespace-aware parse refuses an undeclared prefix; answers the
// root's namespace declarations and the element count.
const char* const LXML_PARSE = R"PY(
import sys
from lxml import etree
root = etree.fromstring(sys.stdin.buffer.read())
print(' '.join(sorted(k or '' for k in root.nsmap)), sum(1 for _ in root.iter()))
)PY";

std::string parsed(const std::string& document) {
  return vrdtest::runPython(LXML_PARSE, document);
}

void writeActual(const std::string& name, const std::string& text) {
  std::ofstream(std::string("/tmp/cg/") + name, std::ios::binary) << text;
}

// Test the frame of a document without any mesh: the declaration, the base
// declarations with the root element's own core prefix, and the closing
// tag as the last line.
TEST_F(CityGMLDocument, WithoutMeshesIsTheFrame) {
  CountedIds ids;
  DocumentRun run;
  const std::string text = run.text();
  writeActual("no-mesh.gml", text);
  EXPECT_EQ(expected("no-mesh.gml"), text);
  VRD_REQUIRE_PYTHON_MODULE("lxml", "python3-lxml");
  EXPECT_EQ(" core gml xal xlink xsi 1\n", parsed(text));
}

// Test three meshes without element paths in one initial shape: one
// construction with a boundary, thematic surface, lod 0 multi-surface and
// multi-surface per mesh, one polygon per face, the module prefixes
// declared with their schema pairs in prefix order, and ids everywhere.
TEST_F(CityGMLDocument, PathlessMeshesFormOneConstruction) {
  CountedIds ids;
  DocumentRun run;
  run.addShape(0, {quads(L"", 0, 2), quads(L"wall", 10, 1), quads(L"roof", 20, 1)});
  const std::string text = masked(run.text());
  writeActual("pathless-3.gml", text);
  EXPECT_EQ(expected("pathless-3.gml"), text);
  VRD_REQUIRE_PYTHON_MODULE("lxml", "python3-lxml");
  EXPECT_NO_THROW(parsed(run.text()));
}

} // namespace
