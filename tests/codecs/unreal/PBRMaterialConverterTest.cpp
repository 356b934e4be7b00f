//===- tests/codecs/unreal/PBRMaterialConverterTest.cpp - Built-in shader graphs ===//
//
// The graph materials of the built-in shaders: parent label, blend mode and
// sides by blend mode and atlas use, the whole expression list in creation
// order with each sampler's texture and coordinates and the element's
// inputs, roughness by shader, the default textures, and the written scene
// of an atlas material against a hand-written document.
//
//===----------------------------------------------------------------------===//
#include "codecs/unreal/PBRMaterialConverter.h"

#include "ConverterFixture.h"
#include "ExpressionListing.h"

#include "codecs/common/TextureConversions.h"

#include "vrdx/URI.h"

#include <map>

namespace {

namespace fs = std::filesystem;
using PF = vrdx::Texture::PixelFormat;
using TexturePtr = std::shared_ptr<vrdx::Texture>;
using MaterialPtr = std::shared_ptr<vrdx::Material>;
using unreal::ds::IDatasmithUEPbrMaterialElement;
using vrdtest::describeFrom;
using vrdtest::sourceOf;
using vrdtest::transformGraph;

// The root element is left open: the two scene tests append their textures, their material and the
// closing tag.
const char* const GRAPH_DOCUMENT_START =
    R"~(<?xml version="1.0" encoding="UTF-8"?><DatasmithScene name="scene" label="" format="vrd-datasmith-scene" version="1" enterpriseVersion="vrd-datasmith-scene 1" host="" productName="" productVersion="" vendor="">)~";

// Runs the converter on the scene and texture name cache of the base fixture, so a test can look
// at both after a conversion. The static helpers reduce a finished graph to lists of short texts,
// which compare as a whole and show the differing position on failure.
class UnrealPBRMaterialTest : public vrdtest::ConverterTest {
protected:
  void SetUp() override {
    // The base set-up has to come first, because the converter is built from the members of the
    // base fixture.
    vrdtest::ConverterTest::SetUp();
    // The name cache is passed by address, so what the converter stores there is visible to the
    // tests as mTextureNames.
    mPbr = std::make_unique<unreal::UnrealPBRMaterialConverter>(mScene, &mTextureNames, assetsText(), mPreparator,
                                                                mElementSpace, mFileSpace);
  }
  std::unique_ptr<unreal::UnrealPBRMaterialConverter> mPbr;

