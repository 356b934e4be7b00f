//===- tests/codecs/usd/StageTest.cpp - Opening and composing stages -------===//
//
// The conformance set: small layers written by hand in tests/data/usd/stage,
// one folder per arc or rule, each with the dump expected of its root layer,
// written by hand from the files.
//
//===----------------------------------------------------------------------===//
#include "StageDump.h"
#include "TempDir.h"

#include "codecs/usd/usdio/CrateWriter.h"
#include "codecs/usd/usdio/GeomQueries.h"
#include "codecs/usd/usdio/Stage.h"
#include "codecs/usd/usdio/UsdaReader.h"
#include "codecs/usd/usdio/UsdaWriter.h"
#include "codecs/usd/usdio/UsdzWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using usdtest::TempDir;

const char* const kCases[] = {"sublayers", "references", "payload", "inherits",    "variants",    "instancing",
                              "traversal", "reorder",    "blocks",  "timesamples", "namechildren"};

std::string caseDir(const std::string& name) {
  return std::string(VRD_USD_STAGE_DATA) + "/" + name;
}

std::vector<std::string> layersOf(const std::string& dir) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().extension() == ".usda")
      files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines)
    out += l + "\n";
  return out;
}

void writeText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

} // namespace

// Test that every conformance file is accepted by the independent grammar, and that each case opens without a
// warning into exactly the dump written by hand: strength of sublayers, references by defaultPrim, prim path and
// inside the layer, payloads, inherits and specializes (local, and inside a referenced layer stack), a variant
// selection, two instances with their proxies (the override below one ignored), the prims the traversal skips,
// reorders, value blocks, time samples only, and name children from two sublayers and a reference.
TEST(Stage, ConformanceSetOpensIntoItsDumps) {
  std::vector<std::string> all;
  for (const char* name : kCases) {
    const std::vector<std::string> layers = layersOf(caseDir(name));
    all.insert(all.end(), layers.begin(), layers.end());
  }
  EXPECT_EQ("", usdtest::grammarRefusal(all));
  for (const char* name : kCases) {
    SCOPED_TRACE(name);
    std::unique_ptr<usdio::Stage> stage = usdio::Stage::open(caseDir(name) + "/root.usda");
    ASSERT_TRUE(stage);
    EXPECT_EQ("", joined(stage->getWarnings()));
    EXPECT_EQ(usdtest::readFile(caseDir(name) + "/expected.dump"), usdtest::dumpStage(*stage));
  }
}

// Test that every layer of every case, read and written by the USDA writer, composes into the same dump.
TEST(Stage, ConformanceSetRoundTripsThroughTheWriter) {
  for (const char* name : kCases) {
    SCOPED_TRACE(name);
    TempDir dir;
    for (const std::string& file : layersOf(caseDir(name)))
      usdio::UsdaWriter::writeFile(usdio::UsdaReader::readFile(file),
                                   (dir.path() / std::filesystem::path(file).filename()).string());
    std::unique_ptr<usdio::Stage> stage = usdio::Stage::open(dir.file("root.usda"));
    EXPECT_EQ(usdtest::readFile(caseDir(name) + "/expected.dump"), usdtest::dumpStage(*stage));
  }
}

// Test that every case composes into the same dump when its root layer is a crate, and when all its layers travel
// in a USDZ package whose first file is that crate: references and sublayers inside the package are read from the
// package's bytes.
TEST(Stage, ConformanceSetAsCrateAndPackage) {
  for (const char* name : kCases) {
    SCOPED_TRACE(name);
    TempDir dir;
    const std::string crate = dir.file("root.usdc");
    usdio::CrateWriter::writeFile(usdio::UsdaReader::readFile(caseDir(name) + "/root.usda"), crate);
    for (const std::string& file : layersOf(caseDir(name)))
      std::filesystem::copy_file(file, dir.path() / std::filesystem::path(file).filename());
    std::unique_ptr<usdio::Stage> stage = usdio::Stage::open(crate);
    EXPECT_EQ("", joined(stage->getWarnings()));
    EXPECT_EQ(usdtest::readFile(caseDir(name) + "/expected.dump"), usdtest::dumpStage(*stage));

    // The package's root layer names the other layers by their .usda names.
    usdio::UsdzWriter package = usdio::UsdzWriter::createNew(dir.file("case.usdz"));
    ASSERT_TRUE(package);
    ASSERT_EQ("root.usdc", package.addFile(crate, "root.usdc"));
    for (const std::string& file : layersOf(caseDir(name))) {
      const std::string inner = std::filesystem::path(file).filename().string();
      if (inner != "root.usda") {
        ASSERT_EQ(inner, package.addFile(file, inner));
      }
    }
    ASSERT_TRUE(package.save());
    std::unique_ptr<usdio::Stage> packaged = usdio::Stage::open(dir.file("case.usdz"));
    EXPECT_EQ("", joined(packaged->getWarnings()));
    EXPECT_EQ(usdtest::readFile(caseDir(name) + "/expected.dump"), usdtest::dumpStage(*packaged));
  }
}

