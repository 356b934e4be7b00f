//===- codecs/collada/ColladaEncoderOptions.cpp - COLLADA encoder options -===//
#include "codecs/collada/ColladaEncoderOptions.h"

#include "codecs/common/OptionHelpers.h"
#include "codecs/common/OptionReaders.h"
#include "codecs/common/OptionWriters.h"
#include "codecs/common/Options.h"

#include "util/StringConversion.h"
#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrdx/EncodeOptionsAnnotator.h"
#include "vrdx/OptionStates.h"
#include "vrdx/StatusException.h"
#include "vrdx/StringEnum.h"

#include <algorithm>

namespace opts = common::options;

// Reads, defaults, describes and validates the options of the COLLADA encoder. readColladaSettings
// turns an attribute map into the settings that ColladaEncoder::init keeps for the run, one
// function fills a builder with defaults, another annotates the options for display, and the
// validator writes corrected values and enabled states. They share keys, enumerant tables and
// bounds, so a change to an option in one usually needs a matching change in the others. Only the
// validator applies rules between options.
const std::wstring& ColladaEncoder::options::colladaVersion::key() {
  static const std::wstring key(L"colladaVersion");
  return key;
}

// Readers, defaults, annotations and validator all use this table. Each item's number is the
// constant that ends up in ColladaSettings::colladaVersion. The table is built on the first call
// and lives until the program ends, so the returned reference stays valid.
const vrdx::StringEnum& ColladaEncoder::options::colladaVersion::enumerants() {
  static const vrdx::StringEnum::PodItem items[] = {
      {collada::COLLADA_1_4_1, L"COLLADA_1_4_1", L"COLLADA 1.4.1"},
      {collada::COLLADA_1_5_0, L"COLLADA_1_5_0", L"COLLADA 1.5.0"},
  };
  static const vrdx::StringEnum enumerants(items);
  return enumerants;
}

const std::wstring& ColladaEncoder::options::reportMode::key() {
  static const std::wstring key(L"reportMode");
  return key;
}

// The numbers are the constants encode compares the setting with. Only PROPAGATE_TO_LEAF makes it
// create a reporting strategy, so a further mode needs a branch there as well.
const vrdx::StringEnum& ColladaEncoder::options::reportMode::enumerants() {
  static const vrdx::StringEnum::PodItem items[] = {
      {collada::REPORTS_NONE, L"NONE", L"No SRL reports are exported."},
      {collada::PROPAGATE_TO_LEAF, L"PROPAGATE_TO_LEAF",
       L"Create <extra> tags per node with depth-first-accumulated reports."},
  };
  static const vrdx::StringEnum enumerants(items);
  return enumerants;
}

// The last argument is the fallback, so a text that names no enumerant reads as COLLADA 1.4.1.
int ColladaEncoder::getColladaVersionOption(const vrd::AttributeMap& options) {
  return common::readEnumOption(options, options::colladaVersion::key(), options::colladaVersion::enumerants(),
                                collada::COLLADA_1_4_1);
}

int ColladaEncoder::getReportModeOption(const vrd::AttributeMap& options) {
  return common::readEnumOption(options, options::reportMode::key(), options::reportMode::enumerants(),
                                collada::REPORTS_NONE);
}

