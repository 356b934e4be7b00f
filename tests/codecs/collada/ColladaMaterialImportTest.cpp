//===- tests/codecs/collada/ColladaMaterialImportTest.cpp - Effects in ----===//
//
// The decoder's materials through vrdx::DataBackend::resolveGeometry on
// hand-written documents in a package folder mapped by a resolve map:
// common-profile values and their refusals, effect failures, texture keys
// with their fallback, texture-coordinate bindings and binding
// inconsistencies; and the textured models of assimp-testmodels.
//
//===----------------------------------------------------------------------===//
#include "ColladaSchema.h"

#include "codecs/obj/ObjImportSupport.h"
#include "codecs/obj/ObjTestSupport.h"
#include "support/PythonOracle.h"
#include "support/TestLocales.h"

#include "util/StringConversion.h"
#include "vrdx/DataBackend.h"
#include "vrdx/Geometry.h"
#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/Mesh.h"
#include "vrdx/Texture.h"
#include "vrdx/URIUtils.h"

#include <gmock/gmock.h>

using testing::HasSubstr;
using testing::Not;

namespace materialimporttest {

const char* const HEADER = R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
)";

std::string assetWithTool(const std::string& tool) {
  return "<asset>" + (tool.empty() ? std::string() : "<contributor><authoring_tool>" + tool + "</authoring_tool></contributor>") +
         "<created>2026-12-28T00:00:00</created><modified>2026-12-28T00:00:00</modified></asset>\n";
}

/// One triangle with two texture-coordinate sets (set 0 and set 1, or only \p sets) and material symbol "m".
std::string triangleGeometry(const std::vector<int>& sets = {0, 1}) {
  const auto source = [](const std::string& id, const std::string& values, int stride) {
    const size_t count = size_t(std::count(values.begin(), values.end(), ' ') + 1);
    std::string params = stride == 3 ? "<param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/>"
                                       "<param name=\"Z\" type=\"float\"/>"
                                     : "<param name=\"S\" type=\"float\"/><param name=\"T\" type=\"float\"/>";
    return "<source id=\"" + id + "\"><float_array id=\"" + id + "-a\" count=\"" + std::to_string(count) + "\">" +
           values + "</float_array><technique_common><accessor source=\"#" + id + "-a\" count=\"" +
           std::to_string(count / size_t(stride)) + "\" stride=\"" + std::to_string(stride) + "\">" + params +
           "</accessor></technique_common></source>";
  };
  std::string inputs = "<input semantic=\"VERTEX\" source=\"#g-v\" offset=\"0\"/>";
  std::string sources = source("g-p", "0 0 0 1 0 0 0 1 0", 3);
  for (int set : sets) {
    const std::string id = "g-t" + std::to_string(set);
    sources += source(id, set == 0 ? "0 0 1 0 0 1" : "0.5 0.5 0.75 0.5 0.5 0.75", 2);
    inputs += "<input semantic=\"TEXCOORD\" source=\"#" + id + "\" offset=\"0\" set=\"" + std::to_string(set) + "\"/>";
  }
  return "<library_geometries><geometry id=\"g\" name=\"g\"><mesh>" + sources +
         "<vertices id=\"g-v\"><input semantic=\"POSITION\" source=\"#g-p\"/></vertices>"
         "<triangles count=\"1\" material=\"m\">" +
         inputs + "<p>0 1 2</p></triangles></mesh></geometry></library_geometries>\n";
}

/// An instance of the triangle binding symbol "m" to \p target with \p vertexInputs inside instance_material.
std::string boundInstance(const std::string& target, const std::string& vertexInputs = "",
                          const std::string& symbol = "m") {
  return "<instance_geometry url=\"#g\"><bind_material><technique_common><instance_material symbol=\"" + symbol +
         "\" target=\"#" + target + "\">" + vertexInputs +
         "</instance_material></technique_common></bind_material></instance_geometry>";
}

