//===- codecs/citygml/CityGMLEncoderFactory.cpp - The CityGML encoder's factory ===//
#include "codecs/citygml/CityGMLEncoderFactory.h"

#include "codecs/citygml/CityGMLEncoderInfo.h"

namespace citygml {

const vrd::EncoderInfo* CityGMLEncoderFactory::buildEncoderInfo() {
  return buildCityGMLEncoderInfo();
}

} // namespace citygml
