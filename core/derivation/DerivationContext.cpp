//===- core/derivation/DerivationContext.cpp - What one derivation shares --===//
#include "core/derivation/DerivationContext.h"

#include "core/derivation/AutoTags.h"
#include "core/derivation/EnvironmentMaps.h"
#include "core/geometry/GeometryImpl.h"
#include "core/occlusion/OcclusionSetImpl.h"
#include "core/rules/SRBImpl.h"
#include "core/values/RandomGenerator.h"

#include "util/GeometryUtils.h"
#include "util/Mesh.h"
#include "util/RuntimeErrorST.h"
#include "util/StringConversion.h"
#include "vrd/AttributeMap.h"
#include "vrdx/DataBackend.h"
#include "vrdx/InitialShape.h"
#include "vrdx/LogFwd.h"
#include "vrdx/Mesh.h"
#include "vrdx/StatusException.h"
#include "vrdx/URI.h"

#include <cmath>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <stdexcept>

namespace {

// Sets up what one derivation shares, starting from an initial shape. The constructor loads the
// compiled rule class, sorts the host's attributes by key prefix and type, builds the root shape,
// moves its placement into the context and then stores the typed attributes and per-edge arrays.
// The order matters: attribute names and types are checked against the rule class, limits come
// from the settings found while sorting, and edge arrays wait for the corner map of the geometry
// step. Later requests for selectors, auto-tags and import counts are each served under a mutex of
// their own.
bool startsWith(const wchar_t* key, const wchar_t* prefix) {
  return std::wcsncmp(key, prefix, std::wcslen(prefix)) == 0;
}

/// The attribute store's type of a map value type; 0 for the types that no
/// typed pass takes.
int32_t passType(vrd::Attributable::PrimitiveType type) {
  switch (type) {
  case vrd::Attributable::PT_BOOL: return ATTRIBUTE_BOOL;
  case vrd::Attributable::PT_FLOAT: return ATTRIBUTE_FLOAT;
  case vrd::Attributable::PT_STRING: return ATTRIBUTE_STRING;
  case vrd::Attributable::PT_BOOL_ARRAY: return ATTRIBUTE_BOOL_ARRAY;
  case vrd::Attributable::PT_FLOAT_ARRAY: return ATTRIBUTE_FLOAT_ARRAY;
  case vrd::Attributable::PT_STRING_ARRAY: return ATTRIBUTE_STRING_ARRAY;
  default: return ATTRIBUTE_NONE;
  }
}

// Turns a failed status into an exception, so that callers never go on with the pointer and count
// of a failed call.
void throwOnStatus(vrd::Status status) {
  if (status != vrd::STATUS_OK)
    throw vrdx::StatusException(status);
}

std::vector<uint8_t> readBoolArray(const vrd::Attributable& attributes, const wchar_t* key) {
  size_t count = 0;
  vrd::Status status = vrd::STATUS_OK;
  const bool* values = attributes.getBoolArray(key, &count, &status);
  throwOnStatus(status);
  std::vector<uint8_t> result;
  result.reserve(count);
  for (size_t i = 0; i < count; ++i)
    result.push_back(values[i] ? 1 : 0);
  return result;
}

std::vector<double> readFloatArray(const vrd::Attributable& attributes, const wchar_t* key) {
  size_t count = 0;
  vrd::Status status = vrd::STATUS_OK;
  const double* values = attributes.getFloatArray(key, &count, &status);
  throwOnStatus(status);
  // With a count of 0 the pointer is not used, so it may be null then.
  return count == 0 ? std::vector<double>() : std::vector<double>(values, values + count);
}

std::vector<std::wstring> readStringArray(const vrd::Attributable& attributes, const wchar_t* key) {
  size_t count = 0;
  vrd::Status status = vrd::STATUS_OK;
  const wchar_t* const* values = attributes.getStringArray(key, &count, &status);
  throwOnStatus(status);
  std::vector<std::wstring> result;
  result.reserve(count);
  // A null element becomes an empty string, because building a std::wstring from null is
  // undefined; the positions of the others stay the same.
  for (size_t i = 0; i < count; ++i)
    result.emplace_back(values[i] != nullptr ? values[i] : L"");
  return result;
}

// Replaces each array of the map by its renumbered form. A null map means that the host gave no
// per-edge array of this type.
template <typename Map, typename T>
void reorderAll(Map* map, const std::vector<uint32_t>& edgeIndexMap, const T& fill) {
  if (map == nullptr)
    return;
  for (auto& entry : *map)
    entry.second = reorderEdgeValues(entry.second, edgeIndexMap, fill);
}

/// For every edge of \p result the input edge it stands for, from the input
/// corner each result corner came from. Between two consecutive result
/// corners of one input face lie one input edge or, where the clean-up
/// dropped corners, a run of them: the longest of the run stands for the
/// edge, so that a zero-length edge next to a merged corner never takes the
/// value of the side it was part of. Corners of different input faces keep
/// the edge their first corner starts.
std::vector<uint32_t> edgeOrigins(const vrdx::Geometry& input, const GeometryAssetProxy& result,
                                  const std::vector<uint32_t>& cornerOrigins) {
  // One record per input corner, in mesh, face and corner order, so that its index is the number
  // cornerOrigins uses. faceStart is the number of the face's first corner and also identifies the
  // face; position counts from there.
  struct InputCorner {
    uint32_t faceStart, count, position;
    util::Vector3<double> point;
  };
  std::vector<InputCorner> corners;
  for (const std::shared_ptr<vrdx::Mesh>& mesh : input.getMeshes()) {
    const std::vector<double>& coords = mesh->getVertexCoords();
    for (uint32_t f = 0; f < mesh->getFaceCount(); ++f) {
      const uint32_t n = mesh->getFaceVertexCount(f);
      const uint32_t* indices = mesh->getFaceVertexIndices(f);
      const uint32_t start = static_cast<uint32_t>(corners.size());
      for (uint32_t j = 0; j < n; ++j) {
        const size_t v = 3 * size_t(indices[j]);
        // An index beyond the coordinates gets a default point, and the corner is still recorded:
        // leaving it out would shift the numbers of all later corners.
        const util::Vector3<double> p = v + 2 < coords.size()
                                            ? util::Vector3<double>(coords[v], coords[v + 1], coords[v + 2])
                                            : util::Vector3<double>();
        corners.push_back({start, n, j, p});
      }
    }
  }
  // Edge j runs from corner j to the next one, and the remainder closes the face: with 4 corners,
  // edge 3 ends at corner 0.
  auto edgeLength = [&](uint32_t start, uint32_t n, uint32_t j) {
    return (corners[start + (j + 1) % n].point - corners[start + j].point).length();
  };
  // Starting from the corner origins gives every corner skipped below its fallback, the edge that
  // its own input corner starts.
  std::vector<uint32_t> edges(cornerOrigins);
  size_t r = 0;
  for (const util::Mesh* mesh : result.mMeshes) {
    if (mesh == nullptr)
      continue;
    for (const util::MeshFace& face : mesh->mFaces) {
      const size_t m = face.mVertexIndices.size();
      // The test on r + m does not depend on k, so a face that would run past cornerOrigins is
      // skipped as a whole.
      for (size_t k = 0; k < m && r + m <= cornerOrigins.size(); ++k) {
        const uint32_t a = cornerOrigins[r + k], b = cornerOrigins[r + (k + 1) % m];
        if (a >= corners.size() || b >= corners.size() || corners[a].faceStart != corners[b].faceStart)
          continue;
        const uint32_t start = corners[a].faceStart, n = corners[a].count;
        const uint32_t ja = corners[a].position, jb = corners[b].position;
        // Counts the steps between the two corners both ways round the face; the shorter way is
        // taken as the run. With n = 4, ja = 3 and jb = 0, forward is 1 and backward 3, so the run
        // is edge 3 alone.
        const uint32_t forward = (jb + n - ja) % n, backward = (ja + n - jb) % n;
        // Both corners come from the same input corner, so no input edge lies between them.
        if (forward == 0)
          continue;
        // The run of input edges from the first corner of the pair on.
        const uint32_t first = forward <= backward ? ja : jb;
        // In a face that runs the other way, ja = 0 and jb = 3 of 4 corners give backward 1: the
        // run starts at jb and is again edge 3, which joins the same two corners.
        const uint32_t length = forward <= backward ? forward : backward;
        uint32_t best = first;
        // With n = 6, ja = 1 and jb = 3, edges 1 and 2 are compared. The strict comparison keeps
        // the earlier edge when lengths are equal.
        for (uint32_t step = 1; step < length; ++step) {
          const uint32_t j = (first + step) % n;
          if (edgeLength(start, n, j) > edgeLength(start, n, best))
            best = j;
        }
        edges[r + k] = start + best;
      }
      // Advances for skipped faces too, so that r stays the number of the next face's first result
      // corner.
      r += m;
    }
  }
  return edges;
}

} // namespace

