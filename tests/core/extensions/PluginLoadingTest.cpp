//===- tests/core/extensions/PluginLoadingTest.cpp - Loading plug-ins -----===//
//
// Loads the test plug-ins (built beside this executable, see CMakeLists.txt)
// from fresh temporary folders.
//
//===----------------------------------------------------------------------===//
#include "core/extensions/FakeFactories.h"
#include "core/extensions/plugins/TestPluginEvents.h"
#include "core/logging/RecordingLogHandler.h"

#include "core/extensions/ExtensionManagerImpl.h"
#include "core/entrypoints/BuiltinFactories.h"
#include "util/StringConversion.h"
#include "util/system/SharedLibrary.h"
#include "vrd/Status.h"
#include "vrdx/DecoderFactory.h"
#include "vrdx/FileExtensions.h"
#include "vrdx/ResolveMapProviderFactory.h"
#include "vrdx/StatusException.h"
#include "vrdx/StreamAdaptorFactory.h"
#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

static std::mutex journalMutex;
static std::vector<std::string> journalEntries;

extern "C" VRD_API void vrdTestPluginEvent(const char* event) {
  const std::lock_guard<std::mutex> lock(journalMutex);
  journalEntries.emplace_back(event);
}

namespace {

using vrdtest::RecordingLogHandler;
using vrdtest::ScopedLogHandler;
using vrdx::ExtensionManagerImpl;
using Records = std::vector<RecordingLogHandler::Record>;

// A factory of the kind plug-ins register, to be replaced by one.
class OriginalFactory : public vrdx::StreamAdaptorFactory {
public:
  vrdx::Extension* create() const override { return nullptr; }
  const std::wstring& getID() const override { return mID; }
  const std::wstring& getName() const override { return mID; }
  const std::wstring& getDescription() const override { return mDescription; }
  bool canHandleURI(std::shared_ptr<vrdx::URI>) const override { return false; }

private:
  std::wstring mID = L"test.replaced";
  std::wstring mDescription = L"original";
};

// Keeps the provider base in this executable for the plug-ins to bind to.
class UnusedProviderFactory : public vrdx::ResolveMapProviderFactory {
public:
  vrdx::Extension* create() const override { return nullptr; }
  const std::wstring& getID() const override { return mID; }
  const std::wstring& getName() const override { return mID; }
  const std::wstring& getDescription() const override { return mID; }
  bool canHandleURI(std::shared_ptr<vrdx::URI>) const override { return false; }

private:
  std::wstring mID = L"test.unused.provider";
};

std::wstring wide(const std::string& text) {
  return util::toUTF16FromOSNarrow(text);
}

class PluginLoading : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vrd-plugins-XXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    mFolder = pattern;
    const std::lock_guard<std::mutex> lock(journalMutex);
    journalEntries.clear();
  }
  void TearDown() override {
    std::error_code error;
    fs::remove_all(mFolder, error);
  }

  // Copies the built test plug-in \p name to \p relative inside the folder.
  fs::path copyPlugin(const std::string& name, const std::string& relative) {
    const fs::path target = mFolder / relative;
    fs::create_directories(target.parent_path());
    fs::copy_file(fs::path(VRD_TEST_PLUGIN_DIR) / (name + ".so"), target);
    return target;
  }

  fs::path writeText(const std::string& relative, const std::string& text) {
    const fs::path target = mFolder / relative;
    fs::create_directories(target.parent_path());
    std::ofstream(target) << text;
    return target;
  }

  static void init(ExtensionManagerImpl& manager, const std::vector<std::wstring>& paths) {
    std::vector<const wchar_t*> items;
    for (const std::wstring& path : paths)
      items.push_back(path.c_str());
    manager.init(items.data(), items.size());
  }

  static std::vector<std::string> journal() {
    const std::lock_guard<std::mutex> lock(journalMutex);
    return journalEntries;
  }

  static size_t countOf(const std::vector<std::string>& entries, const std::string& entry) {
    return static_cast<size_t>(std::count(entries.begin(), entries.end(), entry));
  }

  // The records that report problems: everything but the item lines and the listing.
  Records problems() const {
    Records result;
    for (const RecordingLogHandler::Record& record : mHandler.records()) {
      if (record.level != vrd::LOG_INFO && record.text.rfind(L"vrdPlugins item ", 0) != 0)
        result.push_back(record);
    }
    return result;
  }

  // The listing without the lines of the core's own factories, which every
  // manager registers at its first init.
  std::vector<std::wstring> listing() const {
    std::vector<std::wstring> result;
    for (const RecordingLogHandler::Record& record : mHandler.records()) {
      if (record.level == vrd::LOG_INFO && record.text.rfind(L"    com.ostrell.vrd.core.", 0) != 0)
        result.push_back(record.text);
    }
    return result;
  }

  static std::wstring listingLine(const std::wstring& id, const std::wstring& merit, const std::wstring& description) {
    return L"    " + id + std::wstring(45 - id.size(), L' ') + L" (" + merit + L") " + description;
  }

  static std::wstring notCompatible(const fs::path& path, const std::wstring& reason) {
    return L"Library '" + wide(path.string()) + L"' is not a compatible extension (reason: '" + reason +
           L"') for VRD core at '" + util::getCoreModulePath() + L"'";
  }

  fs::path mFolder;
  // Every test records what is logged from its start to its end.
  RecordingLogHandler mHandler;
  const ScopedLogHandler mScope{mHandler};
};