  /// Diffuse (1, 0.5, 0), emissive black, metallic 0.25, roughness 0.5,
  /// reflectivity 0.3, opacity 0.75, then \p fill.
  static MaterialPtr material(const std::function<void(vrdx::MaterialBuilder&)>& fill = {}) {
    // The fill function runs after the defaults and can therefore replace them as well as add
    // maps; OpaqueScene overrides both colours and the reflectivity this way.
    return vrdtest::makeMaterial([&](vrdx::MaterialBuilder& b) {
      b.diffuseColor({1.0, 0.5, 0.0});
      b.emissiveColor({0.0, 0.0, 0.0});
      b.setFloat(L"metallic", 0.25);
      b.setFloat(L"roughness", 0.5);
      // Reflectivity 0.3 leads to a roughness constant of 0.7 (1 - 0.3), which differs from the
      // roughness 0.5 set above, so a test can tell which of the two a shader used.
      b.setFloat(L"reflectivity", 0.3);
      b.setFloat(L"opacity", 0.75);
      if (fill)
        fill(b);
    });
  }
  // Converting adds texture elements to the scene but not the material itself; the scene tests add
  // the returned element on their own.
  unreal::PbrMaterialRef convert(const MaterialPtr& m, const unreal::ChannelSet& channels, bool hasAtlas,
                                 int blendMode, const wchar_t* name = L"MI_m") {
    auto element = mPbr->convert(m, channels, name, hasAtlas, blendMode);
    auto graph = std::dynamic_pointer_cast<IDatasmithUEPbrMaterialElement>(element);
    // A non-fatal check, since the fatal assertions of GoogleTest cannot be used in a function
    // that returns a value.
    EXPECT_TRUE(graph);
    return graph;
  }
  /// Every sampler as "position|role|coordinates source".
  static std::vector<std::wstring> samplers(const IDatasmithUEPbrMaterialElement& m) {
    // The position is the index in the whole expression list, not among the samplers, so it can be
    // compared with the numbers in the expected graphs. A sampler without coordinates ends in "-".
    std::vector<std::wstring> list;
    for (int32_t i = 0; i < m.GetExpressionsCount(); ++i) {
      auto* e = m.GetExpression(i);
      if (e->GetExpressionType() == unreal::ds::EDatasmithMaterialExpressionType::Texture)
        list.push_back(std::to_wstring(i) + L"|" + e->GetName() + L"|" + sourceOf(m, e->GetInputCoordinate()));
    }
    return list;
  }
  /// The element's inputs: base colour, metallic, roughness, emissive,
  /// opacity, normal.
  static std::vector<std::wstring> inputs(const IDatasmithUEPbrMaterialElement& m) {
    // The sources read "position.output", or "-" for an input that is not connected. Tests pick
    // single entries by position, such as 4 for opacity, so the order must stay.
    return {sourceOf(m, m.GetBaseColor()),     sourceOf(m, m.GetMetallic()), sourceOf(m, m.GetRoughness()),
            sourceOf(m, m.GetEmissiveColor()), sourceOf(m, m.GetOpacity()),  sourceOf(m, m.GetNormal())};
  }
};

// Scale 1 and 1, offset 0 and 0, rotation 0, in the order in which transformGraph takes its
// constants; this is what a map without a transform of its own gets.
const std::vector<std::wstring> IDENTITY_TEXTS = {L"1", L"1", L"0", L"0", L"0"};

/// A map's UV switch and transform graph from position \p base.
std::vector<std::wstring> mapGraph(int base, int channel, const std::wstring& boolName, bool used,
                                   const std::wstring& prefix) {
  // Turns a place within the block into an absolute position, as the input texts name absolute
  // positions.
  const auto at = [base](int i) { return std::to_wstring(base + i); };
  std::vector<std::wstring> list = {L"TextureCoordinate|||" + std::to_wstring(channel) + L"|",
                                    L"ConstantBool|" + boolName + L"||" + (used ? L"true" : L"false") + L"|",
                                    L"TextureCoordinate|||0|",
                                    L"Generic||StaticSwitch||" + at(0) + L".0," + at(2) + L".0," + at(1) + L".0"};
  // The transform graph starts four past the base and reads the switch at base + 3. With its 19
  // expressions the block is 23 long and its result is the last one: base 36 gives a switch at 39,
  // a transform from 40 and the result at 58.
  const auto graph = transformGraph(base + 4, base + 3, prefix, IDENTITY_TEXTS);
  list.insert(list.end(), graph.begin(), graph.end());
  return list;
}

// Blocks have to be appended in creation order, because the texts inside them already hold
// absolute positions.
void append(std::vector<std::wstring>& list, const std::vector<std::wstring>& more) {
  list.insert(list.end(), more.begin(), more.end());
}

/// The expressions of an opaque material without maps or atlas on the
/// channel set {0, 6}, roughness \p roughness.
std::vector<std::wstring> opaqueExpressions(const std::wstring& roughness) {
  // The colour's switch takes channel 0 first, then channel 1, then the boolean, so true selects
  // channel 0. In mapGraph the first input is the map's own channel, so there true selects that
  // one. Here the boolean is true because channel 1 is not in the set.
  std::vector<std::wstring> expected = {
      L"Texture|ColorMap|||", L"ConstantColor|Color|||", L"TextureCoordinate|||0|", L"TextureCoordinate|||1|",
      L"ConstantBool|DiffuseMapUVUsed||true|", L"Generic||StaticSwitch||2.0,3.0,4.0"};
  append(expected, transformGraph(6, 5, L"ColorMap", IDENTITY_TEXTS)); // 6 .. 24
  // Metallic reads output 3 of its sampler and roughness output 2, which lets both use the same
  // default texture; each is then multiplied by its constant.
  append(expected, {
                       L"Generic||Multiply||0.0,1.0",     // 25 base colour
                       L"Texture|NormalMap|||",           // 26
                       L"Texture|MetallicMap|||",         // 27
                       L"Texture|RoughnessMap|||",        // 28
                       L"ConstantScalar|Metallic||0.25|", // 29
                       L"Generic||Multiply||27.3,29.0",   // 30
                       L"ConstantScalar|Roughness||" + roughness + L"|", // 31
                       L"Generic||Multiply||28.2,31.0",   // 32
                       L"Texture|EmissiveMap|||",         // 33
                       L"ConstantColor|EmissiveColor|||", // 34
                       L"Generic||Multiply||33.0,34.0",   // 35
                   });
  // The UV graphs come after all samplers and factors, with roughness before metallic although the
  // samplers stand the other way round. Blocks of 23 start at 36, 59, 82 and 105, which makes 128
  // expressions in total.
  append(expected, mapGraph(36, 2, L"CustomNormalMapUVUsed", false, L"NormalMap"));       // 36 .. 58
  // The one map graph with a true boolean, since 6 is the roughness channel and is in the set.
  append(expected, mapGraph(59, 6, L"CustomRoughnessMapUVUsed", true, L"RoughnessMap"));  // 59 .. 81
  append(expected, mapGraph(82, 7, L"CustomMetallicMapUVUsed", false, L"MetallicMap"));   // 82 .. 104
  append(expected, mapGraph(105, 4, L"CustomEmissiveMapUVUsed", false, L"EmissiveMap")); // 105 .. 127
  return expected;
}

/// The texture-coordinate sources of the samplers of opaqueExpressions.
const std::vector<std::wstring> OPAQUE_SAMPLERS = {L"0|ColorMap|24.0", L"26|NormalMap|58.0", L"27|MetallicMap|104.0",
                                                   L"28|RoughnessMap|81.0", L"33|EmissiveMap|127.0"};

/// An expression text of describe() as the scene document writes it;
/// samplers take \p texturePath and \p coordinate ("-" none).
std::string expressionXml(int index, const std::wstring& text, const std::wstring& texturePath,
                          const std::wstring& coordinate) {
  // Receives five fields: type, name, function path or expression name, value, and inputs.
  std::vector<std::string> f;
  std::wstring rest = text;
  // Cuts the text at each bar and keeps empty fields, so the field numbers stay fixed:
  // "TextureCoordinate|||0|" gives the type, two empty fields, "0" and an empty input list. The
  // part after the last bar is added behind the loop.
  for (std::size_t at; (at = rest.find(L'|')) != std::wstring::npos; rest = rest.substr(at + 1))
    f.push_back(util::toUTF8FromUTF16(rest.substr(0, at)));
  f.push_back(util::toUTF8FromUTF16(rest));
  const std::string& type = f[0];
  std::string out = "<Expression index=\"" + std::to_string(index) + "\" type=\"" + type + "\" name=\"" + f[1] + "\"";
  if (type == "FunctionCall")
    out += " functionPath=\"" + f[2] + "\"";
  if (type == "Generic")
    out += " expressionName=\"" + f[2] + "\"";
  if (type == "ConstantScalar" || type == "ConstantBool")
    out += " value=\"" + f[3] + "\"";
  if (type == "TextureCoordinate")
    out += " coordinateIndex=\"" + f[3] + "\"";
  // The text of a colour constant carries no components, so white is written for it; the material
  // under test must therefore have white colours.
  if (type == "ConstantColor")
    out += " r=\"1\" g=\"1\" b=\"1\" a=\"1\"";
  if (type == "Texture")
    out += " texturePath=\"" + util::toUTF8FromUTF16(texturePath) + "\"";
  out += ">";
  // Splits a source at its dot: "27.3" becomes expression 27, output 3.
  const auto connection = [](const std::string& source) {
    const std::size_t dot = source.find('.');
    return " expression=\"" + source.substr(0, dot) + "\" output=\"" + source.substr(dot + 1) + "\"";
  };
  // The coordinates of a sampler are not part of its text and arrive as a separate argument,
  // written as an element of their own and not as a numbered input.
  if (type == "Texture" && coordinate != L"-")
    out += "<Coordinate" + connection(util::toUTF8FromUTF16(coordinate)) + "/>";
  std::string inputs = f[4];
  // Takes one source off the front per round. An unconnected "-" still gets an Input element with
  // its index, so the later inputs keep their numbers; an empty list writes none.
  for (int i = 0; !inputs.empty(); ++i) {
    const std::size_t comma = inputs.find(',');
    const std::string one = inputs.substr(0, comma);
    out += "<Input index=\"" + std::to_string(i) + "\"" + (one == "-" ? std::string() : connection(one)) + "/>";
    // Without a further comma the rest is emptied, which ends the loop after the last source.
    inputs = comma == std::string::npos ? std::string() : inputs.substr(comma + 1);
  }
  return out + "</Expression>\n";
}

// Test an opaque material without atlas, expression by expression: samplers
// on the default textures, the colour's switch and transform, the factors,
// then the UV graphs of normal, roughness, metallic and emissive, and where
// each feeds the element.
TEST_F(UnrealPBRMaterialTest, OpaqueWithoutAtlas) {
  // Of the channels that belong to a map, the set holds just that of roughness, so a single map
  // switch is expected to be true.
  const auto m = convert(material(), {0, 6}, false, 0);
  EXPECT_STREQ(L"M_OpaqueMaster", m->GetParentLabel());
  EXPECT_EQ(0, m->GetBlendMode());
  EXPECT_TRUE(m->GetTwoSided());

  const std::vector<std::wstring> expected = opaqueExpressions(L"0.7");
  EXPECT_EQ(expected, describeFrom(*m, 0));
  EXPECT_EQ(OPAQUE_SAMPLERS, samplers(*m));
  // Opacity stays unconnected in an opaque material, and the normal comes straight from its
  // sampler without a factor.
  EXPECT_EQ((std::vector<std::wstring>{L"25.0", L"30.0", L"32.0", L"35.0", L"-", L"26.0"}), inputs(*m));

  // The colours through the sRGB table; the samplers on the defaults.
  const auto& table = unreal::ds::FLinearColor::sRGBToLinearTable;
  // The component 0.5 is scaled to 127.5 and cut to entry 127, not rounded to 128.
  EXPECT_EQ(table[127], m->GetExpression(1)->GetColor().G);
  EXPECT_EQ(0.0f, m->GetExpression(34)->GetColor().R);
  const struct {
    int position;
    const TexturePtr& texture;
  } defaults[] = {{0, unreal::defaultDiffuseTexture()},
                  {26, unreal::defaultNormalTexture()},
                  {27, unreal::defaultMetallicRoughnessTexture()},
                  {28, unreal::defaultMetallicRoughnessTexture()},
                  {33, unreal::defaultEmissiveTexture()}};
  // Follows the path name of a sampler back to the texture it was exported from, so the defaults
  // are recognised by object and not by name.
  for (const auto& d : defaults)
    EXPECT_EQ(d.texture, textureOfElement(m->GetExpression(d.position)->GetTexturePathName())) << d.position;
  // Five samplers but four elements, because metallic and roughness use the same default texture
  // and share its element.
  EXPECT_EQ(4, mScene->GetTexturesCount());
  EXPECT_EQ(0, mScene->GetMaterialsCount());
}

// Test the opacity branch and the atlas coordinates: translucent in an atlas
// multiplies by the vertex colour's alpha, masked by the "Opacity" scalar;
// the atlas graph feeds colour, normal, metallic and emissive only, and
// every texture is exported directly.
TEST_F(UnrealPBRMaterialTest, AtlasOpacity) {
  // One texture serves as colour and opacity map, so the test can see whether the two samplers
  // share an element.
  const TexturePtr brick = fileTexture("brick.png", PF::RGBA8, {200, 100, 50, 128});
  const MaterialPtr glass = material([&](vrdx::MaterialBuilder& b) {
    vrdtest::setMap(b, L"diffuseMap", brick);
    vrdtest::setMap(b, L"opacityMap", brick);
  });
  // In an atlas the colour is multiplied by the vertex colour instead of a colour constant, and
  // there is no UV switch or transform in front of it.
  const std::vector<std::wstring> head = {L"Texture|ColorMap|||", L"Generic||VertexColor||",
                                          L"Generic||Multiply||0.0,1.0", L"Texture|OpacityMap|||"};
  // The sixteen expressions behind the opacity branch. They are the same for both blend modes but
  // start at another position, as masked needs one expression more, so the inputs are computed
  // from the start.
  const auto tail = [](int at) {
    const auto p = [at](int i) { return std::to_wstring(at + i); };
    // The last six compute the atlas coordinates as frac(uv0) * uv1 + uv2: the fraction keeps
    // repeating coordinates within one tile, uv1 scales the tile and uv2 moves it to its place.
    // With uv0 = 1.25, uv1 = 0.5 and uv2 = 0.5 the result is 0.25 * 0.5 + 0.5 = 0.625.
    return std::vector<std::wstring>{
        L"Texture|NormalMap|||",         L"Texture|MetallicMap|||",        L"Texture|RoughnessMap|||",
        L"ConstantScalar|Metallic||0.25|", L"Generic||Multiply||" + p(1) + L".3," + p(3) + L".0",
        L"ConstantScalar|Roughness||0.7|", L"Generic||Multiply||" + p(2) + L".2," + p(5) + L".0",
        L"Texture|EmissiveMap|||",       L"ConstantColor|EmissiveColor|||",
        L"Generic||Multiply||" + p(7) + L".0," + p(8) + L".0",
        L"TextureCoordinate|||0|",       L"Generic||Frac||" + p(10) + L".0", L"TextureCoordinate|||1|",
        L"Generic||Multiply||" + p(11) + L".0," + p(12) + L".0", L"TextureCoordinate|||2|",
        L"Generic||Add||" + p(13) + L".0," + p(14) + L".0"};
  };

  const auto translucent = convert(glass, {0}, true, 2);
  EXPECT_STREQ(L"M_TranslucentAtlasMaster", translucent->GetParentLabel());
  EXPECT_EQ(2, translucent->GetBlendMode());
  EXPECT_FALSE(translucent->GetTwoSided());
  auto expected = head;
  // Output 4 is the alpha on both sides: that of the opacity sampler at 3 times that of the vertex
  // colour at 1.
  expected.push_back(L"Generic||Multiply||3.4,1.4");
  // The tail starts at 5, so the sum that ends the coordinate graph is at 5 + 15 = 20, the source
  // named by the samplers below.
  append(expected, tail(5));
  EXPECT_EQ(expected, describeFrom(*translucent, 0));
  EXPECT_EQ((std::vector<std::wstring>{L"0|ColorMap|20.0", L"3|OpacityMap|-", L"5|NormalMap|20.0",
                                       L"6|MetallicMap|20.0", L"7|RoughnessMap|-", L"12|EmissiveMap|20.0"}),
            samplers(*translucent));
  EXPECT_EQ((std::vector<std::wstring>{L"2.0", L"9.0", L"11.0", L"14.0", L"4.0", L"5.0"}), inputs(*translucent));
  // Directly exported: no cache entry, one element per sampler; the unmerged
  // brick texture is sampled for colour and opacity.
  EXPECT_TRUE(mTextureNames.empty());
  // Brick and the default metallic and roughness texture are exported twice here; without an atlas
  // the latter would be one shared element.
  EXPECT_EQ(6, mScene->GetTexturesCount());
  // One side is made a string so that the characters are compared and not two pointers.
  EXPECT_NE(std::wstring(translucent->GetExpression(0)->GetTexturePathName()),
            translucent->GetExpression(3)->GetTexturePathName());

  const auto masked = convert(glass, {0}, true, 1);
  EXPECT_STREQ(L"M_MaskedAtlasMaster", masked->GetParentLabel());
  EXPECT_TRUE(masked->GetTwoSided());
  // Starts again from the head, since the list still holds the translucent graph. The scalar takes
  // position 4 and the product 5, which moves the tail to 6.
  expected = head;
  append(expected, {L"ConstantScalar|Opacity||0.75|", L"Generic||Multiply||3.4,4.0"});
  append(expected, tail(6));
  EXPECT_EQ(expected, describeFrom(*masked, 0));
  EXPECT_EQ(L"5.0", inputs(*masked)[4]);
}

// Test the opacity branch without atlas: the opacity sampler's switch and
// transform come first among the map graphs.
TEST_F(UnrealPBRMaterialTest, MaskedWithoutAtlas) {
  // Channel 3 is that of the opacity map, so its switch is expected to be true.
  const auto m = convert(material(), {0, 3}, false, 1);
  EXPECT_STREQ(L"M_MaskedMaster", m->GetParentLabel());
  const auto list = describeFrom(*m, 0);
  // The 128 expressions of the opaque graph, three for the opacity sampler, its scalar and their
  // product, and 23 for the opacity map's UV graph.
  ASSERT_EQ(154u, list.size());
  // The branch follows the base colour at 25 and moves all later expressions by three.
  EXPECT_EQ(L"Texture|OpacityMap|||", list[26]);
  EXPECT_EQ(L"ConstantScalar|Opacity||0.75|", list[27]);
  EXPECT_EQ(L"Generic||Multiply||26.4,27.0", list[28]);
  // The end of the range is exclusive: the 23 entries 39 to 61 are compared. The first map graph
  // starts at 39 here instead of 36 because of the three added expressions.
  EXPECT_EQ(std::vector<std::wstring>(list.begin() + 39, list.begin() + 62),
            mapGraph(39, 3, L"CustomOpacityMapUVUsed", true, L"OpacityMap"));
  // Opacity is the second sampler in creation order, and its coordinates come from the end of its
  // block, 39 + 22 = 61.
  EXPECT_EQ(L"26|OpacityMap|61.0", samplers(*m)[1]);
  EXPECT_EQ(L"28.0", inputs(*m)[4]);
}

// Test the label table over blend modes and atlas use (3 and the
// material's own mode through 4), and roughness by shader.
TEST_F(UnrealPBRMaterialTest, LabelsAndRoughness) {
  // Mode 4 resolves to 2 for this material, whose opacity is 0.75; label, stored mode and sides
  // then follow the resolved mode. Mode 3 keeps its number, gets a label without the "M_" part and
  // is one-sided.
  const struct {
    int blendMode;
    bool hasAtlas;
    const wchar_t* label;
    int resolved;
    bool twoSided;
  } cases[] = {
      {0, true, L"M_OpaqueAtlasMaster", 0, true},  {1, false, L"M_MaskedMaster", 1, true},
      {2, false, L"M_TranslucentMaster", 2, false}, {3, false, L"Master", 3, false},
      {3, true, L"AtlasMaster", 3, false},           {4, false, L"M_TranslucentMaster", 2, false},
  };
  for (const auto& c : cases) {
    const auto m = convert(material(), {0}, c.hasAtlas, c.blendMode);
    EXPECT_STREQ(c.label, m->GetParentLabel()) << c.blendMode << c.hasAtlas;
    EXPECT_EQ(c.resolved, m->GetBlendMode()) << c.blendMode;
    EXPECT_EQ(c.twoSided, m->GetTwoSided()) << c.blendMode;
    // The opacity branch belongs to the masked and translucent modes; mode 3 is built without it,
    // like the opaque one.
    const bool opacity = c.resolved == 1 || c.resolved == 2;
    // The second sampler shows whether the branch was built: it is the opacity map if so and the
    // normal map if not. The name is cut out behind the first bar, by the 10 letters of OpacityMap
    // or the 9 of NormalMap.
    EXPECT_EQ(opacity ? L"OpacityMap" : L"NormalMap", samplers(*m)[1].substr(samplers(*m)[1].find(L'|') + 1,
                                                                           opacity ? 10 : 9))
        << c.blendMode;
    EXPECT_EQ(opacity, inputs(*m)[4] != L"-") << c.blendMode;
  }
  // A mode outside the table gets the same label as mode 3 instead of an error.
  EXPECT_EQ(L"Master", unreal::masterLabel(7, false));

  // A roughness constant of 0.7 from reflectivity 0.3, whatever roughness;
  // the PBR shader's own roughness.
  for (const auto& [shader, value] : {std::make_pair(L"PlenwickShader", 0.7f), std::make_pair(L"PlenwickPBRShader", 0.5f)}) {
    // An opaque atlas graph has three expressions for the colour and no opacity branch, so its
    // tail starts at 3 and the roughness constant is at 3 + 5 = 8.
    const auto m = convert(material([&](vrdx::MaterialBuilder& b) { b.shader(shader); }), {0}, true, 0);
    EXPECT_EQ(L"Roughness", std::wstring(m->GetExpression(8)->GetName()));
    EXPECT_EQ(value, m->GetExpression(8)->GetScalar());
  }
}

// Test the colour texture from the dirt-map entry: with channel 1 in the
// set the colour samples channel 1, without it channel 0.
TEST_F(UnrealPBRMaterialTest, DirtMapColour) {
  const TexturePtr dirt = fileTexture("dirt.png", PF::RGB8, {90, 80, 70});
  const MaterialPtr m = material([&](vrdx::MaterialBuilder& b) {
    // The first entry is invalid and has an empty address, so the colour has to come from the
    // second one.
    b.setTextureArray(L"diffuseMap", {vrdtest::invalidTexture(), dirt}, {L"", dirt->getURI()->wstring()});
  });
  // The boolean is false when channel 1 is to be sampled: the colour texture is not the first
  // entry, and the channel is in the set. Without channel 1 it falls back to channel 0.
  for (const auto& [channels, used] : {std::make_pair(unreal::ChannelSet{0, 1}, L"false"),
                                       std::make_pair(unreal::ChannelSet{0}, L"true")}) {
    const auto graph = convert(m, channels, false, 0);
    // Position 4 holds the boolean of the colour's switch in a graph without atlas, behind the
    // sampler, the colour and the two coordinates.
    EXPECT_EQ(L"ConstantBool|DiffuseMapUVUsed||" + std::wstring(used) + L"|", describeFrom(*graph, 4)[0]);
    const TexturePtr sampled = textureOfElement(graph->GetExpression(0)->GetTexturePathName());
    // Null is tested first, so a path name without a texture fails the check instead of being
    // dereferenced; the textures are then compared by content.
    EXPECT_TRUE(sampled && *sampled == *dirt) << used;
  }
}

// Test the written scene of a translucent atlas material with its texture
// elements against a hand-written document (RGBA8 memory textures become
// PNG files, RGB8 ones JPEG; metallic and roughness maps are data); every
// file exists and decodes.
TEST_F(UnrealPBRMaterialTest, AtlasScene) {
  VRD_REQUIRE_PYTHON_MODULE("lxml", "python3-lxml");
  VRD_REQUIRE_PYTHON_MODULE("PIL", "python3-pil");
  // Two pixels of four bytes each, the second one partly transparent.
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[2 * 1 * 4]{200, 100, 50, 255, 1, 2, 3, 128});
  const TexturePtr wall = common::createRawTexture(bytes, 2, 1, PF::RGBA8, L"wall");
  const MaterialPtr m = material([&](vrdx::MaterialBuilder& b) {
    // The same texture fills both maps, and as an atlas material exports per sampler it becomes
    // the two elements T_wall and T_wall_1.
    vrdtest::setMap(b, L"diffuseMap", wall);
    vrdtest::setMap(b, L"opacityMap", wall);
  });
  // The converter just returns the element, so it has to be added here to appear in the written
  // scene.
  mScene->AddMaterial(convert(m, {0}, true, 2, L"MI_wall"));
  // The elements stand in the order in which the samplers were created. The normal map differs by
  // its texture mode 3, the metallic and roughness maps by colour space 2.
  const std::string textures = R"~(
 <Texture name="T_wall" label="" file="ASSETS/wall.png" textureMode="0" firstFlag="false" secondFlag="false" colorSpace="0"/>
 <Texture name="T_wall_1" label="" file="ASSETS/wall_1.png" textureMode="0" firstFlag="false" secondFlag="false" colorSpace="0"/>
 <Texture name="T_defaultNormalTex" label="" file="ASSETS/defaultNormalTex.jpg" textureMode="3" firstFlag="false" secondFlag="false" colorSpace="0"/>
 <Texture name="T_defaultMetallicRoughnessTex" label="" file="ASSETS/defaultMetallicRoughnessTex.jpg" textureMode="0" firstFlag="false" secondFlag="false" colorSpace="2"/>
 <Texture name="T_defaultMetallicRoughnessTex_1" label="" file="ASSETS/defaultMetallicRoughnessTex_1.jpg" textureMode="0" firstFlag="false" secondFlag="false" colorSpace="2"/>
 <Texture name="T_defaultEmissiveTex" label="" file="ASSETS/defaultEmissiveTex.jpg" textureMode="0" firstFlag="false" secondFlag="false" colorSpace="0"/>)~";
  // The same 21 expressions as in the translucent part of AtlasOpacity, written out in full: the
  // roughness 0.7 comes from reflectivity 0.3, the emissive colour is black, and opacity and
  // roughness samplers have no Coordinate element.
  const std::string graph = R"~(
 <UEPbrMaterial name="MI_wall" label="" parentLabel="M_TranslucentAtlasMaster" blendMode="2" twoSided="false">
  <Expression index="0" type="Texture" name="ColorMap" texturePath="T_wall"><Coordinate expression="20" output="0"/></Expression>
  <Expression index="1" type="Generic" name="" expressionName="VertexColor"/>
  <Expression index="2" type="Generic" name="" expressionName="Multiply"><Input index="0" expression="0" output="0"/><Input index="1" expression="1" output="0"/></Expression>
  <Expression index="3" type="Texture" name="OpacityMap" texturePath="T_wall_1"/>
  <Expression index="4" type="Generic" name="" expressionName="Multiply"><Input index="0" expression="3" output="4"/><Input index="1" expression="1" output="4"/></Expression>
  <Expression index="5" type="Texture" name="NormalMap" texturePath="T_defaultNormalTex"><Coordinate expression="20" output="0"/></Expression>
  <Expression index="6" type="Texture" name="MetallicMap" texturePath="T_defaultMetallicRoughnessTex"><Coordinate expression="20" output="0"/></Expression>
  <Expression index="7" type="Texture" name="RoughnessMap" texturePath="T_defaultMetallicRoughnessTex_1"/>
  <Expression index="8" type="ConstantScalar" name="Metallic" value="0.25"/>
  <Expression index="9" type="Generic" name="" expressionName="Multiply"><Input index="0" expression="6" output="3"/><Input index="1" expression="8" output="0"/></Expression>
  <Expression index="10" type="ConstantScalar" name="Roughness" value="0.7"/>
  <Expression index="11" type="Generic" name="" expressionName="Multiply"><Input index="0" expression="7" output="2"/><Input index="1" expression="10" output="0"/></Expression>
  <Expression index="12" type="Texture" name="EmissiveMap" texturePath="T_defaultEmissiveTex"><Coordinate expression="20" output="0"/></Expression>
  <Expression index="13" type="ConstantColor" name="EmissiveColor" r="0" g="0" b="0" a="1"/>
  <Expression index="14" type="Generic" name="" expressionName="Multiply"><Input index="0" expression="12" output="0"/><Input index="1" expression="13" output="0"/></Expression>
  <Expression index="15" type="TextureCoordinate" name="" coordinateIndex="0"/>
  <Expression index="16" type="Generic" name="" expressionName="Frac"><Input index="0" expression="15" output="0"/></Expression>
  <Expression index="17" type="TextureCoordinate" name="" coordinateIndex="1"/>
  <Expression index="18" type="Generic" name="" expressionName="Multiply"><Input index="0" expression="16" output="0"/><Input index="1" expression="17" output="0"/></Expression>
  <Expression index="19" type="TextureCoordinate" name="" coordinateIndex="2"/>
  <Expression index="20" type="Generic" name="" expressionName="Add"><Input index="0" expression="18" output="0"/><Input index="1" expression="19" output="0"/></Expression>
  <BaseColor expression="2" output="0"/>
  <Metallic expression="9" output="0"/>
  <Roughness expression="11" output="0"/>
  <EmissiveColor expression="14" output="0"/>
  <Opacity expression="4" output="0"/>
  <Normal expression="5" output="0"/>
 </UEPbrMaterial>)~";
  EXPECT_EQ("same\n", compareScene(std::string(GRAPH_DOCUMENT_START) + textures + graph + "</DatasmithScene>"));

  // Collects the files as the inside of a Python list; the comma left after the last name is
  // allowed there.
  std::string files;
  for (int32_t i = 0; i < mScene->GetTexturesCount(); ++i)
    files += "'" + util::toOSNarrowFromUTF16(mScene->GetTexture(i)->GetFile()) + "',";
  // The two wall files keep their 2 by 1 pixels, and the four defaults are 64 by 64.
  EXPECT_EQ("[(2, 1), (2, 1), (64, 64), (64, 64), (64, 64), (64, 64)]\n",
            vrdtest::runPython("from PIL import Image\nprint([Image.open(f).size for f in [" + files + "]])\n"));
}

