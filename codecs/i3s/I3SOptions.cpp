//===- codecs/i3s/I3SOptions.cpp - Options of the scene-layer encoder -----===//
#include "codecs/i3s/I3SOptions.h"

#include "codecs/common/OptionReaders.h"
#include "codecs/common/Options.h"

#include "util/StringConversion.h"
#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrdx/EncodeOptionsAnnotator.h"
#include "vrdx/OptionStates.h"
#include "vrdx/StatusException.h"
#include "vrdx/StringEnum.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

namespace opts = common::options;

namespace i3s {

// Builds the string on the first call and returns a reference to that one object afterwards.
// Pointers taken with c_str(), as for the annotator's default layer name, therefore stay valid,
// and no code depends on the initialization order of globals.
#define VRD_I3S_TEXT(name, text)                                                                                       \
  const std::wstring& name() {                                                                                         \
    static const std::wstring value(text);                                                                             \
    return value;                                                                                                      \
  }

namespace keys {
// Defaults, annotations and validation all take their key text from these functions, so a spelling
// lives in one place. Changing a text makes maps that still carry the former key fall back to the
// defaults, because the readers below treat a failed lookup that way.
VRD_I3S_TEXT(ignoreLayers, L"ignoreLayers")
VRD_I3S_TEXT(backfaceCulling, L"backfaceCulling")
VRD_I3S_TEXT(writePackage, L"writePackage")
VRD_I3S_TEXT(sceneType, L"sceneType")
VRD_I3S_TEXT(sceneWkid, L"sceneWkid")
VRD_I3S_TEXT(sceneAuth, L"sceneAuth")
VRD_I3S_TEXT(maxDepth, L"maxDepth")
VRD_I3S_TEXT(layerUID, L"layerUID")
VRD_I3S_TEXT(layerName, L"layerName")
VRD_I3S_TEXT(layerFeatureGranularity, L"layerFeatureGranularity")
VRD_I3S_TEXT(layerBackfaceCulling, L"layerBackfaceCulling")
} // namespace keys

// validate writes these values as they stand, without checking them again. The WKID must therefore
// already have the form canonicalWkid returns, and the authority must be four characters long.
VRD_I3S_TEXT(defaultWkid, L"32631")
VRD_I3S_TEXT(defaultAuthority, L"EPSG")
VRD_I3S_TEXT(defaultLayerName, L"Layer")

#undef VRD_I3S_TEXT

const vrdx::StringEnum& featureGranularityEnumerants() {
  // The run-wide option and the per-layer array share this one set, so a value accepted by one is
  // accepted by the other.
  return opts::featureGranularity::enumerants();
}

const vrdx::StringEnum& sceneTypeEnumerants() {
  // The table is static like the enum built from it, so its entries and texts exist for as long as
  // the enum does.
  static const vrdx::StringEnum::PodItem items[] = {
      {SCENE_LOCAL, L"Local", L"Create a local scene"},
      {SCENE_GLOBAL, L"Global", L"Create a global scene"},
  };
  static const vrdx::StringEnum value(items);
  return value;
}

// Any status other than STATUS_OK gives the fallback, so a caller cannot tell an absent option
// from one that failed to read.
bool readBoolOption(const vrd::AttributeMap& options, const std::wstring& key, bool fallback) {
  vrd::Status status = vrd::STATUS_OK;
  const bool value = options.getBool(key.c_str(), &status);
  return status == vrd::STATUS_OK ? value : fallback;
}

int32_t readIntOption(const vrd::AttributeMap& options, const std::wstring& key, int32_t fallback) {
  vrd::Status status = vrd::STATUS_OK;
  const int32_t value = options.getInt(key.c_str(), &status);
  return status == vrd::STATUS_OK ? value : fallback;
}

// Returns a copy, so the result does not depend on the lifetime of the map. A null pointer counts
// as missing even when the status is OK, while an empty string is a real value and does not
// trigger the fallback.
std::wstring readStringOption(const vrd::AttributeMap& options, const std::wstring& key, const std::wstring& fallback) {
  vrd::Status status = vrd::STATUS_OK;
  const wchar_t* value = options.getString(key.c_str(), &status);
  return status == vrd::STATUS_OK && value != nullptr ? std::wstring(value) : fallback;
}

// Returns false with out untouched when the read fails. Success replaces the former contents, and
// a null array with an OK status is a successful read of an empty list.
bool readStringArrayOption(const vrd::AttributeMap& options, const std::wstring& key, std::vector<std::wstring>& out) {
  vrd::Status status = vrd::STATUS_OK;
  size_t count = 0;
  const wchar_t* const* values = options.getStringArray(key.c_str(), &count, &status);
  if (status != vrd::STATUS_OK)
    return false;
  out.clear();
  if (values == nullptr)
    return true;
  out.reserve(count);
  // A null entry becomes an empty string instead of being dropped, since the index of an entry is
  // what ties it to a layer across the parallel arrays.
  for (size_t i = 0; i < count; ++i)
    out.emplace_back(values[i] != nullptr ? values[i] : L"");
  return true;
}

} // namespace i3s

