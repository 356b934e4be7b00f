//===- codecs/gdal/GDALDecoderTable.h - Decoder rows from driver metadata ===//
//
// The image-library decoder factories a test expects, written out from the
// metadata of the drivers registered in the process: ids, names,
// descriptions and extensions.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CODECS_GDAL_GDALDECODERTABLE_H
#define VRD_TESTS_CODECS_GDAL_GDALDECODERTABLE_H

#include <cpl_string.h>
#include <gdal.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace vrdtest {

struct GDALDecoderRow {
  std::wstring name, description, extensions;
  bool operator==(const GDALDecoderRow& o) const {
    return name == o.name && description == o.description && extensions == o.extensions;
  }
};

inline std::wstring wide(const char* s) {
  return std::wstring(s, s + std::strlen(s));
}

/// The drivers that decode no texture because they read a second file: by a
/// path written in the first (VRT, KMLSUPEROVERLAY, ERS, HFA, PCIDSK, SDTS,
/// ADRG, SRP, RST) or for the pixels beside a header (EHdr, MFF, SNODAS).
inline const std::vector<std::string>& fileReadingDrivers() {
  static const std::vector<std::string> names = {
      "VRT", "KMLSUPEROVERLAY", "ERS", "HFA", "PCIDSK", "SDTS", "ADRG", "SRP", "RST", "EHdr", "MFF", "SNODAS"};
  return names;
}

/// The rows by id, walking from the last driver to the first, so the
/// earliest driver of an id wins.
inline std::map<std::wstring, GDALDecoderRow> expectedGDALDecoderTable() {
  std::map<std::wstring, GDALDecoderRow> table;
  for (int i = GDALGetDriverCount() - 1; i >= 0; --i) {
    GDALDriverH d = GDALGetDriver(i);
    const char* ext = GDALGetMetadataItem(d, "DMD_EXTENSION", nullptr);
    const char* longName = GDALGetMetadataItem(d, "DMD_LONGNAME", nullptr);
    const std::string shortName = GDALGetDriverShortName(d);
    if (!CSLFetchBoolean(GDALGetMetadata(d, nullptr), "DCAP_VIRTUALIO", FALSE) || !ext || !*ext || !longName ||
        !*longName || std::string(longName) == "JPEG JFIF" ||
        std::find(fileReadingDrivers().begin(), fileReadingDrivers().end(), shortName) != fileReadingDrivers().end())
      continue;
    std::vector<std::wstring> pieces(1, L".");
    for (const char* p = ext; *p; ++p)
      if (std::strchr(";/,:", *p))
        pieces.emplace_back(L".");
      else
        pieces.back() += wchar_t(*p);
    const size_t n = pieces.size();
    for (size_t k = 0; k < n; ++k)
      if (pieces[k] == L".tif")
        pieces.emplace_back(L".tiff");
    std::wstring joined;
    for (const std::wstring& piece : pieces)
      joined += piece + L";";
    std::wstring id = L"com.ostrell.vrd.codecs";
    for (wchar_t c : pieces[0])
      id += static_cast<wchar_t>(std::toupper(c));
    id += L"Decoder";
    table[id] = {wide(longName) + L" Image Decoder", L"Reads " + wide(longName) + L" images into textures", joined};
  }
  return table;
}

} // namespace vrdtest

#endif // VRD_TESTS_CODECS_GDAL_GDALDECODERTABLE_H
