//===- core/derivation/ShapeTreeExporter.cpp - A shape tree into host data ===//
#include "core/derivation/ShapeTreeExporter.h"

#include "core/derivation/DerivationContext.h"
#include "core/derivation/RuleNames.h"
#include "core/derivation/SRData.h"
#include "core/derivation/ShapeTree.h"
#include "core/rules/ComponentName.h"
#include "core/shapes/Shape.h"

#include "util/BuiltinShaderKeyTable.h"
#include "util/FormatColorHex.h"
#include "util/Material.h"
#include "vrdx/BuiltinAttributeKeys.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>

namespace {

// The fixed groups' sizes in pairs; group 4 is the rule attributes.
constexpr int32_t kSymbolPairs = 2;
// These counts size mData.values before anything is written, and putPair never grows it. Each one
// must equal the number of pairs its block writer puts; here that is six floats and two strings.
constexpr int32_t kInitialShapePairs = 8;
constexpr int32_t kMaterialPairs = 84;
// Two trim flags, two component numbers, five vectors of three floats, the seed, two split numbers
// and the component name: 2 + 2 + 15 + 3 + 1 = 23, as writeShapeAttributeBlock puts them.
constexpr int32_t kShapePairs = 23;
// Four pairs without a value and three strings, both in writeUsageBlock and in sharedUsageBlock.
constexpr int32_t kUsagePairs = 7;
// 2 + 8 + 84 + 23 + 7 = 124 table entries come with any tree; the rule attributes are counted on
// top.
constexpr int32_t kFixedAttributes = kSymbolPairs + kInitialShapePairs + kMaterialPairs + kShapePairs + kUsagePairs;

// Type codes of the attribute table.
constexpr int32_t kCodeString = 0;
constexpr int32_t kCodeFloat = 1;
constexpr int32_t kCodeBool = 2;
constexpr int32_t kCodeNone = -1;

// The group number also locates the block in a shape's record: the value offset of group g is word
// 3 + g, so group 0 is found in word 3 and group 5 in word 8. Renumbering a group means reordering
// writeRecord as well.
constexpr int32_t kGroupSymbol = 0;
constexpr int32_t kGroupInitialShape = 1;
constexpr int32_t kGroupMaterial = 2;
constexpr int32_t kGroupShape = 3;
constexpr int32_t kGroupRule = 4;
constexpr int32_t kGroupUsage = 5;

/// A key identifier as its key: "_" written ".".
std::wstring keyName(const char* identifier) {
  std::wstring name;
  for (const char* c = identifier; *c != '\0'; ++c)
    name.push_back(*c == '_' ? L'.' : static_cast<wchar_t>(*c));
  return name;
}

/// The registry's value types (1 bool ... 6 string array) as table codes.
int32_t tableCodeOfType(int32_t type) {
  switch (type) {
  case ATTRIBUTE_BOOL: return kCodeBool;
  case ATTRIBUTE_FLOAT: return kCodeFloat;
  case ATTRIBUTE_STRING: return kCodeString;
  case ATTRIBUTE_BOOL_ARRAY: return 5;
  case ATTRIBUTE_FLOAT_ARRAY: return 4;
  case ATTRIBUTE_STRING_ARRAY: return 3;
  default: throw std::runtime_error("extracting shapetree attributes: unexpected type!");
  }
}

/// UTF-16 code units of one code point the pool stores; lone surrogates and
/// values beyond U+10FFFF are dropped as util::toUTF16CodeUnits drops them.
size_t unitsOf(wchar_t c) {
  const auto code = static_cast<uint32_t>(c);
  if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
    return 0;
  return code >= 0x10000 ? 2 : 1;
}

// Appends the text as UTF-16. U+1F600 becomes two units: 0x1F600 - 0x10000 = 0xF600, whose upper
// bits give 0xD83D and whose lower ten bits give 0xDE00. The surrogate arithmetic is repeated in
// spells, and the two must agree or cached strings would no longer be recognised.
void appendUnits(std::vector<char16_t>& chars, const std::wstring& text) {
  for (const wchar_t c : text) {
    const auto code = static_cast<uint32_t>(c);
    switch (unitsOf(c)) {
    case 1: chars.push_back(static_cast<char16_t>(code)); break;
    case 2:
      chars.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
      chars.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
      break;
    default: break;
    }
  }
}

// Counts what appendUnits would append, dropped characters included as 0, so it can be compared
// with pooled lengths. It may differ from text.size().
size_t unitLength(const std::wstring& text) {
  size_t length = 0;
  for (const wchar_t c : text)
    length += unitsOf(c);
  return length;
}

/// Whether the \p count units at \p units spell \p text.
bool spells(const char16_t* units, size_t count, const std::wstring& text) {
  size_t at = 0;
  for (const wchar_t c : text) {
    const auto code = static_cast<uint32_t>(c);
    const size_t n = unitsOf(c);
    // Checked before units is read, so a two-unit character never reads past count.
    if (at + n > count)
      return false;
    if (n == 1 && units[at] != static_cast<char16_t>(code))
      return false;
    if (n == 2 && (units[at] != static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)) ||
                   units[at + 1] != static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF))))
      return false;
    at += n;
  }
  return at == count;
}

