//===- tests/codecs/unreal/DatasmithLayerTest.cpp - The Datasmith layer ---===//
//
// Number texts, name rules and linear colours exactly; the scene document
// and the mesh files read back by independent readers (lxml, and
// read_mesh.py written from docs/datasmith-mesh.md).
//
//===----------------------------------------------------------------------===//
#include "codecs/unreal/ds/CallLog.h"
#include "codecs/unreal/ds/Colors.h"
#include "codecs/unreal/ds/DatasmithUtils.h"
#include "codecs/unreal/ds/Mesh.h"
#include "codecs/unreal/ds/MeshExporter.h"
#include "codecs/unreal/ds/SceneExporter.h"
#include "codecs/unreal/ds/SceneFactory.h"
#include "codecs/unreal/ds/SceneXml.h"
#include "codecs/unreal/ds/String.h"

#include "support/PythonOracle.h"
#include "support/TestFiles.h"
#include "support/TestLocales.h"

#include "util/StringConversion.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace unreal::ds;

// Copies the bytes with memcpy, so a comparison of results tells -0.0f from 0.0f, which == on
// floats does not. For 1.0f the result is 0x3F800000.
uint32_t bits(float value) {
  uint32_t b = 0;
  std::memcpy(&b, &value, 4);
  return b;
}

// Overload resolution picks the width from the argument: a double yields eight bytes and is
// compared with a uint64_t, as for the texture coordinates below. Narrowing an argument to float
// first would select the other overload and lose bits.
uint64_t bits(double value) {
  uint64_t b = 0;
  std::memcpy(&b, &value, 8);
  return b;
}

// The quotes serve twice: as a Python string literal in the scripts and as one shell word in the
// xmllint command. Nothing is escaped, so the path must hold no single quote and no backslash.
std::string quoted(const std::filesystem::path& path) {
  return "'" + path.string() + "'";
}

// Holds the expectations apart from any locale, so that one test can run the same table several
// times under different global locales.
void expectFloatTexts() {
  // The rows fix three habits of the text: at least one digit after the point (3.0), no exponent
  // however large or small the value (1e20 and 1e-7 are spelled out), and the short form of a
  // value (0.1, not its long binary expansion). Negative zero keeps its sign, while nan and the
  // infinities get no ".0".
  const std::pair<double, const wchar_t*> cases[] = {
      {1.0, L"1.0"},
      {0.5, L"0.5"},
      {3.0, L"3.0"},
      {-2.25, L"-2.25"},
      {0.1, L"0.1"},
      {1e20, L"100000000000000000000.0"},
      {1e-7, L"0.0000001"},
      {-0.0, L"-0.0"},
      {std::numeric_limits<double>::quiet_NaN(), L"nan"},
      {-std::numeric_limits<double>::infinity(), L"-inf"},
      {std::numeric_limits<double>::infinity(), L"inf"},
      {1234567.0, L"1234567.0"},
  };
  for (const auto& [value, text] : cases)
    EXPECT_EQ(std::wstring(text), FString::SanitizeFloat(value, 1).wide()) << value;
  // Float and double arguments are mixed on purpose of coverage: 1.52f is not exactly 1.52, but at
  // six digits it still rounds to 1.520000.
  EXPECT_EQ(L"(R=0.500000,G=1.520000,B=5.000000,A=1.000000)",
            FString::PrintfImpl("(R=%f,G=%f,B=%f,A=%f)", 0.5, 1.52f, 5.0, 1.0).wide());
  // "%%" gives one percent sign and takes no argument. The number has seven digits before the
  // point, so a locale that groups digits would show here.
  EXPECT_EQ(L"1234567.500000 100%", FString::PrintfImpl("%f 100%%", 1234567.5).wide());
}

} // namespace