namespace {

using namespace i3s;

// Passed as the group argument of annotateOption. The order values used below keep the groups
// apart as well: GENERAL stays under 7000, ADVANCED lies in the 7000s and LAYER starts above
// 20000.
enum Group { GENERAL = 0, ADVANCED = 5, LAYER = 6 };

// Turns a failed write into an exception naming the key. The first failure ends the calling
// function, so options written before it stay in the builder and the later ones are not reached.
void check(vrd::Status status, const std::wstring& key) {
  if (status != vrd::STATUS_OK)
    throw vrdx::StatusException(status, "cannot write option '" + util::toUTF8FromUTF16(key) + "'");
}

void writeBool(vrd::AttributeMapBuilder& options, const std::wstring& key, bool value) {
  check(options.setBool(key.c_str(), value), key);
}

void writeString(vrd::AttributeMapBuilder& options, const std::wstring& key, const std::wstring& value) {
  check(options.setString(key.c_str(), value.c_str()), key);
}

// Stores the text of the enumerant, not its id, so reading the option back requires a lookup by
// value.
void writeEnumerant(vrd::AttributeMapBuilder& options, const std::wstring& key, const vrdx::StringEnum& enumerants,
                    int id) {
  writeString(options, key, enumerants.getValueById(id));
}

void writeStrings(vrd::AttributeMapBuilder& options, const std::wstring& key, const std::vector<std::wstring>& values) {
  // The pointers borrow the buffers of the strings in values, which must stay unchanged until
  // setStringArray has returned.
  std::vector<const wchar_t*> pointers;
  pointers.reserve(values.size());
  for (const std::wstring& value : values)
    pointers.push_back(value.c_str());
  check(options.setStringArray(key.c_str(), pointers.data(), pointers.size()), key);
}

void writeBools(vrd::AttributeMapBuilder& options, const std::wstring& key, const std::vector<bool>& values) {
  // std::vector<bool> packs its bits and has no bool array to point to, hence the flat copy. At
  // least one element is allocated, so an empty list still passes a pointer to real storage, with
  // a count of 0.
  const std::unique_ptr<bool[]> flat(new bool[std::max<size_t>(values.size(), 1)]);
  std::copy(values.begin(), values.end(), flat.get());
  check(options.setBoolArray(key.c_str(), flat.get(), values.size()), key);
}

// For options whose label and description are spelled out in this encoder; those with shared texts
// call annotateOption directly.
void annotate(vrdx::EncodeOptionsAnnotator& annotator, const std::wstring& key, const wchar_t* label,
              const wchar_t* description, double order, int group) {
  opts::annotateOption(annotator, key, label, description, order, group);
}

// --- the per-layer arrays: read from the input, written aligned ------------

struct ValidationContext {
  // Both members are references, and the adapters in turn refer to the context, so map, builder
  // and context must outlive every adapter made from them.
  const vrd::AttributeMap& input;
  vrd::AttributeMapBuilder& output;
};

// Hides the element type of a per-layer option, so that arrays of strings and of bools can be
// measured and resized in the same loops.
class ArrayOptionAdapter {
public:
  ArrayOptionAdapter(ValidationContext& context, std::wstring key) : mContext(context), mKey(std::move(key)) {}
  virtual ~ArrayOptionAdapter() = default;

