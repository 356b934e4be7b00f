//===- tests/core/processor/AssetFilesEndToEndTest.cpp - Package files from a rule ===//
//
// The rule of tests/data/srb/AssetFiles.java runs through vrd::generate over
// a 7z rule package made here with 7zz: the adaptors plug-in reads the
// package, the codecs plug-in's OBJ decoder the asset with two groups. The
// rule also builds a split pattern, keeps it in a static field and adds to
// it from its successor on the same worker.
//
//===----------------------------------------------------------------------===//
#include "support/BuildTree.h"
#include "support/TestFiles.h"

#include "util/StringConversion.h"
#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/EncoderInfo.h"
#include "vrd/Generate.h"
#include "vrd/Init.h"
#include "vrd/InitialShape.h"
#include "vrd/InitialShapeBuilder.h"
#include "vrd/MemoryOutputCallbacks.h"
#include "vrd/ResolveMap.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

template <typename T> using Owned = vrdx::VRDUtils::ObjectPtr<T>;

void writeText(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

const char* const kReadme = "Read me,\nbyte for byte.\n";
const char* const kObj = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\ng g1\nf 1 2 3\ng g2\nf 1 3 4\n";

} // namespace

// Test the prints and errors of the rule: file existence, search, text and
// float table, asset size and group names, the missing table's error, the
// pattern still kept when the successor runs, and a null pattern node that
// fails its shape instead of being dereferenced.
TEST(AssetFilesEndToEnd, RuleReadsThePackage) {
  if (std::system("7zz > /dev/null 2>&1") != 0) {
    if (std::getenv("CI") != nullptr)
      FAIL() << "7zz is missing (package 7zip)";
    GTEST_SKIP() << "7zz is missing (package 7zip)";
  }
  const std::wstring dir = util::toUTF16FromOSNarrow(vrdtest::pluginFolder());
  const wchar_t* paths[] = {dir.c_str()};
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  const Owned<const vrd::Object> runtime(vrd::init(paths, 1, vrd::LOG_WARNING, &status));
  ASSERT_EQ(vrd::STATUS_OK, status);

  vrdtest::TempFolder temp;
  const std::filesystem::path contents = temp.path() / "contents";
  writeText(contents / "bin" / "AssetFiles.srb",
            vrdtest::readFile(std::string(VRD_TEST_SOURCE_DIR) + "/data/srb/AssetFiles.srb"));
  writeText(contents / "assets" / "t.csv", "1,x\n2,3\n");
  writeText(contents / "assets" / "readme.txt", kReadme);
  writeText(contents / "assets" / "g.obj", kObj);
  const std::filesystem::path package = temp.path() / "rules.qbx";
  ASSERT_EQ(
      0,
      std::system(("cd '" + contents.string() + "' && 7zz a -bd -y '" + package.string() + "' . > /dev/null").c_str()));
  const std::wstring packageURI = vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow(package.string()))->wstring();
  const Owned<const vrd::ResolveMap> resolveMap(vrd::createResolveMap(packageURI.c_str(), nullptr, &status));
  ASSERT_TRUE(resolveMap) << status;

  Owned<vrd::AttributeMapBuilder> attributes(vrd::AttributeMapBuilder::create());
  const Owned<const vrd::AttributeMap> none(attributes->createAttributeMap());
  Owned<vrd::InitialShapeBuilder> shapeBuilder(vrd::InitialShapeBuilder::create());
  const double vertices[] = {0, 0, 0, 0, 0, 2, 2, 0, 2, 2, 0, 0};
  const uint32_t indices[] = {0, 1, 2, 3};
  const uint32_t faceCounts[] = {4};
  ASSERT_EQ(vrd::STATUS_OK, shapeBuilder->setGeometry(vertices, 12, indices, 4, faceCounts, 1));
  ASSERT_EQ(vrd::STATUS_OK, shapeBuilder->setAttributes(L"bin/AssetFiles.srb", L"Default$Lot", 0, L"lot", none.get(),
                                                        resolveMap.get()));
  const Owned<const vrd::InitialShape> shape(shapeBuilder->createInitialShape());
  ASSERT_TRUE(shape);
  Owned<vrd::InitialShapeBuilder> nullBuilder(vrd::InitialShapeBuilder::create());
  ASSERT_EQ(vrd::STATUS_OK, nullBuilder->setGeometry(vertices, 12, indices, 4, faceCounts, 1));
  ASSERT_EQ(vrd::STATUS_OK, nullBuilder->setAttributes(L"bin/AssetFiles.srb", L"Default$Null", 0, L"null", none.get(),
                                                       resolveMap.get()));
  const Owned<const vrd::InitialShape> nullShape(nullBuilder->createInitialShape());
  ASSERT_TRUE(nullShape);

  const wchar_t* ids[] = {L"com.ostrell.vrd.core.SRLPrintEncoder", L"com.ostrell.vrd.core.SRLErrorEncoder"};
  std::vector<Owned<const vrd::AttributeMap>> validated;
  std::vector<const vrd::AttributeMap*> options;
  for (const wchar_t* id : ids) {
    const Owned<const vrd::EncoderInfo> info(vrd::createEncoderInfo(id));
    ASSERT_TRUE(info);
    const vrd::AttributeMap* map = nullptr;
    ASSERT_EQ(vrd::STATUS_OK, info->createValidatedOptionsAndStates(none.get(), &map, nullptr));
    validated.emplace_back(map);
    options.push_back(map);
  }
  Owned<vrd::AttributeMapBuilder> generateBuilder(vrd::AttributeMapBuilder::create());
  ASSERT_EQ(vrd::STATUS_OK, generateBuilder->setInt(L"numberWorkerThreads", 1));
  const Owned<const vrd::AttributeMap> generateOptions(generateBuilder->createAttributeMap());
  Owned<vrd::MemoryOutputCallbacks> callbacks(
      vrd::MemoryOutputCallbacks::create(vrd::SimpleOutputCallbacks::SE_UTF8, L"generate.log"));
  const vrd::InitialShape* shapes[] = {shape.get(), nullShape.get()};
  ASSERT_EQ(vrd::STATUS_OK, vrd::generate(shapes, 2, nullptr, ids, 2, options.data(), callbacks.get(), nullptr, nullptr,
                                          generateOptions.get()));
  std::map<std::wstring, std::string> blocks;
  for (size_t i = 0; i < callbacks->getNumBlocks(); ++i) {
    size_t size = 0;
    const uint8_t* data = callbacks->getBlock(i, &size);
    blocks[callbacks->getBlockName(i)] = std::string(reinterpret_cast<const char*>(data), size);
  }
  const std::string prints = blocks[L"SRLPrint.txt"];
  // One print a line; the print encoder ends every line, those inside a
  // printed text too, with CR LF.
  const std::string lines = std::string("true\nassets/t.csv;\n") + kReadme +
                            "\n(2x2)\n   1   nan\n   2     3\n1\ng1;g2;\n(0)[]\npattern kept\n";
  std::string expected;
  for (const char c : lines)
    expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(prints, expected);
  const std::string errors = blocks[L"SRLError.txt"];
  EXPECT_NE(errors.find("Table file 't2.csv' (project ''): error, using empty table."), std::string::npos) << errors;
  // The null node of the second shape's rule fails that shape alone.
  const size_t failed = errors.find("Generation failed: 'SPU: _$addSplitNode(): argument 1 is empty.'");
  EXPECT_NE(failed, std::string::npos) << errors;
  EXPECT_EQ(errors.find("Generation failed", failed + 1), std::string::npos) << errors;
}