void appendNumber(std::wstring& text, uint64_t value) {
  text += std::to_wstring(value);
}

// Joins the path's numbers with dots: {0, 2, 1} becomes "0.2.1", and an empty path adds nothing.
void appendPath(std::wstring& text, const std::vector<uint32_t>& path) {
  for (size_t i = 0; i < path.size(); ++i) {
    if (i > 0)
      text += L'.';
    appendNumber(text, path[i]);
  }
}

/// One rule attribute's value for one shape, as the store holds it.
struct CollectedValue {
  // These defaults are what gets exported when the store sets no value or the shape has no index
  // set: false, 0.0, an empty string or an array of count 0.
  bool boolValue = false;
  double floatValue = 0.0;
  GC::StringPtr string;
  GC::BoolArrayPtr bools;
  GC::FloatArrayPtr floats;
  GC::StringArrayPtr strings;
};

const util::Version kNoCompilerVersion{0, 0};

} // namespace

// Packs the rule into one number that keys the text caches: owner index in the upper 32 bits, then
// the load id shifted by 16, then the rule index. Owner index 3, load id 2 and rule index 5 give
// (3 << 32) | 131077. A shape with no rule assigned gets -1, one with an assigned null rule gets
// 0.
int64_t ShapeTreeExporter::ruleCode(const Shape& shape) {
  if (!shape.mRuleAssigned)
    return -1;
  if (shape.mRule == nullptr)
    return 0;
  const int32_t file = shape.mRule->mOwner != nullptr ? shape.mRule->mOwner->mLoadId : 0;
  const uint32_t rule = (static_cast<uint32_t>(file) << 16) | static_cast<uint32_t>(shape.mRule->mIndex);
  const uint64_t low = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(rule)));
  // Unsigned: the owner index may be -1, and shifting a negative value is
  // undefined.
  const uint64_t owner = static_cast<uint64_t>(static_cast<uint32_t>(shape.mRuleOwnerIndex)) << 32;
  return static_cast<int64_t>(owner | low);
}

ShapeTreeExporter::ShapeTreeExporter(vrdx::ShapeTreeBlindData& data) : mData(data) {
  // A structure the export will refuse stays untouched.
  if (mData.referencePoint != nullptr) {
    // internFloat answers the offsets 0 and 1 for these two values without a lookup, so they must
    // be the first entries of the pool, in this order.
    mData.floats.push_back(0.0);
    mData.floats.push_back(1.0);
  }
}

ShapeTreeExporter::~ShapeTreeExporter() = default;

// Each distinct non-empty text is stored once and later requests share its offset. Offset and
// length count UTF-16 units, not characters of the wide string. Empty text takes no room in the
// pool.
ShapeTreeExporter::PooledString ShapeTreeExporter::internString(const std::wstring& text) {
  if (text.empty())
    return {};
  const auto found = mTexts.find(text);
  if (found != mTexts.end())
    return found->second;
  PooledString pooled;
  pooled.offset = static_cast<int32_t>(mData.chars.size());
  appendUnits(mData.chars, text);
  pooled.length = static_cast<int32_t>(mData.chars.size()) - pooled.offset;
  mTexts.emplace(text, pooled);
  return pooled;
}

// Tries the place where the caller's previous string was found before asking the text map, which
// pays off when neighbouring shapes repeat a value. The cached offset is only a hint: the units
// there are compared with the text, so a stale offset costs time but never gives a wrong string.
ShapeTreeExporter::PooledString ShapeTreeExporter::internStringCached(const std::wstring& text, int32_t& cachedOffset) {
  if (text.empty())
    return {};
  const size_t length = unitLength(text);
  const size_t size = mData.chars.size();
  // Offset 0 doubles as "nothing cached yet". A text pooled at offset 0, or one that ends exactly
  // at the end of the pool, fails this test and is found through internString instead.
  if (cachedOffset > 0 && static_cast<size_t>(cachedOffset) + length < size &&
      spells(mData.chars.data() + cachedOffset, length, text))
    return {static_cast<int32_t>(length), cachedOffset};
  const PooledString pooled = internString(text);
  cachedOffset = pooled.offset;
  return pooled;
}

