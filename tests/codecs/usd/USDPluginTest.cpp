//===- tests/codecs/usd/USDPluginTest.cpp - Entry points, factories, constants ===//
#include "codecs/usd/USDPlugin.h"
#include "codecs/usd/USDConstants.h"
#include "codecs/usd/USDExtensions.h"
#include "codecs/usd/USDFactories.h"

#include "codecs/common/RecordingExtensionManager.h"
#include "core/logging/RecordingLogHandler.h"
#include "support/OptionTexts.h"

#include "util/RuntimeErrorST.h"
#include "vrd/DecoderInfo.h"
#include "vrd/EncoderInfo.h"
#include "vrd/Log.h"
#include "vrdx/DecoderFactory.h"
#include "vrdx/EncoderFactory.h"
#include "vrdx/ExtensionFactory.h"
#include "vrdx/FileExtensions.h"
#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using RecordingManager = vrdtest::RecordingExtensionManager;

// State for the build hook lives in globals because the hook is a plain function without
// arguments. SetUp resets both, so counts never carry over from one test to the next.
int gBuilds = 0;
bool gFailBuild = false;

// Counts before it may throw, so a failed build is included in gBuilds: one failing and one
// successful build give 2.
void countBuild() {
  ++gBuilds;
  if (gFailBuild)
    throw std::runtime_error("no description");
}

// Fixture that counts description builds and records the log for each test. SetUp changes state
// shared by the whole program (build hook, log level, log handler), and TearDown has to put all
// three back.
class USDPlugin : public ::testing::Test {
protected:
  void SetUp() override {
    gBuilds = 0;
    gFailBuild = false;
    // Must be in place before a test registers anything, or the first description build would go
    // uncounted.
    usd::setEncoderInfoBuildHook(&countBuild);
    // Another test of this program may have left the global level filtering everything out.
    mSavedLevel = vrd::getLogLevel();
    vrd::setLogLevel(vrd::LOG_TRACE);
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_EQ(vrd::STATUS_OK, vrd::addLogHandler(&mLog));
  }
  void TearDown() override {
    // The logger was given the address of a fixture member, so the handler has to be removed
    // before the fixture is destroyed.
    EXPECT_EQ(vrd::STATUS_OK, vrd::removeLogHandler(&mLog));
    vrd::setLogLevel(mSavedLevel);
    usd::setEncoderInfoBuildHook(nullptr);
  }

  // Filters the recorded log down to LOG_ERROR and above. The level is at trace during a test, so
  // without the filter any lesser record would break the exact comparisons against this list. It
  // relies on more severe levels having larger values.
  std::vector<std::wstring> errors() const {
    std::vector<std::wstring> texts;
    for (const auto& record : mLog.records())
      if (record.level >= vrd::LOG_ERROR)
        texts.push_back(record.text);
    return texts;
  }

  vrdtest::RecordingLogHandler mLog;
  vrd::LogLevel mSavedLevel = vrd::LOG_TRACE;
};

// Keeps the order and the duplicates of its input, so comparing the result with a list checks the
// count and the sequence as well as the ids.
std::vector<std::wstring> idsOf(const std::vector<vrdx::ExtensionFactory*>& factories) {
  std::vector<std::wstring> ids;
  for (const vrdx::ExtensionFactory* factory : factories)
    ids.push_back(factory->getID());
  return ids;
}

// In registration order, which the tests also use as an index into mAdded: 0 encoder, 1 decoder, 2
// resolve map provider, 3 adaptor.
const std::vector<std::wstring> allIds = {L"com.ostrell.vrd.codecs.USDEncoder", L"com.ostrell.vrd.codecs.USDDecoder",
                                          L"com.ostrell.vrd.codecs.USDResolveMapProvider",
                                          L"com.ostrell.vrd.codecs.USDAdaptor"};

} // namespace

