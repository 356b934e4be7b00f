//===- codecs/usd/usdio/ShadeAuthoring.h - Materials, shaders, connections ===//
#ifndef VRD_CODECS_USD_USDIO_SHADEAUTHORING_H
#define VRD_CODECS_USD_USDIO_SHADEAUTHORING_H

#include "codecs/usd/usdio/Stage.h"

#include <string>

namespace usdio {

Prim defineMaterial(Stage& stage, const Path& path);
Prim defineShader(Stage& stage, const Path& path);

/// uniform token info:id = \p id ("UsdPreviewSurface").
void setShaderId(const Prim& shader, const std::string& id);
/// "inputs:<name>" of \p typeName.
AttributeSpec& createInput(const Prim& prim, const std::string& name, const std::string& typeName);
/// "outputs:<name>" of \p typeName.
AttributeSpec& createOutput(const Prim& prim, const std::string& name, const std::string& typeName);
/// <input>.connect = </source.outputs:<outputName>>. Throws
/// std::invalid_argument, connecting nothing, when \p source has no such
/// output.
void connectToSource(AttributeSpec& input, const Prim& source, const std::string& outputName);
/// token outputs:surface on \p material connected to \p shader's
/// "outputs:<outputName>".
void setSurfaceOutput(const Prim& material, const Prim& shader, const std::string& outputName = "surface");

} // namespace usdio

#endif // VRD_CODECS_USD_USDIO_SHADEAUTHORING_H
