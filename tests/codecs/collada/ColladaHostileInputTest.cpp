//===- tests/codecs/collada/ColladaHostileInputTest.cpp - Hostile documents ===//
//
// Documents written to hurt the decoder: external entities naming a file and
// a URL (nothing is read: the plug-in's libxml2 entity loader refuses
// everything), 10^6 nested elements, indices past the sources, a
// billion-laughs entity set. Each decode ends quickly, with a geometry or a
// standard exception, and reads nothing out of range (the sanitizer runs).
//
//===----------------------------------------------------------------------===//
#include "codecs/obj/ObjImportSupport.h"
#include "codecs/obj/ObjTestSupport.h"

#include "support/SpyAdaptorFactory.h"
#include "support/TestFiles.h"
#include "util/StringConversion.h"
#include "vrdx/DataBackend.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/Geometry.h"
#include "vrdx/Material.h"
#include "vrdx/Mesh.h"
#include "vrdx/StreamAdaptorFactory.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"

#include <gmock/gmock.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <chrono>
#include <fstream>
#include <mutex>

namespace {

class ColladaHostileInputTest : public objtest::ObjRuntimeTest {
protected:
  /// Decodes \p text as "<name>.dae"; answers the geometry or null, with the exception's text in \p error.
  std::shared_ptr<vrdx::Geometry> decode(const std::string& text, const std::string& name, std::string& error) {
    const std::filesystem::path path = mFolder.path() / (name + ".dae");
    std::ofstream(path, std::ios::binary) << text;
    std::wstring& warnings = mWarningText;
    try {
      return vrdx::DataBackend::resolveGeometry(
          nullptr, vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow(path.string()))->wstring(), nullptr,
          &warnings);
    } catch (const std::exception& e) {
      error = e.what();
      return nullptr;
    }
  }

  vrdtest::TempFolder mFolder{"vrd-collada-hostile-"};
  std::wstring mWarningText;
};

const char* const PLAIN = R"(<?xml version="1.0" encoding="utf-8"?>
%DOCTYPE%<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
<asset><created>2026-12-28T00:00:00</created><modified>2026-12-28T00:00:00</modified></asset>
<library_geometries><geometry id="g" name="g"><mesh><source id="p"><float_array id="pa" count="9">0 0 0 1 0 0 0 1 0</float_array>
<technique_common><accessor source="#pa" count="3" stride="3"><param name="X" type="float"/><param name="Y" type="float"/>
<param name="Z" type="float"/></accessor></technique_common></source><vertices id="v"><input semantic="POSITION" source="#p"/></vertices>
<triangles count="%COUNT%"><input semantic="VERTEX" source="#v" offset="0"/><p>%P%</p></triangles></mesh></geometry></library_geometries>
<library_visual_scenes><visual_scene id="s"><node id="n">%NODE%<instance_geometry url="#g"/>
<extra><technique profile="Plenwick"><attributes><attr key="leak" type="string"><v>%V%</v></attr></attributes></technique></extra>
</node></visual_scene></library_visual_scenes><scene><instance_visual_scene url="#s"/></scene></COLLADA>
)";

std::string fill(std::string text, const std::map<std::string, std::string>& values) {
  for (const auto& [key, value] : values) {
    const std::string mark = "%" + key + "%";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
      text.replace(at, mark.size(), value);
  }
  return text;
}

std::string plain(std::map<std::string, std::string> values) {
  values.emplace("DOCTYPE", "");
  values.emplace("COUNT", "1");
  values.emplace("P", "0 1 2");
  values.emplace("NODE", "");
  values.emplace("V", "x");
  return fill(PLAIN, values);
}

// Test external entities naming a file (with a marker) and a URL: the decode reads neither; it fails or
// decodes without the marker.
TEST_F(ColladaHostileInputTest, ExternalEntitiesReadNothing) {
  const std::filesystem::path secret = mFolder.path() / "secret.txt";
  std::ofstream(secret) << "MARKER-7f3a";
  const std::string doctype = "<!DOCTYPE COLLADA [<!ENTITY file SYSTEM \"file://" + secret.string() +
                              "\"><!ENTITY url SYSTEM \"http://127.0.0.1:9/x\">]>\n";
  std::string error;
  const auto geometry = decode(plain({{"DOCTYPE", doctype}, {"V", "&file;&url;"}}), "entities", error);
  if (geometry != nullptr) {
    const std::vector<std::wstring> keys = geometry->getKeys();
    if (std::find(keys.begin(), keys.end(), L"leak") != keys.end()) {
      EXPECT_EQ(std::wstring::npos, geometry->getString(L"leak").find(L"MARKER"));
    }
  } else {
    EXPECT_EQ(std::string::npos, error.find("MARKER")) << error;
  }
}

