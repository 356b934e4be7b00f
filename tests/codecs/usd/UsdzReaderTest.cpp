//===- tests/codecs/usd/UsdzReaderTest.cpp - Packages, their zip reader, layer formats ===//
#include "TempDir.h"

#include "codecs/usd/usdio/CrateReader.h"
#include "codecs/usd/usdio/CrateWriter.h"
#include "codecs/usd/usdio/DefaultResolver.h"
#include "codecs/usd/usdio/LayerReader.h"
#include "codecs/usd/usdio/PackagePaths.h"
#include "codecs/usd/usdio/UsdaReader.h"
#include "codecs/usd/usdio/UsdzReader.h"
#include "codecs/usd/usdio/ZipFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

const char* const kRoot = R"(#usda 1.0
(
    defaultPrim = "Root"
)

def Xform "Root" (
    prepend references = [@sub/part.usda@, @inner.usdz[a.usda]@]
)
{
    asset tex = @textures/wall.png@
}
)";
const char* const kPart = "#usda 1.0\n\ndef Scope \"Part\"\n{\n    int n = 3\n}\n";
const char* const kInner = "#usda 1.0\n\ndef Scope \"A\"\n{\n    float f = 0.5\n}\n";
const char kPng[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR";

void write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The package fixtures: a usdc root and a usda root, each with a texture, a sublayer file and a nested package.
class Packages : public ::testing::Test {
protected:
  void SetUp() override {
    write(dir.file("root.usda"), kRoot);
    write(dir.file("root.usdc"), crateOf(kRoot));
    write(dir.file("part.usda"), kPart);
    write(dir.file("a.usda"), kInner);
    write(dir.file("wall.png"), std::string(kPng, sizeof kPng - 1));
    ASSERT_EQ("", make({"inner.usdz", "a.usda=" + dir.file("a.usda")}));
    for (const char* root : {"root.usdc", "root.usda"})
      ASSERT_EQ("", make({std::string(root) == "root.usdc" ? "crate.usdz" : "text.usdz",
                          std::string(root) + "=" + dir.file(root), "textures/wall.png=" + dir.file("wall.png"),
                          "sub/part.usda=" + dir.file("part.usda"), "inner.usdz=" + dir.file("inner.usdz")}));
  }

  static std::string crateOf(const char* text) {
    const std::vector<uint8_t> bytes = usdio::CrateWriter::write(usdio::UsdaReader::read(text, "t.usda"));
    return std::string(bytes.begin(), bytes.end());
  }

  // make_usdz.py with \p arguments, the package's name first (in the folder); "" when it succeeds.
  std::string make(std::vector<std::string> arguments, const std::vector<std::string>& options = {}) {
    arguments[0] = dir.file(arguments[0].c_str());
    arguments.insert(arguments.begin(), options.begin(), options.end());
    const std::pair<int, std::string> run = usdtest::runOracleScript(VRD_MAKE_USDZ_SCRIPT, arguments);
    return run.first == 0 ? std::string() : run.second + " ";
  }

  std::string errorOf(const std::string& path) {
    try {
      usdio::openLayer(resolver, path);
    } catch (const usdio::Error& e) {
      return e.what();
    }
    return "opened";
  }

  usdtest::TempDir dir;
  usdio::DefaultResolver resolver;
};

} // namespace

