//===- codecs/usd/USDOptions.cpp - The USD encoder's ten options ----------===//
#include "codecs/usd/USDOptions.h"

#include "codecs/usd/USDConstants.h"

#include "codecs/common/Options.h"
#include "codecs/encoder_support/CatalogueAnnotators.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/Status.h"
#include "vrdx/EncodeOptionsAnnotator.h"
#include "vrdx/FileExtensions.h"
#include "vrdx/StatusException.h"

namespace usd {

namespace opts = common::options;

namespace options {
// This and the keys below are local statics, built on first use, so code that runs during static
// initialization can call them too.
const std::wstring& bypassOutputCallbacksKey() {
  static const std::wstring value(L"bypassOutputCallbacks");
  return value;
}
const std::wstring& fileTypeKey() {
  static const std::wstring value(L"fileType");
  return value;
}
const std::wstring& layerNamesKey() {
  static const std::wstring value(L"layerNames");
  return value;
}
const std::wstring& layerMappingKey() {
  static const std::wstring value(L"layerMapping");
  return value;
}
const std::wstring& meshMergingKey() {
  static const std::wstring value(L"meshMerging");
  return value;
}
// Ties each id to the text stored in the options: writeUSDEncoderDefaults goes from id to text and
// readEnumerant from text to id. Changing a text such as "USDC" makes options saved with the old
// one fall back to the default.
const vrdx::StringEnum& fileTypeEnumerants() {
  static const vrdx::StringEnum::PodItem items[] = {
      {FILE_TYPE_USDC, L"USDC", L"Multiple USDC and texture files"},
      {FILE_TYPE_USDZ, L"USDZ", L"One single USDZ file"},
  };
  static const vrdx::StringEnum value(items);
  return value;
}
// Used in the same two directions as the file types.
const vrdx::StringEnum& meshMergingEnumerants() {
  static const vrdx::StringEnum::PodItem items[] = {
      {MESH_MERGING_PER_INITIAL_SHAPE, L"perInitialShape", L"Merge all meshes per shape, do not keep instances."},
      {MESH_MERGING_BY_MATERIAL, L"perInitialShapeByMaterial", L"Merge by material per shape, keep instances."},
  };
  static const vrdx::StringEnum value(items);
  return value;
}
} // namespace options

namespace {

// Group ids of the shared option layer.
constexpr int GEOMETRY_SETTINGS = 2;
constexpr int ADVANCED_SETTINGS = 5;
constexpr int LAYER_SETTINGS = 6;

// Turns a builder's status into an exception, so that a default which cannot be set stops the
// setup at once.
void check(vrd::Status status) {
  if (status != vrd::STATUS_OK)
    throw vrdx::StatusException(status);
}

// Null stands for every failed read, be it a missing key or a wrong type, so callers need a single
// test before they apply their own default.
const wchar_t* readString(const vrd::AttributeMap& options, const std::wstring& key) {
  vrd::Status status = vrd::STATUS_OK;
  const wchar_t* value = options.getString(key.c_str(), &status);
  return status == vrd::STATUS_OK ? value : nullptr;
}

// The status decides and not the value, so a stored false is kept even where the fallback is true.
bool readBool(const vrd::AttributeMap& options, const std::wstring& key, bool fallback) {
  vrd::Status status = vrd::STATUS_OK;
  const bool value = options.getBool(key.c_str(), &status);
  return status == vrd::STATUS_OK ? value : fallback;
}

// Falls back in two cases: when no text can be read and when the text is not among the enumerants.
// The second shows as a negative id, so the enumerants' own ids must not be negative. A file type
// of "XYZ" thus reads as USDC.
int readEnumerant(const vrd::AttributeMap& options, const std::wstring& key, const vrdx::StringEnum& enumerants,
                  int fallback) {
  const wchar_t* value = readString(options, key);
  if (value == nullptr)
    return fallback;
  const int id = enumerants.getIdByValue(value);
  return id < 0 ? fallback : id;
}

// Shared by layer names and layer mapping, which therefore carry the same label and description.
// Hiding affects only the annotation; the readers below still take both options.
void annotateLayerOption(vrdx::EncodeOptionsAnnotator& annotator, const std::wstring& key, double order) {
  static const std::wstring label(L"Layer Names");
  static const std::wstring description(L"Layer Names.");
  opts::annotateOption(annotator, key, label, description, order, LAYER_SETTINGS);
  annotator.flagAsHidden(key);
}

} // namespace

// The values must agree with the fallbacks of the readers below, or an option left out would
// behave differently from one left at its default: USDC, merging by material, no offset, no
// triangulation, callbacks in use.
void writeUSDEncoderDefaults(vrd::AttributeMapBuilder& builder) {
  static const double origin[3] = {0.0, 0.0, 0.0};
  check(builder.setBool(opts::errorFallback::key().c_str(), true));
  check(builder.setString(opts::outputPath::key().c_str(), L""));
  check(builder.setString(opts::baseName::key().c_str(), opts::baseName::defaultValue().c_str()));
  // A null pointer with a count of 0 sets an empty array, so the key exists with its type although
  // it holds no layers.
  check(builder.setStringArray(options::layerNamesKey().c_str(), nullptr, 0));
  check(builder.setString(options::fileTypeKey().c_str(),
                          options::fileTypeEnumerants().getCValueById(options::FILE_TYPE_USDC)));
  check(builder.setIntArray(options::layerMappingKey().c_str(), nullptr, 0));
  check(builder.setString(options::meshMergingKey().c_str(),
                          options::meshMergingEnumerants().getCValueById(options::MESH_MERGING_BY_MATERIAL)));
  check(builder.setFloatArray(opts::globalOffset::key().c_str(), origin, 3));
  check(builder.setBool(opts::triangulateMeshes::key().c_str(), false));
  check(builder.setBool(options::bypassOutputCallbacksKey().c_str(), false));
}

// Covers the same ten options as writeUSDEncoderDefaults, in the same order; a new option needs an
// entry in both and a reader.
void annotateUSDEncoderOptions(vrdx::EncodeOptionsAnnotator& annotator) {
  opts::annotateErrorFallback(annotator);
  opts::annotateOutputPath(annotator);
  opts::annotateBaseName(annotator);
  annotateLayerOption(annotator, options::layerNamesKey(), 20100.0);
  {
    const std::wstring& key = options::fileTypeKey();
    opts::annotateOption(annotator, key, L"File Type", L"Choose the USD file output type.", 7030.0, ADVANCED_SETTINGS);
    // Takes the table that readFileType searches, so each choice offered here is one the reader
    // recognizes.
    annotator.setEnumerants(key, options::fileTypeEnumerants());
  }
  annotateLayerOption(annotator, options::layerMappingKey(), 20101.0);
  {
    const std::wstring& key = options::meshMergingKey();
    opts::annotateOption(annotator, key, L"Mesh Merging",
                         L"Controls how meshes (and instances) generated by SRL are merged together.", 7015.0,
                         GEOMETRY_SETTINGS);
    annotator.setEnumerants(key, options::meshMergingEnumerants());
  }
  opts::annotateGlobalOffset(annotator);
  opts::annotateTriangulateMeshes(annotator);
  {
    const std::wstring& key = options::bypassOutputCallbacksKey();
    opts::annotateOption(annotator, key, L"Bypass VRD Output Callbacks",
                         L"If enabled, write USD files directly to disk (more efficient).", 7200.0, ADVANCED_SETTINGS);
    // Hidden from users but still honoured by readBypassOutputCallbacks when set.
    annotator.flagAsHidden(key);
  }
}

bool readBypassOutputCallbacks(const vrd::AttributeMap& options) {
  return readBool(options, options::bypassOutputCallbacksKey(), false);
}

// The offset counts as a whole: an array of two or four values gives the origin and not a partly
// filled offset.
std::array<double, 3> readGlobalOffset(const vrd::AttributeMap& options) {
  vrd::Status status = vrd::STATUS_OK;
  size_t count = 0;
  const double* values = options.getFloatArray(opts::globalOffset::key().c_str(), &count, &status);
  if (status != vrd::STATUS_OK || values == nullptr || count != 3)
    return {0.0, 0.0, 0.0};
  return {values[0], values[1], values[2]};
}

bool readTriangulateMeshes(const vrd::AttributeMap& options) {
  return readBool(options, opts::triangulateMeshes::key(), false);
}

// Returns an id and not the text; unknown texts count as merging by material.
int readMeshMerging(const vrd::AttributeMap& options) {
  return readEnumerant(options, options::meshMergingKey(), options::meshMergingEnumerants(),
                       options::MESH_MERGING_BY_MATERIAL);
}

int readFileType(const vrd::AttributeMap& options) {
  return readEnumerant(options, options::fileTypeKey(), options::fileTypeEnumerants(), options::FILE_TYPE_USDC);
}

// Only a failed read gives the default. An empty name is returned as it is and becomes "file" in
// legalizeBaseName.
std::wstring readBaseName(const vrd::AttributeMap& options) {
  const wchar_t* value = readString(options, opts::baseName::key());
  return value != nullptr ? std::wstring(value) : opts::baseName::defaultValue();
}

std::wstring readOutputPath(const vrd::AttributeMap& options) {
  const wchar_t* value = readString(options, opts::outputPath::key());
  return value != nullptr ? std::wstring(value) : std::wstring();
}

std::vector<int32_t> readLayerMapping(const vrd::AttributeMap& options) {
  vrd::Status status = vrd::STATUS_OK;
  size_t count = 0;
  const int32_t* values = options.getIntArray(options::layerMappingKey().c_str(), &count, &status);
  if (status != vrd::STATUS_OK || values == nullptr)
    return {};
  // Copied, so the result does not depend on the lifetime of the options.
  return std::vector<int32_t>(values, values + count);
}

std::vector<std::wstring> readLayerNames(const vrd::AttributeMap& options) {
  vrd::Status status = vrd::STATUS_OK;
  size_t count = 0;
  const wchar_t* const* values = options.getStringArray(options::layerNamesKey().c_str(), &count, &status);
  std::vector<std::wstring> names;
  if (status != vrd::STATUS_OK || values == nullptr)
    return names;
  names.reserve(count);
  // A null entry is kept as an empty name, so the later names keep their positions.
  for (size_t i = 0; i < count; ++i)
    names.emplace_back(values[i] != nullptr ? values[i] : L"");
  return names;
}

bool isUSDZOutput(const vrd::AttributeMap& options) {
  return readFileType(options) == options::FILE_TYPE_USDZ;
}

// Legalizes the name in the form it will have on disk, with its extension, and then takes the
// extension off again. With an extension ".ext", "my tower" becomes "my tower.ext", then
// "my_tower.ext", and "my_tower" is returned. False means that baseName was left as it was.
bool USDOptionsValidator::legalizeBaseName(std::wstring& baseName) {
  const USDNamePreparator preparator;
  if (baseName.empty()) {
    preparator.legalize(baseName, FILE_NAME);
    return true;
  }
  const std::wstring& suffix = encoder::fileExtensions().item(0);
  // Because the suffix follows, a dot at the end of the base name is not the last character and
  // stays: "v1." becomes "v1..ext" and comes back as "v1.".
  std::wstring legal = baseName + suffix;
  preparator.legalize(legal, FILE_NAME);
  // If legalizing altered the extension, cutting off its length would take the wrong characters.
  // The size test comes first because the subtraction is unsigned and would wrap.
  if (legal.size() < suffix.size() || legal.compare(legal.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  baseName = legal.substr(0, legal.size() - suffix.size());
  return true;
}

// Corrects the base name alone and leaves the other options as they are. The result goes to the
// builder, since the options themselves are read-only here.
void USDOptionsValidator::validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>& optionsPtr,
                                   vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& builderPtr,
                                   std::shared_ptr<vrdx::OptionStates>& /*states*/) {
  if (!optionsPtr || !builderPtr)
    return;
  // A missing name is read as the default, so the builder receives a usable base name in that case
  // too.
  std::wstring baseName = readBaseName(*optionsPtr);
  // A builder refuses only null keys and texts, which these never are.
  if (legalizeBaseName(baseName))
    static_cast<void>(builderPtr->setString(opts::baseName::key().c_str(), baseName.c_str()));
}

} // namespace usd
