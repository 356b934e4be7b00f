//===- tests/codecs/fbx/FBXMaterialDecodingTest.cpp - Materials of decoded FBX assets ===//
//
// Hand-written ASCII scenes through the scene converter: the decoded
// material's colours, opacity, reflectivity, shininess and name, the
// property templates, and materials whose conversion fails.
//
//===----------------------------------------------------------------------===//
#include "codecs/fbx/FBXSceneConverter.h"
#include "codecs/fbx/fbxio/DocumentReader.h"
#include "codecs/fbx/fbxio/SceneReader.h"

#include "FbxLogScope.h"
#include "codecs/common/InitializedRuntimeTest.h"

#include "vrdx/Geometry.h"
#include "vrdx/Material.h"
#include "vrdx/Mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

/// A unit square used by \p nodes models (ids from 101), each with the material "Brick" (id 20) of \p properties (Properties70
/// lines); \p definitions is the Definitions section.
std::string sceneFile(const std::string& properties, int nodes = 1, const std::string& definitions = "") {
  std::string text = "; FBX 7.4.0 project file\n" + definitions +
                     "Objects:  {\n\tGeometry: 10, \"Geometry::square\", \"Mesh\" {\n"
                     "\t\tVertices: *12 {\n\t\t\ta: 0,0,0,1,0,0,1,1,0,0,1,0\n\t\t}\n"
                     "\t\tPolygonVertexIndex: *4 {\n\t\t\ta: 0,1,2,-4\n\t\t}\n\t}\n"
                     "\tMaterial: 20, \"Material::Brick\", \"\" {\n\t\tShadingModel: \"phong\"\n"
                     "\t\tProperties70:  {\n" +
                     properties + "\t\t}\n\t}\n";
  for (int i = 101; i <= 100 + nodes; ++i)
    text += "\tModel: " + std::to_string(i) + ", \"Model::n" + std::to_string(i) + "\", \"Mesh\" {\n\t}\n";
  text += "}\nConnections:  {\n";
  for (int i = 101; i <= 100 + nodes; ++i) {
    const std::string id = std::to_string(i);
    text += "\tC: \"OO\"," + id + ",0\n\tC: \"OO\",10," + id + "\n\tC: \"OO\",20," + id + "\n";
  }
  return text + "}\n";
}

std::string color(const std::string& name, double r, double g, double b) {
  return "\t\t\tP: \"" + name + "\", \"Color\", \"\", \"A\"," + std::to_string(r) + "," + std::to_string(g) + "," +
         std::to_string(b) + "\n";
}

std::string number(const std::string& name, double value) {
  return "\t\t\tP: \"" + name + "\", \"Number\", \"\", \"A\"," + std::to_string(value) + "\n";
}

struct Converted {
  std::vector<std::shared_ptr<vrdx::Material>> materials; ///< per mesh, the first material
  std::vector<std::wstring> warnings;
  std::vector<std::wstring> log;
  int conversions = 0;
};

Converted convert(const std::string& text, bool failing = false) {
  vrdtest::RecordingLogHandler handler;
  fbxtest::LogScope scope(handler);
  fbxio::Scene scene;
  fbxio::readScene(fbxio::readDocument(text), scene);
  fbx::FBXSceneConverter converter(L"assets/house.fbx", nullptr, nullptr, {}, 1.0);
  Converted c;
  converter.setMaterialHook([&](const fbxio::Material&) {
    ++c.conversions;
    if (failing)
      throw std::runtime_error("hook");
  });
  EXPECT_TRUE(converter.processScene(scene));
  std::vector<std::shared_ptr<vrdx::Content>> results;
  converter.compileAssets(results);
  for (const auto& mesh : dynamic_cast<const vrdx::Geometry&>(*results.at(0)).getMeshes())
    c.materials.push_back(mesh->getMaterials().at(0));
  c.warnings = converter.warnings();
  c.log = handler.texts();
  return c;
}

const double GAMMA_HALF = 0.7297400528407231; // 0.5 to the power 1/2.2

void expectColor(const std::vector<double>& want, const std::vector<double>& got) {
  ASSERT_EQ(3u, got.size());
  for (size_t i = 0; i < 3; ++i)
    EXPECT_NEAR(want[i], got[i], 1e-15) << i;
}

/// Materials are built on the core's shaders: the runtime is started.
class FBXMaterialDecoding : public vrdtest::InitializedRuntimeTest {};

} // namespace

