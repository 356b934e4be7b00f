//===- include/util/SizedData.h - A byte block with or without its bytes ---===//
//
// Image libraries hand out compressed bytes that the caller must release
// with the library's own function (free() after a memory destination,
// tjFree() after TurboJPEG). FreeingSizedData keeps that function with the
// bytes, so the block is released correctly whoever ends up holding it.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_UTIL_SIZEDDATA_H
#define VRD_UTIL_SIZEDDATA_H

#include <cstdint>
#include <utility>

namespace util {

/// A byte block that does not own its bytes.
struct SizedData {
  uint8_t* data = nullptr;
  uint32_t size = 0;

  SizedData() = default;
  SizedData(uint8_t* bytes, uint32_t byteCount) : data(bytes), size(byteCount) {}

  bool empty() const { return data == nullptr || size == 0; }
  const uint8_t* begin() const { return data; }
  const uint8_t* end() const { return data + size; }
};

/// A byte block that owns its bytes and releases them with the function of
/// the library that produced them. Move-only; empty (null, 0) when nothing
/// was produced.
class FreeingSizedData : public SizedData {
public:
  using Release = void (*)(void* bytes);

  FreeingSizedData() = default;
  /// Takes over \p bytes, released by \p release (null: never released).
  FreeingSizedData(uint8_t* bytes, uint32_t byteCount, Release release)
      : SizedData(bytes, byteCount), mRelease(release) {}
  FreeingSizedData(FreeingSizedData&& other) noexcept : SizedData(other), mRelease(other.mRelease) { other.forget(); }
  FreeingSizedData& operator=(FreeingSizedData&& other) noexcept {
    if (this != &other) {
      reset();
      static_cast<SizedData&>(*this) = other;
      mRelease = other.mRelease;
      other.forget();
    }
    return *this;
  }
  FreeingSizedData(const FreeingSizedData&) = delete;
  FreeingSizedData& operator=(const FreeingSizedData&) = delete;
  ~FreeingSizedData() { reset(); }

  /// Releases the bytes now and leaves the block empty.
  void reset() {
    if (data != nullptr && mRelease != nullptr)
      mRelease(data);
    forget();
  }

private:
  void forget() {
    data = nullptr;
    size = 0;
    mRelease = nullptr;
  }

  Release mRelease = nullptr;
};

} // namespace util

#endif // VRD_UTIL_SIZEDDATA_H
