//===- codecs/collada/ColladaDecoder.h - COLLADA assets as geometry --------===//
#ifndef VRD_CODECS_COLLADA_COLLADADECODER_H
#define VRD_CODECS_COLLADA_COLLADADECODER_H

#include "vrdx/GeometryDecoder.h"

#include <string>
#include <vector>

namespace vrdx {
class AttributableSetter;
}

namespace collada {

/// One shape attribute stored under an `extra` technique of profile
/// "Plenwick": key, type ("bool", "int", "float", "string"; any other sets
/// nothing) and one text per `v` element.
struct ExtraAttributeRecord {
  std::string key;
  std::string type;
  std::vector<std::string> values;
};

/// Sets each record on \p setter: one value as a value, two or more as an
/// array. Ints are signed 32-bit decimals, floats complete decimal numbers,
/// both after trimming XML white space; anything else throws
/// std::invalid_argument naming the key. Bools follow vrdx::boolFromString,
/// strings are kept as written.
void applyExtraAttributes(const std::vector<ExtraAttributeRecord>& records, vrdx::AttributableSetter& setter);

/// Reads a ".dae" document (COLLADA 1.4.x or 1.5.0) into one geometry: the
/// meshes of every geometry and controller instance of the visual scene,
/// placed by the node hierarchy, scaled to meters, turned to Y up, with the
/// shape attributes of its "Plenwick" extras. Two schema violations common
/// exporters write are repaired first. Problems the import steps over are
/// appended to the warnings, one line each; everything that ends a decode
/// is a std::runtime_error naming the URI. The document's DOCTYPE reaches
/// no file and no network (the area refuses every external entity).
class ColladaDecoder : public vrdx::GeometryDecoder {
public:
  ~ColladaDecoder() override;
  void decode(std::vector<std::shared_ptr<vrdx::Content>>& results, std::istream& stream, vrd::Cache* cache,
              const std::wstring& key, const vrdx::ResolveMap* resolveMap, std::wstring& warnings) override;
};

} // namespace collada

#endif // VRD_CODECS_COLLADA_COLLADADECODER_H