// Test the colours: the factor applies before the gamma of 1/2.2; a missing colour is black; ambient and specular
// read as diffuse does.
TEST_F(FBXMaterialDecoding, ColoursWithFactorAndGamma) {
  struct Case {
    const char* name;
    std::string properties;
    std::vector<double> ambient, diffuse, specular;
  };
  const std::vector<Case> cases = {
      {"grey", color("DiffuseColor", 0.5, 0.5, 0.5) + number("DiffuseFactor", 1), {0, 0, 0},
       {GAMMA_HALF, GAMMA_HALF, GAMMA_HALF}, {0, 0, 0}},
      {"red at half", color("DiffuseColor", 1, 0, 0) + number("DiffuseFactor", 0.5), {0, 0, 0},
       {GAMMA_HALF, 0, 0}, {0, 0, 0}},
      {"ambient and specular",
       color("AmbientColor", 0.5, 0, 0) + color("SpecularColor", 0, 1, 0) + number("SpecularFactor", 0.5),
       {GAMMA_HALF, 0, 0}, {0, 0, 0}, {0, GAMMA_HALF, 0}},
      {"factor without colour", number("DiffuseFactor", 0.5), {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Converted converted = convert(sceneFile(c.properties));
    ASSERT_EQ(1u, converted.materials.size());
    const vrdx::Material& m = *converted.materials[0];
    expectColor(c.ambient, m.ambientColor());
    expectColor(c.diffuse, m.diffuseColor());
    expectColor(c.specular, m.specularColor());
    EXPECT_EQ(L"Brick", m.name());
    EXPECT_TRUE(converted.warnings.empty()) << converted.warnings.front();
  }
}

// Test opacity, reflectivity and shininess: TransparentColor 0.25 with factor 1 gives opacity 0.75, no
// transparency opacity 1; ReflectionColor (0.3, 0.6, 0.9) at 0.5 gives 0.3 without gamma; ShininessExponent
// passes unchanged.
TEST_F(FBXMaterialDecoding, OpacityReflectivityShininess) {
  const Converted a = convert(sceneFile(color("TransparentColor", 0.25, 0.25, 0.25) + number("TransparencyFactor", 1) +
                                        color("ReflectionColor", 0.3, 0.6, 0.9) + number("ReflectionFactor", 0.5) +
                                        number("ShininessExponent", 17.5)));
  ASSERT_EQ(1u, a.materials.size());
  EXPECT_NEAR(0.75, a.materials[0]->opacity(), 1e-12);
  EXPECT_NEAR(0.3, a.materials[0]->reflectivity(), 1e-12);
  EXPECT_EQ(17.5, a.materials[0]->shininess());
  const Converted b = convert(sceneFile(""));
  EXPECT_EQ(1.0, b.materials[0]->opacity());
  EXPECT_EQ(0.0, b.materials[0]->reflectivity());
}

// Test that a property the material leaves out is taken from its type's template: "has the property" means the
// material's own Properties70 or the template's; neither gives black.
TEST_F(FBXMaterialDecoding, TemplateSuppliesMissingProperties) {
  const std::string definitions = "Definitions:  {\n\tObjectType: \"Material\" {\n\t\tCount: 1\n"
                                  "\t\tPropertyTemplate: \"FbxSurfacePhong\" {\n\t\t\tProperties70:  {\n" +
                                  color("DiffuseColor", 0.5, 0.5, 0.5) + number("TransparencyFactor", 1) +
                                  color("TransparentColor", 1, 1, 1) + "\t\t\t}\n\t\t}\n\t}\n}\n";
  const Converted templated = convert(sceneFile(color("TransparentColor", 0.25, 0.25, 0.25), 1, definitions));
  expectColor({GAMMA_HALF, GAMMA_HALF, GAMMA_HALF}, templated.materials[0]->diffuseColor());
  EXPECT_NEAR(0.75, templated.materials[0]->opacity(), 1e-12) << "own value before the template's";
  const Converted plain = convert(sceneFile(""));
  expectColor({0, 0, 0}, plain.materials[0]->diffuseColor());
}

// Test conversion counts over ten nodes of one material: a material that converts is converted once; one whose
// conversion fails is tried again for every node, each time with the warning and the log line, and those
// instances get the default material.
TEST_F(FBXMaterialDecoding, ConvertedOnceOrFailingEveryTime) {
  const std::string text = sceneFile(color("DiffuseColor", 1, 0, 0), 10);
  const Converted ok = convert(text);
  EXPECT_EQ(1, ok.conversions);
  ASSERT_EQ(10u, ok.materials.size());
  for (const auto& material : ok.materials)
    EXPECT_EQ(ok.materials[0], material);

  const Converted failed = convert(text, true);
  EXPECT_EQ(10, failed.conversions);
  const std::wstring warning = L"An error occurred converting effect 'Brick (id: 20)': hook";
  EXPECT_EQ(10, std::count(failed.warnings.begin(), failed.warnings.end(), warning));
  EXPECT_EQ(10, std::count(failed.log.begin(), failed.log.end(),
                           L"FBX decoder: An error occurred converting 'Brick (id: 20)': 'hook'"));
  for (const auto& material : failed.materials) {
    EXPECT_NE(L"Brick", material->name());
    expectColor({1, 1, 1}, material->diffuseColor());
  }
}
