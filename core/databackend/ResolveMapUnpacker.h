//===- core/databackend/ResolveMapUnpacker.h - Entries copied into files --===//
//
// Copies every entry of a container's resolve map into a file of a folder and
// builds the map whose values are the URIs of those files, so that later
// resolution reads plain files. One unpacker serves one call: its name
// counters start afresh each time, and two calls into one folder overwrite
// files of the same names.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_DATABACKEND_RESOLVEMAPUNPACKER_H
#define VRD_CORE_DATABACKEND_RESOLVEMAPUNPACKER_H

#include "core/attributes/AttributeVisitor.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

namespace vrd {
class ResolveMap;
class ResolveMapBuilder;
} // namespace vrd

namespace vrdx {

class URI;

class ResolveMapUnpacker : public AttributableUtils::AttributeVisitor {
public:
  /// \p unpackFolder is read during the call only.
  explicit ResolveMapUnpacker(const wchar_t* unpackFolder);
  ~ResolveMapUnpacker() override;
  ResolveMapUnpacker(const ResolveMapUnpacker&) = delete;
  ResolveMapUnpacker& operator=(const ResolveMapUnpacker&) = delete;

  void visitBool(const wchar_t*, bool) override {}
  void visitFloat(const wchar_t*, double) override {}
  void visitInt(const wchar_t*, int32_t) override {}
  /// Extracts the entry \p value names and maps \p key to the file's URI; a
  /// null value is skipped (its key is not carried over).
  void visitString(const wchar_t* key, const wchar_t* value) override;
  void visitBoolArray(const wchar_t*, const bool*, size_t) override {}
  void visitFloatArray(const wchar_t*, const double*, size_t) override {}
  void visitIntArray(const wchar_t*, const int32_t*, size_t) override {}
  void visitStringArray(const wchar_t*, const wchar_t* const*, size_t) override {}

  /// Writes \p uri's bytes to \p path, making its missing folders inside the
  /// unpack folder. Fails with StatusException 11 when no stream opens, 8
  /// when the file cannot be opened, 10 on a short write and 9 when closing
  /// fails, each after an error line naming the URI or path.
  virtual void extractToFile(const std::shared_ptr<URI>& uri, const std::filesystem::path& path);

  /// The file URI of the extracted \p source, extracting it on its first
  /// request. StatusException 16 for an invalid source, a non-composite
  /// source or a file URI that cannot be made.
  std::shared_ptr<URI> unpackURI(const std::shared_ptr<URI>& source);
  /// The path inside the unpack folder for \p uri at nesting \p depth.
  std::wstring makeUnpackPath(const std::shared_ptr<URI>& uri, uint32_t depth);
  /// \p path, or \p path with "_<n>" appended when this unpacker handed it
  /// out before.
  std::wstring makeUniqueName(const std::wstring& path);

  /// The map of the entries visited so far; the builder is empty afterwards.
  /// The caller owns it.
  const vrd::ResolveMap* createResolveMapAndReset();

private:
  const wchar_t* mUnpackFolder;
  std::unique_ptr<vrd::ResolveMapBuilder, void (*)(vrd::ResolveMapBuilder*)> mBuilder;
  std::unordered_map<std::wstring, std::shared_ptr<URI>> mExtracted;
  std::unordered_map<std::wstring, uint32_t> mUsedNames;
};

} // namespace vrdx

#endif // VRD_CORE_DATABACKEND_RESOLVEMAPUNPACKER_H