// Test the linear table at the branch ends and against numpy, bit for bit.
TEST(DatasmithColors, LinearTableFollowsTheFormula) {
  const auto& table = FLinearColor::sRGBToLinearTable;
  // Comparing bits demands positive zero; EXPECT_EQ on the floats would let -0.0f pass.
  EXPECT_EQ(0u, bits(table[0]));
  // Index 10 is the last on the straight branch: 10/255 is about 0.0392, below the limit 0.04045,
  // while 11/255 is about 0.0431 and takes the power branch on the next line. Both expectations
  // are computed in double and cast once at the end, since working in float could change the last
  // bit.
  EXPECT_EQ(bits(static_cast<float>(10.0 / 255.0 / 12.92)), bits(table[10]));
  EXPECT_EQ(bits(static_cast<float>(std::pow((11.0 / 255.0 + 0.055) / 1.055, 2.4))), bits(table[11]));
  // The expected decimal has six digits, hence a tolerance in place of bits. Index 127 is about
  // 0.498 before the power and 0.2122 after it.
  EXPECT_NEAR(0.212231, table[127], 1e-6);
  // The top entry has to be exactly one. The script below sets its own last entry likewise, so
  // rounding in the power cannot decide the comparison.
  EXPECT_EQ(bits(1.0f), bits(table[255]));

  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  // The script computes in float64, converts to float32 once and prints the bit patterns as
  // integers, so no decimal text can round a value on its way back.
  const std::string script = "import numpy as np\n"
                             "c = np.arange(256, dtype=np.float64) / 255.0\n"
                             "v = np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4).astype(np.float32)\n"
                             "v[255] = np.float32(1.0)\n"
                             "print(' '.join(str(int(b)) for b in v.view(np.uint32)))\n";
  // The patterns arrive as doubles. A double holds every 32-bit integer exactly, so the cast back
  // to uint32_t in the loop loses nothing.
  const std::vector<double> expected = vrdtest::parseOracleNumbers(vrdtest::runPython(script));
  // Stops here on a wrong count, because the loop below indexes expected up to 255.
  ASSERT_EQ(256u, expected.size());
  for (std::size_t i = 0; i < 256; ++i)
    EXPECT_EQ(static_cast<uint32_t>(expected[i]), bits(table[i])) << i;
}

// Test the float and printf texts in the classic locale, under a grouping
// numpunct and under de_DE.UTF-8: the global locale never shows.
TEST(DatasmithString, FloatTextsIgnoreTheGlobalLocale) {
  expectFloatTexts();
  {
    // The inner block ends the life of this guard before the German locale is installed, so the
    // two do not nest.
    const vrdtest::ScopedGlobalLocale grouping(vrdtest::makeGroupingLocale());
    expectFloatTexts();
  }
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  // German writes a comma as the decimal mark, so text formatted through the global locale would
  // differ from the table in its first row already.
  const vrdtest::ScopedGlobalLocale scoped(*german);
  expectFloatTexts();
}

// Test that unsupported directives and unpaired arguments are refused.
TEST(DatasmithString, PrintfRefusesOtherForms) {
  // The argument is an int that would suit %d, so the refusal concerns the directive itself. The
  // next two lines refuse one argument too few and one too many.
  EXPECT_THROW(FString::PrintfImpl("%d", 1), std::invalid_argument);
  EXPECT_THROW(FString::PrintfImpl("%f %f", 1.0), std::invalid_argument);
  EXPECT_THROW(FString::PrintfImpl("%f", 1.0, 2.0), std::invalid_argument);
  // The percent sign at the end of the format starts a directive that never comes; it is refused
  // rather than printed as it stands.
  EXPECT_THROW(FString::PrintfImpl("50%", 1.0), std::invalid_argument);
  // Narrow text is decoded as UTF-8: the two bytes C3 A4 become one character, not two.
  EXPECT_EQ(L"\u00e4", FString("\xc3\xa4").wide());
  // The cast selects the constructor for narrow text. A null pointer counts as empty text and does
  // not throw.
  EXPECT_TRUE(FString(static_cast<const char*>(nullptr)).IsEmpty());
}