/// What the classification of the initial shape's attributes leaves for the
/// later steps.
struct DerivationContext::ClassifiedAttributes {
  /// Keys kept for the typed pass of each attribute type, in map order.
  std::array<std::vector<std::wstring>, ATTRIBUTE_TYPE_COUNT + 1> kept;
  /// Array name to the row count the host gave for it.
  std::unordered_map<std::wstring, int32_t> rowCounts;
  EnvironmentMaps environment;
  // The three maps stay null until the first edge key of their type turns up. hasEdgeArrays relies
  // on this to decide whether the geometry step must deliver a corner map.
  std::unique_ptr<EdgeAttributes::BoolMap> edgeBools;
  std::unique_ptr<EdgeAttributes::FloatMap> edgeFloats;
  std::unique_ptr<EdgeAttributes::StringMap> edgeStrings;

  bool hasEdgeArrays() const { return edgeBools || edgeFloats || edgeStrings; }
};

// Empties only the containers; the object itself lives until its last holder lets go.
static void clearFields(Object& object) {
  object.mReferences.clear();
  object.mFloats.clear();
  object.mBools.clear();
}

DerivationContext::~DerivationContext() {
  // Rule objects may hold each other (a rule set and the objects its fields
  // name); emptying their fields breaks every cycle before the holders go.
  if (mRuleSet)
    clearFields(*mRuleSet);
  std::lock_guard<std::mutex> lock(mRuntimeObjectMutex);
  for (const auto& object : mRuntimeObjects)
    if (object)
      clearFields(*object);
  // The selectors are built from a pointer to the root shape, so they go before it.
  mSelectors.clear();
  // The root shape and the occluder name rule methods of the rule class and
  // hold the rule set: they go while both still live.
  mIntraOccluder.reset();
  mRootShape.reset();
}