// Pools single floats by value. Negative zero compares equal to 0.0 and so shares offset 0, losing
// its sign.
int32_t ShapeTreeExporter::internFloat(double value) {
  if (value == 0.0)
    return 0;
  if (value == 1.0)
    return 1;
  // A NaN equals nothing, not even an earlier NaN.
  if (std::isnan(value))
    return appendFloats(&value, 1);
  // The key is the bit pattern, so two values share an entry only when they are identical to the
  // last bit.
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof(bits));
  // The size is taken before the push below, so it is the index the new value will get.
  const auto [it, inserted] = mFloats.try_emplace(bits, static_cast<int32_t>(mData.floats.size()));
  if (inserted)
    mData.floats.push_back(value);
  return it->second;
}

// Stores a run that must stay contiguous and answers its first index. The run is not entered in
// mFloats, so single values never share its entries. With count 0 nothing is stored and the
// current pool size is the answer.
int32_t ShapeTreeExporter::appendFloats(const double* values, size_t count) {
  const auto first = static_cast<int32_t>(mData.floats.size());
  mData.floats.insert(mData.floats.end(), values, values + count);
  return first;
}

// Writes two words at the cursor and moves it on. The array is not grown here, so the sizing in
// exportToBlindData must have reserved the room.
void ShapeTreeExporter::putPair(int32_t count, int32_t value) {
  // The first word of a bool or float pair keeps the 1 the sizing wrote.
  mData.values[mValueCursor] = count;
  mData.values[mValueCursor + 1] = value;
  mValueCursor += 2;
}

// Sizes the output and writes the attribute table; the records and values are filled by
// exportShapeRecords, which needs these sizes and mRuleAttributes. Blocks shared between shapes
// are counted here with the same keys the writers use later, so the two places must change
// together.
void ShapeTreeExporter::exportToBlindData(const ShapeTree& tree) {
  if (mData.referencePoint == nullptr)
    throw std::invalid_argument("ShapeTreeBlindData: referencePoint is null");

  size_t shapes = 0;
  // Materials are told apart by the addresses of their own and default values, not by content.
  // writeMaterialBlock uses the same pair; a different key there would write more or fewer blocks
  // than were counted.
  std::map<std::pair<const util::detail::MaterialContainer*, const util::detail::MaterialContainer*>, int32_t>
      materials;
  // A null index set is a key too: all shapes without a set share one block.
  std::unordered_map<const AttributeStore::AttrIndexSet*, int32_t> sets;
  std::vector<const Shape*> pending{tree.getRoot()};
  while (!pending.empty()) {
    // The visiting order does not matter here, since only totals are taken. The explicit stack
    // keeps deep trees from exhausting the call stack.
    const Shape* shape = pending.back();
    pending.pop_back();
    ++shapes;
    // try_emplace: a known key allocates no node.
    materials.try_emplace(std::make_pair(&shape->mMaterial.getValues(), &shape->mMaterial.getDefaults()), 0);
    sets.try_emplace(shape->mAttrIndexSet.get(), 0);
    pending.insert(pending.end(), shape->mChildren.begin(), shape->mChildren.end());
  }

  mData.recordOffsets.resize(shapes);
  // Must come before the sizing of the values, because it fills mRuleAttributes, whose size enters
  // the pair count.
  writeAttributeTable(tree);
  // Each record has nine fixed words plus one per child, and every shape but the root is a child
  // once: 9n + (n - 1) = 10n - 1. Three shapes need 29 words.
  mData.records.resize(10 * shapes - 1);
  // As soon as one shape has split/repeat data each shape gets its own usage block; otherwise all
  // shapes point at a single one.
  mUsagePerShape = !tree.getSRDataGroup().mIds.empty();
  const size_t usageBlocks = mUsagePerShape ? shapes : 1;
  // Three shapes with one material, two index sets, four rule attributes and no split/repeat data
  // need 25 * 3 + 8 + 84 + 4 * 2 + 7 = 182 pairs, hence 364 words.
  const size_t pairs = (kSymbolPairs + kShapePairs) * shapes + kInitialShapePairs + kMaterialPairs * materials.size() +
                       mRuleAttributes.size() * sets.size() + kUsagePairs * usageBlocks;
  mData.values.resize(2 * pairs, 1);
}

