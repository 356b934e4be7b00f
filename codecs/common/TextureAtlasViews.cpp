//===- codecs/common/TextureAtlasViews.cpp - Pixel sources of atlas regions ===//
#include "codecs/common/TextureAtlasViews.h"

#include "codecs/common/TextureConversions.h"
#include "vrdx/Material.h"
#include "vrdx/URI.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace common {
namespace TextureAtlas {

ITextureView::~ITextureView() = default;

// Renders through pixel(), row 0 first and the bytes of a pixel side by side, the layout that
// IdentityTexView reads back. A view that inherits this must accept every channel below the byte
// count of its format().
std::shared_ptr<vrdx::Texture> ITextureView::getTexture() const {
  const uint32_t w = width(), h = height();
  const vrdx::Texture::PixelFormat f = format();
  const uint8_t b = vrdx::Texture::getBytesPerPixel(f);
  // Widening w first keeps the product out of 32-bit arithmetic: 40000 by 40000 pixels in RGB8
  // need 4.8 billion bytes.
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[size_t(w) * h * b]());
  uint8_t* out = buffer.get();
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      for (uint8_t k = 0; k < b; ++k)
        *out++ = pixel(x, y, k);
  // The buffer is released inside this call, so nothing may use it or the out pointer afterwards.
  return createRawTexture(buffer, w, h, f, L"");
}

double ITextureView::scaleU() const {
  return 1.0;
}
double ITextureView::scaleV() const {
  return 1.0;
}
double ITextureView::offsetU() const {
  return 0.0;
}
double ITextureView::offsetV() const {
  return 0.0;
}