// Needs an initial shape with a rule file and a geometry of the core, and throws without them. The
// attribute map, start rule and name may be missing, and null occlusion sets are skipped.
DerivationContext::DerivationContext(const vrdx::InitialShape& initialShape, vrd::Callbacks* callbacks,
                                     vrd::Cache* cache, const std::vector<const vrd::OcclusionSet*>& occlusionSets,
                                     uint64_t occlusionHandle, uint64_t initialShapeIndex)
    : mResolveMap(initialShape.getExtResolveMap()), mCallbacks(callbacks), mCache(cache),
      mInitialShapeIndex(initialShapeIndex), mOcclusionHandle(occlusionHandle) {
  for (const vrd::OcclusionSet* set : occlusionSets)
    if (set != nullptr) {
      mOcclusionSets.push_back(set);
      // Only the core's own sets have an occluder to offer; a set of another kind is kept in
      // mOcclusionSets alone.
      if (const OcclusionSetImpl* own = OcclusionSetImpl::fromSet(set))
        mInterOccluders.push_back(&own->getOccluder());
    }

  // Comes first because acceptsAttribute later reads the attribute types of mRuleClass.
  loadRuleFile(initialShape);

  ClassifiedAttributes classified;
  const vrd::AttributeMap* attributes = initialShape.getAttributeMap();
  if (attributes != nullptr)
    classifyAttributes(*attributes, classified);
  // Runs even without an attribute map, since the clean-up switch and the array size limit are
  // read from mSettings further down.
  mSettings = *classified.environment.makeSettings();

  util::Vector3<double> originOffset;
  // Starts with the warnings the shape already carries. If the text is longer after the root has
  // been made, the geometry step added something, and only then are the edge arrays renumbered.
  std::wstring geometryWarnings = initialShape.getGeometryWarnings();
  std::vector<uint32_t> edgeIndexMap;
  mRootShape =
      createInitialShapeRecord(initialShape, originOffset, geometryWarnings,
                               classified.hasEdgeArrays() ? &edgeIndexMap : nullptr, mSettings.isGeometryCleanup == 1);
  if (!geometryWarnings.empty())
    addAssetProblem(1, kGeometryProblemKey, geometryWarnings);

  // The initial shape's placement moves into the context; the root's pivot
  // becomes the identity.
  mOriginPosition[0] = originOffset.x + mRootShape->mPivotPosition.x;
  mOriginPosition[1] = originOffset.y + mRootShape->mPivotPosition.y;
  mOriginPosition[2] = originOffset.z + mRootShape->mPivotPosition.z;
  mOriginOrientation[0] = mRootShape->mPivotOrientation.x;
  mOriginOrientation[1] = mRootShape->mPivotOrientation.y;
  mOriginOrientation[2] = mRootShape->mPivotOrientation.z;
  // Cleared only after the values were copied: with an offset x of 100 and a pivot x of 2, the
  // context holds 102 and the root starts at 0.
  mRootShape->mPivotPosition = util::Vector3<double>(0.0, 0.0, 0.0);
  mRootShape->mPivotOrientation = util::Vector3<double>(0.0, 0.0, 0.0);
  util::rotationMatrixXYZ(mPivotTransform, mOriginOrientation[0], mOriginOrientation[1], mOriginOrientation[2]);

  mRootShape->mRandom.seed(rootSeed(initialShape.getRandomSeed()));

  const wchar_t* startRule = initialShape.getStartRule();
  if (startRule != nullptr && *startRule != L'\0')
    mStartRule = compiledStartRule(startRule);
  if (const wchar_t* name = initialShape.getName())
    mName = name;

  // The typed passes replace this pointer with a new set for each stored value. The root keeps its
  // earlier set until the finished one is handed over at the end.
  AttributeStore::AttrIndexSetPtr indexSet = mRootShape->mAttrIndexSet;
  if (attributes != nullptr)
    applyTypedPasses(*attributes, classified, indexSet);

  // Clean-up may have dropped or reordered edges; only then do the host's
  // per-edge arrays need the new numbering.
  if (geometryWarnings.size() != initialShape.getGeometryWarnings().size() && !edgeIndexMap.empty()) {
    // edgeIndexMap names an input corner for each result corner; it has to be turned into input
    // edges before it can renumber per-edge values.
    const std::vector<uint32_t> edgeMap =
        edgeOrigins(*initialShape.getGeometry(), *mRootShape->mGeometry, edgeIndexMap);
    reorderAll(classified.edgeBools.get(), edgeMap, uint8_t(0));
    reorderAll(classified.edgeFloats.get(), edgeMap, 0.0);
    reorderAll(classified.edgeStrings.get(), edgeMap, std::wstring());
  }
  // Takes over the three maps, so any renumbering must be done by now. It is created even when all
  // of them are null.
  mEdgeAttributes =
      std::make_unique<EdgeAttributes>(mRootShape.get(), std::move(classified.edgeBools),
                                       std::move(classified.edgeFloats), std::move(classified.edgeStrings));
  mRootShape->setAttrIndexSet(std::move(indexSet));
}

