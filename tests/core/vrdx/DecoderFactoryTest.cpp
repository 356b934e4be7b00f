//===- tests/core/vrdx/DecoderFactoryTest.cpp - The decoder factory base --===//
#include "vrdx/DecoderFactory.h"

#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A decoder factory that keeps every default of the base class.
class ListFactory : public vrdx::DecoderFactory {
public:
  explicit ListFactory(const vrdx::FileExtensions& extensions, const char* icon = nullptr,
                       EmbeddedResources embedded = ER_NONE)
      : DecoderFactory(vrd::CT_GEOMETRY, L"test.decoder", L"Test", L"A test decoder", extensions, icon, embedded) {}
  vrdx::Extension* create() const override { return nullptr; }
  const std::wstring& getID() const override { return mText; }
  const std::wstring& getName() const override { return mText; }
  const std::wstring& getDescription() const override { return mText; }
  vrd::ContentType getContentType() const override { return vrd::CT_GEOMETRY; }

  bool handles(const wchar_t* uri) const { return canHandleURI(vrdx::URI::create(uri)); }

private:
  std::wstring mText = L"test.decoder";
};

} // namespace

// Test the extension test: the URI's extension, lower-cased, followed by ";", searched in the joined list.
TEST(DecoderFactory, CanHandleURIByExtension) {
  const ListFactory lower(vrdx::FileExtensions(std::vector<std::wstring>{L".obj", L".tar.gz"}));
  EXPECT_TRUE(lower.handles(L"file:/a/b.obj"));
  EXPECT_TRUE(lower.handles(L"file:/a/b.OBJ"));
  EXPECT_TRUE(lower.handles(L"file:/a/b.gz")); // ".gz;" occurs at the end of ".tar.gz;"
  EXPECT_FALSE(lower.handles(L"file:/a/b.ob"));
  EXPECT_FALSE(lower.handles(L"file:/a/b.objx"));
  EXPECT_TRUE(lower.handles(L"file:/a/b"));
  EXPECT_FALSE(lower.canHandleURI(nullptr));

  const ListFactory two(vrdx::FileExtensions(std::vector<std::wstring>{L".fbx", L".glb"}));
  EXPECT_TRUE(two.handles(L"file:/data/model.Glb"));
  EXPECT_FALSE(two.handles(L"file:/data/model.gltf"));
  EXPECT_TRUE(two.handles(L"file:/data/model"));

  // The list itself is not lower-cased.
  const ListFactory upper(vrdx::FileExtensions(L".OBJ"));
  EXPECT_FALSE(upper.handles(L"file:/a/b.obj"));
  EXPECT_FALSE(upper.handles(L"file:/a/b.OBJ"));
}

// Test that an extension text that does not begin with "." is refused.
TEST(DecoderFactory, RefusesExtensionsWithoutSeparator) {
  for (const vrdx::FileExtensions& extensions :
       {vrdx::FileExtensions(), vrdx::FileExtensions(std::vector<std::wstring>{L"obj"}),
        vrdx::FileExtensions(std::vector<std::wstring>{L""}),
        vrdx::FileExtensions(std::vector<std::wstring>{L"", L".obj"})}) {
    try {
      ListFactory factory(extensions);
      ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "known extensions must start with the extension separator '.'");
    }
  }
}

// Test the answers the base gives for every decoder factory.
TEST(DecoderFactory, Defaults) {
  const ListFactory factory(vrdx::FileExtensions(L".x"), "aWNvbg==", vrdx::DecoderFactory::ER_EMBEDDED);
  EXPECT_EQ(factory.getExtensionType(), vrdx::Extension::ET_DECODER);
  EXPECT_EQ(factory.getMerit(), 1.0f);
}