namespace collada {

namespace {

// True only when the value has exactly this type and the lookup succeeded. Nothing is converted: a
// globalOffset stored as a single float counts as unset.
bool holds(const vrd::AttributeMap& options, const std::wstring& key, vrd::Attributable::PrimitiveType type) {
  vrd::Status status = vrd::STATUS_OK;
  return options.getType(key.c_str(), &status) == type && status == vrd::STATUS_OK;
}

using common::readBoolOption;
using common::readFloatOption;
using common::readIntOption;
using common::readStringOption;

// Moves a precision outside the range to the nearest bound. readColladaSettings and the validator
// both call it, so a value the validator has written passes through the reader unchanged.
double clampPrecision(double value) {
  // NaN compares false both ways: it becomes the lower bound.
  if (!(value >= MIN_PRECISION))
    return MIN_PRECISION;
  return std::min(value, MAX_PRECISION);
}

} // namespace

// Reads each option on its own. A null map gives the initial values of ColladaSettings, which
// therefore have to agree with the literal fallbacks below. Dependencies such as localOffset
// needing START_SHAPE are not applied here but in the validator.
ColladaSettings readColladaSettings(const vrd::AttributeMap* map) {
  ColladaSettings s;
  if (map == nullptr)
    return s;
  const vrd::AttributeMap& options = *map;
  (void)common::getStringOptionUtf8(options, opts::applicationString::key(), s.applicationString);
  (void)common::getStringOptionUtf8(options, opts::author::key(), s.author);
  common::getBaseNameOption(options, s.baseName);
  s.fileGranularity = common::readFileGranularity(options);
  // Left unclamped because 0 and negative values have a meaning of their own: no limit.
  s.memoryBudget = readIntOption(options, opts::memoryBudget::key(), 500);
  // Index 1 of existingFiles keeps a file that is already there; with any other index writeFile
  // asks the host to replace it.
  s.skipExisting = common::readExistingFiles(options) == 1;
  s.createShapeGroups = readBoolOption(options, opts::createShapeGroups::key(), false);
  s.meshGranularity = common::getMeshGranularityOption(options);
  s.writeLog = readBoolOption(options, opts::writeLog::key(), false);
  s.includeMaterials = readBoolOption(options, opts::includeMaterials::key(), true);
  s.collectTextures = readBoolOption(options, opts::collectTextures::key(), true);
  s.createTextureAtlases = readBoolOption(options, opts::createTextureAtlases::key(), false);
  // A value out of range is moved to the nearest bound, not rejected.
  s.maxAtlasDim = std::clamp(readIntOption(options, opts::maxAtlasDim::key(), 11), MIN_ATLAS_DIM, MAX_ATLAS_DIM);
  s.atlasAddWrapBorder = readBoolOption(options, opts::atlasAddWrapBorder::key(), true);
  s.vertexIndexing = common::getVertexIndexingOption(options);
  s.vertexNormals = common::readVertexNormals(options);
  s.textureCoordinates = common::getTextureCoordinatesOption(options);
  s.localOffset = common::readLocalOffset(options);
  // The type is checked before the array is requested, and the count before values[2] is read. An
  // array of two or four numbers is ignored as a whole and the offset stays at the origin.
  if (holds(options, opts::globalOffset::key(), vrd::Attributable::PT_FLOAT_ARRAY)) {
    size_t count = 0;
    const double* values = options.getFloatArray(opts::globalOffset::key().c_str(), &count);
    if (values != nullptr && count == 3)
      s.globalOffset = {values[0], values[1], values[2]};
  }
  // Scaling and the unit element exclude each other. A factor of 0 gives globalScalingFactor 1.0
  // with writeUnit true; a factor in range is kept with writeUnit false; one above the range is
  // cut to MAX_SCALING_FACTOR. A factor below the minimum is not raised to it but switches scaling
  // off.
  const double factor = readFloatOption(options, opts::globalScalingFactor::key(), 1.0);
  // A NaN factor counts as "off", like 0.
  if (!(factor >= MIN_SCALING_FACTOR)) {
    s.globalScalingFactor = 1.0;
    s.writeUnit = true;
  } else {
    s.globalScalingFactor = std::min(factor, MAX_SCALING_FACTOR);
    s.writeUnit = false;
  }
  s.colladaVersion = ColladaEncoder::getColladaVersionOption(options);
  s.shapeNameDelimiter = readStringOption(options, opts::shapeNameDelimiter::key(), L"_");
  s.reportMode = ColladaEncoder::getReportModeOption(options);
  s.mergeVertices = readBoolOption(options, opts::mergeVertices::key(), true);
  s.mergeNormals = readBoolOption(options, opts::mergeNormals::key(), true);
  s.mergeTexcoords = readBoolOption(options, opts::mergeTexcoords::key(), true);
  s.vertexPrecision = clampPrecision(readFloatOption(options, opts::vertexPrecision::key(), 0.001));
  s.normalPrecision = clampPrecision(readFloatOption(options, opts::normalPrecision::key(), 0.001));
  s.texcoordPrecision = clampPrecision(readFloatOption(options, opts::texcoordPrecision::key(), 0.0001));
  s.triangulateMeshes = readBoolOption(options, opts::triangulateMeshes::key(), false);
  s.facesWithHoles = common::readFacesWithHoles(options);
  return s;
}

} // namespace collada