// Test that both version functions answer 3 and unregistering changes nothing.
TEST_F(USDPlugin, Versions) {
  EXPECT_EQ(3, getVersionMajor());
  EXPECT_EQ(3, getVersionMinor());
  RecordingManager manager;
  registerExtensionFactories(&manager);
  unregisterExtensionFactories(&manager);
  // Unregistering takes nothing back: the manager still holds all four factories.
  EXPECT_EQ(4u, manager.mOwned.size());
  // No expectation follows; the check is that a null manager is tolerated and the call returns.
  registerExtensionFactories(nullptr);
}

// Test the four factories in registration order: ids, names, descriptions, kinds, content types, merits and
// extensions.
TEST_F(USDPlugin, FactoryTable) {
  RecordingManager manager;
  registerExtensionFactories(&manager);
  // Fatal on mismatch, because the loop and the casts below index mAdded up to 3.
  ASSERT_EQ(allIds, idsOf(manager.mAdded));
  struct Row {
    const wchar_t* name;
    const wchar_t* description;
    vrd::ContentType type;
    vrdx::Extension::ExtensionType kind;
    float merit;
  };
  const Row rows[] = {
      {L"Universal Scene Description (USD)", L"Encodes geometry into the Universal Scene Description.",
       vrd::CT_GEOMETRY, vrdx::Extension::ET_ENCODER, 1.0f},
      {L"Universal Scene Description (USD)", L"Decodes geometry from the Universal Scene Description.",
       vrd::CT_GEOMETRY, vrdx::Extension::ET_DECODER, 1.0f},
      {L"USDResolveMapProvider", L"Resolves URIs for embedded files in USD/USDZ archives.", vrd::CT_UNDEFINED,
       vrdx::Extension::ET_RESOLVEMAP_PROVIDER, 1.0f},
      {L"USD Adaptor", L"Resolves embedded resources within USD archives.", vrd::CT_UNDEFINED,
       vrdx::Extension::ET_STREAM_ADAPTOR, 2.0f},
  };
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const vrdx::ExtensionFactory& factory = *manager.mAdded[i];
    EXPECT_EQ(rows[i].name, factory.getName());
    EXPECT_EQ(rows[i].description, factory.getDescription());
    EXPECT_EQ(rows[i].type, factory.getContentType());
    EXPECT_EQ(rows[i].kind, factory.getExtensionType());
    // Exact float comparison is fine here, since 1.0 and 2.0 have exact binary representations.
    EXPECT_EQ(rows[i].merit, factory.getMerit());
  }
  // The info objects are created through the specific factory types, so the cast also proves that
  // the object at this position is of the right kind.
  const auto* encoder = dynamic_cast<const vrdx::EncoderFactory*>(manager.mAdded[0]);
  ASSERT_NE(nullptr, encoder);
  const vrdx::VRDUtils::ObjectPtr<vrd::EncoderInfo> encoderInfo(encoder->createEncoderInfo());
  // The info string ends each extension with a semicolon, the last one included, unlike the
  // separate items of fileExtensions().
  EXPECT_STREQ(L".usdc;.usdz;", encoderInfo->getExtensions());
  EXPECT_EQ(vrd::CT_GEOMETRY, encoderInfo->getType());
  size_t icons = 0;
  ASSERT_NE(nullptr, encoderInfo->getIcons(&icons));
  EXPECT_EQ(1u, icons);
  const auto* decoder = dynamic_cast<const vrdx::DecoderFactory*>(manager.mAdded[1]);
  ASSERT_NE(nullptr, decoder);
  const vrdx::VRDUtils::ObjectPtr<vrd::DecoderInfo> decoderInfo(decoder->createDecoderInfo());
  EXPECT_STREQ(L".usd;.usda;.usdc;.usdz;", decoderInfo->getExtensions());
  // Covers the registration and the creation of both info objects, as the log is not cleared in
  // between.
  EXPECT_TRUE(errors().empty());
}

