//===- tests/codecs/shapebuffer/EmbeddedResourcesTest.cpp - Textures inside shape buffers as resources ===//
//
// The resolve-map provider lists a buffer's textures as "shp" URIs and the
// stream adaptor reads them back; buffers come from the reference writer's
// field documents, as files and as memory. The factories are checked
// through the real plug-in's start-up listing.
//
//===----------------------------------------------------------------------===//
#include "CodecsPluginTest.h"
#include "MultiPatchFields.h"
#include "ShapeBufferFixtures.h"

#include "codecs/shapebuffer/ShapeBufferImportFactories.h"

#include "support/TestFiles.h"
#include "support/Thrown.h"

#include "vrd/ResolveMap.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"
#include "vrdx/VRDUtils.h"

#include "support/BuildTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <istream>
#include <map>

namespace {

using namespace sbtest;
using Entries = std::map<std::wstring, std::wstring>;

class ShapeBufferEmbeddedResourcesTest : public CodecsPluginTest {
protected:
  std::shared_ptr<vrdx::URI> writeBuffer(const std::string& name, const std::vector<uint8_t>& bytes) {
    vrdtest::writeFile(mFolder.path() / name, bytes);
    return vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow((mFolder.path() / name).string()));
  }

  static Entries entriesOf(const std::shared_ptr<vrdx::URI>& uri) {
    const shapebuffer::ShapeBufferResolveMapProvider provider;
    const vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap> map(provider.createResolveMap(uri));
    Entries entries;
    size_t count = 0;
    const wchar_t* const* keys = map->getKeys(&count);
    for (size_t i = 0; i < count; ++i)
      entries[keys[i]] = map->getString(keys[i]);
    return entries;
  }

  vrdtest::TempFolder mFolder{"vrd-shapebuffer-"};
};

std::string hexRun(size_t count, uint8_t seed) {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i)
    bytes[i] = static_cast<uint8_t>(seed + i * 7 + i / 251);
  return hexOf(bytes);
}

const std::string TRIANGLE = R"("points":[[0,0,0],[1,0,0],[1,1,0]],"parts":[0],"desc":[6])";

// Test one JPGA texture (5000 data bytes, alpha at 4100) in a file and in
// memory: key img0, scheme "shp", the buffer as nested URI, the path
// "/<data offset>/5000/<base>_0.jpga" and the queries in key order.
TEST_F(ShapeBufferEmbeddedResourcesTest, CompressedTextureWithAlpha) {
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  const std::string data = hexRun(4996, 3);
  const auto bytes = fieldRecord(TRIANGLE + R"(,"blocks":[[{"color":[1,2,3]},{"texture":{"bpp":4,"width":8,)"
                                            R"("height":8,"tc":3,"alphaOffset":4100,"data":")" +
                                 data + "\"}}]]");
  const std::vector<uint8_t> dataBytes = fromHex(data);
  const auto at = std::search(bytes.begin(), bytes.end(), dataBytes.begin(), dataBytes.end());
  ASSERT_NE(bytes.end(), at);
  const std::wstring offset = std::to_wstring(at - bytes.begin());

  const auto file = writeBuffer("house.shapebuffer", bytes);
  const Entries entries = entriesOf(file);
  ASSERT_EQ(1u, entries.size());
  ASSERT_EQ(1u, entries.count(L"img0"));
  const auto uri = vrdx::URI::create(entries.at(L"img0"));
  EXPECT_TRUE(uri->isComposite());
  EXPECT_EQ(L"shp", uri->getScheme());
  EXPECT_EQ(file->wstring(), uri->getNestedURI()->wstring());
  EXPECT_EQ(L"/" + offset + L"/5000/house_0.jpga", uri->getPath());
  EXPECT_EQ(L"alphaMaskOffset=4100&flipH=false", uri->getQuery());

  const auto memory = vrdx::URIUtils::createMemoryURI(bytes.data(), bytes.size(), L".shapebuffer");
  const auto inMemory = vrdx::URI::create(entriesOf(memory).at(L"img0"));
  EXPECT_EQ(L"/" + offset + L"/5000/img_0.jpga", inMemory->getPath());
  EXPECT_EQ(memory->wstring(), inMemory->getNestedURI()->wstring());
  EXPECT_TRUE(records(vrd::LOG_WARNING).empty());
}

