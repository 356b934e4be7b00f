//===- core/textures/CachedTexture.cpp - Texture storage in the host cache ===//
#include "core/textures/CachedTexture.h"

#include "core/textures/CachedDatablock.h"
#include "util/PixelFormats.h"
#include "util/TextureInfoHeader.h"

#include <stdexcept>

namespace vrdx {

namespace {

const char* const kBlobSizeMismatch = "texture blob size mismatch";

vrd::Cache* requireCache(vrd::Cache* cache) {
  if (cache == nullptr)
    throw std::invalid_argument("texture cache must be given");
  return cache;
}

} // namespace

CachedTexture::CachedTexture(vrd::Cache* cache, const std::wstring& key, bool holdsTaken)
    : util::Texture(
          key, !key.empty(),
          std::make_shared<CachedDatablock>(requireCache(cache), key, vrd::Cache::PERSISTENT_BLOB_TEXTURE_INFO)),
      mCache(cache), mKey(key), mHoldsTaken(holdsTaken) {
  // Every header read goes through the pinned block, so a short blob would be
  // over-read; refuse it here once.
  if (mInfo->mSize != util::TextureInfoHeader::SIZE || mInfo->mData == nullptr)
    throw std::runtime_error(kBlobSizeMismatch);
}

CachedTexture::~CachedTexture() {
  if (mHoldsTaken) {
    mCache->unlockPersistentBlob(vrd::Cache::PERSISTENT_BLOB_TEXTURE_INFO, mKey.c_str());
    mCache->unlockPersistentBlob(vrd::Cache::PERSISTENT_BLOB_TEXTURE_DATA, mKey.c_str());
  }
}

std::shared_ptr<const util::Datablock> CachedTexture::getData() const {
  using util::TextureInfoHeader;
  auto block = std::make_shared<CachedDatablock>(mCache, mKey, vrd::Cache::PERSISTENT_BLOB_TEXTURE_DATA);
  const uint8_t* header = mInfo->mData;
  const uint64_t byteCount =
      util::computeTextureByteCount(TextureInfoHeader::readU32(header, TextureInfoHeader::WIDTH),
                                    TextureInfoHeader::readU32(header, TextureInfoHeader::HEIGHT),
                                    TextureInfoHeader::readI32(header, TextureInfoHeader::FORMAT));
  if (block->mSize < byteCount || (block->mData == nullptr && byteCount != 0))
    throw std::runtime_error(kBlobSizeMismatch);
  return block;
}

} // namespace vrdx
