//===- tests/core/materials/plugins/MaterialPlugin.cpp - Materials made in a plug-in ===//
//
// A plug-in that compiles no util source: its decoder builds a shader through
// the exported builder and a material through the exported util classes, so
// both intern into the core's factories.
//
//===----------------------------------------------------------------------===//
#include "plugins/MaterialCarrier.h"

#include "vrdx/Decoder.h"
#include "vrdx/DecoderFactory.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/FileExtensions.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/ShaderBuilder.h"
#include "vrdx/TextureBuilder.h"
#include "vrdx/URI.h"

#include <string>

namespace vrdtestplugin {

// Provides two decoders that ignore their input stream and push fixed contents, plus a factory
// template that hands them out. The exported registration function gives the manager one factory
// per decoder, each with its own ID and file extension, and a factory's create() makes a new
// decoder per call. Control thus runs from registration through the factory to decode(), which
// appends to the caller's results vector.
class CrossDecoder final : public vrdx::Decoder {
public:
  vrd::ContentType getContentType() const override { return vrd::CT_MATERIAL; }
  void decode(std::vector<std::shared_ptr<vrdx::Content>>& results, std::istream&, vrd::Cache*, const std::wstring&,
              const vrdx::ResolveMap*, std::wstring&) override {
    vrdx::ShaderBuilder builder;
    builder.setName(L"Cross");
    builder.addKey(L"gloss", vrdx::Shader::KT_FLOAT, 2);
    builder.addKey(L"tint", vrdx::Shader::KT_STRING, 1);
    results.push_back(builder.createSharedAndReset());
    results.push_back(std::make_shared<vrdtest::MaterialCarrier>(vrdtest::makeCrossMaterial()));
  }
};

// Builds a material with the exported builder alone: a colour channel and a
// colour map made by the exported texture builder.
class BuilderDecoder final : public vrdx::Decoder {
public:
  vrd::ContentType getContentType() const override { return vrd::CT_MATERIAL; }
  void decode(std::vector<std::shared_ptr<vrdx::Content>>& results, std::istream&, vrd::Cache*, const std::wstring&,
              const vrdx::ResolveMap*, std::wstring&) override {
    vrdx::TextureBuilder textures;
    // One RGB8 pixel needs 1 * 1 * 3 = 3 bytes, so the array must grow with the size or format
    // passed below.
    auto* pixels = new uint8_t[3]{10, 20, 30};
    const auto texture =
        textures.createTexture(vrdx::URI::create(L"file:/tex/a.png"), 1, 1, vrdx::Texture::RGB8, pixels);
    vrdx::MaterialBuilder builder;
    builder.color_r(0.5);
    // The texture and its path form parallel one-element lists.
    builder.diffuseMap({texture}, {L"tex/a.png"});
    results.push_back(builder.createSharedAndReset());
  }
};

// D needs a default constructor and must convert to vrdx::Extension, because create() returns a
// plain new D.
template <typename D> class TestDecoderFactory final : public vrdx::DecoderFactory {
public:
  // The one id serves as ID, name and description. It is also copied into mID, since the getters
  // return references and need a string that lives as long as the factory.
  TestDecoderFactory(const wchar_t* id, const wchar_t* extension)
      : vrdx::DecoderFactory(vrd::CT_MATERIAL, id, id, id, vrdx::FileExtensions(extension), nullptr, ER_NONE), mID(id) {
  }
  vrdx::Extension* create() const override { return new D(); }
  const std::wstring& getID() const override { return mID; }
  const std::wstring& getName() const override { return mID; }
  const std::wstring& getDescription() const override { return mID; }
  vrd::ContentType getContentType() const override { return vrd::CT_MATERIAL; }

private:
  const std::wstring mID;
};

} // namespace vrdtestplugin

// C linkage keeps the exported name unmangled, so it can be looked up by plain name in the loaded
// library.
extern "C" VRD_API void registerExtensionFactories(vrdx::ExtensionManager* manager) {
  manager->addFactory(
      new vrdtestplugin::TestDecoderFactory<vrdtestplugin::CrossDecoder>(L"test.materials.CrossDecoder", L".cross"));
  manager->addFactory(new vrdtestplugin::TestDecoderFactory<vrdtestplugin::BuilderDecoder>(
      L"test.materials.BuilderDecoder", L".built"));
}

// The plug-in keeps no pointer to the factories it added, so it has nothing to release here.
extern "C" VRD_API void unregisterExtensionFactories(vrdx::ExtensionManager*) {}

extern "C" VRD_API int getVersionMajor() {
  return 3;
}

extern "C" VRD_API int getVersionMinor() {
  return 3;
}