// Test that a good plug-in is registered and listed, and that at shut-down its unregister runs before its factories go.
TEST_F(PluginLoading, GoodPluginLifecycle) {
  copyPlugin("good_a", "good_a.so");
  {
    ExtensionManagerImpl manager(vrdx::registerBuiltinFactories);
    vrdx::ExtensionManager::setInstance(&manager);
    init(manager, {wide(mFolder.string())});

    EXPECT_TRUE(problems().empty());
    const std::vector<std::wstring> expected = {
        L"Available Extensions:",
        listingLine(L"test.a.adaptor", L"2.0", L"adaptor of plug-in a"),
        listingLine(L"test.a.provider", L"1.0", L"provider of plug-in a"),
    };
    EXPECT_EQ(expected, listing());
    // The plug-in's adaptor factory is chosen for its scheme (and makes no adaptor).
    try {
      vrdx::ExtensionManager::instance().createStreamAdaptor(vrdx::URI::create(L"a:/x"));
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ("Resolving URI 'a:/x': could not create stream adaptor 'test.a.adaptor'", e.what());
    }
  }
  const std::vector<std::string> expectedJournal = {"a: register", "a: unregister", "a: adaptor factory destroyed",
                                                    "a: provider factory destroyed"};
  EXPECT_EQ(expectedJournal, journal());
  try {
    vrdx::ExtensionManager::instance();
    ADD_FAILURE() << "no exception";
  } catch (const vrdx::StatusException& e) {
    EXPECT_EQ(vrd::STATUS_NOT_INITIALIZED, e.getStatus());
  }
}

// Test that a text file named like a library fails the probe with the loader's text and is refused.
TEST_F(PluginLoading, JunkFileRefusedAtProbe) {
  const fs::path junk = writeText("junk.so", "this is not a library\n");
  ExtensionManagerImpl manager(vrdx::registerBuiltinFactories);
  init(manager, {wide(mFolder.string())});

  const Records records = problems();
  ASSERT_EQ(2u, records.size());
  const std::wstring prefix =
      L"Failed to check for compatible extension library: error while loading library '" + wide(junk.string()) + L"': ";
  EXPECT_EQ(0u, records[0].text.rfind(prefix, 0)) << records[0].text;
  EXPECT_GT(records[0].text.size(), prefix.size());
  EXPECT_EQ(vrd::LOG_ERROR, records[0].level);
  EXPECT_EQ(notCompatible(junk, L"Library does not expose required functions."), records[1].text);
  EXPECT_EQ(vrd::LOG_DEBUG, records[1].level);
}

// Test that a library lacking unregisterExtensionFactories is refused before it is loaded.
TEST_F(PluginLoading, MissingEntryPointRefusedBeforeLoad) {
  const fs::path library = copyPlugin("no_unregister", "no_unregister.so");
  ExtensionManagerImpl manager(vrdx::registerBuiltinFactories);
  init(manager, {wide(library.string())});

  const Records records = problems();
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(notCompatible(library, L"Library does not expose required functions."), records[0].text);
  EXPECT_EQ(vrd::LOG_DEBUG, records[0].level);
  EXPECT_TRUE(journal().empty());
}

