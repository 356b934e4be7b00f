//===- tests/codecs/usd/ResolverTest.cpp - Resolver, contexts, package paths, assets ===//
#include "RecordingResolver.h"
#include "TempDir.h"

#include "codecs/usd/usdio/DefaultResolver.h"
#include "codecs/usd/usdio/Error.h"
#include "codecs/usd/usdio/PackagePaths.h"
#include "codecs/usd/usdio/Resolver.h"
#include "codecs/usd/usdio/ResolverContext.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <thread>

namespace {

using usdtest::Tag;
using usdtest::TempDir;

struct Number {
  int value;
  bool operator==(const Number& o) const { return value == o.value; }
  bool operator<(const Number& o) const { return value < o.value; }
};
size_t hashValue(const Number& n) {
  return static_cast<size_t>(n.value);
}
std::string debugText(const Number& n) {
  return "Number(" + std::to_string(n.value) + ")";
}

void writeText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

} // namespace

// Test that a context finds its objects by type, compares, orders and hashes by them, and prints them.
TEST(ResolverContext, ObjectsByType) {
  usdio::ResolverContext a(Tag{"a"});
  a.add(Number{3});
  a.add(Number{4}); // one object a type
  ASSERT_NE(nullptr, a.get<Number>());
  EXPECT_EQ(3, a.get<Number>()->value);
  EXPECT_EQ("a", a.get<Tag>()->name);
  EXPECT_EQ(nullptr, usdio::ResolverContext().get<Tag>());
  EXPECT_EQ("[Tag(a), Number(3)]", a.getDebugString());

  const usdio::ResolverContext copy = a;
  EXPECT_TRUE(copy == a);
  EXPECT_EQ(copy.hash(), a.hash());
  usdio::ResolverContext b(Tag{"b"});
  b.add(Number{3});
  EXPECT_TRUE(a < b);
  EXPECT_FALSE(b < a);
  EXPECT_TRUE(a != b);
  EXPECT_TRUE(usdio::ResolverContext() < a);
  // Same value, other type: different, and ordered one way only.
  const usdio::ResolverContext tag(Tag{"3"});
  const usdio::ResolverContext number(Number{3});
  EXPECT_TRUE(tag != number);
  EXPECT_NE(tag < number, number < tag);
}

// Test that binders nest on one thread, the innermost winning, and that another thread sees none of them.
TEST(ResolverContext, BindersNestPerThread) {
  EXPECT_EQ(nullptr, usdio::getCurrentResolverContext());
  {
    usdio::ResolverContextBinder outer(usdio::ResolverContext(Tag{"outer"}));
    const usdio::ResolverContext* outerContext = usdio::getCurrentResolverContext();
    ASSERT_NE(nullptr, outerContext);
    {
      usdio::ResolverContextBinder inner(usdio::ResolverContext(Tag{"inner"}));
      EXPECT_EQ("inner", usdio::getCurrentResolverContext()->get<Tag>()->name);
      // The outer context stays where it was while an inner one is bound.
      EXPECT_EQ("outer", outerContext->get<Tag>()->name);
      const usdio::ResolverContext* seen = outerContext;
      std::thread([&seen] { seen = usdio::getCurrentResolverContext(); }).join();
      EXPECT_EQ(nullptr, seen);
    }
    EXPECT_EQ(outerContext, usdio::getCurrentResolverContext());
  }
  EXPECT_EQ(nullptr, usdio::getCurrentResolverContext());
}