// Test which URIs each factory takes: the adaptor only composite "usd" URIs (the scheme exactly), the provider
// extensions beginning with ".usd" in any case, the decoder its four extensions in any case.
TEST_F(USDPlugin, CanHandleURI) {
  RecordingManager manager;
  registerExtensionFactories(&manager);
  ASSERT_EQ(4u, manager.mAdded.size());
  struct Case {
    size_t factory;
    const wchar_t* uri;
    bool handled;
  };
  // The cases sit on the edges of each rule. For the provider, ".USDA" matches ".usd" once case is
  // ignored, while ".us" is too short to contain that prefix. For the adaptor, "USD:" fails
  // because the scheme is compared with case. The encoder accepts ".obj" although its own list
  // holds only ".usdc" and ".usdz".
  const Case cases[] = {
      {3, L"usd:file:/m/a.usdz!/t/w.png", true},
      {3, L"USD:file:/m/a.usdz!/t/w.png", false},
      {3, L"file:/m/a.usdz", false},
      {2, L"file:/m/a.usd", true},
      {2, L"file:/m/a.usdz", true},
      {2, L"file:/m/a.USDA", true},
      {2, L"file:/m/a.us", false},
      {2, L"file:/m/a.obj", false},
      {1, L"file:/m/a.USDA", true},
      {1, L"file:/m/a.fbx", false},
      {0, L"file:/m/a.obj", true},
  };
  for (const Case& c : cases) {
    const std::shared_ptr<vrdx::URI> uri = vrdx::URI::create(c.uri);
    ASSERT_NE(nullptr, uri) << vrdtest::utf8Text(c.uri);
    EXPECT_EQ(c.handled, manager.mAdded[c.factory]->canHandleURI(uri)) << c.factory << " " << vrdtest::utf8Text(c.uri);
  }
  // Both predicates must answer false for a null URI instead of dereferencing it.
  EXPECT_FALSE(usd::isUSDPackageEntryURI(nullptr));
  EXPECT_FALSE(usd::isUSDExtensionURI(nullptr));
}

// Test that a second registration hands the same four objects again and builds no second description.
TEST_F(USDPlugin, SecondRegistrationAddsTheSameObjects) {
  RecordingManager manager;
  registerExtensionFactories(&manager);
  registerExtensionFactories(&manager);
  ASSERT_EQ(8u, manager.mAdded.size());
  // Compares addresses, not ids: entry 0 must be the same object as entry 4, and so on up to 3 and
  // 7.
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ(manager.mAdded[i], manager.mAdded[i + 4]);
  EXPECT_EQ(1, gBuilds);
}

// Test that a failing addFactory at the decoder leaves only the encoder registered, logs exactly one error record
// with the exception's text (or the unknown-exception text) and lets nothing escape.
TEST_F(USDPlugin, FailureAtTheDecoderKeepsTheEncoder) {
  struct Case {
    std::function<void()> failure;
    std::wstring error;
  };
  // The thrown int does not derive from std::exception, so it can only be caught by a catch-all
  // handler, which has no text to report.
  const Case cases[] = {
      {[] { throw std::runtime_error("x"); }, L"caught exception during USD extension registration: x"},
      {[] { throw 7; }, L"caught unknown exception during USD extension registration"},
  };
  for (const Case& c : cases) {
    // Both cases share the fixture's log; without this the second case would also see the error of
    // the first.
    mLog.clear();
    RecordingManager manager;
    // Zero-based: the encoder at 0 goes through and the decoder at 1 fails.
    manager.mFailAt = 1;
    manager.mFailure = c.failure;
    EXPECT_NO_THROW(registerExtensionFactories(&manager));
    // A list of one also shows that registration stopped at the failure and did not go on to the
    // provider and the adaptor.
    EXPECT_EQ(std::vector<std::wstring>{allIds[0]}, idsOf(manager.mAdded));
    EXPECT_EQ(std::vector<std::wstring>{c.error}, errors());
    // The decoder factory was made but never handed over: registering again
    // hands it to this manager, which then deletes it.
    manager.mFailAt = static_cast<size_t>(-1);
    registerExtensionFactories(&manager);
    // The encoder is handed over a second time here, yet the count is 4: mOwned holds one entry
    // per distinct factory.
    EXPECT_EQ(4u, manager.mOwned.size());
  }
}