// Test that both packages open as their root layer, the first entry, and that the layers and packages inside
// them open from the outer package's bytes, anchored inside it: "sub/part.usda" and "inner.usdz[a.usda]".
TEST_F(Packages, RootLayersAndPackagedLayersOpen) {
  const usdio::Layer root = usdio::UsdaReader::read(kRoot, "root.usda");
  for (const char* name : {"crate.usdz", "text.usdz"}) {
    SCOPED_TRACE(name);
    const std::string package = resolver.resolve(dir.file(name));
    EXPECT_TRUE(usdio::openLayer(resolver, package) == root);
    const std::string rootLayer = usdio::joinPackageRelativePath(package, name[0] == 'c' ? "root.usdc" : "root.usda");
    EXPECT_TRUE(usdio::openLayer(resolver, rootLayer) == root);
    const std::string part = usdio::anchorInPackage(rootLayer, "sub/part.usda");
    EXPECT_EQ(package + "[sub/part.usda]", part);
    EXPECT_TRUE(usdio::openLayer(resolver, part) == usdio::UsdaReader::read(kPart, "part.usda"));
    const std::string inner = usdio::anchorInPackage(rootLayer, "inner.usdz[a.usda]");
    EXPECT_EQ(package + "[inner.usdz[a.usda]]", inner);
    EXPECT_TRUE(usdio::openLayer(resolver, inner) == usdio::UsdaReader::read(kInner, "a.usda"));
    // The inner package as a layer: its own first entry.
    EXPECT_TRUE(usdio::openLayer(resolver, package + "[inner.usdz]") == usdio::UsdaReader::read(kInner, "a.usda"));
    const std::shared_ptr<usdio::Asset> texture = resolver.openAsset(package + "[textures/wall.png]");
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(std::string(kPng, sizeof kPng - 1), std::string(texture->getBuffer().get(), texture->getSize()));
    EXPECT_EQ(nullptr, resolver.openAsset(package + "[textures/Wall.png]"));
    EXPECT_EQ(nullptr, resolver.openAsset(package + "[inner.usdz[b.usda]]"));
  }
}

// Test the zip reader over a buffer and over a local file: entries in stored order, find by exact name only,
// stored entries handed out as views into the buffer, the same bytes read from the file.
TEST_F(Packages, ZipFileEntriesAndViews) {
  const std::string bytes = usdtest::readFile(dir.file("crate.usdz"));
  std::shared_ptr<char> buffer(new char[bytes.size()], std::default_delete<char[]>());
  std::copy(bytes.begin(), bytes.end(), buffer.get());
  const usdio::ZipFile zip = usdio::ZipFile::openBuffer(buffer, bytes.size(), "crate.usdz");
  const usdio::ZipFile file = usdio::ZipFile::open(dir.file("crate.usdz"));
  const std::vector<std::string> names = {"root.usdc", "textures/wall.png", "sub/part.usda", "inner.usdz"};
  ASSERT_EQ(names.size(), zip.entries().size());
  ASSERT_EQ(names.size(), file.entries().size());
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(names[i], zip.entries()[i].name);
    EXPECT_EQ(0u, zip.entries()[i].dataOffset % 64);
    const usdio::ZipFile::Bytes view = zip.bytes(zip.entries()[i]);
    EXPECT_EQ(buffer.get() + zip.entries()[i].dataOffset, view.data.get());
    const usdio::ZipFile::Bytes read = file.bytes(file.entries()[i]);
    EXPECT_EQ(std::string(view.data.get(), view.size), std::string(read.data.get(), read.size));
  }
  EXPECT_NE(nullptr, zip.find("textures/wall.png"));
  EXPECT_EQ(nullptr, zip.find("textures/Wall.png"));
  EXPECT_EQ(nullptr, file.find("wall.png"));
  EXPECT_EQ("root.usdc", usdio::UsdzReader::rootLayerName(zip));
}

