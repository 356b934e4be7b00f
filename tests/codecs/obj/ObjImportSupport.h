//===- tests/codecs/obj/ObjImportSupport.h - Packages of OBJ assets -------===//
//
// A temporary folder whose files are the entries of a resolve map, as a
// rule package's assets are; the OBJ and MTL decoders run on them with the
// real codecs plug-in loaded, so the data backend finds libraries and
// textures as it does in a generate call.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CODECS_OBJ_OBJIMPORTSUPPORT_H
#define VRD_TESTS_CODECS_OBJ_OBJIMPORTSUPPORT_H

#include "codecs/obj/MTLDecoder.h"
#include "codecs/obj/OBJDecoder.h"

#include "codecs/obj/ObjTestSupport.h"
#include "support/TestFiles.h"

#include "util/StringConversion.h"
#include "vrd/ResolveMap.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrdx/Geometry.h"
#include "vrdx/Material.h"
#include "vrdx/Mesh.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/URIUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace objtest {

/// A width x height 24-bit BMP of one colour.
inline std::string makeBMP(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b) {
  const uint32_t row = (width * 3 + 3) / 4 * 4;
  const uint32_t size = 54 + row * height;
  std::string bmp;
  auto put = [&bmp](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
      bmp += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  bmp += "BM";
  put(size, 4);
  put(0, 4);
  put(54, 4);
  put(40, 4);
  put(width, 4);
  put(height, 4);
  put(1, 2);
  put(24, 2);
  put(0, 4);
  put(row * height, 4);
  put(2835, 4);
  put(2835, 4);
  put(0, 4);
  put(0, 4);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x)
      bmp += {static_cast<char>(b), static_cast<char>(g), static_cast<char>(r)};
    bmp.append(row - width * 3, '\0');
  }
  return bmp;
}

/// A width x height 8-bit RGB PNG of one colour (zlib stored blocks).
inline std::string makePNG(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b) {
  auto crc32 = [](const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
      crc ^= byte;
      for (int k = 0; k < 8; ++k)
        crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
  };
  auto big = [](uint32_t value) {
    return std::string{char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
  };
  auto chunk = [&](const std::string& type, const std::string& data) {
    return big(uint32_t(data.size())) + type + data + big(crc32(type + data));
  };
  std::string raw;
  for (uint32_t y = 0; y < height; ++y) {
    raw += '\0'; // no filter
    for (uint32_t x = 0; x < width; ++x)
      raw += {char(r), char(g), char(b)};
  }
  uint32_t a = 1, c = 0;
  for (unsigned char byte : raw) {
    a = (a + byte) % 65521;
    c = (c + a) % 65521;
  }
  const auto size = uint16_t(raw.size());
  std::string zlib = {
      '\x78', '\x01', '\x01', char(size & 0xFF), char(size >> 8), char(~size & 0xFF), char((~size >> 8) & 0xFF)};
  zlib += raw + big((c << 16) | a);
  const std::string header = big(width) + big(height) + std::string{8, 2, 0, 0, 0};
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", zlib) + chunk("IEND", "");
}

/// The outcome of one decode: contents, warnings, or the failure.
struct ImportResult {
  std::vector<std::shared_ptr<vrdx::Content>> contents;
  std::wstring warnings;
  std::string error;
  std::error_code code;
  bool failed = false;

  std::shared_ptr<vrdx::Geometry> geometry() const {
    return contents.empty() ? nullptr : std::dynamic_pointer_cast<vrdx::Geometry>(contents.front());
  }
  std::shared_ptr<vrdx::Material> material(size_t i) const {
    return std::dynamic_pointer_cast<vrdx::Material>(contents.at(i));
  }
};

/// Runs \p decoder on \p text as the asset \p key of \p map (may be null).
inline ImportResult runDecoder(vrdx::Decoder&& decoder, const std::string& text, const std::wstring& key,
                               const vrdx::ResolveMap* map) {
  ImportResult result;
  std::istringstream stream(text);
  try {
    decoder.decode(result.contents, stream, nullptr, key, map, result.warnings);
  } catch (const std::system_error& error) {
    result.failed = true;
    result.error = error.what();
    result.code = error.code();
  } catch (const std::exception& error) {
    result.failed = true;
    result.error = error.what();
  }
  return result;
}

/// The runtime with the plug-ins, and a package folder whose files are
/// mapped by key.
class ObjImportTest : public ObjRuntimeTest {
protected:
  /// Writes \p bytes as the file of \p key and maps the key to its URI.
  void addFile(const std::wstring& key, const std::string& bytes) {
    const std::filesystem::path path = mFolder.path() / "package" / util::toUTF8FromUTF16(key);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    mFiles[key] = vrdx::URIUtils::createFileURI(vrdx::URIUtils::percentEncode(util::toUTF16FromOSNarrow(path.string())))
                      ->wstring();
  }

  /// The resolve map over every added file (rebuilt on each call).
  const vrdx::ResolveMap* map() {
    vrdx::VRDUtils::ObjectPtr<vrd::ResolveMapBuilder> builder(vrd::ResolveMapBuilder::create());
    for (const auto& [key, uri] : mFiles)
      EXPECT_EQ(vrd::STATUS_OK, builder->addEntry(key.c_str(), uri.c_str(), true));
    mMap = vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap>(builder->createResolveMap());
    return dynamic_cast<const vrdx::ResolveMap*>(mMap.get());
  }

  /// Decodes \p text as the package's file \p key (added to it first).
  ImportResult decodeOBJ(const std::string& text, const std::wstring& key = L"models/house.obj") {
    addFile(key, text);
    return runDecoder(obj::OBJDecoder(), text, key, map());
  }
  ImportResult decodeMTL(const std::string& text, const std::wstring& key = L"models/lib.mtl") {
    addFile(key, text);
    return runDecoder(obj::MTLDecoder(), text, key, map());
  }

  vrdtest::TempFolder mFolder{"vrd-obj-import-"};
  std::map<std::wstring, std::wstring> mFiles;
  vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap> mMap;
};

/// The names of a mesh's materials, in order.
inline std::vector<std::wstring> materialNames(const vrdx::Mesh& mesh) {
  std::vector<std::wstring> names;
  for (const auto& material : mesh.getMaterials())
    names.push_back(material->getString(L"name"));
  return names;
}

} // namespace objtest

#endif // VRD_TESTS_CODECS_OBJ_OBJIMPORTSUPPORT_H