std::string vertexInput(const std::string& semantic, int set) {
  return "<bind_vertex_input semantic=\"" + semantic + "\" input_semantic=\"TEXCOORD\" input_set=\"" +
         std::to_string(set) + "\"/>";
}

/// The image "img" at \p reference, sampled as "samp".
std::string imageLibrary(const std::string& reference) {
  return "<library_images><image id=\"img\" name=\"img\"><init_from>" + reference +
         "</init_from></image></library_images>\n";
}

const char* const SAMPLER = "<newparam sid=\"surf\"><surface type=\"2D\"><init_from>img</init_from></surface></newparam>"
                            "<newparam sid=\"samp\"><sampler2D><source>surf</source></sampler2D></newparam>";

/// A document: material "mat" named "Brick" of effect "fx" whose phong holds \p shading, the triangle, and nodes.
std::string document(const std::string& shading, const std::string& nodes, const std::string& extraLibraries = "",
                     const std::string& tool = "", const std::string& params = SAMPLER,
                     const std::vector<int>& sets = {0, 1}) {
  return HEADER + assetWithTool(tool) + extraLibraries +
         "<library_materials><material id=\"mat\" name=\"Brick\"><instance_effect url=\"#fx\"/></material>"
         "</library_materials>\n<library_effects><effect id=\"fx\" name=\"fx\"><profile_COMMON>" +
         params + "<technique sid=\"common\"><phong>" + shading +
         "</phong></technique></profile_COMMON></effect></library_effects>\n" + triangleGeometry(sets) +
         "<library_visual_scenes><visual_scene id=\"scene\">" + nodes +
         "</visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#scene\"/></scene></COLLADA>\n";
}

std::string colorOf(const char* channel, const std::string& rgba) {
  return std::string("<") + channel + "><color>" + rgba + "</color></" + channel + ">";
}

std::string floatOf(const char* channel, const std::string& value) {
  return std::string("<") + channel + "><float>" + value + "</float></" + channel + ">";
}

std::string textureOf(const char* channel, const std::string& texcoord = "UV0") {
  return std::string("<") + channel + "><texture texture=\"samp\" texcoord=\"" + texcoord + "\"/></" + channel + ">";
}

struct Decoded {
  std::shared_ptr<vrdx::Geometry> geometry;
  std::wstring warnings;
  std::string error;

  const vrdx::Mesh& mesh(size_t i = 0) const { return *geometry->getMeshes().at(i); }
  const vrdx::Material& material(size_t mesh = 0) const { return *geometry->getMeshes().at(mesh)->getMaterials().at(0); }
};

/// The key of the first texture of \p shaderKey, "-" without a valid one.
std::wstring textureKey(const vrdx::Material& material, const wchar_t* shaderKey) {
  const auto& textures = material.getTextureArray(shaderKey);
  if (textures.empty() || !textures[0] || !textures[0]->isValid())
    return L"-";
  return material.getStringArray(shaderKey).at(0);
}

class ColladaMaterialImportTest : public objtest::ObjImportTest {
protected:
  void SetUp() override {
    ObjImportTest::SetUp();
    addFile(L"models/tex/brick.png", objtest::makePNG(1, 1, 200, 100, 50));
    addFile(L"models/x.png", objtest::makePNG(1, 1, 1, 2, 3));
    addFile(L"models/my tex.png", objtest::makePNG(1, 1, 4, 5, 6));
    addFile(L"textures/x.png", objtest::makePNG(1, 1, 7, 8, 9));
  }

  /// Decodes \p text as the package's "models/doc.dae" (schema-checked first unless \p checkSchema is false).
  Decoded decode(const std::string& text, bool checkSchema = true) {
    addFile(L"models/doc.dae", text);
    if (checkSchema)
      colladatest::expectSchemaValid(mFolder.path() / "package" / "models" / "doc.dae");
    Decoded out;
    try {
      out.geometry = vrdx::DataBackend::resolveGeometry(nullptr, L"models/doc.dae", map(), &out.warnings);
    } catch (const std::exception& error) {
      out.error = error.what();
    }
    return out;
  }
};

