//===- vrdx/FileExtensions.h - File extensions of an encoder or decoder ---===//
#ifndef VRDX_FILEEXTENSIONS_H
#define VRDX_FILEEXTENSIONS_H

#include "vrd/Export.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vrdx {

/// A list of file extensions (".obj"), compared case-sensitively.
class VRD_API FileExtensions {
public:
  /// No extensions.
  FileExtensions() = default;
  /// The one extension \p extension. Throws std::invalid_argument "file
  /// extension must begin with a '.'" when it does not.
  explicit FileExtensions(const std::wstring& extension);
  /// The extensions as given, unchecked.
  explicit FileExtensions(const std::vector<std::wstring>& extensions);
  FileExtensions(const FileExtensions& other);
  FileExtensions& operator=(const FileExtensions& other);
  ~FileExtensions();

  /// The extensions joined, each followed by ";" (".obj;.mtl;", "" for none).
  const std::wstring& toString() const { return mJoined; }
  /// Whether one extension equals \p extension exactly.
  bool contains(const std::wstring& extension) const;
  /// The extension at \p index. Throws std::range_error "extension list index
  /// is out of range" for an index not below the count.
  const std::wstring& item(size_t index) const;
  const std::vector<std::wstring>& items() const { return mExtensions; }

private:
  void join();

  std::vector<std::wstring> mExtensions;
  // Kept up to date by every change, so that reading it is thread-safe.
  std::wstring mJoined;
};

} // namespace vrdx

#endif // VRDX_FILEEXTENSIONS_H
