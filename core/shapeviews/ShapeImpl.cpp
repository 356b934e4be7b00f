//===- core/shapeviews/ShapeImpl.cpp - The core's view of one shape -------===//
#include "core/shapeviews/ShapeImpl.h"

#include "core/derivation/DerivationContext.h"
#include "core/derivation/ShapeTree.h"
#include "core/derivation/ShapeTreeExporter.h"
#include "core/materials/MaterialImpl.h"
#include "core/rules/ComponentName.h"
#include "core/shapes/Shape.h"
#include "core/shapeviews/RendererCommands.h"

#include "util/BuiltinShaderKeyTable.h"
#include "util/FormatColorHex.h"
#include "util/StringConversion.h"
#include "vrdx/RenderRequests.h"
#include "vrdx/SRLError.h"
#include "vrdx/TrimPlane.h"

#include <algorithm>
#include <array>
#include <shared_mutex>
#include <stdexcept>
#include <type_traits>

namespace vrdx {

namespace {

// What a view without a tree answers for its reports; never changed.
const BoolReportEntries kNoBoolReports;
// Getters hand these out by reference when the view has no tree, so they need static lifetime; a
// local empty map would leave the caller with a dangling reference.
const FloatReportEntries kNoFloatReports;
const StringReportEntries kNoStringReports;

// The rest of such a key is the array attribute's name. A float array "H" with 3 rows is listed as
// "H" and "/arrayDimRows/H", and getInt of the second gives 3.
const std::wstring kRowKeyPrefix = L"/arrayDimRows/";
// This key and the next three are integers read from the record; no rule class declares them, so
// getKeys, getType and getInt each name them explicitly. A new one has to be added in all three.
const std::wstring kIdKey = L".ID";
const std::wstring kParentIdKey = L".parentID";
const std::wstring kShapeSymbol0Key = L".shapeSymbol0";
const std::wstring kShapeSymbol1Key = L".shapeSymbol1";

// One hash of a name serves the rule class's declarations and the store's
// names.
static_assert(std::is_same_v<AttributeTypeTable::hasher, std::hash<std::wstring>>,
              "declarations and store names share the name's hash");

// Without a rule class there are no declared attributes; the version only
// matters to look-ups of the row keys, which then find nothing anyway.
const util::Version kNoCompilerVersion{0, 0};

// A text shorter than the prefix compares unequal instead of throwing, because position 0 is valid
// even in an empty string.
bool startsWith(const std::wstring& text, const std::wstring& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Being noreturn lets the getters end on this call without returning a value. It is thrown both
// for an unknown key and for a known key asked for as the wrong type.
[[noreturn]] void throwMissingKey(const char* typeName, const std::wstring& key) {
  throw std::domain_error(std::string("unknown ") + typeName + " key '" + util::toNarrowByTruncation(key) + "'");
}

// The type a declared attribute code reports: bool, float, string and their
// arrays.
uint8_t typeOfCode(int32_t code) {
  // Indexed by the declared code itself, so the order of the entries is fixed: code 2 reports
  // PT_FLOAT and code 5 PT_FLOAT_ARRAY. Entry 0 only fills the place below the first code.
  static constexpr std::array<uint8_t, 7> kTypes = {
      Attributable::PT_UNDEFINED,  Attributable::PT_BOOL,        Attributable::PT_FLOAT,       Attributable::PT_STRING,
      Attributable::PT_BOOL_ARRAY, Attributable::PT_FLOAT_ARRAY, Attributable::PT_STRING_ARRAY};
  // The range is tested on the signed code before the cast, since a negative code would become a
  // huge index. Codes such as -1, 0 and 7 all report PT_UNDEFINED.
  return code >= 1 && code <= 6 ? kTypes[static_cast<size_t>(code)] : Attributable::PT_UNDEFINED;
}

// The host commands, in the order they are tried.
enum class Command { ADD_SHAPE_TREE_TO_RENDERER, ADD_SHAPES_TO_RENDERER, EXTRACT_SHAPE_TREE, EXTRACT_ATTRIBUTES_USAGE };
// Ties the text a blind-data key must begin with to the branch getBlindData takes for it.
struct CommandKey {
  const wchar_t* text;
  const char* name;
  Command command;
};
// None of these texts is a prefix of another, so at most one entry matches a key and the order
// does not change the result. A new text that extends an existing one would have to stand before
// it.
constexpr std::array<CommandKey, 4> kCommands = {{
    {L"/PK/addShapeTreeToRenderer", "/PK/addShapeTreeToRenderer", Command::ADD_SHAPE_TREE_TO_RENDERER},
    {L"/PK/addShapesToRenderer", "/PK/addShapesToRenderer", Command::ADD_SHAPES_TO_RENDERER},
    {L"/PK/extractShapeTree", "/PK/extractShapeTree", Command::EXTRACT_SHAPE_TREE},
    {L"/PK/extractAttributesUsage", "/PK/extractAttributesUsage", Command::EXTRACT_ATTRIBUTES_USAGE},
}};

// The host object's address: the hexadecimal number after the first "data=",
// 0 without one or when characters follow the number.
uint64_t payloadAddress(const std::wstring& key) {
  // Made once, on the first call, and shared by later ones.
  static const std::wstring kData = L"data=";
  const size_t at = key.find(kData);
  if (at == std::wstring::npos)
    return 0;
  // Everything behind the marker is parsed as base 16: a key ending in "data=1f40" gives 8000.
  return util::parseUInt64(std::wstring_view(key).substr(at + kData.size()), 16);
}

} // namespace

// Packs a rule call into one number: the rule's index in bits 0 to 15, the load id of the file
// owning the rule from bit 16, and the record's rule owner index from bit 32. A shape that no rule
// call made gives -1. getInt splits the lower 32 bits again for the two symbol keys, so a change
// of layout must be made there as well.
int64_t computeShapeSymbol(const ::Shape& record) {
  // The root carries its start rule, but no rule call made it.
  if (!record.mRuleAssigned || record.mParent == nullptr)
    return -1;
  // A rule was assigned but there is no rule object behind it; 0 keeps this case apart from the -1
  // of a shape without a rule call.
  if (record.mRule == nullptr)
    return 0;
  // A rule without an owner counts as belonging to file 0.
  const int32_t file = record.mRule->mOwner != nullptr ? record.mRule->mOwner->mLoadId : 0;
  // The index has to fit in 16 bits, or it would run into the file's bits. File 2 and index 5 give
  // 0x00020005, which is 131077.
  const uint32_t rule = (static_cast<uint32_t>(file) << 16) | static_cast<uint32_t>(record.mRule->mIndex);
  const uint64_t low = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(rule)));
  // Widened before the shift, because shifting a 32-bit value by 32 is undefined. Owner index 1
  // with the rule above gives 0x100020005, which is 4295098373.
  const uint64_t import = static_cast<uint64_t>(static_cast<int64_t>(record.mRuleOwnerIndex)) << 32;
  return static_cast<int64_t>(low | import);
}