// Three things end the derivation here: a missing key, content that is not a compiled rule class,
// and a decode error. Decoder warnings are only recorded, under the rule file's key.
void DerivationContext::loadRuleFile(const vrdx::InitialShape& initialShape) {
  const wchar_t* key = initialShape.getRuleFile();
  if (key == nullptr || *key == L'\0') {
    vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("InitialShape attribute 'ruleFile' not specified, aborting.");
    throw vrdx::StatusException(vrd::STATUS_NO_RULEFILE);
  }
  const std::shared_ptr<vrdx::SRB> content = vrdx::DataBackend::resolveSRB(mCache, key, mResolveMap);
  // The cast of a null pointer is null as well, so an empty result and a foreign type take the
  // same error path.
  const auto* ruleFile = dynamic_cast<const SRBImpl*>(content.get());
  if (ruleFile == nullptr)
    throw vrdx::StatusException(vrd::STATUS_SRB_ERROR, "rule file '" + util::toUTF8FromUTF16(key) +
                                                           "' did not decode to a compiled rule class");
  mRuleClass = ruleFile->getModel();
  if (!mRuleClass->mDecodeError.empty())
    throw vrdx::StatusException(vrd::STATUS_SRB_ERROR, util::toUTF8FromUTF16(mRuleClass->mDecodeError));
  for (const std::wstring& warning : mRuleClass->mWarnings)
    addAssetProblem(1, key, warning);
}