// Test that a failing description build registers nothing, and a later registration builds it again.
TEST_F(USDPlugin, FailingDescriptionIsBuiltAgainLater) {
  RecordingManager manager;
  gFailBuild = true;
  registerExtensionFactories(&manager);
  EXPECT_TRUE(manager.mAdded.empty());
  EXPECT_EQ(std::vector<std::wstring>{L"caught exception during USD extension registration: no description"}, errors());
  gFailBuild = false;
  registerExtensionFactories(&manager);
  // The failed build counts as the first and the successful one as the second, so a failure must
  // not be remembered as a finished description.
  EXPECT_EQ(2, gBuilds);
  EXPECT_EQ(allIds, idsOf(manager.mAdded));
}

// Test that deleting the factories (the manager's shut-down) makes the next registration build fresh ones.
TEST_F(USDPlugin, ShutDownGivesFreshFactories) {
  {
    // The manager's lifetime ends with this scope, and the factories it owns are deleted with it.
    RecordingManager manager;
    registerExtensionFactories(&manager);
  }
  RecordingManager next;
  registerExtensionFactories(&next);
  ASSERT_EQ(4u, next.mAdded.size());
  // The build count is the evidence for fresh factories. Addresses would prove nothing, because a
  // new object may be placed where a deleted one was.
  EXPECT_EQ(2, gBuilds);
  EXPECT_EQ(allIds, idsOf(next.mAdded));
}

// Test that the extensions whose owners come later throw "not implemented: <class>::<operation>".
TEST_F(USDPlugin, ExtensionsNotImplementedYet) {
  RecordingManager manager;
  registerExtensionFactories(&manager);
  ASSERT_EQ(4u, manager.mAdded.size());
  // Returns the message of a RuntimeErrorST, or a fixed text when the call returns normally, so
  // that a mismatch is readable in the output. An exception of another type passes through and
  // fails the test.
  auto whatOf = [](const std::function<void()>& call) -> std::string {
    try {
      call();
    } catch (const util::RuntimeErrorST& e) {
      return e.what();
    }
    return "nothing thrown";
  };
  // The unique_ptr owns the created extension; the pointer from the cast below only borrows it and
  // must not be deleted.
  const std::unique_ptr<vrdx::Extension> decoder(manager.mAdded[1]->create());
  auto* usdDecoder = dynamic_cast<usd::USDDecoder*>(decoder.get());
  ASSERT_NE(nullptr, usdDecoder);
  // Empty and null arguments are enough, since decode is expected to throw whatever it is given.
  std::vector<std::shared_ptr<vrdx::Content>> results;
  std::istringstream stream;
  std::wstring warnings;
  EXPECT_EQ("not implemented: USDDecoder::decode",
            whatOf([&] { usdDecoder->decode(results, stream, nullptr, L"k", nullptr, warnings); }));
  const std::unique_ptr<vrdx::Extension> provider(manager.mAdded[2]->create());
  auto* usdProvider = dynamic_cast<usd::USDResolveMapProvider*>(provider.get());
  ASSERT_NE(nullptr, usdProvider);
  EXPECT_EQ("not implemented: USDResolveMapProvider::createResolveMap",
            whatOf([&] { usdProvider->createResolveMap(vrdx::URI::create(L"file:/a.usdz")); }));
  const std::unique_ptr<vrdx::Extension> adaptor(manager.mAdded[3]->create());
  auto* usdAdaptor = dynamic_cast<usd::USDAdaptor*>(adaptor.get());
  ASSERT_NE(nullptr, usdAdaptor);
  EXPECT_EQ("not implemented: USDAdaptor::createStream",
            whatOf([&] { usdAdaptor->createStream(vrdx::URI::create(L"usd:file:/a.usdz!/b.png")); }));
}