// The view shares ownership of context and tree but holds the record as a plain pointer, so the
// record must outlive the view. The tree may be null; the getters that need one test for it, while
// the context and the record are used without a test.
ShapeImpl::ShapeImpl(const ::Shape* record, std::shared_ptr<DerivationContext> context, std::shared_ptr<ShapeTree> tree)
    : mContext(std::move(context)), mShapeTree(std::move(tree)), mShape(record) {}

ShapeImpl::~ShapeImpl() = default;

int32_t ShapeImpl::getID() const {
  return mShape->mId;
}

// A shape without a parent reports 0, not its own id.
int32_t ShapeImpl::getParentID() const {
  return mShape->mParent != nullptr ? mShape->mParent->mId : 0;
}

// With a tree the errors are looked up by shape id; without one the view answers with those the
// context holds from initialisation. getPrintOutput makes the same choice.
const std::vector<std::shared_ptr<SRLError>>& ShapeImpl::getErrors() const {
  return mShapeTree ? mShapeTree->getErrors(mShape->mId) : mContext->mInitErrors;
}

const std::wstring& ShapeImpl::getPrintOutput() const {
  return mShapeTree ? mShapeTree->getPrintOutput(mShape->mId) : mContext->mInitPrints;
}

const BoolReportEntries& ShapeImpl::getBoolReports() const {
  return mShapeTree ? mShapeTree->getBoolReports(mShape->mId) : kNoBoolReports;
}