namespace {

const wchar_t* const DEFAULT_NAME = L"<DEFAULT>";
constexpr uint32_t DEFAULT_SIDE = 32;
const std::wstring PBR_SHADER = L"PlenwickPBRShader";

using Colour = std::array<uint8_t, 3>;
// Neutral for the factors: a missing map read as white and multiplied by a factor yields that
// factor on the 0-255 scale.
constexpr Colour WHITE{255, 255, 255};
// The byte form of a normal that points straight out of the surface: x and y in the middle of the
// range, z at its top.
constexpr Colour FLAT_NORMAL{127, 127, 255};
// Byte order as in the combined texture: occlusion, roughness, metallic.
constexpr Colour NO_ROUGHNESS_METALLIC{255, 255, 0};
constexpr Colour BLACK{0, 0, 0};

// The negated test also catches NaN, which becomes 0. The cast drops the fraction, so 254.9 gives
// 254; a caller that wants rounding does it beforehand.
uint8_t clampToByte(double v) {
  if (!(v > 0.0))
    return 0;
  return v >= 255.0 ? 255 : static_cast<uint8_t>(v);
}

// Six decimals, as "%f" prints them, whatever the process locale.
std::wstring formatFixed6(double value) {
  // The largest double has 309 digits before the point; with sign, point and six decimals it still
  // fits, so the conversion result needs no error check.
  char buffer[512];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
  return std::wstring(buffer, result.ptr);
}

// Reads straight from the texture's buffer, which stays alive because the view holds the texture.
// mTexture must remain the first member, since the others are initialised from it.
class IdentityTexView : public ITextureView {
public:
  explicit IdentityTexView(std::shared_ptr<vrdx::Texture> texture)
      : mTexture(std::move(texture)), mPixels(mTexture->getBuffer()),
        mBytesPerPixel(vrdx::Texture::getBytesPerPixel(mTexture->getFormat())), mTextureWidth(mTexture->getWidth()) {}
  uint32_t width() const override { return mTextureWidth; }
  uint32_t height() const override { return mTexture->getHeight(); }
  std::wstring name() const override {
    const auto uri = mTexture->getURI();
    return uri ? uri->getPath() : std::wstring();
  }
  uint8_t pixel(uint32_t x, uint32_t y, uint8_t channel) const override {
    // Rows follow each other without padding: in an RGB8 texture 4 pixels wide, byte 1 of pixel
    // (2, 1) is at (2 + 1 * 4) * 3 + 1 = 19.
    return mPixels[(size_t(x) + size_t(y) * mTextureWidth) * mBytesPerPixel + channel];
  }
  std::shared_ptr<vrdx::Texture> getTexture() const override { return mTexture; }
  vrdx::Texture::PixelFormat format() const override { return mTexture->getFormat(); }
  bool isDefault() const override { return false; }

private:
  std::shared_ptr<vrdx::Texture> mTexture;
  const uint8_t* mPixels;
  uint8_t mBytesPerPixel;
  uint32_t mTextureWidth;
};

// Gives the same colour at every position. The colour has three bytes, matching RGB8, so channel
// must be below 3.
class DefaultTexView : public ITextureView {
public:
  explicit DefaultTexView(const Colour& colour) : mColour(colour) {}
  uint32_t width() const override { return DEFAULT_SIDE; }
  uint32_t height() const override { return DEFAULT_SIDE; }
  std::wstring name() const override { return DEFAULT_NAME; }
  uint8_t pixel(uint32_t, uint32_t, uint8_t channel) const override { return mColour[channel]; }
  vrdx::Texture::PixelFormat format() const override { return vrdx::Texture::RGB8; }
  bool isDefault() const override { return true; }

private:
  Colour mColour;
};

// Shifts the coordinates by the cut's origin and lets the inner view do the reading. The bounds
// are not checked: x0 < x1 and y0 < y1 must hold, as the differences are sizes and divisors, and
// the cut must lie within the inner view.
class CutView : public ITextureView {
public:
  CutView(TextureViewPtr inner, uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1)
      : mInner(std::move(inner)), mX0(x0), mX1(x1), mY0(y0), mY1(y1) {}
  uint32_t width() const override { return mX1 - mX0; }
  uint32_t height() const override { return mY1 - mY0; }
  std::wstring name() const override { return mInner->name(); }
  uint8_t pixel(uint32_t x, uint32_t y, uint8_t channel) const override {
    return mInner->pixel(x + mX0, y + mY0, channel);
  }
  vrdx::Texture::PixelFormat format() const override { return mInner->format(); }
  bool isDefault() const override { return false; }
  // Columns 64 to 192 of a view 256 wide give scaleU = 256 / 128 = 2 and offsetU = 64 / 256 =
  // 0.25. Both relate to the inner view alone.
  double scaleU() const override { return double(mInner->width()) / double(mX1 - mX0); }
  double scaleV() const override { return double(mInner->height()) / double(mY1 - mY0); }
  double offsetU() const override { return double(mX0) / double(mInner->width()); }
  double offsetV() const override { return double(mY0) / double(mInner->height()); }

private:
  TextureViewPtr mInner;
  uint32_t mX0, mX1, mY0, mY1;
};

// The reference points into the array or to a shared null pointer; the view stores its own copy of
// the pointer and so may outlive the array.
TextureViewPtr viewOfTextureArray(const TextureArray& textures, const Colour& missing = WHITE) {
  const TexturePtr& usable = firstUsableTexture(textures);
  if (usable)
    return std::make_shared<IdentityTexView>(usable);
  return std::make_shared<DefaultTexView>(missing);
}

class AbstractDefaultingTextureView : public virtual ITextureView {
public:
  bool isDefault() const override { return mAllDefault; }

protected:
  // Starts true; the derived classes clear it as soon as one of their maps has a usable texture.
  bool mAllDefault = true;
};

// Base of the views over several maps. A derived class must override getTexture(): the inherited
// version renders through pixel(), and pixel() here calls getTexture(), so the two would recurse
// without end.
class AbstractMultiTextureView : public virtual AbstractDefaultingTextureView {
public:
  uint32_t width() const override { return largestSide(&ITextureView::width); }
  uint32_t height() const override { return largestSide(&ITextureView::height); }
  // Combined once, then every pixel is one read from the combined texture.
  uint8_t pixel(uint32_t x, uint32_t y, uint8_t channel) const override {
    if (!mCache) {
      mCache = getTexture();
      mCachePixels = mCache->getBuffer();
      // The numeric value of the format serves as the pixel stride in the read below.
      mCacheFormat = static_cast<uint32_t>(mCache->getFormat());
      mCacheWidth = mCache->getWidth();
    }
    return mCachePixels[channel + (size_t(x) + size_t(y) * mCacheWidth) * mCacheFormat];
  }

protected:
  // The order of the calls fixes the indices in mViews that the derived classes rely on.
  void addView(const TextureArray& textures) {
    mViews.push_back(viewOfTextureArray(textures));
    if (firstUsableTexture(textures))
      mAllDefault = false;
  }
  static std::wstring nameOf(const TextureViewPtr& view) { return view->isDefault() ? DEFAULT_NAME : view->name(); }