// Describes where each attribute's pair lies within its group's block. Within a group the entries
// must be made in the order in which the block writer puts its pairs, since position is the only
// link between the two.
void ShapeTreeExporter::writeAttributeTable(const ShapeTree& tree) {
  const DerivationContext& context = *tree.getDerivationContext();
  const AttributeStore& store = context.mAttributeStore;
  std::vector<std::wstring> names;
  store.collectAttributeNames(names);
  mRuleAttributes.clear();
  // Without a rule class there are no rule attributes: group 4 stays empty and its blocks have
  // length 0.
  if (context.mRuleClass) {
    const auto& declared = context.mRuleClass->mAttributeTypes;
    for (std::wstring& name : names) {
      // The store may know names the rule class does not declare; those are not exported.
      if (declared.find(name) != declared.end()) {
        RuleAttribute attribute;
        attribute.name = std::move(name);
        mRuleAttributes.push_back(std::move(attribute));
      }
    }
  }
  {
    // Ids and types are looked up once here under the store's lock, so the per-shape reads can go
    // straight by id and type.
    std::unique_lock<ReaderWriterLock> lock(store.getLock());
    for (RuleAttribute& attribute : mRuleAttributes) {
      attribute.id = store.findAttributeId(attribute.name);
      attribute.type = store.findAttributeType(attribute.name);
      attribute.cachedOffsets.assign(1, 0);
    }
  }

  const auto count = static_cast<int32_t>(kFixedAttributes + mRuleAttributes.size());
  std::vector<int32_t>& table = mData.attributeTable;
  // One leading count, then five words per attribute. With two rule attributes that is 126 entries
  // and 631 words.
  table.assign(5 * static_cast<size_t>(count) + 1, -1);
  table[0] = count;
  size_t at = 1;
  int32_t group = 0;
  int32_t position = 0;
  // Writes name length, name offset, type code, group and the word offset inside the block. A pair
  // takes two words, so the third attribute of a group gets offset 4.
  auto entry = [&](const std::wstring& name, int32_t code) {
    const PooledString pooled = internString(name);
    table[at++] = pooled.length;
    table[at++] = pooled.offset;
    table[at++] = code;
    table[at++] = group;
    table[at++] = 2 * position++;
  };
  auto startGroup = [&](int32_t g) {
    group = g;
    position = 0;
  };

  startGroup(kGroupSymbol);
  entry(L"_internal_mShapeSymbol", kCodeString);
  entry(L"_internal_mBBox", kCodeFloat);

  startGroup(kGroupInitialShape);
#define VRD_EXPORT_ENTRY(id, code) entry(keyName(#id), code);
#define VRD_EXPORT_FLOAT(id) VRD_EXPORT_ENTRY(id, kCodeFloat)
#define VRD_EXPORT_STRING(id) VRD_EXPORT_ENTRY(id, kCodeString)
#define VRD_EXPORT_BOOL(id) VRD_EXPORT_ENTRY(id, kCodeBool)
#define VRD_EXPORT_MATERIAL_FLOAT(id) VRD_EXPORT_ENTRY(material_##id, kCodeFloat)
#define VRD_EXPORT_MATERIAL_STRING(id) VRD_EXPORT_ENTRY(material_##id, kCodeString)
#define VRD_EXPORT_MATERIAL_BOOL(id) VRD_EXPORT_ENTRY(material_##id, kCodeBool)
  VRDX_BUILTIN_INITIAL_SHAPE_FLOAT_KEYS(VRD_EXPORT_FLOAT)
  VRDX_BUILTIN_INITIAL_SHAPE_STRING_KEYS(VRD_EXPORT_STRING)

  startGroup(kGroupMaterial);
  VRDX_BUILTIN_MATERIAL_BOOL_KEYS(VRD_EXPORT_MATERIAL_BOOL)
  VRDX_BUILTIN_MATERIAL_FLOAT_KEYS(VRD_EXPORT_MATERIAL_FLOAT)
  VRDX_BUILTIN_MATERIAL_STRING_KEYS(VRD_EXPORT_MATERIAL_STRING, VRD_EXPORT_MATERIAL_STRING, VRD_EXPORT_MATERIAL_STRING)

  startGroup(kGroupShape);
  VRDX_BUILTIN_SHAPE_BOOL_KEYS(VRD_EXPORT_BOOL)
  VRDX_BUILTIN_SHAPE_FLOAT_KEYS_FIRST(VRD_EXPORT_FLOAT)
  VRDX_BUILTIN_SHAPE_FLOAT_KEYS_LAST(VRD_EXPORT_FLOAT)
  VRDX_BUILTIN_SHAPE_STRING_KEYS(VRD_EXPORT_STRING)
#undef VRD_EXPORT_MATERIAL_BOOL
#undef VRD_EXPORT_MATERIAL_STRING
#undef VRD_EXPORT_MATERIAL_FLOAT
#undef VRD_EXPORT_BOOL
#undef VRD_EXPORT_STRING
#undef VRD_EXPORT_FLOAT
#undef VRD_EXPORT_ENTRY

  startGroup(kGroupRule);
  // mRuleAttributes must keep this order afterwards, as writeRuleAttributeBlock walks the same
  // vector. A type outside the six known ones throws here, before any record is written.
  for (const RuleAttribute& attribute : mRuleAttributes)
    entry(attribute.name, tableCodeOfType(attribute.type));

  startGroup(kGroupUsage);
  // These four have no value type; the usage blocks fill their pairs with (1, -1).
  for (const wchar_t* name : {L".ID", L".parentID", L".shapeSymbol0", L".shapeSymbol1"})
    entry(name, kCodeNone);
  for (const wchar_t* name : {L".attributesUsageTree", L".perChildAttributeUsagePath", L".attributesCoverage"})
    entry(name, kCodeString);
}

