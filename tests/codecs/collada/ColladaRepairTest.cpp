//===- tests/codecs/collada/ColladaRepairTest.cpp - The repair pass --------===//
//
// The two repairs on hand-written document texts: the texture references
// (new surface and sampler parameters first in the profile, ids from an
// injected source and from the real one), the negative triangle indices
// (whole "-1" tokens only, compact printing, the pass ended by a piece
// that does not parse), the bytes outside the edited extents, the warning
// records, and the one-pass triangles repair against the in-place form on
// seeded random documents.
//
//===----------------------------------------------------------------------===//
#include "codecs/collada/ColladaRepair.h"
#include "codecs/obj/ObjTestSupport.h"

#include <gmock/gmock.h>
#include <tinyxml2.h>

#include <random>
#include <set>

namespace {

using collada::repairNegativeTriangleIndices;
using collada::repairTextureReferences;

/// The start of both repairs' warnings.
const wchar_t* const REPAIR_WARNING = L"collada decoder: recovered from ";

/// The in-place form of the triangles repair, as the description gives it (with whole-token replacement):
/// each repaired extent is replaced inside the text and the search goes on after the printed element.
void repairInPlace(std::string& text, uint64_t& total) {
  size_t from = 0;
  total = 0;
  collada::ElementExtent extent = collada::findElementExtent(text, "triangles", from);
  while (extent.found()) {
    tinyxml2::XMLDocument document;
    if (document.Parse(text.data() + extent.start, extent.end - extent.start) != tinyxml2::XML_SUCCESS)
      return;
    uint64_t count = 0;
    for (tinyxml2::XMLElement* p = document.RootElement()->FirstChildElement("p"); p != nullptr;
         p = p->NextSiblingElement("p")) {
      tinyxml2::XMLText* node = p->FirstChild() != nullptr ? p->FirstChild()->ToText() : nullptr;
      if (node == nullptr || std::string(node->Value()).find('-') == std::string::npos)
        continue;
      std::string out, token;
      const std::string value = node->Value();
      size_t i = 0;
      while (i < value.size()) {
        if (std::strchr(" \t\r\n", value[i]) != nullptr) {
          out += value[i++];
          continue;
        }
        const size_t end = value.find_first_of(" \t\r\n", i);
        token = value.substr(i, end == std::string::npos ? std::string::npos : end - i);
        out += token == "-1" ? "0" : token;
        i += token.size();
      }
      node->SetValue(out.c_str());
      ++count;
    }
    if (count != 0) {
      tinyxml2::XMLPrinter printer(nullptr, true);
      document.Print(&printer);
      text.replace(extent.start, extent.end - extent.start, printer.CStr());
      extent.end = extent.start + std::strlen(printer.CStr());
      total += count;
    }
    from = extent.end;
    extent = collada::findElementExtent(text, "triangles", from);
  }
}

std::string triangles(const std::string& indices) {
  return "<triangles count=\"2\" material=\"m\">\n  <input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>\n  <p>" +
         indices + "</p>\n</triangles>";
}

std::string compactTriangles(const std::string& indices) {
  return R"(<triangles count="2" material="m"><input semantic="VERTEX" source="#v" offset="0"/><p>)" + indices +
         "</p></triangles>";
}

class ColladaRepair : public objtest::ObjRuntimeTest {};

// Test the triangles repair on the rows of its description: whole "-1" tokens become "0", "-12" stays but
// counts, each counted element printed compactly, one warning with the total, the rest byte-identical.
TEST_F(ColladaRepair, NegativeTriangleIndices) {
  struct Case {
    const char* what;
    std::string text;
    std::string repaired;
    int count; ///< 0: nothing logged
  };
  const std::string head = "<?xml version=\"1.0\"?>\n<COLLADA>\n<mesh>";
  const std::string tail = "</mesh>\n<!-- end -->\n</COLLADA>\n";
  const Case cases[] = {
      {"one -1", head + triangles("0 1 2 -1 3 4") + tail, head + compactTriangles("0 1 2 0 3 4") + tail, 1},
      {"two elements", head + triangles("-1 1 2") + "\n" + triangles("0\t-1\n2") + tail,
       head + compactTriangles("0 1 2") + "\n" + compactTriangles("0\t0\n2") + tail, 2},
      {"-12 is not -1", head + triangles("-12 5") + tail, head + compactTriangles("-12 5") + tail, 1},
      {"no minus", head + triangles("0 1 2") + tail, head + triangles("0 1 2") + tail, 0},
      {"a broken piece ends the pass, quietly",
       head + triangles("-1 1 2") + "<triangles><p>-1</x></triangles>" + triangles("-1 1 2") + tail,
       head + compactTriangles("0 1 2") + "<triangles><p>-1</x></triangles>" + triangles("-1 1 2") + tail, 0},
      {"UTF-16 text has no element", std::string("<\0t\0r\0i\0", 8), std::string("<\0t\0r\0i\0", 8), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = logged(REPAIR_WARNING).size();
    std::string text = c.text;
    repairNegativeTriangleIndices(text);
    EXPECT_EQ(c.repaired, text);
    const std::vector<std::wstring> after = logged(REPAIR_WARNING);
    ASSERT_EQ(before + (c.count == 0 ? 0 : 1), after.size());
    if (c.count != 0) {
      EXPECT_EQ(L"collada decoder: recovered from " + std::to_wstring(c.count) +
                    L" <triangles> schema violation(s) (negative indices).",
                after.back());
    }
  }
}

// Test the one-pass triangles repair against the in-place form on seeded random documents: the same text
// and the same count, with repaired and untouched elements, comments and other text between them.
TEST_F(ColladaRepair, OnePassEqualsInPlace) {
  std::mt19937 random(20261228);
  const char* const tokens[] = {"0", "1", "-1", "-12", "7", "-1"};
  for (int round = 0; round < 200; ++round) {
    std::string text = "<COLLADA>";
    const int elements = int(random() % 6);
    for (int e = 0; e < elements; ++e) {
      std::string indices;
      const int n = 1 + int(random() % 5);
      for (int t = 0; t < n; ++t)
        indices += std::string(t ? (random() % 2 ? " " : "\n ") : "") + tokens[random() % 6];
      text += random() % 3 == 0 ? "<!-- triangles -->" : "<x a=\"1\">text</x>";
      text += triangles(indices);
    }
    text += "</COLLADA>";
    std::string reference = text;
    uint64_t total = 0;
    repairInPlace(reference, total);
    std::string onePass = text;
    repairNegativeTriangleIndices(onePass);
    EXPECT_EQ(reference, onePass) << text;
  }
}

const char* const EFFECTS = R"(<COLLADA>
  <library_images>
    <image id="img1"><init_from>a.png</init_from></image>
    <image name="no id"/>
    <image id="img2"><init_from>b.png</init_from></image>
  </library_images>
  <library_effects>
    <effect id="e1">
      <profile_COMMON>
        <technique sid="common">
          <phong><diffuse><texture texture="img1" texcoord="uv"/></diffuse></phong>
        </technique>
      </profile_COMMON>
    </effect>
  </library_effects>
</COLLADA>
)";

/// ^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$
bool isVersion4Uuid(const std::string& text) {
  if (text.size() != 36 || text[14] != '4' || std::string("89ab").find(text[19]) == std::string::npos)
    return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash != (text[i] == '-') || (!dash && std::string("0123456789abcdef").find(text[i]) == std::string::npos))
      return false;
  }
  return true;
}