// Test joining, splitting and anchoring of package-relative paths, nested and with brackets in names.
TEST(PackagePaths, JoinSplitAnchor) {
  EXPECT_TRUE(usdio::isPackageRelativePath("a.usdz[b.usda]"));
  EXPECT_FALSE(usdio::isPackageRelativePath("a.usdz"));
  EXPECT_FALSE(usdio::isPackageRelativePath("[b]"));
  EXPECT_FALSE(usdio::isPackageRelativePath("a[b]c"));
  EXPECT_FALSE(usdio::isPackageRelativePath("a[b"));
  EXPECT_EQ("a.usdz[b.usdz[c.png]]", usdio::joinPackageRelativePath("a.usdz[b.usdz]", "c.png"));
  EXPECT_EQ("a.usdz[b.usdz[c.png]]", usdio::joinPackageRelativePath("a.usdz", "b.usdz[c.png]"));
  EXPECT_EQ("a.usdz", usdio::joinPackageRelativePath("a.usdz", ""));
  EXPECT_EQ("a.usdz[x\\[1\\].png]", usdio::joinPackageRelativePath("a.usdz", "x[1].png"));

  using Pair = std::pair<std::string, std::string>;
  EXPECT_EQ(Pair("a.usdz", "b.usdz[c.png]"), usdio::splitPackageRelativePathOuter("a.usdz[b.usdz[c.png]]"));
  EXPECT_EQ(Pair("a.usdz[b.usdz]", "c.png"), usdio::splitPackageRelativePathInner("a.usdz[b.usdz[c.png]]"));
  EXPECT_EQ(Pair("a.usdz", "x[1].png"), usdio::splitPackageRelativePathOuter("a.usdz[x\\[1\\].png]"));
  EXPECT_EQ(Pair("plain.usda", ""), usdio::splitPackageRelativePathInner("plain.usda"));

  // Packaged names with brackets and backslashes survive a join and a split (outer file paths are taken as
  // they are, so they carry none).
  std::mt19937 random(165);
  auto name = [&random](const std::string& alphabet) {
    std::string n = "n";
    for (int k = random() % 6; k > 0; --k)
      n += alphabet[random() % alphabet.size()];
    return n;
  };
  for (int i = 0; i < 500; ++i) {
    const std::string outer = name("ab/.") + ".usdz";
    const std::string inner = name("ab/.[]\\");
    const std::string joined = usdio::joinPackageRelativePath(outer, inner);
    if (usdio::isPackageRelativePath(inner))
      continue; // nests rather than escapes
    EXPECT_EQ(Pair(outer, inner), usdio::splitPackageRelativePathOuter(joined)) << joined;
    EXPECT_EQ(Pair(outer, inner), usdio::splitPackageRelativePathInner(joined)) << joined;
  }

  EXPECT_EQ("pkg.usdz[tex/a.png]", usdio::anchorInPackage("pkg.usdz[scene.usda]", "tex/a.png"));
  EXPECT_EQ("pkg.usdz[tex/a.png]", usdio::anchorInPackage("pkg.usdz[sub/scene.usda]", "../tex/a.png"));
  EXPECT_EQ("a.usdz[b.usdz[m/t.png]]", usdio::anchorInPackage("a.usdz[b.usdz[m/s.usda]]", "./t.png"));
  EXPECT_EQ("", usdio::anchorInPackage("pkg.usdz[scene.usda]", "/abs/a.png"));
  EXPECT_EQ("", usdio::anchorInPackage("/plain/scene.usda", "tex/a.png"));

  // Nesting beyond what files hold is not taken apart (the walks recurse).
  const std::string deep = "a" + std::string(100000, '[') + "b" + std::string(100000, ']');
  EXPECT_FALSE(usdio::isPackageRelativePath(deep));
  EXPECT_EQ("", usdio::anchorInPackage(deep, "x.png"));
}