const FloatReportEntries& ShapeImpl::getFloatReports() const {
  return mShapeTree ? mShapeTree->getFloatReports(mShape->mId) : kNoFloatReports;
}

const StringReportEntries& ShapeImpl::getStringReports() const {
  return mShapeTree ? mShapeTree->getStringReports(mShape->mId) : kNoStringReports;
}

const AttributeStore& ShapeImpl::getAttributeStore() const {
  return mContext->mAttributeStore;
}

AttributeStore::AttrIndexSetPtr ShapeImpl::getAttrIndexSet() const {
  return mShape->mAttrIndexSet;
}

// Throws where the attribute look-ups do not: declaredCode treats a missing rule class as one that
// declares nothing. Callers that may run without rules have to expect the logic_error.
const SRB& ShapeImpl::getRuleClass() const {
  if (!mContext->mRuleClass)
    throw std::logic_error("ShapeImpl: the derivation context has no rule class");
  return *mContext->mRuleClass;
}

std::shared_ptr<Geometry> ShapeImpl::getGeometry() const {
  // The converter keeps one geometry per proxy and locks itself.
  return mContext->mGeometryConverter.getGeometry(mShape->mGeometry);
}

std::shared_ptr<Material> ShapeImpl::getMaterial() const {
  // The mutex makes the first call create the material once, even with several threads asking;
  // later calls share that same object.
  std::lock_guard<std::mutex> lock(mValuesMutex);
  if (!mMaterial)
    mMaterial = std::make_shared<MaterialImpl>(mShape->mMaterial);
  return mMaterial;
}

int64_t ShapeImpl::getShapeSymbol() const {
  return computeShapeSymbol(*mShape);
}

const std::vector<std::shared_ptr<TrimPlane>>& ShapeImpl::getTrimPlanes() const {
  // Guards the conversion only. The caller reads the returned vector after the lock is gone, which
  // works because a filled vector is not touched again while the record's number of planes stays
  // the same.
  std::lock_guard<std::mutex> lock(mValuesMutex);
  // The sizes serve as the mark for "converted already". A record with no planes matches at once
  // and gets the empty vector.
  if (mTrimPlanes.size() != mShape->mTrimPlanes.size()) {
    // Converted aside, so a failing conversion leaves nothing half done.
    std::vector<std::shared_ptr<TrimPlane>> converted;
    converted.reserve(mShape->mTrimPlanes.size());
    for (const auto& plane : mShape->mTrimPlanes)
      converted.push_back(mContext->mGeometryConverter.getTrimPlane(plane));
    mTrimPlanes.swap(converted);
  }
  return mTrimPlanes;
}

// Attributes by key.

int32_t ShapeImpl::declaredCode(const std::wstring& name, std::size_t hash) const {
  // A result of 0 means "not a rule attribute", whether the rule class is missing, does not
  // declare the name or gives it a code outside 1 to 6. The callers compare the code with the type
  // they want, so 0 makes them report the key as missing.
  if (!mContext->mRuleClass)
    return 0;
  const auto& types = mContext->mRuleClass->mAttributeTypes;
  const auto it = types.find(name, hash);
  // The same range typeOfCode accepts, so a non-zero code here always has a reported type.
  return it != types.end() && it->second >= 1 && it->second <= 6 ? it->second : 0;
}

// One look-up for every value type: the caller passes the store's matching find method and
// receives the value through the reference. False means there is no value for this shape. The
// caller passes the name's hash so that it is computed once for both this and declaredCode.
template <typename T>
bool ShapeImpl::findRuleValue(const std::wstring& name, std::size_t hash, Find<T> find, T& value) const {
  const AttributeStore& store = mContext->mAttributeStore;
  // A shape without an index set has no rule values; this is settled before the store is locked.
  const auto& set = mShape->mAttrIndexSet;
  if (!set)
    return false;
  const util::Version& version = mContext->mRuleClass ? mContext->mRuleClass->mCompilerVersion : kNoCompilerVersion;
  // Held over both steps, the name's id and the value found with it, so no writer can change the
  // store in between. It is a shared lock, so several views can read at once. Since it is taken
  // here, getKeys and getString reach it while already holding a mutex of the view; code that
  // locks the store first must not call back into them.
  std::shared_lock<ReaderWriterLock> lock(store.getLock());
  return (store.*find)(*set, store.findAttributeId(name, hash), name, version, value);
}