// Test the common-profile values: four-component colours, the material's name, shininess and reflectivity in
// range, -1 ignored silently, out-of-range values refused with their texts ("%f" in the classic locale, also
// under a German global locale), opacity from the transparent alpha with the exporter quirks.
TEST_F(ColladaMaterialImportTest, CommonProfileValues) {
  VRD_REQUIRE_COLLADA_SCHEMA();
  const std::shared_ptr<vrdx::Material> defaults = vrdx::MaterialBuilder().createSharedAndReset();
  struct Case {
    std::string shading;
    std::string tool;
    std::wstring warnings;
    std::function<void(const vrdx::Material&)> check;
  } cases[] = {
      {colorOf("ambient", "0.25 0.5 0.75 1") + colorOf("diffuse", "0.5 0.5 0.5 1") +
           colorOf("specular", "0.125 0.25 0.375 0.5"),
       "", L"",
       [](const vrdx::Material& m) {
         EXPECT_EQ(L"Brick", m.getString(L"name"));
         // The builder keeps the first three of the four values.
         EXPECT_EQ((std::vector<double>{0.5, 0.5, 0.5}), m.getFloatArray(L"diffuseColor"));
         EXPECT_EQ((std::vector<double>{0.25, 0.5, 0.75}), m.getFloatArray(L"ambientColor"));
         EXPECT_THAT(m.getFloatArray(L"specularColor"),
                     testing::Pointwise(testing::DoubleNear(1e-7), std::vector<double>{0.125, 0.25, 0.375}));
       }},
      {floatOf("shininess", "64") + floatOf("reflectivity", "0.5"), "", L"",
       [](const vrdx::Material& m) {
         EXPECT_EQ(64, m.getFloat(L"shininess"));
         EXPECT_EQ(0.5, m.getFloat(L"reflectivity"));
       }},
      {floatOf("shininess", "200") + floatOf("reflectivity", "-2.5"), "",
       L"COLLADA Reader: ignored invalid shininess value 200.000000\n"
       L"COLLADA Reader: ignored invalid reflectivity value -2.500000\n",
       [&](const vrdx::Material& m) {
         EXPECT_EQ(defaults->getFloat(L"shininess"), m.getFloat(L"shininess"));
         EXPECT_EQ(defaults->getFloat(L"reflectivity"), m.getFloat(L"reflectivity"));
       }},
      {floatOf("shininess", "-1"), "", L"",
       [&](const vrdx::Material& m) { EXPECT_EQ(defaults->getFloat(L"shininess"), m.getFloat(L"shininess")); }},
      {"<transparent><color>1 1 1 0</color></transparent>", "", L"",
       [](const vrdx::Material& m) { EXPECT_EQ(0, m.getFloat(L"opacity")); }},
      {"<transparent><color>1 1 1 0</color></transparent>", "ColladaMaya v2.03b", L"",
       [](const vrdx::Material& m) { EXPECT_EQ(1, m.getFloat(L"opacity")); }},
      {"<transparent><color>1 1 1 0</color></transparent>", "SketchUp 6.4.112", L"",
       [](const vrdx::Material& m) { EXPECT_EQ(1, m.getFloat(L"opacity")); }},
      {"<transparent><color>1 1 1 0.25</color></transparent>", "", L"",
       [](const vrdx::Material& m) { EXPECT_EQ(0.25, m.getFloat(L"opacity")); }},
  };
  const auto run = [&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.shading + " / " + c.tool);
      const Decoded d = decode(document(c.shading, "<node id=\"n\">" + boundInstance("mat") + "</node>", "", c.tool));
      ASSERT_TRUE(d.error.empty()) << d.error;
      EXPECT_EQ(c.warnings, d.warnings);
      ASSERT_EQ(1u, d.geometry->getMeshes().size());
      c.check(d.material());
    }
  };
  run();
  const std::optional<std::locale> german = vrdtest::loadNamedLocale("de_DE.UTF-8");
  if (german) {
    const vrdtest::ScopedGlobalLocale scoped(*german);
    run();
  } else if (vrdtest::isCI()) {
    FAIL() << "de_DE.UTF-8 missing (scripts/make-test-locales.sh, LOCPATH)";
  }
}