  std::vector<TextureViewPtr> mViews;

private:
  // Takes the maximum of one side over the real maps. Width and height are independent: maps of 64
  // by 128 and 128 by 32 report 128 by 128.
  uint32_t largestSide(uint32_t (ITextureView::*side)() const) const {
    uint32_t largest = 0;
    bool any = false;
    for (const TextureViewPtr& view : mViews)
      if (!view->isDefault()) {
        largest = std::max(largest, ((*view).*side)());
        any = true;
      }
    return any ? largest : DEFAULT_SIDE;
  }

  mutable std::shared_ptr<vrdx::Texture> mCache;
  mutable const uint8_t* mCachePixels = nullptr;
  mutable uint32_t mCacheFormat = 0;
  mutable uint32_t mCacheWidth = 0;
};

// Multiplies at each read and keeps no combined texture. A missing map counts as white, so a
// factor of 0.5 gives 255 * 0.5 = 127.5, rounded to 128.
class MultiplyTexView : public AbstractDefaultingTextureView {
public:
  MultiplyTexView(const std::vector<double>& factors, const TextureArray& textures)
      : mInner(viewOfTextureArray(textures)), mFactors(factors) {
    if (firstUsableTexture(textures))
      mAllDefault = false;
    // pixel() uses the channel as an unchecked index, so a short list is filled up with the
    // neutral factor.
    while (mFactors.size() < 4)
      mFactors.push_back(1.0);
  }
  uint32_t width() const override { return mInner->width(); }
  uint32_t height() const override { return mInner->height(); }
  std::wstring name() const override { return mAllDefault ? DEFAULT_NAME : mInner->name(); }
  // Factors outside [0, 1] saturate instead of wrapping around.
  uint8_t pixel(uint32_t x, uint32_t y, uint8_t channel) const override {
    const double f = mFactors[channel];
    const uint8_t inner = mInner->pixel(x, y, channel);
    if (f == 1.0)
      return inner;
    return clampToByte(std::round(double(inner) * f));
  }
  vrdx::Texture::PixelFormat format() const override { return vrdx::Texture::RGB8; }

private:
  TextureViewPtr mInner;
  std::vector<double> mFactors;
};

// mViews[0] is the diffuse map and mViews[1] the opacity map. The presence of a usable opacity map
// decides between three and four bytes per pixel.
class DiffuseOpacityView : public AbstractMultiTextureView {
public:
  explicit DiffuseOpacityView(const vrdx::Material& material) {
    addView(material.diffuseMap());
    addView(material.opacityMap());
  }
  std::wstring name() const override { return nameOf(mViews[0]) + L";" + nameOf(mViews[1]); }
  vrdx::Texture::PixelFormat format() const override {
    return mViews[1]->isDefault() ? vrdx::Texture::RGB8 : vrdx::Texture::RGBA8;
  }
  std::shared_ptr<vrdx::Texture> getTexture() const override {
    const TextureViewPtr& diffuse = mViews[0];
    const TextureViewPtr& opacity = mViews[1];
    if (opacity->isDefault()) {
      TexturePtr td = diffuse->getTexture();
      if (diffuse->format() == vrdx::Texture::RGB8)
        return td;
      // An RGBA8 diffuse map without an opacity map loses its alpha here, so that the texture
      // agrees with the RGB8 that format() reports.
      TextureSetInfo spec{td->getWidth(), td->getHeight(), vrdx::Texture::RGB8, L""};
      return combineDiffuseOpacity(spec, td, nullptr);
    }
    const TexturePtr td = diffuse->getTexture();
    const TexturePtr to = opacity->getTexture();
    TextureSetInfo spec{std::max(td->getWidth(), to->getWidth()), std::max(td->getHeight(), to->getHeight()),
                        vrdx::Texture::RGBA8, L""};
    return combineDiffuseOpacity(spec, td, to);
  }
};

// A copy whose every byte is multiplied by \p factor, cut towards zero and
// kept within 0-255.
TexturePtr multiplyBytes(const TexturePtr& texture, double factor) {
  const size_t size = texture->getBufferSize();
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[size]);
  const uint8_t* in = texture->getBuffer();
  for (size_t i = 0; i < size; ++i)
    buffer[i] = clampToByte(std::trunc(double(in[i]) * factor));
  return createRawTexture(buffer, texture->getWidth(), texture->getHeight(), texture->getFormat(), L"");
}

