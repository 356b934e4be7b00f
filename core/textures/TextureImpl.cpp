//===- core/textures/TextureImpl.cpp - The implementation of vrdx::Texture ===//
#include "core/textures/TextureImpl.h"

#include "vrdx/URI.h"

#include <functional>
#include <typeinfo>

namespace vrdx {

TextureImpl::TextureImpl(std::unique_ptr<detail::TexturePayload> payload) : mPayload(std::move(payload)) {}

TextureImpl::TextureImpl(std::shared_ptr<const util::Texture> storage)
    : mPayload(std::make_unique<detail::TexturePayload>(std::move(storage))) {}

TextureImpl::~TextureImpl() = default;

const std::vector<std::wstring>& TextureImpl::getKeys() const {
  return mPayload->getKeys();
}
bool TextureImpl::hasKey(const std::wstring& key) const {
  return mPayload->hasKey(key);
}
uint8_t TextureImpl::getType(const std::wstring& key) const {
  return mPayload->getType(key);
}
uint8_t TextureImpl::getBool(const std::wstring& key) const {
  return mPayload->getBool(key);
}
int32_t TextureImpl::getInt(const std::wstring& key) const {
  return mPayload->getInt(key);
}
double TextureImpl::getFloat(const std::wstring& key) const {
  return mPayload->getFloat(key);
}
const std::wstring& TextureImpl::getString(const std::wstring& key) const {
  return mPayload->getString(key);
}
const std::vector<uint8_t>& TextureImpl::getBoolArray(const std::wstring& key) const {
  return mPayload->getBoolArray(key);
}
const std::vector<int32_t>& TextureImpl::getIntArray(const std::wstring& key) const {
  return mPayload->getIntArray(key);
}
const std::vector<double>& TextureImpl::getFloatArray(const std::wstring& key) const {
  return mPayload->getFloatArray(key);
}
const std::vector<std::wstring>& TextureImpl::getStringArray(const std::wstring& key) const {
  return mPayload->getStringArray(key);
}
void* TextureImpl::getBlindData(const std::wstring& key) const {
  return mPayload->getBlindData(key);
}

std::shared_ptr<URI> TextureImpl::getURI() const {
  return mPayload->getURI();
}

bool TextureImpl::isValid() const {
  const auto& uri = mPayload->getURI();
  const auto& storage = mPayload->getStorage();
  return uri && uri->isValid() && storage && storage->isValid();
}

const uint8_t* TextureImpl::getBuffer() const {
  std::lock_guard<std::mutex> lock(mMutex);
  if (!mPixels && mPayload->getStorage())
    mPixels = mPayload->getStorage()->getData();
  return mPixels ? mPixels->mData : nullptr;
}

size_t TextureImpl::getBufferSize() const {
  return mPayload->getBufferSize();
}
uint32_t TextureImpl::getWidth() const {
  return mPayload->getWidth();
}
uint32_t TextureImpl::getHeight() const {
  return mPayload->getHeight();
}
Texture::PixelFormat TextureImpl::getFormat() const {
  return mPayload->getFormat();
}
const std::wstring& TextureImpl::getLabel() const {
  return mPayload->getLabel();
}

bool TextureImpl::operator==(const ComparableContent& other) const {
  const auto* texture = dynamic_cast<const TextureImpl*>(&other);
  return texture != nullptr && texture->getStorage() == getStorage();
}

bool TextureImpl::equals(const ComparableContent& other) const {
  return *this == other;
}

bool TextureImpl::operator!=(const ComparableContent& other) const {
  return !(*this == other);
}

bool TextureImpl::operator<(const ComparableContent& other) const {
  const auto& texture = dynamic_cast<const TextureImpl&>(other);
  return std::less<const util::Texture*>()(getStorage().get(), texture.getStorage().get());
}

std::shared_ptr<TextureImpl> makeTextureFromPixels(const std::shared_ptr<URI>& uri, std::unique_ptr<uint8_t[]> header,
                                                   std::unique_ptr<uint8_t[]> pixels) {
  return std::make_shared<TextureImpl>(
      std::make_unique<detail::TexturePayload>(uri, std::move(header), std::move(pixels)));
}

} // namespace vrdx
