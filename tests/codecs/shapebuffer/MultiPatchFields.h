//===- tests/codecs/shapebuffer/MultiPatchFields.h - Records written field by field ===//
//
// The reference writer shape_records.py also writes a MultiPatch record from
// its fields ("fields" documents), so that readers can be fed parts, counts
// and material blocks the encoder never writes.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CODECS_SHAPEBUFFER_MULTIPATCHFIELDS_H
#define VRD_TESTS_CODECS_SHAPEBUFFER_MULTIPATCHFIELDS_H

#include "support/PythonOracle.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace sbtest {

inline std::vector<uint8_t> fromHex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

/// The record of each document, in order. A document is the inside of a
/// JSON object: "points" ([x, y, height] each), "parts" (starts), "desc"
/// (descriptors), "normals" and "uvs" (flat), "texDim", "texParts",
/// "blocks" (lists of properties: {"color": [r, g, b]}, {"transparency": t},
/// {"shininess": s}, {"cull": true}, {"shared": i}, {"texture": {"bpp",
/// "width", "height", "tc", "data" (hex), "alphaOffset"}}), "shapeType",
/// "noZ" and "numPoints".
inline std::vector<std::vector<uint8_t>> fieldRecords(const std::vector<std::string>& documents) {
  std::string input;
  for (const std::string& document : documents)
    input += "{\"kind\":\"fields\"" + std::string(document.empty() ? "" : ",") + document + "}\n";
  const std::string script = std::string(VRD_TEST_SOURCE_DIR) + "/codecs/shapebuffer/shape_records.py";
  const std::string output = vrdtest::runPython(
      "import runpy, sys; sys.argv = ['" + script + "']; runpy.run_path('" + script + "', run_name='__main__')", input);
  std::vector<std::vector<uint8_t>> records;
  size_t start = 0;
  while (start < output.size()) {
    const size_t end = output.find('\n', start);
    records.push_back(fromHex(output.substr(start, end - start)));
    start = end == std::string::npos ? output.size() : end + 1;
  }
  if (records.size() != documents.size())
    throw std::runtime_error("the reference writer wrote " + std::to_string(records.size()) + " records");
  return records;
}

inline std::vector<uint8_t> fieldRecord(const std::string& document) {
  return fieldRecords({document}).at(0);
}

} // namespace sbtest

#endif // VRD_TESTS_CODECS_SHAPEBUFFER_MULTIPATCHFIELDS_H
