//===- tests/core/entrypoints/plugins/RecordingTextureEncoderPlugin.cpp ---===//
//
// A plug-in with one texture encoder that writes what it was given (the
// number of contents, each texture's size, format, URI, pixels and optional
// metadata) as UTF-8 lines into the output "texture.txt" of its callbacks, so
// that a host-side test can read back what vrd::encodeTexture handed over.
//
//===----------------------------------------------------------------------===//
#include "vrd/Export.h"
#include "vrd/SimpleOutputCallbacks.h"
#include "vrdx/Encoder.h"
#include "vrdx/EncoderFactory.h"
#include "vrdx/EncoderInfoBuilder.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/Texture.h"
#include "vrdx/URI.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// One id serves the encoder base, the factory's description and the name under which the output is
// opened, so the three cannot drift apart.
const wchar_t* const kId = L"com.ostrell.vrd.test.RecordingTextureEncoder";

// Builds one "key=value" line per property. The pixel line comes from the loop below, and the
// metadata follows in the order of getKeys().
std::wstring describe(const vrdx::Texture& texture) {
  std::wstring text = L"width=" + std::to_wstring(texture.getWidth()) + L"\nheight=" +
                      std::to_wstring(texture.getHeight()) + L"\nformat=" + std::to_wstring(texture.getFormat()) +
                      L"\nuri=" + texture.getURI()->wstring() + L"\nbytes=";
  for (size_t i = 0; i < texture.getBufferSize(); ++i) {
    // Room for two hex digits and the terminator. The fixed width keeps the bytes separable
    // without a delimiter: 10 and 255 give "0aff".
    wchar_t hex[3];
    std::swprintf(hex, 3, L"%02x", texture.getBuffer()[i]);
    text += hex;
  }
  text += L"\n";
  for (const std::wstring& key : texture.getKeys()) {
    // Keys of types other than float array and string leave no line at all.
    if (texture.getType(key) == vrd::Attributable::PT_FLOAT_ARRAY) {
      text += key + L"=";
      // Each value gets six decimals and a trailing comma, the last one too: 0.5 and 2 give
      // "0.500000,2.000000,".
      for (double v : texture.getFloatArray(key))
        text += std::to_wstring(v) + L",";
      text += L"\n";
    } else if (texture.getType(key) == vrd::Attributable::PT_STRING) {
      text += key + L"=" + texture.getString(key) + L"\n";
    }
  }
  return text;
}

class RecordingTextureEncoder : public vrdx::Encoder {
public:
  RecordingTextureEncoder(const vrd::AttributeMap* options, vrd::Callbacks* callbacks)
      : Encoder(kId, options, callbacks) {}

  vrd::ContentType getContentType() const override { return vrd::CT_TEXTURE; }

  void encode(const std::vector<std::shared_ptr<vrdx::Content>>& contents) override {
    // The cast also yields null for null callbacks. Then nothing is written, not even the count.
    auto* out = dynamic_cast<vrd::SimpleOutputCallbacks*>(getCallbacks());
    if (out == nullptr)
      return;
    // Counts all contents, while the loop describes just the textures, so "contents=2" may be
    // followed by a single block.
    std::wstring text = L"contents=" + std::to_wstring(contents.size()) + L"\n";
    for (const auto& content : contents)
      if (const auto* texture = dynamic_cast<const vrdx::Texture*>(content.get()))
        text += describe(*texture);
    // The text is complete before the output is opened, so an exception while describing a texture
    // leaves no handle open.
    const uint64_t handle = out->open(kId, vrd::CT_TEXTURE, L"texture.txt", vrd::SimpleOutputCallbacks::SE_UTF8);
    out->write(handle, text.c_str());
    out->close(handle, nullptr, 0);
  }
};

class RecordingTextureEncoderFactory : public vrdx::EncoderFactory {
public:
  // makeInfo() is static because it runs before the base class is constructed.
  RecordingTextureEncoderFactory() : EncoderFactory(makeInfo()) {}
  vrdx::Encoder* create(const vrd::AttributeMap* options, vrd::Callbacks* callbacks) const override {
    return new RecordingTextureEncoder(options, callbacks);
  }

private:
  static const vrd::EncoderInfo* makeInfo() {
    vrdx::EncoderInfoBuilder builder;
    builder.setID(kId);
    builder.setName(L"Recording texture encoder");
    builder.setDescription(L"Writes what it is given, for tests.");
    builder.setType(vrd::CT_TEXTURE);
    return builder.createAndReset();
  }
};

} // namespace

// The plug-in keeps no pointer to the new factory, and its unregister function below does nothing,
// so nothing here deletes it.
extern "C" VRD_API void registerExtensionFactories(vrdx::ExtensionManager* manager) {
  manager->addFactory(new RecordingTextureEncoderFactory());
}

extern "C" VRD_API void unregisterExtensionFactories(vrdx::ExtensionManager*) {}

extern "C" VRD_API int getVersionMajor() {
  return 3;
}

extern "C" VRD_API int getVersionMinor() {
  return 3;
}