// Test that a layer referencing itself and a sublayer cycle give a warning each and the stage still opens with
// every prim the layers define.
TEST(Stage, CyclesWarnAndOpen) {
  std::unique_ptr<usdio::Stage> self = usdio::Stage::open(caseDir("cycles") + "/self.usda");
  ASSERT_EQ(1u, self->getWarnings().size());
  EXPECT_NE(std::string::npos, self->getWarnings()[0].find("a composition cycle at /A")) << self->getWarnings()[0];
  usdio::Value a;
  EXPECT_TRUE(self->getPrim(usdio::Path::parse("/A")).getAttribute("a").get(a));

  std::unique_ptr<usdio::Stage> cycle = usdio::Stage::open(caseDir("cycles") + "/cycle-a.usda");
  ASSERT_EQ(1u, cycle->getWarnings().size());
  EXPECT_NE(std::string::npos, cycle->getWarnings()[0].find("a sublayer cycle")) << cycle->getWarnings()[0];
  EXPECT_TRUE(cycle->getPrim(usdio::Path::parse("/FromA")).isValid());
  EXPECT_TRUE(cycle->getPrim(usdio::Path::parse("/FromB")).isValid());
}

// Test what cannot be opened: a missing root layer and a root layer that does not parse throw usdio::Error with
// the reason; a missing reference, a reference without defaultPrim and an unsupported layer offset are warnings.
TEST(Stage, FailuresAndWarnings) {
  TempDir dir;
  try {
    usdio::Stage::open(dir.file("missing.usda"));
    ADD_FAILURE() << "no error";
  } catch (const usdio::Error& e) {
    EXPECT_NE(std::string::npos, std::string(e.what()).find("missing.usda")) << e.what();
  }
  writeText(dir.file("bad.usda"), "#usda 1.0\ndef \"A\"\n{\n    float x = \n}\n");
  try {
    usdio::Stage::open(dir.file("bad.usda"));
    ADD_FAILURE() << "no error";
  } catch (const usdio::Error& e) {
    EXPECT_NE(std::string::npos, std::string(e.what()).find("bad.usda:5:1:")) << e.what();
  }
  writeText(dir.file("nodefault.usda"), "#usda 1.0\ndef \"X\"\n{\n}\n");
  writeText(dir.file("root.usda"), "#usda 1.0\n"
                                   "def \"A\" (\n    references = @./gone.usda@\n)\n{\n}\n"
                                   "def \"B\" (\n    references = @./nodefault.usda@\n)\n{\n}\n"
                                   "def \"C\" (\n    references = @./nodefault.usda@</X> (offset = 5)\n)\n{\n}\n");
  std::unique_ptr<usdio::Stage> stage = usdio::Stage::open(dir.file("root.usda"));
  const std::vector<std::string>& w = stage->getWarnings();
  ASSERT_EQ(3u, w.size()) << joined(w);
  EXPECT_NE(std::string::npos, w[0].find("gone.usda")) << w[0];
  EXPECT_NE(std::string::npos, w[1].find("no defaultPrim")) << w[1];
  EXPECT_NE(std::string::npos, w[2].find("layer offsets are not supported")) << w[2];
  EXPECT_TRUE(stage->getPrim(usdio::Path::parse("/A")).isValid());
  EXPECT_TRUE(stage->getPrim(usdio::Path::parse("/C")).isValid());
}