// Test that a library of another minor version is refused with the mismatch warning and registers nothing.
TEST_F(PluginLoading, VersionMismatchRefused) {
  const fs::path library = copyPlugin("old_minor", "old_minor.so");
  ExtensionManagerImpl manager(vrdx::registerBuiltinFactories);
  init(manager, {wide(library.string())});

  const Records records = problems();
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(L"VRD extension library '" + wide(library.string()) +
                L"' cannot be loaded due to API version mismatch with VRD core library at '" +
                util::getCoreModulePath() + L"': VRD has version 3.3, extension library has version 3.2",
            records[0].text);
  EXPECT_EQ(vrd::LOG_WARNING, records[0].level);
  EXPECT_EQ(std::vector<std::wstring>{L"Available Extensions:"}, listing());
  EXPECT_TRUE(journal().empty());
}

// Test that a throwing registration is refused, its factories deleted while loaded and the replaced entry restored.
TEST_F(PluginLoading, ThrowingRegistrationRolledBack) {
  const fs::path library = copyPlugin("throwing", "throwing.so");
  {
    ExtensionManagerImpl manager(vrdx::registerBuiltinFactories);
    manager.addFactory(new OriginalFactory());
    manager.addFactory(new UnusedProviderFactory());
    init(manager, {wide(library.string())});

    const Records records = problems();
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(notCompatible(library, L"registration failed on purpose"), records[0].text);
    EXPECT_EQ(vrd::LOG_DEBUG, records[0].level);
    const std::vector<std::wstring> expected = {
        L"Available Extensions:",
        listingLine(L"test.replaced", L"1.0", L"original"),
        listingLine(L"test.unused.provider", L"1.0", L"test.unused.provider"),
    };
    EXPECT_EQ(expected, listing());
    // Both plug-in factories went before the library did; nothing else of it ran.
    EXPECT_EQ((std::vector<std::string>{"throwing: factory destroyed", "throwing: factory destroyed"}), journal());
    try {
      manager.createStreamAdaptor(vrdx::URI::create(L"file:/x"));
      ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument&) {
    }
  }
  EXPECT_EQ(2u, journal().size());
}

// Test that a library with an unresolvable reference passes the probe and fails the real load.
TEST_F(PluginLoading, UnresolvedReferenceFailsRealLoad) {
  const fs::path library = copyPlugin("missing_function", "missing_function.so");
  ExtensionManagerImpl manager(vrdx::registerBuiltinFactories);
  init(manager, {wide(library.string())});

  const Records records = problems();
  ASSERT_EQ(2u, records.size());
  const std::wstring prefix =
      L"failed to load library: error while loading library '" + wide(library.string()) + L"': ";
  EXPECT_EQ(0u, records[0].text.rfind(prefix, 0)) << records[0].text;
  EXPECT_NE(std::wstring::npos, records[0].text.find(L"vrdTestFunctionNobodyDefines")) << records[0].text;
  EXPECT_EQ(vrd::LOG_DEBUG, records[0].level);
  EXPECT_EQ(L"Failed to load library '" + wide(library.string()) + L"' as extension for VRD core at '" +
                util::getCoreModulePath() + L"'",
            records[1].text);
  EXPECT_EQ(vrd::LOG_WARNING, records[1].level);
}

// Test that a folder walk loads .so files at every depth and passes over other names silently.
TEST_F(PluginLoading, FolderWalk) {
  copyPlugin("good_a", "a.so");
  copyPlugin("good_b", "sub/b.so");
  copyPlugin("good_c", "c.SO");
  writeText("d.txt", "text");
  {
    ExtensionManagerImpl manager(vrdx::registerBuiltinFactories);
    init(manager, {wide(mFolder.string())});
    EXPECT_TRUE(problems().empty());
    EXPECT_EQ(5u, listing().size());
  }
  std::vector<std::string> registered;
  for (const std::string& entry : journal()) {
    if (entry.find(": register") != std::string::npos)
      registered.push_back(entry);
  }
  std::sort(registered.begin(), registered.end());
  EXPECT_EQ((std::vector<std::string>{"a: register", "b: register"}), registered);
}

