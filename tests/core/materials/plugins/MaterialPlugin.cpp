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
#include "vrdx/ShaderBuilder.h"

#include <string>

namespace vrdtestplugin {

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

class CrossDecoderFactory final : public vrdx::DecoderFactory {
public:
  CrossDecoderFactory()
      : vrdx::DecoderFactory(vrd::CT_MATERIAL, mID, mID, mID, vrdx::FileExtensions(L".cross"), nullptr, ER_NONE) {}
  vrdx::Extension* create() const override { return new CrossDecoder(); }
  const std::wstring& getID() const override { return mID; }
  const std::wstring& getName() const override { return mID; }
  const std::wstring& getDescription() const override { return mID; }
  vrd::ContentType getContentType() const override { return vrd::CT_MATERIAL; }

private:
  static inline const std::wstring mID = L"test.materials.CrossDecoder";
};

} // namespace vrdtestplugin

extern "C" VRD_API void registerExtensionFactories(vrdx::ExtensionManager* manager) {
  manager->addFactory(new vrdtestplugin::CrossDecoderFactory());
}

extern "C" VRD_API void unregisterExtensionFactories(vrdx::ExtensionManager*) {}

extern "C" VRD_API int getVersionMajor() {
  return 3;
}

extern "C" VRD_API int getVersionMinor() {
  return 3;
}