// Test the object-name rule: every listed character, white space and control
// characters become "_"; the rest, non-ASCII included, stays.
TEST(DatasmithUtils, SanitizeObjectName) {
  const std::wstring listed = L".,:;'\"/\\|?*<>&%$#@!^()[]{}~";
  // The expected text has the length of the input: each character is replaced on its own and runs
  // are not merged.
  EXPECT_EQ(std::wstring(listed.size(), L'_'), FDatasmithUtils::SanitizeObjectName(FString(listed)).wide());
  // In the first row the dot, the blank and both parentheses are replaced one by one, so " ("
  // leaves two underscores. Literals are split after \x01 and before d because a hex escape takes
  // in all hex digits that follow, and b and d are such digits.
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"Brick.01 (x)", L"Brick_01__x_"},
      {L"a\tb", L"a_b"},
      {std::wstring(L"a\x01"
                    L"b"),
       L"a_b"},
      {L"a\u00a0b\u3000c\x7f"
       L"d\x85",
       L"a_b_c_d_"},
      {L"\u00e4-+=`_\U0001F600", L"\u00e4-+=`_\U0001F600"},
      {L"", L""},
  };
  for (const auto& [name, expected] : cases)
    EXPECT_EQ(expected, FDatasmithUtils::SanitizeObjectName(FString(name)).wide());
}

// Test the file-name rule: path separators and the other listed characters
// and control characters become "_"; dots, blanks and "ä" stay.
TEST(DatasmithUtils, SanitizeFileName) {
  const std::wstring listed = L"/\\:*?\"<>|";
  EXPECT_EQ(std::wstring(listed.size(), L'_'), FDatasmithUtils::SanitizeFileName(FString(listed)).wide());
  // "../x" loses only its slash and becomes ".._x", a single path component that can no longer
  // climb. The row with dot, semicolon, ampersand and parentheses holds characters that
  // SanitizeObjectName replaces but this rule keeps.
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"../x", L".._x"},
      {L"a\tb", L"a_b"},
      {std::wstring(L"a\x01"
                    L"b"),
       L"a_b"},
      {L"\u00e4 b.c;d&e(f)", L"\u00e4 b.c;d&e(f)"},
      {L"", L""},
  };
  for (const auto& [name, expected] : cases)
    EXPECT_EQ(expected, FDatasmithUtils::SanitizeFileName(FString(name)).wide());
}

// Test that factories answer fresh elements with the name and defaults, and
// that the assets folder sits beside the scene file.
TEST(DatasmithElements, FactoriesAnswerFreshElements) {
  const auto a = FDatasmithSceneFactory::CreateTexture(L"t");
  const auto b = FDatasmithSceneFactory::CreateTexture(L"t");
  ASSERT_TRUE(a && b);
  // Two requests for the same name must give two objects; a factory that shared them would let a
  // change to one show in the other.
  EXPECT_NE(a.get(), b.get());
  EXPECT_STREQ(L"t", a->GetName());
  EXPECT_STREQ(L"", a->GetLabel());
  EXPECT_EQ(0, a->GetTextureMode());
  // A null name is accepted and read back as the empty string, so GetName can be compared without
  // a null check.
  EXPECT_TRUE(FDatasmithSceneFactory::CreateScene(nullptr));
  EXPECT_STREQ(L"", FDatasmithSceneFactory::CreateScene(nullptr)->GetName());
  const auto property = FDatasmithSceneFactory::CreateKeyValueProperty(L"k");
  // A new property is a Float until SetPropertyType says otherwise, whatever its value text holds.
  EXPECT_EQ(EDatasmithKeyValuePropertyType::Float, property->GetPropertyType());
  EXPECT_EQ(0, FDatasmithSceneFactory::CreateUEPbrMaterial(L"m")->GetExpressionsCount());
  EXPECT_EQ(0, FDatasmithSceneFactory::CreateMaterialInstance(L"m")->GetPropertiesCount());
  // A null element is refused when it is added, not later when the scene is written.
  EXPECT_THROW(FDatasmithSceneFactory::CreateScene(L"s")->AddTexture(nullptr), std::invalid_argument);

  FDatasmithSceneExporter exporter;
  exporter.SetName(L"city");
  exporter.SetOutputPath(L"/out");
  // The folder is the output path, a slash, the name and "_Assets". The same answer is expected
  // after the next call, whose path already ends in a slash, so the separator must not be doubled.
  EXPECT_STREQ(L"/out/city_Assets", exporter.GetAssetsOutputPath());
  exporter.SetOutputPath(L"/out/");
  EXPECT_STREQ(L"/out/city_Assets", exporter.GetAssetsOutputPath());
  // The name goes through the file-name rule here: "../up" becomes ".._up" and the folder stays
  // below /out.
  exporter.SetName(L"../up");
  EXPECT_STREQ(L"/out/.._up_Assets", exporter.GetAssetsOutputPath());
}

