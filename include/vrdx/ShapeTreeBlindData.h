//===- vrdx/ShapeTreeBlindData.h - A whole shape tree for the host --------===//
//
// What the host command "/PK/extractShapeTree data=<address>" fills: the host
// owns this structure, passes its vectors empty and its reference point set,
// and reads the result with its own code compiled against this layout. The
// layout, the orders and the encodings below are therefore binding; change
// none of them without the host.
//
// Pools. A string is the pair (length, offset) in UTF-16 code units of
// `chars` (no terminator; characters beyond the BMP as surrogate pairs);
// equal strings are stored once and the empty string is (0, 0). A float is
// its index in `floats`, which begins 0.0, 1.0: every value equal to 0.0
// (also -0.0) is index 0, every value equal to 1.0 index 1, other values are
// shared, a NaN is appended anew each time and float arrays are appended
// whole. A bool array is one byte (0 or 1) per element in `bytes`. A string
// array is one (length, offset) word pair per element in `stringArrayItems`.
//
// Value pairs. Every value in `values` is two words (count, value):
//   bool          1, 0 or 1           float         1, float index
//   string        length, offset      bool array    count, offset in bytes
//   float array   count, first index  string array  count, index of the
//   identity placeholder  1, -1                     first element's length
//   any other rule attribute type  -1, -1           word in stringArrayItems
// Words no value wrote keep 1.
//
// Attribute table. Word 0 is the number N of attributes, then five words per
// attribute: name length, name offset, type code (0 string, 1 float, 2 bool,
// 3 string array, 4 float array, 5 bool array, -1 none), group, and the
// position of its pair in its group's block in words (0, 2, 4, ...). The
// groups, in table order, with the block each shape record points at:
//   0  2 pairs, per shape: "_internal_mShapeSymbol" (the styled rule name,
//      the call's arguments and the parameter types), "_internal_mBBox"
//      (6 floats: minimum x, y, z, maximum x, y, z minus the reference
//      point)
//   1  8 pairs, once: the initial shape's origin orientation and position,
//      name and start rule
//   2  84 pairs, once per distinct material: "material.doubleSided", the 69
//      float attributes, the 14 string attributes, each run sorted by name
//   3  23 pairs, per shape: "trim.horizontal", "trim.vertical", "comp.index",
//      "comp.total", pivot, scope, "seedian", "split.index", "split.total",
//      "comp.sel"
//   4  one pair per rule attribute the rule class declares, in registration
//      order, once per distinct attribute value set
//   5  7 pairs: ".ID", ".parentID", ".shapeSymbol0", ".shapeSymbol1"
//      (placeholders), ".attributesUsageTree", ".perChildAttributeUsagePath",
//      ".attributesCoverage"; per shape when any shape has split/repeat
//      data, else one block shared by all
//
// Shape records. Export indices number the shapes depth first in pre-order
// from 0 (the root). `recordOffsets[i]` is where the record of index i
// begins in `records`; records are written in post-order. A record is: the
// parent's export index (-1 for the root), the shape id, the child count c,
// the offsets in `values` of the blocks of groups 0 to 5, then the c
// children's export indices. So `records` holds 10 * S - 1 words for S
// shapes.
//
//===----------------------------------------------------------------------===//
#ifndef VRDX_SHAPETREEBLINDDATA_H
#define VRDX_SHAPETREEBLINDDATA_H

#include <cstdint>
#include <vector>

namespace vrdx {

struct ShapeTreeBlindData {
  std::vector<int32_t> attributeTable;
  std::vector<int32_t> recordOffsets;
  std::vector<int32_t> records;
  std::vector<int32_t> values;
  std::vector<uint32_t> stringArrayItems;
  std::vector<double> floats;
  std::vector<char16_t> chars;
  std::vector<uint8_t> bytes;
  /// Three doubles (x, y, z), set by the host: subtracted from every box.
  const double* referencePoint = nullptr;
};

} // namespace vrdx

#endif // VRDX_SHAPETREEBLINDDATA_H