// Test the constants: extension lists, the encoder-attribute keys and the metadata selection, the namespaces, the
// texture-key table and the material root.
TEST(USDConstants, Values) {
  // The extra parentheses keep the preprocessor from splitting the braced list at its commas into
  // several macro arguments.
  EXPECT_EQ((std::vector<std::wstring>{L".usdc", L".usdz"}), usd::encoder::fileExtensions().items());
  EXPECT_EQ((std::vector<std::wstring>{L".usd", L".usda", L".usdc", L".usdz"}), usd::decoder::fileExtensions().items());

  EXPECT_EQ(L"/enc/objectID", usd::objectIdKey());
  EXPECT_EQ(13u, usd::objectIdKey().size());
  EXPECT_EQ(L"/enc/metaData/", usd::metaDataPrefix());
  EXPECT_EQ(14u, usd::metaDataPrefix().size());
  EXPECT_EQ(L'/', usd::metaDataPrefix().back());
  std::wstring name;
  EXPECT_TRUE(usd::selectMetaDataKey(L"/enc/metaData/height", name));
  EXPECT_EQ(L"height", name);
  // Has 14 characters like the prefix, but ends in "X" where the prefix has "/". The next key is
  // the prefix without its slash, 13 characters. Neither may be selected, whereas
  // "/enc/metaData/height" leaves "height" after the first 14.
  EXPECT_FALSE(usd::selectMetaDataKey(L"/enc/metaDataX", name));
  EXPECT_FALSE(usd::selectMetaDataKey(L"/enc/metaData", name));
  // The separator goes between elements only, so the one before "height" has to be added by hand.
  EXPECT_EQ("Plenwick:Object:height", usd::joinNamespace(usd::objectMetaDataNamespace(), ":") + ":height");

  // Stores addresses, which requires the namespace functions to return references to objects that
  // outlive the call.
  const std::pair<const usd::Namespace*, const char*> namespaces[] = {
      {&usd::rootNamespace(), "Plenwick"},        {&usd::objectMetaDataNamespace(), "Plenwick:Object"},
      {&usd::objectIdNamespace(), "Plenwick:ID"}, {&usd::reportsNamespace(), "Plenwick:Reports"},
      {&usd::ruleNamespace(), "Plenwick:Rule"},   {&usd::userAttributesNamespace(), "Plenwick:Rule:User"},
  };
  for (const auto& [elements, joined] : namespaces)
    EXPECT_EQ(joined, usd::joinNamespace(*elements, ":"));
  EXPECT_EQ("Plenwick/Rule/User", usd::joinNamespace(usd::userAttributesNamespace(), "/"));
  EXPECT_EQ(L"RandomSeed", usd::randomSeedKey());
  EXPECT_EQ(L"RuleFile", usd::ruleFileKey());
  EXPECT_EQ(L"StartRule", usd::startRuleKey());

  const auto& table = usd::textureKeyIndices();
  // Together with the nine lookups below, the size rules out additional keys.
  EXPECT_EQ(9u, table.size());
  const std::pair<const wchar_t*, int> keys[] = {
      {L"diffuseMap", 0},  {L"bumpMap", 1},      {L"specularMap", 3},  {L"opacityMap", 4},  {L"normalMap", 5},
      {L"emissiveMap", 6}, {L"occlusionMap", 7}, {L"roughnessMap", 8}, {L"metallicMap", 9},
  };
  for (const auto& [key, index] : keys) {
    // Reset for each key, so a lookup that reports success without writing is caught: -1 is no
    // index in the table.
    int found = -1;
    EXPECT_TRUE(usd::findTextureIndex(key, found)) << vrdtest::utf8Text(key);
    EXPECT_EQ(index, found) << vrdtest::utf8Text(key);
  }
  for (const auto& [key, index] : table)
    EXPECT_NE(2, index) << vrdtest::utf8Text(key.c_str());
  // A miss must leave the output argument alone; 42 is not an index in the table, so any write
  // would show.
  int untouched = 42;
  EXPECT_FALSE(usd::findTextureIndex(L"colorMap", untouched));
  EXPECT_EQ(42, untouched);

  EXPECT_EQ("/Materials", usd::materialRootPath());
}
