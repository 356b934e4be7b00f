//===- core/derivation/ShapeTreeExporter.h - A shape tree into host data --===//
//
// Writes a finished shape tree into the host's vrdx::ShapeTreeBlindData (its
// header gives the layout): every shape record with its symbol, box,
// material, built-in and rule attributes and usage texts, each string, float
// and repeated block stored once. One exporter serves one host command.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_DERIVATION_SHAPETREEEXPORTER_H
#define VRD_CORE_DERIVATION_SHAPETREEEXPORTER_H

#include "core/attributestore/AttributeStore.h"
#include "vrdx/ShapeTreeBlindData.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class Shape;
class ShapeTree;
struct SRData;

namespace util {
class Material;
namespace detail {
class MaterialContainer;
} // namespace detail
} // namespace util

class ShapeTreeExporter {
public:
  /// A string in the character pool: its length and first position, in
  /// UTF-16 code units.
  struct PooledString {
    int32_t length = 0;
    int32_t offset = 0;
  };

  /// Writes into \p data from now on; appends 0.0 and 1.0 to its floats.
  explicit ShapeTreeExporter(vrdx::ShapeTreeBlindData& data);
  ShapeTreeExporter(const ShapeTreeExporter&) = delete;
  ShapeTreeExporter& operator=(const ShapeTreeExporter&) = delete;
  ~ShapeTreeExporter();

  /// Sizes the output for \p tree and writes the attribute table. Throws
  /// std::invalid_argument "ShapeTreeBlindData: referencePoint is null"
  /// before writing anything when the host set no reference point, and
  /// std::runtime_error "extracting shapetree attributes: unexpected type!"
  /// for a rule attribute registered with a type that is no value type (the
  /// output is then partly written).
  void exportToBlindData(const ShapeTree& tree);
  /// Writes every shape record and value block of \p tree; follows
  /// exportToBlindData on the same tree.
  void exportShapeRecords(const ShapeTree& tree);

  // The pools, also used by tests.

  /// The empty text is (0, 0); equal texts share one copy.
  PooledString internString(const std::wstring& text);
  /// \p cachedOffset while the characters there still spell \p text, else
  /// internString, whose offset then becomes the cached one.
  PooledString internStringCached(const std::wstring& text, int32_t& cachedOffset);
  /// 0 for ±0.0, 1 for 1.0, a new index for every NaN, else the index shared
  /// by equal values.
  int32_t internFloat(double value);
  /// Appends \p values whole; answers the index of the first.
  int32_t appendFloats(const double* values, size_t count);

  /// The key the rule texts are kept under: -1 without a rule assigned, 0
  /// for no rule, else the owner index above the 32-bit rule id (rule class
  /// index << 16 | rule index), sign-extended.
  static int64_t ruleCode(const Shape& shape);

private:
  struct RuleAttribute {
    int32_t id = 0;
    int32_t type = 0;
    std::wstring name;
    /// Where the last string of this attribute went: for string arrays one
    /// offset per element.
    std::vector<int32_t> cachedOffsets;
  };
  struct RuleTexts {
    std::wstring styledName;
    std::wstring parameterTypes;
  };
  /// One level of the depth-first walk.
  struct Frame {
    const Shape* shape = nullptr;
    int32_t exportIndex = 0;
    int32_t parentIndex = -1;
    size_t childCursor = 0;
    uint32_t leafCount = 0;
    std::vector<int32_t> childIndices;
    // Ordered, so the coverage text lists names ascending. Counts are reset
    // rather than the entries dropped: the next sibling's subtree usually
    // uses the same names.
    std::map<std::wstring, uint32_t> readCounts;
    std::map<std::wstring, uint32_t> writtenCounts;
  };

  void writeAttributeTable(const ShapeTree& tree);
  void writeRecord(const ShapeTree& tree, const Frame& frame, const SRData* data);
  void writeSymbolAndBox(const ShapeTree& tree, const Shape& shape);
  void writeInitialShapeBlock(const ShapeTree& tree);
  int32_t writeMaterialBlock(const util::Material& material);
  void writeShapeAttributeBlock(const Shape& shape);
  int32_t writeRuleAttributeBlock(const ShapeTree& tree, const Shape& shape);
  void writeUsageBlock(const Frame& frame, const SRData* data);
  int32_t sharedUsageBlock();

  void putPair(int32_t count, int32_t value);
  void putBool(bool value) { putPair(1, value ? 1 : 0); }
  void putFloat(double value) { putPair(1, internFloat(value)); }
  void putString(const PooledString& text) { putPair(text.length, text.offset); }

  vrdx::ShapeTreeBlindData& mData;
  std::unordered_map<std::wstring, PooledString> mTexts;
  std::unordered_map<uint64_t, int32_t> mFloats;
  size_t mRecordCursor = 0;
  size_t mValueCursor = 0;
  int32_t mNextExportIndex = 0;
  bool mUsagePerShape = false;
  std::vector<RuleAttribute> mRuleAttributes;
  int32_t mInitialShapeBlock = -1;
  int32_t mSharedUsageBlock = -1;
  std::unordered_map<int64_t, RuleTexts> mRuleTexts;
  std::map<std::pair<int64_t, std::wstring>, PooledString> mSymbols;
  std::unordered_map<int32_t, PooledString> mComponentNames;
  // Materials are interned: equal materials hold the same value sets.
  std::map<std::pair<const util::detail::MaterialContainer*, const util::detail::MaterialContainer*>, int32_t>
      mMaterialBlocks;
  std::unordered_map<const AttributeStore::AttrIndexSet*, int32_t> mRuleAttributeBlocks;
  std::vector<Frame> mFrames;
};

#endif // VRD_CORE_DERIVATION_SHAPETREEEXPORTER_H
