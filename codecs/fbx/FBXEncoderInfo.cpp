//===- codecs/fbx/FBXEncoderInfo.cpp - The FBX encoder's description ------===//
#include "codecs/fbx/FBXEncoderInfo.h"

#include "codecs/fbx/FBXConstants.h"
#include "codecs/fbx/FBXEncoderOptionsValidator.h"
#include "codecs/fbx/FBXIcon.h"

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

#include <atomic>
#include <memory>
#include <string>

namespace fbx {

namespace {

namespace opts = common::options;

// Puts together the encoder's description: its identity, the default options, the validator and
// the option annotations. buildFBXEncoderInfo runs the optional hook, fills one info builder step
// by step and creates the result last. The defaults and the annotations are two parallel lists
// over the same 36 options in the same order, so a new option needs an entry in both. The hook is
// the only state that outlives a build, and it is atomic because setting and building may happen
// on different threads.
std::atomic<EncoderInfoBuildHook> gBuildHook{nullptr};

// Wraps the builder so that the first write with a status other than OK throws a StatusException.
// The list of defaults can then be written without a test per line, and a failed write never ends
// in a partly filled map being used.
class DefaultsWriter {
public:
  explicit DefaultsWriter(vrd::AttributeMapBuilder& builder) : mBuilder(builder) {}

  void setBool(const std::wstring& key, bool value) { check(mBuilder.setBool(key.c_str(), value)); }
  void setInt(const std::wstring& key, int32_t value) { check(mBuilder.setInt(key.c_str(), value)); }
  void setFloat(const std::wstring& key, double value) { check(mBuilder.setFloat(key.c_str(), value)); }
  void setString(const std::wstring& key, const std::wstring& value) {
    check(mBuilder.setString(key.c_str(), value.c_str()));
  }
  /// The value of the enumerant \p id.
  void setChoice(const std::wstring& key, const vrdx::StringEnum& enumerants, int id) {
    // Choices are stored by the enumerant's text, not by its number, so the id must be one that
    // the enumerants know. For the file type, id 1 stores the text of the binary choice.
    check(mBuilder.setString(key.c_str(), enumerants.getCValueById(id)));
  }
  // Takes a reference to an array of exactly three values, so the compiler rejects any other
  // length and the fixed count below is right.
  void setPoint(const std::wstring& key, const double (&values)[3]) {
    check(mBuilder.setFloatArray(key.c_str(), values, 3));
  }

private:
  static void check(vrd::Status status) {
    if (status != vrd::STATUS_OK)
      throw vrdx::StatusException(status);
  }