// Test effect failures: an effect without profile_COMMON, a sampler whose surface names no image of the library,
// and an image whose URI is not valid each give their warning, and the mesh keeps a material.
TEST_F(ColladaMaterialImportTest, EffectFailures) {
  const std::string node = "<node id=\"n\">" + boundInstance("mat") + "</node>";
  const std::string glslOnly =
      HEADER + assetWithTool("") +
      "<library_materials><material id=\"mat\" name=\"Brick\"><instance_effect url=\"#fx\"/></material>"
      "</library_materials><library_effects><effect id=\"fx\" name=\"fx\"><profile_GLSL><technique sid=\"t\">"
      "<pass sid=\"p\"/></technique></profile_GLSL></effect></library_effects>" +
      triangleGeometry() + "<library_visual_scenes><visual_scene id=\"scene\">" + node +
      "</visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#scene\"/></scene></COLLADA>\n";
  const Decoded glsl = decode(glslOnly, false);
  ASSERT_TRUE(glsl.error.empty()) << glsl.error;
  EXPECT_THAT(glsl.warnings, testing::StartsWith(L"error while processing effect 'fx (id: "));
  EXPECT_THAT(glsl.warnings, testing::EndsWith(L")': illegal number of effects.\n"));
  EXPECT_EQ(1, std::count(glsl.warnings.begin(), glsl.warnings.end(), L'\n'));

  const Decoded unknownImage = decode(document(textureOf("diffuse"), node, imageLibrary("tex/brick.png"), "",
                                               "<newparam sid=\"surf\"><surface type=\"2D\"><init_from>other"
                                               "</init_from></surface></newparam><newparam sid=\"samp\"><sampler2D>"
                                               "<source>surf</source></sampler2D></newparam>"),
                                      false);
  ASSERT_TRUE(unknownImage.error.empty()) << unknownImage.error;
  EXPECT_THAT(unknownImage.warnings, HasSubstr(L"caught exception while processing effect 'fx (id: "));
  EXPECT_THAT(unknownImage.warnings, HasSubstr(L"': image id not found in image library\n"));
  EXPECT_EQ(L"-", textureKey(unknownImage.material(), L"diffuseMap"));

  const Decoded invalid = decode(document("", node, imageLibrary(""), ""), false);
  ASSERT_TRUE(invalid.error.empty()) << invalid.error;
  EXPECT_THAT(invalid.warnings, HasSubstr(L"COLLADA Reader: detected invalid image entry 'img'\n"));
}