// A cheap filter that spares rule attribute names the built-in look-up. True only means "perhaps":
// a wrong true costs one look-up, while a wrong false would hide a built-in attribute.
bool ShapeImpl::mayBeBuiltinKey(const std::wstring& key) const {
  // Filled once per process from the built-in keys of the first view that asks, then used by every
  // view. This holds only as long as fillBuiltinKeys lists the same keys for every view.
  static const std::array<bool, 128> kFirsts = [this] {
    std::array<bool, 128> firsts{};
    std::vector<std::wstring> keys;
    fillBuiltinKeys(keys);
    for (const std::wstring& builtin : keys)
      firsts[static_cast<size_t>(builtin.front()) & 0x7Fu] = true;
    return firsts;
  }();
  // An empty key and a first character of 128 or more cannot be judged by the table, so they go on
  // to the full look-up. Testing them first also keeps the index within the table.
  return key.empty() || static_cast<uint32_t>(key.front()) >= 128 || kFirsts[static_cast<size_t>(key.front())];
}

// Zero stands for three cases alike: a code that is no array, no value for this shape, and a null
// array. Each branch needs a pointer of its own element type, as the store has one find method per
// type.
uint64_t ShapeImpl::arrayRows(const std::wstring& name, int32_t code) const {
  const std::size_t hash = std::hash<std::wstring>{}(name);
  switch (code) {
  case ATTRIBUTE_BOOL_ARRAY: {
    GC::BoolArrayPtr array;
    return findRuleValue(name, hash, &AttributeStore::findBoolArray, array) && array ? array->rows() : 0;
  }
  case ATTRIBUTE_FLOAT_ARRAY: {
    GC::FloatArrayPtr array;
    return findRuleValue(name, hash, &AttributeStore::findFloatArray, array) && array ? array->rows() : 0;
  }
  case ATTRIBUTE_STRING_ARRAY: {
    GC::StringArrayPtr array;
    return findRuleValue(name, hash, &AttributeStore::findStringArray, array) && array ? array->rows() : 0;
  }
  default: return 0;
  }
}

const std::vector<std::wstring>& ShapeImpl::getKeys() const {
  std::lock_guard<std::mutex> lock(mKeysMutex);
  // A finished list is never empty, because the four record keys are always appended, so emptiness
  // can mean "not built yet". Once built it stays unchanged, which lets callers read the returned
  // reference without the mutex.
  if (!mKeys.empty())
    return mKeys;
  // Collected in a local list and swapped in at the end: if something throws on the way, mKeys
  // stays empty and the next call starts afresh.
  std::vector<std::wstring> keys;
  fillBuiltinKeys(keys);
  std::vector<std::wstring> names;
  mContext->mAttributeStore.collectAttributeNames(names);
  for (auto& name : names) {
    // The store may hold names the rule class does not declare; those have no type to report and
    // are left out.
    const int32_t code = declaredCode(name, std::hash<std::wstring>{}(name));
    if (code == 0)
      continue;
    // Worked out before the name is moved into the list, since it is needed for the look-up. The
    // comparison relies on the array codes lying above the scalar ones. An array with one row or
    // none gets no row key, so asking for its rows by key throws.
    const bool listRows = code >= ATTRIBUTE_BOOL_ARRAY && arrayRows(name, code) > 1;
    keys.push_back(std::move(name));
    if (listRows)
      keys.push_back(kRowKeyPrefix + keys.back());
  }
  keys.push_back(kIdKey);
  keys.push_back(kParentIdKey);
  keys.push_back(kShapeSymbol0Key);
  keys.push_back(kShapeSymbol1Key);
  mKeys.swap(keys);
  return mKeys;
}