  // Not owned; the builder has to outlive this writer.
  vrd::AttributeMapBuilder& mBuilder;
};

} // namespace

// Replaces the hook for the whole process; null switches it off. Builds that have already loaded
// the old hook still call it.
void setEncoderInfoBuildHook(EncoderInfoBuildHook hook) {
  gBuildHook.store(hook);
}

// Many of these values appear again as fallbacks in FBXEncoder::readOptions and as initialisers in
// FBXEncoderState. Change them together, or a run with missing options behaves differently from
// one with the defaults.
void writeFBXEncoderDefaults(vrd::AttributeMapBuilder& builder) {
  DefaultsWriter w(builder);
  static const double origin[3] = {0.0, 0.0, 0.0};
  w.setBool(opts::errorFallback::key(), true);
  w.setString(opts::applicationName::key(), opts::applicationName::defaultValue());
  w.setString(opts::applicationVersion::key(), opts::applicationVersion::defaultValue());
  w.setString(opts::applicationString::key(), opts::applicationString::defaultValue());
  w.setString(opts::applicationVendor::key(), opts::applicationVendor::defaultValue());
  w.setString(opts::author::key(), opts::author::defaultValue());
  w.setString(opts::outputPath::key(), opts::outputPath::defaultValue());
  w.setString(opts::tempPath::key(), opts::tempPath::defaultValue());
  w.setString(opts::baseName::key(), opts::baseName::defaultValue());
  // Id 0 splits files by the memory budget, which is what brings the 500 on the next line into
  // effect.
  w.setChoice(opts::fileGranularity::key(), opts::fileGranularity::enumerants(), 0);
  w.setInt(opts::memoryBudget::key(), 500);
  w.setBool(opts::createShapeGroups::key(), false);
  // Id 2 is the instanced mode, the same as the initialiser in the run state.
  w.setChoice(opts::meshGranularity::key(), opts::meshGranularity::enumerants(), 2);
  w.setBool(opts::includeMaterials::key(), true);
  w.setBool(opts::collectTextures::key(), true);
  w.setBool(opts::createTextureAtlases::key(), false);
  w.setInt(opts::maxAtlasDim::key(), 11);
  w.setBool(opts::atlasAddWrapBorder::key(), true);
  w.setChoice(opts::vertexNormals::key(), opts::vertexNormals::enumerants(), 2);
  w.setChoice(opts::normalsIndexing::key(), opts::normalsIndexing::enumerants(), 0);
  w.setChoice(opts::textureCoordinates::key(), opts::textureCoordinates::enumerants(), 2);
  // Id 0 means no local offset. The validator forces this id unless there is one file per initial
  // shape, so it fits the default granularity.
  w.setChoice(opts::localOffset::key(), opts::localOffset::enumerants(), 0);
  w.setPoint(opts::globalOffset::key(), origin);
  w.setChoice(opts::fileType::key(), opts::fileType::enumerants(), 1);
  w.setBool(opts::embedTextures::key(), false);
  w.setString(opts::shapeNameDelimiter::key(), opts::shapeNameDelimiter::defaultValue());
  // Id 0 leaves existing files unskipped, as the encoder skips them only for id 1.
  w.setChoice(opts::existingFiles::key(), opts::existingFiles::enumerants(), 0);
  w.setBool(opts::writeLog::key(), false);
  w.setFloat(opts::vertexPrecision::key(), 0.001);
  w.setFloat(opts::normalPrecision::key(), 0.001);
  w.setFloat(opts::texcoordPrecision::key(), 0.0001);
  w.setBool(opts::mergeVertices::key(), true);
  w.setBool(opts::mergeNormals::key(), true);
  w.setBool(opts::mergeTexcoords::key(), true);
  w.setBool(opts::triangulateMeshes::key(), false);
  // Id 1 differs from choice::HOLES_PASS, which is 0.
  w.setChoice(opts::facesWithHoles::key(), opts::facesWithHoles::enumerants(), 1);
}

// Each option has its own annotator, which adds to the info builder behind the argument. Keep the
// order in step with writeFBXEncoderDefaults.
void annotateFBXEncoderOptions(vrdx::EncodeOptionsAnnotator& annotator) {
  opts::annotateErrorFallback(annotator);
  opts::annotateApplicationName(annotator);
  opts::annotateApplicationVersion(annotator);
  opts::annotateApplicationString(annotator);
  opts::annotateApplicationVendor(annotator);
  opts::annotateAuthor(annotator);
  opts::annotateOutputPath(annotator);
  opts::annotateTempPath(annotator);
  opts::annotateBaseName(annotator);
  opts::annotateFileGranularity(annotator);
  opts::annotateMemoryBudget(annotator);
  opts::annotateCreateShapeGroups(annotator);
  opts::annotateMeshGranularity(annotator);
  opts::annotateIncludeMaterials(annotator);
  opts::annotateCollectTextures(annotator);
  opts::annotateCreateTextureAtlases(annotator);
  opts::annotateMaxAtlasDim(annotator);
  opts::annotateAtlasAddWrapBorder(annotator);
  opts::annotateVertexNormals(annotator);
  opts::annotateNormalsIndexing(annotator);
  opts::annotateTextureCoordinates(annotator);
  opts::annotateLocalOffset(annotator);
  opts::annotateGlobalOffset(annotator);
  opts::annotateFileType(annotator);
  opts::annotateEmbedTextures(annotator);
  opts::annotateShapeNameDelimiter(annotator);
  opts::annotateExistingFiles(annotator);
  opts::annotateWriteLog(annotator);
  opts::annotateVertexPrecision(annotator);
  opts::annotateNormalPrecision(annotator);
  opts::annotateTexcoordPrecision(annotator);
  opts::annotateMergeVertices(annotator);
  opts::annotateMergeNormals(annotator);
  opts::annotateMergeTexcoords(annotator);
  opts::annotateTriangulateMeshes(annotator);
  opts::annotateFacesWithHoles(annotator);
}

const vrd::EncoderInfo* buildFBXEncoderInfo() {
  // Loads the hook once into a local, so clearing it from another thread between the test and the
  // call cannot lead to a null call. It runs before anything is built, so a hook that throws
  // leaves nothing half done.
  if (const EncoderInfoBuildHook hook = gBuildHook.load())
    hook();
  vrdx::EncoderInfoBuilder builder;
  builder.setType(vrd::CT_GEOMETRY);
  builder.setID(encoder::id());
  builder.setName(encoder::name());
  builder.setDescription(encoder::description());
  builder.setExtensions(vrdx::FileExtensions(fileExtension()));
  builder.setIcon(pluginIcon());

  const vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> defaults(vrd::AttributeMapBuilder::create());
  writeFBXEncoderDefaults(*defaults);
  // The map is made only after all defaults are in; the builder that produced it is not needed
  // afterwards.
  builder.setDefaultOptions(defaults->createAttributeMapAndReset());

  builder.setValidator(std::make_shared<FBXEncoderOptionsValidator>());
  // Bound to the same info builder, so the annotations have to be added before create is called.
  vrdx::EncodeOptionsAnnotator annotator(builder);
  annotateFBXEncoderOptions(annotator);
  return builder.create();
}

} // namespace fbx