// Sorts all keys in one walk. Environment settings, row counts, local edits and edge arrays are
// taken out at once by their prefix, and prefixes are stripped where the rest serves as a name.
// Most remaining keys are only noted in kept, and applyTypedPasses reads their values later, when
// the settings and the root shape exist.
void DerivationContext::classifyAttributes(const vrd::Attributable& attributes, ClassifiedAttributes& classified) {
  size_t count = 0;
  const wchar_t* const* keys = attributes.getKeys(&count);
  for (size_t i = 0; i < count; ++i) {
    const wchar_t* key = keys[i];
    const vrd::Attributable::PrimitiveType type = attributes.getType(key);
    switch (type) {
    case vrd::Attributable::PT_BOOL:
    case vrd::Attributable::PT_FLOAT:
      if (startsWith(key, EnvironmentMaps::PREFIX))
        classified.environment.applyAttribute(attributes, key);
      else if (!startsWith(key, kLocalEditPrefix))
        classified.kept[passType(type)].emplace_back(key);
      else if (type == vrd::Attributable::PT_BOOL)
        addBoolLocalEdit(key, attributes.getBool(key));
      else
        addFloatLocalEdit(key, attributes.getFloat(key));
      break;
    // Integers serve only as environment settings and row counts; those with other keys are
    // ignored.
    case vrd::Attributable::PT_INT:
      if (startsWith(key, EnvironmentMaps::PREFIX))
        classified.environment.applyAttribute(attributes, key);
      else if (startsWith(key, kRowCountPrefix))
        classified.rowCounts[key + std::wcslen(kRowCountPrefix)] = attributes.getInt(key);
      break;
    case vrd::Attributable::PT_STRING:
      if (startsWith(key, kLocalEditPrefix)) {
        const wchar_t* value = attributes.getString(key);
        addStringLocalEdit(key, value != nullptr ? value : L"");
      } else if (std::wcscmp(key, kCacheKey) != 0) {
        // The string under kCacheKey is left out here, so it never becomes a rule attribute.
        classified.kept[ATTRIBUTE_STRING].emplace_back(key);
      }
      break;
    case vrd::Attributable::PT_STRING_ARRAY:
      if (!startsWith(key, kEdgeAttributePrefix)) {
        classified.kept[ATTRIBUTE_STRING_ARRAY].emplace_back(key);
        break;
      }
      if (!classified.edgeStrings)
        classified.edgeStrings = std::make_unique<EdgeAttributes::StringMap>();
      (*classified.edgeStrings)[key + std::wcslen(kEdgeAttributePrefix)] = readStringArray(attributes, key);
      break;
    case vrd::Attributable::PT_FLOAT_ARRAY:
      if (startsWith(key, kEdgeAttributePrefix)) {
        if (!classified.edgeFloats)
          classified.edgeFloats = std::make_unique<EdgeAttributes::FloatMap>();
        (*classified.edgeFloats)[key + std::wcslen(kEdgeAttributePrefix)] = readFloatArray(attributes, key);
      } else if (std::wcscmp(key, kStreetWidthKey) == 0) {
        // Each width is stored under its position as a number, and NaN means no width there: 5,
        // NaN, 7 stores 5 at 0 and 7 at 2.
        const std::vector<double> widths = readFloatArray(attributes, key);
        const int32_t handle = mMapAttributeStore.registerName(kStreetWidthKey);
        for (size_t w = 0; w < widths.size(); ++w)
          if (!std::isnan(widths[w]))
            mMapAttributeStore.addFloat(handle, static_cast<double>(w), widths[w]);
        // Set even when every width is NaN; getInitialShapeSelectors asks only whether the host
        // gave a non-empty array.
        if (!widths.empty())
          mHasStreetWidths = true;
      } else {
        classified.kept[ATTRIBUTE_FLOAT_ARRAY].emplace_back(key);
      }
      break;
    case vrd::Attributable::PT_BOOL_ARRAY:
      if (!startsWith(key, kEdgeAttributePrefix)) {
        classified.kept[ATTRIBUTE_BOOL_ARRAY].emplace_back(key);
        break;
      }
      if (!classified.edgeBools)
        classified.edgeBools = std::make_unique<EdgeAttributes::BoolMap>();
      (*classified.edgeBools)[key + std::wcslen(kEdgeAttributePrefix)] = readBoolArray(attributes, key);
      break;
    // Integer arrays are accepted and ignored, whereas a type not listed in this switch throws.
    case vrd::Attributable::PT_INT_ARRAY: break;
    default:
      throw util::RuntimeErrorST("attribute '" + util::toUTF8FromUTF16(key) + "' has type " +
                                 std::to_string(static_cast<int32_t>(type)) + " - not supported");
    }
  }
}

