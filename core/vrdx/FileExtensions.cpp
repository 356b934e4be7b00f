//===- core/vrdx/FileExtensions.cpp - vrdx::FileExtensions ----------------===//
#include "vrdx/FileExtensions.h"

#include <algorithm>
#include <stdexcept>

namespace vrdx {

// Keeps a list of file extensions beside the same list joined into one string. Constructors build
// both, so toString hands out a stored string while lookups search the items.
static std::wstring joinExtensions(const std::vector<std::wstring>& items) {
  std::wstring joined;
  // Every item gets a trailing semicolon, the last one too: .png and .jpg give ".png;.jpg;".
  for (const std::wstring& item : items)
    joined.append(item).push_back(L';');
  return joined;
}

FileExtensions::FileExtensions() = default;

// mItems must be declared before mJoined in the class, since the join reads the finished list.
FileExtensions::FileExtensions(const std::wstring& extension) : mItems{extension}, mJoined(joinExtensions(mItems)) {
  if (extension.empty() || extension[0] != L'.')
    throw std::invalid_argument("file extension must begin with a '.'");
}

FileExtensions::FileExtensions(const std::vector<std::wstring>& extensions)
    : mItems(extensions), mJoined(joinExtensions(mItems)) {}

FileExtensions::FileExtensions(const FileExtensions& other) = default;

FileExtensions& FileExtensions::operator=(const FileExtensions& other) = default;

FileExtensions::~FileExtensions() = default;

const std::wstring& FileExtensions::toString() const {
  return mJoined;
}

// The comparison is exact, so case and the leading dot both count.
bool FileExtensions::contains(const std::wstring& extension) const {
  return std::find(mItems.begin(), mItems.end(), extension) != mItems.end();
}

const std::wstring& FileExtensions::item(std::size_t index) const {
  if (index >= mItems.size())
    throw std::range_error("extension list index is out of range");
  return mItems[index];
}

const std::vector<std::wstring>& FileExtensions::items() const {
  return mItems;
}

} // namespace vrdx
