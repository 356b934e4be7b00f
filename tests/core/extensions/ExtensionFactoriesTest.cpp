//===- tests/core/extensions/ExtensionFactoriesTest.cpp - Typed factories -===//
#include "core/extensions/DescriptionTestSupport.h"
#include "core/extensions/FakeFactories.h"
#include "core/logging/RecordingLogHandler.h"

#include "core/extensions/ExtensionManagerImpl.h"
#include "vrd/DecoderInfo.h"
#include "vrd/EncoderInfo.h"
#include "vrdx/DecoderFactory.h"
#include "vrdx/EncoderFactory.h"
#include "vrdx/EncoderInfoBuilder.h"
#include "vrdx/FileExtensions.h"
#include "vrdx/GeometryEncoder.h"
#include "vrdx/StatusException.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using vrdtest::FakeDecoder;
using vrdtest::makeMap;
using vrdtest::RecordingLogHandler;
using vrdtest::ScopedLogHandler;
using vrdx::DecoderFactory;
using vrdx::ExtensionManagerImpl;
using vrdx::VRDUtils::ObjectPtr;

// The id fixes all the texts: id "flagged" gives the name "name of flagged" and the description
// "about flagged". The constructor hands them to the base and also keeps copies, since the getters
// return references and need strings that live as long as the factory.
class TestDecoderFactory : public DecoderFactory {
public:
  TestDecoderFactory(const std::wstring& id, const std::vector<std::wstring>& extensions,
                     EmbeddedResources embedded = ER_NONE)
      : DecoderFactory(vrd::CT_GEOMETRY, id, L"name of " + id, L"about " + id, vrdx::FileExtensions(extensions),
                       nullptr, embedded),
        mID(id), mName(L"name of " + id), mDescription(L"about " + id) {}
  vrdx::Extension* create() const override { return new FakeDecoder(vrd::CT_GEOMETRY); }
  const std::wstring& getID() const override { return mID; }
  const std::wstring& getName() const override { return mName; }
  const std::wstring& getDescription() const override { return mDescription; }
  vrd::ContentType getContentType() const override { return vrd::CT_GEOMETRY; }

private:
  std::wstring mID;
  std::wstring mName;
  std::wstring mDescription;
};

// Test the description a decoder factory hands out: merit 1000.0 against the factory's 1.0, and the embedded flag only
// for 1.
TEST(DecoderFactory, Description) {
  // The flag is a plain int, cast to the enum when the factory is built, so the table can hold raw
  // values such as 2.
  struct Case {
    int flag;
    bool embedded;
  };
  for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, false}}) {
    const TestDecoderFactory factory(L"test.decoder", {L".fbx", L".glb"},
                                     static_cast<DecoderFactory::EmbeddedResources>(c.flag));
    const ObjectPtr<const vrd::DecoderInfo> info(factory.createDecoderInfo());
    EXPECT_EQ(1000.0, info->getMerit());
    EXPECT_EQ(1.0f, factory.getMerit());
    // The streamed flag tells which row failed, as all rows share this assertion.
    EXPECT_EQ(c.embedded, info->canHandleEmbeddedResources()) << c.flag;
    // Each extension is followed by a semicolon, the last one included.
    EXPECT_STREQ(L".fbx;.glb;", info->getExtensions());
    EXPECT_STREQ(L"test.decoder", info->getID());
    EXPECT_EQ(vrd::CT_GEOMETRY, info->getType());
    EXPECT_EQ(vrdx::Extension::ET_DECODER, factory.getExtensionType());
    // Every copy is independent.
    const ObjectPtr<const vrd::DecoderInfo> second(factory.createDecoderInfo());
    // The first description is still held here, so its address cannot have been reused and
    // different addresses do mean two objects.
    EXPECT_NE(info.get(), second.get());
  }
}

