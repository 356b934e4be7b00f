//===- tests/core/derivation/AssetAccessTest.cpp - Assets rules ask for ---===//
#include "core/derivation/AssetAccess.h"

#include "core/assets/BuiltinAssets.h"
#include "core/decoders/CTStringImpl.h"
#include "core/decoders/TableImpl.h"
#include "core/derivation/AssetBackend.h"
#include "core/derivation/AssetRequester.h"
#include "core/materials/MaterialObjectSupport.h"
#include "core/textures/TextureImpl.h"

#include "vrdx/CTString.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

// The initializer runs before main, so the environment is registered before any test starts.
// GoogleTest takes ownership of the object and deletes it; the pointer must not be deleted here.
const auto* const gAssetShaderEnvironment = ::testing::AddGlobalTestEnvironment(new vrdtest::BuiltinShaderEnvironment);

/// A resolve map of fixed keys and loaders that record what they were asked.
class RecordingBackend final : public AssetBackend {
public:
  // Takes no lock, unlike lookupKey, so all keys must be mapped before threads start to load.
  // Mapping a key again replaces its URI.
  void map(const std::wstring& key, const std::wstring& uri) { mURIs[key] = vrdx::URI::create(uri); }

  // Notes the key before searching, so misses are recorded too and lookups() shows every candidate
  // in the order it was tried. A null result means the key is not mapped.
  std::shared_ptr<vrdx::URI> lookupKey(const std::wstring& key) const override {
    std::lock_guard<std::mutex> lock(mMutex);
    mLookups.push_back(key);
    const auto it = mURIs.find(key);
    return it == mURIs.end() ? nullptr : it->second;
  }
  std::shared_ptr<vrdx::Texture> loadTexture(const std::wstring& key, std::wstring* warnings) override {
    load(key, warnings);
    return std::make_shared<vrdx::TextureImpl>(util::Material::getEmptyTexture());
  }
  std::shared_ptr<vrdx::Geometry> loadGeometry(const std::wstring& key, std::wstring* warnings) override {
    load(key, warnings);
    return vrdx::BuiltinAssets::getBuiltinGeometry(vrdx::URI::create(L"builtin:cube"));
  }
  std::shared_ptr<vrdx::CTString> loadText(const std::wstring& key, std::wstring* warnings) override {
    load(key, warnings);
    // Makes a new object per call, so two results with the same pointer must come from one cached
    // entry. The text holds the key, which tells a test which candidate was loaded.
    return std::make_shared<vrdx::CTStringImpl>(L"text of " + key);
  }
  std::shared_ptr<vrdx::Table> loadTable(const std::wstring& key, std::wstring* warnings) override {
    load(key, warnings);
    return std::make_shared<vrdx::TableImpl>();
  }
  // Appends mMaterialCount materials named m0, m1 and so on. A count of 0 returns normally with
  // nothing appended, which is how a test gets a file that loads but holds no material.
  void loadMaterials(const std::wstring& key, std::vector<std::shared_ptr<vrdx::Material>>& materials,
                     std::wstring* warnings) override {
    load(key, warnings);
    for (int i = 0; i < mMaterialCount; ++i) {
      vrdx::MaterialBuilder builder;
      builder.setString(L"name", L"m" + std::to_wstring(i));
      materials.push_back(builder.createShared());
    }
  }

  // Returns a copy made under the lock, so the caller may keep it while further look-ups are
  // recorded.
  std::vector<std::wstring> lookups() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mLookups;
  }

  /// Runs before every load; may throw or add warnings.
  std::function<void(const std::wstring& key, std::wstring* warnings)> mBehaviour;
  // Not atomic, so set it between loads and not during them. With the default of 1, neither the
  // warning for several materials nor the error for none arises.
  int mMaterialCount = 1;
  // Atomic because racing threads may load through one backend at the same time.
  std::atomic<int> mLoads{0};

