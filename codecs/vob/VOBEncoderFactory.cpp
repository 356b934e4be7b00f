//===- codecs/vob/VOBEncoderFactory.cpp - The VOB plug-in's one factory ---===//
#include "codecs/vob/VOBEncoderFactory.h"

#include "codecs/vob/VOBEncoderInfo.h"

namespace vob {

const vrd::EncoderInfo* VOBEncoderFactory::buildEncoderInfo() {
  return buildVOBEncoderInfo();
}

} // namespace vob
