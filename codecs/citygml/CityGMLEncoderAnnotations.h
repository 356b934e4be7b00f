//===- codecs/citygml/CityGMLEncoderAnnotations.h - Annotations of the encoder's options ===//
//
// Over any annotator with vrdx::EncodeOptionsAnnotator's option() chain, so
// that tests can record the order of the calls.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_CITYGML_CITYGMLENCODERANNOTATIONS_H
#define VRD_CODECS_CITYGML_CITYGMLENCODERANNOTATIONS_H

#include <string>

namespace citygml {

/// Labels, orders, groups, descriptions, hidden flags and the range, key by
/// key in the order baseName, LOD, errorFallback, srsName, mergeVertices,
/// vertexPrecision; globalOffset gets none. The srsName description keeps
/// asking for text escaped for XML, although the document writer escapes it
/// (a pre-escaped name comes out escaped twice).
template <typename Annotator> void annotateCityGMLEncoderOptions(Annotator& a) {
  // The option chains hold the key by reference: named texts outlive them.
  const std::wstring GENERAL_SETTINGS = L"General Settings";
  const std::wstring GEOMETRY = L"Geometry";
  const std::wstring BASE_NAME = L"baseName";
  const std::wstring LOD = L"LOD";
  const std::wstring ERROR_FALLBACK = L"errorFallback";
  const std::wstring SRS_NAME = L"srsName";
  const std::wstring MERGE_VERTICES = L"mergeVertices";
  const std::wstring VERTEX_PRECISION = L"vertexPrecision";
  a.option(BASE_NAME)
      .setLabel(L"Base Name")
      .setOrder(0)
      .setGroup(GENERAL_SETTINGS, 0)
      .setDescription(L"Sets the base name of the written CityGML file.");
  a.option(LOD)
      .setLabel(L"Level of Detail")
      .setOrder(1)
      .setGroup(GENERAL_SETTINGS, 0)
      .setDescription(L"Sets the level of detail of exported geometry in the written CityGML file.");
  a.option(ERROR_FALLBACK).flagAsHidden();
  a.option(SRS_NAME)
      .setLabel(L"Spatial Reference System Name")
      .setOrder(2)
      .setGroup(GENERAL_SETTINGS, 0)
      .setDescription(L"Sets the name of the Spatial Reference System referenced in Envelope tags. This string must "
                      L"be correctly escaped for XML.")
      .flagAsHidden();
  a.option(MERGE_VERTICES)
      .setLabel(L"Merge Vertices Within Precision")
      .setOrder(9040)
      .setGroup(GEOMETRY, 1)
      .setDescription(L"Finds co-incidental vertices (using the precision distance) and shares their index.");
  a.option(VERTEX_PRECISION)
      .setLabel(L"Vertex Precision")
      .setOrder(9010)
      .setGroup(GEOMETRY, 1)
      .setDescription(L"Specifies the minimal distance between vertices.")
      .setRange(1e-10, 1);
}

} // namespace citygml

#endif // VRD_CODECS_CITYGML_CITYGMLENCODERANNOTATIONS_H