bool ShapeImpl::hasKey(const std::wstring& key) const {
  // Builds the key list on first use, then searches it from front to back.
  const auto& keys = getKeys();
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

bool ShapeImpl::isListedRowKey(const std::wstring& key) const {
  // The prefix is tested first so that ordinary keys do not cause the list to be built and
  // searched.
  return startsWith(key, kRowKeyPrefix) && hasKey(key);
}

uint8_t ShapeImpl::getType(const std::wstring& key) const {
  // Built-in attributes are asked first here and in getBool, getFloat and getString, so a rule
  // attribute of the same name is hidden the same way in all of them.
  const uint8_t builtin = mayBeBuiltinKey(key) ? static_cast<uint8_t>(getBuiltinType(key)) : PT_UNDEFINED;
  if (builtin != PT_UNDEFINED)
    return builtin;
  const auto declared = typeOfCode(declaredCode(key, std::hash<std::wstring>{}(key)));
  if (declared != PT_UNDEFINED)
    return declared;
  // Reached only when neither look-up knows the key; the row test comes last of the look-ups
  // because it may search the whole key list.
  if (isListedRowKey(key) || key == kIdKey || key == kParentIdKey || key == kShapeSymbol0Key || key == kShapeSymbol1Key)
    return PT_INT;
  throw std::domain_error("Unknown key '" + util::toNarrowByTruncation(key) + "'");
}

uint8_t ShapeImpl::getBool(const std::wstring& key) const {
  bool found = false;
  // When the filter rejects the key, found stays false and the result is ignored.
  const bool builtin = mayBeBuiltinKey(key) && getBuiltinBool(key, found);
  if (found)
    return builtin;
  const std::size_t hash = std::hash<std::wstring>{}(key);
  bool value = false;
  // The declared type must match exactly, with no conversion: a float attribute asked for as bool
  // throws just like an unknown name. The same holds for the other typed getters.
  if (declaredCode(key, hash) != ATTRIBUTE_BOOL || !findRuleValue(key, hash, &AttributeStore::findBool, value))
    throwMissingKey("bool", key);
  return value;
}

int32_t ShapeImpl::getInt(const std::wstring& key) const {
  if (key == kIdKey)
    return getID();
  if (key == kParentIdKey)
    return getParentID();
  // For symbol 0x100020005 this gives 5, the rule's index. A symbol of -1 gives 65535.
  if (key == kShapeSymbol0Key)
    return static_cast<int32_t>(static_cast<uint64_t>(getShapeSymbol()) & 0xFFFFu);
  // The file part stays in its place and is not shifted down: 0x100020005 gives 0x20000, which is
  // 131072, and -1 gives -65536. The rule owner index above bit 31 appears in neither key.
  if (key == kShapeSymbol1Key)
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(getShapeSymbol()) & 0xFFFF0000u));
  if (isListedRowKey(key)) {
    // The key is known to be listed, so what follows the prefix names a declared array with more
    // than one row in this shape.
    const std::wstring name = key.substr(kRowKeyPrefix.size());
    return static_cast<int32_t>(arrayRows(name, mContext->mAttributeStore.getAttributeType(name)));
  }
  throwMissingKey("int", key);
}

double ShapeImpl::getFloat(const std::wstring& key) const {
  bool found = false;
  const double builtin = mayBeBuiltinKey(key) ? getBuiltinFloat(key, found) : 0.0;
  if (found)
    return builtin;
  const std::size_t hash = std::hash<std::wstring>{}(key);
  double value = 0.0;
  if (declaredCode(key, hash) != ATTRIBUTE_FLOAT || !findRuleValue(key, hash, &AttributeStore::findFloat, value))
    throwMissingKey("float", key);
  return value;
}

const std::wstring& ShapeImpl::getString(const std::wstring& key) const {
  // The built-in branch returns before any lock is taken. That matters because built-in strings
  // such as comp_sel lock mValuesMutex in holdString, and a plain mutex must not be locked twice
  // by one thread.
  if (mayBeBuiltinKey(key)) {
    bool found = false;
    const std::wstring& builtin = getBuiltinString(key, found);
    if (found)
      return builtin;
  }
  const std::size_t hash = std::hash<std::wstring>{}(key);
  if (declaredCode(key, hash) != ATTRIBUTE_STRING)
    throwMissingKey("string", key);
  std::lock_guard<std::mutex> lock(mValuesMutex);
  // The holder is added first and the store writes into it directly. The caller gets a reference
  // to the string behind the pointer, which stays valid when the list of holders grows. Each
  // successful call adds a holder of its own.
  mStringHolders.emplace_back();
  if (!findRuleValue(key, hash, &AttributeStore::findString, mStringHolders.back())) {
    // Takes the unused holder away again, so a failed look-up leaves the list as it was.
    mStringHolders.pop_back();
    throwMissingKey("string", key);
  }
  // A value that was found but is null reads as an empty string, because there must be something
  // to refer to.
  if (!mStringHolders.back())
    mStringHolders.back() = std::make_shared<std::wstring>();
  return *mStringHolders.back();
}

