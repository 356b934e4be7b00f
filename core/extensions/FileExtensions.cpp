//===- core/extensions/FileExtensions.cpp - vrdx::FileExtensions ----------===//
#include "vrdx/FileExtensions.h"

#include <algorithm>
#include <stdexcept>

namespace vrdx {

// Keeps a list of file extensions and a string joined from them. Both constructors that take
// extensions fill the list first and then rebuild the string through join(), so the two agree from
// the start.
FileExtensions::FileExtensions(const std::wstring& extension) {
  if (extension.empty() || extension[0] != L'.')
    throw std::invalid_argument("file extension must begin with a '.'");
  mExtensions.push_back(extension);
  join();
}

FileExtensions::FileExtensions(const std::vector<std::wstring>& extensions) : mExtensions(extensions) {
  join();
}

FileExtensions::FileExtensions(const FileExtensions& other) = default;

FileExtensions& FileExtensions::operator=(const FileExtensions& other) = default;

FileExtensions::~FileExtensions() = default;

// Compares whole strings, dot and case included: with ".obj" held, ".OBJ" and "obj" are not found.
bool FileExtensions::contains(const std::wstring& extension) const {
  return std::find(mExtensions.begin(), mExtensions.end(), extension) != mExtensions.end();
}

const std::wstring& FileExtensions::item(size_t index) const {
  if (index >= mExtensions.size())
    throw std::range_error("extension list index is out of range");
  return mExtensions[index];
}

// Starts from an empty string, so a repeated call does not double the text. {".obj", ".fbx"} gives
// ".obj;.fbx;" with a closing semicolon, and an empty list gives an empty string.
void FileExtensions::join() {
  mJoined.clear();
  for (const std::wstring& extension : mExtensions)
    mJoined.append(extension).append(L";");
}

} // namespace vrdx