// Test the kinds of textures, counted across blocks: raw pixels name their
// size and format, JPEG without alpha only flipH, an unknown compression
// nothing; a raw texture of 5 bytes per pixel leaves a warning and its
// number unused while the later textures are listed.
TEST_F(ShapeBufferEmbeddedResourcesTest, TextureKindsAndFailures) {
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  const std::string raw5 = R"({"texture":{"bpp":5,"width":1,"height":1,"tc":1,"data":"0102030405"}})";
  const std::string rgb = R"({"texture":{"bpp":3,"width":64,"height":32,"tc":2,"data":")" + hexRun(64 * 32 * 3, 1) +
                          "\"}}";
  const std::string jpeg = R"({"texture":{"bpp":3,"width":2,"height":2,"tc":4,"data":"ffd8ffd9"}})";
  const std::string other = R"({"texture":{"bpp":3,"width":2,"height":2,"tc":9,"data":""}})";
  const auto bytes = fieldRecord(TRIANGLE + R"(,"blocks":[[)" + raw5 + "],[" + rgb + R"(],[{"color":[1,1,1]}],[)" +
                                 jpeg + "," + other + "]]");
  const auto file = writeBuffer("x.multipatch", bytes);
  const Entries entries = entriesOf(file);
  ASSERT_EQ((std::vector<std::wstring>{L"img1", L"img2", L"img3"}), [&] {
    std::vector<std::wstring> keys;
    for (const auto& entry : entries)
      keys.push_back(entry.first);
    return keys;
  }());
  const auto raw = vrdx::URI::create(entries.at(L"img1"));
  EXPECT_EQ(L".raw", raw->getExtension());
  EXPECT_EQ(L"format=3&height=32&width=64", raw->getQuery());
  EXPECT_EQ(0u, raw->getPath().find(L"/"));
  EXPECT_NE(std::wstring::npos, raw->getPath().find(L"/6144/x_1.raw"));
  const auto jpg = vrdx::URI::create(entries.at(L"img2"));
  EXPECT_NE(std::wstring::npos, jpg->getPath().find(L"/4/x_2.jpg"));
  EXPECT_EQ(L"flipH=false", jpg->getQuery());
  const auto unknown = vrdx::URI::create(entries.at(L"img3"));
  EXPECT_EQ(L".raw", unknown->getExtension());
  EXPECT_FALSE(unknown->hasQuery());
  EXPECT_EQ((std::vector<std::wstring>{L"Unable to create resolve map entry img0 for shape buffer at " +
                                       file->wstring() + L": Unsupported number of bytes per pixel: 5"}),
            records(vrd::LOG_WARNING));
}

// Test buffers without entries: another shape type, no material, a
// material without texture; each an empty map without a message.
TEST_F(ShapeBufferEmbeddedResourcesTest, BuffersWithoutTexturesGiveEmptyMaps) {
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  const auto buffers = fieldRecords({
      R"("shapeType":19,"points":[[0,0,0],[1,0,0],[1,1,0]],"parts":[0],"desc":[0])",
      TRIANGLE,
      TRIANGLE + R"(,"blocks":[[{"color":[1,1,1]}]])",
  });
  for (size_t i = 0; i < buffers.size(); ++i)
    EXPECT_TRUE(entriesOf(writeBuffer("b" + std::to_string(i) + ".shapebuffer", buffers[i])).empty()) << i;
  EXPECT_TRUE(records(vrd::LOG_WARNING).empty());
}

// The status and the error lines of opening \p path inside \p nested.
struct Opened {
  int status = -1;
  std::string bytes;
  std::vector<std::wstring> errors;
};