template <typename E, typename T>
const std::vector<T>& ShapeImpl::getArray(const std::wstring& key, int32_t code, const char* typeName,
                                          Find<std::shared_ptr<GC::Array<E>>> find,
                                          std::vector<std::shared_ptr<std::vector<T>>>& holders) const {
  // The store's array is turned into a plain vector owned by the view, so the returned reference
  // does not depend on what later happens in the store. As with strings, each call adds a new
  // holder and earlier references stay valid.
  const std::size_t hash = std::hash<std::wstring>{}(key);
  std::shared_ptr<GC::Array<E>> array;
  if (declaredCode(key, hash) != code || !findRuleValue(key, hash, find, array))
    throwMissingKey(typeName, key);
  // Copied outside the store's lock and outside the view's mutex.
  auto copy = std::make_shared<std::vector<T>>();
  // A null array is a value, not an error: the caller gets an empty vector.
  if (array) {
    copy->reserve(array->elements().size());
    // Elements are normalised on the way: a null string becomes an empty one, and any non-zero
    // bool becomes 1.
    for (const E& element : array->elements()) {
      if constexpr (std::is_same_v<E, GC::StringPtr>)
        copy->push_back(element ? *element : std::wstring());
      else if constexpr (std::is_same_v<E, unsigned char>)
        copy->push_back(element != 0 ? 1 : 0);
      else
        copy->push_back(element);
    }
  }
  std::lock_guard<std::mutex> lock(mValuesMutex);
  holders.push_back(std::move(copy));
  return *holders.back();
}

const std::vector<uint8_t>& ShapeImpl::getBoolArray(const std::wstring& key) const {
  return getArray(key, ATTRIBUTE_BOOL_ARRAY, "bool array", &AttributeStore::findBoolArray, mBoolArrayHolders);
}

const std::vector<int32_t>& ShapeImpl::getIntArray(const std::wstring& key) const {
  // Neither built-in nor rule attributes are integer arrays.
  throwMissingKey("int array", key);
}

const std::vector<double>& ShapeImpl::getFloatArray(const std::wstring& key) const {
  return getArray(key, ATTRIBUTE_FLOAT_ARRAY, "float array", &AttributeStore::findFloatArray, mFloatArrayHolders);
}

const std::vector<std::wstring>& ShapeImpl::getStringArray(const std::wstring& key) const {
  return getArray(key, ATTRIBUTE_STRING_ARRAY, "string array", &AttributeStore::findStringArray, mStringArrayHolders);
}

void* ShapeImpl::getBlindData(const std::wstring& key) const {
  // Each command works on the whole tree, so a view without one knows none of them.
  if (!mShapeTree)
    throwMissingKey("blind data", key);
  // Keys are commands here, not names of stored data: the work is done during the call, the
  // results go into the host's object, and a null pointer is returned for success. A key that
  // begins with no command ends in the exception below the loop.
  for (const CommandKey& command : kCommands) {
    if (!startsWith(key, command.text))
      continue;
    const uint64_t address = payloadAddress(key);
    // A key without a readable address names no host object: never call
    // through a null pointer.
    if (address == 0)
      throwMissingKey("blind data", key);
    // The command alone decides the type the address is taken for, so the host must put the
    // address of a live object of just that type in the key.
    switch (command.command) {
    case Command::EXTRACT_ATTRIBUTES_USAGE:
      mShapeTree->getReadAttributeNames(*reinterpret_cast<std::vector<std::wstring>*>(address));
      return nullptr;
    case Command::EXTRACT_SHAPE_TREE: {
      // The host's structure, filled through its own vectors only.
      ShapeTreeExporter exporter(*reinterpret_cast<ShapeTreeBlindData*>(address));
      exporter.exportToBlindData(*mShapeTree);
      exporter.exportShapeRecords(*mShapeTree);
      return nullptr;
    }
    // Both renderer commands finish before they return, and exceptions from them pass through to
    // the host.
    case Command::ADD_SHAPE_TREE_TO_RENDERER:
      addShapeTreeToRenderer(*mShapeTree, *reinterpret_cast<ShapeTreeRenderRequest*>(address));
      return nullptr;
    case Command::ADD_SHAPES_TO_RENDERER:
      addShapesToRenderer(*mShapeTree, *reinterpret_cast<ShapesRenderRequest*>(address));
      return nullptr;
    }
  }
  throwMissingKey("blind data", key);
}