// Walks the tree depth first without recursion. Export indices are given on the way down, records
// are written on the way up, when the subtree's leaf and usage counts are complete. For a root
// with children A and B, where A has a child C, the indices are root 0, A 1, C 2, B 3, while the
// records are written in the order C, A, B, root.
void ShapeTreeExporter::exportShapeRecords(const ShapeTree& tree) {
  const auto& srData = tree.getSRDataGroup();
  // One frame per depth level, each child list sized to its own shape: a
  // frame sized for the tree's widest level on every level would take
  // levels × width words for a tall tree with one wide level.
  auto activate = [this](size_t level, const Shape* shape, int32_t parentIndex) {
    // Frames are kept per level and reused by later shapes of that level, so everything a frame
    // holds must be reset below.
    if (level == mFrames.size())
      mFrames.emplace_back();
    Frame& frame = mFrames[level];
    frame.shape = shape;
    frame.exportIndex = mNextExportIndex++;
    frame.parentIndex = parentIndex;
    frame.childCursor = 0;
    frame.leafCount = 0;
    frame.childIndices.resize(shape->mChildren.size());
    // Counts are set to zero rather than erased, which keeps the map nodes for the next shape.
    // Names of earlier shapes therefore remain with count 0, and writeUsageBlock has to skip them.
    for (auto& entry : frame.readCounts)
      entry.second = 0;
    for (auto& entry : frame.writtenCounts)
      entry.second = 0;
  };

  activate(0, tree.getRoot(), -1);
  size_t level = 0;
  for (;;) {
    Frame& frame = mFrames[level];
    if (frame.childCursor < frame.shape->mChildren.size()) {
      const Shape* child = frame.shape->mChildren[frame.childCursor];
      // activate gives the child exactly this index, so it has to be noted before that call
      // advances the counter.
      frame.childIndices[frame.childCursor++] = mNextExportIndex;
      // Copied out first because activate may append to mFrames.
      const int32_t parentIndex = frame.exportIndex;
      activate(++level, child, parentIndex);
      continue;
    }
    const auto found = srData.mValues.find(frame.shape);
    const SRData* data = found != srData.mValues.end() ? found->second.get() : nullptr;
    // Counts every mention, so a name read in two entries of the same shape counts twice.
    if (data != nullptr) {
      for (const SRData::Entry& entry : data->mEntries) {
        for (const auto& name : entry.mReadNames)
          ++frame.readCounts[*name];
        for (const auto& name : entry.mWrittenNames)
          ++frame.writtenCounts[*name];
      }
    }
    if (frame.shape->mChildren.empty())
      frame.leafCount = 1;
    writeRecord(tree, frame, data);
    if (level == 0)
      break;
    // The finished child is added to its parent, which makes each frame's counts cover the whole
    // subtree by the time its own record is written.
    Frame& parent = mFrames[level - 1];
    parent.leafCount += frame.leafCount;
    for (const auto& [name, count] : frame.readCounts)
      parent.readCounts[name] += count;
    for (const auto& [name, count] : frame.writtenCounts)
      parent.writtenCounts[name] += count;
    --level;
  }
}

