//===- tests/codecs/citygml/CityGMLLoadingTest.cpp - The built plug-in in the runtime
//
// The plug-in as the core's start-up loads it from the build's plug-in
// folder, beside the other plug-ins, as a host does.
//
//===----------------------------------------------------------------------===//
#include "core/logging/RecordingLogHandler.h"
#include "support/BuildTree.h"
#include "support/IconChecks.h"
#include "support/PluginVersions.h"

#include "util/StringConversion.h"
#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/EncoderInfo.h"
#include "vrd/Init.h"
#include "vrd/InitialShape.h"
#include "vrd/InitialShapeBuilder.h"
#include "vrd/Log.h"
#include "vrd/Object.h"
#include "vrd/Status.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

const wchar_t* const CITYGML_ENCODER = L"com.ostrell.vrd.codecs.CityGMLEncoder";

// Test that both version functions of the built file answer 3.
TEST(CityGMLLoading, VersionFunctionsAnswerThree) {
  // Works on the library file itself, so no vrd::init is needed first.
  vrdtest::expectVersionFunctionsAnswerThree(std::string(vrdtest::pluginFolder()) + "/com.ostrell.vrd.citygml.so");
}

// Test what the host sees through a start-up, a shut-down and a second
// start-up in one process: the listing names both factories, decoder first,
// and the second manager gets fresh factories whose description is built
// again (nothing freed is used; the sanitizer runs check it).
TEST(CityGMLLoading, RegisteredAcrossARestart) {
  // The runtime takes wide paths, so the folder is converted; dir must outlive paths, which only
  // points into it.
  const std::wstring dir = util::toUTF16FromOSNarrow(vrdtest::pluginFolder());
  const wchar_t* paths[] = {dir.c_str()};
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // A fresh handler per round keeps the line counts below from adding up over both start-ups.
    vrdtest::RecordingLogHandler log;
    // Registered before init, because the extension listing is logged during start-up, and init
    // gets LOG_INFO so that it comes through.
    ASSERT_EQ(vrd::STATUS_OK, vrd::addLogHandler(&log));
    // Starts as an error, so the check after init passes only if init really sets the status.
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    const vrd::Object* handle = vrd::init(paths, 1, vrd::LOG_INFO, &status);
    ASSERT_EQ(vrd::STATUS_OK, status);
    std::vector<std::wstring> citygmlLines;
    bool listed = false;
    for (const auto& record : log.records()) {
      // The heading must match exactly, while the plug-in's own lines are found by a substring,
      // since they carry more text than the name.
      listed = listed || record.text == L"Available Extensions:";
      if (record.text.find(L"CityGML") != std::wstring::npos)
        citygmlLines.push_back(record.text);
    }
    EXPECT_TRUE(listed);
    // An assertion rather than an expectation: the checks that follow index both entries. Their
    // order is part of the test, decoder at 0 and encoder at 1.
    ASSERT_EQ(2u, citygmlLines.size());
    EXPECT_NE(std::wstring::npos, citygmlLines[0].find(L"com.ostrell.vrd.codecs.CityGMLDecoder"));
    EXPECT_NE(std::wstring::npos, citygmlLines[0].find(L"Decoder for the CityGML format"));
    EXPECT_NE(std::wstring::npos, citygmlLines[1].find(L"com.ostrell.vrd.codecs.CityGMLEncoder"));
    EXPECT_NE(std::wstring::npos, citygmlLines[1].find(L"Encodes geometry into the CityGML format"));
    {
      // Held in an inner block so that the info is released before the handle is destroyed below.
      const vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> info(vrd::createEncoderInfo(CITYGML_ENCODER, &status));
      ASSERT_EQ(vrd::STATUS_OK, status);
      EXPECT_STREQ(L"CityGML", info->getName());
      EXPECT_STREQ(L".gml;", info->getExtensions());
      size_t count = 0;
      info->getDefaultOptionKeys(&count);
      // Counts the encoder's default options; adding or removing one means changing this number.
      EXPECT_EQ(7u, count);
      // The icon is checked in the first round only; the name, extensions and option count are
      // checked in both.
      if (round == 0) {
        size_t icons = 0;
        const char* const* icon = info->getIcons(&icons);
        ASSERT_EQ(1u, icons);
        vrdtest::expectPngIcon64(icon[0]);
      }
    }
    // The shut-down comes before the handler is removed, and the removal before the round ends,
    // because log lives on the stack and must not stay registered after it is gone. The next round
    // then starts from a runtime that has been shut down.
    handle->destroy();
    EXPECT_EQ(vrd::STATUS_OK, vrd::removeLogHandler(&log));
  }
}

