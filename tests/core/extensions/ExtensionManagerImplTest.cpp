//===- tests/core/extensions/ExtensionManagerImplTest.cpp - Choice and ids ===//
#include "core/extensions/FakeFactories.h"
#include "core/logging/RecordingLogHandler.h"
#include "support/Thrown.h"

#include "core/extensions/ExtensionManagerImpl.h"
#include "core/entrypoints/BuiltinFactories.h"
#include "vrd/Status.h"
#include "vrdx/StatusException.h"
#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using vrdtest::FakeDecoder;
using vrdtest::FakeFactory;
using vrdtest::FakeProvider;
using vrdtest::FakeStreamAdaptor;
using vrdtest::RecordingLogHandler;
using vrdtest::ScopedLogHandler;
using vrdtest::thrownStatus;
using vrdtest::thrownText;
using vrdx::Extension;
using vrdx::ExtensionManagerImpl;

const std::shared_ptr<vrdx::URI> kURI = vrdx::URI::create(L"file:/data/a.obj");

// A stream-adaptor factory whose adaptors remember the factory's id in the
// URI they were last asked to open.
FakeFactory* adaptorFactory(const std::wstring& id, float merit) {
  auto* factory = new FakeFactory(id, Extension::ET_STREAM_ADAPTOR, vrd::CT_UNDEFINED, merit);
  factory->makeExtension = [id]() -> vrdx::Extension* {
    static int destroyed = 0;
    static std::wstring opened;
    return new FakeStreamAdaptor(FakeStreamAdaptor::Mode::GOOD, destroyed, opened);
  };
  return factory;
}

// The id of the adaptor factory the manager chooses for kURI, found by
// giving each candidate a distinct create.
std::wstring chosenAdaptorId(ExtensionManagerImpl& manager, const std::vector<FakeFactory*>& factories) {
  std::wstring chosen;
  for (FakeFactory* factory : factories) {
    const std::wstring id = factory->getID();
    factory->makeExtension = [id, &chosen]() -> vrdx::Extension* {
      chosen = id;
      static int destroyed = 0;
      static std::wstring opened;
      return new FakeStreamAdaptor(FakeStreamAdaptor::Mode::GOOD, destroyed, opened);
    };
  }
  manager.createStreamAdaptor(kURI);
  return chosen;
}

// Test that equal merits choose the smaller id and a greater merit wins whatever the ids.
TEST(ExtensionManagerImpl, ChoiceByMeritThenId) {
  {
    ExtensionManagerImpl manager;
    FakeFactory* b = adaptorFactory(L"b.adaptor", 1.0f);
    FakeFactory* a = adaptorFactory(L"a.adaptor", 1.0f);
    manager.addFactory(b);
    manager.addFactory(a);
    EXPECT_EQ(L"a.adaptor", chosenAdaptorId(manager, {a, b}));
  }
  {
    ExtensionManagerImpl manager;
    FakeFactory* a = adaptorFactory(L"a.adaptor", 1.0f);
    FakeFactory* z = adaptorFactory(L"z.adaptor", 2.0f);
    manager.addFactory(a);
    manager.addFactory(z);
    EXPECT_EQ(L"z.adaptor", chosenAdaptorId(manager, {a, z}));
  }
}

// Test that factories of another kind or content type, or refusing the URI, are passed over.
TEST(ExtensionManagerImpl, ChoiceFiltersKindTypeAndURI) {
  ExtensionManagerImpl manager;
  FakeFactory* refusing = adaptorFactory(L"a.refusing", 5.0f);
  refusing->handles = [](const std::shared_ptr<vrdx::URI>&) { return false; };
  FakeFactory* decoder = new FakeFactory(L"b.decoder", Extension::ET_DECODER, vrd::CT_UNDEFINED, 9.0f);
  FakeFactory* typed = new FakeFactory(L"c.typed", Extension::ET_STREAM_ADAPTOR, vrd::CT_GEOMETRY, 9.0f);
  FakeFactory* plain = adaptorFactory(L"d.plain", 1.0f);
  for (FakeFactory* f : {refusing, decoder, typed, plain})
    manager.addFactory(f);
  EXPECT_EQ(L"d.plain", chosenAdaptorId(manager, {refusing, typed, plain}));
}