  virtual size_t getCount() const = 0;
  /// Writes the input array cut or padded with the default to \p n entries;
  /// an array already of that length is not written.
  virtual void resize(size_t n) = 0;

protected:
  ValidationContext& mContext;
  std::wstring mKey;
};

// Holds the resizing logic once for all element types; a subclass supplies just the typed read
// from the input and the typed write to the output.
template <typename T> class DefaultingArrayOptionAdapter : public ArrayOptionAdapter {
public:
  DefaultingArrayOptionAdapter(ValidationContext& context, std::wstring key, T defaultElement)
      : ArrayOptionAdapter(context, std::move(key)), mDefault(std::move(defaultElement)) {}

  // Reads the whole array from the input on each call. A failed read counts as 0, so a missing
  // array does not influence the common length.
  size_t getCount() const override {
    std::vector<T> values;
    return readArray(values) ? values.size() : 0;
  }

  void resize(size_t n) override {
    std::vector<T> values;
    // A missing or unreadable array is treated as empty: for n = 0 nothing is written, for n = 3
    // three defaults are.
    if (!readArray(values))
      values.clear();
    if (values.size() == n)
      return;
    // Covers both directions. With the default "Layer" and n = 3, {"A"} becomes {"A", "Layer",
    // "Layer"}; with n = 0 it becomes an empty array. Surviving entries keep their index.
    values.resize(n, mDefault);
    writeArray(values);
  }

  const T& getDefault() const { return mDefault; }

protected:
  // Implementations return false for a failed read and true for an array that is present but
  // empty. They must replace the contents of values on success, not append to them.
  virtual bool readArray(std::vector<T>& values) const = 0;
  virtual void writeArray(const std::vector<T>& values) = 0;

private:
  T mDefault;
};

class BoolArrayOptionAdapter : public DefaultingArrayOptionAdapter<bool> {
public:
  using DefaultingArrayOptionAdapter::DefaultingArrayOptionAdapter;

protected:
  bool readArray(std::vector<bool>& values) const override {
    vrd::Status status = vrd::STATUS_OK;
    size_t count = 0;
    const bool* read = mContext.input.getBoolArray(mKey.c_str(), &count, &status);
    if (status != vrd::STATUS_OK)
      return false;
    // A null pointer with an OK status gives the empty range from null to null, which avoids
    // adding count to a null pointer.
    values.assign(read, read == nullptr ? read : read + count);
    return true;
  }
  void writeArray(const std::vector<bool>& values) override { writeBools(mContext.output, mKey, values); }
};

class StringArrayOptionAdapter : public DefaultingArrayOptionAdapter<std::wstring> {
public:
  using DefaultingArrayOptionAdapter::DefaultingArrayOptionAdapter;

protected:
  bool readArray(std::vector<std::wstring>& values) const override {
    return readStringArrayOption(mContext.input, mKey, values);
  }
  void writeArray(const std::vector<std::wstring>& values) override { writeStrings(mContext.output, mKey, values); }
};

// A WKID in canonical digits when it parses as a base-10 signed 64-bit
// number (leading blanks and a sign allowed, nothing after the digits) that
// a layer document can carry: 1 ... 2147483647. Empty otherwise.
std::wstring canonicalWkid(const std::wstring& text) {
  size_t i = 0;
  // Skips a space and the range from tab to carriage return, which also takes in line feed,
  // vertical tab and form feed.
  while (i < text.size() && (text[i] == L' ' || (text[i] >= L'\t' && text[i] <= L'\r')))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
    negative = text[i++] == L'-';
  // Remembered to tell "no digits at all" from digits that add up to zero, since value is 0 in
  // both cases.
  const size_t digitsStart = i;
  uint64_t value = 0;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    value = value * 10 + static_cast<uint64_t>(text[i] - L'0');
    // Checking after each digit also rules out overflow: value is at most 2147483647 before the
    // next multiplication, which 64 bits hold easily. For "2147483648" the tenth digit gives
    // 214748364 * 10 + 8, one above the limit, and the result is empty.
    if (value > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
      return {}; // beyond any valid WKID; the rest need not be read
  }
  // Rejects a missing number, trailing characters such as in "32631x" or "32631 ", a minus sign,
  // and zero.
  if (i == digitsStart || i != text.size() || negative || value == 0)
    return {};
  // Printing the number again drops blanks, a plus sign and leading zeros: " +0032631" becomes
  // "32631".
  return std::to_wstring(value);
}

} // namespace

