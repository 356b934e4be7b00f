//===- codecs/shapebuffer/ShapeBufferOptions.cpp - Options of the shape-buffer encoder ===//
#include "codecs/shapebuffer/ShapeBufferOptions.h"

#include "codecs/common/EncoderUtils.h"
#include "codecs/common/OptionReaders.h"
#include "codecs/common/Options.h"

#include "util/StringConversion.h"
#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrdx/EncodeOptionsAnnotator.h"
#include "vrdx/EncoderInfoBuilder.h"
#include "vrdx/StatusException.h"
#include "vrdx/StringEnum.h"

#include <algorithm>
#include <cmath>

namespace shapebuffer {

namespace opts = common::options;

namespace keys {
// Each accessor builds its string on the first call, so static initialisers elsewhere can use the
// keys whatever the initialisation order. The returned reference stays valid until static
// destruction, which is why callers may keep c_str() pointers for the length of a call.
#define VRD_SHAPEBUFFER_TEXT(name, text)                                                                               \
  const std::wstring& name() {                                                                                         \
    static const std::wstring value(text);                                                                             \
    return value;                                                                                                      \
  }
VRD_SHAPEBUFFER_TEXT(generateModels, L"generateModels")
VRD_SHAPEBUFFER_TEXT(encodeInitialShapes, L"encodeInitialShapes")
VRD_SHAPEBUFFER_TEXT(layerUID, L"layerUID")
VRD_SHAPEBUFFER_TEXT(featureGranularity, L"featureGranularity")
VRD_SHAPEBUFFER_TEXT(textureQuality, L"textureQuality")
#undef VRD_SHAPEBUFFER_TEXT
} // namespace keys

// The ids are the enum values 0, 51 and 54, not positions in the table, so they must never be used
// as indices. The list is sorted by id, and SHAPE_NULL being 0 matters: readItemIds() falls back
// to 0, which here means that no initial shape is encoded.
const vrdx::StringEnum& encodeInitialShapesEnumerants() {
  static const vrdx::StringEnum::PodItem items[] = {
      {SHAPE_NULL, L"shapeNull", L"Do not encode initial shapes."},
      {SHAPE_GENERAL_POLYGON, L"shapeGeneralPolygon", L"Encode initial shapes as polygons."},
      {SHAPE_GENERAL_MULTIPATCH, L"shapeGeneralMultiPatch", L"Encode initial shapes as multipatches."},
  };
  static const vrdx::StringEnum value(items);
  return value;
}

// The table is shared with other encoders' options, so its ids have to agree with the
// FeatureGranularity enum; annotateShapeBufferEncoderOptions() looks up the text of
// FEATURE_PER_SHAPE in it.
const vrdx::StringEnum& featureGranularityEnumerants() {
  return opts::featureGranularity::enumerants();
}

// These texts are both what hosts may pass and what the validator writes back, so renaming one
// changes the option's accepted values.
const vrdx::StringEnum& emitReportsEnumerants() {
  static const vrdx::StringEnum::PodItem items[] = {
      {EMIT_NONE, L"NONE", L"Do not export any reports"},
      {EMIT_SUM_ONLY, L"SUM_ONLY", L"Only export the sum of the reports"},
      {EMIT_FULL, L"FULL", L"Export the full summary of the reports"},
  };
  static const vrdx::StringEnum value(items);
  return value;
}

namespace {

// Group numbers handed to annotateOption() as its last argument.
constexpr int GENERAL_SETTINGS = 0;
constexpr int GEOMETRY_SETTINGS = 2;
constexpr int TEXTURE_SETTINGS = 4;
constexpr int ADVANCED_SETTINGS = 5;
constexpr int LAYER_SETTINGS = 6;

// The same bounds serve the annotated range and the clamping in the validator, so the range shown
// to a host and the values that come out of validation cannot drift apart.
constexpr double MIN_TEXTURE_QUALITY = 0.1;
constexpr double MAX_TEXTURE_QUALITY = 1.0;
// The lower bound is positive, so a scale of zero or below can never collapse or mirror the
// coordinates.
constexpr double MIN_SCALE = 0.00001;
constexpr double MAX_SCALE = 10000.0;

// Turns a failed write into an exception that names the option. The key is converted because the
// exception takes a narrow message.
void check(vrd::Status status, const std::wstring& key) {
  if (status != vrd::STATUS_OK)
    throw vrdx::StatusException(status, "cannot write option '" + util::toUTF8FromUTF16(key) + "'");
}

// Both conditions are needed: the returned type counts only when the lookup itself succeeded, so a
// missing key is never mistaken for an option of the wanted type.
bool hasType(const vrd::AttributeMap& options, const std::wstring& key, vrd::Attributable::PrimitiveType type) {
  vrd::Status status = vrd::STATUS_OK;
  return options.getType(key.c_str(), &status) == type && status == vrd::STATUS_OK;
}

// A float option, or nothing when it is missing, of another type or NaN.
bool readFloat(const vrd::AttributeMap& options, const std::wstring& key, double& value) {
  // There is no conversion: an integer or a string under this key is treated as if the option were
  // missing.
  if (!hasType(options, key, vrd::Attributable::PT_FLOAT))
    return false;
  vrd::Status status = vrd::STATUS_OK;
  const double read = options.getFloat(key.c_str(), &status);
  // NaN has to be dropped here because std::clamp would let it through: both of its comparisons
  // are false for NaN. Infinities pass this test and are brought to a bound by the callers' clamp.
  if (status != vrd::STATUS_OK || std::isnan(read))
    return false;
  // Written only on success, so a caller can preset its default and ignore the result.
  value = read;
  return true;
}

// The items of a string array option as ids; false when the option is no
// string array.
bool readItemIds(const vrd::AttributeMap& options, const std::wstring& key, const vrdx::StringEnum& enumerants,
                 std::vector<int32_t>& ids) {
  if (!hasType(options, key, vrd::Attributable::PT_STRING_ARRAY))
    return false;
  size_t count = 0;
  vrd::Status status = vrd::STATUS_OK;
  const wchar_t* const* values = options.getStringArray(key.c_str(), &count, &status);
  if (status != vrd::STATUS_OK)
    return false;
  // Cleared only once the array has been read, so a failing read leaves the caller's list as it
  // was.
  ids.clear();
  for (size_t i = 0; i < count; ++i) {
    // A null or unknown text becomes id 0 instead of being skipped, because entry k belongs to
    // layer k and dropping one would shift all later layers. For example {"shapeGeneralPolygon",
    // null, "shapeGeneralMultiPatch"} gives {51, 0, 54}.
    const int id = values[i] != nullptr ? enumerants.getIdByValue(values[i]) : -1;
    ids.push_back(id < 0 ? 0 : id);
  }
  return true;
}

// Returns 0 alike for a missing option, one of another type, a failed read and an empty array,
// since the validator treats these cases the same. Pass only PT_BOOL_ARRAY or PT_STRING_ARRAY: any
// other type would be read through the string getter.
size_t arrayLength(const vrd::AttributeMap& options, const std::wstring& key, vrd::Attributable::PrimitiveType type) {
  if (!hasType(options, key, type))
    return 0;
  size_t count = 0;
  vrd::Status status = vrd::STATUS_OK;
  // Only the count is wanted, so the returned pointers are dropped.
  if (type == vrd::Attributable::PT_BOOL_ARRAY)
    (void)options.getBoolArray(key.c_str(), &count, &status);
  else
    (void)options.getStringArray(key.c_str(), &count, &status);
  return status == vrd::STATUS_OK ? count : 0;
}

} // namespace

// The writes run in sequence and the first failure throws, leaving the earlier ones in the
// builder.
void setShapeBufferEncoderDefaultOptions(vrd::AttributeMapBuilder& options) {
  check(options.setString(opts::applicationString::key().c_str(), opts::applicationString::defaultValue().c_str()),
        opts::applicationString::key());
  check(options.setString(opts::applicationVendor::key().c_str(), opts::applicationVendor::defaultValue().c_str()),
        opts::applicationVendor::key());
  // The per-layer options start as empty arrays, as the number of layers is not known yet. The
  // validator later gives empty "encodeInitialShapes" and "generateModels" arrays one entry; the
  // other two stay empty.
  check(options.setBoolArray(keys::generateModels().c_str(), nullptr, 0), keys::generateModels());
  check(options.setStringArray(keys::encodeInitialShapes().c_str(), nullptr, 0), keys::encodeInitialShapes());
  check(options.setStringArray(keys::layerUID().c_str(), nullptr, 0), keys::layerUID());
  check(options.setStringArray(keys::featureGranularity().c_str(), nullptr, 0), keys::featureGranularity());
  check(options.setString(opts::emitReports::key().c_str(), emitReportsEnumerants().getCValueById(EMIT_FULL)),
        opts::emitReports::key());
  check(options.setBool(opts::writeLog::key().c_str(), false), opts::writeLog::key());
  check(options.setBool(opts::triangulateMeshes::key().c_str(), true), opts::triangulateMeshes::key());
  check(options.setString(opts::facesWithHoles::key().c_str(), opts::facesWithHoles::enumerants().getCValueById(0)),
        opts::facesWithHoles::key());
  check(options.setString(opts::shapeNameDelimiter::key().c_str(), opts::shapeNameDelimiter::defaultValue().c_str()),
        opts::shapeNameDelimiter::key());
  check(options.setFloat(keys::textureQuality().c_str(), 1.0), keys::textureQuality());
  check(options.setFloat(opts::globalScalingFactor::key().c_str(), 1.0), opts::globalScalingFactor::key());
}

// In each annotateOption() call the two numbers after the texts are the order and the group. The
// order values are not ascending in the code, so a new option needs its value chosen against all
// the others.
void annotateShapeBufferEncoderOptions(vrdx::EncodeOptionsAnnotator& annotator) {
  opts::annotateOption(annotator, opts::applicationString::key(), opts::applicationString::label(),
                       opts::applicationString::description(), 0.103, GENERAL_SETTINGS);
  annotator.flagAsHidden(opts::applicationString::key());
  opts::annotateOption(annotator, opts::applicationVendor::key(), opts::applicationVendor::label(),
                       opts::applicationVendor::description(), 0.104, GENERAL_SETTINGS);
  annotator.flagAsHidden(opts::applicationVendor::key());

  opts::annotateOption(annotator, keys::generateModels(), L"Enable Model Generation", L"Enable Model Generation",
                       20104.0, GENERAL_SETTINGS);
  // The per-layer value true agrees with the fallback of readGenerateModels(); change both
  // together.
  annotator.flagAsPerLayer(keys::generateModels(), true);
  annotator.flagAsHidden(keys::generateModels());

  opts::annotateOption(annotator, keys::encodeInitialShapes(), L"Encode InitialShapes",
                       L"Selects how initial shapes geometry is encoded.", 20105.0, GENERAL_SETTINGS);
  annotator.setEnumerants(keys::encodeInitialShapes(), encodeInitialShapesEnumerants());
  annotator.flagAsPerLayer(keys::encodeInitialShapes(), encodeInitialShapesEnumerants().getCValueById(SHAPE_NULL));
  annotator.flagAsHidden(keys::encodeInitialShapes());

  opts::annotateOption(annotator, keys::layerUID(), L"Layer UID", L"Unique layer identifier.", 20101.0, LAYER_SETTINGS);
  annotator.flagAsPerLayer(keys::layerUID(), L"");
  annotator.flagAsHidden(keys::layerUID());

  opts::annotateOption(annotator, keys::featureGranularity(), L"Feature Granularity (for Models)",
                       L"Defines the granularity of a feature.", 10.0, LAYER_SETTINGS);
  annotator.setEnumerants(keys::featureGranularity(), featureGranularityEnumerants());
  // Unlike the other three per-layer options, this one is not flagged as hidden.
  annotator.flagAsPerLayer(keys::featureGranularity(), featureGranularityEnumerants().getCValueById(FEATURE_PER_SHAPE));

  opts::annotateOption(annotator, opts::emitReports::key(), L"Emit Reports",
                       L"Whether and how to emit SRL reports reports on models.", 1030.0, GENERAL_SETTINGS);
  annotator.setEnumerants(opts::emitReports::key(), emitReportsEnumerants());

  opts::annotateOption(annotator, opts::writeLog::key(), opts::writeLog::label(), opts::writeLog::description(), 7005.0,
                       ADVANCED_SETTINGS);
  opts::annotateOption(annotator, opts::triangulateMeshes::key(), opts::triangulateMeshes::label(),
                       opts::triangulateMeshes::description(), 9070.0, GEOMETRY_SETTINGS);
  opts::annotateOption(annotator, opts::facesWithHoles::key(), opts::facesWithHoles::label(),
                       opts::facesWithHoles::description(), 9080.0, GEOMETRY_SETTINGS);
  annotator.setEnumerants(opts::facesWithHoles::key(), opts::facesWithHoles::enumerants());
  opts::annotateOption(annotator, opts::shapeNameDelimiter::key(), opts::shapeNameDelimiter::label(),
                       opts::shapeNameDelimiter::description(), 7060.0, ADVANCED_SETTINGS);

  opts::annotateOption(annotator, keys::textureQuality(), L"JPG Quality", L"JPG image quality factor.", 16100.0,
                       TEXTURE_SETTINGS);
  annotator.setRange(keys::textureQuality(), MIN_TEXTURE_QUALITY, MAX_TEXTURE_QUALITY);
  opts::annotateOption(annotator, opts::globalScalingFactor::key(), opts::globalScalingFactor::label(),
                       L"Scaling factor for vertex coordinates.", 7025.0, GEOMETRY_SETTINGS);
  annotator.setRange(opts::globalScalingFactor::key(), MIN_SCALE, MAX_SCALE);
}

// The attribute map is set on the builder before the annotator is created on that same builder, so
// the key being annotated is already declared. The attribute gets a default value although it is
// also flagged as mandatory.
void addShapeBufferInitialShapeAttributes(vrdx::EncoderInfoBuilder& builder) {
  const std::wstring& key = opts::layerUID::attributeKey();
  vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> attributes(vrd::AttributeMapBuilder::create());
  check(attributes->setString(key.c_str(), opts::layerUID::defaultValue().c_str()), key);
  builder.setInitialShapeAttributes(attributes->createAttributeMap());
  vrdx::EncodeOptionsAnnotator annotator(builder);
  annotator.setDescription(key, L"The unique ID of the layer the initial shape (object) belongs to.");
  annotator.flagAsMandatory(key);
}

// The fallback of one true entry covers a missing option, a wrong type and a failed read. An array
// that is present but empty gives an empty list instead, and the encoder's per-layer default then
// applies.
std::vector<bool> readGenerateModels(const vrd::AttributeMap& options) {
  if (!hasType(options, keys::generateModels(), vrd::Attributable::PT_BOOL_ARRAY))
    return {true};
  size_t count = 0;
  vrd::Status status = vrd::STATUS_OK;
  const bool* values = options.getBoolArray(keys::generateModels().c_str(), &count, &status);
  if (status != vrd::STATUS_OK)
    return {true};
  return std::vector<bool>(values, values + count);
}

std::vector<int32_t> readEncodeInitialShapes(const vrd::AttributeMap& options) {
  std::vector<int32_t> ids;
  // The result can be ignored, as the list simply stays empty when nothing was read.
  readItemIds(options, keys::encodeInitialShapes(), encodeInitialShapesEnumerants(), ids);
  return ids;
}

std::vector<int32_t> readFeatureGranularity(const vrd::AttributeMap& options) {
  std::vector<int32_t> ids;
  readItemIds(options, keys::featureGranularity(), featureGranularityEnumerants(), ids);
  return ids;
}

// Used by both the encoder's setup and the validator, so both resolve an unknown text to the same
// item.
int32_t readEmitReports(const vrd::AttributeMap& options) {
  return common::readEnumOption(options, opts::emitReports::key(), emitReportsEnumerants(), EMIT_FULL);
}

std::vector<std::wstring> readLayerUIDs(const vrd::AttributeMap& options) {
  std::vector<std::wstring> uids;
  if (!hasType(options, keys::layerUID(), vrd::Attributable::PT_STRING_ARRAY))
    return uids;
  size_t count = 0;
  vrd::Status status = vrd::STATUS_OK;
  const wchar_t* const* values = options.getStringArray(keys::layerUID().c_str(), &count, &status);
  if (status != vrd::STATUS_OK)
    return uids;
  // Null entries become empty strings to keep every index in step with the other per-layer arrays.
  for (size_t i = 0; i < count; ++i)
    uids.emplace_back(values[i] != nullptr ? values[i] : L"");
  return uids;
}

// For example 0 gives 0.00001, 20000 gives 10000, and NaN or an integer option gives 1.
double readGlobalScalingFactor(const vrd::AttributeMap& options) {
  double scale = 1.0;
  if (readFloat(options, opts::globalScalingFactor::key(), scale))
    scale = std::clamp(scale, MIN_SCALE, MAX_SCALE);
  return scale;
}

// Reads only from the host's options and writes only the keys it corrects to the builder. Running
// it on its own output changes nothing further, as corrected values pass through unaltered.
void ShapeBufferOptionsValidator::validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>& options,
                                           vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& optionsBuilder,
                                           std::shared_ptr<vrdx::OptionStates>& states) {
  const vrd::AttributeMap& in = *options;
  vrd::AttributeMapBuilder& out = *optionsBuilder;
  // The text is resolved to an id and written back as that item's text, so an unknown value such
  // as "SOME" leaves as "FULL".
  check(out.setString(opts::emitReports::key().c_str(), emitReportsEnumerants().getCValueById(readEmitReports(in))),
        opts::emitReports::key());
  check(out.setString(opts::facesWithHoles::key().c_str(),
                      opts::facesWithHoles::enumerants().getCValueById(common::readFacesWithHoles(in))),
        opts::facesWithHoles::key());

  // A missing or unusable quality becomes 1.0, while a readable one is clamped: 0.05 gives 0.1.
  double quality = 1.0;
  if (readFloat(in, keys::textureQuality(), quality))
    quality = std::clamp(quality, MIN_TEXTURE_QUALITY, MAX_TEXTURE_QUALITY);
  check(out.setFloat(keys::textureQuality().c_str(), quality), keys::textureQuality());
  check(out.setFloat(opts::globalScalingFactor::key().c_str(), readGlobalScalingFactor(in)),
        opts::globalScalingFactor::key());

  // Only a missing, mistyped or empty array is replaced. Texts that are no item are left in a
  // filled array; readEncodeInitialShapes() maps them to 0 later.
  if (arrayLength(in, keys::encodeInitialShapes(), vrd::Attributable::PT_STRING_ARRAY) == 0) {
    const wchar_t* const none[] = {encodeInitialShapesEnumerants().getCValueById(SHAPE_NULL)};
    check(out.setStringArray(keys::encodeInitialShapes().c_str(), none, 1), keys::encodeInitialShapes());
  }
  if (arrayLength(in, keys::generateModels(), vrd::Attributable::PT_BOOL_ARRAY) == 0) {
    const bool yes[] = {true};
    check(out.setBoolArray(keys::generateModels().c_str(), yes, 1), keys::generateModels());
  }

  // The caller may pass no states, in which case only the values are corrected.
  if (states) {
    bool triangulate = true;
    if (hasType(in, opts::triangulateMeshes::key(), vrd::Attributable::PT_BOOL)) {
      vrd::Status status = vrd::STATUS_OK;
      const bool value = in.getBool(opts::triangulateMeshes::key().c_str(), &status);
      // A failed read counts as true, like a missing option, so only a readable false enables
      // "facesWithHoles".
      triangulate = status != vrd::STATUS_OK || value;
    }
    states->setState(opts::facesWithHoles::key(),
                     triangulate ? vrdx::OptionStates::DISABLED : vrdx::OptionStates::ENABLED);
  }
}

} // namespace shapebuffer
