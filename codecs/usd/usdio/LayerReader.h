//===- codecs/usd/usdio/LayerReader.h - Layers read by their format -------===//
//
// A layer's format comes from its identifier's extension (of the innermost
// packaged path): ".usda" is text and ".usdc" crate, whatever the first
// bytes claim; ".usd" is told by its content, the crate magic or "#usda";
// ".usdz" is a package, read as its root layer.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDIO_LAYERREADER_H
#define VRD_CODECS_USD_USDIO_LAYERREADER_H

#include "codecs/usd/usdio/Error.h"
#include "codecs/usd/usdio/Layer.h"
#include "codecs/usd/usdio/Resolver.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace usdio {

/// The extension of the innermost packaged path of \p identifier, without
/// its dot, in lower case ("pkg.usdz[a.USDA]" → "usda").
std::string layerExtension(const std::string& identifier);

/// The layer in \p bytes, read by the format \p identifier names; a
/// package's bytes share \p buffer. Throws usdio::Error naming the layer.
Layer readLayer(const std::shared_ptr<const char>& buffer, size_t size, const std::string& identifier,
                std::vector<std::string>* warnings = nullptr);
Layer readLayer(std::string_view bytes, const std::string& identifier, std::vector<std::string>* warnings = nullptr);

/// The layer at \p resolvedPath: opened by \p resolver, inside packages from
/// the bytes of the outermost one. Throws usdio::Error when it cannot be
/// opened or read.
Layer openLayer(const Resolver& resolver, const std::string& resolvedPath,
                std::vector<std::string>* warnings = nullptr);

} // namespace usdio

#endif // VRD_CODECS_USD_USDIO_LAYERREADER_H