// Record layout: parent's export index (-1 for the root), shape id, child count, the value offsets
// of groups 0 to 5, then the children's export indices. The offsets of blocks written for this
// shape alone are taken from the cursor before the block is written.
void ShapeTreeExporter::writeRecord(const ShapeTree& tree, const Frame& frame, const SRData* data) {
  const Shape& shape = *frame.shape;
  std::vector<int32_t>& records = mData.records;
  // Records lie in the order they were finished, not in index order, so this table is needed to
  // find a shape by its export index.
  mData.recordOffsets[static_cast<size_t>(frame.exportIndex)] = static_cast<int32_t>(mRecordCursor);
  records[mRecordCursor++] = frame.parentIndex;
  records[mRecordCursor++] = shape.mId;
  records[mRecordCursor++] = static_cast<int32_t>(shape.mChildren.size());
  records[mRecordCursor++] = static_cast<int32_t>(mValueCursor);
  writeSymbolAndBox(tree, shape);
  // Written once, while the first record is made; later records repeat the same offset.
  if (mInitialShapeBlock < 0)
    writeInitialShapeBlock(tree);
  records[mRecordCursor++] = mInitialShapeBlock;
  records[mRecordCursor++] = writeMaterialBlock(shape.mMaterial);
  records[mRecordCursor++] = static_cast<int32_t>(mValueCursor);
  writeShapeAttributeBlock(shape);
  records[mRecordCursor++] = writeRuleAttributeBlock(tree, shape);
  if (mUsagePerShape) {
    records[mRecordCursor++] = static_cast<int32_t>(mValueCursor);
    writeUsageBlock(frame, data);
  } else {
    records[mRecordCursor++] = sharedUsageBlock();
  }
  for (const int32_t child : frame.childIndices)
    records[mRecordCursor++] = child;
}

// Building the symbol text is costly, so it is cached twice: name and parameter types per rule
// code, and the finished string per rule code and arguments.
void ShapeTreeExporter::writeSymbolAndBox(const ShapeTree& tree, const Shape& shape) {
  const int64_t code = ruleCode(shape);
  auto texts = mRuleTexts.find(code);
  if (texts == mRuleTexts.end())
    texts = mRuleTexts.emplace(code, RuleTexts{formatRuleNameStyled(shape), formatRuleParameters(shape)}).first;
  static const std::vector<int32_t> kNoTypes;
  const SRB::Method* rule = shape.mRule;
  std::wstring arguments =
      rule != nullptr ? shape.mStoredArguments.formatArguments(rule->mArrayElementKinds, rule->mIsStatic ? 0 : 1)
                      : shape.mStoredArguments.formatArguments(kNoTypes, 0);
  auto symbol = mSymbols.find({code, arguments});
  if (symbol == mSymbols.end()) {
    // The arguments must be joined into the text before the next statement moves them into the
    // cache key.
    const PooledString pooled = internString(texts->second.styledName + arguments + texts->second.parameterTypes);
    symbol = mSymbols.emplace(std::make_pair(code, std::move(arguments)), pooled).first;
  }
  putString(symbol->second);

  double box[6];
  tree.computeExportBoundingBox(shape, mData.referencePoint, box);
  // The six box values are stored as one run for each shape and are never shared, even when two
  // boxes are equal.
  putPair(6, appendFloats(box, 6));
}

void ShapeTreeExporter::writeInitialShapeBlock(const ShapeTree& tree) {
  const DerivationContext& context = *tree.getDerivationContext();
  mInitialShapeBlock = static_cast<int32_t>(mValueCursor);
  for (const double value : context.mOriginOrientation)
    putFloat(value);
  for (const double value : context.mOriginPosition)
    putFloat(value);
  putString(internString(context.mName));
  putString(internString(context.mStartRule));
}

