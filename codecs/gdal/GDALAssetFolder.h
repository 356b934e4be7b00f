//===- codecs/gdal/GDALAssetFolder.h - All a texture decode may read ------===//
//
// The image library opens a texture inside a "/vsimem/" folder of the
// decode's own, which holds the asset's bytes and, for an asset read from a
// file, the world files beside that file: no path of the host reaches the
// library. Drivers probe side files by names derived from the asset's
// (".aux.xml", ".ovr", ".msk", ".prj", ...) and find none of them there, and
// memory paths do not resolve "..", so a relative name written in a document
// cannot climb out of the folder either. Drivers that follow names written
// in a document are left out as well (GDALDrivers.cpp).
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_GDAL_GDALASSETFOLDER_H
#define VRD_CODECS_GDAL_GDALASSETFOLDER_H

#include "codecs/gdal/GDALMemory.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace GDAL {

/// A file for the folder: the name's ending after the asset's stem and the
/// bytes.
struct SideFile {
  std::string ending;
  std::vector<uint8_t> bytes;
};

/// The folder makeBlockMemName(block, sharedBlock) + "/" holding the block as
/// \p stem + \p suffix. \p stem and \p suffix keep letters, digits, ".",
/// "_", "-" and "+"; any other character becomes "_", and a stem that is
/// empty or dots alone becomes "texture". The block stays alive and unchanged while the folder
/// exists; the destructor removes the folder with every file in it, those
/// the library wrote included.
class GDALAssetFolder {
public:
  GDALAssetFolder(const std::wstring& stem, const std::wstring& suffix, const uint8_t* block, size_t length,
                  bool sharedBlock);
  ~GDALAssetFolder();
  GDALAssetFolder(const GDALAssetFolder&) = delete;
  GDALAssetFolder& operator=(const GDALAssetFolder&) = delete;

  /// Puts \p file beside the asset as its stem + the file's ending.
  void add(SideFile file);

  const std::string& assetPath() const { return mAsset->name(); }
  /// The names of the folder's files, null-terminated: the library's sibling
  /// list, so that it needs no listing of the folder.
  const char* const* names() const { return mNamePointers.data(); }

private:
  std::string mFolder;
  std::string mStem;
  std::unique_ptr<GDALMemoryFile> mAsset;
  std::vector<std::unique_ptr<std::vector<uint8_t>>> mSideBytes;
  std::vector<std::unique_ptr<GDALMemoryFile>> mSideFiles;
  std::vector<std::string> mNames;
  std::vector<const char*> mNamePointers;
};

/// The largest world file read; one holds six numbers.
constexpr uintmax_t MAX_WORLD_FILE_BYTES = 4096;

/// The world files beside \p image that the library looks for: for the
/// extension ".png", "<stem>.pgw", "<stem>.pngw" and "<stem>.wld", each in
/// lower and in upper case, read when it is a regular file (no link) of at
/// most MAX_WORLD_FILE_BYTES and not empty. Endings keep the case found. None for an image
/// without extension; files that cannot be read are left out.
std::vector<SideFile> readWorldFilesBeside(const std::filesystem::path& image);

} // namespace GDAL

#endif // VRD_CODECS_GDAL_GDALASSETFOLDER_H
