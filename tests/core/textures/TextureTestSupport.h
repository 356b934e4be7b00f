//===- tests/core/textures/TextureTestSupport.h - Textures in tests -------===//
#ifndef VRD_TESTS_CORE_TEXTURES_TEXTURETESTSUPPORT_H
#define VRD_TESTS_CORE_TEXTURES_TEXTURETESTSUPPORT_H

#include "core/cache/DefaultCache.h"
#include "core/cache/TransientBlob.h"
#include "core/textures/TextureImpl.h"
#include "util/StringConversion.h"
#include "util/TextureInfoHeader.h"
#include "vrd/Cache.h"
#include "vrdx/TextureBuilder.h"
#include "vrdx/URI.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <string>

namespace vrdtest {

/// A new[] copy of \p bytes, as createTexture wants it.
inline uint8_t* newPixels(const std::string& bytes) {
  auto* buffer = new uint8_t[bytes.size()];
  std::memcpy(buffer, bytes.data(), bytes.size());
  return buffer;
}

/// Pixel bytes 0, 1, 2, ... of \p count bytes.
inline std::string rampBytes(size_t count) {
  std::string bytes(count, '\0');
  for (size_t i = 0; i < count; ++i)
    bytes[i] = static_cast<char>(i * 7 + 1);
  return bytes;
}

/// A texture of \p builder over a copy of \p bytes under "memory://<name>.raw".
inline std::shared_ptr<vrdx::Texture> makeTexture(vrdx::TextureBuilder& builder, uint32_t width, uint32_t height,
                                                  vrdx::Texture::PixelFormat format, const std::string& bytes,
                                                  const std::wstring& name = L"t") {
  return builder.createTexture(vrdx::URI::create(L"memory://" + name + L".raw"), width, height, format,
                               newPixels(bytes));
}

/// The 1208 header bytes behind a texture.
inline const uint8_t* headerOf(const vrdx::Texture& texture) {
  return dynamic_cast<const vrdx::TextureImpl&>(texture).getStorage()->getInfo()->mData;
}

/// Inserts a texture's blobs into \p cache as the data backend does (pixels,
/// then header), each with one insertion hold.
inline void insertTextureBlobs(vrd::Cache& cache, const std::wstring& key, const vrdx::TextureImpl& texture) {
  const auto& storage = texture.getStorage();
  const auto pixels = storage->getData();
  cache.insertAndGetPersistentBlob(vrd::Cache::PERSISTENT_BLOB_TEXTURE_DATA, key.c_str(), pixels->mData, pixels->mSize);
  cache.insertAndGetPersistentBlob(vrd::Cache::PERSISTENT_BLOB_TEXTURE_INFO, key.c_str(), storage->getInfo()->mData,
                                   storage->getInfo()->mSize);
}

/// "<lockCount>/<refCount>" of the persistent entry of blob type \p type in the cache's XML, or "" when the store
/// holds no entry. One key per store in these tests. The XML lists the persistent stores only beside a transient
/// texture entry, so a probe entry is filed for the look and dropped again.
inline std::string persistentCounts(vrd::DefaultCache& cache, uint32_t type) {
  struct ProbeBlob final : vrd::TransientBlob {};
  const wchar_t* probeKey = L"<xml probe>";
  cache.insertAndGetTransientBlob(vrd::CT_TEXTURE, probeKey, new ProbeBlob);
  const std::string xml = cache.xmlText();
  cache.releaseTransientBlob(vrd::CT_TEXTURE, probeKey);
  cache.flushEntry(vrd::CT_TEXTURE, probeKey);
  const std::string marker = "<PersistentBlobType>" + std::to_string(type) + "</PersistentBlobType>";
  const size_t start = xml.find(marker);
  if (start == std::string::npos)
    return "<no store>";
  const std::string store = xml.substr(start, xml.find("</PersistentBlobCache>", start) - start);
  const auto field = [&store](const std::string& name) -> std::string {
    const size_t at = store.find("<" + name + ">");
    if (at == std::string::npos)
      return "";
    const size_t from = at + name.size() + 2;
    return store.substr(from, store.find('<', from) - from);
  };
  const std::string locks = field("lockCount");
  return locks.empty() ? "" : locks + "/" + field("refCount");
}

} // namespace vrdtest

#endif // VRD_TESTS_CORE_TEXTURES_TEXTURETESTSUPPORT_H