// Test that NaN, the most negative float and -inf never win, even alone, and fail as for no factory.
TEST(ExtensionManagerImpl, UnusableMeritsNeverChosen) {
  for (const float merit : {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::infinity()}) {
    ExtensionManagerImpl manager;
    manager.addFactory(adaptorFactory(L"a.adaptor", merit));
    manager.addFactory(new FakeFactory(L"b.provider", Extension::ET_RESOLVEMAP_PROVIDER, vrd::CT_UNDEFINED, merit));
    manager.addFactory(new FakeFactory(L"c.decoder", Extension::ET_DECODER, vrd::CT_TABLE, merit));
    EXPECT_EQ("could not find a stream adaptor which can handle the scheme or uri: 'file:/data/a.obj'",
              thrownText<std::invalid_argument>([&] { manager.createStreamAdaptor(kURI); }));
    EXPECT_EQ("could not find a resolve map provider which can handle the scheme or uri: 'file:/data/a.obj'",
              thrownText<std::invalid_argument>([&] { manager.createResolveMapProvider(kURI); }));
    EXPECT_EQ("could not find a decoder which matches content type 'table' and can handle the uri "
              "'file:/data/a.obj'",
              thrownText<std::invalid_argument>([&] { manager.createDecoder(vrd::CT_TABLE, kURI); }));
  }
}

// Test that a content type outside the table fails on its name when no decoder fits.
TEST(ExtensionManagerImpl, OutOfRangeContentType) {
  ExtensionManagerImpl manager;
  EXPECT_EQ("content type is out of range",
            thrownText<std::invalid_argument>([&] { manager.createDecoder(static_cast<vrd::ContentType>(14), kURI); }));
}

// Test that a second factory under an id replaces the first for every look-up.
TEST(ExtensionManagerImpl, SecondFactoryReplacesFirst) {
  ExtensionManagerImpl manager;
  // The first is dropped, not deleted: it stays owned here.
  FakeFactory first(L"same.id", Extension::ET_DECODER, vrd::CT_STRING);
  first.makeExtension = [] { return new FakeDecoder(vrd::CT_STRING); };
  manager.addFactory(&first);
  FakeFactory* second = new FakeFactory(L"same.id", Extension::ET_DECODER, vrd::CT_STRING);
  int made = 0;
  second->makeExtension = [&made] {
    ++made;
    return new FakeDecoder(vrd::CT_STRING);
  };
  manager.addFactory(second);

  manager.createDecoder(L"same.id");
  manager.createDecoder(vrd::CT_STRING, kURI);
  EXPECT_EQ(2, made);
  std::vector<std::wstring> ids;
  manager.listDecoderIds(ids);
  EXPECT_EQ(std::vector<std::wstring>{L"same.id"}, ids);
}

// Test that unknown ids, ids of the wrong kind and null creations fail with their log lines and statuses.
TEST(ExtensionManagerImpl, CreateByIdFailures) {
  RecordingLogHandler handler;
  const ScopedLogHandler scope(handler);
  ExtensionManagerImpl manager;
  manager.addFactory(new FakeFactory(L"an.adaptor", Extension::ET_STREAM_ADAPTOR));
  manager.addFactory(new FakeFactory(L"a.null.decoder", Extension::ET_DECODER, vrd::CT_STRING));
  FakeFactory* foreign = new FakeFactory(L"a.foreign.decoder", Extension::ET_DECODER, vrd::CT_STRING);
  foreign->makeExtension = [] { return new FakeProvider(); };
  manager.addFactory(foreign);
  FakeFactory* nullAdaptor = new FakeFactory(L"null.adaptor", Extension::ET_STREAM_ADAPTOR, vrd::CT_UNDEFINED, 3.0f);
  manager.addFactory(nullAdaptor);
  manager.addFactory(new FakeFactory(L"null.provider", Extension::ET_RESOLVEMAP_PROVIDER));

  EXPECT_EQ(19, thrownStatus([&] { manager.createDecoder(L"missing"); }));
  EXPECT_EQ(19, thrownStatus([&] { manager.createDecoder(L"an.adaptor"); }));
  EXPECT_EQ(19, thrownStatus([&] { manager.createDecoder(L"a.null.decoder"); }));
  EXPECT_EQ(19, thrownStatus([&] { manager.createDecoder(L"a.foreign.decoder"); }));
  EXPECT_EQ(20, thrownStatus([&] { manager.createEncoder(L"missing", nullptr, nullptr); }));
  EXPECT_EQ(20, thrownStatus([&] { manager.createEncoder(L"an.adaptor", nullptr, nullptr); }));
  EXPECT_EQ(20, thrownStatus([&] { manager.createEncoderInfo(L"an.adaptor"); }));
  EXPECT_EQ(19, thrownStatus([&] { manager.createDecoderInfo(L"an.adaptor"); }));
  EXPECT_EQ(19, thrownStatus([&] { manager.createDecoderInfo(L"missing"); }));
  EXPECT_EQ("Resolving URI 'file:/data/a.obj': could not create stream adaptor 'null.adaptor'",
            thrownText<std::runtime_error>([&] { manager.createStreamAdaptor(kURI); }));
  EXPECT_EQ("Resolving URI 'file:/data/a.obj': could not create resolve map provider 'null.provider'",
            thrownText<std::runtime_error>([&] { manager.createResolveMapProvider(kURI); }));

  const std::vector<std::wstring> expected = {
      L"Unknown decoder id 'missing'.",
      L"Unknown decoder id 'an.adaptor'.",
      L"Creating decoder 'a.null.decoder' failed!",
      L"Creating decoder 'a.foreign.decoder' failed!",
      L"Unknown encoder id 'missing'.",
      L"Unknown encoder id 'an.adaptor'.",
  };
  EXPECT_EQ(expected, handler.texts());
  for (const RecordingLogHandler::Record& record : handler.records())
    EXPECT_EQ(vrd::LOG_ERROR, record.level);
}

