//===- codecs/usd/USDMetadataWriter.h - Initial-shape attributes on its prim ===//
//
// The metadata of an initial shape, written as custom uniform attributes on
// its prim: the "/enc/metaData/" keys under Plenwick:Object, the object id
// as Plenwick:ID, its seed, rule file and start rule under Plenwick:Rule and
// its rule attributes under Plenwick:Rule:User. A key that cannot be
// written costs one warning and nothing else.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDMETADATAWRITER_H
#define VRD_CODECS_USD_USDMETADATAWRITER_H

#include "codecs/usd/USDConstants.h"
#include "codecs/usd/usdio/Stage.h"

#include <string>

namespace vrd {
class AttributeMap;
class InitialShape;
} // namespace vrd

namespace usd {

enum class PrefixMode {
  Include, ///< only keys that begin with the prefix, without it
  Exclude  ///< only keys that do not begin with it, whole
};

/// Every selected key of \p attributes in the map's key order, by its type,
/// under \p nameSpace. An empty \p prefix takes every key whole.
void writeAttributes(const usdio::Prim& prim, const Namespace& nameSpace, const vrd::AttributeMap& attributes,
                     const std::wstring& prefix, PrefixMode mode);

void writeInitialShapeMetadata(const usdio::Prim& prim, const vrd::InitialShape& initialShape);

} // namespace usd

#endif // VRD_CODECS_USD_USDMETADATAWRITER_H