// Test the process-wide entity loader the plug-in installs: an external entity naming an existing file
// loads nothing while the plug-in is registered.
TEST_F(ColladaHostileInputTest, EntityLoaderRefusesFiles) {
  const std::filesystem::path secret = mFolder.path() / "entity.txt";
  std::ofstream(secret) << "MARKER";
  xmlParserCtxtPtr context = xmlNewParserCtxt();
  ASSERT_NE(nullptr, context);
  xmlParserInputPtr input = xmlLoadExternalEntity(("file://" + secret.string()).c_str(), nullptr, context);
  EXPECT_EQ(nullptr, input);
  if (input != nullptr)
    xmlFreeInputStream(input);
  xmlFreeParserCtxt(context);
}

// Test the documents that must end quickly and cleanly: deep nesting, a billion laughs, indices past the
// positions (the mesh builder refuses them; nothing is read out of range).
TEST_F(ColladaHostileInputTest, HostileDocumentsEndCleanly) {
  std::string nested;
  nested.reserve(20000000);
  for (int i = 0; i < 1000000; ++i)
    nested += "<node>";
  for (int i = 0; i < 1000000; ++i)
    nested += "</node>";
  std::string laughs = "<!DOCTYPE COLLADA [<!ENTITY l0 \"ha\">";
  for (int i = 1; i < 12; ++i)
    laughs += "<!ENTITY l" + std::to_string(i) + " \"" + [&] {
      std::string ten;
      for (int k = 0; k < 10; ++k)
        ten += "&l" + std::to_string(i - 1) + ";";
      return ten;
    }() + "\">";
  laughs += "]>\n";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"10^6 nested nodes", plain({{"NODE", nested}})},
      {"billion laughs", plain({{"DOCTYPE", laughs}, {"V", "&l11;"}})},
      {"indices past the sources", plain({{"COUNT", "2"}, {"P", "0 1 2 7 4000000000 9"}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    // An uncapped expansion never ends: the test's time limit catches it.
    const auto geometry = decode(c.text, "hostile", error);
    if (geometry == nullptr)
      continue;
    for (const auto& mesh : geometry->getMeshes())
      for (uint32_t f = 0; f < mesh->getFaceCount(); ++f)
        for (uint32_t k = 0; k < mesh->getFaceVertexCount(f); ++k)
          EXPECT_LT(mesh->getFaceVertexIndices(f)[k], mesh->getVertexCoords().size() / 3);
  }
}

// Test a 30-level DAG of library nodes, each instancing the next twice (2^30 paths): the walk stops at 10^6
// instance records with its once-only warning.
TEST_F(ColladaHostileInputTest, ExplodingNodeGraphIsCapped) {
  std::string library = "<library_nodes>";
  for (int i = 0; i < 30; ++i) {
    const std::string next = "<instance_node url=\"#d" + std::to_string(i + 1) + "\"/>";
    library += "<node id=\"d" + std::to_string(i) + "\">" + next + next + "</node>";
  }
  library += "<node id=\"d30\"><instance_geometry url=\"#g\"/></node></library_nodes>";
  std::string text = plain({{"NODE", "<instance_node url=\"#d0\"/>"}});
  text.replace(text.find("<library_visual_scenes>"), 0, library);
  std::string error;
  // About 7 s and 1.3 GB in a release build: a million one-triangle meshes.
  const auto geometry = decode(text, "dag", error);
  ASSERT_TRUE(geometry) << error;
  EXPECT_EQ(1000000u, geometry->getMeshes().size());
  EXPECT_EQ(L"COLLADA Reader: too many node instances, asset truncated\n", mWarningText);
}

} // namespace

