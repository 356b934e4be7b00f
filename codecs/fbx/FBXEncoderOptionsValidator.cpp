//===- codecs/fbx/FBXEncoderOptionsValidator.cpp - Corrected FBX encoder options ===//
#include "codecs/fbx/FBXEncoderOptionsValidator.h"

#include "codecs/fbx/FBXConstants.h"
#include "codecs/fbx/FBXOptionLimits.h"

#include "codecs/common/Options.h"
#include "codecs/encoder_support/CatalogueOptions.h"
#include "codecs/encoder_support/CatalogueReaders.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"

#include <algorithm>

namespace fbx {

namespace {

namespace opts = common::options;

// The enumerants of the ids used below.
constexpr int MEMORY_BUDGET = 0;
// The same id as choice::START_SHAPE in the encoder's state; the two have to stay equal.
constexpr int START_SHAPE = 1;
// Without normals there is nothing to merge, so this id disables both the merging and its
// precision.
constexpr int NORMALS_NONE = 1;
constexpr int UVS_NONE = 0;
constexpr int BINARY = 1;
constexpr int OFFSET_NONE = 0;

// A builder refuses only null keys and texts, which these never are, so the
// statuses of the writes below carry nothing.
void writeEnumerant(vrd::AttributeMapBuilder& builder, const std::wstring& key, const vrdx::StringEnum& enumerants,
                    int id) {
  static_cast<void>(builder.setString(key.c_str(), enumerants.getCValueById(id)));
}

// Writes the choice back under its canonical name and hands the id through, so one call both
// corrects the option and supplies the value for the tests on dependent options.
int normalizeEnum(vrd::AttributeMapBuilder& builder, const std::wstring& key, const vrdx::StringEnum& enumerants,
                  int id) {
  writeEnumerant(builder, key, enumerants, id);
  return id;
}

// A null states object is allowed: the values are still corrected and only the enabling is left
// out. Enabled is set explicitly, so an option disabled by an earlier pass becomes available
// again.
void setState(const std::shared_ptr<vrdx::OptionStates>& states, const std::wstring& key, bool disabled) {
  if (states != nullptr)
    states->setState(key, disabled ? vrdx::OptionStates::DISABLED : vrdx::OptionStates::ENABLED);
}

} // namespace

// Reads from the given options and writes to the builder, so a correction made here is not seen by
// later reads. Values that others depend on are therefore kept in locals, and those are corrected
// along with the builder. The states come last because they need the final values. With a null map
// or builder nothing is changed, the states included.
void FBXEncoderOptionsValidator::validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>& optionsPtr,
                                          vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& builderPtr,
                                          std::shared_ptr<vrdx::OptionStates>& states) {
  if (!optionsPtr || !builderPtr)
    return;
  const vrd::AttributeMap& options = *optionsPtr;
  vrd::AttributeMapBuilder& builder = *builderPtr;

  common::updateBaseNameOption(options, builder, fileExtension(), mNamePreparator);

  const int fileGranularity = normalizeEnum(builder, opts::fileGranularity::key(), opts::fileGranularity::enumerants(),
                                            common::getFileGranularityOption(options));
  // The returned id is dropped here, as no other option depends on this choice.
  normalizeEnum(builder, opts::meshGranularity::key(), opts::meshGranularity::enumerants(),
                common::getMeshGranularityOption(options));
  const int vertexNormals = normalizeEnum(builder, opts::vertexNormals::key(), opts::vertexNormals::enumerants(),
                                          common::getVertexNormalsOption(options));
  normalizeEnum(builder, opts::normalsIndexing::key(), opts::normalsIndexing::enumerants(),
                common::getNormalsIndexingOption(options));
  const int textureCoordinates =
      normalizeEnum(builder, opts::textureCoordinates::key(), opts::textureCoordinates::enumerants(),
                    common::getTextureCoordinatesOption(options));
  // A local offset applies only with one file per initial shape. With the memory budget, id 0, any
  // requested offset is written back as none.
  normalizeEnum(builder, opts::localOffset::key(), opts::localOffset::enumerants(),
                fileGranularity == START_SHAPE ? common::getLocalOffsetOption(options) : OFFSET_NONE);
  normalizeEnum(builder, opts::facesWithHoles::key(), opts::facesWithHoles::enumerants(),
                common::getFacesWithHolesOption(options));
  const int fileType =
      normalizeEnum(builder, opts::fileType::key(), opts::fileType::enumerants(), common::getFileTypeOption(options));
  normalizeEnum(builder, opts::existingFiles::key(), opts::existingFiles::enumerants(),
                common::getExistingFilesOption(options));

  // Uses the readers that the encoder uses too, so the numbers shown to the user are the ones a
  // run works with.
  static_cast<void>(builder.setFloat(opts::vertexPrecision::key().c_str(), readVertexPrecision(options)));
  static_cast<void>(builder.setFloat(opts::normalPrecision::key().c_str(), readNormalPrecision(options)));
  static_cast<void>(builder.setFloat(opts::texcoordPrecision::key().c_str(), readTexcoordPrecision(options)));
  static_cast<void>(builder.setInt(opts::maxAtlasDim::key().c_str(), readMaxAtlasDim(options)));

  const bool embedTextures = common::getBoolOption(options, opts::embedTextures::key(), false);
  bool collectTextures = common::getBoolOption(options, opts::collectTextures::key(), true);
  bool createTextureAtlases = common::getBoolOption(options, opts::createTextureAtlases::key(), false);
  // Embedded textures go into the file, never beside it: collecting them
  // would fail the encoder.
  if (embedTextures && collectTextures) {
    // The local has to change together with the builder, since the atlas tests below read it.
    collectTextures = false;
    static_cast<void>(builder.setBool(opts::collectTextures::key().c_str(), false));
  }
  // Tested on its own, not through collectTextures, so the stored atlas option is switched off
  // whether or not collecting was on.
  if (embedTextures && createTextureAtlases) {
    createTextureAtlases = false;
    static_cast<void>(builder.setBool(opts::createTextureAtlases::key().c_str(), false));
  }

  const bool includeMaterials = common::getBoolOption(options, opts::includeMaterials::key(), true);
  const bool mergeVertices = common::getBoolOption(options, opts::mergeVertices::key(), true);
  const bool mergeNormals = common::getBoolOption(options, opts::mergeNormals::key(), true);
  const bool mergeTexcoords = common::getBoolOption(options, opts::mergeTexcoords::key(), true);
  const bool triangulateMeshes = common::getBoolOption(options, opts::triangulateMeshes::key(), false);
  // Atlases need materials, collected textures and the option itself. With embedding on,
  // collectTextures has become false above, so this is false and the atlas size and border end up
  // disabled.
  const bool atlasing = includeMaterials && collectTextures && createTextureAtlases;

  // With the default options the memory budget is enabled and the local offset on the next line is
  // disabled; with one file per initial shape it is the other way round.
  setState(states, opts::memoryBudget::key(), fileGranularity != MEMORY_BUDGET);
  setState(states, opts::localOffset::key(), fileGranularity != START_SHAPE);
  setState(states, opts::mergeNormals::key(), vertexNormals == NORMALS_NONE);
  setState(states, opts::mergeTexcoords::key(), textureCoordinates == UVS_NONE);
  setState(states, opts::vertexPrecision::key(), !mergeVertices);
  // The precision matters only while normals are both written and merged, so either condition
  // failing disables it. The texture coordinate precision follows the same pattern.
  setState(states, opts::normalPrecision::key(), !mergeNormals || vertexNormals == NORMALS_NONE);
  setState(states, opts::texcoordPrecision::key(), !mergeTexcoords || textureCoordinates == UVS_NONE);
  setState(states, opts::collectTextures::key(), !includeMaterials || embedTextures);
  // Sees the corrected collectTextures, so embedding disables this option as well without being
  // named here.
  setState(states, opts::createTextureAtlases::key(), !includeMaterials || !collectTextures);
  setState(states, opts::maxAtlasDim::key(), !atlasing);
  setState(states, opts::atlasAddWrapBorder::key(), !atlasing);
  // Embedding is offered for binary files only, in line with the encoder, which ignores it for
  // text.
  setState(states, opts::embedTextures::key(), fileType != BINARY);
  // Once meshes are triangulated, the choice for faces with holes has no use.
  setState(states, opts::facesWithHoles::key(), triangulateMeshes);
}

} // namespace fbx