// Test that the manager collects the lower-cased extensions of flagged decoders only.
TEST(ExtensionManagerImpl, EmbeddedResourceExtensions) {
  ExtensionManagerImpl manager;
  manager.addFactory(new TestDecoderFactory(L"flagged", {L".FBX", L".glb"}, DecoderFactory::ER_EMBEDDED));
  manager.addFactory(new TestDecoderFactory(L"plain", {L".obj"}));
  // Runs after both addFactory calls, so both decoders are registered by then.
  manager.init(nullptr, 0);
  EXPECT_TRUE(manager.isEmbeddedResourceExtension(L".fbx"));
  // Case is ignored on both sides: ".GLB" finds the registered ".glb", and ".fbx" finds the
  // registered ".FBX".
  EXPECT_TRUE(manager.isEmbeddedResourceExtension(L".GLB"));
  EXPECT_TRUE(manager.isEmbeddedResourceExtension(L".Fbx"));
  // A registered decoder does list ".obj", so the answer is false because that decoder lacks the
  // flag, not because the extension is unknown.
  EXPECT_FALSE(manager.isEmbeddedResourceExtension(L".obj"));
  EXPECT_FALSE(manager.isEmbeddedResourceExtension(L""));
  // The leading dot is part of what is matched.
  EXPECT_FALSE(manager.isEmbeddedResourceExtension(L"fbx"));

  // The description keeps the spelling given at registration; lower-casing affects only the
  // manager's look-up.
  const ObjectPtr<const vrd::DecoderInfo> info(manager.createDecoderInfo(L"flagged"));
  EXPECT_STREQ(L".FBX;.glb;", info->getExtensions());
}

// Gives the test public access to the options pointer held by the base, so that it can be compared
// with the one passed to createEncoder.
class TestEncoder : public vrdx::GeometryEncoder {
public:
  TestEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks)
      : GeometryEncoder(id, options, callbacks) {}
  const vrd::AttributeMap* options() const { return getOptions(); }
};

// An encoder factory with the default options "a" and "b"; makes null when asked.
class TestEncoderFactory : public vrdx::EncoderFactory {
public:
  TestEncoderFactory(const std::wstring& id, bool makesNull) : EncoderFactory(describe(id)), mMakesNull(makesNull) {}
  vrdx::Encoder* create(const vrd::AttributeMap* options, vrd::Callbacks* callbacks) const override {
    return mMakesNull ? nullptr : new TestEncoder(getID(), options, callbacks);
  }

private:
  // Static because it runs while the base is being constructed, before this object's own members
  // exist.
  static const vrd::EncoderInfo* describe(const std::wstring& id) {
    vrdx::EncoderInfoBuilder builder;
    builder.setID(id);
    builder.setName(L"name of " + id);
    builder.setDescription(L"about " + id);
    builder.setType(vrd::CT_GEOMETRY);
    // These defaults define the supported key set {a, b}. Their values are not a constraint: the
    // test below passes "y" and 2.0 and is accepted.
    builder.setDefaultOptions(makeMap([](vrd::AttributeMapBuilder& b) {
      EXPECT_EQ(vrd::STATUS_OK, b.setString(L"a", L"x"));
      EXPECT_EQ(vrd::STATUS_OK, b.setFloat(L"b", 1.0));
    }));
    return builder.createAndReset();
  }
  bool mMakesNull;
};

// Test that an encoder factory answers its texts and type from its description.
TEST(EncoderFactory, AnswersFromDescription) {
  // The factory overrides none of the getters checked here, so the answers must come from the
  // EncoderInfo built by describe().
  const TestEncoderFactory factory(L"test.encoder", false);
  EXPECT_EQ(L"test.encoder", factory.getID());
  EXPECT_EQ(L"name of test.encoder", factory.getName());
  EXPECT_EQ(L"about test.encoder", factory.getDescription());
  EXPECT_EQ(vrd::CT_GEOMETRY, factory.getContentType());
  EXPECT_EQ(1.0f, factory.getMerit());
  const ObjectPtr<const vrd::EncoderInfo> info(factory.createEncoderInfo());
  EXPECT_EQ(1000.0, info->getMerit());
}

