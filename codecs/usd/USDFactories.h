//===- codecs/usd/USDFactories.h - The USD plug-in's four factories -------===//
//
// One instance of each per load of the plug-in (vrdx::Singleton), handed to
// the extension manager, which deletes it at shut-down; the instance pointer
// is forgotten then, so a later start-up in the same process builds fresh
// factories instead of handing out freed ones.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDFACTORIES_H
#define VRD_CODECS_USD_USDFACTORIES_H

#include "codecs/encoder_support/EncoderFactorySingleton.h"
#include "codecs/usd/USDExtensions.h"
#include "codecs/usd/USDOptions.h"

#include "vrdx/DecoderFactory.h"
#include "vrdx/ResolveMapProviderFactory.h"
#include "vrdx/Singleton.h"
#include "vrdx/StreamAdaptorFactory.h"

#include <memory>
#include <string>

namespace vrdx {
class URI;
}

namespace usd {

class USDEncoderFactory : public common::EncoderFactorySingleton<USDEncoderFactory, USDEncoder, USDOptionsValidator> {
public:
  /// The encoder's description: ids and texts, ".usdc;.usdz;", the icon, the
  /// ten defaults, the validator and the annotations.
  static const vrd::EncoderInfo* buildEncoderInfo();

private:
  friend class vrdx::Singleton<USDEncoderFactory>;
  USDEncoderFactory() = default;
};

/// Called at the start of every description build (tests count and fail
/// builds with it); null for none.
using EncoderInfoBuildHook = void (*)();
void setEncoderInfoBuildHook(EncoderInfoBuildHook hook);

class USDDecoderFactory : public vrdx::DecoderFactory, public vrdx::Singleton<USDDecoderFactory> {
public:
  vrdx::Extension* create() const override;
  const std::wstring& getID() const override;
  const std::wstring& getName() const override;
  const std::wstring& getDescription() const override;
  vrd::ContentType getContentType() const override { return vrd::CT_GEOMETRY; }

private:
  friend class vrdx::Singleton<USDDecoderFactory>;
  USDDecoderFactory();
};

class USDResolveMapProviderFactory : public vrdx::ResolveMapProviderFactory,
                                     public vrdx::Singleton<USDResolveMapProviderFactory> {
public:
  vrdx::Extension* create() const override;
  const std::wstring& getID() const override;
  const std::wstring& getName() const override;
  const std::wstring& getDescription() const override;
  /// isUSDExtensionURI.
  bool canHandleURI(std::shared_ptr<vrdx::URI> uri) const override;

private:
  friend class vrdx::Singleton<USDResolveMapProviderFactory>;
  USDResolveMapProviderFactory() = default;
};

class USDAdaptorFactory : public vrdx::StreamAdaptorFactory, public vrdx::Singleton<USDAdaptorFactory> {
public:
  vrdx::Extension* create() const override;
  const std::wstring& getID() const override;
  const std::wstring& getName() const override;
  const std::wstring& getDescription() const override;
  float getMerit() const override { return 2.0f; }
  /// isUSDPackageEntryURI.
  bool canHandleURI(std::shared_ptr<vrdx::URI> uri) const override;

private:
  friend class vrdx::Singleton<USDAdaptorFactory>;
  USDAdaptorFactory() = default;
};

/// A composite URI whose scheme is exactly "usd".
bool isUSDPackageEntryURI(const std::shared_ptr<vrdx::URI>& uri);
/// A URI whose extension, lower-cased (A-Z only), begins with ".usd".
bool isUSDExtensionURI(const std::shared_ptr<vrdx::URI>& uri);

} // namespace usd

#endif // VRD_CODECS_USD_USDFACTORIES_H