// Test the scene document against one written by hand from
// docs/datasmith-scene.md, compared by lxml in canonical form, and that
// xmllint accepts it.
TEST(DatasmithSceneXml, EqualsTheDocumentedForm) {
  VRD_REQUIRE_PYTHON_MODULE("lxml", "python3-lxml");
  auto scene = FDatasmithSceneFactory::CreateScene(L"scene");
  auto texture = FDatasmithSceneFactory::CreateTexture(L"T_brick");
  texture->SetFile(L"/out/scene_Assets/brick.png");
  // Mode, flags and colour space get values that stand out in the document, so that a dropped or
  // swapped attribute changes it.
  texture->SetTextureMode(3);
  texture->SetFirstFlagSetting(true);
  texture->SetSecondFlagSetting(true);
  texture->SetColorSpace(2);
  scene->AddTexture(texture);

  auto instance = FDatasmithSceneFactory::CreateMaterialInstance(L"wall");
  instance->SetLabel(L"Wall");
  instance->SetMaterialType(4);
  instance->SetQuality(0);
  instance->SetCustomMaterialPathName(L"MyShader");
  // The document writes the type as a number: the three rows must come out as 1, 2 and 4. Row i
  // belongs to names[i] below, so both arrays have to keep the same length and order.
  const std::pair<EDatasmithKeyValuePropertyType, const wchar_t*> properties[] = {
      {EDatasmithKeyValuePropertyType::Color, L"(R=1.000000,G=0.214041,B=0.000000,A=1.000000)"},
      {EDatasmithKeyValuePropertyType::Float, L"0.5"},
      {EDatasmithKeyValuePropertyType::Texture, L"T_brick"}};
  const wchar_t* names[] = {L"Diffuse", L"Opacity", L"ColorMap"};
  for (int i = 0; i < 3; ++i) {
    auto p = FDatasmithSceneFactory::CreateKeyValueProperty(names[i]);
    p->SetPropertyType(properties[i].first);
    p->SetValue(properties[i].second);
    instance->AddProperty(p);
  }
  scene->AddMaterial(instance);

  auto pbr = FDatasmithSceneFactory::CreateUEPbrMaterial(L"roof");
  pbr->SetParentLabel(L"M_OpaqueMaster");
  pbr->SetBlendMode(1);
  pbr->SetTwoSided(true);
  // The pointer stays in use after two further expressions have been added, so adding one must not
  // move or free the earlier ones. The order of adding gives the index in the document: coordinate
  // 0, sampler 1, multiply 2.
  IDatasmithMaterialExpression* coordinate =
      pbr->AddMaterialExpression(EDatasmithMaterialExpressionType::TextureCoordinate);
  coordinate->SetCoordinateIndex(2);
  IDatasmithMaterialExpression* sampler = pbr->AddMaterialExpression(EDatasmithMaterialExpressionType::Texture);
  sampler->SetName(L"ColorMap");
  sampler->SetTexturePathName(L"T_brick");
  // The call is made on the source and receives the input it feeds. The link is written inside the
  // target: the sampler gets a Coordinate element that points to expression 0.
  coordinate->ConnectExpression(sampler->GetInputCoordinate());
  IDatasmithMaterialExpression* multiply = pbr->AddMaterialExpression(EDatasmithMaterialExpressionType::Generic);
  multiply->SetExpressionName(L"Multiply");
  // Only input 1 is connected, yet the document also lists an empty input 0, which keeps the
  // position of the other readable. The second argument is the output index; the calls that omit
  // it are written as output 0.
  sampler->ConnectExpression(*multiply->GetInput(1), 4);
  // The sampler now feeds two places, the multiply and the base colour. Connecting one target must
  // leave the other link as it is.
  sampler->ConnectExpression(pbr->GetBaseColor());
  multiply->ConnectExpression(pbr->GetOpacity());
  scene->AddMaterial(pbr);

  auto mesh = MakeShared<IDatasmithMeshElement>(L"mesh0");
  mesh->SetFile(L"/out/scene_Assets/mesh0.udsmesh");
  // Slot 1 is set before slot 0, and the document has to keep this order of calls rather than sort
  // by id.
  mesh->SetMaterial(L"roof", 1);
  mesh->SetMaterial(L"wall", 0);
  scene->AddMesh(mesh);

  // Order of attributes and line breaks inside a tag do not count in canonical form, so the text
  // may be wrapped freely. Order of elements does count.
  const std::string expected = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<DatasmithScene name="scene" label="" format="vrd-datasmith-scene" version="1" enterpriseVersion="vrd-datasmith-scene 1" host="" productName="" productVersion="" vendor="">
  <Texture name="T_brick" label="" file="/out/scene_Assets/brick.png" textureMode="3"
           firstFlag="true" secondFlag="true" colorSpace="2"/>
  <MaterialInstance name="wall" label="Wall" materialType="4" quality="0" customMaterialPath="MyShader">
    <KeyValueProperty name="Diffuse" label="" type="1" value="(R=1.000000,G=0.214041,B=0.000000,A=1.000000)"/>
    <KeyValueProperty name="Opacity" label="" type="2" value="0.5"/>
    <KeyValueProperty name="ColorMap" label="" type="4" value="T_brick"/>
  </MaterialInstance>
  <UEPbrMaterial name="roof" label="" parentLabel="M_OpaqueMaster" blendMode="1" twoSided="true">
    <Expression index="0" type="TextureCoordinate" name="" coordinateIndex="2"/>
    <Expression index="1" type="Texture" name="ColorMap" texturePath="T_brick">
      <Coordinate expression="0" output="0"/>
    </Expression>
    <Expression index="2" type="Generic" name="" expressionName="Multiply">
      <Input index="0"/>
      <Input index="1" expression="1" output="4"/>
    </Expression>
    <BaseColor expression="1" output="0"/>
    <Opacity expression="2" output="0"/>
  </UEPbrMaterial>
  <StaticMesh name="mesh0" label="" file="/out/scene_Assets/mesh0.udsmesh">
    <Material id="1" name="roof"/>
    <Material id="0" name="wall"/>
  </StaticMesh>
</DatasmithScene>
)xml";
  const vrdtest::TempFolder folder;
  const auto written = folder.path() / "scene.udatasmith";
  const auto wanted = folder.path() / "expected.xml";
  // The writer answers an empty text on success and a reason otherwise; comparing with "" puts
  // that reason into the failure message.
  ASSERT_EQ("", writeSceneFile(written, *scene));
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before Python opens it.
  std::ofstream(wanted) << expected;
  // The checker is run through exec, so sys.argv is set by hand: an empty program name first, then
  // the written and the expected document.
  EXPECT_EQ("same\n", vrdtest::runPython("import sys\nsys.argv = ['', " + quoted(written) + ", " + quoted(wanted) +
                                         "]\nexec(open('" + VRD_UNREAL_CHECK_SCENE + "').read())\n"));
  EXPECT_EQ(0, std::system(("xmllint --noout " + quoted(written)).c_str()));
}