// Test the refusals: a package whose first entry is a PNG has no root layer, a deflated entry is named with
// its method, a changed byte fails the CRC-32; a stored package off the 64-byte grid reads.
TEST_F(Packages, RefusalsAndMisalignment) {
  const std::string png = "textures/wall.png=" + dir.file("wall.png");
  const std::string root = "root.usda=" + dir.file("root.usda");
  ASSERT_EQ("", make({"png-first.usdz", png, root}));
  EXPECT_NE(std::string::npos, errorOf(dir.file("png-first.usdz")).find("'textures/wall.png' is not a layer"));
  ASSERT_EQ("", make({"deflated.usdz", root, png}, {"--deflate", "root.usda"}));
  EXPECT_NE(std::string::npos, errorOf(dir.file("deflated.usdz")).find("'root.usda' is compressed with deflate"));
  ASSERT_EQ("", make({"crc.usdz", root, png}, {"--bad-crc", "root.usda"}));
  EXPECT_NE(std::string::npos, errorOf(dir.file("crc.usdz")).find("CRC-32 of the entry 'root.usda'"));
  ASSERT_EQ("", make({"misaligned.usdz", png, root}, {"--misaligned"}));
  const usdio::ZipFile misaligned = usdio::ZipFile::open(dir.file("misaligned.usdz"));
  EXPECT_NE(0u, misaligned.entries()[1].dataOffset % 64);
  EXPECT_TRUE(usdio::openLayer(resolver, dir.file("misaligned.usdz") + "[root.usda]") ==
              usdio::UsdaReader::read(kRoot, "root.usda"));
  ASSERT_EQ("", make({"huge.usdz", root}, {"--huge", "root.usda"}));
  EXPECT_NE(std::string::npos, errorOf(dir.file("huge.usdz")).find("runs past"));
  EXPECT_NE(std::string::npos, errorOf(dir.file("none.usdz") + "[x.usda]").find("cannot be opened"));
  EXPECT_NE(std::string::npos, errorOf(dir.file("root.usda") + "[x.usda]").find("not a zip archive"));
}

// Test that ".usd" is told by its content, and ".usda" and ".usdc" are read by their name whatever the bytes.
TEST_F(Packages, LayerFormatsByNameAndContent) {
  const std::string crate = crateOf(kRoot);
  const usdio::Layer root = usdio::UsdaReader::read(kRoot, "root.usda");
  EXPECT_TRUE(usdio::readLayer(crate, "a.usd") == root);
  EXPECT_TRUE(usdio::readLayer(std::string(kRoot), "a.USD") == root);
  const std::pair<std::string, std::string> refusals[] = {
      {"a.usdc", kRoot}, {"a.usda", crate}, {"a.usd", "PK\3\4"}, {"a.obj", kRoot}};
  for (const auto& [name, bytes] : refusals)
    EXPECT_THROW(usdio::readLayer(bytes, name), usdio::Error) << name;
  EXPECT_EQ("usda", usdio::layerExtension("p.usdz[q.usdz[S.USDA]]"));
  EXPECT_EQ("", usdio::layerExtension("folder.d/file"));
}

// Test the package fixtures cut at seeded lengths and with seeded bytes changed: opening the package's root
// layer and every entry's bytes answers or throws usdio::Error, nothing else.
TEST_F(Packages, DamagedPackagesThrowOnlyItsError) {
  std::mt19937_64 random(1671);
  for (const char* name : {"crate.usdz", "text.usdz"}) {
    const std::string package = usdtest::readFile(dir.file(name));
    auto attempt = [&](const std::string& bytes) {
      try {
        usdio::readLayer(bytes, "damaged.usdz");
      } catch (const usdio::Error&) {
      }
      try {
        std::shared_ptr<char> buffer(new char[bytes.size() + 1], std::default_delete<char[]>());
        std::copy(bytes.begin(), bytes.end(), buffer.get());
        const usdio::ZipFile zip = usdio::ZipFile::openBuffer(buffer, bytes.size(), "damaged.usdz");
        for (const usdio::ZipFile::Entry& entry : zip.entries())
          zip.bytes(entry);
      } catch (const usdio::Error&) {
      }
    };
    for (int i = 0; i < 2000; ++i)
      attempt(package.substr(0, random() % package.size()));
    for (int i = 0; i < 20000; ++i) {
      std::string flipped = package;
      flipped[random() % flipped.size()] = static_cast<char>(random());
      attempt(flipped);
    }
  }
}