namespace {

using namespace collada;
using Opt = ColladaEncoder::options;

// Group and order are independent of each other: writeLog at 7005 is in the advanced group, while
// localOffset at 7010 is in the geometry group.
enum OptionGroup {
  GROUP_GENERAL = 0,
  GROUP_GRANULARITY = 1,
  GROUP_GEOMETRY = 2,
  GROUP_MATERIAL = 3,
  GROUP_TEXTURE = 4,
  GROUP_ADVANCED = 5
};

using common::writeBoolOption;
using common::writeEnumerantOption;
using common::writeFloatOption;
using common::writeIntOption;
using common::writeStringOption;

void annotate(vrdx::EncodeOptionsAnnotator& annotator, const std::wstring& key, const std::wstring& label,
              const std::wstring& description, double order, OptionGroup group) {
  opts::annotateOption(annotator, key, label, description, order, group);
}

// Takes the bare name of an option in opts and fetches its key, label and description from there.
// Options with their own wording call annotate directly, as do colladaVersion and reportMode,
// whose structs in ColladaEncoder::options offer neither label() nor description().
#define VRD_COLLADA_ANNOTATE(annotator, option, order, group)                                                          \
  annotate(annotator, opts::option::key(), opts::option::label(), opts::option::description(), order, group)

// For options that are annotated but flagged as hidden. The group is fixed to GROUP_GENERAL, so a
// hidden option of another group has to be flagged by hand.
void annotateHidden(vrdx::EncodeOptionsAnnotator& annotator, const std::wstring& key, const std::wstring& label,
                    const std::wstring& description, double order) {
  annotate(annotator, key, label, description, order, GROUP_GENERAL);
  annotator.flagAsHidden(key);
}

} // namespace

// Repeats the literal fallbacks of the readers, so a default has to be changed everywhere at once:
// the 0.001 of vertexPrecision, for instance, also stands in ColladaSettings, readColladaSettings
// and the validator.
void setColladaEncoderDefaultOptions(vrd::AttributeMapBuilder& options) {
  writeStringOption(options, opts::applicationString::key(), opts::applicationString::defaultValue());
  writeStringOption(options, opts::applicationVendor::key(), opts::applicationVendor::defaultValue());
  writeStringOption(options, opts::author::key(), opts::author::defaultValue());
  writeStringOption(options, opts::baseName::key(), L"base_name");
  writeEnumerantOption(options, opts::fileGranularity::key(), opts::fileGranularity::enumerants(), MEMORY_BUDGET);
  writeIntOption(options, opts::memoryBudget::key(), 500);
  writeBoolOption(options, opts::createShapeGroups::key(), false);
  writeEnumerantOption(options, opts::meshGranularity::key(), opts::meshGranularity::enumerants(), INSTANCED);
  writeBoolOption(options, opts::includeMaterials::key(), true);
  writeBoolOption(options, opts::collectTextures::key(), true);
  writeBoolOption(options, opts::createTextureAtlases::key(), false);
  writeIntOption(options, opts::maxAtlasDim::key(), 11);
  writeBoolOption(options, opts::atlasAddWrapBorder::key(), true);
  writeEnumerantOption(options, opts::vertexIndexing::key(), opts::vertexIndexing::enumerants(), INDEXED);
  writeEnumerantOption(options, opts::vertexNormals::key(), opts::vertexNormals::enumerants(), 0);
  writeEnumerantOption(options, opts::textureCoordinates::key(), opts::textureCoordinates::enumerants(), UVS_ALL);
  writeEnumerantOption(options, opts::localOffset::key(), opts::localOffset::enumerants(), 0);
  // Exactly three values, the only count readColladaSettings accepts.
  const double origin[3] = {0.0, 0.0, 0.0};
  common::writeFloatArrayOption(options, opts::globalOffset::key(), origin, 3);
  writeFloatOption(options, opts::globalScalingFactor::key(), 1.0);
  writeEnumerantOption(options, Opt::colladaVersion::key(), Opt::colladaVersion::enumerants(), COLLADA_1_4_1);
  writeStringOption(options, opts::shapeNameDelimiter::key(), opts::shapeNameDelimiter::defaultValue());
  writeEnumerantOption(options, opts::existingFiles::key(), opts::existingFiles::enumerants(), 0);
  writeEnumerantOption(options, Opt::reportMode::key(), Opt::reportMode::enumerants(), REPORTS_NONE);
  writeBoolOption(options, opts::writeLog::key(), false);
  writeFloatOption(options, opts::vertexPrecision::key(), 0.001);
  writeFloatOption(options, opts::normalPrecision::key(), 0.001);
  writeFloatOption(options, opts::texcoordPrecision::key(), 0.0001);
  writeBoolOption(options, opts::mergeVertices::key(), true);
  writeBoolOption(options, opts::mergeNormals::key(), true);
  writeBoolOption(options, opts::mergeTexcoords::key(), true);
  writeBoolOption(options, opts::triangulateMeshes::key(), false);
  writeEnumerantOption(options, opts::facesWithHoles::key(), opts::facesWithHoles::enumerants(), 0);
}