// Test that names, labels and values with markup characters, tabs and
// control characters leave a well-formed document whose texts read back.
TEST(DatasmithSceneXml, EscapesEveryText) {
  VRD_REQUIRE_PYTHON_MODULE("lxml", "python3-lxml");
  // Tab and newline must be written as character references, since an XML reader turns the bare
  // characters in an attribute into blanks. U+0001 is not allowed in XML 1.0 even as a reference,
  // so it has to be replaced.
  const std::wstring hostile = std::wstring(L"a&b<c>d\"e'f\tg\nh") + L'\x01' + L"i\u00e4\U0001F600";
  auto scene = FDatasmithSceneFactory::CreateScene(hostile.c_str());
  auto texture = FDatasmithSceneFactory::CreateTexture(hostile.c_str());
  texture->SetLabel(hostile.c_str());
  texture->SetFile(hostile.c_str());
  scene->AddTexture(texture);
  auto instance = FDatasmithSceneFactory::CreateMaterialInstance(hostile.c_str());
  auto p = FDatasmithSceneFactory::CreateKeyValueProperty(hostile.c_str());
  p->SetValue(hostile.c_str());
  instance->AddProperty(p);
  scene->AddMaterial(instance);
  const vrdtest::TempFolder folder;
  const auto written = folder.path() / "scene.udatasmith";
  ASSERT_EQ("", writeSceneFile(written, *scene));
  EXPECT_EQ(0, std::system(("xmllint --noout " + quoted(written)).c_str()));
  // Printing with unicode_escape keeps the output in ASCII and on one line. The text itself holds
  // no blank, so blanks can separate the results.
  const std::string out = vrdtest::runPython(
      "from lxml import etree\n"
      "t = etree.parse(" +
      quoted(written) +
      ")\n"
      "texts = [t.getroot().get('name')] + [e.get(a) for e in t.iter('Texture') for a in ('name', 'label', 'file')]\n"
      "texts += [t.find('.//KeyValueProperty').get(a) for a in ('name', 'value')]\n"
      "print(' '.join(s.encode('unicode_escape').decode('ascii') for s in texts))\n");
  // U+0001 comes back as U+FFFD and everything else unchanged. The text is expected six times: the
  // scene name, three attributes of the texture and two of the property.
  const std::string one = "a&b<c>d\"e'f\\tg\\nh\\ufffdi\\xe4\\U0001f600";
  EXPECT_EQ(one + " " + one + " " + one + " " + one + " " + one + " " + one + "\n", out);
}

