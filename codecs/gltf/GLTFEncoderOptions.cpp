//===- codecs/gltf/GLTFEncoderOptions.cpp - Options of the glTF encoder ----===//
#include "codecs/gltf/GLTFEncoderOptions.h"

#include "codecs/common/OptionHelpers.h"
#include "codecs/common/OptionReaders.h"
#include "codecs/common/Options.h"

#include "util/StringConversion.h"
#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrdx/EncodeOptionsAnnotator.h"
#include "vrdx/OptionStates.h"
#include "vrdx/StatusException.h"
#include "vrdx/StringEnum.h"

namespace opts = common::options;

namespace gltf {

// Moves the encoder's settings between string-keyed attribute maps and the GLTFOptions struct.
// Enumerated options travel as names in the maps and as ints in the code, with StringEnum tables
// converting between the two. readGLTFOptions checks types and falls back to defaults, and the
// validator runs the same reader, so what it writes back for the enumerants is what a run would
// use. The default and annotation functions work on the same keys, and a failed write to a builder
// ends in an exception through check.
const std::wstring& outputFormatKey() {
  static const std::wstring key(L"outputFormat");
  return key;
}

// Both statics are built on the first call and live until the program ends, so callers may keep
// the reference. The ids double as the values of GLTFOptions::outputFormat.
const vrdx::StringEnum& outputFormatEnumerants() {
  static const vrdx::StringEnum::PodItem items[] = {
      {GLTF_JSON_WITH_EXTERNAL_DATA, L"GLTF_JSON_WITH_EXTERNAL_DATA", L"glTF JSON with external geometry and textures"},
      {GLTF_GLB_WITH_SINGLE_BUFFER, L"GLTF_GLB_WITH_SINGLE_BUFFER", L"glTF binary (GLB)"},
  };
  static const vrdx::StringEnum enumerants(items);
  return enumerants;
}

namespace {

// The status counts as well as the type, so a failed lookup is a mismatch whatever type value it
// returns.
bool hasType(const vrd::AttributeMap& options, const std::wstring& key, vrd::Attributable::PrimitiveType type) {
  vrd::Status status = vrd::STATUS_OK;
  return options.getType(key.c_str(), &status) == type && status == vrd::STATUS_OK;
}

// No conversion takes place: the string "true" is not PT_BOOL and yields the fallback.
bool readBool(const vrd::AttributeMap& options, const std::wstring& key, bool fallback) {
  return hasType(options, key, vrd::Attributable::PT_BOOL) ? options.getBool(key.c_str()) : fallback;
}

std::wstring readString(const vrd::AttributeMap& options, const std::wstring& key, const std::wstring& fallback) {
  if (!hasType(options, key, vrd::Attributable::PT_STRING))
    return fallback;
  const wchar_t* value = options.getString(key.c_str());
  // A null pointer must not reach the std::wstring constructor. An empty string is a real value
  // and is returned as it is, so an empty shapeNameDelimiter stays empty instead of turning into
  // "_".
  return value != nullptr ? std::wstring(value) : fallback;
}

} // namespace

// Starts from the member initializers of GLTFOptions, so a null map or a skipped assignment leaves
// a usable value. The fallbacks given here have to stay equal to those initializers and to
// setGLTFEncoderDefaultOptions, or a missing key would act differently from an untouched default.
GLTFOptions readGLTFOptions(const vrd::AttributeMap* map) {
  GLTFOptions o;
  if (map == nullptr)
    return o;
  const vrd::AttributeMap& options = *map;
  o.outputFormat =
      common::readEnumOption(options, outputFormatKey(), outputFormatEnumerants(), GLTF_GLB_WITH_SINGLE_BUFFER);
  o.fileGranularity = common::readFileGranularity(options);
  o.meshGranularity = common::getMeshGranularityOption(options);
  o.existingFiles = common::readExistingFiles(options);
  // Only an int replaces the initial 500; a float 250.0 has another type and leaves 500 in place.
  if (hasType(options, opts::memoryBudget::key(), vrd::Attributable::PT_INT))
    o.memoryBudget = options.getInt(opts::memoryBudget::key().c_str());
  o.includeMaterials = readBool(options, opts::includeMaterials::key(), true);
  o.writeLog = readBool(options, opts::writeLog::key(), false);
  // setGLTFEncoderDefaultOptions writes no value for this key, so the fallback decides whenever
  // nobody else has set it.
  o.errorFallback = readBool(options, opts::errorFallback::key(), true);
  if (hasType(options, opts::globalOffset::key(), vrd::Attributable::PT_FLOAT_ARRAY)) {
    size_t count = 0;
    const double* values = options.getFloatArray(opts::globalOffset::key().c_str(), &count);
    // The offset is taken whole or not at all: {10, 20} has count 2 and leaves the origin {0, 0,
    // 0}.
    if (values != nullptr && count == 3)
      o.globalOffset = {values[0], values[1], values[2]};
  }
  o.applicationString = readString(options, opts::applicationString::key(), L"");
  common::getBaseNameOption(options, o.baseName);
  o.shapeNameDelimiter = readString(options, opts::shapeNameDelimiter::key(), L"_");
  return o;
}

} // namespace gltf

