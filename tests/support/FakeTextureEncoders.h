//===- tests/support/FakeTextureEncoders.h - Texture encoders for tests ----===//
//
// Stand-ins for the codecs plug-in's texture encoders, registered directly
// with the extension manager under the real ids. Each opens its one output
// through common::ScopedTextureEntity and writes the texture's pixels as they
// are; the raw-image encoder resizes them first (nearest neighbour) when
// "textureFixedDimensions" holds two positive sides. Tests that use them link
// the codec layer.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_SUPPORT_FAKETEXTUREENCODERS_H
#define VRD_TESTS_SUPPORT_FAKETEXTUREENCODERS_H

#include "codecs/common/TextureExport.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/EncoderInfo.h"
#include "vrd/SimpleOutputCallbacks.h"
#include "vrdx/EncoderFactory.h"
#include "vrdx/EncoderInfoBuilder.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/FileExtensions.h"
#include "vrdx/StatusException.h"
#include "vrdx/Texture.h"
#include "vrdx/TextureEncoder.h"
#include "vrdx/VRDUtils.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vrdtest {

/// What a test asks of a fake texture encoder and what it saw.
struct FakeTextureEncoderControl {
  int encodes = 0;                       ///< encode calls so far
  vrd::Status failWith = vrd::STATUS_OK; ///< non-zero: encode throws this status
  bool writeShort = false;               ///< write one byte less than the pixels
  std::wstring lastOptions;              ///< "textureName textureFlipH existingFiles" of the last call
};

/// The control of the fake with \p id (one per id, kept across registrations).
inline FakeTextureEncoderControl& fakeTextureEncoderControl(const std::wstring& id) {
  static std::map<std::wstring, FakeTextureEncoderControl> controls;
  return controls[id];
}

class FakeTextureEncoder : public vrdx::TextureEncoder {
public:
  using TextureEncoder::TextureEncoder;

  void encode(const std::vector<std::shared_ptr<vrdx::Content>>& contents) override {
    FakeTextureEncoderControl& control = fakeTextureEncoderControl(getID());
    ++control.encodes;
    if (control.failWith != vrd::STATUS_OK)
      throw vrdx::StatusException(control.failWith);
    const auto& texture = dynamic_cast<const vrdx::Texture&>(*contents.at(0));
    const vrd::AttributeMap& options = *getOptions();
    const std::wstring name = options.getString(L"textureName");
    control.lastOptions =
        name + (options.getBool(L"textureFlipH") ? L" true " : L" false ") + options.getString(L"existingFiles");
    auto* callbacks = dynamic_cast<vrd::SimpleOutputCallbacks*>(getCallbacks());
    if (callbacks == nullptr)
      throw vrdx::StatusException(vrd::STATUS_ILLEGAL_CALLBACK_OBJECT);
    common::ScopedTextureEntity entity(callbacks, getID(), name, getOptions());
    if (!entity.isOpen())
      return;
    std::vector<uint8_t> pixels = resized(texture, options);
    const size_t size = pixels.size() - (control.writeShort && !pixels.empty() ? 1 : 0);
    (void)callbacks->write(entity.getHandle(), pixels.data(), size);
  }

private:
  // Nearest neighbour to "textureFixedDimensions" when it names two positive
  // sides (raw-image encoder only); else the pixels as they are.
  static std::vector<uint8_t> resized(const vrdx::Texture& t, const vrd::AttributeMap& options) {
    const uint8_t* in = t.getBuffer();
    const size_t bpp = vrdx::Texture::getBytesPerPixel(t.getFormat());
    size_t count = 0;
    vrd::Status status = vrd::STATUS_OK;
    const int32_t* fixed = options.getIntArray(L"textureFixedDimensions", &count, &status);
    if (status != vrd::STATUS_OK || count != 2 || fixed[0] <= 0 || fixed[1] <= 0)
      return std::vector<uint8_t>(in, in + static_cast<size_t>(t.getWidth()) * t.getHeight() * bpp);
    const auto w = static_cast<uint32_t>(fixed[0]), h = static_cast<uint32_t>(fixed[1]);
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * bpp);
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) {
        const size_t sx = static_cast<size_t>(x) * t.getWidth() / w, sy = static_cast<size_t>(y) * t.getHeight() / h;
        for (size_t c = 0; c < bpp; ++c)
          out[(static_cast<size_t>(y) * w + x) * bpp + c] = in[(sy * t.getWidth() + sx) * bpp + c];
      }
    return out;
  }
};

class FakeTextureEncoderFactory : public vrdx::EncoderFactory {
public:
  FakeTextureEncoderFactory(const std::wstring& id, const std::vector<std::wstring>& extensions, double merit = 1000.0)
      : EncoderFactory(describe(id, extensions, merit)) {}
  vrdx::Encoder* create(const vrd::AttributeMap* options, vrd::Callbacks* callbacks) const override {
    return new FakeTextureEncoder(getID(), options, callbacks);
  }

private:
  static const vrd::EncoderInfo* describe(const std::wstring& id, const std::vector<std::wstring>& extensions,
                                          double merit) {
    vrdx::EncoderInfoBuilder builder;
    builder.setID(id);
    builder.setName(id);
    builder.setDescription(L"test stand-in");
    builder.setType(vrd::CT_TEXTURE);
    builder.setExtensions(vrdx::FileExtensions(extensions));
    builder.setMerit(merit);
    vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> defaults(vrd::AttributeMapBuilder::create());
    (void)defaults->setString(L"textureName", (L"texture" + extensions.front()).c_str());
    (void)defaults->setBool(L"textureFlipH", false);
    (void)defaults->setString(L"existingFiles", L"OVERWRITE");
    if (id == common::textureEncoderIds::raw()) {
      const int32_t none[] = {0, 0};
      (void)defaults->setIntArray(L"textureFixedDimensions", none, 2);
      (void)defaults->setBool(L"textureBase64", false);
    }
    builder.setDefaultOptions(defaults->createAttributeMap());
    return builder.createAndReset();
  }
};

/// Registers the fakes under the real ids (all but those in \p leaveOut) and
/// resets their controls.
inline void registerFakeTextureEncoders(const std::vector<std::wstring>& leaveOut = {}) {
  namespace ids = common::textureEncoderIds;
  const std::pair<std::wstring, std::vector<std::wstring>> rows[] = {
      {ids::jpg(), {L".jpg", L".jpeg"}}, {ids::png(), {L".png"}},   {ids::tiff(), {L".tif", L".tiff"}},
      {ids::raw(), {L".mem"}},           {ids::jpga(), {L".jpga"}}, {ids::dxt(), {L".dds"}},
  };
  for (const auto& [id, extensions] : rows) {
    fakeTextureEncoderControl(id) = {};
    bool skip = false;
    for (const auto& l : leaveOut)
      skip = skip || l == id;
    if (!skip)
      vrdx::ExtensionManager::instance().addFactory(new FakeTextureEncoderFactory(id, extensions));
  }
}

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_FAKETEXTUREENCODERS_H