const std::wstring& ShapeImpl::holdString(std::wstring text) const {
  // The string is allocated before the lock is taken, which keeps the locked part short. It serves
  // getters whose text is made on the spot but which must return a reference.
  auto held = std::make_shared<std::wstring>(std::move(text));
  std::lock_guard<std::mutex> lock(mValuesMutex);
  mStringHolders.push_back(std::move(held));
  return *mStringHolders.back();
}

// The built-in attributes: the record's own state, its initial shape's and
// its material's values.

bool ShapeImpl::material_doubleSided() const {
  return mShape->mMaterial.getBoolItem(util::BuiltinShaderKeyIds[util::ROW_DOUBLESIDED], 0);
}
bool ShapeImpl::trim_horizontal() const {
  return mShape->mTrimHorizontal;
}
bool ShapeImpl::trim_vertical() const {
  return mShape->mTrimVertical;
}

double ShapeImpl::comp_index() const {
  return mShape->mCompIndex;
}
double ShapeImpl::comp_total() const {
  return mShape->mCompTotal;
}
double ShapeImpl::split_index() const {
  return mShape->mSplitIndex;
}
double ShapeImpl::split_total() const {
  return mShape->mSplitTotal;
}
double ShapeImpl::seedian() const {
  // The cast makes the seed signed before it becomes a double, so the bits 0xFFFFFFFF read as -1.
  return static_cast<int32_t>(mShape->mRandom.mSeed);
}

// Each use defines three getters for the x, y and z of one vector of the record, in the order the
// suffixes are given. Swapping two suffixes would still compile but return the wrong axis.
#define VRD_SHAPEIMPL_VECTOR_GETTERS(prefix, field, n0, n1, n2)                                                        \
  double ShapeImpl::prefix##_##n0() const {                                                                            \
    return mShape->field.x;                                                                                            \
  }                                                                                                                    \
  double ShapeImpl::prefix##_##n1() const {                                                                            \
    return mShape->field.y;                                                                                            \
  }                                                                                                                    \
  double ShapeImpl::prefix##_##n2() const {                                                                            \
    return mShape->field.z;                                                                                            \
  }
VRD_SHAPEIMPL_VECTOR_GETTERS(pivot, mPivotOrientation, ox, oy, oz)
VRD_SHAPEIMPL_VECTOR_GETTERS(pivot, mPivotPosition, px, py, pz)
VRD_SHAPEIMPL_VECTOR_GETTERS(scope, mScopeRotation, rx, ry, rz)
VRD_SHAPEIMPL_VECTOR_GETTERS(scope, mScopeSize, sx, sy, sz)
VRD_SHAPEIMPL_VECTOR_GETTERS(scope, mScopePosition, tx, ty, tz)
#undef VRD_SHAPEIMPL_VECTOR_GETTERS

#define VRD_SHAPEIMPL_ORIGIN_GETTERS(field, n0, n1, n2)                                                                \
  double ShapeImpl::initialShape_origin_##n0() const {                                                                 \
    return mContext->field[0];                                                                                         \
  }                                                                                                                    \
  double ShapeImpl::initialShape_origin_##n1() const {                                                                 \
    return mContext->field[1];                                                                                         \
  }                                                                                                                    \
  double ShapeImpl::initialShape_origin_##n2() const {                                                                 \
    return mContext->field[2];                                                                                         \
  }
VRD_SHAPEIMPL_ORIGIN_GETTERS(mOriginOrientation, ox, oy, oz)
VRD_SHAPEIMPL_ORIGIN_GETTERS(mOriginPosition, px, py, pz)
#undef VRD_SHAPEIMPL_ORIGIN_GETTERS

