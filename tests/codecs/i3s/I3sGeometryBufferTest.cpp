//===- tests/codecs/i3s/I3sGeometryBufferTest.cpp - The geometry buffer of a node
//
// Node meshes on a node whose box and oriented box the test sets, written
// through a recording writer and read back with Python's struct module
// from the buffer's description.
//
//===----------------------------------------------------------------------===//
#include "codecs/i3s/I3sMesh.h"
#include "codecs/i3s/Layer.h"
#include "codecs/i3s/Store.h"
#include "codecs/i3s/TreeNode.h"

#include "NodeMeshFixtures.h"
#include "RecordingI3sWriter.h"

#include "../common/AtlasTestMaterials.h"
#include "../common/InitializedRuntimeTest.h"

#include "support/PythonOracle.h"

#include "util/Matrix.h"
#include "vrd/AttributeMap.h"
#include "vrdx/MeshBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using MaterialPtr = std::shared_ptr<vrdx::Material>;

using vrdtest::ShiftedFrame;

std::shared_ptr<vrdx::Mesh> triangles(uint32_t count, bool uvs) {
  return vrdtest::triangleRow(count,
                              uvs ? std::vector<double>{0.25, 0.5, 0.75, 0.5, 0.25, 1.0} : std::vector<double>{});
}

class I3sGeometryBuffer : public vrdtest::InitializedRuntimeTest {
protected:
  I3sGeometryBuffer() : mLayer("a", 0, 2, mFrame), mNode(mLayer.getStore()) {
    mNode.id = 5;
    mNode.box.add(0, 0, 0);
    mNode.box.add(4, 2, 0);
    // The unit cube scaled by 2 and moved to (1, 0, -1): centre (2, 1, 0).
    util::Matrix<double> m; // identity, column-major
    m[0] = m[5] = m[10] = 2.0;
    m[12] = 1.0;
    m[14] = -1.0;
    mNode.obb.emplace(m);
    mNode.obbValid = true;
  }
  std::shared_ptr<i3s::I3sMesh> meshOf(std::vector<i3s::FeatureGroup> features, std::set<uint64_t> shapes) {
    auto mesh = std::make_shared<i3s::I3sMesh>(features, std::move(shapes), mLayer.getStore());
    mesh->mOwner = &mNode;
    return mesh;
  }
  ShiftedFrame mFrame;
  i3s::Layer mLayer;
  i3s::TreeNode mNode;
};

i3s::FeatureGroup feature(uint64_t id, const std::shared_ptr<vrdx::Mesh>& mesh, const MaterialPtr& material) {
  i3s::FeatureGroup g;
  g.featureId = id;
  g.parts.push_back({0, {{mesh, material}}});
  return g;
}

// Decodes a buffer by its description: header, then the seven arrays.
const char* const READER = R"PY(
import struct, sys
b = bytes.fromhex(sys.stdin.read().strip())
v, n = struct.unpack_from('<II', b, 0)
f = v // 3
o = 8
pos = struct.unpack_from('<%df' % (3 * v), b, o); o += 12 * v
nor = struct.unpack_from('<%df' % (3 * v), b, o); o += 12 * v
uv = struct.unpack_from('<%df' % (2 * v), b, o); o += 8 * v
col = struct.unpack_from('<%dB' % (4 * v), b, o); o += 4 * v
reg = struct.unpack_from('<%dH' % (4 * v), b, o); o += 8 * v
ids = struct.unpack_from('<%dQ' % n, b, o); o += 8 * n
rng = struct.unpack_from('<%dI' % (2 * n), b, o); o += 8 * n
assert o == len(b), (o, len(b))
print(v, n, *pos, '|', *nor, '|', *uv, '|', *col, '|', *reg, '|', *ids, '|', *rng)
)PY";

