//===- codecs/obj/OBJOptions.cpp - Options of the OBJ and MTL encoders ----===//
#include "codecs/obj/OBJOptions.h"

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

#include <algorithm>
#include <string>

namespace opts = common::options;

namespace obj {

bool hasOption(const vrd::AttributeMap& options, const std::wstring& key, vrd::Attributable::PrimitiveType type) {
  vrd::Status status = vrd::STATUS_OK;
  return options.getType(key.c_str(), &status) == type && status == vrd::STATUS_OK;
}

bool readBool(const vrd::AttributeMap& options, const std::wstring& key, bool fallback) {
  return common::readBoolOption(options, key, fallback);
}

int32_t readInt(const vrd::AttributeMap& options, const std::wstring& key, int32_t fallback) {
  return common::readIntOption(options, key, fallback);
}

double readFloat(const vrd::AttributeMap& options, const std::wstring& key, double fallback) {
  return common::readFloatOption(options, key, fallback);
}

std::wstring readString(const vrd::AttributeMap& options, const std::wstring& key, const std::wstring& fallback) {
  return common::readStringOption(options, key, fallback);
}

int readEnum(const vrd::AttributeMap& options, const std::wstring& key, const vrdx::StringEnum& enumerants,
             int fallback) {
  if (!hasOption(options, key, vrd::Attributable::PT_STRING))
    return fallback;
  const int id = enumerants.getIdByValue(options.getString(key.c_str()));
  return id < 0 ? fallback : id;
}

} // namespace obj

namespace {

using namespace obj;

enum Group { GENERAL = 0, GRANULARITY = 1, GEOMETRY = 2, MATERIAL = 3, TEXTURE = 4, ADVANCED = 5 };

constexpr int MEMORY_BUDGET = 0;
constexpr int START_SHAPE = 1;
constexpr int PER_MATERIAL = 1;
constexpr int PASS = 0;
constexpr int NORMALS_NONE = 1;
constexpr int UVS_NONE = 0;
constexpr int FIRST = 1;
constexpr int OFFSET_NONE = 0;
constexpr int TRIANGULATE_FACES_WITH_HOLES = 1;
constexpr int OVERWRITE = 0;

constexpr double MIN_PRECISION = 0.00001;
constexpr double MAX_PRECISION = 1.0;
constexpr int MIN_ATLAS_DIM = 4;
constexpr int MAX_ATLAS_DIM = 16;

using common::writeBoolOption;
using common::writeEnumerantOption;
using common::writeFloatOption;
using common::writeIntOption;
using common::writeStringOption;

// Writes the enumerant back as the value text of its id.
int normalizeEnum(const vrd::AttributeMap& options, vrd::AttributeMapBuilder& builder, const std::wstring& key,
                  const vrdx::StringEnum& enumerants, int fallback) {
  const int id = readEnum(options, key, enumerants, fallback);
  writeEnumerantOption(builder, key, enumerants, id);
  return id;
}

// Hosts that ask for no states pass none.
void disableIf(const std::shared_ptr<vrdx::OptionStates>& states, const std::wstring& key, bool disabled) {
  if (states != nullptr)
    states->setState(key, disabled ? vrdx::OptionStates::DISABLED : vrdx::OptionStates::ENABLED);
}

// Writes the base name back when it stays a name with \p extension.
void validateBaseName(const vrd::AttributeMap& options, vrd::AttributeMapBuilder& builder, const std::wstring& fallback,
                      const std::wstring& extension, const vrdx::NamePreparator& preparator) {
  std::wstring baseName = readString(options, opts::baseName::key(), fallback);
  const std::wstring& used = baseName.empty() ? std::wstring() : extension;
  if (common::legalizeBaseName(baseName, used, preparator))
    writeStringOption(builder, opts::baseName::key(), baseName);
}

// --- annotations ------------------------------------------------------------------

void annotate(vrdx::EncodeOptionsAnnotator& annotator, const std::wstring& key, const std::wstring& label,
              const std::wstring& description, double order, Group group) {
  annotator.setLabel(key, label);
  annotator.setDescription(key, description);
  annotator.setOrder(key, order);
  annotator.setGroup(key, opts::groups().getValueById(group), static_cast<double>(group));
}

#define VRD_OBJ_ANNOTATE(annotator, option, order, group)                                                              \
  annotate(annotator, opts::option::key(), opts::option::label(), opts::option::description(), order, group)

void annotateHidden(vrdx::EncodeOptionsAnnotator& annotator, const std::wstring& key, const std::wstring& label,
                    const std::wstring& description, double order) {
  annotate(annotator, key, label, description, order, GENERAL);
  annotator.flagAsHidden(key);
}

void annotateCollectTextures(vrdx::EncodeOptionsAnnotator& annotator) {
  VRD_OBJ_ANNOTATE(annotator, collectTextures, 4020.0, TEXTURE);
}

void annotateExistingFilesAndLog(vrdx::EncodeOptionsAnnotator& annotator) {
  VRD_OBJ_ANNOTATE(annotator, existingFiles, 7100.0, ADVANCED);
  annotator.setEnumerants(opts::existingFiles::key(), opts::existingFiles::enumerants());
  VRD_OBJ_ANNOTATE(annotator, writeLog, 7005.0, ADVANCED);
}

} // namespace

