//===- tests/core/extensions/BuiltinFactoriesTest.cpp - The core's own factories ===//
//
// A real manager started without plug-ins holds only the core's factories.
//
//===----------------------------------------------------------------------===//
#include "core/logging/RecordingLogHandler.h"
#include "core/rules/SRBFixtures.h"

#include "core/adaptors/MemoryAdaptor.h"
#include "core/decoders/CSVDecoder.h"
#include "core/decoders/RawTextureDecoder.h"
#include "core/decoders/TextDecoder.h"
#include "core/extensions/ExtensionManagerImpl.h"
#include "core/rules/SRBDecoderImpl.h"
#include "core/rules/SRBImpl.h"
#include "vrd/DecoderInfo.h"
#include "vrdx/CTString.h"
#include "vrdx/Decoder.h"
#include "vrdx/StatusException.h"
#include "vrdx/StreamAdaptor.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using vrdtest::RecordingLogHandler;
using vrdtest::ScopedLogHandler;
using vrdx::ExtensionManagerImpl;

const std::wstring kCSV = L"com.ostrell.vrd.core.CSVDecoder";
const std::wstring kRaw = L"com.ostrell.vrd.core.RawTextureDecoder";
const std::wstring kSRB = L"com.ostrell.vrd.core.SRBDecoder";
const std::wstring kText = L"com.ostrell.vrd.core.TextDecoder";

// A manager after its first init without plug-ins; also the current instance
// for the default resolve of stream adaptors.
class BuiltinFactories : public ::testing::Test {
protected:
  void SetUp() override {
    vrdx::ExtensionManager::setInstance(&mManager);
    mManager.init(nullptr, 0);
  }
  void TearDown() override { vrdx::ExtensionManager::setInstance(nullptr); }

  ExtensionManagerImpl mManager;
};

// The listing lines of init other than the encoders', which the line's
// description names.
std::vector<std::wstring> nonEncoderLines(const RecordingLogHandler& handler) {
  std::vector<std::wstring> lines;
  for (const std::wstring& text : handler.texts()) {
    if (text.find(L"Encoder ") == std::wstring::npos)
      lines.push_back(text);
  }
  return lines;
}

std::wstring listingLine(const std::wstring& id, const std::wstring& description) {
  return L"    " + id + std::wstring(45 - id.size(), L' ') + L" (1.0) " + description;
}

// Test that the four core decoders are listed in id order, and that init lists the decoders and the memory adaptor
// with merit 1.0 in id order, the same again after a second init.
TEST(BuiltinFactoriesListing, IdsAndListingLines) {
  RecordingLogHandler handler;
  const ScopedLogHandler scope(handler);
  ExtensionManagerImpl manager;
  manager.init(nullptr, 0);

  std::vector<std::wstring> ids;
  manager.listDecoderIds(ids);
  EXPECT_EQ((std::vector<std::wstring>{kCSV, kRaw, kSRB, kText}), ids);

  const std::vector<std::wstring> expected = {
      L"Available Extensions:",
      listingLine(kCSV, L"Decodes csv files (in ASCII, UTF-8, UTF-16) to a table"),
      listingLine(L"com.ostrell.vrd.core.MemoryAdaptor", L"Reads data in memory into a stream for decoding."),
      listingLine(kRaw, L"Reads raw (uncompressed) images into textures."),
      listingLine(kSRB, L"SRB Byte Stream Reader"),
      listingLine(kText, L"Decodes text (ASCII, UTF-8, UTF-16) to a UTF-16 string."),
  };
  EXPECT_EQ(expected, nonEncoderLines(handler));

  // Registering again would replace (and leak) the first factories.
  const std::vector<std::wstring> first = handler.texts();
  handler.clear();
  manager.init(nullptr, 0);
  EXPECT_EQ(first, handler.texts());
}

// Test that each decoder description holds its row's type, names and extensions, merit 1000 and no embedded
// resources, and that none of their extensions counts as one with embedded resources.
TEST_F(BuiltinFactories, DecoderDescriptions) {
  struct Row {
    std::wstring id;
    vrd::ContentType type;
    std::wstring name;
    std::wstring description;
    std::wstring extensions;
  };
  const Row rows[] = {
      {kRaw, vrd::CT_TEXTURE, L"Raw Image Decoder", L"Reads raw (uncompressed) images into textures.", L".raw;"},
      {kText, vrd::CT_STRING, L"Text decoder", L"Decodes text (ASCII, UTF-8, UTF-16) to a UTF-16 string.", L".txt;"},
      {kCSV, vrd::CT_TABLE, L"CSV decoder", L"Decodes csv files (in ASCII, UTF-8, UTF-16) to a table",
       L".csv;.srlmat;"},
      {kSRB, vrd::CT_SRB, L"SRB Decoder", L"SRB Byte Stream Reader", L".srb;.class;"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.id.begin(), row.id.end()));
    const vrdx::VRDUtils::ObjectPtr<vrd::DecoderInfo> info(mManager.createDecoderInfo(row.id));
    EXPECT_EQ(row.id, info->getID());
    EXPECT_EQ(row.type, info->getType());
    EXPECT_EQ(row.name, info->getName());
    EXPECT_EQ(row.description, info->getDescription());
    EXPECT_EQ(row.extensions, info->getExtensions());
    EXPECT_EQ(1000.0, info->getMerit());
    EXPECT_FALSE(info->canHandleEmbeddedResources());
    size_t icons = 7;
    EXPECT_EQ(nullptr, info->getIcons(&icons));
    EXPECT_EQ(0u, icons);
  }
  for (const wchar_t* extension : {L".raw", L".txt", L".csv", L".srlmat", L".srb", L".class"})
    EXPECT_FALSE(mManager.isEmbeddedResourceExtension(extension)) << extension;
}