// Test that a factory calling back into the manager from canHandleURI does not deadlock.
TEST(ExtensionManagerImpl, FactoryCallsBackIntoManager) {
  ExtensionManagerImpl manager;
  FakeFactory* factory = adaptorFactory(L"reentrant", 1.0f);
  std::vector<std::wstring> seen;
  factory->handles = [&](const std::shared_ptr<vrdx::URI>&) {
    manager.listDecoderIds(seen);
    return true;
  };
  manager.addFactory(factory);
  EXPECT_TRUE(manager.createStreamAdaptor(kURI) != nullptr);
}

// Test that listing ids appends in id order to what the vector holds.
TEST(ExtensionManagerImpl, ListDecoderIdsAppends) {
  ExtensionManagerImpl manager;
  manager.addFactory(new FakeFactory(L"z.decoder", Extension::ET_DECODER));
  manager.addFactory(new FakeFactory(L"a.decoder", Extension::ET_DECODER));
  manager.addFactory(new FakeFactory(L"m.adaptor", Extension::ET_STREAM_ADAPTOR));
  std::vector<std::wstring> ids = {L"kept"};
  manager.listDecoderIds(ids);
  EXPECT_EQ((std::vector<std::wstring>{L"kept", L"a.decoder", L"z.decoder"}), ids);
}

// Test the listing: the header, then one line per factory in id order with the id padded to 45 characters.
TEST(ExtensionManagerImpl, ListingLines) {
  RecordingLogHandler handler;
  const ScopedLogHandler scope(handler);
  ExtensionManagerImpl manager;
  const std::wstring longId(50, L'x');
  const std::wstring exactId(45, L'y');
  manager.addFactory(new FakeFactory(L"b.short", Extension::ET_STREAM_ADAPTOR, vrd::CT_UNDEFINED, 2.0f));
  manager.addFactory(new FakeFactory(longId, Extension::ET_STREAM_ADAPTOR, vrd::CT_UNDEFINED, 1.0f));
  manager.addFactory(new FakeFactory(exactId, Extension::ET_STREAM_ADAPTOR, vrd::CT_UNDEFINED, 1.25f));
  manager.addFactory(new FakeFactory(L"a.\x00E9t\x00E9", Extension::ET_STREAM_ADAPTOR, vrd::CT_UNDEFINED, 1.0f));
  manager.init(nullptr, 0);

  const std::vector<std::wstring> expected = {
      L"Available Extensions:",
      L"    a.\x00E9t\x00E9" + std::wstring(40, L' ') + L" (1.0) fake a.\x00E9t\x00E9",
      L"    b.short" + std::wstring(38, L' ') + L" (2.0) fake b.short",
      L"    " + longId + L" (1.0) fake " + longId,
      L"    " + exactId + L" (1.2) fake " + exactId,
  };
  EXPECT_EQ(expected, handler.texts());
  for (const RecordingLogHandler::Record& record : handler.records())
    EXPECT_EQ(vrd::LOG_INFO, record.level);
}

// Test that isEmbeddedResourceExtension is false for the empty text and without flagged decoders.
TEST(ExtensionManagerImpl, EmbeddedExtensionsEmpty) {
  ExtensionManagerImpl manager(vrdx::registerBuiltinFactories);
  manager.init(nullptr, 0);
  EXPECT_FALSE(manager.isEmbeddedResourceExtension(L""));
  EXPECT_FALSE(manager.isEmbeddedResourceExtension(L".fbx"));
}

} // namespace
