//===- tests/codecs/gltf/GltfDecoderTest.cpp - glTF assets through the data backend ===//
//
// The generated assets (make_gltf_import_fixtures.py) decoded through
// vrdx::DataBackend::resolveGeometry with the real plug-ins: refusals with
// their exact texts and nested causes, triangle modes, accessor layouts,
// node transforms (numpy evaluates the transform formulas on its own) and
// the geometry's URI and unit.
//
//===----------------------------------------------------------------------===//
#include "GltfImportSupport.h"
#include "GltfValidator.h"

#include "support/PythonOracle.h"

#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using gltftest::Decoded;
using gltftest::faces;

const char* const INVALID = "Invalid glTF document. See nested exception for details.";
const char* const NO_MESH = "VRDX geometry violation: geometry must at least contain one mesh";

class GltfDecoderTest : public gltftest::GltfImportTest {};

// Test the generated assets with the Khronos validator first: the valid
// ones without errors; those that break a rule on purpose (a case of this
// decoder's behaviour the standard forbids) with exactly that error.
TEST_F(GltfDecoderTest, FixturesPassTheValidator) {
  VRD_REQUIRE_GLTF_VALIDATOR();
  const struct {
    const char* file;
    const char* error; // "" for a valid asset
  } cases[] = {
      {"modes/tri7.glb", ""},
      {"modes/strip5.glb", ""},
      {"modes/fan5.glb", ""},
      {"modes/strip2.glb", ""},
      {"modes/points_lines.glb", ""},
      {"modes/strip3_fan2.glb", ""},
      {"accessors/interleaved.glb", ""},
      {"accessors/uvflip.glb", ""},
      {"accessors/normalized.glb", "MESH_PRIMITIVE_ATTRIBUTES_ACCESSOR_INVALID_FORMAT"},
      {"accessors/indices.glb", "ACCESSOR_INDEX_PRIMITIVE_RESTART"},
      {"scenes/identity_matrix_trs.gltf", "NODE_MATRIX_TRS"},
      {"scenes/matrix_wins.gltf", "NODE_MATRIX_TRS"},
      {"scenes/quaternion.gltf", "ROTATION_NON_UNIT"},
      {"scenes/child.gltf", ""},
      {"scenes/two_scenes.gltf", ""},
      {"scenes/no_nodes.gltf", "EMPTY_ENTITY"},
      {"extensions/required_transform.gltf", ""},
      {"extensions/required_draco.gltf", ""},
      {"extensions/used_two.gltf", ""},
      {"glb/good.glb", ""},
      {"buffers/spaced.gltf", ""},
      {"buffers/longer.gltf", ""},
      {"provider/house.gltf", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::filesystem::path file = gltftest::fixtureFolder() / c.file;
    if (*c.error == '\0') {
      const std::string report = gltftest::validateGltf(file);
      EXPECT_NE(std::string::npos, report.find("errors 0 ")) << report;
      continue;
    }
    // The validator's exit status is 1 for a report with errors; the report
    // comes with the failure.
    std::string report;
    try {
      report = vrdtest::runProgram(VRD_NODE_PROGRAM, {gltftest::validatorScript(), file.string()});
    } catch (const std::exception& error) {
      report = error.what();
    }
    EXPECT_NE(std::string::npos, report.find(std::string("error ") + c.error + " ")) << report;
  }
}

// Test every refusal: the outer text exactly, and the cause nested in the
// document layer's text where it has one.
TEST_F(GltfDecoderTest, RefusalsNameTheirCause) {
  const struct {
    const char* file;
    std::vector<std::string> texts; // outermost first; "" matches any text
  } cases[] = {
      {"glb/HOUSE.GLB", {"glTF decoder: Unrecognized asset."}},
      {"glb/bad_magic.glb", {INVALID, "Invalid GLB header"}},
      {"glb/short_total.glb", {INVALID, "Invalid GLB header"}},
      {"glb/bin_type.glb", {INVALID, "Invalid GLB buffer data"}},
      {"glb/bin_length.glb", {INVALID, "Invalid GLB buffer data"}},
      {"glb/bad_json.glb", {INVALID, ""}},
      {"extensions/required_draco.gltf",
       {"glTF decoder: KHR_draco_mesh_compression required. Asset cannot be loaded."}},
      {"buffers/base64_bad_char.gltf", {"Invalid buffer.uri value: malformed base64"}},
      {"buffers/base64_short.gltf", {"Invalid buffer.uri value: malformed base64"}},
      {"buffers/dotdot.gltf", {"Invalid buffer.uri value: ../x.bin"}},
      {"buffers/slash.gltf", {"Invalid buffer.uri value: /x.bin"}},
      {"buffers/backslash.gltf", {"Invalid buffer.uri value: \\x.bin"}},
      {"buffers/encoded_dotdot.gltf", {"Invalid buffer.uri value: %2e%2e/x.bin"}},
      {"buffers/file_scheme.gltf", {"Invalid buffer.uri value: file:///etc/hostname"}},
      {"buffers/drive.gltf", {"Invalid buffer.uri value: C:/x.bin"}},
      {"modes/strip2.glb", {NO_MESH}},
      {"scenes/no_nodes.gltf", {NO_MESH}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const Decoded decoded = decode(c.file);
    ASSERT_TRUE(decoded.failed());
    ASSERT_EQ(c.texts.size(), std::min(c.texts.size(), decoded.errors.size()));
    for (size_t i = 0; i < c.texts.size(); ++i) {
      if (!c.texts[i].empty()) {
        EXPECT_EQ(c.texts[i], decoded.errors[i]);
      }
    }
    if (c.texts.size() > 1) {
      EXPECT_EQ(c.texts.size(), decoded.errors.size());
    }
  }
}

// Test the parser's own error under the document layer's text.
TEST_F(GltfDecoderTest, MalformedJsonNestsTheParserError) {
  const Decoded decoded = decode("glb/bad_json.glb");
  ASSERT_EQ(2u, decoded.errors.size());
  EXPECT_EQ(INVALID, decoded.errors[0]);
  EXPECT_NE(std::string::npos, decoded.errors[1].find("parse error")) << decoded.errors[1];
}

// Test a buffer that cannot be resolved: the decoder's text with the data
// backend's cause nested.
TEST_F(GltfDecoderTest, MissingBufferIsNamed) {
  const Decoded decoded = decode("buffers/missing.gltf");
  ASSERT_TRUE(decoded.failed());
  EXPECT_EQ("glTF decoder: could not resolve missing.bin", decoded.errors[0]);
}

// Test the extensions: a supported required one decodes; an unsupported
// required one leaves one error record naming the file; unsupported used
// ones give one warning line each, in order.
TEST_F(GltfDecoderTest, Extensions) {
  const Decoded transform = decode("extensions/required_transform.gltf");
  ASSERT_FALSE(transform.failed()) << transform.errors[0];
  EXPECT_EQ(L"", transform.warnings);

  mLog.clear();
  const Decoded draco = decode("extensions/required_draco.gltf");
  ASSERT_TRUE(draco.failed());
  const auto path = vrdx::URI::create(mMap->getString(L"assets/extensions/required_draco.gltf"))->getPath();
  const std::wstring record = L"glTF decoder: File " + path +
                              L" requires extension KHR_draco_mesh_compression which is not supported. Asset cannot "
                              L"be loaded.";
  EXPECT_EQ(std::vector<std::wstring>{record}, records(vrd::LOG_ERROR));

  const Decoded used = decode("extensions/used_two.gltf");
  ASSERT_FALSE(used.failed()) << used.errors[0];
  EXPECT_EQ(L"glTF decoder: File is using extension EXT_a which is not supported. Asset might not be fully handled.\n"
            L"glTF decoder: File is using extension EXT_b which is not supported. Asset might not be fully handled.\n",
            used.warnings);
}

// Test buffers beside the asset: a percent-encoded name reads the file of
// the decoded name; a file longer than byteLength is taken whole.
TEST_F(GltfDecoderTest, ExternalBuffers) {
  for (const char* file : {"buffers/spaced.gltf", "buffers/longer.gltf"}) {
    SCOPED_TRACE(file);
    const Decoded decoded = decode(file);
    ASSERT_FALSE(decoded.failed()) << decoded.errors[0];
    ASSERT_EQ(1u, decoded.geometry->getMeshes().size());
    EXPECT_EQ(1u, decoded.geometry->getMeshes()[0]->getFaceCount());
  }
}

// Test the triangles of the three modes; points and lines and a fan of two
// vertices add nothing, without a warning.
TEST_F(GltfDecoderTest, TriangleModes) {
  using Faces = std::vector<std::vector<uint32_t>>;
  const struct {
    const char* file;
    std::vector<Faces> meshes;
  } cases[] = {
      {"modes/tri7.glb", {{{0, 1, 2}, {3, 4, 5}}}},
      {"modes/strip5.glb", {{{0, 1, 2}, {1, 3, 2}, {2, 3, 4}}}},
      {"modes/fan5.glb", {{{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}}},
      {"modes/points_lines.glb", {{{0, 1, 2}, {3, 4, 5}}}},
      {"modes/strip3_fan2.glb", {{{0, 1, 2}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const Decoded decoded = decode(c.file);
    ASSERT_FALSE(decoded.failed()) << decoded.errors[0];
    ASSERT_EQ(c.meshes.size(), decoded.geometry->getMeshes().size());
    for (size_t m = 0; m < c.meshes.size(); ++m)
      EXPECT_EQ(c.meshes[m], faces(*decoded.geometry->getMeshes()[m]));
    EXPECT_EQ(L"", decoded.warnings);
  }
  const Decoded tri7 = decode("modes/tri7.glb");
  EXPECT_EQ(21u, tri7.geometry->getMeshes()[0]->getVertexCoords().size());
}

// Test accessor layouts: an interleaved view of stride 32, normalized
// integers, both index widths, and the flip of v.
TEST_F(GltfDecoderTest, AccessorLayouts) {
  const Decoded interleaved = decode("accessors/interleaved.glb");
  ASSERT_FALSE(interleaved.failed()) << interleaved.errors[0];
  const vrdx::Mesh& mesh = *interleaved.geometry->getMeshes()[0];
  EXPECT_EQ((std::vector<double>{0, 0, 0, 1, 0, 0, 0, 1, 0}), mesh.getVertexCoords());
  EXPECT_EQ((std::vector<double>{0, 0, 1, 0, 1, 0, 1, 0, 0}), mesh.getVertexNormalsCoords());
  EXPECT_EQ((std::vector<double>{0, 1, 1, 0.75, 0.5, 0.25}), mesh.getUVCoords(0));

  const Decoded normalized = decode("accessors/normalized.glb");
  ASSERT_FALSE(normalized.failed()) << normalized.errors[0];
  const vrdx::Mesh& n = *normalized.geometry->getMeshes()[0];
  const std::vector<double> uv = n.getUVCoords(0);
  ASSERT_EQ(6u, uv.size());
  EXPECT_EQ(1.0, uv[0]);
  EXPECT_EQ(1.0, uv[1]);
  EXPECT_EQ(0.0, uv[2]);
  EXPECT_EQ(0.0, uv[3]);
  EXPECT_EQ(double(128.0f / 255.0f), uv[4]);
  EXPECT_EQ(-1.0, n.getVertexNormalsCoords()[0]);
  EXPECT_EQ(-1.0, n.getVertexNormalsCoords()[8]);

  const Decoded indices = decode("accessors/indices.glb");
  ASSERT_FALSE(indices.failed()) << indices.errors[0];
  ASSERT_EQ(2u, indices.geometry->getMeshes().size());
  EXPECT_EQ((std::vector<std::vector<uint32_t>>{{0, 1, 65535}}), faces(*indices.geometry->getMeshes()[0]));
  EXPECT_EQ((std::vector<std::vector<uint32_t>>{{65535, 2, 3}}), faces(*indices.geometry->getMeshes()[1]));

  const Decoded flipped = decode("accessors/uvflip.glb");
  ASSERT_FALSE(flipped.failed()) << flipped.errors[0];
  const std::vector<double> flippedUV = flipped.geometry->getMeshes()[0]->getUVCoords(0);
  EXPECT_EQ(0.25, flippedUV[0]);
  EXPECT_EQ(1.0, flippedUV[1]);
}

std::vector<double> positionsOf(const Decoded& decoded, size_t mesh = 0) {
  return decoded.geometry->getMeshes().at(mesh)->getVertexCoords();
}

// Test node transforms: an identity matrix leaves TRS in force, another
// matrix overrides it, a quaternion is used as stored (numpy builds the
// matrix from the same columns), and a parent's transform applies after
// the child's.
TEST_F(GltfDecoderTest, NodeTransforms) {
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  const Decoded trs = decode("scenes/identity_matrix_trs.gltf");
  ASSERT_FALSE(trs.failed()) << trs.errors[0];
  EXPECT_EQ((std::vector<double>{2, 2, 3, 1, 3, 3, 1, 2, 4}), positionsOf(trs));

  const Decoded matrix = decode("scenes/matrix_wins.gltf");
  ASSERT_FALSE(matrix.failed()) << matrix.errors[0];
  EXPECT_EQ((std::vector<double>{7, 6, 7, 5, 8, 7, 5, 6, 9}), positionsOf(matrix));

  const Decoded quaternion = decode("scenes/quaternion.gltf");
  ASSERT_FALSE(quaternion.failed()) << quaternion.errors[0];
  const std::vector<double> expected = vrdtest::parseOracleNumbers(vrdtest::runPython(R"(
import numpy as np
x, y, z, w = 0.0, 0.0, 1.0, 1.0
s = np.diag([1.0, 2.0, 3.0, 1.0])
r = np.array([[1 - 2*(y*y + z*z), 2*(x*y - z*w), 2*(x*z + y*w), 0],
              [2*(x*y + z*w), 1 - 2*(x*x + z*z), 2*(y*z - x*w), 0],
              [2*(x*z - y*w), 2*(y*z + x*w), 1 - 2*(x*x + y*y), 0],
              [0, 0, 0, 1]])
t = np.eye(4); t[:3, 3] = [0.5, -1.0, 2.0]
m = t @ r @ s
points = np.array([[1, 0, 0, 1], [0, 1, 0, 1], [0, 0, 1, 1]], dtype=float).T
print(" ".join(repr(float(v)) for v in (m @ points)[:3].T.ravel()))
)"));
  const std::vector<double> actual = positionsOf(quaternion);
  ASSERT_EQ(expected.size(), actual.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(expected[i], actual[i], 1e-12) << i;

  const Decoded child = decode("scenes/child.gltf");
  ASSERT_FALSE(child.failed()) << child.errors[0];
  EXPECT_EQ((std::vector<double>{3, 0, 0, 1, 1, 0, 1, 0, 1}), positionsOf(child));
  // The normal (0.6, 0.8, 0) under scale (2, 1, 1) turns toward y: the
  // inverse transpose gives (0.3, 0.8, 0), normalised.
  const std::vector<double> normals = child.geometry->getMeshes()[0]->getVertexNormalsCoords();
  ASSERT_EQ(9u, normals.size());
  EXPECT_NEAR(0.0, normals[0] * double(0.8f) - normals[1] * double(0.6f) * 0.5, 1e-12);
  EXPECT_NEAR(1.0, std::hypot(normals[0], normals[1]), 1e-12);
  EXPECT_NEAR(0.0, normals[2], 1e-12);
}

// Test scenes: every scene is walked, the default one not consulted, a
// node in two scenes drawn twice, last pushed first; a mesh shared by two
// nodes becomes two meshes. Every geometry carries the asset's URI and
// unit 1.
TEST_F(GltfDecoderTest, ScenesAndGeometryAttributes) {
  const Decoded decoded = decode("scenes/two_scenes.gltf");
  ASSERT_FALSE(decoded.failed()) << decoded.errors[0];
  ASSERT_EQ(3u, decoded.geometry->getMeshes().size());
  EXPECT_EQ(0.0, positionsOf(decoded, 0)[2]);
  EXPECT_EQ(5.0, positionsOf(decoded, 1)[2]);
  EXPECT_EQ(0.0, positionsOf(decoded, 2)[2]);
  EXPECT_EQ(1.0, decoded.geometry->getFloat(L"/scale/appliedUnitToMeter"));
  EXPECT_EQ(mMap->getString(L"assets/scenes/two_scenes.gltf"), decoded.geometry->getURI()->wstring());

  const Decoded glb = decode("glb/good.glb");
  ASSERT_FALSE(glb.failed()) << glb.errors[0];
  EXPECT_EQ(1.0, glb.geometry->getFloat(L"/scale/appliedUnitToMeter"));
  EXPECT_EQ(L"tri", glb.geometry->getMeshes()[0]->getName());
}

} // namespace
