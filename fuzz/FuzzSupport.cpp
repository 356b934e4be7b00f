//===- fuzz/FuzzSupport.cpp - Scratch files and input splitting -----------===//
#include "FuzzTarget.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace vrdfuzz {

ScratchFile::ScratchFile(const std::string& extension) {
  std::string pattern = (std::filesystem::temp_directory_path() / "vrd-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot create a temporary folder");
  mFolder = pattern;
  mPath = mFolder / ("input" + extension);
}

ScratchFile::~ScratchFile() {
  std::error_code ignored;
  std::filesystem::remove_all(mFolder, ignored);
}

void ScratchFile::write(std::string_view bytes) const {
  std::ofstream out(mPath, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out)
    throw std::runtime_error("cannot write " + mPath.string());
}

std::wstring widenBytes(std::string_view bytes) {
  std::wstring wide;
  wide.reserve(bytes.size());
  for (char c : bytes)
    wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return wide;
}

std::wstring bytesAsWideCharacters(std::string_view bytes) {
  std::wstring wide;
  wide.reserve(bytes.size() / 4);
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    uint32_t value = 0;
    for (size_t b = 0; b < 4; ++b)
      value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + b])) << (8 * b);
    wide.push_back(static_cast<wchar_t>(value));
  }
  return wide;
}

std::vector<std::string_view> splitInput(std::string_view bytes, std::string_view separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const size_t at = bytes.find(separator);
    if (at == std::string_view::npos) {
      parts.push_back(bytes);
      return parts;
    }
    parts.push_back(bytes.substr(0, at));
    bytes.remove_prefix(at + separator.size());
  }
}

} // namespace vrdfuzz
