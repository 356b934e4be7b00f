//===- tests/codecs/common/SizeOnlyView.h - A texture view of a size only ===//
#ifndef VRD_TESTS_CODECS_COMMON_SIZEONLYVIEW_H
#define VRD_TESTS_CODECS_COMMON_SIZEONLYVIEW_H

#include "codecs/common/TextureAtlasViews.h"

#include <cstdint>
#include <string>

namespace vrdtest {

/// A view that only has a size: the packers never ask for more.
class SizeOnlyView : public common::TextureAtlas::ITextureView {
public:
  SizeOnlyView(uint32_t w, uint32_t h) : mW(w), mH(h) {}
  uint32_t width() const override { return mW; }
  uint32_t height() const override { return mH; }
  std::wstring name() const override { return L"size"; }
  uint8_t pixel(uint32_t, uint32_t, uint8_t) const override { return 0; }
  vrdx::Texture::PixelFormat format() const override { return vrdx::Texture::RGB8; }
  bool isDefault() const override { return false; }

private:
  uint32_t mW, mH;
};

} // namespace vrdtest

#endif // VRD_TESTS_CODECS_COMMON_SIZEONLYVIEW_H