// Test that a missing path between two valid ones gives one warning and both valid ones load.
TEST_F(PluginLoading, PathListWithMissingPath) {
  copyPlugin("good_a", "first/a.so");
  const fs::path second = copyPlugin("good_b", "b.so");
  const std::wstring missing = wide((mFolder / "missing").string());
  ExtensionManagerImpl manager(vrdx::registerBuiltinFactories);
  init(manager, {wide((mFolder / "first").string()), missing, wide(second.string())});

  const Records records = problems();
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(L"Invalid plugin path: '" + missing + L"'", records[0].text);
  EXPECT_EQ(vrd::LOG_WARNING, records[0].level);
  EXPECT_EQ((std::vector<std::string>{"a: register", "b: register"}), journal());
}

// Test that an item whose inspection throws is logged once with its index and the items after it still load.
TEST_F(PluginLoading, ThrowingItemSkipped) {
  copyPlugin("good_a", "first/a.so");
  copyPlugin("good_b", "second/b.so");
  ExtensionManagerImpl manager(vrdx::registerBuiltinFactories);
  manager.addFactory(new vrdtest::EmbeddingDecoderFactory(L"test.embedding", {L".FBX"}));
  manager.setPluginItemHookForTesting([](size_t index, const fs::path&) {
    if (index == 0)
      throw std::runtime_error("cannot read the folder");
  });
  init(manager, {wide((mFolder / "first").string()), wide((mFolder / "second").string())});

  const Records records = problems();
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(L"Unexpected exception while loading plugin item 0: cannot read the folder", records[0].text);
  EXPECT_EQ(vrd::LOG_DEBUG, records[0].level);
  EXPECT_EQ(std::vector<std::string>{"b: register"}, journal());
  EXPECT_EQ(4u, listing().size());
  EXPECT_TRUE(manager.isEmbeddedResourceExtension(L".fbx"));
}

// Test that a second init with the same folder loads and registers nothing again but lists again.
TEST_F(PluginLoading, SecondInitLoadsNothingTwice) {
  copyPlugin("good_a", "a.so");
  ExtensionManagerImpl manager(vrdx::registerBuiltinFactories);
  init(manager, {wide(mFolder.string())});
  const std::vector<std::wstring> first = listing();
  mHandler.clear();
  init(manager, {wide(mFolder.string())});
  EXPECT_EQ(first, listing());
  EXPECT_EQ(3u, first.size());
  EXPECT_EQ(std::vector<std::string>{"a: register"}, journal());
  EXPECT_TRUE(problems().empty());
}

// Test that a new manager loading the plug-in again gets fresh factories, not the deleted singletons.
TEST_F(PluginLoading, ReinitGetsFreshFactories) {
  copyPlugin("good_a", "a.so");
  for (int round = 0; round < 2; ++round) {
    ExtensionManagerImpl manager(vrdx::registerBuiltinFactories);
    vrdx::ExtensionManager::setInstance(&manager);
    init(manager, {wide(mFolder.string())});
    // The plug-in adds no decoder to the core's own.
    std::vector<std::wstring> ids;
    manager.listDecoderIds(ids);
    const std::vector<std::wstring> coreDecoders = {
        L"com.ostrell.vrd.core.CSVDecoder", L"com.ostrell.vrd.core.RawTextureDecoder",
        L"com.ostrell.vrd.core.SRBDecoder", L"com.ostrell.vrd.core.TextDecoder"};
    EXPECT_EQ(coreDecoders, ids);
    // Reading every factory's id touches each object: a stale pointer shows under ASan.
    try {
      manager.createStreamAdaptor(vrdx::URI::create(L"a:/x"));
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ("Resolving URI 'a:/x': could not create stream adaptor 'test.a.adaptor'", e.what());
    }
  }
  const std::vector<std::string> once = {"a: register", "a: unregister", "a: adaptor factory destroyed",
                                         "a: provider factory destroyed"};
  std::vector<std::string> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(twice, journal());
}

} // namespace
