//===- codecs/fbx/FBXFactories.h - The FBX plug-in's four factories -------===//
//
// One instance of each per load of the plug-in (vrdx::Singleton), handed to
// the extension manager, which deletes it at shut-down; the instance pointer
// is forgotten then, so a later start-up in the same process builds fresh
// factories.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_FBX_FBXFACTORIES_H
#define VRD_CODECS_FBX_FBXFACTORIES_H

#include "codecs/encoder_support/EncoderFactorySingleton.h"
#include "codecs/fbx/FBXEncoder.h"
#include "codecs/fbx/FBXEncoderOptionsValidator.h"

#include "vrdx/DecoderFactory.h"
#include "vrdx/ResolveMapProviderFactory.h"
#include "vrdx/Singleton.h"
#include "vrdx/StreamAdaptorFactory.h"

namespace fbx {

class FBXAdaptorFactory : public vrdx::StreamAdaptorFactory, public vrdx::Singleton<FBXAdaptorFactory> {
public:
  vrdx::Extension* create() const override;
  const std::wstring& getID() const override;
  const std::wstring& getName() const override;
  const std::wstring& getDescription() const override;
  /// isEmbeddedDataURI.
  bool canHandleURI(std::shared_ptr<vrdx::URI> uri) const override;

private:
  friend class vrdx::Singleton<FBXAdaptorFactory>;
  FBXAdaptorFactory() = default;
};

class FBXDecoderFactory : public vrdx::DecoderFactory, public vrdx::Singleton<FBXDecoderFactory> {
public:
  vrdx::Extension* create() const override;
  const std::wstring& getID() const override;
  const std::wstring& getName() const override;
  const std::wstring& getDescription() const override;
  vrd::ContentType getContentType() const override { return vrd::CT_GEOMETRY; }

private:
  friend class vrdx::Singleton<FBXDecoderFactory>;
  FBXDecoderFactory();
};

class FBXEncoderFactory
    : public common::EncoderFactorySingleton<FBXEncoderFactory, FBXEncoder, FBXEncoderOptionsValidator> {
public:
  /// The FBX encoder's description (FBXEncoderInfo.h).
  static const vrd::EncoderInfo* buildEncoderInfo();

private:
  friend class vrdx::Singleton<FBXEncoderFactory>;
  FBXEncoderFactory() = default;
};

class FBXResolveMapProviderFactory : public vrdx::ResolveMapProviderFactory,
                                     public vrdx::Singleton<FBXResolveMapProviderFactory> {
public:
  vrdx::Extension* create() const override;
  const std::wstring& getID() const override;
  const std::wstring& getName() const override;
  const std::wstring& getDescription() const override;
  /// isFbxURI.
  bool canHandleURI(std::shared_ptr<vrdx::URI> uri) const override;

private:
  friend class vrdx::Singleton<FBXResolveMapProviderFactory>;
  FBXResolveMapProviderFactory() = default;
};

} // namespace fbx

#endif // VRD_CODECS_FBX_FBXFACTORIES_H