// A name the rule class does not declare, or declares without a type, is refused silently, as
// hosts may pass attributes of their own. A declared name with another type leaves a warning and
// is ignored.
bool DerivationContext::acceptsAttribute(const std::wstring& name, int32_t type) {
  const auto found = mRuleClass->mAttributeTypes.find(name);
  if (found == mRuleClass->mAttributeTypes.end() || found->second == ATTRIBUTE_NONE)
    return false;
  if (found->second != type) {
    addAssetProblem(1, kAttributeProblemKey,
                    L"SRL Attribute " + name + L" has wrong type (expected " +
                        util::toUTF16FromUTF8(attributeTypeName(found->second)) + L", got " +
                        util::toUTF16FromUTF8(attributeTypeName(type)) + L") - ignoring.");
    return false;
  }
  return true;
}

namespace {

/// Registers \p name with \p type, copies \p indexSet and lets \p add append
/// the value to the copy's list of the type, all under the store's lock.
template <typename Add>
void storeValue(AttributeStore& store, const std::wstring& name, int32_t type,
                AttributeStore::AttrIndexSetPtr& indexSet, Add add) {
  std::unique_lock<ReaderWriterLock> lock(store.getLock());
  const int32_t id = store.getAttributeId(name, type);
  // The set is copied rather than changed, so whoever still holds the earlier one sees no
  // difference.
  auto copy = std::make_shared<AttributeStore::AttrIndexSet>(*indexSet);
  add(copy->list(type), id);
  indexSet = std::move(copy);
}

// Maps the host's element type to the one kept in stored arrays; the general case, used for
// doubles, passes values through unchanged.
template <typename T> struct ArrayElement {
  using type = T;
  static T convert(const T& value) { return value; }
};
// Bytes are used because std::vector<bool> packs its values into bits and cannot hand out a plain
// pointer to them.
template <> struct ArrayElement<bool> {
  using type = unsigned char;
  static unsigned char convert(bool value) { return value ? 1 : 0; }
};
template <> struct ArrayElement<const wchar_t*> {
  using type = GC::StringPtr;
  static GC::StringPtr convert(const wchar_t* value) {
    return std::make_shared<std::wstring>(value != nullptr ? value : L"");
  }
};

} // namespace

template <typename T>
void DerivationContext::storeArray(const std::wstring& name, int32_t type, const T* values, size_t count,
                                   const ClassifiedAttributes& classified, AttributeStore::AttrIndexSetPtr& indexSet) {
  // Checked before anything is reserved or copied, so an oversized array costs no memory.
  GC::checkArraySize(count, GC::arraySizeLimit(mSettings.maxArraySize));
  // A row count the host gives is taken only where it fits: the array falls
  // back to one row when it is 0 or does not divide the element count.
  uint64_t rows = 1;
  // For 6 elements, a given count of 2 is passed on as 2, 10 is capped to 6, and a negative count
  // also becomes 6. Without an entry for the name, the array has one row.
  const auto given = classified.rowCounts.find(name);
  if (given != classified.rowCounts.end())
    rows = given->second < 0 ? count : std::min<uint64_t>(count, static_cast<uint64_t>(given->second));
  using Element = typename ArrayElement<T>::type;
  auto elements = std::make_shared<std::vector<Element>>();
  elements->reserve(count);
  for (size_t i = 0; i < count; ++i)
    elements->push_back(ArrayElement<T>::convert(values[i]));
  const auto array = GC::makeArray(std::move(elements), rows);
  // The array is complete before storeValue takes the store's lock, so the element copies are made
  // outside it.
  storeValue(mAttributeStore, name, type, indexSet,
             [&](std::vector<int32_t>& list, int32_t id) { mAttributeStore.addValue(list, id, array); });
}

