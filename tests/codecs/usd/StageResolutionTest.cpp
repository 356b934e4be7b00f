//===- tests/codecs/usd/StageResolutionTest.cpp - What a stage asks its resolver ===//
//
// A program of its own: it makes a recording resolver primary, which can
// happen once per process.
//
//===----------------------------------------------------------------------===//
#include "ServingResolver.h"
#include "TempDir.h"

#include "codecs/usd/usdio/Stage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using usdtest::Tag;
using usdtest::TempDir;

usdtest::ServingResolver& primary() {
  static const std::shared_ptr<usdtest::ServingResolver> resolver = [] {
    auto r = std::make_shared<usdtest::ServingResolver>();
    r->serve("/pkg/scene.usdz[scene.usda]", "#usda 1.0\n(\n    subLayers = [\n        @inner.usda@\n    ]\n)\n\n"
                                            "def \"S\"\n{\n    asset file = @tex/a.png@\n}\n");
    r->serve("/pkg/scene.usdz[inner.usda]", "#usda 1.0\n\ndef \"I\"\n{\n}\n");
    usdio::setPrimaryResolver(r);
    return r;
  }();
  return *resolver;
}

void writeText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

} // namespace

// Test that sublayers, references and payloads are anchored through the stage's context in composition order,
// each at the layer naming it, and that an asset value read later is anchored at the layer that authored it
// under the stage's own context, whatever the caller has bound.
TEST(StageResolution, IdentifiersInCompositionOrder) {
  usdtest::ServingResolver& resolver = primary();
  TempDir dir;
  const std::string root = dir.path().generic_string();
  writeText(dir.path() / "root.usda", "#usda 1.0\n(\n    subLayers = [\n        @./s1.usda@\n    ]\n)\n\n"
                                      "def \"A\" (\n    references = @./sub/r.usda@\n)\n{\n}\n\n"
                                      "def \"B\" (\n    payload = @./p.usda@\n)\n{\n}\n");
  writeText(dir.path() / "s1.usda", "#usda 1.0\n(\n    subLayers = [\n        @./s2.usda@\n    ]\n)\n");
  writeText(dir.path() / "s2.usda", "#usda 1.0\n");
  writeText(dir.path() / "sub/r.usda", "#usda 1.0\n(\n    defaultPrim = \"R\"\n)\n\n"
                                       "def \"R\"\n{\n    asset file = @./tex/a.png@\n}\n");
  writeText(dir.path() / "sub/tex/a.png", "png");
  writeText(dir.path() / "p.usda", "#usda 1.0\n(\n    defaultPrim = \"P\"\n)\n\ndef \"P\"\n{\n}\n");

  const size_t before = resolver.calls().size();
  std::unique_ptr<usdio::Stage> stage = usdio::Stage::open(root + "/root.usda", usdio::ResolverContext(Tag{"x"}));
  EXPECT_TRUE(stage->getWarnings().empty());
  std::vector<std::string> calls = resolver.calls();
  calls.erase(calls.begin(), calls.begin() + static_cast<long>(before));
  EXPECT_EQ(
      (std::vector<std::string>{"x ./s1.usda @ " + root + "/root.usda", "x ./s2.usda @ " + root + "/s1.usda",
                                "x ./sub/r.usda @ " + root + "/root.usda", "x ./p.usda @ " + root + "/root.usda"}),
      calls);

  usdio::ResolverContextBinder callers(usdio::ResolverContext(Tag{"caller"}));
  std::vector<std::string> resolved;
  ASSERT_TRUE(stage->getPrim(usdio::Path::parse("/A")).getAttribute("file").getResolvedAssetPaths(resolved));
  EXPECT_EQ(std::vector<std::string>{root + "/sub/tex/a.png"}, resolved);
  EXPECT_EQ("x ./tex/a.png @ " + root + "/sub/r.usda", resolver.calls().back());
}

// Test that a layer inside a package anchors its sublayer and its asset paths inside the same package without
// asking the resolver to anchor them.
TEST(StageResolution, PackageRelativeAnchors) {
  usdtest::ServingResolver& resolver = primary();
  const size_t before = resolver.calls().size();
  std::unique_ptr<usdio::Stage> stage =
      usdio::Stage::open("/pkg/scene.usdz[scene.usda]", usdio::ResolverContext(Tag{"p"}));
  EXPECT_TRUE(stage->getPrim(usdio::Path::parse("/I")).isValid());
  std::vector<std::string> ids;
  ASSERT_TRUE(stage->getPrim(usdio::Path::parse("/S")).getAttribute("file").getAssetIdentifiers(ids));
  EXPECT_EQ(std::vector<std::string>{"/pkg/scene.usdz[tex/a.png]"}, ids);
  EXPECT_EQ(before, resolver.calls().size());
}

// Test that without a context the file-system resolver opens the files of a temporary folder, a relative
// sublayer among them.
TEST(StageResolution, FileSystemWithoutContext) {
  primary();
  TempDir dir;
  writeText(dir.path() / "a.usda", "#usda 1.0\n(\n    subLayers = [\n        @./layers/b.usda@\n    ]\n)\n");
  writeText(dir.path() / "layers/b.usda", "#usda 1.0\n\ndef \"FromB\"\n{\n}\n");
  std::unique_ptr<usdio::Stage> stage = usdio::Stage::open(dir.file("a.usda"));
  EXPECT_TRUE(stage->getPrim(usdio::Path::parse("/FromB")).isValid());
  EXPECT_EQ(2u, stage->getUsedLayers().size());
}