// Test a mesh with two further levels, colours, normals and two texture
// channels read back by read_mesh.py with the same counts and bits.
TEST(DatasmithMeshExport, MeshFileReadsBack) {
  VRD_REQUIRE_PYTHON();
  // Builds one level with four vertices and two faces. The offset moves only the first coordinate,
  // enough to tell a swapped pair of levels by its bits.
  auto level = [](float offset) {
    FDatasmithMesh m;
    m.SetVerticesCount(4);
    // The steps give values that a detour through short decimal text could spoil: 0.1f * i is
    // inexact, 1e-20f * i is tiny, and -1.5f times zero is negative zero.
    for (int i = 0; i < 4; ++i)
      m.SetVertex(i, offset + 0.1f * i, -1.5f * i, 1e-20f * i);
    m.SetFacesCount(2);
    m.SetFace(0, 0, 1, 2, 0);
    m.SetFace(1, 0, 2, 3, 1);
    // Normals and colours belong to face corners, not vertices: two faces with three corners each
    // make six.
    for (int k = 0; k < 6; ++k) {
      m.SetNormal(k, 0.25f * k, -0.0f, 1.0f / 3.0f);
      // The four channels differ for each corner, so a changed order shows: corner 2 has red 20,
      // green 22, blue 255 and alpha 2.
      m.SetVertexColor(k, FColor(uint8_t(10 * k), uint8_t(20 + k), 255, uint8_t(k)));
    }
    m.SetUVChannelsCount(2);
    m.SetUVCount(0, 4);
    // The first coordinate is a full double and the second has passed through float. Storing the
    // file's values in 32 bits would break the first kind.
    for (int j = 0; j < 4; ++j)
      m.SetUV(0, j, 0.1 * j, -static_cast<double>(static_cast<float>(0.3 * j)));
    // Mind the order of arguments: here the face comes first and the channel second, while SetUV
    // and SetUVCount begin with the channel.
    m.SetFaceUV(0, 0, 0, 1, 2);
    m.SetFaceUV(1, 0, 0, 2, 3);
    m.SetUVCount(1, 1);
    m.SetUV(1, 0, 0.5, 0.5);
    // Face 0 gets no coordinates in channel 1 on purpose; the last check of this test looks at
    // what the file holds for it.
    m.SetFaceUV(1, 1, 0, 0, 0);
    return m;
  };
  FDatasmithMesh base = level(0.0f);
  // One level is added from a temporary and one from a named object, so both ways of passing a
  // mesh are used.
  base.AddLOD(level(10.0f));
  FDatasmithMesh third = level(20.0f);
  base.AddLOD(third);
  const vrdtest::TempFolder folder;
  const auto assets = folder.path() / "scene_Assets";
  // Empties the record first, so that the single call counted below belongs to this export.
  clearRecordedCalls();
  FDatasmithMeshExporter exporter;
  // Nothing here creates the assets folder beforehand; the export has to do it. The base mesh is
  // passed a second time as collision mesh, which the reader reports as collision 1.
  const TSharedPtr<IDatasmithMeshElement> element =
      exporter.ExportToUObject(assets.wstring().c_str(), L"m\u00e4sh", base, &base, EDSExportLightmapUV(2));
  ASSERT_TRUE(element);
  EXPECT_STREQ(L"m\u00e4sh", element->GetName());
  const auto file = assets / u8"m\u00e4sh.udsmesh";
  EXPECT_EQ(util::toUTF16FromUTF8(file.string()), element->GetFile());
  // The export counts as one call, although it writes three levels and a collision mesh.
  ASSERT_EQ(1u, recordedCalls().size());
  EXPECT_EQ("FDatasmithMeshExporter::ExportToUObject", recordedCalls()[0].function);

  const nlohmann::json read =
      nlohmann::json::parse(vrdtest::runPython(std::string("import sys\nsys.argv = ['', ") + quoted(file) +
                                               "]\nexec(open('" + VRD_UNREAL_READ_MESH + "').read())\n"));
  EXPECT_EQ(u8"m\u00e4sh", read["name"].get<std::string>());
  EXPECT_EQ(2, read["lightmap"]);
  EXPECT_EQ(1, read["collision"]);
  ASSERT_EQ(3u, read["levels"].size());
  // The file lists the base mesh first and then the further levels in the order they were added.
  const FDatasmithMesh* levels[] = {&base, &base.GetLOD(0), &base.GetLOD(1)};
  for (std::size_t l = 0; l < 3; ++l) {
    SCOPED_TRACE(l);
    const FDatasmithMesh& m = *levels[l];
    const nlohmann::json& r = read["levels"][l];
    // These counts are asserted, not merely expected, because the flat arrays below are indexed by
    // them.
    ASSERT_EQ(4, r["vertices"]);
    ASSERT_EQ(2, r["faceCount"]);
    // Positions lie flat with three numbers per vertex: component 1 of vertex 2 is at index 7.
    // They are compared as bit patterns, so no tolerance is needed.
    for (int i = 0; i < 4; ++i)
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(bits(m.GetVertex(i)[c]), r["positions"][3 * i + c].get<uint32_t>());
    for (int f = 0; f < 2; ++f)
      for (int c = 0; c < 4; ++c)
        EXPECT_EQ(m.GetFace(f)[c], r["faces"][4 * f + c].get<int32_t>());
    for (int k = 0; k < 6; ++k) {
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(bits(m.GetNormal(k)[c]), r["normals"][3 * k + c].get<uint32_t>());
      const FColor color = m.GetVertexColor(k);
      // The reader gives a colour as blue, green, red, alpha, so the fields are put in that order
      // before comparing.
      const uint8_t bgra[] = {color.B, color.G, color.R, color.A};
      for (int c = 0; c < 4; ++c)
        EXPECT_EQ(bgra[c], r["colors"][4 * k + c].get<int>());
    }
    ASSERT_EQ(2u, r["channels"].size());
    for (int ch = 0; ch < 2; ++ch) {
      // Two numbers per coordinate pair: channel 0 with four pairs gives 8, channel 1 with one
      // pair gives 2.
      ASSERT_EQ(std::size_t(2 * m.GetUVCount(ch)), r["channels"][ch]["uvs"].size());
      for (int j = 0; j < m.GetUVCount(ch); ++j)
        for (int c = 0; c < 2; ++c)
          EXPECT_EQ(bits(m.GetUV(ch, j)[c]), r["channels"][ch]["uvs"][2 * j + c].get<uint64_t>());
      for (int f = 0; f < 2; ++f)
        for (int c = 0; c < 3; ++c)
          EXPECT_EQ(m.GetFaceUV(f, ch)[c], r["channels"][ch]["faceUVs"][3 * f + c].get<int32_t>());
    }
  }
  // A face without coordinates in a channel is stored with index -1, which keeps it apart from
  // index 0, a valid pair.
  EXPECT_EQ(-1, read["levels"][0]["channels"][1]["faceUVs"][0].get<int>());
}

