//===- tests/codecs/usd/USDLoadingTest.cpp - The built plug-in in the runtime ===//
//
// The plug-in as the core's start-up loads it from the build's plug-in folder,
// with the codecs and adaptors plug-ins beside it.
//
//===----------------------------------------------------------------------===//
#include "codecs/obj/ObjTestSupport.h"
#include "support/ObjGeneration.h"
#include "support/PluginVersions.h"

#include "vrd/EncoderInfo.h"
#include "vrd/Init.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::wstring listingLine(const wchar_t* id, const wchar_t* merit, const wchar_t* description) {
  std::wstring text = id;
  text.resize(std::max<size_t>(text.size(), 45), L' ');
  return L"    " + text + L" (" + merit + L") " + description;
}

} // namespace

// Test that every start lists the four factories once in the listing's form, and that a start after a shut-down
// gets working factories again (the manager deleted the first ones; the plug-in must not hand out freed
// objects): the encoder's description still answers its ten options.
TEST(USDLoading, EveryStartListsFreshFactories) {
  const std::vector<std::wstring> lines = {
      listingLine(L"com.ostrell.vrd.codecs.USDEncoder", L"1.0",
                  L"Encodes geometry into the Universal Scene Description."),
      listingLine(L"com.ostrell.vrd.codecs.USDDecoder", L"1.0",
                  L"Decodes geometry from the Universal Scene Description."),
      listingLine(L"com.ostrell.vrd.codecs.USDResolveMapProvider", L"1.0",
                  L"Resolves URIs for embedded files in USD/USDZ archives."),
      listingLine(L"com.ostrell.vrd.codecs.USDAdaptor", L"2.0", L"Resolves embedded resources within USD archives."),
  };
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    objtest::expectListedOnceAtStartup(lines);
    const std::wstring dir = util::toUTF16FromOSNarrow(vrdtest::pluginFolder());
    const wchar_t* paths[] = {dir.c_str()};
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    const vrdx::VRDUtils::ObjectPtr<const vrd::Object> handle(vrd::init(paths, 1, vrd::LOG_WARNING, &status));
    ASSERT_EQ(vrd::STATUS_OK, status);
    const vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> info(
        vrd::createEncoderInfo(L"com.ostrell.vrd.codecs.USDEncoder", &status));
    ASSERT_EQ(vrd::STATUS_OK, status);
    size_t count = 0;
    info->getDefaultOptionKeys(&count);
    EXPECT_EQ(10u, count);
    EXPECT_STREQ(L".usdc;.usdz;", info->getExtensions());
  }
}

// Test that both version functions of the built file answer 3.
TEST(USDLoading, VersionFunctionsAnswerThree) {
  vrdtest::expectVersionFunctionsAnswerThree(std::string(vrdtest::pluginFolder()) + "/com.ostrell.vrd.usd.so");
}

// Test the built plug-in's encoder through vrd::generate: one footprint of the Reports rule gives the root, the
// materials, the generated prototypes and the layer, each a crate file ("PXR-USDC"), delivered under the base name.
TEST(USDLoading, PluginEncoderWritesTheLayers) {
  const std::wstring dir = util::toUTF16FromOSNarrow(vrdtest::pluginFolder());
  const wchar_t* paths[] = {dir.c_str()};
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  const vrdx::VRDUtils::ObjectPtr<const vrd::Object> handle(vrd::init(paths, 1, vrd::LOG_WARNING, &status));
  ASSERT_EQ(vrd::STATUS_OK, status);
  objtest::ObjGeneration generation({{L"bin/Reports.srb", std::string(VRD_TEST_SOURCE_DIR) + "/data/srb/Reports.srb"}});
  objtest::Footprint lot = objtest::rectangle(0, 0, 4, 6);
  lot.ruleKey = L"bin/Reports.srb";
  lot.startRule = L"Default$Solo";
  const auto shapes = generation.makeShapes({lot});
  const vrd::InitialShape* pointers[] = {shapes[0].get()};
  const objtest::Map host = objtest::makeMap([](vrd::AttributeMapBuilder& b) { b.setString(L"baseName", L"city"); });
  const objtest::Map options = objtest::validate(L"com.ostrell.vrd.codecs.USDEncoder", host.get());
  ASSERT_TRUE(options);
  const vrd::AttributeMap* optionMaps[] = {options.get()};
  const wchar_t* ids[] = {L"com.ostrell.vrd.codecs.USDEncoder"};
  const vrdx::VRDUtils::ObjectPtr<vrd::MemoryOutputCallbacks> callbacks(vrd::MemoryOutputCallbacks::create());
  ASSERT_EQ(vrd::STATUS_OK, vrd::generate(pointers, 1, nullptr, ids, 1, optionMaps, callbacks.get(),
                                          generation.mCache.get(), static_cast<const vrd::OcclusionSet*>(nullptr)));
  std::vector<std::wstring> names;
  for (const objtest::Block& block : objtest::blocksOf(*callbacks)) {
    names.push_back(block.name);
    EXPECT_EQ(0u, block.bytes.rfind("PXR-USDC", 0)) << std::string(block.name.begin(), block.name.end());
  }
  EXPECT_EQ((std::vector<std::wstring>{L"city/city.usdc", L"city/assets/materials.usdc", L"city/assets/generated.usdc",
                                       L"city/layers/unknown.usdc"}),
            names);
}