namespace hostiletextures {

vrdtest::AskedURIs gAsked;

class ColladaHostileTextureTest : public objtest::ObjImportTest {
protected:
  void SetUp() override {
    ObjImportTest::SetUp();
    vrdx::ExtensionManager::instance().addFactory(new vrdtest::SpyAdaptorFactory(L"test.ColladaSpyAdaptor", gAsked));
    std::ofstream(mFolder.path() / "x.png", std::ios::binary) << objtest::makePNG(1, 1, 9, 9, 9);
    addFile(L"models/x.png", objtest::makePNG(1, 1, 1, 2, 3));
    std::lock_guard<std::mutex> lock(gAsked.mutex);
    gAsked.uris.clear();
  }
};

// Test image references that would leave the package: above its root, absolute, or with a scheme. None is looked
// up (no adaptor is asked about a URI outside the package folder); each falls back to its file name beside the
// asset, with the warning that names both.
TEST_F(ColladaHostileTextureTest, ImageReferencesStayInsideThePackage) {
  const std::string outside = util::toUTF8FromUTF16(
      vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow((mFolder.path() / "x.png").string()))->wstring());
  for (const std::string& reference : {std::string("../../../../x.png"), std::string("../x.png"),
                                       (mFolder.path() / "x.png").string(), outside}) {
    SCOPED_TRACE(reference);
    const std::string text =
        R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
<asset><created>2026-12-28T00:00:00</created><modified>2026-12-28T00:00:00</modified></asset>
<library_images><image id="img" name="img"><init_from>)" +
        reference + R"(</init_from></image></library_images>
<library_materials><material id="mat" name="m"><instance_effect url="#fx"/></material></library_materials>
<library_effects><effect id="fx"><profile_COMMON><newparam sid="surf"><surface type="2D"><init_from>img</init_from>
</surface></newparam><newparam sid="samp"><sampler2D><source>surf</source></sampler2D></newparam>
<technique sid="common"><lambert><diffuse><texture texture="samp" texcoord="UV0"/></diffuse></lambert></technique>
</profile_COMMON></effect></library_effects>
<library_geometries><geometry id="g" name="g"><mesh><source id="p"><float_array id="pa" count="9">0 0 0 1 0 0 0 1 0</float_array>
<technique_common><accessor source="#pa" count="3" stride="3"><param name="X" type="float"/><param name="Y" type="float"/>
<param name="Z" type="float"/></accessor></technique_common></source><vertices id="v"><input semantic="POSITION" source="#p"/></vertices>
<triangles count="1" material="s"><input semantic="VERTEX" source="#v" offset="0"/><p>0 1 2</p></triangles></mesh></geometry>
</library_geometries><library_visual_scenes><visual_scene id="vs"><node id="n"><instance_geometry url="#g"><bind_material>
<technique_common><instance_material symbol="s" target="#mat"/></technique_common></bind_material></instance_geometry>
</node></visual_scene></library_visual_scenes><scene><instance_visual_scene url="#vs"/></scene></COLLADA>
)";
    addFile(L"models/doc.dae", text);
    {
      std::lock_guard<std::mutex> lock(gAsked.mutex);
      gAsked.uris.clear();
    }
    std::wstring warnings;
    const std::shared_ptr<vrdx::Geometry> geometry =
        vrdx::DataBackend::resolveGeometry(nullptr, L"models/doc.dae", map(), &warnings);
    ASSERT_TRUE(geometry);
    const vrdx::Material& material = *geometry->getMeshes().at(0)->getMaterials().at(0);
    ASSERT_FALSE(material.getTextureArray(L"diffuseMap").empty());
    EXPECT_EQ(L"models/x.png", material.getStringArray(L"diffuseMap").at(0));
    EXPECT_THAT(warnings, testing::HasSubstr(L"' - using 'models/x.png' instead.\n"));
    const std::wstring package =
        vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow((mFolder.path() / "package").string()))->wstring() +
        L"/";
    std::lock_guard<std::mutex> lock(gAsked.mutex);
    // The texture beside the asset was asked about: the spy sees the look-ups.
    EXPECT_FALSE(gAsked.uris.empty());
    for (const std::wstring& uri : gAsked.uris)
      EXPECT_TRUE(uri.rfind(package, 0) == 0 || uri.find(L':') == std::wstring::npos)
          << "asked about " << util::toUTF8FromUTF16(uri);
  }
}

} // namespace hostiletextures
