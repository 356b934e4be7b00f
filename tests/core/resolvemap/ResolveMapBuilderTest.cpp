//===- tests/core/resolvemap/ResolveMapBuilderTest.cpp - Making maps ------===//
#include "core/resolvemap/ResolveMapFixtures.h"

#include "core/extensions/FakeFactories.h"
#include "core/logging/RecordingLogHandler.h"
#include "core/resolvemap/NestedResolveMaps.h"
#include "core/resolvemap/ResolveMapBuilderImpl.h"
#include "core/entrypoints/Runtime.h"
#include "vrd/Init.h"
#include "vrdx/ExtensionManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vrdtest::Entries;
using vrdtest::ForeignResolveMap;
using vrdtest::keysOf;
using vrdtest::makeMap;
using vrdtest::ObjectPtr;
using vrdtest::RecordingLogHandler;
using vrdtest::ScopedLogHandler;
using vrdtest::sorted;
using vrdtest::xmlOf;

// The status starts as an error, so the check passes only if create() itself writes STATUS_OK. A
// failed check does not stop the calling test, which goes on with whatever pointer it got.
ObjectPtr<vrd::ResolveMapBuilder> newBuilder() {
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  ObjectPtr<vrd::ResolveMapBuilder> builder(vrd::ResolveMapBuilder::create(&status));
  EXPECT_EQ(vrd::STATUS_OK, status);
  return builder;
}

// Takes the builder as const, so one builder can be built from repeatedly. The result is null when
// creation fails; callers that dereference it rely on success.
ObjectPtr<const vrd::ResolveMap> build(const vrd::ResolveMapBuilder& builder, vrd::Status* status = nullptr) {
  return ObjectPtr<const vrd::ResolveMap>(builder.createResolveMap(status));
}

// Test entries: null texts are refused, empty texts allowed, a later value
// replaces an earlier one.
TEST(ResolveMapBuilder, AddsEntries) {
  auto builder = newBuilder();
  // Either null text is enough for a refusal, whatever the last argument is. The key check below
  // also shows that the refused calls left nothing behind.
  EXPECT_EQ(vrd::STATUS_UNSPECIFIED_ERROR, builder->addEntry(nullptr, L"file:/a", true));
  EXPECT_EQ(vrd::STATUS_UNSPECIFIED_ERROR, builder->addEntry(L"a", nullptr, true));
  EXPECT_EQ(vrd::STATUS_UNSPECIFIED_ERROR, builder->addEntry(nullptr, nullptr, false));
  EXPECT_EQ(vrd::STATUS_OK, builder->addEntry(L"a.obj", L"file:/C:/x/a.obj", true));
  EXPECT_EQ(vrd::STATUS_OK, builder->addEntry(L"a.obj", L"file:/C:/y/a.obj", true));
  EXPECT_EQ(vrd::STATUS_OK, builder->addEntry(L"", L"", true));

  auto map = build(*builder);
  // Both sides are sorted, so the test does not depend on the order in which keys are listed.
  // Three accepted calls give two keys, because "a.obj" was added twice.
  EXPECT_EQ(sorted({L"", L"a.obj"}), sorted(keysOf(*map)));
  EXPECT_STREQ(L"file:/C:/y/a.obj", map->getString(L"a.obj"));
}

// Test that the plain create copies (the builder keeps its entries and the
// maps do not share state) and that AndReset empties the builder.
TEST(ResolveMapBuilder, CreateCopiesAndResetEmpties) {
  // Declared before the builder and the maps, so it is destroyed after them.
  auto downstream = makeMap({{L"d", L"file:/d"}});
  auto builder = newBuilder();
  ASSERT_EQ(vrd::STATUS_OK, builder->addEntry(L"k", L"file:/k", true));
  ASSERT_EQ(vrd::STATUS_OK, builder->setDownstreamResolveMap(downstream.get()));

  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  auto first = build(*builder, &status);
  EXPECT_EQ(vrd::STATUS_OK, status);
  auto second = build(*builder, &status);
  EXPECT_EQ(vrd::STATUS_OK, status);
  // Two distinct objects with equal dumps: each call makes a new map from the same entries.
  ASSERT_NE(first.get(), second.get());
  EXPECT_EQ(xmlOf(*first), xmlOf(*second));
  EXPECT_EQ(sorted({L"d", L"k"}), sorted(keysOf(*first)));
  EXPECT_STREQ(L"file:/d", second->getString(L"d"));
  // The first map is destroyed before the second is read again, so entries shared between the two
  // would show up here.
  first.reset();
  EXPECT_STREQ(L"file:/k", second->getString(L"k"));

  // Resetting drops the downstream map together with the entries: the map built next lists neither
  // "k" nor "d".
  ObjectPtr<const vrd::ResolveMap> taken(builder->createResolveMapAndReset(&status));
  EXPECT_EQ(vrd::STATUS_OK, status);
  EXPECT_EQ(sorted({L"d", L"k"}), sorted(keysOf(*taken)));
  auto empty = build(*builder, &status);
  EXPECT_EQ(vrd::STATUS_OK, status);
  // Starts at a wrong value, so the zero below must have been written by getKeys, which returns
  // null for a map without keys.
  size_t count = 9;
  EXPECT_EQ(nullptr, empty->getKeys(&count));
  EXPECT_EQ(0u, count);
  EXPECT_EQ("<ResolveMap>\n</ResolveMap>", xmlOf(*empty));
}

