//===- support/ReformattedTexture.h - A texture reporting another format --===//
#ifndef VRD_TESTS_SUPPORT_REFORMATTEDTEXTURE_H
#define VRD_TESTS_SUPPORT_REFORMATTEDTEXTURE_H

#include "vrdx/Texture.h"

#include <memory>
#include <string>
#include <vector>

namespace vrdtest {

/// A texture that answers everything as \p inner does except its pixel
/// format, which is \p format: a value no decoder makes (6 and up) shows
/// how encoders treat a format they do not know.
class ReformattedTexture : public vrdx::Texture {
public:
  // Taking the format as an int lets a test pass a number that PixelFormat does not name; the cast
  // does no range check. The inner texture must not be null: construction would accept it, but the
  // forwarding getters dereference it unconditionally.
  ReformattedTexture(std::shared_ptr<const vrdx::Texture> inner, int format)
      : mInner(std::move(inner)), mFormat(static_cast<PixelFormat>(format)) {}

  std::shared_ptr<vrdx::URI> getURI() const override { return mInner->getURI(); }
  bool isValid() const override { return mInner->isValid(); }
  // Pixels are not converted, so the buffer, its size and the dimensions still describe the inner
  // texture's real format. With a format of 6 over an inner texture, getBufferSize() still answers
  // the inner texture's byte count.
  const uint8_t* getBuffer() const override { return mInner->getBuffer(); }
  size_t getBufferSize() const override { return mInner->getBufferSize(); }
  uint32_t getWidth() const override { return mInner->getWidth(); }
  uint32_t getHeight() const override { return mInner->getHeight(); }
  PixelFormat getFormat() const override { return mFormat; }
  const std::wstring& getLabel() const override { return mInner->getLabel(); }

  // Attribute lookups go to the inner texture too, so the replaced format shows only through
  // getFormat().
  const std::vector<std::wstring>& getKeys() const override { return mInner->getKeys(); }
  bool hasKey(const std::wstring& key) const override { return mInner->hasKey(key); }
  uint8_t getType(const std::wstring& key) const override { return mInner->getType(key); }
  uint8_t getBool(const std::wstring& key) const override { return mInner->getBool(key); }
  int32_t getInt(const std::wstring& key) const override { return mInner->getInt(key); }
  double getFloat(const std::wstring& key) const override { return mInner->getFloat(key); }
  const std::wstring& getString(const std::wstring& key) const override { return mInner->getString(key); }
  const std::vector<uint8_t>& getBoolArray(const std::wstring& key) const override { return mInner->getBoolArray(key); }
  const std::vector<int32_t>& getIntArray(const std::wstring& key) const override { return mInner->getIntArray(key); }
  const std::vector<double>& getFloatArray(const std::wstring& key) const override {
    return mInner->getFloatArray(key);
  }
  const std::vector<std::wstring>& getStringArray(const std::wstring& key) const override {
    return mInner->getStringArray(key);
  }
  void* getBlindData(const std::wstring& key) const override { return mInner->getBlindData(key); }

  // Comparison is by identity and is not forwarded: a wrapper differs from its inner texture, and
  // two wrappers of the same texture and format differ from each other.
  bool operator==(const vrdx::ComparableContent& other) const override { return this == &other; }
  bool equals(const vrdx::ComparableContent& other) const override { return this == &other; }
  bool operator!=(const vrdx::ComparableContent& other) const override { return this != &other; }
  // Ordering goes by object address, so it can change from run to run; expectations must not rely
  // on it.
  bool operator<(const vrdx::ComparableContent& other) const override { return this < &other; }

private:
  // Shared ownership keeps the inner texture alive as long as the wrapper, which matters for the
  // references and pointers passed through.
  std::shared_ptr<const vrdx::Texture> mInner;
  PixelFormat mFormat;
};

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_REFORMATTEDTEXTURE_H
