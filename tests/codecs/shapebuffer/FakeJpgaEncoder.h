//===- tests/codecs/shapebuffer/FakeJpgaEncoder.h - A counting JPGA stand-in ===//
//
// Registered under the real JPGA id: counts its runs, notes the options it
// ran with and writes the texture's pixels as its block (or an empty block,
// or no block at all).
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CODECS_SHAPEBUFFER_FAKEJPGAENCODER_H
#define VRD_TESTS_CODECS_SHAPEBUFFER_FAKEJPGAENCODER_H

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/EncoderInfo.h"
#include "vrd/SimpleOutputCallbacks.h"
#include "vrdx/EncoderFactory.h"
#include "vrdx/EncoderInfoBuilder.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/Texture.h"
#include "vrdx/TextureEncoder.h"
#include "vrdx/VRDUtils.h"

#include <string>
#include <vector>

namespace sbtest {

// Counts and records texture encodes so that a test can tell how often the encoder ran and with
// which settings. The factory describes the encoder and creates one on request; each run updates a
// single state object shared by all instances, because the test does not hold the instances
// itself. The same state chooses what a run outputs. Registration resets it, so a test sets the
// output mode after registering.
const wchar_t* const JPGA_ID = L"com.ostrell.vrd.codecs.JPGAEncoder";

struct FakeJpga {
  enum Output { PIXELS, EMPTY_BLOCK, NO_BLOCK };
  int encodes = 0;
  Output output = PIXELS;
  std::wstring options; ///< "textureFlipH forceJFIFHeaders textureQuality" of the last run
};

// The static local of an inline function is one object for the whole program, however many source
// files include this header.
inline FakeJpga& fakeJpga() {
  static FakeJpga state;
  return state;
}

class FakeJpgaEncoder : public vrdx::TextureEncoder {
public:
  using TextureEncoder::TextureEncoder;

  void encode(const std::vector<std::shared_ptr<vrdx::Content>>& contents) override {
    FakeJpga& state = fakeJpga();
    ++state.encodes;
    const vrd::AttributeMap& options = *getOptions();
    // With the factory's default options this gives "true false 0.500000", as to_wstring prints
    // six decimals.
    state.options = std::wstring(options.getBool(L"textureFlipH") ? L"true " : L"false ") +
                    (options.getBool(L"forceJFIFHeaders") ? L"true " : L"false ") +
                    std::to_wstring(options.getFloat(L"textureQuality"));
    // Leaves after the count and the options are noted, so a run without a block still shows up in
    // the state.
    if (state.output == FakeJpga::NO_BLOCK)
      return;
    const auto& texture = dynamic_cast<const vrdx::Texture&>(*contents.at(0));
    // A cast to a reference throws std::bad_cast when the callbacks are of another kind, so a
    // wrong host ends the run here.
    auto& callbacks = dynamic_cast<vrd::SimpleOutputCallbacks&>(*getCallbacks());
    const uint64_t handle = callbacks.open(getID().c_str(), vrd::CT_TEXTURE, L"texture.jpga");
    // EMPTY_BLOCK skips just the write; the block is still opened and closed, with zero bytes in
    // it.
    if (state.output == FakeJpga::PIXELS)
      (void)callbacks.write(handle, texture.getBuffer(), texture.getBufferSize());
    (void)callbacks.close(handle, nullptr, 0);
  }
};

class FakeJpgaFactory : public vrdx::EncoderFactory {
public:
  FakeJpgaFactory() : EncoderFactory(describe()) {}
  vrdx::Encoder* create(const vrd::AttributeMap* options, vrd::Callbacks* callbacks) const override {
    return new FakeJpgaEncoder(getID(), options, callbacks);
  }

private:
  // Static because its result is an argument to the base class constructor, which runs before the
  // factory object exists.
  static const vrd::EncoderInfo* describe() {
    vrdx::EncoderInfoBuilder builder;
    builder.setID(JPGA_ID);
    builder.setName(L"fake JPGA");
    builder.setDescription(L"test stand-in");
    builder.setType(vrd::CT_TEXTURE);
    vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> defaults(vrd::AttributeMapBuilder::create());
    (void)defaults->setString(L"textureName", L"texture.jpga");
    (void)defaults->setFloat(L"textureQuality", 0.5);
    (void)defaults->setBool(L"textureFlipH", true);
    (void)defaults->setBool(L"forceJFIFHeaders", false);
    builder.setDefaultOptions(defaults->createAttributeMap());
    return builder.createAndReset();
  }
};

/// Resets the fake's state and registers it under the real id.
inline void registerFakeJpga() {
  fakeJpga() = FakeJpga();
  vrdx::ExtensionManager::instance().addFactory(new FakeJpgaFactory());
}

} // namespace sbtest

#endif // VRD_TESTS_CODECS_SHAPEBUFFER_FAKEJPGAENCODER_H