private:
  // Counts before running mBehaviour, so a load that throws is counted as well. An exception
  // passes straight through the calling loader, which then returns no value.
  void load(const std::wstring& key, std::wstring* warnings) {
    ++mLoads;
    if (mBehaviour)
      mBehaviour(key, warnings);
  }

  // Filled by map() and only read afterwards.
  std::map<std::wstring, std::shared_ptr<vrdx::URI>> mURIs;
  mutable std::mutex mMutex;
  mutable std::vector<std::wstring> mLookups;
};

// Stands in for the rule that asks for an asset: it hands out one fixed project as the import
// prefix and collects the messages reported for each use.
class RecordingRequester final : public AssetRequester {
public:
  explicit RecordingRequester(std::wstring project = L"")
      : mProject(std::make_shared<const std::wstring>(std::move(project))) {}
  std::shared_ptr<const std::wstring> getImportPrefix() const override { return mProject; }
  void reportError(const std::wstring& message) override {
    std::lock_guard<std::mutex> lock(mMutex);
    mErrors.push_back(message);
  }

  std::shared_ptr<const std::wstring> mProject;
  std::mutex mMutex;
  // Written under the lock, but tests read it directly, so read it only once the calls that may
  // report have returned.
  std::vector<std::wstring> mErrors;
};

// Cuts each wide character down to a char, which is right for ASCII only. That is enough for the
// test names it puts into trace messages.
std::string narrowName(const std::wstring& s) {
  return std::string(s.begin(), s.end());
}

// Starts from an empty list, so its size is the number of problems the caches report at that
// moment.
std::vector<std::shared_ptr<vrdx::AssetError>> problemsOf(const AssetCaches& caches) {
  std::vector<std::shared_ptr<vrdx::AssetError>> problems;
  caches.collectProblems(problems);
  return problems;
}

// Test the candidate keys of a name: the project's asset folder, then the
// project, never the bare name; a leading slash as it stands; built-in names
// without look-up, with the default resolution of parameterless shapes.
TEST(AssetAccess, ResolveAssetKey) {
  // The backend knows the keys in mapped; tried lists the exact look-ups expected, in order. An
  // empty key means that nothing is resolved and the URI is null.
  struct Case {
    const wchar_t* project;
    const wchar_t* name;
    std::vector<std::wstring> mapped;
    std::vector<std::wstring> tried;
    std::wstring key;
  };
  // For project P and x.png the candidates are /P/assets/x.png and then /P/x.png. The second row
  // also maps the bare x.png, which must not be tried; in the third row the first candidate hits,
  // so the second is not looked up. Without a project the candidates are assets/x.png and x.png,
  // with no leading slash. The last row shows that the built-in prefix is case-sensitive.
  const Case cases[] = {
      {L"P", L"x.png", {}, {L"/P/assets/x.png", L"/P/x.png"}, L""},
      {L"P", L"x.png", {L"/P/x.png", L"x.png"}, {L"/P/assets/x.png", L"/P/x.png"}, L"/P/x.png"},
      {L"P", L"x.png", {L"/P/assets/x.png", L"/P/x.png"}, {L"/P/assets/x.png"}, L"/P/assets/x.png"},
      {L"", L"x.png", {}, {L"assets/x.png", L"x.png"}, L""},
      {L"", L"x.png", {L"x.png"}, {L"assets/x.png", L"x.png"}, L"x.png"},
      {L"", L"", {}, {L"assets/", L""}, L""},
      {L"P", L"/abs/x.png", {L"/abs/x.png"}, {L"/abs/x.png"}, L"/abs/x.png"},
      {L"", L"/abs/x.png", {}, {L"/abs/x.png"}, L""},
      {L"P", L"builtin:sphere", {}, {}, L"builtin:sphere_16_16"},
      {L"", L"builtin:cone", {}, {}, L"builtin:cone_16"},
      {L"", L"builtin:cylinder", {}, {}, L"builtin:cylinder_16"},
      {L"", L"builtin:disk_xy", {}, {}, L"builtin:disk_xy_16"},
      {L"", L"builtin:disk_yz", {}, {}, L"builtin:disk_yz_16"},
      {L"", L"builtin:disk_zx", {}, {}, L"builtin:disk_zx_16"},
      {L"", L"builtin:cube", {}, {}, L"builtin:cube"},
      {L"", L"builtin:sphere_8_8", {}, {}, L"builtin:sphere_8_8"},
      {L"", L"builtin:unknowntexture.png", {}, {}, L"builtin:unknowntexture.png"},
      {L"", L"Builtin:cube", {}, {L"assets/Builtin:cube", L"Builtin:cube"}, L""},
  };
  for (const Case& c : cases) {
    RecordingBackend backend;
    for (const std::wstring& key : c.mapped)
      backend.map(key, L"file:///data/" + key);
    // Starts with a leftover value so that the rows without a match prove that the key is cleared
    // and not just left alone.
    std::wstring key = L"stale";
    const std::shared_ptr<vrdx::URI> uri = AssetAccess::resolveAssetKey(
        [&backend](const std::wstring& k) { return backend.lookupKey(k); }, c.project, c.name, key);
    SCOPED_TRACE(narrowName(std::wstring(c.project) + L" / " + c.name));
    EXPECT_EQ(backend.lookups(), c.tried);
    EXPECT_EQ(key, c.key);
    if (c.key.empty()) {
      EXPECT_EQ(uri, nullptr);
    } else {
      // Stops the test here on null, because the next check dereferences the URI.
      ASSERT_NE(uri, nullptr);
      // Searching backwards from position 0 can match only at the start, so this tests for the
      // prefix.
      const bool builtin = std::wstring(c.name).rfind(L"builtin:", 0) == 0;
      // Only the key gets the default resolution: builtin:sphere has the key builtin:sphere_16_16,
      // but its URI stays builtin:sphere.
      EXPECT_EQ(uri->wstring(), builtin ? std::wstring(c.name) : L"file:///data/" + c.key);
    }
  }
}