/// The first profile_COMMON of the library_effects in \p text.
const tinyxml2::XMLElement* profileOf(tinyxml2::XMLDocument& document, const std::string& text) {
  const collada::ElementExtent extent = collada::findElementExtent(text, "library_effects", 0);
  EXPECT_TRUE(extent.found());
  EXPECT_EQ(tinyxml2::XML_SUCCESS, document.Parse(text.data() + extent.start, extent.end - extent.start));
  return document.RootElement()->FirstChildElement("effect")->FirstChildElement("profile_COMMON");
}

// Test the texture repair of one reference with an injected id: the surface parameter first, then the
// sampler, then the profile's own children; the attribute names the sampler; one warning; the text before
// the library_effects stays byte-identical.
TEST_F(ColladaRepair, TextureReferenceGetsSurfaceAndSampler) {
  std::string text = EFFECTS;
  repairTextureReferences(text, [] { return std::string("U"); });
  const size_t start = std::string(EFFECTS).find("<library_effects");
  EXPECT_EQ(std::string(EFFECTS).substr(0, start), text.substr(0, start));
  EXPECT_EQ("\n</COLLADA>\n", text.substr(text.size() - 12));
  tinyxml2::XMLDocument document;
  const tinyxml2::XMLElement* profile = profileOf(document, text);
  ASSERT_NE(nullptr, profile);
  const tinyxml2::XMLElement* surface = profile->FirstChildElement();
  ASSERT_NE(nullptr, surface);
  EXPECT_STREQ("newparam", surface->Name());
  EXPECT_STREQ("U-surface", surface->Attribute("sid"));
  EXPECT_STREQ("2D", surface->FirstChildElement("surface")->Attribute("type"));
  EXPECT_STREQ("img1", surface->FirstChildElement("surface")->FirstChildElement("init_from")->GetText());
  const tinyxml2::XMLElement* sampler = surface->NextSiblingElement();
  ASSERT_NE(nullptr, sampler);
  EXPECT_STREQ("U-sampler", sampler->Attribute("sid"));
  EXPECT_STREQ("U-surface", sampler->FirstChildElement("sampler2D")->FirstChildElement("source")->GetText());
  const tinyxml2::XMLElement* technique = sampler->NextSiblingElement();
  ASSERT_NE(nullptr, technique);
  EXPECT_STREQ("technique", technique->Name());
  EXPECT_STREQ(
      "U-sampler",
      technique->FirstChildElement("phong")->FirstChildElement("diffuse")->FirstChildElement("texture")->Attribute(
          "texture"));
  EXPECT_EQ(1u, logged(L"collada decoder: recovered from 1 <texture> schema violation(s).").size());
}

