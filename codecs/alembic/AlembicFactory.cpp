//===- codecs/alembic/AlembicFactory.cpp - The Alembic encoder's factory --===//
#include "codecs/alembic/AlembicFactory.h"

#include "codecs/alembic/AlembicEncoderInfo.h"

namespace alembic {

const vrd::EncoderInfo* AlembicEncoderFactory::buildEncoderInfo() {
  return buildAlembicEncoderInfo();
}

} // namespace alembic