// Test that a missing texture gives a rule error at every use, one problem
// record and the one unknown texture, and that the empty name answers the
// empty texture without a look-up.
TEST(AssetAccess, MissingTexture) {
  AssetCaches caches;
  RecordingBackend backend;
  RecordingRequester requester;
  const auto first = AssetAccess::resolveTexture(caches, backend, requester, L"x.png");
  const auto second = AssetAccess::resolveTexture(caches, backend, requester, L"x.png");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, vrdx::BuiltinAssets::getBuiltinTexture(vrdx::URI::create(L"builtin:unknowntexture.png")));
  const std::wstring use = L"Texture 'x.png' (project ''): error, using 'builtin:unknowntexture.png'.";
  // The message is reported per use and the record is kept per entry: two calls give two errors
  // but one problem.
  EXPECT_EQ(requester.mErrors, (std::vector<std::wstring>{use, use}));
  const auto problems = problemsOf(caches);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0]->level, 0);
  EXPECT_EQ(problems[0]->key, L"x.png");
  // No key resolved, so the record carries the URI that create() gives without arguments.
  EXPECT_EQ(problems[0]->uri, vrdx::URI::create());
  EXPECT_EQ(problems[0]->message, L"Texture not found in ResolveMap.");
  // A name that does not resolve must not reach a loader.
  EXPECT_EQ(backend.mLoads, 0);

  // Remembers the count so that the check below sees just the look-ups made for the empty name.
  const size_t lookups = backend.lookups().size();
  EXPECT_EQ(AssetAccess::resolveTexture(caches, backend, requester, L""), AssetAccess::emptyTexture());
  EXPECT_EQ(backend.lookups().size(), lookups);
  EXPECT_EQ(requester.mErrors.size(), 2u);
  EXPECT_EQ(problemsOf(caches).size(), 1u);
}