void setOBJEncoderDefaultOptions(vrd::AttributeMapBuilder& options) {
  writeStringOption(options, opts::applicationVendor::key(), opts::applicationVendor::defaultValue());
  writeStringOption(options, opts::author::key(), opts::author::defaultValue());
  writeStringOption(options, opts::baseName::key(), L"base_name");
  writeEnumerantOption(options, opts::fileGranularity::key(), opts::fileGranularity::enumerants(), MEMORY_BUDGET);
  writeIntOption(options, opts::memoryBudget::key(), 500);
  writeEnumerantOption(options, opts::meshGranularity::key(), opts::meshGranularity::objEnumerants(), PER_MATERIAL);
  writeEnumerantOption(options, opts::vertexNormals::key(), opts::vertexNormals::enumerants(), PASS);
  writeEnumerantOption(options, opts::textureCoordinates::key(), opts::textureCoordinates::objEnumerants(), FIRST);
  writeEnumerantOption(options, opts::localOffset::key(), opts::localOffset::enumerants(), OFFSET_NONE);
  const double origin[3] = {0.0, 0.0, 0.0};
  common::writeFloatArrayOption(options, opts::globalOffset::key(), origin, 3);
  writeFloatOption(options, opts::vertexPrecision::key(), 0.001);
  writeFloatOption(options, opts::normalPrecision::key(), 0.001);
  writeFloatOption(options, opts::texcoordPrecision::key(), 0.0001);
  writeBoolOption(options, opts::mergeVertices::key(), true);
  writeBoolOption(options, opts::mergeNormals::key(), true);
  writeBoolOption(options, opts::mergeTexcoords::key(), true);
  writeBoolOption(options, opts::triangulateMeshes::key(), false);
  writeEnumerantOption(options, opts::facesWithHoles::key(), opts::facesWithHoles::enumerantsWithoutPass(),
                       TRIANGULATE_FACES_WITH_HOLES);
  writeBoolOption(options, opts::includeMaterials::key(), true);
  writeBoolOption(options, opts::collectTextures::key(), true);
  writeBoolOption(options, opts::createTextureAtlases::key(), false);
  writeIntOption(options, opts::maxAtlasDim::key(), 11);
  writeBoolOption(options, opts::atlasAddWrapBorder::key(), true);
  writeStringOption(options, opts::shapeNameDelimiter::key(), opts::shapeNameDelimiter::defaultValue());
  writeEnumerantOption(options, opts::existingFiles::key(), opts::existingFiles::enumerants(), OVERWRITE);
  writeBoolOption(options, opts::writeLog::key(), false);
}