// Test that a climbing name stays inside the folder, and that an unwritable
// folder and an empty name give an empty element and a recorded reason.
TEST(DatasmithMeshExport, NamesStayInsideAndFailuresAreRecorded) {
  FDatasmithMesh mesh;
  mesh.SetVerticesCount(3);
  mesh.SetFacesCount(1);
  const vrdtest::TempFolder folder;
  const auto assets = folder.path() / "assets";
  FDatasmithMeshExporter exporter;
  const auto climbing =
      exporter.ExportToUObject(assets.wstring().c_str(), L"../x", mesh, nullptr, EDSExportLightmapUV(2));
  ASSERT_TRUE(climbing);
  // The slash is replaced, so the name becomes one component below assets, and the element reports
  // the name actually used on disk.
  EXPECT_EQ((assets / ".._x.udsmesh").wstring(), climbing->GetFile());
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "x.udsmesh"));

  // A plain file in the place of a folder makes the export fail whatever rights the user has,
  // which a write-protected folder would not.
  const auto blocker = folder.path() / "file";
  std::ofstream(blocker) << "x";
  clearRecordedErrors();
  // Two ways to fail: the folder is itself a file, and on the next call its parent is one.
  EXPECT_FALSE(exporter.ExportToUObject(blocker.wstring().c_str(), L"m", mesh, nullptr, EDSExportLightmapUV(2)));
  EXPECT_FALSE(
      exporter.ExportToUObject((blocker / "sub").wstring().c_str(), L"m", mesh, nullptr, EDSExportLightmapUV(2)));
  EXPECT_FALSE(exporter.ExportToUObject(assets.wstring().c_str(), L"", mesh, nullptr, EDSExportLightmapUV(2)));
  const std::vector<std::string> errors = recordedErrors();
  // One reason per failed call, in order of the calls. The second is only counted; the first and
  // the last are compared by text.
  ASSERT_EQ(3u, errors.size());
  EXPECT_NE(std::string::npos, errors[0].find("ExportToUObject: cannot"));
  EXPECT_EQ("ExportToUObject: empty mesh name", errors[2]);
  EXPECT_FALSE(std::filesystem::exists(blocker / "m.udsmesh"));
}