// Test that decoders are chosen by content type and the URI's extension (any case, or none), and that a type
// without a fitting decoder fails with the manager's text.
TEST_F(BuiltinFactories, DecoderChoice) {
  struct Case {
    vrd::ContentType type;
    const wchar_t* uri;
    const std::type_info* decoder; // null: no decoder fits
  };
  const Case cases[] = {
      {vrd::CT_SRB, L"file:/rules/x.SRB", &typeid(SRBDecoderImpl)},
      {vrd::CT_SRB, L"file:/rules/x.class", &typeid(SRBDecoderImpl)},
      {vrd::CT_TABLE, L"file:/data/x.srlmat", &typeid(vrdx::CSVDecoder)},
      {vrd::CT_TABLE, L"file:/data/x.Csv", &typeid(vrdx::CSVDecoder)},
      {vrd::CT_STRING, L"file:/data/readme", &typeid(vrdx::TextDecoder)},
      {vrd::CT_STRING, L"file:/data/x.txt", &typeid(vrdx::TextDecoder)},
      {vrd::CT_TEXTURE, L"file:/maps/x.raw", &typeid(vrdx::RawTextureDecoder)},
      {vrd::CT_STRING, L"file:/data/x.csv", nullptr},
      {vrd::CT_GEOMETRY, L"file:/data/x.obj", nullptr},
  };
  for (const Case& c : cases) {
    const std::shared_ptr<vrdx::URI> uri = vrdx::URI::create(c.uri);
    SCOPED_TRACE(uri->string());
    if (c.decoder != nullptr) {
      const std::shared_ptr<vrdx::Decoder> decoder = mManager.createDecoder(c.type, uri);
      ASSERT_NE(nullptr, decoder);
      EXPECT_EQ(*c.decoder, typeid(*decoder));
      EXPECT_EQ(c.type, decoder->getContentType());
      continue;
    }
    try {
      mManager.createDecoder(c.type, uri);
      ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
      const std::string typeName = c.type == vrd::CT_STRING ? "string" : "geometry";
      EXPECT_EQ("could not find a decoder which matches content type '" + typeName + "' and can handle the uri '" +
                    uri->string() + "'",
                e.what());
    }
  }
}

// Test that the decoder chosen for a compiled rule file decodes a fixture into one rule-file content without error.
TEST_F(BuiltinFactories, SRBDecoderDecodesFixture) {
  const std::shared_ptr<vrdx::Decoder> decoder =
      mManager.createDecoder(vrd::CT_SRB, vrdx::URI::create(L"file:/rules/bin/Simple.srb"));
  std::vector<std::shared_ptr<vrdx::Content>> results;
  std::istringstream in(testsrb::fixtureBytes("Simple"));
  std::wstring warnings;
  decoder->decode(results, in, nullptr, L"bin/Simple.srb", nullptr, warnings);
  ASSERT_EQ(1u, results.size());
  const auto content = std::dynamic_pointer_cast<SRBImpl>(results[0]);
  ASSERT_NE(nullptr, content);
  EXPECT_EQ(L"", content->getModel()->mDecodeError);
}

// Test that a memory URI is opened by the memory adaptor and resolved through it into text, and that no core
// adaptor takes a file URI.
TEST_F(BuiltinFactories, MemoryURIResolvedThroughMemoryAdaptor) {
  const std::string bytes = "hello\r\nworld";
  const std::shared_ptr<vrdx::URI> uri =
      vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), L".txt");
  const std::shared_ptr<vrdx::StreamAdaptor> adaptor = mManager.createStreamAdaptor(uri);
  ASSERT_NE(nullptr, adaptor);
  EXPECT_EQ(typeid(vrdx::MemoryAdaptor), typeid(*adaptor));

  std::vector<std::shared_ptr<vrdx::Content>> results;
  std::wstring warnings;
  adaptor->resolve(results, nullptr, uri->wstring(), vrd::CT_STRING, nullptr, warnings);
  ASSERT_EQ(1u, results.size());
  const auto text = std::dynamic_pointer_cast<vrdx::CTString>(results[0]);
  ASSERT_NE(nullptr, text);
  EXPECT_EQ(L"hello\nworld", *text->getString());

  try {
    mManager.createStreamAdaptor(vrdx::URI::create(L"file:/data/a.txt"));
    ADD_FAILURE() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ("could not find a stream adaptor which can handle the scheme or uri: 'file:/data/a.txt'", e.what());
  }
}

// Test that the raw texture decoder refuses to decode until textures exist, leaving the results alone.
TEST_F(BuiltinFactories, RawTextureDecodeNotImplemented) {
  const std::shared_ptr<vrdx::Decoder> decoder = mManager.createDecoder(kRaw);
  std::vector<std::shared_ptr<vrdx::Content>> results;
  std::istringstream in(std::string(12, '\x7f'));
  std::wstring warnings;
  try {
    decoder->decode(results, in, nullptr, L"file:/maps/x.raw?width=2&height=2&format=2", nullptr, warnings);
    ADD_FAILURE() << "no exception";
  } catch (const vrdx::StatusException& e) {
    EXPECT_EQ(vrd::STATUS_UNSPECIFIED_ERROR, e.getStatus());
    EXPECT_STREQ("Unspecified error. not implemented: raw texture decoding", e.what());
  }
  EXPECT_TRUE(results.empty());
}

} // namespace