// Test that a downstream map of another implementation makes both create
// operations fail silently, and that AndReset still empties the builder.
TEST(ResolveMapBuilder, ForeignDownstreamMapFails) {
  RecordingLogHandler handler;
  ScopedLogHandler scope(handler);
  // Declared before the builder that points to it, so it is still alive when the builder is
  // destroyed.
  ForeignResolveMap foreign;
  auto builder = newBuilder();
  ASSERT_EQ(vrd::STATUS_OK, builder->addEntry(L"k", L"file:/k", true));
  // The setter accepts any implementation; the refusal comes only when a map is created.
  EXPECT_EQ(vrd::STATUS_OK, builder->setDownstreamResolveMap(&foreign));

  vrd::Status status = vrd::STATUS_OK;
  EXPECT_EQ(nullptr, builder->createResolveMap(&status));
  EXPECT_EQ(vrd::STATUS_UNSPECIFIED_ERROR, status);
  // Set back to OK, since the previous call left the very error that is expected again.
  status = vrd::STATUS_OK;
  EXPECT_EQ(nullptr, builder->createResolveMapAndReset(&status));
  EXPECT_EQ(vrd::STATUS_UNSPECIFIED_ERROR, status);
  // Both failures are reported through the status alone; no log line was recorded.
  EXPECT_TRUE(handler.texts().empty());

  // This build can succeed only if the failed reset also removed the foreign map, since that map
  // would make creation fail again.
  auto empty = build(*builder, &status);
  EXPECT_EQ(vrd::STATUS_OK, status);
  ASSERT_NE(nullptr, empty);
  EXPECT_TRUE(keysOf(*empty).empty());
}

// Test createFromResolveMap: own entries copied, the downstream map shared;
// null and foreign maps refused through the error frame.
TEST(ResolveMapBuilder, CreateFromResolveMap) {
  auto downstream = makeMap({{L"d", L"file:/d"}});
  auto map = makeMap({{L"k", L"file:/k"}, {L"l", L"file:/l"}}, downstream.get());
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  ObjectPtr<vrd::ResolveMapBuilder> builder(vrd::ResolveMapBuilder::createFromResolveMap(map.get(), &status));
  EXPECT_EQ(vrd::STATUS_OK, status);
  ASSERT_NE(nullptr, builder);
  auto copy = build(*builder);
  // The cast gives access to the map's own entries, whereas the public key list also contains the
  // downstream keys.
  const auto* impl = dynamic_cast<const vrdx::ResolveMapImpl*>(copy.get());
  ASSERT_NE(nullptr, impl);
  // Comparing pointers shows that the downstream map is shared and not copied. The entry count of
  // 2 confirms it: with "d" copied in as well it would be 3.
  EXPECT_EQ(downstream.get(), impl->downstream());
  EXPECT_EQ(2u, impl->entries().size());
  EXPECT_EQ(xmlOf(*map), xmlOf(*copy));

  RecordingLogHandler handler({vrd::LOG_ERROR});
  ScopedLogHandler scope(handler);
  ForeignResolveMap foreign;
  // The casts give both list elements the same pointer type, without which the element type of the
  // braced list could not be deduced.
  for (const vrd::ResolveMap* refused :
       {static_cast<const vrd::ResolveMap*>(nullptr), static_cast<const vrd::ResolveMap*>(&foreign)}) {
    // Without this the second round would compare four lines, its own two and those of the first
    // round.
    handler.clear();
    status = vrd::STATUS_OK;
    EXPECT_EQ(nullptr, vrd::ResolveMapBuilder::createFromResolveMap(refused, &status));
    EXPECT_EQ(vrd::STATUS_UNSPECIFIED_ERROR, status);
    EXPECT_EQ((std::vector<std::wstring>{
                  L"vrd::ResolveMapBuilder::createFromResolveMap failed, exception caught: 'Unspecified error.'",
                  L"Status code = 1 = Unspecified error."}),
              handler.texts());
  }
}

