//===- vrdx/ExtensionManager.h - Registry of extension factories ----------===//
#ifndef VRDX_EXTENSIONMANAGER_H
#define VRDX_EXTENSIONMANAGER_H

#include "vrd/ContentType.h"
#include "vrd/Export.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace vrd {
class AttributeMap;
class Callbacks;
class DecoderInfo;
class EncoderInfo;
} // namespace vrd

namespace vrdx {

class Decoder;
class Encoder;
class ExtensionFactory;
class ResolveMapProvider;
class StreamAdaptor;
class URI;

/// The process-wide registry of extension factories: loads plug-ins and makes
/// encoders, decoders, stream adaptors and resolve-map providers by id or by
/// choosing the best factory for a URI. Extensions it makes are deleted
/// through their virtual destructors when the last shared pointer goes.
class VRD_API ExtensionManager {
public:
  virtual ~ExtensionManager();

  /// Registers \p factory under its id; the manager owns it.
  virtual void addFactory(ExtensionFactory* factory) = 0;
  /// Appends the ids of the encoder factories, in id order.
  virtual void listEncoderIds(std::vector<std::wstring>& ids) = 0;
  /// Appends the ids of the decoder factories, in id order.
  virtual void listDecoderIds(std::vector<std::wstring>& ids) = 0;
  /// A new description owned by the caller (released with destroy()); throws
  /// StatusException 20 for an unknown id.
  virtual vrd::EncoderInfo* createEncoderInfo(const std::wstring& id) = 0;
  /// A new description owned by the caller (released with destroy()); throws
  /// StatusException 19 for an unknown id.
  virtual vrd::DecoderInfo* createDecoderInfo(const std::wstring& id) = 0;
  /// A new encoder; \p options and \p callbacks are not owned.
  virtual std::shared_ptr<Encoder> createEncoder(const std::wstring& id, const vrd::AttributeMap* options,
                                                 vrd::Callbacks* callbacks) = 0;
  virtual std::shared_ptr<Decoder> createDecoder(const std::wstring& id) = 0;
  /// A new decoder of the best factory for \p contentType and \p uri.
  virtual std::shared_ptr<Decoder> createDecoder(vrd::ContentType contentType, const std::shared_ptr<URI>& uri) = 0;
  /// A new adaptor of the best factory for \p uri; never empty.
  virtual std::shared_ptr<StreamAdaptor> createStreamAdaptor(const std::shared_ptr<URI>& uri) = 0;
  /// A new provider of the best factory for \p uri; never empty.
  virtual std::shared_ptr<ResolveMapProvider> createResolveMapProvider(const std::shared_ptr<URI>& uri) = 0;
  /// Registers the built-in factories on the first call, then loads the
  /// plug-ins found at the \p count paths.
  virtual void init(const wchar_t* const* pluginPaths, size_t count) = 0;

  /// The current manager. Only valid while the runtime is initialised;
  /// without a manager throws StatusException 34 ("not initialized").
  static ExtensionManager& instance();
  /// Replaces the current manager; null clears it.
  static void setInstance(ExtensionManager* manager);

protected:
  ExtensionManager() = default;
  ExtensionManager(const ExtensionManager&) = default;
  ExtensionManager& operator=(const ExtensionManager&) = default;
};

} // namespace vrdx

#endif // VRDX_EXTENSIONMANAGER_H