// Test the stage metadata: metres per unit with its fallback 0.01, and the up axis as a token only when authored.
TEST(Stage, MetadataAndUnits) {
  TempDir dir;
  struct Case {
    const char* header;
    double metersPerUnit;
    bool hasUpAxis;
    const char* upAxis;
  } cases[] = {
      {"", 0.01, false, "Y"},
      {"(\n    metersPerUnit = 1\n    upAxis = \"Z\"\n)\n", 1.0, true, "Z"},
      {"(\n    upAxis = \"Y\"\n)\n", 0.01, true, "Y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    writeText(dir.file("m.usda"), std::string("#usda 1.0\n") + c.header);
    std::unique_ptr<usdio::Stage> stage = usdio::Stage::open(dir.file("m.usda"));
    EXPECT_EQ(c.metersPerUnit, usdio::getStageMetersPerUnit(*stage));
    EXPECT_EQ(c.hasUpAxis, stage->hasMetadata("upAxis"));
    EXPECT_EQ(c.upAxis, usdio::getStageUpAxis(*stage));
    if (c.hasUpAxis) {
      const usdio::Value v = stage->getMetadata("upAxis");
      ASSERT_FALSE(v.isEmpty());
      EXPECT_EQ("token", v.typeName());
    }
    EXPECT_FALSE(stage->hasMetadata("defaultPrim"));
  }
}

// Test which files a stage opens, by the extension the resolver answers.
TEST(Stage, SupportedFilesByExtension) {
  for (const char* yes : {"a.usd", "a.usda", "dir/a.USDC", "p.usdz", "p.usdz[in/s.usdc]"})
    EXPECT_TRUE(usdio::Stage::isSupportedFile(yes)) << yes;
  for (const char* no : {"a.obj", "a", "a.usda/", "p.usdz[tex/a.png]"})
    EXPECT_FALSE(usdio::Stage::isSupportedFile(no)) << no;
}

// Test isA through the schema table with its inheritance, on the composed type names.
TEST(Stage, IsAFollowsTheSchemaTable) {
  TempDir dir;
  writeText(dir.file("t.usda"), "#usda 1.0\ndef Mesh \"M\"\n{\n}\ndef Cube \"C\"\n{\n}\n"
                                "def PointInstancer \"P\"\n{\n}\ndef Material \"Mat\"\n{\n}\n"
                                "def Scope \"S\"\n{\n}\ndef Unknown \"U\"\n{\n}\n");
  std::unique_ptr<usdio::Stage> stage = usdio::Stage::open(dir.file("t.usda"));
  auto prim = [&](const char* p) { return stage->getPrim(usdio::Path::parse(p)); };
  for (const char* schema : {"Mesh", "PointBased", "Gprim", "Boundable", "Xformable", "Imageable", "Typed"})
    EXPECT_TRUE(prim("/M").isA(schema)) << schema;
  EXPECT_FALSE(prim("/M").isA("Cube"));
  EXPECT_TRUE(prim("/C").isA("Gprim"));
  EXPECT_FALSE(prim("/C").isA("PointBased"));
  EXPECT_TRUE(prim("/P").isA("Boundable"));
  EXPECT_FALSE(prim("/P").isA("Gprim"));
  EXPECT_TRUE(prim("/Mat").isA("NodeGraph"));
  EXPECT_TRUE(prim("/S").isA("Imageable"));
  EXPECT_FALSE(prim("/S").isA("Xformable"));
  EXPECT_TRUE(prim("/U").isA("Unknown"));
  EXPECT_FALSE(prim("/U").isA("Typed"));
}

// Test that arcs multiplying prims (each level references the next twice) stop at a bound with a warning instead
// of composing 2^24 prims.
TEST(Stage, MultiplyingArcsAreBounded) {
  TempDir dir;
  std::string text = "#usda 1.0\n";
  constexpr int kLevels = 24;
  for (int i = 0; i < kLevels; ++i) {
    const std::string next = "</A" + std::to_string(i + 1) + ">";
    text += "def \"A" + std::to_string(i) + "\"\n{\n    def \"L\" (\n        references = " + next +
            "\n    )\n    {\n    }\n    def \"R\" (\n        references = " + next + "\n    )\n    {\n    }\n}\n";
  }
  text += "def \"A" + std::to_string(kLevels) + "\"\n{\n}\n";
  writeText(dir.file("many.usda"), text);
  std::unique_ptr<usdio::Stage> stage = usdio::Stage::open(dir.file("many.usda"));
  ASSERT_EQ(1u, stage->getWarnings().size()) << joined(stage->getWarnings());
  EXPECT_NE(std::string::npos, stage->getWarnings()[0].find("prims; the rest are left out"));
  EXPECT_TRUE(stage->getPrim(usdio::Path::parse("/A0/L/L")).isValid());
}

// Test that what composition does not support (relocates, value clips) is a stage warning each and is ignored.
TEST(Stage, UnsupportedFeaturesWarn) {
  TempDir dir;
  writeText(dir.file("u.usda"), "#usda 1.0\n\ndef \"A\" (\n    relocates = {\n        <B>: <C>\n    }\n"
                                "    clips = {\n        dictionary c = {\n        }\n    }\n)\n{\n    int x = 1\n}\n");
  std::unique_ptr<usdio::Stage> stage = usdio::Stage::open(dir.file("u.usda"));
  const std::vector<std::string>& w = stage->getWarnings();
  ASSERT_EQ(2u, w.size()) << joined(w);
  EXPECT_NE(std::string::npos, w[0].find("'relocates' is not kept")) << w[0];
  EXPECT_NE(std::string::npos, w[1].find("'clips' is not kept")) << w[1];
  usdio::Value x;
  EXPECT_TRUE(stage->getPrim(usdio::Path::parse("/A")).getAttribute("x").get(x));
}