namespace {

using namespace gltf;

enum Group { GENERAL = 0, GRANULARITY = 1, GEOMETRY = 2, MATERIAL = 3, ADVANCED = 5 };

// Throws at the first failed write, so the calling function stops there: options written earlier
// stay in the builder, later ones are not attempted.
void check(vrd::Status status, const std::wstring& key) {
  if (status != vrd::STATUS_OK)
    throw vrdx::StatusException(status, "cannot write option '" + util::toUTF8FromUTF16(key) + "'");
}

void writeString(vrd::AttributeMapBuilder& options, const std::wstring& key, const std::wstring& value) {
  check(options.setString(key.c_str(), value.c_str()), key);
}

// Stores the enumerant's name, not its number: id 1 of outputFormat goes into the map as
// GLTF_GLB_WITH_SINGLE_BUFFER.
void writeEnumerant(vrd::AttributeMapBuilder& options, const std::wstring& key, const vrdx::StringEnum& enumerants,
                    int id) {
  writeString(options, key, enumerants.getValueById(id));
}

// The option argument is pasted in as a namespace below opts, so one word supplies key, label and
// description. It works only for options declared there with all three functions.
#define VRD_GLTF_ANNOTATE(annotator, option, order, group)                                                             \
  common::options::annotateOption(annotator, opts::option::key(), opts::option::label(), opts::option::description(),  \
                                  order, group)

} // namespace

void setGLTFEncoderDefaultOptions(vrd::AttributeMapBuilder& options) {
  writeString(options, opts::applicationString::key(), L"");
  writeString(options, opts::author::key(), L"");
  writeString(options, opts::baseName::key(), L"base_name");
  writeEnumerant(options, opts::fileGranularity::key(), opts::fileGranularity::enumerants(), MEMORY_BUDGET);
  check(options.setInt(opts::memoryBudget::key().c_str(), 500), opts::memoryBudget::key());
  writeEnumerant(options, opts::meshGranularity::key(), opts::meshGranularity::enumerants(), INSTANCED);
  // Three elements are required, because readGLTFOptions ignores an offset array of any other
  // length.
  const double origin[3] = {0.0, 0.0, 0.0};
  check(options.setFloatArray(opts::globalOffset::key().c_str(), origin, 3), opts::globalOffset::key());
  writeString(options, opts::shapeNameDelimiter::key(), L"_");
  writeEnumerant(options, opts::existingFiles::key(), opts::existingFiles::enumerants(), OVERWRITE);
  check(options.setBool(opts::writeLog::key().c_str(), false), opts::writeLog::key());
  writeEnumerant(options, outputFormatKey(), outputFormatEnumerants(), GLTF_GLB_WITH_SINGLE_BUFFER);
  check(options.setBool(opts::includeMaterials::key().c_str(), true), opts::includeMaterials::key());
}