class MetalRoughnessView : public AbstractMultiTextureView {
public:
  explicit MetalRoughnessView(const vrdx::Material& material)
      : mRoughness(material.roughness()), mMetallic(material.metallic()) {
    addView(material.occlusionMap());
    addView(material.roughnessMap());
    addView(material.metallicMap());
  }
  std::wstring name() const override {
    return nameOf(mViews[0]) + L";" + formatFixed6(mRoughness) + L"*" + nameOf(mViews[1]) + L";" +
           formatFixed6(mMetallic) + L"*" + nameOf(mViews[2]);
  }
  vrdx::Texture::PixelFormat format() const override { return vrdx::Texture::RGB8; }
  std::shared_ptr<vrdx::Texture> getTexture() const override {
    TexturePtr tr = mViews[1]->getTexture();
    // A missing map is white, so roughness 0.5 makes it 127 (127.5 cut, not rounded). A factor of
    // 1.0 saves the copy.
    if (mRoughness != 1.0)
      tr = multiplyBytes(tr, mRoughness);
    TexturePtr tm = mViews[2]->getTexture();
    if (mMetallic != 1.0)
      tm = multiplyBytes(tm, mMetallic);
    TexturePtr to = mViews[0]->getTexture();
    const uint32_t w = std::max({to->getWidth(), tr->getWidth(), tm->getWidth()});
    const uint32_t h = std::max({to->getHeight(), tr->getHeight(), tm->getHeight()});
    // Occlusion is brought to the common size here; roughness and metallic are resized inside the
    // combination.
    if (to->getWidth() != w || to->getHeight() != h)
      to = scaleTexture(to, util::ITexturePacker::Dimension{w, h, 0});
    TextureSetInfo spec{w, h, vrdx::Texture::RGB8, L""};
    return combineOcclusionRoughnessMetallic(spec, to, tr, tm);
  }

private:
  double mRoughness;
  double mMetallic;
};

} // namespace

// The material must not be null. All four entries are filled whatever the shader, so callers can
// index them without a null check.
MaterialViews createMaterialViews(const std::shared_ptr<vrdx::Material>& material) {
  MaterialViews views;
  views[DIFFUSE_OPACITY] = std::make_shared<DiffuseOpacityView>(*material);
  views[NORMAL] = viewOfTextureArray(material->normalMap(), FLAT_NORMAL);
  if (material->shader() == PBR_SHADER) {
    views[ROUGHNESS_METALLIC] = std::make_shared<MetalRoughnessView>(*material);
    views[EMISSIVE] = std::make_shared<MultiplyTexView>(material->emissiveColor(), material->emissiveMap());
  } else {
    views[ROUGHNESS_METALLIC] = std::make_shared<DefaultTexView>(NO_ROUGHNESS_METALLIC);
    views[EMISSIVE] = std::make_shared<DefaultTexView>(BLACK);
  }
  return views;
}

TextureViewPtr createCutView(const TextureViewPtr& inner, uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1) {
  return std::make_shared<CutView>(inner, x0, x1, y0, y1);
}

TextureViewPtr createIdentityView(const std::shared_ptr<vrdx::Texture>& texture) {
  return std::make_shared<IdentityTexView>(texture);
}

} // namespace TextureAtlas
} // namespace common
