//===- core/derivation/AssetRequester.h - Who asks for an asset -----------===//
#ifndef VRD_CORE_DERIVATION_ASSETREQUESTER_H
#define VRD_CORE_DERIVATION_ASSETREQUESTER_H

#include <memory>
#include <string>

/// The running rule that asks for an asset: it names the project the asset
/// name belongs to and takes the rule errors of failed assets. The
/// interpreter implements it; asset access never sees more of it.
class AssetRequester {
public:
  virtual ~AssetRequester();
  /// The project of the running rule file; null or empty for the main one.
  virtual std::shared_ptr<const std::wstring> getImportPrefix() const = 0;
  /// Adds an error record for the current shape; the rule goes on.
  virtual void reportError(const std::wstring& message) = 0;
};

#endif // VRD_CORE_DERIVATION_ASSETREQUESTER_H