// Test the file-system resolver: anchoring of the three kinds of relative paths, resolution, the extension of
// packaged paths, reading ranges of an asset, writing, and the package open left to the package reader.
TEST(DefaultResolver, FilesOfAFolder) {
  TempDir dir;
  const std::string root = dir.path().generic_string();
  std::filesystem::create_directories(dir.path() / "sub");
  writeText(root + "/a.usda", "#usda 1.0\n");
  writeText(root + "/sub/c.usda", "0123456789");
  const usdio::DefaultResolver r;
  const std::string anchor = root + "/a.usda";
  EXPECT_EQ(root + "/b.usda", r.createIdentifier("./b.usda", anchor));
  EXPECT_EQ(root + "/b.usda", r.createIdentifier("./sub/../b.usda", anchor));
  EXPECT_EQ(root + "/b.usda", r.createIdentifier("../b.usda", root + "/sub/c.usda"));
  EXPECT_EQ(root + "/sub/c.usda", r.createIdentifier("sub/c.usda", anchor)); // exists beside the anchor
  EXPECT_EQ("sub/none.usda", r.createIdentifier("sub/none.usda", anchor));   // left for the search
  EXPECT_EQ(root + "/sub/none.usda", r.createIdentifierForNewAsset("sub/none.usda", anchor));
  EXPECT_EQ("/x/y.usda", r.createIdentifier("/x/./y.usda", anchor));
  EXPECT_EQ(root + "/p.usdz[in/s.usda]", r.createIdentifier("./p.usdz[in/s.usda]", anchor));
  EXPECT_EQ("", r.createIdentifier("", anchor));

  EXPECT_EQ(root + "/sub/c.usda", r.resolve(root + "/sub/c.usda"));
  EXPECT_EQ("", r.resolve(root + "/sub/none.usda"));
  EXPECT_EQ(root + "/none.usda", r.resolveForNewAsset(root + "/none.usda"));

  EXPECT_EQ("usdc", r.getExtension("a.usdz[b/c.usdc]"));
  EXPECT_EQ("usdz", r.getExtension("dir.v2/a.usdz"));
  EXPECT_EQ("", r.getExtension("dir.v2/file"));

  const std::shared_ptr<usdio::Asset> asset = r.openAsset(root + "/sub/c.usda");
  ASSERT_NE(nullptr, asset);
  EXPECT_EQ(10u, asset->getSize());
  char buffer[16] = {};
  EXPECT_EQ(3u, asset->read(buffer, 3, 2));
  EXPECT_EQ("234", std::string(buffer, 3));
  EXPECT_EQ(2u, asset->read(buffer, 16, 8));
  EXPECT_EQ(0u, asset->read(buffer, 1, 10));
  EXPECT_EQ(nullptr, asset->getFileUnsafe().first);
  EXPECT_EQ(nullptr, r.openAsset(root + "/none.usda"));
  EXPECT_EQ(0u, usdio::MemoryAsset(std::vector<unsigned char>()).read(buffer, 4, 0));
  // Inside a package that is not there: nothing to open.
  EXPECT_EQ(nullptr, r.openAsset(root + "/p.usdz[s.usda]"));

  std::string whyNot;
  EXPECT_TRUE(r.canWriteAssetToPath(root + "/new.usda", &whyNot));
  EXPECT_FALSE(r.canWriteAssetToPath(root + "/missing/new.usda", &whyNot));
  EXPECT_NE(std::string::npos, whyNot.find("missing"));
  auto out = r.openAssetForWrite(root + "/new.usda", usdio::Resolver::WriteMode::Replace);
  ASSERT_NE(nullptr, out);
  EXPECT_EQ(5u, out->write("hello", 5, 0));
  EXPECT_EQ(1u, out->write("J", 1, 0));
  EXPECT_TRUE(out->close());
  EXPECT_EQ("Jello", usdtest::readFile(root + "/new.usda"));
}

// Test that the primary resolver is set once and then serves; the file-system one serves before.
TEST(Resolver, PrimaryIsSetOnce) {
  EXPECT_NE(nullptr, dynamic_cast<const usdio::DefaultResolver*>(&usdio::getResolver()));
  auto recording = std::make_shared<usdtest::RecordingResolver>();
  EXPECT_FALSE(usdio::setPrimaryResolver(nullptr));
  EXPECT_TRUE(usdio::setPrimaryResolver(recording));
  EXPECT_FALSE(usdio::setPrimaryResolver(std::make_shared<usdio::DefaultResolver>()));
  EXPECT_EQ(recording.get(), &usdio::getResolver());
  usdio::ResolverContextBinder bound(usdio::ResolverContext(Tag{"t"}));
  usdio::getResolver().createIdentifier("./x.usda", "/a/b.usda");
  EXPECT_EQ(std::vector<std::string>{"t ./x.usda @ /a/b.usda"}, recording->calls());
}
