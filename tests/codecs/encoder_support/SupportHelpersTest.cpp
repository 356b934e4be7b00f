//===- tests/codecs/encoder_support/SupportHelpersTest.cpp - Names, uv sets, offsets ===//
#include "codecs/encoder_support/CatalogueAnnotators.h"
#include "codecs/encoder_support/CatalogueOptions.h"
#include "codecs/encoder_support/SupportOffsets.h"
#include "codecs/encoder_support/SupportTextureExport.h"

#include "codecs/common/EncoderUtils.h"
#include "codecs/common/MaterialTextures.h"
#include "codecs/common/OptionHelpers.h"
#include "codecs/common/Options.h"
#include "support/OptionTexts.h"

#include "vrd/AttributeMapBuilder.h"
#include "vrdx/DefaultNamePreparator.h"
#include "vrdx/EncodeOptionsAnnotator.h"
#include "vrdx/EncoderInfoBuilder.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <string>

// Test the output file names of the three granularity cases (memory budget 0 and 500, start shape), and that a
// base name that climbs out gives no path separator.
TEST(SupportHelpers, CreateFileName) {
  const vrdx::DefaultNamePreparator preparator(L"_", L"_");
  struct Case {
    int granularity;
    int budget;
    uint32_t index;
    const wchar_t* baseName;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {0, 0, 2, L"city", L"city.fbx"},
      {0, 500, 2, L"city", L"city_2.fbx"},
      {1, 500, 2, L"city", L"city_lot7.fbx"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, common::createFileName(c.baseName, L".fbx", c.granularity, c.budget, c.index, L"lot7",
                                                 preparator, preparator.newNamespace()));
  const std::wstring climbing =
      common::createFileName(L"../lot", L".fbx", 0, 0, 0, L"", preparator, preparator.newNamespace());
  EXPECT_EQ(std::wstring::npos, climbing.find(L'/')) << vrdtest::utf8Text(climbing.c_str());
}

// Test base-name legalisation with an empty name, and the uv-set names and indices.
TEST(SupportHelpers, BaseNamesAndUVSets) {
  const vrdx::DefaultNamePreparator preparator(L"_", L"_");
  std::wstring empty;
  EXPECT_FALSE(common::legalizeBaseName(empty, L".fbx", preparator));
  EXPECT_EQ(L"", empty);
  EXPECT_EQ(L"uvSet0", common::uvSetName(0));
  EXPECT_EQ(L"uvSet12", common::uvSetName(12));
  struct Case {
    int kind;
    size_t index;
    int set;
  };
  const Case cases[] = {{0, 0, 1}, {1, 0, 0}, {1, 1, 2}, {1, 2, 0}, {2, 0, 5}, {3, 0, 4}, {4, 0, 3},
                        {5, 0, 6}, {6, 0, 7}, {7, 0, 8}, {8, 0, 9}, {9, 0, 0}, {-1, 0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(c.set, common::getUVSetIndex(c.kind, c.index)) << c.kind << " " << c.index;
}

// Test the offset point without a context or preparator: every mode gives the origin.
TEST(SupportHelpers, OffsetWithoutContext) {
  for (int mode = 0; mode <= 5; ++mode) {
    double point[3] = {7.0, 7.0, 7.0};
    common::computeOffset(nullptr, 0, mode, nullptr, point);
    EXPECT_EQ(0.0, point[0]) << mode;
    EXPECT_EQ(0.0, point[1]) << mode;
    EXPECT_EQ(0.0, point[2]) << mode;
  }
}

// Test that each option text has one owner when both libraries are linked: the catalogue's precision annotator
// writes its merge-distance description, codecs/common keeps its output-precision description, and the labels
// the annotators share with codecs/common are codecs/common's.
TEST(SupportHelpers, PrecisionTextsHaveOneOwnerEach) {
  vrdx::EncoderInfoBuilder builder;
  builder.setID(L"test.Encoder");
  const vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> defaults(vrd::AttributeMapBuilder::create());
  ASSERT_EQ(0, defaults->setFloat(L"vertexPrecision", 0.001));
  ASSERT_EQ(0, defaults->setString(L"fileType", L"BINARY"));
  builder.setDefaultOptions(defaults->createAttributeMapAndReset());
  {
    vrdx::EncodeOptionsAnnotator annotator(builder);
    EXPECT_EQ(L"vertexPrecision", common::options::annotateVertexPrecision(annotator));
    EXPECT_EQ(L"fileType", common::options::annotateFileType(annotator));
  }
  const vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> info(builder.create());
  EXPECT_EQ((std::vector<std::string>{"@Label(Vertex Precision)",
                                      "@Description(Specifies the minimal distance between vertices.)", "@Order(9010)",
                                      "@Group(name=Geometry Settings, order=2)", "@Range(0=1e-05, 1=1)"}),
            vrdtest::annotationsOf(*info, L"vertexPrecision"));
  EXPECT_EQ(L"Specifies the output precision for vertices.", common::options::vertexPrecision::description());
  EXPECT_EQ(L"Vertex Precision", common::options::vertexPrecision::label());
  EXPECT_EQ(
      (std::vector<std::string>{"@Label(File Type)", "@Description(Specifies geometry file type.)", "@Order(7030)",
                                "@Group(name=Advanced Settings, order=5)", "@Range(TEXT=Text, BINARY=Binary)"}),
      vrdtest::annotationsOf(*info, L"fileType"));
  EXPECT_EQ(L"Layer Settings", common::options::groups().getValueById(6));
  EXPECT_EQ(L"SEPARATED", common::options::normalsIndexing::enumerants().getValueById(1));
  EXPECT_EQ(L"Force separated normals", common::options::normalsIndexing::enumerants().beginItems()[1].label);
}