// The values here agree with the fallbacks validation uses for missing options, such as
// ignoreLayers true, SCENE_GLOBAL and defaultWkid. Change both together, or a missing option will
// behave differently from a default one.
void setI3SEncoderDefaultOptions(vrd::AttributeMapBuilder& options) {
  writeString(options, opts::author::key(), opts::author::defaultValue());
  writeString(options, opts::outputPath::key(), opts::outputPath::defaultValue());
  writeString(options, opts::baseName::key(), opts::baseName::defaultValue());
  writeBool(options, opts::writeLog::key(), false);
  writeString(options, opts::shapeNameDelimiter::key(), opts::shapeNameDelimiter::defaultValue());
  writeEnumerant(options, opts::existingFiles::key(), opts::existingFiles::enumerants(), 0);
  writeBool(options, keys::ignoreLayers(), true);
  writeBool(options, keys::backfaceCulling(), false);
  writeEnumerant(options, opts::featureGranularity::key(), featureGranularityEnumerants(), FEATURE_PER_SHAPE);
  writeBool(options, opts::emitReports::key(), true);
  writeBool(options, opts::compression::key(), true);
  writeBool(options, keys::writePackage(), true);
  writeEnumerant(options, keys::sceneType(), sceneTypeEnumerants(), SCENE_GLOBAL);
  writeString(options, keys::sceneWkid(), defaultWkid());
  writeString(options, keys::sceneAuth(), defaultAuthority());
  // The same depth that I3SEncodeState starts with.
  check(options.setInt(keys::maxDepth().c_str(), 2), keys::maxDepth());
  // The per-layer arrays start empty, which is the length normalizePerLayerOptions gives them
  // while ignoreLayers is true.
  writeStrings(options, keys::layerUID(), {});
  writeStrings(options, keys::layerName(), {});
  writeStrings(options, keys::layerFeatureGranularity(), {});
  writeBools(options, keys::layerBackfaceCulling(), {});
}