// Test that a host resolving an initial shape's attributes from a CityGML
// asset sees the first root object's generic attributes under their plain
// names, and no "/georef/" key.
TEST(CityGMLLoading, HostsSeeGenericAttributes) {
  const std::wstring dir = util::toUTF16FromOSNarrow(vrdtest::pluginFolder());
  const wchar_t* paths[] = {dir.c_str()};
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  const vrd::Object* handle = vrd::init(paths, 1, vrd::LOG_WARNING, &status);
  ASSERT_EQ(vrd::STATUS_OK, status);
  // mkdtemp replaces the six X in place, so this has to be a writable array and not a pointer to a
  // literal.
  char folder[] = "/tmp/vrd-citygml-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(folder));
  const std::string file = std::string(folder) + "/city.gml";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before anything resolves it. The building has an envelope with a reference system, two generic
  // attributes of different types and one closed triangle as geometry.
  std::ofstream(file) << "<core:CityModel xmlns:core=\"http://www.opengis.net/citygml/2.0\" "
                         "xmlns:bldg=\"http://www.opengis.net/citygml/building/2.0\" "
                         "xmlns:gen=\"http://www.opengis.net/citygml/generics/2.0\" "
                         "xmlns:gml=\"http://www.opengis.net/gml\"><core:cityObjectMember><bldg:Building>"
                         "<gml:boundedBy><gml:Envelope srsName=\"EPSG:25832\"><gml:lowerCorner>0 0 0</gml:lowerCorner>"
                         "<gml:upperCorner>1 1 1</gml:upperCorner></gml:Envelope></gml:boundedBy>"
                         "<gen:doubleAttribute name=\"height\"><gen:value>12.5</gen:value></gen:doubleAttribute>"
                         "<gen:intAttribute name=\"storeys\"><gen:value>3</gen:value></gen:intAttribute>"
                         "<bldg:lod2MultiSurface><gml:MultiSurface><gml:surfaceMember><gml:Polygon><gml:exterior>"
                         "<gml:LinearRing><gml:posList>0 0 0 1 0 0 1 1 0 0 0 0</gml:posList></gml:LinearRing>"
                         "</gml:exterior></gml:Polygon></gml:surfaceMember></gml:MultiSurface>"
                         "</bldg:lod2MultiSurface></bldg:Building></core:cityObjectMember></core:CityModel>\n";
  {
    // The map passed to setAttributes is empty, so whatever keys the finished shape holds come
    // from the asset. The block releases builder, maps and shape before the handle is destroyed.
    const vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> attributes(vrd::AttributeMapBuilder::create());
    const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> map(attributes->createAttributeMapAndReset());
    const vrdx::VRDUtils::ObjectPtr<vrd::InitialShapeBuilder> builder(vrd::InitialShapeBuilder::create());
    ASSERT_EQ(vrd::STATUS_OK, builder->setAttributes(L"r.srb", L"Lot", 0, L"lot", map.get()));
    const std::wstring uri = L"file://" + util::toUTF16FromOSNarrow(file);
    ASSERT_EQ(vrd::STATUS_OK, builder->resolveGeometry(uri.c_str()));
    // Geometry and attributes are resolved by separate calls on the same URI; the expectations
    // below concern the attributes.
    ASSERT_EQ(vrd::STATUS_OK, builder->resolveAttributes(uri.c_str()));
    const vrdx::VRDUtils::ObjectPtr<const vrd::InitialShape> shape(builder->createInitialShape(&status));
    ASSERT_EQ(vrd::STATUS_OK, status);
    size_t count = 0;
    const wchar_t* const* keys = shape->getAttributeMap()->getKeys(&count);
    // Comparing whole sets ignores the key order and fails on any extra key, which is how a
    // "/georef/" entry from the envelope would show up.
    EXPECT_EQ((std::set<std::wstring>{L"height", L"storeys"}), std::set<std::wstring>(keys, keys + count));
    // Exact comparison works because 12.5 has an exact binary form. The typed getters also check
    // that the double and the int attribute keep their types.
    EXPECT_EQ(12.5, shape->getAttributeMap()->getFloat(L"height"));
    EXPECT_EQ(3, shape->getAttributeMap()->getInt(L"storeys"));
  }
  // Removes the folder together with the file; the shape built from it is already released.
  std::filesystem::remove_all(folder);
  handle->destroy();
}

} // namespace
