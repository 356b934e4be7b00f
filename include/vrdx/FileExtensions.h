//===- vrdx/FileExtensions.h - A list of file extensions ------------------===//
#ifndef VRDX_FILEEXTENSIONS_H
#define VRDX_FILEEXTENSIONS_H

#include "vrd/Export.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vrdx {

/// The file extensions of an encoder or decoder, each with its leading "."
/// (".obj"), in the order given. Not thread-safe for concurrent writes.
class VRD_API FileExtensions {
public:
  /// An empty list.
  FileExtensions();
  /// The one extension \p extension. Throws std::invalid_argument "file
  /// extension must begin with a '.'" when it does not begin with ".".
  explicit FileExtensions(const std::wstring& extension);
  /// The extensions as given, unchecked.
  explicit FileExtensions(const std::vector<std::wstring>& extensions);
  FileExtensions(const FileExtensions& other);
  FileExtensions& operator=(const FileExtensions& other);
  ~FileExtensions();

  /// The extensions concatenated, each followed by ";" (".csv;.srlmat;"); the
  /// empty text for an empty list.
  const std::wstring& toString() const;
  /// Whether one extension equals \p extension exactly (case-sensitive).
  bool contains(const std::wstring& extension) const;
  /// The extension at \p index. Throws std::range_error "extension list index
  /// is out of range" when \p index is not below the count.
  const std::wstring& item(std::size_t index) const;
  const std::vector<std::wstring>& items() const;

private:
  std::vector<std::wstring> mItems;
  std::wstring mJoined;
};

} // namespace vrdx

#endif // VRDX_FILEEXTENSIONS_H