void annotateOBJEncoderOptions(vrdx::EncodeOptionsAnnotator& annotator) {
  annotateHidden(annotator, opts::applicationString::key(), opts::applicationString::label(),
                 opts::applicationString::description(), 0.103);
  annotateHidden(annotator, opts::applicationVendor::key(), opts::applicationVendor::label(),
                 opts::applicationVendor::description(), 0.104);
  annotateHidden(annotator, opts::author::key(), opts::author::label(), opts::author::description(), 0.11);
  VRD_OBJ_ANNOTATE(annotator, baseName, 1010.0, GENERAL);
  VRD_OBJ_ANNOTATE(annotator, fileGranularity, 3010.0, GRANULARITY);
  annotator.setEnumerants(opts::fileGranularity::key(), opts::fileGranularity::enumerants());
  VRD_OBJ_ANNOTATE(annotator, memoryBudget, 3020.0, GRANULARITY);
  VRD_OBJ_ANNOTATE(annotator, meshGranularity, 3040.0, GRANULARITY);
  annotator.setEnumerants(opts::meshGranularity::key(), opts::meshGranularity::objEnumerants());
  VRD_OBJ_ANNOTATE(annotator, vertexNormals, 5020.0, GEOMETRY);
  annotator.setEnumerants(opts::vertexNormals::key(), opts::vertexNormals::enumerants());
  VRD_OBJ_ANNOTATE(annotator, textureCoordinates, 5040.0, GEOMETRY);
  annotator.setEnumerants(opts::textureCoordinates::key(), opts::textureCoordinates::objEnumerants());
  VRD_OBJ_ANNOTATE(annotator, localOffset, 7010.0, GEOMETRY);
  annotator.setEnumerants(opts::localOffset::key(), opts::localOffset::enumerants());
  VRD_OBJ_ANNOTATE(annotator, globalOffset, 7020.0, GEOMETRY);
  annotator.flagAsPoint3D(opts::globalOffset::key());
  VRD_OBJ_ANNOTATE(annotator, vertexPrecision, 9010.0, GEOMETRY);
  annotator.setRange(opts::vertexPrecision::key(), MIN_PRECISION, MAX_PRECISION);
  VRD_OBJ_ANNOTATE(annotator, normalPrecision, 9020.0, GEOMETRY);
  annotator.setRange(opts::normalPrecision::key(), MIN_PRECISION, MAX_PRECISION);
  VRD_OBJ_ANNOTATE(annotator, texcoordPrecision, 9030.0, GEOMETRY);
  annotator.setRange(opts::texcoordPrecision::key(), MIN_PRECISION, MAX_PRECISION);
  VRD_OBJ_ANNOTATE(annotator, mergeVertices, 9040.0, GEOMETRY);
  VRD_OBJ_ANNOTATE(annotator, mergeNormals, 9050.0, GEOMETRY);
  VRD_OBJ_ANNOTATE(annotator, mergeTexcoords, 9060.0, GEOMETRY);
  VRD_OBJ_ANNOTATE(annotator, triangulateMeshes, 9070.0, GEOMETRY);
  VRD_OBJ_ANNOTATE(annotator, facesWithHoles, 9080.0, GEOMETRY);
  annotator.setEnumerants(opts::facesWithHoles::key(), opts::facesWithHoles::enumerantsWithoutPass());
  VRD_OBJ_ANNOTATE(annotator, includeMaterials, 4010.0, MATERIAL);
  annotateCollectTextures(annotator);
  VRD_OBJ_ANNOTATE(annotator, createTextureAtlases, 4030.0, TEXTURE);
  VRD_OBJ_ANNOTATE(annotator, maxAtlasDim, 4040.0, TEXTURE);
  annotator.setRange(opts::maxAtlasDim::key(), MIN_ATLAS_DIM, MAX_ATLAS_DIM);
  VRD_OBJ_ANNOTATE(annotator, atlasAddWrapBorder, 4060.0, TEXTURE);
  VRD_OBJ_ANNOTATE(annotator, shapeNameDelimiter, 7060.0, ADVANCED);
  annotateExistingFilesAndLog(annotator);
}

#undef VRD_OBJ_ANNOTATE

void annotateMTLEncoderOptions(vrdx::EncodeOptionsAnnotator& annotator) {
  annotateCollectTextures(annotator);
  annotateExistingFilesAndLog(annotator);
}