// Test the builder's XML: the dump of a map made from it, status 0 even when
// cut.
TEST(ResolveMapBuilder, ToXML) {
  auto builder = newBuilder();
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  // A line break stands before the closing builder tag but not after the opening one.
  const std::string emptyText = "<ResolveMapBuilder><ResolveMap>\n</ResolveMap>\n</ResolveMapBuilder>";
  EXPECT_EQ(emptyText, xmlOf(*builder, &status));
  EXPECT_EQ(vrd::STATUS_OK, status);

  // On input the size is the capacity, here 8, so 7 characters and the terminator fit: "<Resolv".
  // On return it is the size of the whole text including the terminator, and a cut text is no
  // error.
  char small[8];
  size_t size = sizeof(small);
  status = vrd::STATUS_UNSPECIFIED_ERROR;
  EXPECT_EQ(small, builder->toXML(small, &size, &status));
  EXPECT_EQ(vrd::STATUS_OK, status);
  EXPECT_EQ(emptyText.size() + 1, size);
  EXPECT_STREQ("<Resolv", small);
  // A null buffer with capacity 0 asks for the needed size only.
  size = 0;
  EXPECT_EQ(nullptr, builder->toXML(nullptr, &size, &status));
  EXPECT_EQ(emptyText.size() + 1, size);

  auto downstream = makeMap({{L"d", L"file:/d"}});
  ASSERT_EQ(vrd::STATUS_OK, builder->addEntry(L"k", L"file:/k", true));
  ASSERT_EQ(vrd::STATUS_OK, builder->setDownstreamResolveMap(downstream.get()));
  // The expected text is put together from a real map's dump, so this check follows the map's
  // format and fixes only the wrapper around it.
  EXPECT_EQ("<ResolveMapBuilder>" + xmlOf(*build(*builder)) + "\n</ResolveMapBuilder>", xmlOf(*builder));

  ForeignResolveMap foreign;
  // Replaces the downstream map set above. No map can be made over a foreign one, so the inner
  // dump is missing as a whole, entry "k" included, while the status stays OK.
  ASSERT_EQ(vrd::STATUS_OK, builder->setDownstreamResolveMap(&foreign));
  EXPECT_EQ("<ResolveMapBuilder>\n</ResolveMapBuilder>", xmlOf(*builder, &status));
  EXPECT_EQ(vrd::STATUS_OK, status);
}