#define VRD_SHAPEIMPL_MATERIAL_ITEM(X, id, row, element)                                                               \
  double ShapeImpl::material_##id() const {                                                                            \
    return mShape->mMaterial.getFloatItem(util::BuiltinShaderKeyIds[util::ROW_##row], element);                        \
  }
#define VRD_SHAPEIMPL_MATERIAL_VALUE(X, id, row) VRD_SHAPEIMPL_MATERIAL_ITEM(X, id, row, 0)
VRDX_BUILTIN_MATERIAL_FLOAT_ATTRIBUTES(VRD_SHAPEIMPL_MATERIAL_ITEM, VRD_SHAPEIMPL_MATERIAL_VALUE, _)
#undef VRD_SHAPEIMPL_MATERIAL_VALUE
#undef VRD_SHAPEIMPL_MATERIAL_ITEM

const std::wstring& ShapeImpl::comp_sel() const {
  // Held by the view because the returned reference has to outlive this call; every call adds
  // another holder.
  return holdString(getComponentName(mShape->mCompSel));
}
const std::wstring& ShapeImpl::initialShape_name() const {
  return mContext->mName;
}
const std::wstring& ShapeImpl::initialShape_startRule() const {
  return mContext->mStartRule;
}

// The row token is pasted into the name of a ROW_ constant, so a row in the attribute list without
// such a constant fails to compile.
#define VRD_SHAPEIMPL_MATERIAL_URI(T, id, row, item)                                                                   \
  const std::wstring& ShapeImpl::material_##id() const {                                                               \
    return mShape->mMaterial.getStringItem(util::BuiltinShaderKeyIds[util::ROW_##row], item);                          \
  }
// Chooses a helper by pasting the row's name, because not every row is read the same way: NAME and
// OPACITYMAP_MODE take item 0 of their key, SHADER has a body of its own. A further row in the
// list needs a helper with the matching name.
#define VRD_SHAPEIMPL_MATERIAL_STRING(V, id, row) VRD_SHAPEIMPL_MATERIAL_STRING_##row(id)
#define VRD_SHAPEIMPL_MATERIAL_STRING_NAME(id) VRD_SHAPEIMPL_MATERIAL_URI(_, id, NAME, 0)
#define VRD_SHAPEIMPL_MATERIAL_STRING_OPACITYMAP_MODE(id) VRD_SHAPEIMPL_MATERIAL_URI(_, id, OPACITYMAP_MODE, 0)
// "shader" has no key: it is the name of the own values' shader.
#define VRD_SHAPEIMPL_MATERIAL_STRING_SHADER(id)                                                                       \
  const std::wstring& ShapeImpl::material_##id() const {                                                               \
    return mShape->mMaterial.getValues().mShader.getName();                                                            \
  }
// Expands to nothing, so a derived attribute has to be written out by hand, as material_color_rgb
// is below.
#define VRD_SHAPEIMPL_MATERIAL_DERIVED(D, id)
VRDX_BUILTIN_MATERIAL_STRING_ATTRIBUTES(VRD_SHAPEIMPL_MATERIAL_URI, VRD_SHAPEIMPL_MATERIAL_STRING,
                                        VRD_SHAPEIMPL_MATERIAL_DERIVED, _, _, _)
#undef VRD_SHAPEIMPL_MATERIAL_DERIVED
#undef VRD_SHAPEIMPL_MATERIAL_STRING_SHADER
#undef VRD_SHAPEIMPL_MATERIAL_STRING_OPACITYMAP_MODE
#undef VRD_SHAPEIMPL_MATERIAL_STRING_NAME
#undef VRD_SHAPEIMPL_MATERIAL_STRING
#undef VRD_SHAPEIMPL_MATERIAL_URI

const std::wstring& ShapeImpl::material_color_rgb() const {
  // Built from the three colour getters on each call, so it follows the material's values. Copying
  // char by char into the wide string is correct for plain ASCII, which is all a hexadecimal
  // colour needs.
  const std::string text = util::formatColorHex(material_color_r(), material_color_g(), material_color_b());
  return holdString(std::wstring(text.begin(), text.end()));
}

} // namespace vrdx