// Test one feature of one triangle: 156 bytes, compressible, positions relative to the scene position
// of the oriented box's centre, uv0 through the region's offset and scale with v negated, the colour
// and alpha bytes, the region words, the feature id and face range [0, 0]; and its log record.
TEST_F(I3sGeometryBuffer, OneTriangle) {
  VRD_REQUIRE_PYTHON();
  const MaterialPtr material = vrdtest::makeMaterial([](auto& b) {
    b.diffuseColor({1, 0.5, 0});
    b.opacity(0.5);
  });
  const auto mesh = meshOf({feature(42, triangles(1, true), material)}, {3, 7});
  common::TextureAtlas::RegionMapping region;
  region.material = material;
  region.uMin = 0.25;
  region.uMax = 0.5;
  region.vMin = 0.125;
  region.vMax = 0.75;
  region.offsetU = 0.25;
  region.scaleU = 2.0;
  region.offsetV = 0.5;
  region.scaleV = 4.0;
  vrdtest::RecordingI3sWriter writer(true);
  mesh->writeBuffer(writer, {region}, mLayer.getStore().atlasComparator);
  ASSERT_EQ(1u, writer.files.size());
  EXPECT_EQ(L"nodes/5/geometries/0.bin", writer.files[0].path);
  EXPECT_TRUE(writer.files[0].compress);
  EXPECT_EQ(156u, writer.files[0].bytes.size());
  const std::string decoded = vrdtest::runPython(READER, vrdtest::hexOf(writer.files[0].bytes));
  // Origin: scene position of (2, 1, 0) = (1002, 1, 0); vertices (0,0,0), (1,0,0), (0,2,0).
  EXPECT_EQ("3 1 -2.0 -1.0 0.0 -1.0 -1.0 0.0 -2.0 1.0 0.0 | 0.0 0.0 1.0 0.0 0.0 1.0 0.0 0.0 1.0 | "
            "0.0 -0.0 1.0 -0.0 0.0 -2.0 | 255 127 0 128 255 127 0 128 255 127 0 128 | "
            "16384 16384 32767 57343 16384 16384 32767 57343 16384 16384 32767 57343 | 42 | 0 0\n",
            decoded);
  ASSERT_EQ(1u, writer.files[0].records.size());
  const i3s::StatisticsRecord& record = writer.files[0].records[0];
  EXPECT_TRUE(record.initialShapeIndices.empty());
  EXPECT_EQ(vrd::CT_GEOMETRY, record.contentType);
  EXPECT_STREQ(L"nodes/5/geometries/0.bin", record.attributes->getString(L"Path"));
  EXPECT_STREQ(L"3, 7", record.attributes->getString(L"Initial Shapes"));
  EXPECT_EQ(1, record.attributes->getInt(L"Total Polygons"));
  EXPECT_EQ(1, record.attributes->getInt(L"Total Meshes"));

  vrdtest::RecordingI3sWriter quiet(false);
  mesh->writeBuffer(quiet, {region}, mLayer.getStore().atlasComparator);
  EXPECT_TRUE(quiet.files[0].records.empty());
  EXPECT_EQ(writer.files[0].bytes, quiet.files[0].bytes);
}

// Test two features of three faces (offsets 8, 116, 224, 296, 332, 404, 420, total 436, face ranges
// [0, 1] and [2, 2]), a mesh without coordinates and a material without region record (uv0 0.5, 0.5;
// region 0), the colour clamped ((1.5, -0.2, NaN) gives 255, 0, 0) and alpha 0.3 as 76 (half to even),
// and an empty mesh as the 8-byte header.
TEST_F(I3sGeometryBuffer, TwoFeaturesAndClampedColours) {
  VRD_REQUIRE_PYTHON();
  const MaterialPtr wild = vrdtest::makeMaterial([](auto& b) {
    b.diffuseColor({1.5, -0.2, std::numeric_limits<double>::quiet_NaN()});
    b.opacity(0.3);
  });
  const auto mesh = meshOf({feature(2, triangles(2, false), wild), feature(9, triangles(1, true), wild)}, {});
  const i3s::GeometryLayout& l = mesh->getLayout();
  EXPECT_EQ((std::vector<uint64_t>{8, 116, 224, 296, 332, 404, 420, 436}),
            (std::vector<uint64_t>{l.positionOffset, l.normalOffset, l.uv0Offset, l.colorOffset, l.regionOffset,
                                   l.featureIdOffset, l.faceRangeOffset, l.getTotalBytes()}));
  vrdtest::RecordingI3sWriter writer;
  mesh->writeBuffer(writer, {}, mLayer.getStore().atlasComparator);
  const std::string decoded = vrdtest::runPython(READER, vrdtest::hexOf(writer.files[0].bytes));
  const size_t uvStart = decoded.find('|', decoded.find('|') + 1) + 2;
  const std::string rest = decoded.substr(uvStart);
  std::string uvs;
  for (int i = 0; i < 9; ++i)
    uvs += "0.5 0.5 ";
  EXPECT_EQ(0u, rest.find(uvs + "| ")) << rest;
  std::string colours;
  for (int i = 0; i < 9; ++i)
    colours += "255 0 0 76 ";
  EXPECT_NE(std::string::npos, rest.find("| " + colours + "| ")) << rest;
  EXPECT_NE(std::string::npos, rest.find("| 2 9 | 0 1 2 2\n")) << rest;
  std::string regions;
  for (int i = 0; i < 9; ++i)
    regions += "0 0 0 0 ";
  EXPECT_NE(std::string::npos, rest.find("| " + regions + "| ")) << rest;

  vrdtest::RecordingI3sWriter empty;
  meshOf({}, {})->writeBuffer(empty, {}, mLayer.getStore().atlasComparator);
  EXPECT_EQ(std::string(8, '\0'), empty.files[0].bytes);
}

} // namespace
