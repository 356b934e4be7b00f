//===- codecs/citygml/CityGMLDecoderFactory.cpp - The CityGML decoder's factory ===//
#include "codecs/citygml/CityGMLDecoderFactory.h"

#include "codecs/citygml/CityGMLDecoder.h"

#include "vrdx/FileExtensions.h"

namespace citygml {

namespace {

// Describes the CityGML decoder to the plug-in framework as a geometry decoder for ".gml" and
// creates its instances. The constructor and the getters share these function-local statics, which
// are built on first use and so are ready even if a factory is constructed during static
// initialization.
const std::wstring& decoderId() {
  static const std::wstring id = L"com.ostrell.vrd.codecs.CityGMLDecoder";
  return id;
}

const std::wstring& decoderName() {
  static const std::wstring name = L"CityGML Decoder";
  return name;
}

const std::wstring& decoderDescription() {
  static const std::wstring description = L"Decoder for the CityGML format";
  return description;
}

} // namespace

CityGMLDecoderFactory::CityGMLDecoderFactory()
    : vrdx::DecoderFactory(vrd::CT_GEOMETRY, decoderId(), decoderName(), decoderDescription(),
                           vrdx::FileExtensions(L".gml"), nullptr, vrdx::DecoderFactory::ER_NONE) {}

// Each call gives a new decoder with empty caches. The factory keeps no pointer to it.
vrdx::Extension* CityGMLDecoderFactory::create() const {
  return new CityGMLDecoder();
}

const std::wstring& CityGMLDecoderFactory::getID() const {
  return decoderId();
}

const std::wstring& CityGMLDecoderFactory::getName() const {
  return decoderName();
}

const std::wstring& CityGMLDecoderFactory::getDescription() const {
  return decoderDescription();
}

} // namespace citygml
