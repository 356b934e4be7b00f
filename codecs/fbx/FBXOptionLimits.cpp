//===- codecs/fbx/FBXOptionLimits.cpp - The FBX encoder's clamped options -===//
#include "codecs/fbx/FBXOptionLimits.h"

#include "codecs/common/Options.h"

#include "vrd/AttributeMap.h"
#include "vrd/Status.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace fbx {

namespace {

// Reads the encoder's numeric options from an attribute map and forces them into the header's
// ranges. The three precision readers share readPrecision and differ only in key and fallback,
// which a failed read or a NaN returns as it is.
double readPrecision(const vrd::AttributeMap& options, const std::wstring& key, double fallback) {
  vrd::Status status = vrd::STATUS_OK;
  const double value = options.getFloat(key.c_str(), &status);
  // A NaN has no place in the range; it counts as missing.
  if (status != vrd::STATUS_OK || std::isnan(value))
    return fallback;
  // With the bounds of the header, 5.0 becomes 1.0 and 0 becomes 0.00001. NaN must be gone by now,
  // because its comparisons are false and clamp would hand it back.
  return std::clamp(value, MIN_PRECISION, MAX_PRECISION);
}

} // namespace

double readVertexPrecision(const vrd::AttributeMap& options) {
  return readPrecision(options, common::options::vertexPrecision::key(), 0.001);
}

double readNormalPrecision(const vrd::AttributeMap& options) {
  return readPrecision(options, common::options::normalPrecision::key(), 0.001);
}

double readTexcoordPrecision(const vrd::AttributeMap& options) {
  return readPrecision(options, common::options::texcoordPrecision::key(), 0.0001);
}

// A failed read gives 11, while 2 becomes 4 and 100 becomes 16.
int32_t readMaxAtlasDim(const vrd::AttributeMap& options) {
  vrd::Status status = vrd::STATUS_OK;
  const int32_t value = options.getInt(common::options::maxAtlasDim::key().c_str(), &status);
  return status == vrd::STATUS_OK ? std::clamp(value, MIN_ATLAS_DIM, MAX_ATLAS_DIM) : 11;
}

} // namespace fbx
