//===- vrdx/AssetError.h - A problem with an asset of a rule --------------===//
#ifndef VRDX_ASSETERROR_H
#define VRDX_ASSETERROR_H

#include <cstdint>
#include <memory>
#include <string>

namespace vrdx {

class URI;

/// A problem found while a derivation loaded an asset (or read the initial
/// shape's attributes). Shared (std::shared_ptr) and never changed once made.
struct AssetError {
  /// 0 error, 1 warning.
  int32_t level = 0;
  /// The asset key as the rule gave it.
  std::wstring key;
  /// Where the key resolved to. When it was not found, the shared empty URI
  /// (URI::create(): never null, not valid, empty text).
  std::shared_ptr<URI> uri;
  std::wstring message;
};

} // namespace vrdx

#endif // VRDX_ASSETERROR_H
