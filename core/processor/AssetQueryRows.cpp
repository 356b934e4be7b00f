//===- core/processor/AssetQueryRows.cpp - Builtin rows of asset queries --===//
//
// Rules choose assets before they insert them: sizes, image sizes, typed
// metadata, group and material names, and candidates sorted by how well they
// fit the current scope. Loads go through the per-derivation asset caches,
// so asking again loads nothing; every problem is a warning and the rule
// goes on (but for the float forms of assetMetadata, see there).
//
//===----------------------------------------------------------------------===//
#include "core/processor/KernelRows.h"

#include "core/assets/BuiltinAssets.h"
#include "core/derivation/AssetAccess.h"
#include "core/derivation/AssetBackend.h"
#include "core/derivation/DerivationContext.h"
#include "core/processor/Processor.h"
#include "core/shapes/GeometryQueries.h"
#include "core/shapes/Shape.h"
#include "core/values/Array.h"
#include "core/values/Constants.h"

#include "util/StringConversion.h"
#include "vrdx/BoundingBox.h"
#include "vrdx/Geometry.h"
#include "vrdx/Texture.h"
#include "vrdx/URI.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>
#include <vector>

namespace {

using Args = BuiltinArguments;

// Answers the asset queries of rules. Each row of the table at the end unpacks its arguments,
// calls one function here and stores the result. Size and metadata queries read a loaded geometry,
// naming and geometry sorting go through proxies inserted into the processor, and image queries
// read textures. Name lists given as text or as an array become the same vector of strings, so
// both forms share one sort and differ only in how the result is packed. Sorting scores each
// candidate against the scope size of the top shape, and the lowest score comes first.
constexpr double kFloatMax = 3.4028234663852886e38;
constexpr double kDoubleMax = 1.7976931348623157e308;

// Built on the first call and kept, so the returned reference stays valid and later comparisons
// cost no new string.
const std::wstring& unknownAssetName() {
  static const std::wstring name = vrdx::BuiltinAssets::getUnknownAssetURI()->wstring();
  return name;
}
// The same name in UTF-8, because a proxy holds its mName as a narrow string while names from
// rules are wide.
const std::string& unknownAssetSource() {
  static const std::string source = util::toUTF8FromUTF16(unknownAssetName());
  return source;
}
const std::wstring& unknownTextureName() {
  static const std::wstring name = vrdx::BuiltinAssets::getUnknownTextureURI()->wstring();
  return name;
}

// The backend lives for this call only; what outlasts it sits in the context's asset caches. The
// processor must have a derivation context. Callers test the result for null.
std::shared_ptr<vrdx::Geometry> geometryAsset(Processor& p, const std::wstring& name) {
  DerivationContext& context = *p.mDerivationContext;
  DataBackendAssets backend(context.mCache, context.mResolveMap);
  return AssetAccess::resolveGeometryAsset(context.mAssetCaches, backend, p, name);
}

// Works like geometryAsset, but a failed load is told by isValid() on the texture and not by a
// null result.
std::shared_ptr<vrdx::Texture> image(Processor& p, const std::wstring& name) {
  DerivationContext& context = *p.mDerivationContext;
  DataBackendAssets backend(context.mCache, context.mResolveMap);
  return AssetAccess::resolveTexture(context.mAssetCaches, backend, p, name);
}

/// The image of \p name when it holds one and is what was asked for (the
/// unknown texture only when asked for by its own URI); else null.
std::shared_ptr<vrdx::Texture> usableImage(Processor& p, const std::wstring& name) {
  std::shared_ptr<vrdx::Texture> texture = image(p, name);
  if (!texture->isValid())
    return nullptr;
  // A texture without a URI cannot be compared and counts as a real image.
  const std::shared_ptr<vrdx::URI> uri = texture->getURI();
  const bool unknown = uri != nullptr && uri->wstring() == unknownTextureName();
  return unknown && name != unknownTextureName() ? nullptr : texture;
}

/// The proxy of \p name unless the loader fell back to the unknown asset
/// for another name; null then.
GeometryAssetProxyRef insertedAsset(Processor& p, const std::wstring& name) {
  GeometryAssetProxyRef proxy = p.insertGeometryAsset(name, nullptr, true);
  // The two tests compare in different encodings, each matching its operand. A rule that asks for
  // the unknown asset by its own name still gets the proxy.
  if (proxy->mName == unknownAssetSource() && name != unknownAssetName())
    return GeometryAssetProxyRef();
  return proxy;
}

// Names as text: cut at every ";", no merging; one empty last piece (from a
// final ";") is dropped; the empty text holds no names.
std::vector<std::wstring> namesOfText(const std::wstring& text) {
  std::vector<std::wstring> names;
  size_t start = 0;
  // Traced on "a;;b;": the pieces are "a", "" and "b", then start is 5, equal to the size, and the
  // loop ends without a fourth piece.
  while (start < text.size()) {
    const size_t end = text.find(L';', start);
    // The last name has no closing ";", so the rest of the text is taken whole.
    if (end == std::wstring::npos) {
      names.push_back(text.substr(start));
      break;
    }
    names.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

// Copies the strings, so the vector does not depend on the array's lifetime. Elements are
// dereferenced unchecked and must not be null.
std::vector<std::wstring> namesOfArray(const GC::StringArray& array) {
  std::vector<std::wstring> names;
  names.reserve(array.size());
  for (const GC::StringPtr& name : array.elements())
    names.push_back(*name);
  return names;
}

GC::StringPtr textOfNames(const std::vector<std::wstring>& names) {
  if (names.empty())
    return GC::emptyString();
  // Every name gets a closing ";", also the last: "a" and "b" become "a;b;". namesOfText drops the
  // empty end piece, so the text splits back into the same two names, provided no name contains a
  // ";" itself.
  auto text = std::make_shared<std::wstring>();
  for (const std::wstring& name : names)
    text->append(name).push_back(L';');
  return text;
}

// Each name gets a string object of its own, so the new array shares nothing with the vector.
GC::StringArrayPtr arrayOfNames(const std::vector<std::wstring>& names) {
  auto elements = std::make_shared<std::vector<GC::StringPtr>>();
  elements->reserve(names.size());
  for (const std::wstring& name : names)
    elements->push_back(std::make_shared<std::wstring>(name));
  return GC::makeArray(std::move(elements), 1);
}

// assetInfo and imageInfo.

double assetInfo(Processor& p, const std::wstring& name, int32_t selector) {
  const std::shared_ptr<vrdx::Geometry> geometry = geometryAsset(p, name);
  if (geometry == nullptr) {
    p.reportWarning(L"assetInfo(): could not load file '" + name + L"' - returning 0.");
    return 0.0;
  }
  const vrdx::BoundingBox& box = geometry->getBoundingBox();
  // Selectors 0 to 2 give the extent along an axis, 3 to 5 the lower corner. With x running from
  // -1 to 4, selector 0 gives 5 and selector 3 gives -1.
  if (selector >= 0 && selector < 3)
    return box.getMax()[selector] - box.getMin()[selector];
  if (selector >= 3 && selector < 6)
    return box.getMin()[selector - 3];
  // Another selector also gives 0, but without the warning that goes with a failed load.
  return 0.0;
}

double imageInfo(Processor& p, const std::wstring& name, int32_t selector) {
  const std::shared_ptr<vrdx::Texture> texture = usableImage(p, name);
  if (texture == nullptr) {
    p.reportWarning(L"imageInfo() : could not load image '" + name + L"' - returning -1.");
    // A failed load gives -1, which keeps it apart from the 0 of an unknown selector below.
    return -1.0;
  }
  if (selector == 0)
    return texture->getWidth();
  if (selector == 1)
    return texture->getHeight();
  return 0.0;
}

// assetMetadata: the getters throw for a missing key or another type.

/// \p read of the metadata of asset \p name; \p fallback when the asset is
/// missing or the getter fails.
template <typename Value, typename Read>
Value readMetadata(Processor& p, const std::wstring& name, const Value& fallback, Read read) {
  // The shared pointer keeps the geometry alive while read runs. The result is returned by value,
  // so it may not refer into the geometry.
  const std::shared_ptr<vrdx::Geometry> geometry = geometryAsset(p, name);
  if (geometry == nullptr)
    return fallback;
  try {
    return read(*geometry);
  } catch (const std::exception&) {
    // Neither a missing asset nor a failing getter is reported; the rule just sees its default.
    return fallback;
  }
}

/// The float forms: a failing float getter falls back to the integer one;
/// when that fails too its error ends the rule, as it always has.
double metadataFloat(Processor& p, const std::wstring& name, const std::wstring& key, double fallback) {
  const std::shared_ptr<vrdx::Geometry> geometry = geometryAsset(p, name);
  if (geometry == nullptr)
    return fallback;
  try {
    // A key stored as the integer 3 makes this getter throw, and the rule then gets 3.0 from the
    // integer getter below.
    return geometry->getFloat(key);
  } catch (const std::exception&) {
  }
  // Stands outside the try on purpose of control flow: an exception here reaches the caller, so
  // the fallback covers a missing asset but not a missing key.
  return static_cast<double>(geometry->getInt(key));
}

StackObject metadataFloatArray(Processor& p, const std::wstring& name, const std::wstring& key,
                               const StackObject& fallback) {
  const std::shared_ptr<vrdx::Geometry> geometry = geometryAsset(p, name);
  if (geometry == nullptr)
    return fallback;
  std::shared_ptr<std::vector<double>> elements;
  try {
    elements = std::make_shared<std::vector<double>>(geometry->getFloatArray(key));
  } catch (const std::exception&) {
    // Runs inside the handler, so an exception from this getter also leaves the function.
    // Otherwise the integers are widened one by one: 1 and 2 become 1.0 and 2.0.
    const std::vector<int32_t>& integers = geometry->getIntArray(key);
    elements = std::make_shared<std::vector<double>>(integers.begin(), integers.end());
  }
  return StackObject(GC::makeArray(std::move(elements), 1));
}

bool metadataBool(Processor& p, const std::wstring& name, const std::wstring& key, bool fallback) {
  return readMetadata(p, name, fallback, [&key](const vrdx::Geometry& g) { return g.getBool(key) != 0; });
}

// Strings and arrays come back as new objects (copies of the values); a
// default comes back as the object itself.

StackObject metadataString(Processor& p, const std::wstring& name, const std::wstring& key,
                           const StackObject& fallback) {
  return readMetadata(p, name, fallback, [&key](const vrdx::Geometry& g) {
    return StackObject(std::make_shared<std::wstring>(g.getString(key)));
  });
}

StackObject metadataBoolArray(Processor& p, const std::wstring& name, const std::wstring& key,
                              const StackObject& fallback) {
  return readMetadata(p, name, fallback, [&key](const vrdx::Geometry& g) {
    auto elements = std::make_shared<std::vector<unsigned char>>();
    // Normalises each flag, so the array holds just 0 and 1; a stored 5 becomes 1.
    for (uint8_t v : g.getBoolArray(key))
      elements->push_back(v != 0 ? 1 : 0);
    return StackObject(GC::makeArray(std::move(elements), 1));
  });
}

StackObject metadataStringArray(Processor& p, const std::wstring& name, const std::wstring& key,
                                const StackObject& fallback) {
  return readMetadata(p, name, fallback,
                      [&key](const vrdx::Geometry& g) { return StackObject(arrayOfNames(g.getStringArray(key))); });
}

// Naming.

std::vector<std::wstring> namingInfo(Processor& p, const std::wstring& name, int32_t selector, bool& loaded) {
  const GeometryAssetProxyRef proxy = insertedAsset(p, name);
  // Set before the first return, so callers may pass an uninitialised flag.
  loaded = proxy.get() != nullptr;
  if (!loaded) {
    p.reportWarning(L"could not load file '" + name + L"'.");
    return {};
  }
  if (selector == 0)
    return geometryqueries::groupNames(*proxy);
  if (selector == 1)
    return geometryqueries::materialNames(*proxy);
  // The asset was loaded but the selector is unknown: the list is empty, loaded stays true and no
  // warning is given.
  return {};
}

GC::StringArrayPtr namingInfos(Processor& p, const std::wstring& name, int32_t selector) {
  bool loaded;
  std::vector<std::wstring> names = namingInfo(p, name, selector, loaded);
  // A loaded asset without names still gets a new, empty array; only the failed load returns the
  // constant one.
  return loaded ? arrayOfNames(names) : GC::emptyStringArray();
}

// Sorting.

/// A score with its input position; NaN sorts last and equal to NaN.
struct Candidate {
  // Grows with the misfit: 1 means that the compared sizes or ratios agree.
  double mScore;
  // The name as the rule gave it, not the name of the asset that was loaded.
  std::wstring mName;
};

// Comparing NaN with a plain < would break the strict weak ordering that the sort requires. A NaN
// can come from 0 / 0 in sortImagesByRatio. Testing a first makes two NaN scores equivalent, since
// neither goes before the other.
bool scoresBefore(const Candidate& a, const Candidate& b) {
  if (std::isnan(a.mScore))
    return false;
  if (std::isnan(b.mScore))
    return true;
  return a.mScore < b.mScore;
}

std::vector<std::wstring> sortedNames(std::vector<Candidate> candidates) {
  // Stability matters: candidates with equal scores, duplicates included, keep the order in which
  // the rule listed them.
  std::stable_sort(candidates.begin(), candidates.end(), scoresBefore);
  std::vector<std::wstring> names;
  names.reserve(candidates.size());
  // The candidates were taken by value, so their names can be moved out.
  for (Candidate& c : candidates)
    names.push_back(std::move(c.mName));
  return names;
}

// Refers into the top shape. The sorts copy the size before their loops, so one fixed size serves
// for all candidates.
const util::Vector3<double>& scopeSize(Processor& p) {
  return p.mShapeStack.top(true)->mScopeSize;
}

/// The asset of a candidate name and its extents; false after the warning
/// when it cannot be had.
bool candidateExtents(Processor& p, const std::wstring& name, GeometryAssetProxyRef& proxy, double d[3]) {
  proxy = insertedAsset(p, name);
  if (proxy.get() == nullptr) {
    p.reportWarning(L"could not load file '" + name + L"' - ignoring.");
    return false;
  }
  // Elements 0 to 2 hold the lower corner and 3 to 5 the upper one, so the extent along axis 1 is
  // box[4] - box[1].
  const util::BoundingBox box = proxy->getBoundingBox();
  for (int i = 0; i < 3; ++i)
    d[i] = box[3 + i] - box[i];
  return true;
}

std::vector<std::wstring> sortByRatio(Processor& p, const std::vector<std::wstring>& names, int32_t axes) {
  // Pairs of axis numbers, numerator first, indexed by the selector: 0 compares axis 0 to axis 1,
  // 1 checks all three pairs, 2 compares 0 to 2, and 3 compares 1 to 2.
  static const std::vector<std::pair<int, int>> kPairs[] = {{{0, 1}}, {{0, 1}, {0, 2}, {1, 2}}, {{0, 2}}, {{1, 2}}};
  static const std::vector<std::pair<int, int>> kNoPairs;
  // A selector out of range compares nothing: every candidate that loads scores 1 and the input
  // order stays.
  const auto& pairs = axes >= 0 && axes < 4 ? kPairs[axes] : kNoPairs;
  const util::Vector3<double> s = scopeSize(p);
  std::vector<Candidate> candidates;
  for (const std::wstring& name : names) {
    GeometryAssetProxyRef proxy;
    double d[3];
    if (!candidateExtents(p, name, proxy, d))
      continue;
    double score = 1.0;
    for (const auto& [i, j] : pairs) {
      // A flat asset keeps this huge ratio instead of dividing by zero, so it sorts late unless
      // the scope is flat in the same axis; then both ratios are equal and the pair scores 1.
      double e = kFloatMax;
      if (std::abs(d[j]) < 1e-25)
        p.reportWarning(L"division by zero, zero dimension in geometry '" + util::toUTF16FromOSNarrow(proxy->mName) +
                        L"'!");
      else
        e = d[i] / d[j];
      // The scope's ratio is worked out inside the loops, so a flat scope warns once per candidate
      // and pair.
      double k = kFloatMax;
      if (std::abs(s[j]) < 1e-25)
        p.reportWarning(L"division by zero, zero dimension in scope!");
      else
        k = s[i] / s[j];
      // Dividing the larger by the smaller treats too wide and too narrow alike: with k = 4, both
      // e = 2 and e = 8 give 2.
      const double ratio = e > k ? e / k : k / e;
      // The worst pair decides the score. A NaN ratio fails this test and leaves the score as it
      // is.
      if (ratio > score)
        score = ratio;
    }
    candidates.push_back({score, name});
  }
  return sortedNames(std::move(candidates));
}

std::vector<std::wstring> sortBySize(Processor& p, const std::vector<std::wstring>& names, int32_t axes,
                                     double tolerance) {
  // Axes to compare, indexed by the selector: 1 takes axes 0 and 1, for example, and 5 takes axes
  // 1 and 2.
  static const std::vector<int> kAxes[] = {{0}, {0, 1}, {0, 1, 2}, {0, 2}, {1}, {1, 2}, {2}};
  static const std::vector<int> kNoAxes;
  const auto& selected = axes >= 0 && axes < 7 ? kAxes[axes] : kNoAxes;
  const util::Vector3<double> s = scopeSize(p);
  // Keeps tiny or zero sizes from dividing by zero, so no warning is needed: a flat asset in a
  // scope of size 3 scores 3 / 0.0001 = 30000.
  const auto divisor = [](double v) { return std::abs(v) < 1e-4 ? 1e-4 : v; };
  std::vector<Candidate> candidates;
  for (const std::wstring& name : names) {
    GeometryAssetProxyRef proxy;
    double d[3];
    if (!candidateExtents(p, name, proxy, d))
      continue;
    double score = 1.0;
    for (const int i : selected) {
      // The larger size goes on top: an asset of 2 in a scope of 3 scores 1.5, and so does one of
      // 6 in a scope of 4.
      const double ratio = d[i] < s[i] ? s[i] / divisor(d[i]) : d[i] / divisor(s[i]);
      if (ratio > score)
        score = ratio;
    }
    // A tolerance of 0 turns the filter off rather than asking for an exact fit. With 0.5, scores
    // up to 1.5 stay. A negative tolerance drops everything, as no score is below 1.
    if (tolerance == 0.0 || score <= tolerance + 1.0)
      candidates.push_back({score, name});
  }
  return sortedNames(std::move(candidates));
}

std::vector<std::wstring> sortImagesByRatio(Processor& p, const std::vector<std::wstring>& names, int32_t axes) {
  // Numerator and denominator axis by selector. Order counts here: 0 divides axis 0 by axis 1, and
  // 2 divides axis 1 by axis 0.
  static const int kRatioAxes[][2] = {{0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}};
  const util::Vector3<double> s = scopeSize(p);
  // Both stay 0 for a selector out of range, which then takes the same path as a flat scope: a
  // warning and the largest ratio.
  double numerator = 0.0, denominator = 0.0;
  if (axes >= 0 && axes < 6) {
    numerator = s[kRatioAxes[axes][0]];
    denominator = s[kRatioAxes[axes][1]];
  }
  // With this ratio wider images score lower and come first. For h below 1 the division r / h
  // overflows to infinity, so those images tie and keep their input order.
  double r = kDoubleMax;
  if (std::abs(denominator) < 1e-25)
    p.reportWarning(L"division by zero, zero dimension in scope!");
  else
    r = numerator / denominator;
  std::vector<Candidate> candidates;
  for (const std::wstring& name : names) {
    const std::shared_ptr<vrdx::Texture> texture = usableImage(p, name);
    if (texture == nullptr) {
      p.reportWarning(L"could not load image '" + name + L"' - ignoring.");
      continue;
    }
    // Converted before dividing to keep the fraction: 1024 by 768 gives about 1.333.
    const double h = static_cast<double>(texture->getWidth()) / static_cast<double>(texture->getHeight());
    // Folded as in sortByRatio: for r = 2, both h = 4 and h = 1 score 2.
    candidates.push_back({r < h ? h / r : r / h, name});
  }
  return sortedNames(std::move(candidates));
}

GC::StringArrayPtr sortedArray(std::vector<std::wstring> names) {
  return names.empty() ? GC::emptyStringArray() : arrayOfNames(names);
}

// The reference points into the argument's string and must not outlive the arguments. The row's
// signature has to declare a string at position k.
const std::wstring& text(const Args& a, std::size_t k) {
  return *a.as<std::wstring>(k);
}
std::vector<std::wstring> arrayNames(const Args& a, std::size_t k) {
  return namesOfArray(*a.as<GC::StringArray>(k));
}

// The signature text tells overloads of one name apart, and the argument indices and types used in
// a row must agree with it. Rows taking text return text, and rows taking an array return an
// array.
const KernelRow kAssetQueryRows[] = {
    VRD_ROW("assetInfo", "string,AttributeSelector", r.mFloat = assetInfo(p, text(a, 0), a.i(1))),
    VRD_ROW("imageInfo", "string,AttributeSelectorXY", r.mFloat = imageInfo(p, text(a, 0), a.i(1))),
    VRD_ROW("assetMetadata", "string,string,bool", r.mInt = metadataBool(p, text(a, 0), text(a, 1), a.z(2)) ? 1 : 0),
    VRD_ROW("assetMetadata", "string,string,float", r.mFloat = metadataFloat(p, text(a, 0), text(a, 1), a.f(2))),
    VRD_ROW("assetMetadata", "string,string,string",
            r.mObject = metadataString(p, text(a, 0), text(a, 1), a.mObjects[2])),
    VRD_ROW("assetMetadata", "string,string,BoolArray",
            r.mObject = metadataBoolArray(p, text(a, 0), text(a, 1), a.mObjects[2])),
    VRD_ROW("assetMetadata", "string,string,FloatArray",
            r.mObject = metadataFloatArray(p, text(a, 0), text(a, 1), a.mObjects[2])),
    VRD_ROW("assetMetadata", "string,string,StringArray",
            r.mObject = metadataStringArray(p, text(a, 0), text(a, 1), a.mObjects[2])),
    VRD_ROW("assetNamingInfos", "string,NamingAttributeSelector", r.mObject = namingInfos(p, text(a, 0), a.i(1))),
    VRD_ROW("assetNamingInfo", "string,NamingAttributeSelector", bool loaded;
            r.mObject = textOfNames(namingInfo(p, text(a, 0), a.i(1), loaded))),
    VRD_ROW("assetsSortRatio", "StringArray,AxisSelectorRatio",
            r.mObject = sortedArray(sortByRatio(p, arrayNames(a, 0), a.i(1)))),
    VRD_ROW("assetsSortRatio", "string,AxisSelectorRatio",
            r.mObject = textOfNames(sortByRatio(p, namesOfText(text(a, 0)), a.i(1)))),
    VRD_ROW("assetsSortSize", "StringArray,AxisSelectorSize,float",
            r.mObject = sortedArray(sortBySize(p, arrayNames(a, 0), a.i(1), a.f(2)))),
    VRD_ROW("assetsSortSize", "string,AxisSelectorSize,float",
            r.mObject = textOfNames(sortBySize(p, namesOfText(text(a, 0)), a.i(1), a.f(2)))),
    VRD_ROW("imagesSortRatio", "StringArray,AxisSelector",
            r.mObject = sortedArray(sortImagesByRatio(p, arrayNames(a, 0), a.i(1)))),
    VRD_ROW("imagesSortRatio", "string,AxisSelector",
            r.mObject = textOfNames(sortImagesByRatio(p, namesOfText(text(a, 0)), a.i(1)))),
};

} // namespace

void installAssetQueryRows(std::array<BuiltinHandler, kBuiltinCount>& rows) {
  installRowTable(rows, kAssetQueryRows);
}
