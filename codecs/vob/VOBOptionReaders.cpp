//===- codecs/vob/VOBOptionReaders.cpp - The VOB encoder's option values --===//
#include "codecs/vob/VOBOptionReaders.h"

#include "codecs/common/OptionReaders.h"
#include "codecs/common/Options.h"
#include "codecs/encoder_support/CatalogueOptions.h"

#include "vrd/AttributeMap.h"
#include "vrd/Status.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vob {

namespace {

namespace opts = common::options;

// NaN has to be caught before the clamp, since std::clamp would pass it through. Otherwise 0 and
// negative values become 1e-05, and 5 becomes 1.
double readClampedPrecision(const vrd::AttributeMap& options, const std::wstring& key, double fallback) {
  vrd::Status status = vrd::STATUS_OK;
  const double value = options.getFloat(key.c_str(), &status);
  if (status != vrd::STATUS_OK || std::isnan(value))
    return fallback;
  return std::clamp(value, 1e-05, 1.0);
}

} // namespace

// Picks entries of the shared list by their ids. The static is built on the first call and lives
// to the end of the program, so callers may keep the reference.
const vrdx::StringEnum& meshGranularityChoices() {
  static const vrdx::StringEnum choices(opts::meshGranularity::enumerants(), {0, 1});
  return choices;
}

// The ids must keep their shared values 2 and 3, because preparationFlags casts the chosen number
// straight to a VertexNormalProcessor::Action.
const vrdx::StringEnum& vertexNormalsChoices() {
  static const vrdx::StringEnum choices(opts::vertexNormals::enumerants(), {2, 3});
  return choices;
}

const vrdx::StringEnum& textureCoordinatesChoices() {
  static const vrdx::StringEnum choices(opts::textureCoordinates::enumerants(), {0, 1});
  return choices;
}

// Accepts the whole shared list, unlike the readers that pass one of the subsets above.
int readFileGranularity(const vrd::AttributeMap& options) {
  return common::readEnumOption(options, opts::fileGranularity::key(), opts::fileGranularity::enumerants(), 0);
}

int readMeshGranularity(const vrd::AttributeMap& options) {
  return common::readEnumOption(options, opts::meshGranularity::key(), meshGranularityChoices(), 1);
}

// The fallback must itself be in the subset, as the validator looks its name up there; 0 would not
// be.
int readVertexNormals(const vrd::AttributeMap& options) {
  return common::readEnumOption(options, opts::vertexNormals::key(), vertexNormalsChoices(), 2);
}

int readTextureCoordinates(const vrd::AttributeMap& options) {
  return common::readEnumOption(options, opts::textureCoordinates::key(), textureCoordinatesChoices(), 1);
}

int readLocalOffset(const vrd::AttributeMap& options) {
  return common::readEnumOption(options, opts::localOffset::key(), opts::localOffset::enumerants(), 0);
}

int readExistingFiles(const vrd::AttributeMap& options) {
  return common::readEnumOption(options, opts::existingFiles::key(), opts::existingFiles::enumerants(), 0);
}

double readVertexPrecision(const vrd::AttributeMap& options) {
  return readClampedPrecision(options, opts::vertexPrecision::key(), 0.001);
}

double readNormalPrecision(const vrd::AttributeMap& options) {
  return readClampedPrecision(options, opts::normalPrecision::key(), 0.001);
}

// The default is ten times finer than the one for vertices and normals.
double readTexcoordPrecision(const vrd::AttributeMap& options) {
  return readClampedPrecision(options, opts::texcoordPrecision::key(), 0.0001);
}

// 2 becomes 4 and 20 becomes 16. The fallback must lie within this range, as it is not clamped.
int32_t readMaxAtlasDim(const vrd::AttributeMap& options) {
  vrd::Status status = vrd::STATUS_OK;
  const int32_t value = options.getInt(opts::maxAtlasDim::key().c_str(), &status);
  return status == vrd::STATUS_OK ? std::clamp(value, 4, 16) : 11;
}

} // namespace vob