// Test the records of failed and warned loads: an exception's text or
// "Unspecified error." with the resolved URI; warnings as a level-1 record,
// also when the asset loaded, and both records when both happen.
TEST(AssetAccess, LoadFailuresAndWarnings) {
  // The records stand with the error before the warning. The first is the one expected in the
  // problem list, and the last tells whether the entry must hold a warning.
  struct Case {
    const wchar_t* name;
    std::function<void(const std::wstring&, std::wstring*)> behaviour;
    bool loaded;
    std::vector<std::pair<int32_t, std::wstring>> records;
  };
  const Case cases[] = {
      {L"std.txt",
       [](const std::wstring&, std::wstring*) { throw std::runtime_error("bad bytes"); },
       false,
       {{0, L"bad bytes"}}},
      {L"other.txt", [](const std::wstring&, std::wstring*) { throw 7; }, false, {{0, L"Unspecified error."}}},
      {L"warned.txt", [](const std::wstring&, std::wstring* w) { *w += L"odd line"; }, true, {{1, L"odd line"}}},
      {L"both.txt",
       [](const std::wstring&, std::wstring* w) {
         *w += L"odd line";
         // Throws after the warning was added, so the warning text must survive the failed load.
         throw std::runtime_error("then broken");
       },
       false,
       {{0, L"then broken"}, {1, L"odd line"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(narrowName(c.name));
    AssetCaches caches;
    RecordingBackend backend;
    // This is the first candidate for project lib, so the look-up succeeds and a failure can come
    // only from the load.
    backend.map(std::wstring(L"/lib/assets/") + c.name, std::wstring(L"file:///lib/") + c.name);
    backend.mBehaviour = c.behaviour;
    RecordingRequester requester(L"lib");
    const auto text = AssetAccess::loadTextFile(caches, backend, requester, c.name);
    ASSERT_NE(text, nullptr);
    // Compares pointers: a failed load must answer the shared empty text itself, not another text
    // that happens to be empty.
    EXPECT_EQ(text == AssetAccess::emptyText(), !c.loaded);
    // Warnings alone are not reported to the requester; they show up in the problem list.
    EXPECT_EQ(requester.mErrors.size(), c.loaded ? 0u : 1u);
    if (!c.loaded) {
      EXPECT_EQ(requester.mErrors[0],
                std::wstring(L"Text file '") + c.name + L"' (project 'lib'): error, using empty string.");
    }
    // The problem list shows one record per entry: the error before the warning.
    const auto problems = problemsOf(caches);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0]->level, c.records[0].first);
    EXPECT_EQ(problems[0]->message, c.records[0].second);
    EXPECT_EQ(problems[0]->uri->wstring(), std::wstring(L"file:///lib/") + c.name);
    // The entry is found by project and name as the rule gave them, not by the resolved key, and
    // it exists for failed loads too.
    const auto* entry = caches.mTextFiles.find(L"lib", c.name);
    ASSERT_NE(entry, nullptr);
    // For both.txt the last record has level 1, so a warning must be stored although the list
    // above shows the error. For std.txt the only record has level 0, so there must be none.
    EXPECT_EQ(entry->mWarning != nullptr, c.records.back().first == 1);
  }
}

// Test the replacement values and use messages of the other kinds.
TEST(AssetAccess, ReplacementValues) {
  AssetCaches caches;
  // Nothing is mapped, so every name below fails at the look-up and gets its replacement.
  RecordingBackend backend;
  RecordingRequester requester(L"lib");
  // Geometry has no replacement object: the caller gets null and must handle it, while the other
  // kinds return a usable value.
  EXPECT_EQ(AssetAccess::resolveGeometryAsset(caches, backend, requester, L"a.obj"), nullptr);
  EXPECT_EQ(AssetAccess::loadTextFile(caches, backend, requester, L"a.txt"), AssetAccess::emptyText());
  EXPECT_EQ(AssetAccess::loadTable(caches, backend, requester, L"a.csv"), AssetAccess::emptyTable());
  const util::Material material = AssetAccess::loadMaterialFile(caches, backend, requester, L"a.srlmat");
  EXPECT_EQ(material, util::Material(util::Shader::getDefaultShader()));
  EXPECT_EQ(requester.mErrors,
            (std::vector<std::wstring>{L"Asset 'a.obj' (project 'lib'): error, could not be loaded.",
                                       L"Text file 'a.txt' (project 'lib'): error, using empty string.",
                                       L"Table file 'a.csv' (project 'lib'): error, using empty table.",
                                       L"Material file 'a.srlmat' (project 'lib'): error, using default material."}));
  std::vector<std::wstring> messages;
  for (const auto& problem : problemsOf(caches))
    messages.push_back(problem->message);
  // Cache order, not call order: geometry assets, text files, tables, materials.
  EXPECT_EQ(messages, (std::vector<std::wstring>{
                          L"Geometry asset not found in ResolveMap.", L"Text file not found in ResolveMap.",
                          L"Table file not found in ResolveMap.", L"Material file not found in ResolveMap."}));
}

// Test material files: the first of several with a warning, none as an error
// with the default material.
TEST(AssetAccess, MaterialFiles) {
  AssetCaches caches;
  RecordingBackend backend;
  backend.map(L"assets/three.srlmat", L"file:///three.srlmat");
  backend.map(L"assets/none.srlmat", L"file:///none.srlmat");
  RecordingRequester requester;
  backend.mMaterialCount = 3;
  const util::Material first = AssetAccess::loadMaterialFile(caches, backend, requester, L"three.srlmat");
  EXPECT_NE(first, util::Material(util::Shader::getDefaultShader()));
  EXPECT_TRUE(requester.mErrors.empty());
  // Takes effect because none.srlmat has not been loaded yet.
  backend.mMaterialCount = 0;
  const util::Material none = AssetAccess::loadMaterialFile(caches, backend, requester, L"none.srlmat");
  EXPECT_EQ(none, util::Material(util::Shader::getDefaultShader()));
  EXPECT_EQ(requester.mErrors.size(), 1u);
  const auto problems = problemsOf(caches);
  ASSERT_EQ(problems.size(), 2u);
  // The records follow the order of the two loads; sorted by name, none.srlmat would come before
  // three.srlmat.
  EXPECT_EQ(problems[0]->level, 1);
  EXPECT_EQ(problems[0]->message, L"Multiple materials found (3), using first one.\n");
  EXPECT_EQ(problems[1]->level, 0);
  EXPECT_EQ(problems[1]->message, L"No material found.");
}

// Test that racing loads of one (project, name) keep one entry, one record
// and hand every thread the same value.
TEST(AssetAccess, RacingLoadsKeepTheFirstEntry) {
  AssetCaches caches;
  RecordingBackend backend;
  backend.map(L"/P/assets/t.txt", L"file:///t.txt");
  // Every load warns, so an entry kept twice would show up as a second problem record.
  backend.mBehaviour = [](const std::wstring&, std::wstring* warnings) { *warnings += L"warned"; };
  constexpr int kThreads = 8;
  // Sized before the threads start; each thread assigns only its own element, so the vector needs
  // no lock.
  std::vector<std::shared_ptr<vrdx::CTString>> results(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      RecordingRequester requester(L"P");
      // The first calls may race to create the entry, and the later ones find it. Only the last
      // result of each thread is kept for the comparison.
      for (int i = 0; i < 50; ++i)
        results[t] = AssetAccess::loadTextFile(caches, backend, requester, L"t.txt");
    });
  for (auto& thread : threads)
    thread.join();
  // The backend makes a new text per load, so equal pointers mean that all threads ended with the
  // value of one entry.
  for (const auto& result : results)
    EXPECT_EQ(result, results[0]);
  EXPECT_EQ(*results[0]->getString(), L"text of /P/assets/t.txt");
  EXPECT_EQ(problemsOf(caches).size(), 1u);
  // Only a lower bound: several threads may load before the first entry is kept, and their extra
  // values are dropped.
  EXPECT_GE(backend.mLoads, 1);
}

} // namespace
