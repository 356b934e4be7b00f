//===- tests/codecs/fbx/FBXLoadingTest.cpp - The built plug-in in the runtime ===//
//
// The plug-in as the core's start-up loads it from the build's plug-in folder,
// with the codecs and adaptors plug-ins beside it.
//
//===----------------------------------------------------------------------===//
#include "codecs/obj/ObjTestSupport.h"

#include "support/PluginVersions.h"
#include "support/TestInitialShapes.h"

#include "vrd/DecoderInfo.h"
#include "vrdx/Encoder.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/GenerateContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace objtest;

const wchar_t* const FBX_ENCODER = L"com.ostrell.vrd.codecs.FBXEncoder";

struct Listed {
  const wchar_t* id;
  const wchar_t* description;
};

const Listed listed[] = {
    {L"com.ostrell.vrd.codecs.FBXAdaptor", L"Creates a Stream for FBX embedded data."},
    {L"com.ostrell.vrd.codecs.FBXDecoder", L"Decodes geometry in the Autodesk Filmbox (FBX) format."},
    {L"com.ostrell.vrd.codecs.FBXEncoder", L"Encodes geometry into the Autodesk Filmbox (FBX) format."},
    {L"com.ostrell.vrd.codecs.FBXResolveMapProvider", L"Resolves URIs for FBX embedded data."},
};

std::wstring listingLine(const Listed& l) {
  std::wstring id = l.id;
  id.resize(std::max<size_t>(id.size(), 45), L' ');
  return L"    " + id + L" (1.0) " + l.description;
}

class FBXGenerateTest : public ObjGenerateTest {
protected:
  // One generate call with the FBX encoder and its defaults.
  vrd::Status generateFbx(LoggingOutputCallbacks& callbacks) {
    const auto shapes = makeShapes({rectangle(0, 0, 10, 10)});
    std::vector<const vrd::InitialShape*> pointers;
    for (const auto& shape : shapes)
      pointers.push_back(shape.get());
    const Map options = validate(FBX_ENCODER, nullptr);
    EXPECT_TRUE(options);
    const wchar_t* ids[] = {FBX_ENCODER};
    const vrd::AttributeMap* optionMaps[] = {options.get()};
    return vrd::generate(pointers.data(), pointers.size(), nullptr, ids, 1, optionMaps, &callbacks, nullptr,
                         static_cast<const vrd::OcclusionSet*>(nullptr));
  }
};

} // namespace

// Test that start-up lists the four factories in the listing's form, each once, on every start.
TEST(FBXLoading, StartUpListsTheFourFactories) {
  std::vector<std::wstring> lines;
  for (const Listed& l : listed)
    lines.push_back(listingLine(l));
  expectListedOnceAtStartup(lines);
  expectListedOnceAtStartup(lines);
}

// Test that both version functions of the built file answer 3.
TEST(FBXLoading, VersionFunctionsAnswerThree) {
  vrdtest::expectVersionFunctionsAnswerThree(std::string(vrdtest::pluginFolder()) + "/com.ostrell.vrd.fbx.so");
}

// Test the descriptions the host sees: the decoder's extension and embedded-resources flag, the encoder's 36
// options.
TEST_F(FBXGenerateTest, HostDescriptions) {
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  const vrdx::VRDUtils::ObjectPtr<const vrd::DecoderInfo> decoder(
      vrd::createDecoderInfo(L"com.ostrell.vrd.codecs.FBXDecoder", &status));
  ASSERT_EQ(vrd::STATUS_OK, status);
  EXPECT_TRUE(decoder->canHandleEmbeddedResources());
  EXPECT_STREQ(L".fbx;", decoder->getExtensions());
  const vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> encoder(vrd::createEncoderInfo(FBX_ENCODER, &status));
  ASSERT_EQ(vrd::STATUS_OK, status);
  size_t count = 0;
  encoder->getDefaultOptionKeys(&count);
  EXPECT_EQ(36u, count);
  EXPECT_STREQ(L".fbx;", encoder->getExtensions());
}

// Test the FBX encoder's initial-shape check: it declares nothing, so a shape with an attribute map passes
// silently and one without a map is refused silently.
TEST_F(FBXGenerateTest, InitialShapeCheck) {
  const std::shared_ptr<vrdx::Encoder> encoder =
      vrdx::ExtensionManager::instance().createEncoder(FBX_ENCODER, validate(FBX_ENCODER, nullptr).get(), nullptr);
  ASSERT_TRUE(encoder);
  const auto shapes = makeShapes({rectangle(0, 0, 1, 1)});
  const vrd::InitialShape* withMap = shapes[0].get();
  vrdtest::EmptyInitialShape mapless;
  const vrd::InitialShape* withoutMap = &mapless;
  mLog.clear();
  {
    vrdx::GenerateContext context(&withMap, 1, nullptr, nullptr, nullptr);
    EXPECT_TRUE(encoder->validate(context, 0));
  }
  {
    vrdx::GenerateContext context(&withoutMap, 1, nullptr, nullptr, nullptr);
    EXPECT_FALSE(encoder->validate(context, 0));
  }
  EXPECT_TRUE(mLog.texts().empty());
}

// Test that a generate call with the FBX encoder and all its defaults (materials included) writes one file
// without errors, and that the same holds after a shut-down and a new start (fresh factories, nothing freed in
// use).
TEST_F(FBXGenerateTest, GenerateWithTheDefaults) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    if (round == 1) {
      mLogged.reset();
      mHandle->destroy();
      const std::wstring dir = util::toUTF16FromOSNarrow(vrdtest::pluginFolder());
      const wchar_t* paths[] = {dir.c_str()};
      vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
      mHandle = vrd::init(paths, 1, vrd::LOG_WARNING, &status);
      ASSERT_EQ(vrd::STATUS_OK, status);
      mLogged = std::make_unique<vrdtest::ScopedLogHandler>(mLog, vrd::LOG_WARNING);
    }
    mLog.clear();
    LoggingOutputCallbacks callbacks;
    EXPECT_EQ(vrd::STATUS_OK, generateFbx(callbacks));
    EXPECT_TRUE(callbacks.errors.empty());
    std::vector<std::wstring> fbxOpens;
    for (const std::wstring& call : callbacks.calls)
      if (call.rfind(L"open ", 0) == 0 && call.find(L".fbx") != std::wstring::npos)
        fbxOpens.push_back(call);
    EXPECT_EQ(1u, fbxOpens.size());
  }
}
