//===- tests/codecs/jpeg/JPGAEncoderTest.cpp - JPGA blobs split as a reader would ===//
//
// The plug-in's JPGA encoder: python's zlib inflates the alpha part of each
// blob, split at the count in its last four bytes; the JPEG part must be
// exactly what the plug-in's JPEG encoder writes for the same texture.
//
//===----------------------------------------------------------------------===//
#include "codecs/jpeg/JPEGEncoderTesting.h"

#include "support/PythonOracle.h"
#include "support/Thrown.h"

#include "vrd/AttributeMapBuilder.h"

namespace {

using jpegtest::Bytes;
using jpegtest::JPG_ENCODER;
using jpegtest::JPGA_ENCODER;
using vrdx::Texture;

class JPGAEncoder : public jpegtest::JPEGEncoderTest {};

/// Output callbacks whose write number \p failing (from 1) is refused.
class FailingWriteCallbacks : public vrdtest::KeepingOutputCallbacks {
public:
  explicit FailingWriteCallbacks(int failing) : mFailing(failing) {}
  vrd::Status write(uint64_t handle, const uint8_t* data, size_t size) override {
    vrdtest::KeepingOutputCallbacks::write(handle, data, size);
    return ++mWrites == mFailing ? vrd::STATUS_FILE_WRITE_FAILED : vrd::STATUS_OK;
  }
  using KeepingOutputCallbacks::write;

private:
  int mFailing;
  int mWrites = 0;
};

// Test the blob of RGBA8 textures in both row orders: JPEG part, alpha
// part and count, split and inflated by python.
TEST_F(JPGAEncoder, BlobSplitsIntoTheJPEGAndTheAlphaPlane) {
  VRD_REQUIRE_PYTHON();
  struct Case {
    const char* what;
    uint32_t width, height;
    bool flip;
    const char* plane; ///< hex of the inflated alpha plane
  };
  const Case cases[] = {{"2 x 1", 2, 1, false, "0a14"},
                        {"1 x 2 flipped", 1, 2, true, "140a"},
                        {"1 x 2", 1, 2, false, "0a14"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto texture = jpegtest::makeTexture(Texture::RGBA8, c.width, c.height, {200, 100, 50, 10, 40, 80, 120, 20});
    const auto options = [&](vrd::AttributeMapBuilder& b) { b.setBool(L"textureFlipH", c.flip); };
    vrdtest::KeepingOutputCallbacks out;
    encode(JPGA_ENCODER, options, {texture}, &out);
    ASSERT_FALSE(out.calls.empty());
    EXPECT_EQ(L"open com.ostrell.vrd.codecs.JPGAEncoder 3 texture.jpg 0", out.calls.front());
    EXPECT_EQ(L"close 7", out.calls.back());
    Bytes blob;
    for (const Bytes& part : out.blobs)
      blob.insert(blob.end(), part.begin(), part.end());
    const std::string split = vrdtest::runPython("import sys, zlib\n"
                                                 "b = sys.stdin.buffer.read()\n"
                                                 "n = int.from_bytes(b[-4:], 'little')\n"
                                                 "print(n, zlib.decompress(b[n:-4]).hex())\n",
                                                 jpegtest::text(blob));
    const Bytes jpeg = encodeToBytes(JPG_ENCODER, texture, options);
    EXPECT_EQ(std::to_string(jpeg.size()) + " " + c.plane + "\n", split);
    ASSERT_GE(blob.size(), jpeg.size());
    EXPECT_EQ(jpeg, Bytes(blob.begin(), blob.begin() + static_cast<long>(jpeg.size())));
  }
}

// Test a texture without alpha: the JPEG encoder's own plain output, under
// its id, with no alpha part and no count.
TEST_F(JPGAEncoder, OtherFormatsGetAPlainJPEG) {
  const auto texture = jpegtest::makeTexture(Texture::RGB8, 2, 1, {1, 2, 3, 4, 5, 6});
  vrdtest::KeepingOutputCallbacks out;
  encode(JPGA_ENCODER, nullptr, {texture}, &out);
  ASSERT_EQ(1u, out.blobs.size());
  EXPECT_EQ(encodeToBytes(JPG_ENCODER, texture), out.blobs[0]);
  const std::vector<std::wstring> calls = {L"open com.ostrell.vrd.codecs.JPGEncoder 3 texture.jpg 0",
                                           L"write 7 bytes " + std::to_wstring(out.blobs[0].size()), L"close 7"};
  EXPECT_EQ(calls, out.calls);
}

// Test what ends or skips a blob: a kept existing target (nothing encoded
// or written), a refused write of any of the three parts (its status, an
// error line, the output closed), entries that are no texture.
TEST_F(JPGAEncoder, RefusalsAndFailures) {
  const auto texture = jpegtest::makeTexture(Texture::RGBA8, 2, 1, {200, 100, 50, 10, 40, 80, 120, 20});
  vrdtest::KeepingOutputCallbacks existing;
  existing.openStatus = vrd::STATUS_FILE_ALREADY_EXISTS;
  encode(JPGA_ENCODER, vrdtest::skipExistingFiles(true), {texture}, &existing);
  const std::vector<std::wstring> openOnly = {L"open com.ostrell.vrd.codecs.JPGAEncoder 3 texture.jpg 1"};
  EXPECT_EQ(openOnly, existing.calls);

  for (int failing = 1; failing <= 3; ++failing) {
    SCOPED_TRACE("write " + std::to_string(failing) + " refused");
    FailingWriteCallbacks refusing(failing);
    mLog.clear();
    EXPECT_EQ(vrd::STATUS_FILE_WRITE_FAILED,
              vrdtest::thrownStatus([&] { encode(JPGA_ENCODER, nullptr, {texture}, &refusing); }));
    EXPECT_EQ(static_cast<size_t>(failing), refusing.blobs.size());
    EXPECT_EQ(L"close 7", refusing.calls.back());
    EXPECT_TRUE(vrdtest::anyTextContains(mLog, L"Could not write texture file at texture.jpg"));
  }

  vrdtest::KeepingOutputCallbacks out;
  EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE, vrdtest::thrownStatus([&] { encode(JPGA_ENCODER, nullptr, {nullptr}, &out); }));
  EXPECT_TRUE(out.calls.empty());
}

} // namespace