// Answers the offset of the material's block and writes it only on first sight. The pairs follow
// the key order of group 2: bools, floats, strings.
int32_t ShapeTreeExporter::writeMaterialBlock(const util::Material& material) {
  const auto [block, inserted] = mMaterialBlocks.try_emplace(
      std::make_pair(&material.getValues(), &material.getDefaults()), static_cast<int32_t>(mValueCursor));
  if (!inserted)
    return block->second;

  putBool(material.getBoolItem(util::BuiltinShaderKeyIds[util::ROW_DOUBLESIDED], 0));
#define VRD_EXPORT_ITEM(X, id, row, element)                                                                           \
  putFloat(material.getFloatItem(util::BuiltinShaderKeyIds[util::ROW_##row], element));
#define VRD_EXPORT_VALUE(X, id, row) VRD_EXPORT_ITEM(X, id, row, 0)
  VRDX_BUILTIN_MATERIAL_FLOAT_ATTRIBUTES(VRD_EXPORT_ITEM, VRD_EXPORT_VALUE, _)
#undef VRD_EXPORT_VALUE
#undef VRD_EXPORT_ITEM

  const auto colorOf = [&material](uint64_t element) {
    return material.getFloatItem(util::BuiltinShaderKeyIds[util::ROW_DIFFUSECOLOR], element);
  };
#define VRD_EXPORT_TEXTURE(T, id, row, item)                                                                           \
  putString(internString(material.getStringItem(util::BuiltinShaderKeyIds[util::ROW_##row], item)));
// Pastes the row name into a macro name, because strings of this kind do not all come from the
// same place: the shader name is read from the material's own values instead of by key.
#define VRD_EXPORT_STRING(V, id, row) VRD_EXPORT_STRING_##row
#define VRD_EXPORT_STRING_NAME VRD_EXPORT_TEXTURE(_, name, NAME, 0)
#define VRD_EXPORT_STRING_OPACITYMAP_MODE VRD_EXPORT_TEXTURE(_, opacitymap_mode, OPACITYMAP_MODE, 0)
  // "shader" has no key: it is the name of the own values' shader.
#define VRD_EXPORT_STRING_SHADER putString(internString(material.getValues().mShader.getName()));
// A derived string is not stored in the material; it is the diffuse colour's three components
// formatted as hex text.
#define VRD_EXPORT_DERIVED(D, id)                                                                                      \
  {                                                                                                                    \
    const std::string hex = util::formatColorHex(colorOf(0), colorOf(1), colorOf(2));                                  \
    putString(internString(std::wstring(hex.begin(), hex.end())));                                                     \
  }
  VRDX_BUILTIN_MATERIAL_STRING_ATTRIBUTES(VRD_EXPORT_TEXTURE, VRD_EXPORT_STRING, VRD_EXPORT_DERIVED, _, _, _)
#undef VRD_EXPORT_DERIVED
#undef VRD_EXPORT_STRING_SHADER
#undef VRD_EXPORT_STRING_OPACITYMAP_MODE
#undef VRD_EXPORT_STRING_NAME
#undef VRD_EXPORT_STRING
#undef VRD_EXPORT_TEXTURE
  return block->second;
}

void ShapeTreeExporter::writeShapeAttributeBlock(const Shape& shape) {
  putBool(shape.mTrimHorizontal);
  putBool(shape.mTrimVertical);
  putFloat(shape.mCompIndex);
  putFloat(shape.mCompTotal);
  for (const auto* vector : {&shape.mPivotOrientation, &shape.mPivotPosition, &shape.mScopeRotation, &shape.mScopeSize,
                             &shape.mScopePosition}) {
    putFloat(vector->x);
    putFloat(vector->y);
    putFloat(vector->z);
  }
  // The cast makes the seed a signed 32-bit number first, so a seed of 0xFFFFFFFF is exported as
  // -1.
  putFloat(static_cast<int32_t>(shape.mRandom.mSeed));
  putFloat(shape.mSplitIndex);
  putFloat(shape.mSplitTotal);
  // Component names are formatted and pooled once per selector.
  auto name = mComponentNames.find(shape.mCompSel);
  if (name == mComponentNames.end())
    name = mComponentNames.emplace(shape.mCompSel, internString(getComponentName(shape.mCompSel))).first;
  putString(name->second);
}

// Shapes that share an index set share one block. Values are first collected under the store's
// lock and written out afterwards, so pooling strings and growing arrays does not hold the lock.
int32_t ShapeTreeExporter::writeRuleAttributeBlock(const ShapeTree& tree, const Shape& shape) {
  const auto [block, inserted] =
      mRuleAttributeBlocks.try_emplace(shape.mAttrIndexSet.get(), static_cast<int32_t>(mValueCursor));
  if (!inserted)
    return block->second;

  const DerivationContext& context = *tree.getDerivationContext();
  const AttributeStore& store = context.mAttributeStore;
  const util::Version& version = context.mRuleClass ? context.mRuleClass->mCompilerVersion : kNoCompilerVersion;
  std::vector<CollectedValue> values(mRuleAttributes.size());
  if (const AttributeStore::AttrIndexSet* set = shape.mAttrIndexSet.get()) {
    std::unique_lock<ReaderWriterLock> lock(store.getLock());
    for (size_t i = 0; i < mRuleAttributes.size(); ++i) {
      const RuleAttribute& attribute = mRuleAttributes[i];
      CollectedValue& value = values[i];
      switch (attribute.type) {
      case ATTRIBUTE_BOOL: store.findBool(*set, attribute.id, attribute.name, version, value.boolValue); break;
      case ATTRIBUTE_FLOAT: store.findFloat(*set, attribute.id, attribute.name, version, value.floatValue); break;
      case ATTRIBUTE_STRING: store.findString(*set, attribute.id, attribute.name, version, value.string); break;
      case ATTRIBUTE_BOOL_ARRAY: store.findBoolArray(*set, attribute.id, attribute.name, version, value.bools); break;
      case ATTRIBUTE_FLOAT_ARRAY:
        store.findFloatArray(*set, attribute.id, attribute.name, version, value.floats);
        break;
      case ATTRIBUTE_STRING_ARRAY:
        store.findStringArray(*set, attribute.id, attribute.name, version, value.strings);
        break;
      default: break;
      }
    }
  }

  static const std::wstring kEmpty;
  for (size_t i = 0; i < mRuleAttributes.size(); ++i) {
    RuleAttribute& attribute = mRuleAttributes[i];
    const CollectedValue& value = values[i];
    switch (attribute.type) {
    case ATTRIBUTE_BOOL: putBool(value.boolValue); break;
    case ATTRIBUTE_FLOAT: putFloat(value.floatValue); break;
    case ATTRIBUTE_STRING:
      putString(internStringCached(value.string ? *value.string : kEmpty, attribute.cachedOffsets[0]));
      break;
    case ATTRIBUTE_BOOL_ARRAY: {
      const auto offset = static_cast<int32_t>(mData.bytes.size());
      const size_t count = value.bools ? value.bools->size() : 0;
      // Elements are normalised to 0 or 1, one byte each; the pair holds the element count and the
      // first byte's index.
      for (size_t e = 0; e < count; ++e)
        mData.bytes.push_back((*value.bools)[e] != 0 ? 1 : 0);
      putPair(static_cast<int32_t>(count), offset);
      break;
    }
    case ATTRIBUTE_FLOAT_ARRAY: {
      const size_t count = value.floats ? value.floats->size() : 0;
      putPair(static_cast<int32_t>(count), appendFloats(count > 0 ? value.floats->elements().data() : nullptr, count));
      break;
    }
    case ATTRIBUTE_STRING_ARRAY: {
      const size_t count = value.strings ? value.strings->size() : 0;
      const auto first = static_cast<int32_t>(mData.stringArrayItems.size());
      // Each array position has its own cached offset, since the same position tends to repeat its
      // string from one set to the next.
      if (attribute.cachedOffsets.size() < count)
        attribute.cachedOffsets.resize(count, 0);
      for (size_t e = 0; e < count; ++e) {
        const GC::StringPtr& element = (*value.strings)[e];
        const PooledString pooled = internStringCached(element ? *element : kEmpty, attribute.cachedOffsets[e]);
        mData.stringArrayItems.push_back(static_cast<uint32_t>(pooled.length));
        mData.stringArrayItems.push_back(static_cast<uint32_t>(pooled.offset));
      }
      // The count is in strings but the start is in words, and each string takes two words
      // (length, offset). After an array of three strings the next one starts six words later.
      putPair(static_cast<int32_t>(count), first);
      break;
    }
    default: putPair(-1, -1); break;
    }
  }
  return block->second;
}

// Writes the usage strings of one shape. An entry with path {0, 2} that reads "a" and writes "b"
// becomes "0.2:a;!b;|" in the first string; the second lists the shape paths, each ended by "|".
void ShapeTreeExporter::writeUsageBlock(const Frame& frame, const SRData* data) {
  for (int i = 0; i < 4; ++i)
    putPair(1, -1);
  std::wstring tree;
  std::wstring paths;
  if (data != nullptr) {
    for (const SRData::Entry& entry : data->mEntries) {
      appendPath(tree, entry.mPath);
      tree += L':';
      for (const auto& name : entry.mReadNames)
        tree += *name + L';';
      for (const auto& name : entry.mWrittenNames)
        tree += L'!' + *name + L';';
      tree += L'|';
    }
    for (const std::vector<uint32_t>& path : data->mShapePaths) {
      appendPath(paths, path);
      paths += L'|';
    }
  }
  // Coverage describes the whole subtree: three leaves with "a" read twice and "b" written once
  // give "3|a:2|!b:1|".
  std::wstring coverage;
  appendNumber(coverage, frame.leafCount);
  coverage += L'|';
  for (const auto& [name, count] : frame.readCounts) {
    if (count == 0)
      continue;
    coverage += name + L':';
    appendNumber(coverage, count);
    coverage += L'|';
  }
  for (const auto& [name, count] : frame.writtenCounts) {
    if (count == 0)
      continue;
    coverage += L'!' + name + L':';
    appendNumber(coverage, count);
    coverage += L'|';
  }
  putString(internString(tree));
  putString(internString(paths));
  putString(internString(coverage));
}

// Used when no shape has split/repeat data: the block is written on the first call, with three
// empty strings, and later calls answer the same offset.
int32_t ShapeTreeExporter::sharedUsageBlock() {
  if (mSharedUsageBlock < 0) {
    mSharedUsageBlock = static_cast<int32_t>(mValueCursor);
    for (int i = 0; i < 4; ++i)
      putPair(1, -1);
    for (int i = 0; i < 3; ++i)
      putPair(0, 0);
  }
  return mSharedUsageBlock;
}