// Test the adaptor's paths and ranges on a 6000-byte buffer: the stream
// holds exactly [offset, offset + size); malformed, negative and too large
// numbers are refused with 30, an offset beyond the buffer with the seek
// error (12), a range beyond it with the short read (11) before anything of
// its size is allocated.
TEST_F(ShapeBufferEmbeddedResourcesTest, AdaptorPathsAndRanges) {
  std::vector<uint8_t> buffer(6000);
  for (size_t i = 0; i < buffer.size(); ++i)
    buffer[i] = static_cast<uint8_t>(i * 13 + i / 256);
  const auto file = writeBuffer("house.shapebuffer", buffer);
  const auto open = [&](const std::wstring& path) {
    const auto uri = vrdx::URIUtils::createCompositeURI(file, L"shp", path, L"", L"");
    mLog.clear();
    Opened opened;
    opened.status = vrdtest::thrownStatus([&] {
      const shapebuffer::ShapeBufferAdaptor adaptor;
      std::istream* stream = adaptor.createStream(uri);
      opened.bytes.assign(std::istreambuf_iterator<char>(*stream), std::istreambuf_iterator<char>());
      adaptor.destroyStream(stream);
    });
    opened.errors = records(vrd::LOG_ERROR);
    return std::make_pair(opened, util::toUTF16FromUTF8(uri->string()));
  };
  const struct {
    const wchar_t* path;
    int status;
    const wchar_t* error; ///< before the URI or path; null: none
    const wchar_t* after; ///< after it
  } cases[] = {
      {L"/", 30, L"Resource path is too short: ", L""},
      {L"/300/5000", 30, L"Resource path does not follow offset/size/name syntax: ", L""},
      {L"/300//5000/x", 30, L"Resource path does not follow offset/size/name syntax: ", L""},
      {L"/a/5000/x", 30, L"Could not extract offset/size of embedded resource from ", L""},
      {L"/2147483648/5000/x", 30, L"Could not extract offset/size of embedded resource from ", L""},
      {L"/-1/5000/x", 30, L"Could not extract offset/size of embedded resource from ", L""},
      {L"/300/-5/x", 30, L"Could not extract offset/size of embedded resource from ", L""},
      {L"/7000/10/x", 12, L"Error while seeking to embedded resource data at URI ", L""},
      {L"/5900/200/x", 11, L"Error while reading from URI ", L". Read 100 bytes instead of 200 bytes."},
      {L"/1000/2000000000/x", 11, L"Error while reading from URI ", L". Read 5000 bytes instead of 2000000000 bytes."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(util::toUTF8FromUTF16(c.path));
    const auto [opened, uriText] = open(c.path);
    EXPECT_EQ(c.status, opened.status);
    const std::wstring subject = c.status == 30 ? std::wstring(c.path) : uriText;
    EXPECT_EQ((std::vector<std::wstring>{c.error + subject + c.after}), opened.errors);
  }
  for (const wchar_t* path : {L"/300/5000/", L"/300/5000/house_0.jpga", L"/%20300/+5000/x", L"/0/6000/all"}) {
    SCOPED_TRACE(util::toUTF8FromUTF16(path));
    const auto [opened, uriText] = open(path);
    ASSERT_EQ(-1, opened.status);
    const size_t offset = opened.bytes.size() == 6000 ? 0 : 300;
    EXPECT_EQ(std::string(buffer.begin() + offset, buffer.begin() + offset + opened.bytes.size()), opened.bytes);
    EXPECT_EQ(offset == 0 ? 6000u : 5000u, opened.bytes.size());
  }
  // The buffer itself missing: the nested stream's failure.
  const auto missing = vrdx::URIUtils::createCompositeURI(
      vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow((mFolder.path() / "gone.shapebuffer").string())), L"shp",
      L"/0/1/x", L"", L"");
  EXPECT_EQ(8, vrdtest::thrownStatus([&] { shapebuffer::ShapeBufferAdaptor().createStream(missing); }));
}

