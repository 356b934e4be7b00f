#include "codecs/gdal/GDALAssetFolder.h"

#include <boost/locale/encoding_utf.hpp>

#include <cpl_vsi.h>

#include <cctype>
#include <fstream>
#include <set>
#include <system_error>

namespace GDAL {

namespace {

// Only characters that no file system of the library reads as a separator,
// a drive, a driver prefix or an option.
std::string plainName(std::string name) {
  for (char& c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) != 0 && u < 0x80) && c != '.' && c != '_' && c != '-' && c != '+')
      c = '_';
  }
  return name;
}

std::string plainName(const std::wstring& text) {
  return plainName(boost::locale::conv::utf_to_utf<char>(text, boost::locale::conv::skip));
}

// A stem of dots alone would make names such as ".." of the folder's file.
std::string plainStem(const std::wstring& stem) {
  const std::string name = plainName(stem);
  return name.find_first_not_of('.') == std::string::npos ? std::string("texture") : name;
}

std::string changedCase(std::string text, bool upper) {
  for (char& c : text)
    c = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(c))
                                : std::tolower(static_cast<unsigned char>(c)));
  return text;
}

} // namespace

GDALAssetFolder::GDALAssetFolder(const std::wstring& stem, const std::wstring& suffix, const uint8_t* block,
                                 size_t length, bool sharedBlock)
    : mFolder(makeBlockMemName(block, sharedBlock)), mStem(plainStem(stem)) {
  // Made explicitly, the folder shows in listings of "/vsimem/" while it
  // lives, so a folder left behind is seen.
  VSIMkdir(mFolder.c_str(), 0755);
  const std::string name = mStem + plainName(suffix);
  mAsset = std::make_unique<GDALMemoryFile>(mFolder + "/" + name, block, length);
  mNames.push_back(name);
  mNamePointers = {mNames.back().c_str(), nullptr};
}

GDALAssetFolder::~GDALAssetFolder() {
  mSideFiles.clear();
  mAsset.reset();
  VSIRmdirRecursive(mFolder.c_str());
}

void GDALAssetFolder::add(SideFile file) {
  const std::string name = mStem + plainName(std::move(file.ending));
  mSideBytes.push_back(std::make_unique<std::vector<uint8_t>>(std::move(file.bytes)));
  const std::vector<uint8_t>& bytes = *mSideBytes.back();
  mSideFiles.push_back(std::make_unique<GDALMemoryFile>(mFolder + "/" + name, bytes.data(), bytes.size()));
  mNames.push_back(name);
  mNamePointers.clear();
  for (const std::string& each : mNames)
    mNamePointers.push_back(each.c_str());
  mNamePointers.push_back(nullptr);
}

std::vector<SideFile> readWorldFilesBeside(const std::filesystem::path& image) {
  const std::string extension = image.extension().string();
  if (extension.size() < 2)
    return {};
  const std::string bare = extension.substr(1);
  const std::string derived[] = {std::string{bare.front(), bare.back(), 'w'}, bare + "w", "wld"};
  std::set<std::string> tried;
  std::vector<SideFile> found;
  for (const std::string& candidate : derived) {
    for (bool upper : {false, true}) {
      const std::string ending = "." + changedCase(candidate, upper);
      if (!tried.insert(ending).second)
        continue;
      const std::filesystem::path path = image.parent_path() / (image.stem().string() + ending);
      std::error_code error;
      // A link could lead anywhere; the world file of the asset lies beside it.
      if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error)) || error)
        continue;
      const uintmax_t size = std::filesystem::file_size(path, error);
      if (error || size == 0 || size > MAX_WORLD_FILE_BYTES)
        continue;
      std::ifstream in(path, std::ios::binary);
      std::vector<uint8_t> bytes(static_cast<size_t>(size));
      if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        continue;
      found.push_back({ending, std::move(bytes)});
    }
  }
  return found;
}

} // namespace GDAL