void OBJOptionsValidator::validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>& optionsPtr,
                                   vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& builderPtr,
                                   std::shared_ptr<vrdx::OptionStates>& states) {
  const vrd::AttributeMap& options = *optionsPtr;
  vrd::AttributeMapBuilder& builder = *builderPtr;

  validateBaseName(options, builder, L"base_name", L".obj", mNamePreparator);

  const int fileGranularity =
      normalizeEnum(options, builder, opts::fileGranularity::key(), opts::fileGranularity::enumerants(), MEMORY_BUDGET);
  normalizeEnum(options, builder, opts::meshGranularity::key(), opts::meshGranularity::objEnumerants(), PER_MATERIAL);
  const int vertexNormals =
      normalizeEnum(options, builder, opts::vertexNormals::key(), opts::vertexNormals::enumerants(), PASS);
  const int textureCoordinates = normalizeEnum(options, builder, opts::textureCoordinates::key(),
                                               opts::textureCoordinates::objEnumerants(), FIRST);
  normalizeEnum(options, builder, opts::localOffset::key(), opts::localOffset::enumerants(), OFFSET_NONE);
  normalizeEnum(options, builder, opts::facesWithHoles::key(), opts::facesWithHoles::enumerantsWithoutPass(),
                TRIANGULATE_FACES_WITH_HOLES);
  normalizeEnum(options, builder, opts::existingFiles::key(), opts::existingFiles::enumerants(), OVERWRITE);

  disableIf(states, opts::memoryBudget::key(), fileGranularity != MEMORY_BUDGET);
  disableIf(states, opts::localOffset::key(), fileGranularity != START_SHAPE);
  if (fileGranularity != START_SHAPE)
    writeEnumerantOption(builder, opts::localOffset::key(), opts::localOffset::enumerants(), OFFSET_NONE);

  disableIf(states, opts::mergeNormals::key(), vertexNormals == NORMALS_NONE);
  disableIf(states, opts::mergeTexcoords::key(), textureCoordinates == UVS_NONE);

  const bool mergeVertices = readBool(options, opts::mergeVertices::key(), true);
  const bool mergeNormals = readBool(options, opts::mergeNormals::key(), true);
  const bool mergeTexcoords = readBool(options, opts::mergeTexcoords::key(), true);
  disableIf(states, opts::vertexPrecision::key(), !mergeVertices);
  disableIf(states, opts::normalPrecision::key(), !(mergeNormals && vertexNormals != NORMALS_NONE));
  disableIf(states, opts::texcoordPrecision::key(), !(mergeTexcoords && textureCoordinates != UVS_NONE));

  const auto clampPrecision = [&](const std::wstring& key, double fallback) {
    writeFloatOption(builder, key, std::clamp(readFloat(options, key, fallback), MIN_PRECISION, MAX_PRECISION));
  };
  clampPrecision(opts::vertexPrecision::key(), 0.001);
  clampPrecision(opts::normalPrecision::key(), 0.001);
  clampPrecision(opts::texcoordPrecision::key(), 0.0001);

  const bool includeMaterials = readBool(options, opts::includeMaterials::key(), true);
  const bool collectTextures = readBool(options, opts::collectTextures::key(), true);
  const bool createTextureAtlases = readBool(options, opts::createTextureAtlases::key(), false);
  writeIntOption(builder, opts::maxAtlasDim::key(),
                 std::clamp(readInt(options, opts::maxAtlasDim::key(), 11), MIN_ATLAS_DIM, MAX_ATLAS_DIM));
  disableIf(states, opts::collectTextures::key(), !includeMaterials);
  disableIf(states, opts::createTextureAtlases::key(), !(includeMaterials && collectTextures));
  const bool atlasing = includeMaterials && collectTextures && createTextureAtlases;
  disableIf(states, opts::maxAtlasDim::key(), !atlasing);
  disableIf(states, opts::atlasAddWrapBorder::key(), !atlasing);

  disableIf(states, opts::facesWithHoles::key(),
            hasOption(options, opts::triangulateMeshes::key(), vrd::Attributable::PT_BOOL) &&
                options.getBool(opts::triangulateMeshes::key().c_str()));
}

void MTLOptionsValidator::validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>& options,
                                   vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& builder,
                                   std::shared_ptr<vrdx::OptionStates>& /*states*/) {
  validateBaseName(*options, *builder, L"vrd_mtl_encoder", L".mtl", mNamePreparator);
}