// Test the factories: the rows' texts, the URI tests (extensions in any
// case for the provider, composite "shp" URIs for the adaptor) and the
// decoder's embedded-resources flag.
TEST_F(ShapeBufferEmbeddedResourcesTest, Factories) {
  using shapebuffer::ShapeBufferAdaptorFactory;
  using shapebuffer::ShapeBufferDecoderFactory;
  using shapebuffer::ShapeBufferResolveMapProviderFactory;
  const std::unique_ptr<ShapeBufferResolveMapProviderFactory> provider(ShapeBufferResolveMapProviderFactory::instance());
  const std::unique_ptr<ShapeBufferAdaptorFactory> adaptor(ShapeBufferAdaptorFactory::instance());
  const std::unique_ptr<ShapeBufferDecoderFactory> decoder(ShapeBufferDecoderFactory::instance());
  EXPECT_EQ(L"com.ostrell.vrd.codecs.ShapeBufferResolveMapProvider", provider->getID());
  EXPECT_EQ(L"Shape Buffer ResolveMap Provider", provider->getName());
  EXPECT_EQ(L"com.ostrell.vrd.adaptors.ShapeBufferAdaptor", adaptor->getID());
  EXPECT_EQ(L"Shape Buffer Stream Adaptor", adaptor->getName());
  EXPECT_EQ(L"Ostrell Shape Buffer Decoder", decoder->getName());
  EXPECT_EQ(vrd::CT_GEOMETRY, decoder->getContentType());

  const struct {
    const wchar_t* uri;
    bool provider, adaptor, decoder;
  } cases[] = {
      {L"file:/a/house.shapebuffer", true, false, true},
      {L"file:/a/house.SHAPEBUFFER", true, false, true},
      {L"file:/a/house.multipatch", true, false, true},
      {L"file:/a/house.shp", false, false, false},
      {L"file:/a/house.shapebuffer.zip", false, false, false},
      {L"shp:file:/a/house.shapebuffer!/300/5000/house_0.jpga?flipH=false", false, true, false},
      {L"zip:file:/a/house.zip!/house.shapebuffer", true, false, true},
      {L"shp:/300/5000/x.jpg", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(util::toUTF8FromUTF16(c.uri));
    const auto uri = vrdx::URI::create(c.uri);
    EXPECT_EQ(c.provider, provider->canHandleURI(uri));
    EXPECT_EQ(c.adaptor, adaptor->canHandleURI(uri));
    EXPECT_EQ(c.decoder, decoder->canHandleURI(uri));
  }
  EXPECT_FALSE(provider->canHandleURI(nullptr));
  EXPECT_FALSE(adaptor->canHandleURI(nullptr));
  EXPECT_TRUE(records(vrd::LOG_WARNING).empty());
  EXPECT_TRUE(records(vrd::LOG_ERROR).empty());
}

// Test the start-up listing of the real plug-in: rows 17, 19 and 20 once
// each, ids padded to 45 characters.
TEST(ShapeBufferImportListing, StartUpListsTheRows) {
  vrdtest::RecordingLogHandler handler;
  ASSERT_EQ(vrd::STATUS_OK, vrd::addLogHandler(&handler));
  const std::wstring plugins = util::toUTF16FromOSNarrow(vrdtest::pluginFolder());
  const wchar_t* paths[] = {plugins.c_str()};
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  const vrd::Object* handle = vrd::init(paths, 1, vrd::LOG_DEBUG, &status);
  ASSERT_EQ(vrd::STATUS_OK, status);
  const std::wstring lines[] = {
      L"    com.ostrell.vrd.codecs.ShapeBufferDecoder     (1.0) Reads Ostrell shape buffer geometry (only extended "
      L"MultiPatch buffer).",
      L"    com.ostrell.vrd.codecs.ShapeBufferResolveMapProvider (1.0) Enumerates embedded textures in MultiPatch "
      L"Shape Buffers.",
      L"    com.ostrell.vrd.adaptors.ShapeBufferAdaptor   (1.0) Resolves URIs within Shape Buffers.",
  };
  const std::vector<std::wstring> texts = handler.texts();
  for (const std::wstring& line : lines)
    EXPECT_EQ(1, std::count(texts.begin(), texts.end(), line)) << util::toUTF8FromUTF16(line);
  handle->destroy();
  EXPECT_EQ(vrd::STATUS_OK, vrd::removeLogHandler(&handler));
}

} // namespace