// Test the texture keys: a reference beside the asset and one climbing inside the package resolve at the first
// attempt; a reference the package lacks falls back to the file name beside the asset with the warning naming
// both keys; a reference above the package root is refused without a look-up and falls back the same way;
// percent escapes are decoded; diffuse, specular and transparent textures fill their slots.
TEST_F(ColladaMaterialImportTest, TextureKeys) {
  VRD_REQUIRE_COLLADA_SCHEMA();
  const std::string node = "<node id=\"n\">" + boundInstance("mat") + "</node>";
  struct Case {
    std::string reference;
    std::wstring key;
    std::wstring warnings;
  } cases[] = {
      {"tex/brick.png", L"models/tex/brick.png", L""},
      {"../textures/x.png", L"textures/x.png", L""},
      {"sub/x.png", L"models/x.png",
       L"Could not resolve texture 'models/sub/x.png' - using 'models/x.png' instead.\n\n"},
      {"../../../../etc/x.png", L"models/x.png",
       L"Could not resolve texture '../../../../etc/x.png' - using 'models/x.png' instead.\n\n"},
      {"my%20tex.png", L"models/my tex.png", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    const Decoded d = decode(document(textureOf("diffuse"), node, imageLibrary(c.reference)));
    ASSERT_TRUE(d.error.empty()) << d.error;
    EXPECT_EQ(c.warnings, d.warnings);
    EXPECT_EQ(c.key, textureKey(d.material(), L"diffuseMap"));
  }
  const Decoded slots = decode(document(textureOf("specular") + textureOf("transparent"), node,
                                        imageLibrary("tex/brick.png")));
  ASSERT_TRUE(slots.error.empty()) << slots.error;
  EXPECT_EQ(L"models/tex/brick.png", textureKey(slots.material(), L"specularMap"));
  EXPECT_EQ(L"models/tex/brick.png", textureKey(slots.material(), L"opacityMap"));
  EXPECT_EQ(L"-", textureKey(slots.material(), L"diffuseMap"));
}

// Test the texture-coordinate binding: a bound semantic takes its input set, an unbound one set 0, a primitive
// without set 0 leaves the mesh without coordinates and gives the once-only warning; specular and transparent
// textures fill uv sets 3 and 4; a mesh carries only the uv sets its materials use.
TEST_F(ColladaMaterialImportTest, TextureCoordinateBindings) {
  VRD_REQUIRE_COLLADA_SCHEMA();
  const std::string images = imageLibrary("tex/brick.png");
  const auto uvs = [](const Decoded& d, uint32_t set) {
    const vrdx::Mesh& mesh = d.mesh();
    return set < mesh.getUVSetsCount() ? mesh.getUVCoords(set) : std::vector<double>();
  };
  const std::vector<double> set0 = {0, 0, 1, 0, 0, 1};
  const std::vector<double> set1 = {0.5, 0.5, 0.75, 0.5, 0.5, 0.75};

  const Decoded bound =
      decode(document(textureOf("diffuse"), "<node id=\"n\">" + boundInstance("mat", vertexInput("UV0", 1)) + "</node>",
                      images));
  ASSERT_TRUE(bound.error.empty()) << bound.error;
  EXPECT_EQ(L"", bound.warnings);
  EXPECT_EQ(set1, uvs(bound, 0));
  EXPECT_EQ(1u, bound.mesh().getUVSetsCount());

  const Decoded unbound =
      decode(document(textureOf("diffuse", "OTHER"), "<node id=\"n\">" + boundInstance("mat", vertexInput("UV0", 1)) +
                                                          "</node>",
                      images));
  ASSERT_TRUE(unbound.error.empty()) << unbound.error;
  EXPECT_EQ(set0, uvs(unbound, 0));

  const Decoded noSetZero = decode(
      document(textureOf("diffuse", "OTHER"),
               "<node id=\"a\">" + boundInstance("mat", vertexInput("UV0", 1)) + "</node><node id=\"b\">" +
                   boundInstance("mat", vertexInput("UV0", 1)) + "</node>",
               images, "", SAMPLER, {1}));
  ASSERT_TRUE(noSetZero.error.empty()) << noSetZero.error;
  EXPECT_EQ(L"Ignored some texture coordinate bindings because of missing texture definitions.\n",
            noSetZero.warnings);
  EXPECT_TRUE(uvs(noSetZero, 0).empty());

  const Decoded slots = decode(document(textureOf("specular", "UV0") + textureOf("transparent", "UV1"),
                                        "<node id=\"n\">" +
                                            boundInstance("mat", vertexInput("UV0", 1) + vertexInput("UV1", 0)) +
                                            "</node>",
                                        images));
  ASSERT_TRUE(slots.error.empty()) << slots.error;
  EXPECT_EQ(L"", slots.warnings);
  EXPECT_TRUE(uvs(slots, 0).empty());
  EXPECT_EQ(set1, uvs(slots, 3));
  EXPECT_EQ(set0, uvs(slots, 4));
}

// Test the binding inconsistencies: an instance binding another symbol, a target that is no material, a material
// whose effect is missing each keep the default material with their warning; two instances with different
// bindings give two meshes with different materials, both made from one effect share its values.
TEST_F(ColladaMaterialImportTest, BindingInconsistencies) {
  const std::wstring defaultName = vrdx::MaterialBuilder().createSharedAndReset()->getString(L"name");
  const std::string shading = colorOf("diffuse", "0.5 0.25 0.125 1");

  const Decoded otherSymbol = decode(document(shading, "<node id=\"n\">" + boundInstance("mat", "", "x") + "</node>"),
                                     false);
  ASSERT_TRUE(otherSymbol.error.empty()) << otherSymbol.error;
  EXPECT_THAT(util::toUTF8FromUTF16(otherSymbol.warnings), testing::MatchesRegex("detected face material inconsistency, skipping face "
                                                          "material with id [0-9]+\n"));
  EXPECT_EQ(defaultName, otherSymbol.material().getString(L"name"));

  const Decoded noMaterial = decode(document(shading, "<node id=\"n\">" + boundInstance("nothing") + "</node>"), false);
  ASSERT_TRUE(noMaterial.error.empty()) << noMaterial.error;
  EXPECT_THAT(noMaterial.warnings, HasSubstr(L"detected material binding inconsistency for material id: "));
  EXPECT_EQ(defaultName, noMaterial.material().getString(L"name"));

  const std::string twoMaterials =
      "<library_materials><material id=\"glass\" name=\"Glass\"><instance_effect url=\"#fx\"/></material>"
      "<material id=\"lost\" name=\"Lost\"><instance_effect url=\"#nofx\"/></material></library_materials>";
  std::string text = document(shading,
                              "<node id=\"a\">" + boundInstance("mat") + "</node><node id=\"b\">" +
                                  boundInstance("glass") + "</node><node id=\"c\">" + boundInstance("lost") + "</node>",
                              twoMaterials);
  const Decoded shared = decode(text, false);
  ASSERT_TRUE(shared.error.empty()) << shared.error;
  ASSERT_EQ(3u, shared.geometry->getMeshes().size());
  EXPECT_EQ(L"Brick", shared.material(0).getString(L"name"));
  EXPECT_EQ(L"Glass", shared.material(1).getString(L"name"));
  EXPECT_EQ(shared.material(0).getFloatArray(L"diffuseColor"), shared.material(1).getFloatArray(L"diffuseColor"));
  EXPECT_EQ((std::vector<double>{0.5, 0.25, 0.125}), shared.material(1).getFloatArray(L"diffuseColor"));
  EXPECT_EQ(defaultName, shared.material(2).getString(L"name"));
  EXPECT_THAT(shared.warnings, HasSubstr(L"detected effect binding inconsistency for material id: "));
}

// Test the double-sided value: SketchUp 7 writes double-sided faces as reversed twins, so its materials are placed
// single-sided; another tool's twins keep the default.
TEST_F(ColladaMaterialImportTest, SketchUpTwinsAreSingleSided) {
  const bool defaultValue = vrdx::MaterialBuilder().createSharedAndReset()->getBool(L"doubleSided");
  ASSERT_TRUE(defaultValue) << "the twins test needs a double-sided default";
  const auto twins = [](std::string text) {
    const std::string one = "<triangles count=\"1\" material=\"m\">";
    text.replace(text.find(one), one.size(), "<triangles count=\"2\" material=\"m\">");
    const std::string p = "<p>0 1 2</p>";
    text.replace(text.find(p), p.size(), "<p>0 1 2 0 2 1</p>");
    return text;
  };
  const std::string node = "<node id=\"n\">" + boundInstance("mat") + "</node>";
  const Decoded sketchUp = decode(twins(document(colorOf("diffuse", "0.5 0.5 0.5 1"), node, "", "SketchUp 7.1.6860")));
  ASSERT_TRUE(sketchUp.error.empty()) << sketchUp.error;
  EXPECT_FALSE(sketchUp.material().getBool(L"doubleSided"));
  EXPECT_EQ(L"Brick", sketchUp.material().getString(L"name"));
  const Decoded other = decode(twins(document(colorOf("diffuse", "0.5 0.5 0.5 1"), node)));
  ASSERT_TRUE(other.error.empty()) << other.error;
  EXPECT_EQ(defaultValue, other.material().getBool(L"doubleSided"));
}

// Test assimp-testmodels: duck.dae's material gets duckCM.tga through the image decoder without the fallback
// warning, with the pixels PIL reads from the file; sphere.dae and cube_with_2UVs.DAE decode with materials.
TEST_F(ColladaMaterialImportTest, ThirdPartyModels) {
  const std::string folder = "/usr/share/assimp/models/Collada/";
  if (!std::filesystem::exists(folder + "duck.dae")) {
    if (vrdtest::isCI())
      FAIL() << "assimp-testmodels is missing";
    GTEST_SKIP() << "assimp-testmodels is missing";
  }
  VRD_REQUIRE_PYTHON_MODULE("PIL", "python3-pil");
  const auto decodeModel = [&](const std::string& name) {
    Decoded out;
    const std::wstring uri = vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow(folder + name))->wstring();
    try {
      out.geometry = vrdx::DataBackend::resolveGeometry(nullptr, uri, nullptr, &out.warnings);
    } catch (const std::exception& error) {
      out.error = error.what();
    }
    return out;
  };
  const Decoded duck = decodeModel("duck.dae");
  ASSERT_TRUE(duck.error.empty()) << duck.error;
  EXPECT_THAT(duck.warnings, Not(HasSubstr(L"Could not resolve texture")));
  const auto& textures = duck.material().getTextureArray(L"diffuseMap");
  ASSERT_FALSE(textures.empty());
  ASSERT_TRUE(textures[0] && textures[0]->isValid());
  EXPECT_THAT(duck.material().getStringArray(L"diffuseMap").at(0), HasSubstr(L"duckCM.tga"));
  const vrdx::Texture& texture = *textures[0];
  ASSERT_EQ(vrdx::Texture::RGB8, texture.getFormat());
  // PIL's rows run top-down; the texture's bottom-up.
  const std::string pil = vrdtest::runPython(
      "import sys\nfrom PIL import Image\nim = Image.open(sys.stdin.read().strip()).convert('RGB')\n"
      "print('%d %d' % im.size, im.transpose(Image.FLIP_TOP_BOTTOM).tobytes().hex())\n",
      folder + "duckCM.tga");
  const uint8_t* pixels = texture.getBuffer();
  static const char* const HEX = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < size_t(texture.getWidth()) * texture.getHeight() * 3; ++i) {
    hex += HEX[pixels[i] >> 4];
    hex += HEX[pixels[i] & 15];
  }
  EXPECT_EQ(std::to_string(texture.getWidth()) + " " + std::to_string(texture.getHeight()) + " " + hex + "\n", pil);
  EXPECT_FALSE(duck.mesh().getUVCoords(0).empty());

  for (const char* name : {"sphere.dae", "cube_with_2UVs.DAE"}) {
    SCOPED_TRACE(name);
    const Decoded d = decodeModel(name);
    ASSERT_TRUE(d.error.empty()) << d.error;
    ASSERT_FALSE(d.geometry->getMeshes().empty());
    EXPECT_FALSE(d.mesh().getMaterials().empty());
  }
}

} // namespace materialimporttest
