//===- codecs/vob/VOBEncoderInfo.cpp - The VOB encoder's description ------===//
#include "codecs/vob/VOBEncoderInfo.h"

#include "codecs/vob/VOBIcon.h"
#include "codecs/vob/VOBOptionReaders.h"
#include "codecs/vob/VOBOptionsValidator.h"

#include "codecs/common/Options.h"
#include "codecs/encoder_support/CatalogueAnnotators.h"
#include "codecs/encoder_support/CatalogueOptions.h"

#include "vrd/AttributeMapBuilder.h"
#include "vrd/Status.h"
#include "vrdx/EncodeOptionsAnnotator.h"
#include "vrdx/EncoderInfoBuilder.h"
#include "vrdx/FileExtensions.h"
#include "vrdx/StatusException.h"
#include "vrdx/VRDUtils.h"

#include <memory>

namespace vob {

namespace {

namespace opts = common::options;

// Builds the description under which a host finds the VOB encoder: its identity, default options,
// validator and the annotations of those options. The defaults are written into a temporary
// attribute map builder whose finished map goes to the description builder, while the annotator
// works on the description builder directly, and both must be done before the description is
// created. Restricted choice lists serve both the defaults and the annotations, so the two stay in
// step. A default that cannot be set ends the build with an exception.
constexpr int GEOMETRY_SETTINGS = 2;
constexpr int GRANULARITY_SETTINGS = 1;

// Turns a failed status into an exception carrying that status, so a default the builder refuses
// cannot go unnoticed and leave the map incomplete.
void check(vrd::Status status) {
  if (status != vrd::STATUS_OK)
    throw vrdx::StatusException(status);
}

// Stores the text that belongs to the id, not the number, so the option is a string in the map;
// the id has to be one that the given choices contain.
void setChoice(vrd::AttributeMapBuilder& b, const std::wstring& key, const vrdx::StringEnum& choices, int id) {
  check(b.setString(key.c_str(), choices.getCValueById(id)));
}

void setString(vrd::AttributeMapBuilder& b, const std::wstring& key, const std::wstring& value) {
  check(b.setString(key.c_str(), value.c_str()));
}

} // namespace

// The function-local static is built on the first call, which C++ makes thread-safe, and the
// returned reference stays valid until the program's static objects are destroyed.
const std::wstring& fileExtension() {
  static const std::wstring extension(L".vob");
  return extension;
}

const std::wstring& encoderId() {
  static const std::wstring id(L"com.ostrell.vrd.codecs.VOBEncoder");
  return id;
}

// An option added here also needs its annotation in annotateVOBEncoderOptions and its reading in
// the encoder; the calls stand in the order the map is meant to show, which differs from the
// annotation order.
void writeVOBEncoderDefaults(vrd::AttributeMapBuilder& b) {
  static const double origin[3] = {0.0, 0.0, 0.0};
  check(b.setBool(opts::errorFallback::key().c_str(), true));
  setString(b, opts::applicationName::key(), L"");
  setString(b, opts::applicationString::key(), L"");
  setString(b, opts::applicationVersion::key(), L"");
  setString(b, opts::applicationVendor::key(), L"");
  setString(b, opts::author::key(), L"");
  setString(b, opts::outputPath::key(), L"");
  setString(b, opts::baseName::key(), L"base_name");
  // The last argument is an enumerant id: 0 corresponds to choice::MEMORY_BUDGET in
  // VOBEncoderState.h, which makes the budget below effective by default.
  setChoice(b, opts::fileGranularity::key(), opts::fileGranularity::enumerants(), 0);
  // Counted in units of 1048576 when the encoder compares it with the estimated size, so this is a
  // threshold of 524288000.
  check(b.setInt(opts::memoryBudget::key().c_str(), 500));
  // Id 1 corresponds to choice::PER_MATERIAL, the same start value as in the run state.
  setChoice(b, opts::meshGranularity::key(), meshGranularityChoices(), 1);
  check(b.setBool(opts::writeLog::key().c_str(), false));
  setChoice(b, opts::vertexNormals::key(), vertexNormalsChoices(), 2);
  setChoice(b, opts::textureCoordinates::key(), textureCoordinatesChoices(), 1);
  setChoice(b, opts::localOffset::key(), opts::localOffset::enumerants(), 0);
  // The length matters: the encoder takes the offset only from an array of exactly three values.
  check(b.setFloatArray(opts::globalOffset::key().c_str(), origin, 3));
  check(b.setFloat(opts::vertexPrecision::key().c_str(), 0.001));
  check(b.setFloat(opts::normalPrecision::key().c_str(), 0.001));
  check(b.setFloat(opts::texcoordPrecision::key().c_str(), 0.0001));
  check(b.setBool(opts::mergeVertices::key().c_str(), true));
  check(b.setBool(opts::mergeNormals::key().c_str(), true));
  check(b.setBool(opts::mergeTexcoords::key().c_str(), true));
  check(b.setBool(opts::includeMaterials::key().c_str(), true));
  check(b.setBool(opts::collectTextures::key().c_str(), true));
  check(b.setBool(opts::createTextureAtlases::key().c_str(), false));
  check(b.setInt(opts::maxAtlasDim::key().c_str(), 11));
  check(b.setBool(opts::atlasAddWrapBorder::key().c_str(), true));
  setString(b, opts::shapeNameDelimiter::key(), L"_");
  // Id 0 leaves skipping off; the encoder sets skipExistingFiles for the value 1 alone.
  setChoice(b, opts::existingFiles::key(), opts::existingFiles::enumerants(), 0);
}

void annotateVOBEncoderOptions(vrdx::EncodeOptionsAnnotator& annotator) {
  opts::annotateApplicationName(annotator);
  opts::annotateApplicationVersion(annotator);
  opts::annotateApplicationString(annotator);
  opts::annotateApplicationVendor(annotator);
  opts::annotateAuthor(annotator);
  opts::annotateOutputPath(annotator);
  opts::annotateBaseName(annotator);
  opts::annotateErrorFallback(annotator);
  opts::annotateFileGranularity(annotator);
  opts::annotateMemoryBudget(annotator);
  // The three subsets: the shared annotators would offer the full lists.
  opts::annotateOption(annotator, opts::meshGranularity::key(), opts::meshGranularity::label(),
                       opts::meshGranularity::description(), 3040.0, GRANULARITY_SETTINGS);
  // The list is the one the default was taken from. Removing an entry here means checking the id
  // used in writeVOBEncoderDefaults, or the default would no longer be among the offered values.
  annotator.setEnumerants(opts::meshGranularity::key(), meshGranularityChoices());
  opts::annotateIncludeMaterials(annotator);
  opts::annotateCollectTextures(annotator);
  opts::annotateCreateTextureAtlases(annotator);
  opts::annotateMaxAtlasDim(annotator);
  opts::annotateAtlasAddWrapBorder(annotator);
  opts::annotateOption(annotator, opts::vertexNormals::key(), opts::vertexNormals::label(),
                       opts::vertexNormals::description(), 5020.0, GEOMETRY_SETTINGS);
  // Must keep id 2, which writeVOBEncoderDefaults selects.
  annotator.setEnumerants(opts::vertexNormals::key(), vertexNormalsChoices());
  opts::annotateOption(annotator, opts::textureCoordinates::key(), opts::textureCoordinates::label(),
                       opts::textureCoordinates::description(), 5040.0, GEOMETRY_SETTINGS);
  // Must keep id 1 for the same reason.
  annotator.setEnumerants(opts::textureCoordinates::key(), textureCoordinatesChoices());
  opts::annotateWriteLog(annotator);
  opts::annotateLocalOffset(annotator);
  opts::annotateGlobalOffset(annotator);
  opts::annotateShapeNameDelimiter(annotator);
  opts::annotateExistingFiles(annotator);
  opts::annotateVertexPrecision(annotator);
  opts::annotateNormalPrecision(annotator);
  opts::annotateTexcoordPrecision(annotator);
  opts::annotateMergeVertices(annotator);
  opts::annotateMergeNormals(annotator);
  opts::annotateMergeTexcoords(annotator);
}

const vrd::EncoderInfo* buildVOBEncoderInfo() {
  vrdx::EncoderInfoBuilder builder;
  builder.setType(vrd::CT_GEOMETRY);
  builder.setID(encoderId());
  builder.setName(L"E-On Software Vue (deprecated)");
  builder.setDescription(L"Encodes geometry into the E-On Software Vue VOB format.");
  builder.setExtensions(vrdx::FileExtensions(fileExtension()));
  builder.setIcon(pluginIcon());

  // The smart pointer owns the builder for this scope, so it is also released when writing a
  // default throws.
  const vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> defaults(vrd::AttributeMapBuilder::create());
  writeVOBEncoderDefaults(*defaults);
  // Hands over the finished map and empties the builder, so every default has to be written before
  // this call.
  builder.setDefaultOptions(defaults->createAttributeMapAndReset());

  builder.setValidator(std::make_shared<VOBOptionsValidator>());
  // The annotator is bound to the same builder, so what it adds has to be in place before create
  // is called on it.
  vrdx::EncodeOptionsAnnotator annotator(builder);
  annotateVOBEncoderOptions(annotator);
  return builder.create();
}

} // namespace vob
