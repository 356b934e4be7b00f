//===- codecs/usd/usdio/SchemaTypes.h - Prim types and what they derive from ===//
#ifndef VRD_CODECS_USD_USDIO_SCHEMATYPES_H
#define VRD_CODECS_USD_USDIO_SCHEMATYPES_H

#include <string>

namespace usdio {

/// True when the prim type \p typeName is \p schema or derives from it:
/// Mesh → PointBased → Gprim → Boundable → Xformable → Imageable, Cube →
/// Gprim, PointInstancer → Boundable, Material → NodeGraph, and the like.
/// Every known type derives from "Typed"; an unknown one is only itself.
bool isSchemaA(const std::string& typeName, const std::string& schema);

} // namespace usdio

#endif // VRD_CODECS_USD_USDIO_SCHEMATYPES_H