// Test the written scene of an opaque material without maps or atlas with
// its texture elements against a document built from the hand-written
// expression list (the metallic and roughness samplers share one element);
// every file exists and decodes.
TEST_F(UnrealPBRMaterialTest, OpaqueScene) {
  VRD_REQUIRE_PYTHON_MODULE("lxml", "python3-lxml");
  VRD_REQUIRE_PYTHON_MODULE("PIL", "python3-pil");
  // Both colours must be white, because expressionXml writes white for a colour constant.
  // Reflectivity 0.5 replaces the 0.3 and gives the roughness constant 0.5 used below.
  const MaterialPtr white = material([](vrdx::MaterialBuilder& b) {
    b.diffuseColor({1.0, 1.0, 1.0});
    b.emissiveColor({1.0, 1.0, 1.0});
    b.setFloat(L"reflectivity", 0.5);
  });
  mScene->AddMaterial(convert(white, {0, 6}, false, 0, L"MI_white"));
  // The material element stays open so that the loop below can add its expressions.
  std::string document = std::string(GRAPH_DOCUMENT_START) + R"~(
 <Texture name="T_defaultDiffuseTex" label="" file="ASSETS/defaultDiffuseTex.png" textureMode="0" firstFlag="false" secondFlag="false" colorSpace="0"/>
 <Texture name="T_defaultNormalTex" label="" file="ASSETS/defaultNormalTex.jpg" textureMode="3" firstFlag="false" secondFlag="false" colorSpace="0"/>
 <Texture name="T_defaultMetallicRoughnessTex" label="" file="ASSETS/defaultMetallicRoughnessTex.jpg" textureMode="0" firstFlag="false" secondFlag="false" colorSpace="2"/>
 <Texture name="T_defaultEmissiveTex" label="" file="ASSETS/defaultEmissiveTex.jpg" textureMode="0" firstFlag="false" secondFlag="false" colorSpace="0"/>
 <UEPbrMaterial name="MI_white" label="" parentLabel="M_OpaqueMaster" blendMode="0" twoSided="true">
)~";
  // Keyed by expression position, with the texture element and the source of the coordinates. The
  // positions and sources are those of OPAQUE_SAMPLERS, and 27 and 28 name the same element.
  const std::map<int, std::pair<std::wstring, std::wstring>> textures = {
      {0, {L"T_defaultDiffuseTex", L"24.0"}},
      {26, {L"T_defaultNormalTex", L"58.0"}},
      {27, {L"T_defaultMetallicRoughnessTex", L"104.0"}},
      {28, {L"T_defaultMetallicRoughnessTex", L"81.0"}},
      {33, {L"T_defaultEmissiveTex", L"127.0"}},
  };
  const auto list = opaqueExpressions(L"0.5");
  // Positions that are not in the map are no samplers; they get an empty path and "-", which
  // writes no Coordinate element.
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    const auto t = textures.find(i);
    document += expressionXml(i, list[i], t == textures.end() ? L"" : t->second.first,
                              t == textures.end() ? L"-" : t->second.second);
  }
  // No Opacity element is expected, since that input is not connected in an opaque material.
  document += R"~(  <BaseColor expression="25" output="0"/>
  <Metallic expression="30" output="0"/>
  <Roughness expression="32" output="0"/>
  <EmissiveColor expression="35" output="0"/>
  <Normal expression="26" output="0"/>
 </UEPbrMaterial>
</DatasmithScene>)~";
  EXPECT_EQ("same\n", compareScene(document));

  std::string files;
  for (int32_t i = 0; i < mScene->GetTexturesCount(); ++i)
    files += "'" + util::toOSNarrowFromUTF16(mScene->GetTexture(i)->GetFile()) + "',";
  // Four files for five samplers, as the shared metallic and roughness element is written once.
  EXPECT_EQ("[(64, 64), (64, 64), (64, 64), (64, 64)]\n",
            vrdtest::runPython("from PIL import Image\nprint([Image.open(f).size for f in [" + files + "]])\n"));
}

} // namespace