// Goes through the types in numeric order and, within a type, in the host's key order, so equal
// input registers its attributes in the same order.
void DerivationContext::applyTypedPasses(const vrd::Attributable& attributes, const ClassifiedAttributes& classified,
                                         AttributeStore::AttrIndexSetPtr& indexSet) {
  for (int32_t type = ATTRIBUTE_BOOL; type <= ATTRIBUTE_STRING_ARRAY; ++type) {
    for (const std::wstring& name : classified.kept[type]) {
      const wchar_t* key = name.c_str();
      // Strings with the style prefix are stored without asking the rule class about them.
      const bool style = type == ATTRIBUTE_STRING && startsWith(key, kStylePrefix);
      if (!style && !acceptsAttribute(name, type))
        continue;
      size_t count = 0;
      vrd::Status status = vrd::STATUS_OK;
      switch (type) {
      case ATTRIBUTE_BOOL: {
        const bool value = attributes.getBool(key);
        storeValue(mAttributeStore, name, type, indexSet,
                   [&](std::vector<int32_t>& list, int32_t id) { mAttributeStore.setBool(list, id, value); });
        break;
      }
      case ATTRIBUTE_FLOAT: {
        const double value = attributes.getFloat(key);
        storeValue(mAttributeStore, name, type, indexSet,
                   [&](std::vector<int32_t>& list, int32_t id) { mAttributeStore.setFloat(list, id, value); });
        break;
      }
      case ATTRIBUTE_STRING: {
        const wchar_t* text = attributes.getString(key);
        const auto value = std::make_shared<std::wstring>(text != nullptr ? text : L"");
        storeValue(mAttributeStore, name, type, indexSet,
                   [&](std::vector<int32_t>& list, int32_t id) { mAttributeStore.addValue(list, id, value); });
        break;
      }
      case ATTRIBUTE_BOOL_ARRAY: {
        const bool* values = attributes.getBoolArray(key, &count, &status);
        throwOnStatus(status);
        storeArray(name, type, values, count, classified, indexSet);
        break;
      }
      case ATTRIBUTE_FLOAT_ARRAY: {
        const double* values = attributes.getFloatArray(key, &count, &status);
        throwOnStatus(status);
        storeArray(name, type, values, count, classified, indexSet);
        break;
      }
      // Only string arrays arrive here, because the kept lists of types without a case of their
      // own are empty.
      default: {
        const wchar_t* const* values = attributes.getStringArray(key, &count, &status);
        throwOnStatus(status);
        storeArray(name, type, values, count, classified, indexSet);
        break;
      }
      }
      // Reached only after the value was stored, so refused names do not count as set by the user.
      mUserSetNames[type].push_back(name);
    }
  }
}

// Besides the root shape it delivers up to three results through its parameters: the offset by
// which the geometry was centred, added warnings, and the corner map if edgeIndexMap is not null.
std::unique_ptr<Shape> DerivationContext::createInitialShapeRecord(const vrdx::InitialShape& initialShape,
                                                                   util::Vector3<double>& originOffset,
                                                                   std::wstring& geometryWarnings,
                                                                   std::vector<uint32_t>* edgeIndexMap, bool cleanup) {
  const std::shared_ptr<vrdx::Geometry> geometry = initialShape.getGeometry();
  // A missing geometry fails this cast too and ends in the same exception as one of another
  // implementation.
  const auto* core = dynamic_cast<const vrdx::GeometryImpl*>(geometry.get());
  if (core == nullptr)
    throw std::invalid_argument("initial shape without a geometry of the core");
  const GeometryAssetProxyRef proxy = core->getCoreGeometryCentered(&originOffset.x, &originOffset.y, &originOffset.z,
                                                                    &geometryWarnings, edgeIndexMap, cleanup);
  auto root = std::make_unique<Shape>();
  root->setGeometryProxy(proxy);
  // Must follow setGeometryProxy, since the scope is fitted to the geometry the shape holds.
  Shape::alignScopeToGeometry(*root, 1);
  return root;
}

// Finds the node that an encoded key addresses and writes the edited attribute's name to name. The
// result still belongs to that node. Null means a malformed key: it has been logged, and the
// callers drop the edit.
LocalEditValues* DerivationContext::decodeLocalEdit(const std::wstring& key, std::wstring& name) {
  LocalEditNode* node = LocalEdits::decodeKey(mLocalEdits, key, name);
  if (node == nullptr) {
    vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("LocalEdits: encoded key '%s' has illegal format.") % key;
    return nullptr;
  }
  return node->mValues.get();
}

void DerivationContext::addBoolLocalEdit(const std::wstring& key, bool value) {
  std::wstring name;
  if (LocalEditValues* values = decodeLocalEdit(key, name))
    values->mBoolEdits.emplace_back(std::move(name), value ? 1 : 0);
}

void DerivationContext::addFloatLocalEdit(const std::wstring& key, double value) {
  std::wstring name;
  if (LocalEditValues* values = decodeLocalEdit(key, name))
    values->mFloatEdits.emplace_back(std::move(name), value);
}

void DerivationContext::addStringLocalEdit(const std::wstring& key, const std::wstring& value) {
  std::wstring name;
  if (LocalEditValues* values = decodeLocalEdit(key, name))
    values->mStringEdits.emplace_back(std::move(name), value);
}