// Test that createEncoder checks the option keys, and a null encoder fails with its log line and status 20.
TEST(ExtensionManagerImpl, CreateEncoder) {
  // Declared before the scope that refers to it, so it is destroyed after that scope.
  RecordingLogHandler handler;
  const ScopedLogHandler scope(handler, vrd::LOG_WARNING);
  ExtensionManagerImpl manager;
  manager.addFactory(new TestEncoderFactory(L"test.encoder", false));
  manager.addFactory(new TestEncoderFactory(L"test.null.encoder", true));

  // Same keys as the defaults, but set in the opposite order and with other values: neither
  // difference may cause a rejection.
  const ObjectPtr<const vrd::AttributeMap> exact(makeMap([](vrd::AttributeMapBuilder& b) {
    EXPECT_EQ(vrd::STATUS_OK, b.setFloat(L"b", 2.0));
    EXPECT_EQ(vrd::STATUS_OK, b.setString(L"a", L"y"));
  }));
  const ObjectPtr<const vrd::AttributeMap> extra(makeMap([](vrd::AttributeMapBuilder& b) {
    EXPECT_EQ(vrd::STATUS_OK, b.setString(L"a", L"y"));
    EXPECT_EQ(vrd::STATUS_OK, b.setFloat(L"b", 2.0));
    EXPECT_EQ(vrd::STATUS_OK, b.setFloat(L"c", 2.0));
  }));
  const ObjectPtr<const vrd::AttributeMap> missing(
      makeMap([](vrd::AttributeMapBuilder& b) { EXPECT_EQ(vrd::STATUS_OK, b.setString(L"a", L"y")); }));

  const std::shared_ptr<vrdx::Encoder> encoder = manager.createEncoder(L"test.encoder", exact.get(), nullptr);
  ASSERT_NE(nullptr, encoder);
  EXPECT_EQ(L"test.encoder", encoder->getID());
  // Comparing pointers shows that the encoder got the caller's map itself, not a copy or a merge
  // with the defaults. The cast is valid because this factory creates no other encoder type.
  EXPECT_EQ(exact.get(), static_cast<const TestEncoder&>(*encoder).options());

  // One key too many, one too few and no map at all must fail alike, so null does not mean "use
  // the defaults". The cast gives the braced list a single element type; a bare nullptr would not
  // compile here.
  for (const vrd::AttributeMap* options :
       {extra.get(), missing.get(), static_cast<const vrd::AttributeMap*>(nullptr)}) {
    try {
      manager.createEncoder(L"test.encoder", options, nullptr);
      // Reached only if nothing was thrown. An exception of another type passes the catch and
      // fails the test as well.
      ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ("The specified default options for 'test.encoder' do not match the supported option key set.",
                   e.what());
    }
  }

  // Drops whatever the calls above logged, so that the exact comparison below sees only the null
  // encoder's line.
  handler.clear();
  try {
    // The options match the key set, so the failure can only come from the factory returning null.
    manager.createEncoder(L"test.null.encoder", exact.get(), nullptr);
    ADD_FAILURE() << "no exception";
  } catch (const vrdx::StatusException& e) {
    EXPECT_EQ(vrd::STATUS_ENCODER_NOT_FOUND, e.getStatus());
  }
  EXPECT_EQ(std::vector<std::wstring>{L"Creating encoder 'test.null.encoder' failed!"}, handler.texts());

  // The entry already present shows that ids are appended rather than the vector being replaced.
  // The factory that makes null is listed like the other one.
  std::vector<std::wstring> ids = {L"kept"};
  manager.listEncoderIds(ids);
  EXPECT_EQ((std::vector<std::wstring>{L"kept", L"test.encoder", L"test.null.encoder"}), ids);
  const ObjectPtr<const vrd::EncoderInfo> info(manager.createEncoderInfo(L"test.encoder"));
  EXPECT_STREQ(L"test.encoder", info->getID());
}

} // namespace