void annotateI3SEncoderOptions(vrdx::EncodeOptionsAnnotator& annotator) {
  opts::annotateOption(annotator, opts::applicationString::key(), opts::applicationString::label(),
                       opts::applicationString::description(), 0.103, GENERAL);
  annotator.flagAsHidden(opts::applicationString::key());
  opts::annotateOption(annotator, opts::applicationVendor::key(), opts::applicationVendor::label(),
                       opts::applicationVendor::description(), 0.104, GENERAL);
  annotator.flagAsHidden(opts::applicationVendor::key());
  opts::annotateOption(annotator, opts::author::key(), opts::author::label(), opts::author::description(), 0.11,
                       GENERAL);
  annotator.flagAsHidden(opts::author::key());
  annotate(annotator, opts::outputPath::key(), L"Output Path", L"Path to the output location.", 0.201, GENERAL);
  annotate(annotator, opts::baseName::key(), L"Scene Name", L"The name of the scene.", 1010.0, GENERAL);
  opts::annotateOption(annotator, opts::writeLog::key(), opts::writeLog::label(), opts::writeLog::description(), 7005.0,
                       ADVANCED);
  opts::annotateOption(annotator, opts::shapeNameDelimiter::key(), opts::shapeNameDelimiter::label(),
                       opts::shapeNameDelimiter::description(), 7060.0, ADVANCED);
  opts::annotateOption(annotator, opts::existingFiles::key(), opts::existingFiles::label(),
                       opts::existingFiles::description(), 7100.0, ADVANCED);
  annotator.setEnumerants(opts::existingFiles::key(), opts::existingFiles::enumerants());
  // The label states the effect of the value true: layers are combined. Setting the option to
  // false is what brings the per-layer arrays into use.
  annotate(annotator, keys::ignoreLayers(), L"Combine Layers",
           L"Ignores the different layers and merges them into one layer.", 1029.0, GENERAL);
  annotate(annotator, keys::backfaceCulling(), L"Backface Culling", L"Activate Backface Culling.", 1031.0, GENERAL);
  annotate(annotator, opts::featureGranularity::key(), L"Feature Granularity", L"Set Feature Granularity.", 1033.0,
           GENERAL);
  annotator.setEnumerants(opts::featureGranularity::key(), featureGranularityEnumerants());
  annotate(annotator, opts::emitReports::key(), L"Emit Reports", L"Export SRL reports generated on models.", 1030.0,
           GENERAL);
  annotate(annotator, opts::compression::key(), L"Compression", L"DEBUG OPTION: Compress exported files.", 7040.0,
           ADVANCED);
  annotator.flagAsHidden(opts::compression::key());
  annotate(annotator, keys::writePackage(), L"Write Package",
           L"DEBUG OPTION: Bundle the exported files into a scene package.", 7050.0, ADVANCED);
  annotator.flagAsHidden(keys::writePackage());
  annotate(annotator, keys::sceneType(), L"Scene Environment",
           L"Specifies whether a local or a global scene should be created.", 7000.0, ADVANCED);
  annotator.setEnumerants(keys::sceneType(), sceneTypeEnumerants());
  annotate(annotator, keys::sceneWkid(), L"Scene CS WKID", L"Specifies the coordinate system WKID of the scene.",
           7200.0, ADVANCED);
  annotator.flagAsHidden(keys::sceneWkid());
  annotate(annotator, keys::sceneAuth(), L"Scene CS Authority",
           L"Specifies the coordinate system authority of the scene.", 7210.0, ADVANCED);
  annotator.flagAsHidden(keys::sceneAuth());
  annotate(annotator, keys::maxDepth(), L"Maximum Tree Depth",
           L"Specifies how deep the tree should be at most. This limits the package size.", 7220.0, ADVANCED);
  annotate(annotator, keys::layerUID(), L"Layer UID", L"Unique layer identifier.", 20101.0, LAYER);
  // The defaults passed to flagAsPerLayer match the padding values in normalizePerLayerOptions and
  // have to change along with them.
  annotator.flagAsPerLayer(keys::layerUID(), L"");
  annotator.flagAsHidden(keys::layerUID());
  annotate(annotator, keys::layerName(), L"Layer Name", L"Layer name.", 20100.0, LAYER);
  annotator.flagAsPerLayer(keys::layerName(), defaultLayerName().c_str());
  annotate(annotator, keys::layerFeatureGranularity(), L"Feature Granularity (for Models)",
           L"Defines the granularity of a feature.", 20140.0, LAYER);
  annotator.setEnumerants(keys::layerFeatureGranularity(), featureGranularityEnumerants());
  // The default is given as an enumerant id here, whereas the array itself holds the enumerant's
  // text.
  annotator.flagAsPerLayer(keys::layerFeatureGranularity(), FEATURE_PER_SHAPE);
  annotate(annotator, keys::layerBackfaceCulling(), L"Backface culling", L"Activate backface culling.", 20200.0, LAYER);
  annotator.flagAsPerLayer(keys::layerBackfaceCulling(), false);
}

