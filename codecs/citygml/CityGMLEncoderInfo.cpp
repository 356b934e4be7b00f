//===- codecs/citygml/CityGMLEncoderInfo.cpp - The CityGML encoder's description ===//
#include "codecs/citygml/CityGMLEncoderInfo.h"

#include "codecs/citygml/CityGMLEncoderAnnotations.h"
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
  annotateCityGMLEncoderOptions(annotator);
  return builder.create();
}

} // namespace citygml