// Test the real id source and two references to one image: two pairs with different version 4 UUIDs.
TEST_F(ColladaRepair, EveryReferenceGetsItsOwnRandomIds) {
  std::string text = EFFECTS;
  const std::string second = R"(<phong><diffuse><texture texture="img1" texcoord="uv"/></diffuse>)"
                             R"(<ambient><texture texture="img1" texcoord="uv"/></ambient></phong>)";
  text.replace(text.find("<phong>"), text.find("</phong>") + 8 - text.find("<phong>"), second);
  repairTextureReferences(text);
  tinyxml2::XMLDocument document;
  const tinyxml2::XMLElement* profile = profileOf(document, text);
  ASSERT_NE(nullptr, profile);
  std::set<std::string> ids;
  int params = 0;
  for (const tinyxml2::XMLElement* p = profile->FirstChildElement("newparam"); p != nullptr;
       p = p->NextSiblingElement("newparam"), ++params) {
    const std::string sid = p->Attribute("sid");
    const size_t dash = sid.rfind('-');
    EXPECT_TRUE(isVersion4Uuid(sid.substr(0, dash))) << sid;
    ids.insert(sid.substr(0, dash));
  }
  EXPECT_EQ(4, params);
  EXPECT_EQ(2u, ids.size());
  EXPECT_EQ(1u, logged(L"collada decoder: recovered from 2 <texture> schema violation(s).").size());
}

// Test the documents the texture repair leaves as they are, with nothing logged.
TEST_F(ColladaRepair, TextureRepairLeavesTheseAlone) {
  const std::string effects = std::string(EFFECTS);
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = effects;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const std::string library = effects.substr(effects.find("<library_images>"),
                                             effects.find("</library_images>") + 17 - effects.find("<library_images>"));
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"an attribute naming a sampler", replaced(R"(texture="img1")", R"(texture="img1-sampler")")},
      {"no library_images", replaced(library, "")},
      {"an empty library_images", replaced(library, "<library_images></library_images>")},
      {"images without ids", replaced(library, R"(<library_images><image name="img1"/></library_images>)")},
      {"a texture without attribute", replaced(R"(texture="img1")", R"(other="img1")")},
      {"a texture before any profile_COMMON", replaced("<profile_COMMON>", "<profile_GLSL>")},
      {"effects that do not parse", replaced("</technique>", "</techniq>")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = c.text;
    repairTextureReferences(text, [] { return std::string("U"); });
    EXPECT_EQ(c.text, text);
  }
  EXPECT_TRUE(logged(L"<texture> schema violation").empty());
}

