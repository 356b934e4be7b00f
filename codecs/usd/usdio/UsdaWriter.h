//===- codecs/usd/usdio/UsdaWriter.h - Layers as USDA text ----------------===//
//
// The layout, four spaces per level:
//
//   #usda 1.0
//   (
//       doc = "…"                         layer metadata, when any, in this order:
//       customLayerData = { … }           doc, customLayerData, defaultPrim,
//       defaultPrim = "World"             endTimeCode, framesPerSecond,
//       metersPerUnit = 1                 metersPerUnit, startTimeCode, subLayers,
//       upAxis = "Y"                      timeCodesPerSecond, upAxis
//   )
//
//   def Xform "World" (                   prim metadata, when any: doc, active,
//       kind = "component"                apiSchemas, customData, hidden, inherits,
//   )                                     instanceable, kind, payload, references,
//   {                                     specializes, variants, variantSets
//       custom uniform float a = 1        properties in their order
//       float3 b.timeSamples = { 0: (0, 0, 0), }
//       token c.connect = </M/S.outputs:x>
//       rel material:binding = </M>
//
//       def Mesh "child"                  children, a blank line before each
//       {
//       }
//       variantSet "v" = { "a" { … } }    variant sets last
//   }
//
// An attribute line is "[custom ][uniform ]<type> <name>[ = <default>]"
// with its field metadata in parentheses (interpolation, elementSize,
// customData, doc, hidden); time samples and connections get lines of their
// own. List edits are written "delete", "add", "prepend", "append",
// "reorder" in this order, or without a keyword when explicit; one path or
// reference without brackets, several in brackets. Numbers are the shortest
// texts that read back to the same value of their own precision (a float
// 0.1 is "0.1"), "inf", "-inf" and "nan" for the non-finite ones, never
// grouped or localised; bools are 1 and 0. Strings are quoted, with quote,
// backslash, line feed, carriage return and tab escaped by a backslash and
// other control characters as \xHH; UTF-8 is kept as it is. Asset paths are @…@, or
// @@@…@@@ when the path holds "@" (with "@@@" escaped as "\@@@").
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDIO_USDAWRITER_H
#define VRD_CODECS_USD_USDIO_USDAWRITER_H

#include "codecs/usd/usdio/Layer.h"

#include <string>

namespace usdio {

class UsdaWriter {
public:
  /// The whole layer as text.
  static std::string write(const Layer& layer);
  /// Writes the text to \p path; throws std::runtime_error naming the path
  /// when the file cannot be written completely.
  static void writeFile(const Layer& layer, const std::string& path);
};

/// Shortest round-trip texts, as the writer uses them.
std::string formatFloat(float value);
std::string formatDouble(double value);

} // namespace usdio

#endif // VRD_CODECS_USD_USDIO_USDAWRITER_H
