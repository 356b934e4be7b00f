//===- codecs/citygml/CityGMLEncoderInfo.cpp - The CityGML encoder's description ===//
#include "codecs/citygml/CityGMLEncoderInfo.h"

#include "codecs/citygml/CityGMLEncoderOptionsValidator.h"
#include "codecs/citygml/CityGMLIcon.h"

#include "vrd/AttributeMapBuilder.h"
#include "vrd/Status.h"
#include "vrdx/EncodeOptionsAnnotator.h"
#include "vrdx/EncoderInfoBuilder.h"
#include "vrdx/StatusException.h"
#include "vrdx/VRDUtils.h"

#include <atomic>
#include <memory>

namespace citygml {

namespace {

std::atomic<EncoderInfoBuildHook> gBuildHook{nullptr};

void check(vrd::Status status) {
  if (status != vrd::STATUS_OK)
    throw vrdx::StatusException(status);
}

} // namespace

void writeCityGMLEncoderDefaults(vrd::AttributeMapBuilder& b) {
  static const double origin[3] = {0.0, 0.0, 0.0};
  check(b.setString(L"baseName", L"gml_default_name"));
  check(b.setInt(L"LOD", 4));
  check(b.setBool(L"errorFallback", true));
  check(b.setFloatArray(L"globalOffset", origin, 3));
  check(b.setBool(L"mergeVertices", true));
  check(b.setFloat(L"vertexPrecision", 0.001));
  check(b.setString(L"srsName", L""));
}

namespace {

// The srsName text is written into the document as it is; the description
// says so, although the writer escapes it (a pre-escaped name comes out
// escaped twice).
void annotate(vrdx::EncodeOptionsAnnotator& a) {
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

} // namespace

const std::wstring& encoderId() {
  static const std::wstring id = L"com.ostrell.vrd.codecs.CityGMLEncoder";
  return id;
}

void setEncoderInfoBuildHook(EncoderInfoBuildHook hook) {
  gBuildHook.store(hook);
}

const vrd::EncoderInfo* buildCityGMLEncoderInfo() {
  if (const EncoderInfoBuildHook hook = gBuildHook.load())
    hook();
  vrdx::EncoderInfoBuilder builder;
  builder.setID(encoderId());
  builder.setName(L"CityGML");
  builder.setDescription(L"Encodes geometry into the CityGML format");
  builder.setExtension(L".gml");
  builder.setType(vrd::CT_GEOMETRY);
  builder.setIcon(pluginIcon());

  const vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> defaults(vrd::AttributeMapBuilder::create());
  writeCityGMLEncoderDefaults(*defaults);
  builder.setDefaultOptions(defaults->createAttributeMapAndReset());
  builder.setValidator(std::make_shared<CityGMLEncoderOptionsValidator>());
  vrdx::EncodeOptionsAnnotator annotator(builder);
  annotate(annotator);
  return builder.create();
}

} // namespace citygml