void annotateGLTFEncoderOptions(vrdx::EncodeOptionsAnnotator& annotator) {
  VRD_GLTF_ANNOTATE(annotator, baseName, 1010.0, GENERAL);
  VRD_GLTF_ANNOTATE(annotator, fileGranularity, 3010.0, GRANULARITY);
  // Enumerated options need this second call under the same key. It takes the same table that the
  // defaults and the validator use, so the names on offer match the names written.
  annotator.setEnumerants(opts::fileGranularity::key(), opts::fileGranularity::enumerants());
  VRD_GLTF_ANNOTATE(annotator, memoryBudget, 3020.0, GRANULARITY);
  VRD_GLTF_ANNOTATE(annotator, meshGranularity, 3040.0, GRANULARITY);
  annotator.setEnumerants(opts::meshGranularity::key(), opts::meshGranularity::enumerants());
  VRD_GLTF_ANNOTATE(annotator, globalOffset, 7020.0, GEOMETRY);
  annotator.flagAsPoint3D(opts::globalOffset::key());
  VRD_GLTF_ANNOTATE(annotator, shapeNameDelimiter, 7060.0, ADVANCED);
  VRD_GLTF_ANNOTATE(annotator, existingFiles, 7100.0, ADVANCED);
  annotator.setEnumerants(opts::existingFiles::key(), opts::existingFiles::enumerants());
  VRD_GLTF_ANNOTATE(annotator, writeLog, 7005.0, ADVANCED);
  // This key comes from outputFormatKey instead of a namespace below opts, so the macro cannot
  // build the call and the texts are spelled out.
  common::options::annotateOption(annotator, outputFormatKey(), L"GLTF Output Format",
                                  L"Specifies the output glTF format.", 1015.0, GENERAL);
  annotator.setEnumerants(outputFormatKey(), outputFormatEnumerants());
  VRD_GLTF_ANNOTATE(annotator, includeMaterials, 4010.0, MATERIAL);
}

#undef VRD_GLTF_ANNOTATE

// Reads from the options and writes corrections to the builder; options not mentioned here are
// left as the builder has them.
void GLTFEncoderOptionsValidator::validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>& optionsPtr,
                                           vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& builderPtr,
                                           std::shared_ptr<vrdx::OptionStates>& states) {
  const vrd::AttributeMap& options = *optionsPtr;
  vrd::AttributeMapBuilder& builder = *builderPtr;
  std::wstring baseName;
  common::getBaseNameOption(options, baseName);
  // The name is written back only when legalizeBaseName returns true.
  if (common::legalizeBaseName(baseName, L".glb", mNamePreparator))
    writeString(builder, opts::baseName::key(), baseName);
  // Reading first replaces unusable enumerants by their fallbacks, and the writes below make that
  // visible: an unknown outputFormat comes back as GLTF_GLB_WITH_SINGLE_BUFFER.
  const GLTFOptions read = readGLTFOptions(&options);
  writeEnumerant(builder, opts::existingFiles::key(), opts::existingFiles::enumerants(), read.existingFiles);
  writeEnumerant(builder, outputFormatKey(), outputFormatEnumerants(), read.outputFormat);
  writeEnumerant(builder, opts::fileGranularity::key(), opts::fileGranularity::enumerants(), read.fileGranularity);
  writeEnumerant(builder, opts::meshGranularity::key(), opts::meshGranularity::enumerants(), read.meshGranularity);
  // States are optional. Both outcomes are set explicitly, so switching from START_SHAPE back to
  // MEMORY_BUDGET enables the budget again.
  if (states != nullptr)
    states->setState(opts::memoryBudget::key(),
                     read.fileGranularity == START_SHAPE ? vrdx::OptionStates::DISABLED : vrdx::OptionStates::ENABLED);
}