// Test the extension of entry values that decides about nested maps.
TEST(ResolveMapBuilder, EntryValueExtension) {
  // The value is cut at "?" or "#" before the dot is searched: "a.obj?x=1.png" gives ".obj" and
  // not ".png". The dot must follow the last "/", so "a.b/c" has no extension. The result keeps
  // its dot and is lower-cased.
  const std::vector<std::pair<const wchar_t*, const wchar_t*>> cases = {
      {L"file:/C:/m/car.FBX", L".fbx"},
      {L"tex.JPG", L".jpg"},
      {L"file:/C:/a.zip?x=1.png", L".zip"},
      {L"a.obj?x=1.png", L".obj"},
      {L"a.jpg#b.png", L".jpg"},
      {L"?x.jpg", L""},
      {L"a/b", L""},
      {L"a.b/c", L""},
      {L"dir.x/", L""},
      {L"", L""},
      {L"builtin:cube", L""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(std::wstring(c.second), vrd::ResolveMapBuilderImpl::entryValueExtension(c.first));
}

// Installs the nested-map hooks for one test and removes them afterwards.
class NestedHooks {
public:
  // The hooks are set through free functions and so outlive any single builder. Declare the object
  // after the locals its callables capture by reference, so that the hooks are removed before
  // those locals die. It needs a name, because a temporary would remove the hooks at once.
  NestedHooks(std::function<bool(const std::wstring&)> test,
              std::function<const vrd::ResolveMap*(const std::wstring&, vrd::Status*)> factory = {}) {
    vrd::setEmbeddedResourceExtensionTestForTesting(std::move(test));
    vrd::setNestedResolveMapFactoryForTesting(std::move(factory));
  }
  // Removes both hooks whichever were given, so two overlapping objects would not restore each
  // other's hooks.
  ~NestedHooks() {
    vrd::setEmbeddedResourceExtensionTestForTesting({});
    vrd::setNestedResolveMapFactoryForTesting({});
  }
};

// Test that without an extension manager a non-plain entry is added plainly.
TEST(ResolveMapBuilder, NonPlainEntryWithoutExtensionManager) {
  RecordingLogHandler handler;
  ScopedLogHandler scope(handler);
  auto builder = newBuilder();
  // The last argument false asks for nested expansion. With neither hooks nor a running runtime
  // nothing answers that request, so even the ".fbx" entry succeeds as a single key.
  EXPECT_EQ(vrd::STATUS_OK, builder->addEntry(L"tex.jpg", L"tex.jpg", false));
  EXPECT_EQ(vrd::STATUS_OK, builder->addEntry(L"car.fbx", L"file:/C:/car.fbx", false));
  EXPECT_EQ(sorted({L"car.fbx", L"tex.jpg"}), sorted(keysOf(*build(*builder))));
  EXPECT_TRUE(handler.texts().empty());
}

// Test that a nested map's keys are added under the entry's key, with the
// nested map's values, and that the extension handed to the test is the
// lower-cased one.
TEST(ResolveMapBuilder, NestedMapEntries) {
  std::vector<std::wstring> asked;
  std::vector<std::wstring> opened;
  // The test decides by extension whether the factory is called at all: ".png" is asked about but
  // never opened. The factory receives the value as written, "car.FBX", although the test saw
  // ".fbx".
  NestedHooks hooks(
      [&](const std::wstring& extension) {
        asked.push_back(extension);
        return extension == L".fbx";
      },
      [&](const std::wstring& value, vrd::Status* status) -> const vrd::ResolveMap* {
        opened.push_back(value);
        *status = vrd::STATUS_OK;
        // The hook returns a raw pointer, so release() must give up ownership; otherwise the map
        // would be destroyed on return. The value holding "/./" is read back without it below,
        // which shows that it passed through the nested map's getString.
        return vrdtest::makeMap({{L"textures/a.png", L"fbx:file:/C:/car.fbx!/./a.png"}, {L"b.png", L"builtin:b"}})
            .release();
      });
  auto builder = newBuilder();
  EXPECT_EQ(vrd::STATUS_OK, builder->addEntry(L"models/car.fbx", L"file:/C:/car.FBX", false));
  EXPECT_EQ(vrd::STATUS_OK, builder->addEntry(L"t.png", L"file:/C:/t.png", false));
  EXPECT_EQ((std::vector<std::wstring>{L".fbx", L".png"}), asked);
  EXPECT_EQ((std::vector<std::wstring>{L"file:/C:/car.FBX"}), opened);

  auto map = build(*builder);
  // Nested keys are joined to the entry's key with "/": "models/car.fbx" and "b.png" give
  // "models/car.fbx/b.png". The entry's own key stays beside them.
  EXPECT_EQ(sorted({L"models/car.fbx", L"models/car.fbx/textures/a.png", L"models/car.fbx/b.png", L"t.png"}),
            sorted(keysOf(*map)));
  // The nested map's getString: its URI text.
  EXPECT_STREQ(L"fbx:file:/C:/car.fbx!/a.png", map->getString(L"models/car.fbx/textures/a.png"));
  EXPECT_STREQ(L"builtin:b", map->getString(L"models/car.fbx/b.png"));
}

// Test the failures of the nested expansion: the entry itself always stays.
TEST(ResolveMapBuilder, NestedMapFailures) {
  RecordingLogHandler handler({vrd::LOG_ERROR});
  ScopedLogHandler scope(handler);
  // Flags every extension, so each entry below reaches the factory.
  auto yes = [](const std::wstring&) { return true; };
  {
    // Each case has its own block, so its hooks are gone before the next case installs others.
    // Here the factory reports OK but returns no map, which addEntry turns into
    // STATUS_UNABLE_TO_RESOLVE.
    NestedHooks hooks(yes, [](const std::wstring&, vrd::Status* status) -> const vrd::ResolveMap* {
      *status = vrd::STATUS_OK;
      return nullptr;
    });
    auto builder = newBuilder();
    EXPECT_EQ(vrd::STATUS_UNABLE_TO_RESOLVE, builder->addEntry(L"p.qbx", L"file:/C:/p.qbx", false));
    EXPECT_EQ((std::vector<std::wstring>{L"p.qbx"}), keysOf(*build(*builder)));
  }
  {
    // An error status from the factory is passed on unchanged.
    NestedHooks hooks(yes, [](const std::wstring&, vrd::Status* status) -> const vrd::ResolveMap* {
      *status = vrd::STATUS_INVALID_URI;
      return nullptr;
    });
    auto builder = newBuilder();
    EXPECT_EQ(vrd::STATUS_INVALID_URI, builder->addEntry(L"tex.jpg", L"tex.jpg", false));
    EXPECT_EQ((std::vector<std::wstring>{L"tex.jpg"}), keysOf(*build(*builder)));
  }
  {
    // A nested key leaving its asset: the frame reports 30.
    NestedHooks hooks(yes, [](const std::wstring&, vrd::Status* status) -> const vrd::ResolveMap* {
      *status = vrd::STATUS_OK;
      // Under "m.fbx" the key "../x.png" would leave its asset, the same input shape that
      // anchorEmbeddedKey refuses with status 30.
      return vrdtest::makeMap({{L"../x.png", L"file:/x.png"}}).release();
    });
    handler.clear();
    auto builder = newBuilder();
    EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE, builder->addEntry(L"m.fbx", L"file:/C:/m.fbx", false));
    EXPECT_EQ((std::vector<std::wstring>{L"ResolveMapBuilderImpl::addEntry failed, exception caught: 'Illegal value.'",
                                         L"Status code = 30 = Illegal value."}),
              handler.texts());
    // The failing status does not undo the call: the entry is there, without nested keys.
    EXPECT_EQ((std::vector<std::wstring>{L"m.fbx"}), keysOf(*build(*builder)));
  }
}

// Test the nested expansion through the running runtime, without hooks: a
// non-plain entry whose extension a decoder flags for embedded resources
// gains the entries of the file's own map under its key; a file of another
// extension stays one entry.
TEST(ResolveMapBuilder, NestedEntriesThroughTheRunningRuntime) {
  // The hook must be set before init(), which runs it; that is how the factories get registered in
  // time for addEntry.
  vrd::setStartUpHookForTesting([] {
    vrdx::ExtensionManager& manager = vrdx::ExtensionManager::instance();
    // The decoder only marks ".fbx" as an extension with embedded resources; the provider below
    // supplies the nested map.
    manager.addFactory(new vrdtest::EmbeddingDecoderFactory(L"test.embedding.decoder", {L".fbx"}));
    auto* provider = new vrdtest::FakeFactory(L"test.fbx.provider", vrdx::Extension::ET_RESOLVEMAP_PROVIDER);
    provider->handles = [](const std::shared_ptr<vrdx::URI>& uri) { return uri->getExtension() == L".fbx"; };
    // One key starts with "/" and the other does not. Both end up below "models/car.fbx" with a
    // single "/" between.
    provider->makeExtension = [] {
      return new vrdtest::EntriesProvider(
          {{L"/textures/a.png", L"fbx:file:/m/car.fbx!/textures/a.png"}, {L"b.png", L"fbx:file:/m/car.fbx!/b.png"}});
    };
    manager.addFactory(provider);
  });
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  const vrd::Object* handle = vrd::init(nullptr, 0, vrd::LOG_WARNING, &status);
  // Removed before the assertion on the status, because a failing ASSERT_EQ leaves the test at
  // once and would keep the hook installed for later tests.
  vrd::setStartUpHookForTesting(nullptr);
  ASSERT_EQ(vrd::STATUS_OK, status);

  auto builder = newBuilder();
  EXPECT_EQ(vrd::STATUS_OK, builder->addEntry(L"models/car.fbx", L"file:/m/car.fbx", false));
  EXPECT_EQ(vrd::STATUS_OK, builder->addEntry(L"tex.jpg", L"file:/m/tex.jpg", false));
  auto map = build(*builder);
  EXPECT_EQ(sorted({L"models/car.fbx", L"models/car.fbx/b.png", L"models/car.fbx/textures/a.png", L"tex.jpg"}),
            sorted(keysOf(*map)));
  EXPECT_EQ(std::wstring(L"fbx:file:/m/car.fbx!/b.png"), map->getString(L"models/car.fbx/b.png"));
  // Destroying the handle shuts the runtime down, so the checks that need its decoder and provider
  // come before this.
  handle->destroy();

  // After shut-down the runtime's answers are gone again.
  auto after = newBuilder();
  // The same call as above now yields one key, since no decoder flags ".fbx" any more.
  EXPECT_EQ(vrd::STATUS_OK, after->addEntry(L"models/car.fbx", L"file:/m/car.fbx", false));
  EXPECT_EQ(std::vector<std::wstring>{L"models/car.fbx"}, keysOf(*build(*after)));
}

} // namespace