// Describes the options without setting values. Each key is annotated first and then given its
// enumerants, range or flags. The enumerants come from the same functions that the defaults and
// the validator use, so a new item appears in all of them.
void annotateColladaEncoderOptions(vrdx::EncodeOptionsAnnotator& annotator) {
  annotateHidden(annotator, opts::applicationString::key(), opts::applicationString::label(),
                 opts::applicationString::description(), 0.103);
  annotateHidden(annotator, opts::applicationVendor::key(), opts::applicationVendor::label(),
                 opts::applicationVendor::description(), 0.104);
  annotateHidden(annotator, opts::author::key(), opts::author::label(), opts::author::description(), 0.11);
  VRD_COLLADA_ANNOTATE(annotator, baseName, 1010.0, GROUP_GENERAL);
  VRD_COLLADA_ANNOTATE(annotator, fileGranularity, 3010.0, GROUP_GRANULARITY);
  annotator.setEnumerants(opts::fileGranularity::key(), opts::fileGranularity::enumerants());
  VRD_COLLADA_ANNOTATE(annotator, memoryBudget, 3020.0, GROUP_GRANULARITY);
  annotate(annotator, opts::createShapeGroups::key(), L"Create Shape Groups",
           L"Create a group/transformation node per shape. Note that generated geometry is only merged inside a "
           L"shape if enabled.",
           3030.0, GROUP_GRANULARITY);
  VRD_COLLADA_ANNOTATE(annotator, meshGranularity, 3040.0, GROUP_GRANULARITY);
  annotator.setEnumerants(opts::meshGranularity::key(), opts::meshGranularity::enumerants());
  VRD_COLLADA_ANNOTATE(annotator, includeMaterials, 4010.0, GROUP_MATERIAL);
  VRD_COLLADA_ANNOTATE(annotator, collectTextures, 4020.0, GROUP_TEXTURE);
  VRD_COLLADA_ANNOTATE(annotator, createTextureAtlases, 4030.0, GROUP_TEXTURE);
  VRD_COLLADA_ANNOTATE(annotator, maxAtlasDim, 4040.0, GROUP_TEXTURE);
  // The same bounds as in the clamps of readColladaSettings and the validator, so the range shown
  // matches the range applied.
  annotator.setRange(opts::maxAtlasDim::key(), MIN_ATLAS_DIM, MAX_ATLAS_DIM);
  VRD_COLLADA_ANNOTATE(annotator, atlasAddWrapBorder, 4060.0, GROUP_TEXTURE);
  annotate(annotator, opts::vertexIndexing::key(), L"Vertex Indexing",
           L"Choose indexed (shared) or separated vertices between faces.", 5010.0, GROUP_GEOMETRY);
  annotator.setEnumerants(opts::vertexIndexing::key(), opts::vertexIndexing::enumerants());
  VRD_COLLADA_ANNOTATE(annotator, vertexNormals, 5020.0, GROUP_GEOMETRY);
  annotator.setEnumerants(opts::vertexNormals::key(), opts::vertexNormals::enumerants());
  VRD_COLLADA_ANNOTATE(annotator, textureCoordinates, 5040.0, GROUP_GEOMETRY);
  annotator.setEnumerants(opts::textureCoordinates::key(), opts::textureCoordinates::enumerants());
  VRD_COLLADA_ANNOTATE(annotator, writeLog, 7005.0, GROUP_ADVANCED);
  VRD_COLLADA_ANNOTATE(annotator, localOffset, 7010.0, GROUP_GEOMETRY);
  annotator.setEnumerants(opts::localOffset::key(), opts::localOffset::enumerants());
  VRD_COLLADA_ANNOTATE(annotator, globalOffset, 7020.0, GROUP_GEOMETRY);
  annotator.flagAsPoint3D(opts::globalOffset::key());
  annotate(annotator, opts::globalScalingFactor::key(), opts::globalScalingFactor::label(),
           L"Adds an uniform scaling factor to the root node(s). Set to 0 to disable and write COLLADA unit tag "
           L"instead.",
           7025.0, GROUP_GEOMETRY);
  annotator.setRange(opts::globalScalingFactor::key(), MIN_SCALING_FACTOR, MAX_SCALING_FACTOR);
  // Flagged here and not through annotateHidden, which would put the option into the general group
  // instead of the geometry group.
  annotator.flagAsHidden(opts::globalScalingFactor::key());
  annotate(annotator, Opt::colladaVersion::key(), L"COLLADA Version", L"Specifies the COLLADA version.", 7035.0,
           GROUP_ADVANCED);
  annotator.setEnumerants(Opt::colladaVersion::key(), Opt::colladaVersion::enumerants());
  VRD_COLLADA_ANNOTATE(annotator, shapeNameDelimiter, 7060.0, GROUP_ADVANCED);
  VRD_COLLADA_ANNOTATE(annotator, existingFiles, 7100.0, GROUP_ADVANCED);
  annotator.setEnumerants(opts::existingFiles::key(), opts::existingFiles::enumerants());
  annotate(annotator, Opt::reportMode::key(), L"SRL Reports", L"Specifies how SRL reports are handled.", 7120.0,
           GROUP_ADVANCED);
  annotator.setEnumerants(Opt::reportMode::key(), Opt::reportMode::enumerants());
  annotate(annotator, opts::vertexPrecision::key(), opts::vertexPrecision::label(),
           L"Specifies the minimal distance between vertices.", 9010.0, GROUP_GEOMETRY);
  // The bounds of clampPrecision, as for the other two precisions.
  annotator.setRange(opts::vertexPrecision::key(), MIN_PRECISION, MAX_PRECISION);
  annotate(annotator, opts::normalPrecision::key(), opts::normalPrecision::label(),
           L"Specifies the minimal difference between normals.", 9020.0, GROUP_GEOMETRY);
  annotator.setRange(opts::normalPrecision::key(), MIN_PRECISION, MAX_PRECISION);
  annotate(annotator, opts::texcoordPrecision::key(), opts::texcoordPrecision::label(),
           L"Specifies the minimal distance between texels.", 9030.0, GROUP_GEOMETRY);
  annotator.setRange(opts::texcoordPrecision::key(), MIN_PRECISION, MAX_PRECISION);
  VRD_COLLADA_ANNOTATE(annotator, mergeVertices, 9040.0, GROUP_GEOMETRY);
  VRD_COLLADA_ANNOTATE(annotator, mergeNormals, 9050.0, GROUP_GEOMETRY);
  VRD_COLLADA_ANNOTATE(annotator, mergeTexcoords, 9060.0, GROUP_GEOMETRY);
  annotate(annotator, opts::triangulateMeshes::key(), opts::triangulateMeshes::label(),
           L"Triangulate resulting meshes (e.g. needed for Google Earth (tm) Collada import).", 9070.0, GROUP_GEOMETRY);
  VRD_COLLADA_ANNOTATE(annotator, facesWithHoles, 9080.0, GROUP_GEOMETRY);
  annotator.setEnumerants(opts::facesWithHoles::key(), opts::facesWithHoles::enumerants());
}