void I3SOptionsValidator::validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>& optionsPtr,
                                   vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& builderPtr,
                                   std::shared_ptr<vrdx::OptionStates>& states) {
  const vrd::AttributeMap& options = *optionsPtr;
  vrd::AttributeMapBuilder& builder = *builderPtr;
  // Written back even if the input was already valid, so the builder receives an enumerant's own
  // text in either case.
  writeEnumerant(builder, keys::sceneType(), sceneTypeEnumerants(),
                 common::readEnumOption(options, keys::sceneType(), sceneTypeEnumerants(), SCENE_GLOBAL));
  writeEnumerant(builder, opts::existingFiles::key(), opts::existingFiles::enumerants(),
                 common::readExistingFiles(options));

  // The builder is touched only when the text has to change. A missing option reads as the
  // default, which is already canonical, so nothing is written for it; "032631" is rewritten as
  // "32631", and "abc" is replaced by the default.
  const std::wstring wkid = readStringOption(options, keys::sceneWkid(), defaultWkid());
  const std::wstring canonical = canonicalWkid(wkid);
  if (canonical.empty())
    writeString(builder, keys::sceneWkid(), defaultWkid());
  else if (canonical != wkid)
    writeString(builder, keys::sceneWkid(), canonical);

  // An authority is judged by its length: "ESRI" stays as given, while "OGC" with three characters
  // becomes "EPSG". The WKID is handled separately and is not reset along with it.
  if (readStringOption(options, keys::sceneAuth(), defaultAuthority()).size() != 4)
    writeString(builder, keys::sceneAuth(), defaultAuthority());

  normalizePerLayerOptions(options, builder, states.get());
}

void I3SOptionsValidator::normalizePerLayerOptions(const vrd::AttributeMap& options, vrd::AttributeMapBuilder& builder,
                                                   vrdx::OptionStates* states) {
  // The granularities in canonical form; an entry that is no enumerant
  // becomes the first one.
  std::vector<std::wstring> granularities;
  (void)readStringArrayOption(options, keys::layerFeatureGranularity(), granularities);
  for (std::wstring& value : granularities) {
    // A negative id means that the text matches no enumerant.
    const int id = featureGranularityEnumerants().getIdByValue(value);
    value = featureGranularityEnumerants().getValueById(id < 0 ? FEATURE_PER_SHAPE : id);
  }
  writeStrings(builder, keys::layerFeatureGranularity(), granularities);

  const bool layersInUse = !readBoolOption(options, keys::ignoreLayers(), true);
  // The states are optional. The two run-wide settings that have a per-layer counterpart are
  // disabled while layers are in use and enabled again otherwise; their values are left alone.
  if (states != nullptr) {
    const int state = layersInUse ? vrdx::OptionStates::DISABLED : vrdx::OptionStates::ENABLED;
    states->setState(keys::backfaceCulling(), state);
    states->setState(opts::featureGranularity::key(), state);
  }

  ValidationContext context{options, builder};
  StringArrayOptionAdapter uid(context, keys::layerUID(), L"");
  StringArrayOptionAdapter name(context, keys::layerName(), defaultLayerName());
  BoolArrayOptionAdapter backfaceCulling(context, keys::layerBackfaceCulling(), false);
  StringArrayOptionAdapter granularity(context, keys::layerFeatureGranularity(),
                                       featureGranularityEnumerants().getValueById(FEATURE_PER_SHAPE));
  ArrayOptionAdapter* const adapters[] = {&uid, &name, &backfaceCulling, &granularity};
  // Ignored layers need no entries, so the target length stays 0. With layers in use it is the
  // longest input array, but at least 1: three names and one UID give 3, and four empty arrays
  // give one layer made of defaults.
  size_t n = 0;
  if (layersInUse) {
    n = 1;
    for (const ArrayOptionAdapter* adapter : adapters)
      n = std::max(n, adapter->getCount());
  }
  // Runs after the maximum is complete, because every array has to be brought to the same final
  // length for index i to mean the same layer in all of them.
  for (ArrayOptionAdapter* adapter : adapters)
    adapter->resize(n);
}
