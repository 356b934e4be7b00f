//===- codecs/vob/VOBOptionsValidator.cpp - Corrected VOB encoder options -===//
#include "codecs/vob/VOBOptionsValidator.h"

#include "codecs/vob/VOBEncoderInfo.h"
#include "codecs/vob/VOBOptionReaders.h"

#include "codecs/common/Options.h"
#include "codecs/encoder_support/CatalogueOptions.h"
#include "codecs/encoder_support/CatalogueReaders.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"

namespace vob {

namespace {

namespace opts = common::options;

// These four must match the ids of the option lists, since they are compared with what the readers
// return.
constexpr int MEMORY_BUDGET = 0;
constexpr int START_SHAPE = 1;
constexpr int UVS_NONE = 0;
constexpr int OFFSET_NONE = 0;

// A builder refuses only null keys and texts, which these never are.
void writeChoice(vrd::AttributeMapBuilder& builder, const std::wstring& key, const vrdx::StringEnum& choices, int id) {
  // The id must be one that choices offers. The readers ensure this by falling back to an offered
  // default.
  static_cast<void>(builder.setString(key.c_str(), choices.getCValueById(id)));
}

// Without a states object only the corrected values are produced.
void setState(const std::shared_ptr<vrdx::OptionStates>& states, const std::wstring& key, bool disabled) {
  if (states != nullptr)
    states->setState(key, disabled ? vrdx::OptionStates::DISABLED : vrdx::OptionStates::ENABLED);
}

} // namespace

// Reads from the given options throughout and writes to the builder only, so a value corrected
// early does not affect a later read. The encoder uses the same readers, which keeps the values
// shown here equal to those it works with.
void VOBOptionsValidator::validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>& optionsPtr,
                                   vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& builderPtr,
                                   std::shared_ptr<vrdx::OptionStates>& states) {
  // Without options or a builder nothing is changed, not even the states.
  if (!optionsPtr || !builderPtr)
    return;
  const vrd::AttributeMap& options = *optionsPtr;
  vrd::AttributeMapBuilder& builder = *builderPtr;

  common::updateBaseNameOption(options, builder, fileExtension(), mNamePreparator);

  // These two are kept because they also decide which other options are enabled.
  const int fileGranularity = readFileGranularity(options);
  const int textureCoordinates = readTextureCoordinates(options);
  writeChoice(builder, opts::fileGranularity::key(), opts::fileGranularity::enumerants(), fileGranularity);
  writeChoice(builder, opts::meshGranularity::key(), meshGranularityChoices(), readMeshGranularity(options));
  writeChoice(builder, opts::vertexNormals::key(), vertexNormalsChoices(), readVertexNormals(options));
  writeChoice(builder, opts::textureCoordinates::key(), textureCoordinatesChoices(), textureCoordinates);
  writeChoice(builder, opts::localOffset::key(), opts::localOffset::enumerants(), readLocalOffset(options));
  writeChoice(builder, opts::existingFiles::key(), opts::existingFiles::enumerants(), readExistingFiles(options));

  setState(states, opts::memoryBudget::key(), fileGranularity != MEMORY_BUDGET);
  setState(states, opts::localOffset::key(), fileGranularity != START_SHAPE);
  // Must follow the general write of the local offset above, so that OFFSET_NONE is the last value
  // set. An offset chosen earlier is thus dropped as soon as the files are not split by start
  // shape.
  if (fileGranularity != START_SHAPE)
    writeChoice(builder, opts::localOffset::key(), opts::localOffset::enumerants(), OFFSET_NONE);
  setState(states, opts::mergeTexcoords::key(), textureCoordinates == UVS_NONE);

  const bool mergeTexcoords = common::getBoolOption(options, opts::mergeTexcoords::key(), true);
  // A precision matters only while its merging is on, and merging counts as on when the option is
  // missing.
  setState(states, opts::vertexPrecision::key(), !common::getBoolOption(options, opts::mergeVertices::key(), true));
  setState(states, opts::normalPrecision::key(), !common::getBoolOption(options, opts::mergeNormals::key(), true));
  // Needs both conditions: with no texture coordinates written the precision is disabled even if
  // merging is on.
  setState(states, opts::texcoordPrecision::key(), textureCoordinates == UVS_NONE || !mergeTexcoords);

  // The precisions and the atlas size are written even when their options are disabled, so they
  // are in range if they are enabled again.
  static_cast<void>(builder.setFloat(opts::vertexPrecision::key().c_str(), readVertexPrecision(options)));
  static_cast<void>(builder.setFloat(opts::normalPrecision::key().c_str(), readNormalPrecision(options)));
  static_cast<void>(builder.setFloat(opts::texcoordPrecision::key().c_str(), readTexcoordPrecision(options)));
  static_cast<void>(builder.setInt(opts::maxAtlasDim::key().c_str(), readMaxAtlasDim(options)));

  // These three only steer the states below; their values are not written back.
  const bool includeMaterials = common::getBoolOption(options, opts::includeMaterials::key(), true);
  const bool collectTextures = common::getBoolOption(options, opts::collectTextures::key(), true);
  const bool createTextureAtlases = common::getBoolOption(options, opts::createTextureAtlases::key(), false);
  // Each option depends on the ones before it. With materials off, all four options below are
  // disabled. With materials and collecting on but atlases off, only the atlas size and the wrap
  // border are.
  const bool atlasing = includeMaterials && collectTextures && createTextureAtlases;
  setState(states, opts::collectTextures::key(), !includeMaterials);
  // Looks at the two options above it but not at its own value, or it could not be switched on
  // again once it was off.
  setState(states, opts::createTextureAtlases::key(), !(includeMaterials && collectTextures));
  setState(states, opts::maxAtlasDim::key(), !atlasing);
  setState(states, opts::atlasAddWrapBorder::key(), !atlasing);
}

} // namespace vob
