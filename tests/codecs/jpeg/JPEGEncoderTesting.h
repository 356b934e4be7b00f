//===- tests/codecs/jpeg/JPEGEncoderTesting.h - The JPEG encoders in the real plug-in ===//
//
// What the JPEG and JPGA encoder tests share: textures built from the
// bytes a test lists, encoders made by the extension manager of the core
// started over the built plug-ins, and a base64 reader for data URIs.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CODECS_JPEG_JPEGENCODERTESTING_H
#define VRD_TESTS_CODECS_JPEG_JPEGENCODERTESTING_H

#include "codecs/common/PluginEncoderTesting.h"
#include "codecs/jpeg/JPEGTools.h"

#include "vrdx/Content.h"
#include "vrdx/Encoder.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/Texture.h"
#include "vrdx/TextureBuilder.h"
#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace jpegtest {

const wchar_t* const JPG_ENCODER = L"com.ostrell.vrd.codecs.JPGEncoder";
const wchar_t* const JPGA_ENCODER = L"com.ostrell.vrd.codecs.JPGAEncoder";

using Contents = std::vector<std::shared_ptr<vrdx::Content>>;

/// A texture of \p format over a copy of \p pixels under \p uri (a URI no
/// adaptor resolves by default), with a no-data value when given.
inline std::shared_ptr<vrdx::Texture> makeTexture(vrdx::Texture::PixelFormat format, uint32_t width, uint32_t height,
                                                  const Bytes& pixels, std::optional<double> noData = std::nullopt,
                                                  const std::wstring& uri = L"memory://jpegtest/texture.png") {
  vrdx::TextureBuilder builder;
  if (noData)
    builder.setFloatArray(vrdx::Texture::METADATA_KEY_NODATAVALUE, {*noData});
  auto* buffer = new uint8_t[pixels.size()];
  std::copy(pixels.begin(), pixels.end(), buffer);
  return builder.createTextureAndReset(vrdx::URI::create(uri), width, height, format, buffer);
}

template <typename T> Bytes bytesOf(const std::vector<T>& values) {
  Bytes bytes(values.size() * sizeof(T));
  std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

/// The rows of \p pixels (\p rowBytes each) bottom first.
inline Bytes reversedRows(const Bytes& pixels, size_t rowBytes) {
  Bytes out;
  for (size_t row = pixels.size() / rowBytes; row-- > 0;)
    out.insert(out.end(), pixels.begin() + static_cast<long>(row * rowBytes),
               pixels.begin() + static_cast<long>((row + 1) * rowBytes));
  return out;
}

/// The bytes of standard base64 text.
inline Bytes fromBase64(const std::string& text) {
  static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  Bytes out;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    const size_t value = alphabet.find(c);
    if (value == std::string::npos)
      break; // padding ends the text
    bits = bits << 6 | static_cast<uint32_t>(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<uint8_t>(bits >> count));
    }
  }
  return out;
}

/// The core over the built plug-ins; encoders are made by its extension
/// manager with validated options.
class JPEGEncoderTest : public vrdtest::PluginRuntimeTest {
public:
  /// Runs a fresh \p encoder on \p contents into \p callbacks.
  static void encode(const wchar_t* encoder, const vrdtest::OptionFill& options, const Contents& contents,
                     vrd::Callbacks* callbacks) {
    const vrdtest::OptionMap validated = validatedOptions(encoder, options);
    const std::shared_ptr<vrdx::Encoder> made =
        vrdx::ExtensionManager::instance().createEncoder(encoder, validated.get(), callbacks);
    ASSERT_NE(nullptr, made);
    made->encode(contents);
  }

  /// The one blob \p encoder writes for \p texture.
  static Bytes encodeToBytes(const wchar_t* encoder, const std::shared_ptr<vrdx::Texture>& texture,
                             const vrdtest::OptionFill& options = nullptr) {
    vrdtest::KeepingOutputCallbacks out;
    encode(encoder, options, {texture}, &out);
    EXPECT_EQ(1u, out.blobs.size());
    return out.blobs.empty() ? Bytes() : out.blobs[0];
  }
};

} // namespace jpegtest

#endif // VRD_TESTS_CODECS_JPEG_JPEGENCODERTESTING_H