// Builds the selectors of a style once and shares them among threads; others asking meanwhile wait
// for the builder. Null is a regular answer and tells the caller to use its own tests: either the
// style has no use for selectors, or the call comes from within their construction.
const InitialShapeSelectors* DerivationContext::getInitialShapeSelectors(const std::wstring& style,
                                                                         const StreetWidthFunction& streetWidth) {
  std::unique_lock<std::mutex> lock(mSelectorMutex);
  // Looks again after each wake-up, because the signal may concern another style or a failed
  // build. In the latter case the entry is gone, and this thread goes on to build it.
  for (;;) {
    const auto found = mSelectors.find(style);
    if (found == mSelectors.end())
      break;
    if (found->second.mDone)
      return found->second.mSelectors.get();
    // A width function of this very construction asking again: its caller
    // falls back to its own tests.
    if (found->second.mBuilder == std::this_thread::get_id())
      return nullptr;
    mSelectorBuilt.wait(lock);
  }
  // For a style named Default, the method looked up is Default$streetWidth(D)D.
  const std::wstring name = style + L"$streetWidth";
  const SRB::Method* method = mRuleClass ? mRuleClass->findMethod(name + L"(D)D") : nullptr;
  if (method == nullptr)
    throw std::runtime_error("No method '" + util::toUTF8FromUTF16(name) + "' found in srb!");
  // Created only once the method is known to exist, so the exception above leaves no unfinished
  // entry for others to wait on.
  StyleSelectors& entry = mSelectors[style];
  // Without host widths and with a method that is not public, null is stored as the final answer,
  // and later calls return it at once.
  if (!mHasStreetWidths && !method->mIsPublic) {
    entry.mDone = true;
    return nullptr;
  }
  // Must be set before the lock is released: it lets a nested call of this thread return null
  // instead of waiting for itself forever.
  entry.mBuilder = std::this_thread::get_id();
  // Compiled rule code runs in the construction, and it may ask for other
  // context services: the lock is not held meanwhile.
  lock.unlock();
  std::unique_ptr<InitialShapeSelectors> made;
  try {
    made = std::make_unique<InitialShapeSelectors>(mRootShape.get(), streetWidth);
  } catch (...) {
    lock.lock();
    // Removing the entry lets a waiting thread, or a later call, try the construction again; a
    // leftover one would keep them waiting.
    mSelectors.erase(style);
    mSelectorBuilt.notify_all();
    throw;
  }
  lock.lock();
  StyleSelectors& done = mSelectors[style];
  done.mSelectors = std::move(made);
  done.mDone = true;
  mSelectorBuilt.notify_all();
  return done.mSelectors.get();
}

// The first call copies the process-wide table, so names added by this derivation stay out of the
// shared one. The lock covers only the creation, not what the caller does with the reference.
TagNameTable& DerivationContext::getAutoTags() {
  std::lock_guard<std::mutex> lock(mAutoTagMutex);
  if (!mAutoTags)
    mAutoTags = std::make_unique<TagNameTable>(AutoTags::getNames().mNames);
  return *mAutoTags;
}

// A new name starts at 0 and is raised before the return, so its first call gives 1 and the second
// 2, independently of other names.
uint64_t DerivationContext::nextDynamicImportCount(const std::wstring& name) {
  std::lock_guard<std::mutex> lock(mImportCountMutex);
  return ++mImportCounts[name];
}

// Takes no lock, which fits its use by the steps of the constructor. Level 1 is a warning and 0 an
// error, as in the asset caches.
void DerivationContext::addAssetProblem(int32_t level, const std::wstring& key, const std::wstring& message) {
  mAssetProblems.push_back(
      std::make_shared<vrdx::AssetError>(vrdx::AssetError{level, key, vrdx::URI::create(), message}));
}

// Appends to out without clearing it: first the problems recorded by the context itself, then
// those of the asset caches.
void DerivationContext::collectAssetErrors(std::vector<std::shared_ptr<vrdx::AssetError>>& out) const {
  out.insert(out.end(), mAssetProblems.begin(), mAssetProblems.end());
  mAssetCaches.collectProblems(out);
}

// Compiled names use a dollar sign where rule names have a dot, so Default.Init becomes
// Default$Init.
std::wstring DerivationContext::compiledStartRule(const std::wstring& startRule) {
  std::wstring compiled = startRule;
  for (wchar_t& c : compiled)
    if (c == L'.')
      c = L'$';
  return compiled;
}

// The conversion to unsigned comes first, so a negative seed also ends up between 0 and MODULUS -
// 1: -1 turns into 4294967295 before the remainder is taken.
uint32_t DerivationContext::rootSeed(int32_t seed) {
  return static_cast<uint32_t>(seed) % RandomGenerator::MODULUS;
}
