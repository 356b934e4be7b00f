//===- tests/core/generation/HandlesGenerateTest.cpp - Handles and setters from the host's call ===//
#include "core/rules/SRBFixtures.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/EncoderInfo.h"
#include "vrd/Generate.h"
#include "vrd/Init.h"
#include "vrd/InitialShape.h"
#include "vrd/InitialShapeBuilder.h"
#include "vrd/MemoryOutputCallbacks.h"
#include "vrd/ResolveMap.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

template <typename T> using Owned = std::unique_ptr<T, vrdx::VRDUtils::ObjectDestroyer>;

/// The runtime, Handles.srb under "bin/Handles.srb", and the unit square
/// with the attributes a test sets.
class HandlesGenerateTest : public ::testing::Test {
protected:
  HandlesGenerateTest() : mBytes(testsrb::fixtureBytes("Handles")) {
    mRuntime.reset(vrd::init(nullptr, 0, vrd::LOG_WARNING));
    Owned<vrd::ResolveMapBuilder> builder(vrd::ResolveMapBuilder::create());
    const auto uri =
        vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(mBytes.data()), mBytes.size(), L".srb");
    EXPECT_EQ(builder->addEntry(L"bin/Handles.srb", uri->wstring().c_str(), false), vrd::STATUS_OK);
    mResolveMap.reset(builder->createResolveMap());
  }

  /// The print and error blocks of deriving the unit square from
  /// \p startRule with the attributes \p set puts in.
  std::map<std::wstring, std::string> generate(const wchar_t* startRule,
                                               const std::function<void(vrd::AttributeMapBuilder&)>& set = {}) {
    Owned<vrd::AttributeMapBuilder> attributes(vrd::AttributeMapBuilder::create());
    if (set)
      set(*attributes);
    Owned<const vrd::AttributeMap> shapeAttributes(attributes->createAttributeMap());
    Owned<vrd::AttributeMapBuilder> none(vrd::AttributeMapBuilder::create());
    Owned<const vrd::AttributeMap> noOptions(none->createAttributeMap());

    Owned<vrd::InitialShapeBuilder> builder(vrd::InitialShapeBuilder::create());
    const double vertices[] = {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1};
    const uint32_t indices[] = {0, 1, 2, 3};
    const uint32_t faceCounts[] = {4};
    EXPECT_EQ(builder->setGeometry(vertices, 12, indices, 4, faceCounts, 1), vrd::STATUS_OK);
    EXPECT_EQ(
        builder->setAttributes(L"bin/Handles.srb", startRule, 1234, L"lot", shapeAttributes.get(), mResolveMap.get()),
        vrd::STATUS_OK);
    Owned<const vrd::InitialShape> shape(builder->createInitialShape());

    const wchar_t* ids[] = {L"com.ostrell.vrd.core.SRLPrintEncoder", L"com.ostrell.vrd.core.SRLErrorEncoder"};
    std::vector<Owned<const vrd::AttributeMap>> validated;
    std::vector<const vrd::AttributeMap*> options;
    for (const wchar_t* id : ids) {
      Owned<vrd::EncoderInfo> info(vrdx::ExtensionManager::instance().createEncoderInfo(id));
      const vrd::AttributeMap* map = nullptr;
      EXPECT_EQ(info->createValidatedOptionsAndStates(noOptions.get(), &map), vrd::STATUS_OK);
      validated.emplace_back(map);
      options.push_back(map);
    }
    Owned<vrd::MemoryOutputCallbacks> callbacks(
        vrd::MemoryOutputCallbacks::create(vrd::SimpleOutputCallbacks::SE_UTF8, L"generate.log"));
    const vrd::InitialShape* shapes[] = {shape.get()};
    EXPECT_EQ(
        vrd::generate(shapes, 1, nullptr, ids, 2, options.data(), callbacks.get(), nullptr, nullptr, nullptr, nullptr),
        vrd::STATUS_OK);
    std::map<std::wstring, std::string> blocks;
    for (size_t i = 0; i < callbacks->getNumBlocks(); ++i) {
      size_t size = 0;
      const uint8_t* data = callbacks->getBlock(i, &size);
      blocks[callbacks->getBlockName(i)] = std::string(reinterpret_cast<const char*>(data), size);
    }
    return blocks;
  }

  static bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }

  std::string mBytes;
  Owned<const vrd::Object> mRuntime;
  Owned<const vrd::ResolveMap> mResolveMap;
};

// Test the handle read and the writes of the start rule through the
// encoders: the print, and the read-only warning in the error records.
TEST_F(HandlesGenerateTest, PrintAndReadOnlyWarning) {
  ASSERT_NE(mRuntime, nullptr);
  const auto blocks = generate(L"Default$Lot");
  EXPECT_EQ(blocks.at(L"SRLPrint.txt"), "3\r\n");
  const std::string& errors = blocks.at(L"SRLError.txt");
  EXPECT_TRUE(contains(errors, "Can not set float attribute comp.index to 2.000000 (read-only)")) << errors;
}

// Test the street widths and the local edits from the host's attributes.
TEST_F(HandlesGenerateTest, StreetWidthsAndLocalEdits) {
  ASSERT_NE(mRuntime, nullptr);
  auto blocks = generate(L"Default$Street", [](vrd::AttributeMapBuilder& a) {
    const double widths[] = {3.0, std::nan(""), 5.0};
    EXPECT_EQ(a.setFloatArray(L"streetWidth", widths, 3), vrd::STATUS_OK);
  });
  EXPECT_EQ(blocks.at(L"SRLPrint.txt"), "5\r\nnan\r\n");

  blocks = generate(L"Default$Edited", [](vrd::AttributeMapBuilder& a) {
    EXPECT_EQ(a.setFloat(L"/shapeTree/localEdits/0;Default$h", 7.0), vrd::STATUS_OK);
  });
  EXPECT_EQ(blocks.at(L"SRLPrint.txt"), "7\r\n7\r\n7\r\n") << "the root's edit, inherited by its successors";

  blocks = generate(L"Default$Edited", [](vrd::AttributeMapBuilder& a) {
    EXPECT_EQ(a.setFloat(L"/shapeTree/localEdits/0.0;Default$h", 7.0), vrd::STATUS_OK);
  });
  EXPECT_EQ(blocks.at(L"SRLPrint.txt"), "3\r\n7\r\n3\r\n") << "only the first successor";

  blocks = generate(L"Default$Edited", [](vrd::AttributeMapBuilder& a) {
    EXPECT_EQ(a.setString(L"/shapeTree/localEdits/0;Default$h", L"x"), vrd::STATUS_OK);
  });
  EXPECT_EQ(blocks.at(L"SRLPrint.txt"), "3\r\n3\r\n3\r\n");
  EXPECT_TRUE(
      contains(blocks.at(L"SRLError.txt"), "local edits attribute 'Default$h' has wrong type, ignoring local edit."));
}

} // namespace