// Test the mesh's index checks and that AddLOD copies what it gets.
TEST(DatasmithMesh, ChecksIndicesAndCopiesLevels) {
  FDatasmithMesh mesh;
  mesh.SetVerticesCount(2);
  // With two vertices the valid indices are 0 and 1. A bad index throws out_of_range, while a
  // negative count below throws invalid_argument.
  EXPECT_THROW(mesh.SetVertex(2, 0, 0, 0), std::out_of_range);
  EXPECT_THROW(mesh.SetVertex(-1, 0, 0, 0), std::out_of_range);
  EXPECT_THROW(mesh.SetFacesCount(-1), std::invalid_argument);
  // No texture channel has been set up, so channel 0 is already out of range.
  EXPECT_THROW(mesh.SetUV(0, 0, 0, 0), std::out_of_range);
  mesh.SetFacesCount(1);
  // One face has the corners 0 to 2, so 3 is the first index past the end.
  EXPECT_THROW(mesh.SetNormal(3, 0, 0, 0), std::out_of_range);
  FDatasmithMesh lod;
  lod.SetVerticesCount(5);
  mesh.AddLOD(lod);
  // Shrinking the source after adding it must not reach the stored level, which is still expected
  // to have five vertices.
  lod.SetVerticesCount(1);
  // Adding a mesh that has levels adds those too. Before the call the list is {5 vertices}; the
  // mesh itself adds 2 and its one level adds 5 again, giving 5, 2, 5. As the mesh is its own
  // argument, the list grows while it is also the source.
  mesh.AddLOD(mesh);
  ASSERT_EQ(3, mesh.GetLODsCount());
  EXPECT_EQ(5, mesh.GetLOD(0).GetVerticesCount());
  EXPECT_EQ(2, mesh.GetLOD(1).GetVerticesCount());
  EXPECT_EQ(5, mesh.GetLOD(2).GetVerticesCount());
}