// Test the checks for what the loader would dereference unchecked: accessor parameters without type,
// vertices without POSITION, primitives with index lists but without VERTEX, meshes without vertices before
// their primitives, arrays without a sane count.
TEST(ColladaLoaderHazards, FoundByPlainText) {
  const char* const untyped = "an accessor parameter has no type";
  const char* const noPosition = "a vertices element has no POSITION input";
  const char* const noVertex = "a primitive has no VERTEX input";
  const char* const noCount = "an array has no count or one larger than the document";
  const struct {
    const char* text;
    const char* hazard;
  } cases[] = {
      {R"(<accessor count="1"><param name="X" type="float"/><param name="Y" type = "float"/></accessor>)", nullptr},
      {R"(<accessor count="1"><param name="X" ype="float"/></accessor>)", untyped},
      {R"(<accessor count="1"><param name="type"/></accessor>)", untyped},
      {R"(<accessor count="1"><param name="X" subtype="a"/></accessor>)", untyped},
      {R"(<accessor count="1"><param name="X")", untyped},
      {R"(<technique><param ref="x"/></technique><accessor/>)", nullptr},
      {R"(<vertices id="v"><input semantic="POSITION" source="#p"/></vertices>)", nullptr},
      {R"(<vertices id="v"><input semantic='POSITION' source="#p"/></vertices>)", nullptr},
      {R"(<vertices id="v"><input semantic="POSIT@ON" source="#p"/></vertices>)", noPosition},
      {R"(<triangles count="1"><input semantic="VERTEX" source="#v" offset="0"/><p>0 1 2</p></triangles>)", nullptr},
      {R"(<triangles count="1"><p>0 1 2</p></triangles>)", noVertex},
      {R"(<triangles count="1"><inpuT semantic="VERTEX" source="#v"/><p>0 1 2</p></triangles>)", noVertex},
      {R"(<vertices id="v"><inputs semantic="POSITION" source="#p"/></vertices>)", noPosition},
      {R"(<polygons count="1"><ph><p>0 1 2</p><h>3 4 5</h></ph></polygons>)", noVertex},
      {R"(<triangles count="0"></triangles>)", nullptr},
      {R"(<float_array id="a" count="3">1 2 3</float_array>)", nullptr},
      {R"(<mesh><vertices id="v"><input semantic="POSITION" source="#p"/></vertices><triangles count="1">)"
       R"(<input semantic="VERTEX" source="#v" offset="0"/><p>0 1 2</p></triangles></mesh>)",
       nullptr},
      {R"(<mesh><triangles count="1"><input semantic="VERTEX" source="#v" offset="0"/><p>0 1 2</p></triangles>)"
       R"(</mesh>)",
       "a mesh has no vertices before its primitives"},
      {R"(<float_array id="a" coent="3">1 2 3</float_array>)", noCount},
      {R"(<int_array id="a" count="99999999999">1</int_array>)", noCount},
      {R"(<Name_array id="a" count="-1">a</Name_array>)", noCount},
      {R"(<float_array id="a" count="">1</float_array>)", noCount},
      {"", nullptr},
  };
  // A control character inside a tag: the parser drops the tag's attributes.
  const char withControl[] = "<accessor><param \x01\0 type=\"float\"/></accessor>";
  const std::string controlled(withControl, sizeof withControl - 1);
  EXPECT_STREQ("the document holds a control character XML does not allow", collada::findLoaderHazard(controlled));
  // UTF-16 text is left to the loader.
  EXPECT_EQ(nullptr, collada::findLoaderHazard(std::string("<\0a\0>\0", 6)));
  for (const auto& c : cases) {
    const char* found = collada::findLoaderHazard(c.text);
    EXPECT_EQ(c.hazard == nullptr ? std::string("none") : std::string(c.hazard),
              found == nullptr ? std::string("none") : std::string(found))
        << c.text;
  }
}

// Test the extent search: a plain text search (a longer name matches), the end after the closing tag,
// and npos parts.
TEST(ColladaElementExtent, PlainTextSearch) {
  const std::string text = "<a><trianglesX/><triangles>x</triangles></a>";
  const collada::ElementExtent first = collada::findElementExtent(text, "triangles", 0);
  EXPECT_EQ(3u, first.start);
  EXPECT_EQ(text.size() - 4, first.end);
  const collada::ElementExtent none = collada::findElementExtent(text, "triangles", 17);
  EXPECT_EQ(std::string::npos, none.start);
  EXPECT_FALSE(none.found());
  const collada::ElementExtent open = collada::findElementExtent("<p>unclosed", "p", 0);
  EXPECT_EQ(0u, open.start);
  EXPECT_EQ(std::string::npos, open.end);
}

} // namespace
