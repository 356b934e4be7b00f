//===- codecs/fbx/FBXUtils.h - The files embedded in FBX files ------------===//
#ifndef VRD_CODECS_FBX_FBXUTILS_H
#define VRD_CODECS_FBX_FBXUTILS_H

#include <cstddef>
#include <istream>
#include <memory>
#include <set>
#include <string>

namespace vrdx {
class URI;
}

namespace fbx {
namespace FBXUtils {

/// What a scan reports of the Video records of an FBX file, in file order.
class CallbackHandler {
public:
  /// Asked for every Video record with its Filename before its content is
  /// read.
  virtual bool acceptFile(const char* fileName) = 0;
  /// Once per accepted record whose embedded content is not empty.
  virtual void onFileContent(const char* fileName, const char* data, size_t size) = 0;

protected:
  ~CallbackHandler() = default;
};

/// The names of every embedded file with content, byte-wise ordered.
class EmbeddedNameCollector : public CallbackHandler {
public:
  bool acceptFile(const char* fileName) override;
  void onFileContent(const char* fileName, const char* data, size_t size) override;

  std::set<std::string> mNames;
};

/// One scan of the FBX data read from \p stream, holding the FBX lock.
/// Throws vrdx::StatusException 30 when the data cannot be scanned.
void readEmbeddedFilesFromStream(CallbackHandler& handler, std::istream& stream);
/// The same for the file at \p path (UTF-8).
void readEmbeddedFilesFromFile(CallbackHandler& handler, const std::string& path);

/// The names of the files embedded in the FBX file \p fbx; empty for an ASCII
/// file. Throws vrdx::StatusException 8 when its stream cannot be opened.
std::set<std::string> collectEmbeddedNames(const std::shared_ptr<vrdx::URI>& fbx);

/// The bytes of the embedded file named \p name ("\" read as "/") in the FBX
/// file \p fbx; empty when none has content. The last matching record wins.
std::string extractEmbeddedFile(const std::shared_ptr<vrdx::URI>& fbx, const std::string& name);

/// The resolve-map key of an embedded file's name: "\" becomes "/".
std::wstring embeddedFileKey(const std::string& name);

} // namespace FBXUtils
} // namespace fbx

#endif // VRD_CODECS_FBX_FBXUTILS_H
