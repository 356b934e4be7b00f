// A host that uses the image library itself: it registered a driver and
// installed its own message handler before starting the core with the codecs
// plug-in. Runs in a process of its own (the library's state is global).
#include "core/logging/RecordingLogHandler.h"

#include "util/StringConversion.h"
#include "vrd/DecoderInfo.h"
#include "vrd/Init.h"
#include "vrd/Object.h"
#include "vrdx/DataBackend.h"
#include "vrdx/Texture.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"

#include "support/BuildTree.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_vsi.h>
#include <gdal.h>
#include <gdal_frmts.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The handler is a plain function without a state argument, so the list lives in a function static
// that handler and test both reach.
std::vector<std::string>& hostMessages() {
  static std::vector<std::string> messages;
  return messages;
}

void CPL_STDCALL hostHandler(CPLErr, CPLErrorNum, const char* message) {
  hostMessages().emplace_back(message);
}

// Each id ends with a semicolon: "a;b;" gives a and b, and text after the last semicolon would be
// dropped. The buffer holds 65536 wide characters, and size passes that capacity in.
std::vector<std::wstring> decoderIds() {
  std::vector<wchar_t> buffer(1 << 16);
  size_t size = buffer.size();
  vrd::listDecoderIds(buffer.data(), &size);
  std::vector<std::wstring> ids;
  std::wstring text(buffer.data());
  size_t start = 0;
  for (size_t end; (end = text.find(L';', start)) != std::wstring::npos; start = end + 1)
    ids.push_back(text.substr(start, end - start));
  return ids;
}

// A 3 × 2 grey GeoTIFF written by the library into memory.
std::vector<uint8_t> smallTiff() {
  const char* name = "/vsimem/host.tif";
  GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), name, 3, 2, 1, GDT_Byte, nullptr);
  uint8_t pixels[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(GDALDatasetRasterIO(ds, GF_Write, 0, 0, 3, 2, pixels, 3, 2, GDT_Byte, 1, nullptr, 0, 0, 0), CE_None);
  // Closing the dataset writes out what is still pending, so it must come before the buffer is
  // fetched.
  GDALClose(ds);
  vsi_l_offset length = 0;
  // TRUE removes the file and hands its buffer to the caller, which is why the bytes are copied
  // and then released with CPLFree.
  GByte* bytes = VSIGetMemFileBuffer(name, &length, TRUE);
  std::vector<uint8_t> copy(bytes, bytes + length);
  CPLFree(bytes);
  return copy;
}

// The driver and the handler are set up before the first init, so the core meets a library already
// in use. Both must be as they were after each destroy.
TEST(GDALHost, TheHostsDriversAndHandlerSurviveTheCore) {
  GDALRegister_GTiff();
  CPLSetErrorHandler(&hostHandler);
  const std::vector<uint8_t> tiff = smallTiff();
  const std::wstring folder = util::toUTF16FromOSNarrow(vrdtest::pluginFolder());
  const wchar_t* paths[] = {folder.c_str()};
  // The second round shows that starting again after a shutdown finds the same state.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    const vrd::Object* core = vrd::init(paths, 1, vrd::LOG_WARNING, &status);
    ASSERT_NE(core, nullptr);
    ASSERT_EQ(status, vrd::STATUS_OK);
    std::vector<std::wstring> imageDecoders;
    for (const std::wstring& id : decoderIds())
      if (id == L"com.ostrell.vrd.codecs.TIFDecoder" || id == L"com.ostrell.vrd.codecs.PNGDecoder" ||
          id == L"com.ostrell.vrd.codecs.GIFDecoder")
        imageDecoders.push_back(id);
    // With GTiff as the sole registered driver, the PNG and GIF decoders must not be offered; the
    // core may not add drivers of its own.
    EXPECT_EQ(imageDecoders, std::vector<std::wstring>{L"com.ostrell.vrd.codecs.TIFDecoder"});
    EXPECT_EQ(GDALGetDriverCount(), 1);

    std::wstring warnings;
    const auto uri = vrdx::URIUtils::createMemoryURI(tiff.data(), tiff.size(), L".tif");
    const auto texture = vrdx::DataBackend::resolveTexture(nullptr, uri->wstring(), nullptr, &warnings);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getWidth(), 3u);
    // The rows are 1 2 3 and 4 5 6, so the buffer starts with 4.
    EXPECT_EQ(texture->getBuffer()[0], 4); // bottom row first
    core->destroy();

    EXPECT_EQ(GDALGetDriverCount(), 1);
    EXPECT_NE(GDALGetDriverByName("GTiff"), nullptr);
    // Messages from earlier steps are dropped so that exactly the one sent next is expected.
    hostMessages().clear();
    CPLError(CE_Warning, CPLE_AppDefined, "to the host");
    CPLErrorReset();
    EXPECT_EQ(hostMessages(), std::vector<std::string>{"to the host"});
  }
}

} // namespace
