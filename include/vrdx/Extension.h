//===- vrdx/Extension.h - Base of every extension -------------------------===//
#ifndef VRDX_EXTENSION_H
#define VRDX_EXTENSION_H

#include "vrd/ContentType.h"
#include "vrd/Export.h"

#include <cstdint>
#include <string>

namespace vrdx {

/// Base of every encoder, decoder, stream adaptor and resolve-map provider.
/// Extensions are made by their factories and deleted through this class.
class VRD_API Extension {
public:
  /// The kind of an extension.
  enum ExtensionType : int32_t {
    ET_UNDEFINED = 0,
    ET_STREAM_ADAPTOR = 1,
    ET_RESOLVEMAP_PROVIDER = 2,
    ET_ENCODER = 3,
    ET_DECODER = 4,
    ET_COUNT = 5 ///< the number of kinds; not a kind
  };

  virtual ~Extension();
  virtual ExtensionType getExtensionType() const = 0;
  virtual vrd::ContentType getContentType() const = 0;

  /// The kind named \p name ("decoder"; case-sensitive); ET_COUNT when no
  /// kind has that name.
  static ExtensionType toExtensionType(const std::wstring& name);
  /// The content type named \p name ("table"; case-sensitive); CT_COUNT when
  /// no type has that name.
  static vrd::ContentType toContentType(const std::wstring& name);
  /// The name of \p type; throws std::invalid_argument "extension type is out
  /// of range" outside ET_UNDEFINED to ET_DECODER.
  static const std::wstring& toString(const ExtensionType& type);
  /// The name of \p type; throws std::invalid_argument "content type is out of
  /// range" outside CT_UNDEFINED to CT_TABLE.
  static const std::wstring& toString(const vrd::ContentType& type);

protected:
  Extension() = default;
  Extension(const Extension&) = default;
  Extension& operator=(const Extension&) = default;
};

} // namespace vrdx

#endif // VRDX_EXTENSION_H