#undef VRD_COLLADA_ANNOTATE

namespace {

// Sets only the state. Disabling an option leaves its value alone, so a value that must not
// survive has to be written to the builder separately, as validate does for localOffset and
// reportMode.
void setState(const std::shared_ptr<vrdx::OptionStates>& states, const std::wstring& key, bool enabled) {
  // Hosts that ask for no states pass none.
  if (states != nullptr)
    states->setState(key, enabled ? vrdx::OptionStates::ENABLED : vrdx::OptionStates::DISABLED);
}

} // namespace

// Reads the given options and writes corrected values to the builder, leaving the input as it is.
// The options and the builder are dereferenced at once and must not be null; states may be null.
// The readers and clamps are those of readColladaSettings, so both agree on what a value means.
void ColladaEncoderOptionsValidator::validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>& optionsPtr,
                                              vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& builderPtr,
                                              std::shared_ptr<vrdx::OptionStates>& states) {
  const vrd::AttributeMap& options = *optionsPtr;
  vrd::AttributeMapBuilder& builder = *builderPtr;

  std::wstring baseName;
  common::getBaseNameOption(options, baseName);
  // The name is written only when legalizeBaseName returns true; otherwise the builder's entry is
  // left alone.
  if (common::legalizeBaseName(baseName, L".dae", mNamePreparator))
    writeStringOption(builder, opts::baseName::key(), baseName);

  // These four are kept because the state rules below depend on them. Writing back what a reader
  // returns also replaces unknown enumerants by their fallback: an unknown colladaVersion becomes
  // COLLADA_1_4_1.
  const int fileGranularity = common::readFileGranularity(options);
  const int meshGranularity = common::getMeshGranularityOption(options);
  const int vertexNormals = common::readVertexNormals(options);
  const int textureCoordinates = common::getTextureCoordinatesOption(options);
  writeEnumerantOption(builder, opts::fileGranularity::key(), opts::fileGranularity::enumerants(), fileGranularity);
  writeEnumerantOption(builder, opts::meshGranularity::key(), opts::meshGranularity::enumerants(), meshGranularity);
  writeEnumerantOption(builder, opts::vertexIndexing::key(), opts::vertexIndexing::enumerants(),
                       common::getVertexIndexingOption(options));
  writeEnumerantOption(builder, opts::vertexNormals::key(), opts::vertexNormals::enumerants(), vertexNormals);
  writeEnumerantOption(builder, opts::textureCoordinates::key(), opts::textureCoordinates::enumerants(),
                       textureCoordinates);
  writeEnumerantOption(builder, opts::facesWithHoles::key(), opts::facesWithHoles::enumerants(),
                       common::readFacesWithHoles(options));
  writeEnumerantOption(builder, opts::localOffset::key(), opts::localOffset::enumerants(),
                       common::readLocalOffset(options));
  writeEnumerantOption(builder, Opt::colladaVersion::key(), Opt::colladaVersion::enumerants(),
                       ColladaEncoder::getColladaVersionOption(options));
  writeEnumerantOption(builder, opts::existingFiles::key(), opts::existingFiles::enumerants(),
                       common::readExistingFiles(options));
  writeEnumerantOption(builder, Opt::reportMode::key(), Opt::reportMode::enumerants(),
                       ColladaEncoder::getReportModeOption(options));

  // The two states are opposites: MEMORY_BUDGET enables the budget and disables the local offset,
  // START_SHAPE does the reverse.
  setState(states, opts::memoryBudget::key(), fileGranularity == MEMORY_BUDGET);
  setState(states, opts::localOffset::key(), fileGranularity == START_SHAPE);
  // Index 0 is also the default. This write has to come after the one above, which stored the
  // value as read; in the other order the read value would come last.
  if (fileGranularity != START_SHAPE)
    writeEnumerantOption(builder, opts::localOffset::key(), opts::localOffset::enumerants(), 0);

  // Index in the enumerants of vertexNormals; the default there is 0.
  constexpr int NORMALS_NONE = 1;
  setState(states, opts::mergeNormals::key(), vertexNormals != NORMALS_NONE);
  setState(states, opts::mergeTexcoords::key(), textureCoordinates != UVS_NONE);

  const bool mergeVertices = readBoolOption(options, opts::mergeVertices::key(), true);
  const bool mergeNormals = readBoolOption(options, opts::mergeNormals::key(), true);
  const bool mergeTexcoords = readBoolOption(options, opts::mergeTexcoords::key(), true);
  // A precision matters only while its merging is on and the data exists. With mergeNormals true
  // but vertexNormals at NORMALS_NONE, both mergeNormals and normalPrecision are disabled;
  // vertexPrecision depends on mergeVertices alone.
  setState(states, opts::vertexPrecision::key(), mergeVertices);
  setState(states, opts::normalPrecision::key(), mergeNormals && vertexNormals != NORMALS_NONE);
  setState(states, opts::texcoordPrecision::key(), mergeTexcoords && textureCoordinates != UVS_NONE);

  // The precisions are written even when their state is disabled, so they are within bounds if the
  // option is enabled later.
  writeFloatOption(builder, opts::vertexPrecision::key(),
                   clampPrecision(readFloatOption(options, opts::vertexPrecision::key(), 0.001)));
  writeFloatOption(builder, opts::normalPrecision::key(),
                   clampPrecision(readFloatOption(options, opts::normalPrecision::key(), 0.001)));
  writeFloatOption(builder, opts::texcoordPrecision::key(),
                   clampPrecision(readFloatOption(options, opts::texcoordPrecision::key(), 0.0001)));
  writeIntOption(builder, opts::maxAtlasDim::key(),
                 std::clamp(readIntOption(options, opts::maxAtlasDim::key(), 11), MIN_ATLAS_DIM, MAX_ATLAS_DIM));

  // The texture options form a chain in which each needs the ones before it. With includeMaterials
  // on and collectTextures off, collectTextures stays enabled so it can be switched on, while
  // createTextureAtlases, maxAtlasDim and atlasAddWrapBorder are disabled. With includeMaterials
  // off, all four are disabled.
  const bool includeMaterials = readBoolOption(options, opts::includeMaterials::key(), true);
  const bool collectTextures = readBoolOption(options, opts::collectTextures::key(), true);
  const bool createTextureAtlases = readBoolOption(options, opts::createTextureAtlases::key(), false);
  setState(states, opts::collectTextures::key(), includeMaterials);
  setState(states, opts::createTextureAtlases::key(), includeMaterials && collectTextures);
  const bool atlasing = includeMaterials && collectTextures && createTextureAtlases;
  setState(states, opts::maxAtlasDim::key(), atlasing);
  setState(states, opts::atlasAddWrapBorder::key(), atlasing);

  // Triangles have no holes, so the choice is disabled while triangulateMeshes is on. Its value
  // was still written above.
  setState(states, opts::facesWithHoles::key(), !readBoolOption(options, opts::triangulateMeshes::key(), false));

  // Reports need unmerged meshes without instancing, which fetch requests only for AS_GENERATED.
  // With the default INSTANCED, a chosen PROPAGATE_TO_LEAF is therefore set back to NONE, again
  // after the value as read was written.
  const bool reportsPossible = meshGranularity == AS_GENERATED;
  setState(states, Opt::reportMode::key(), reportsPossible);
  if (!reportsPossible)
    writeEnumerantOption(builder, Opt::reportMode::key(), Opt::reportMode::enumerants(), REPORTS_NONE);
}
