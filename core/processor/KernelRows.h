//===- core/processor/KernelRows.h - Builtin rows over the value kernels --===//
#ifndef VRD_CORE_PROCESSOR_KERNELROWS_H
#define VRD_CORE_PROCESSOR_KERNELROWS_H

#include "core/processor/BuiltinDispatch.h"

#include <array>
#include <stdexcept>
#include <string>

/// One row of a handler table: the builtin's name, its handler argument
/// types and the handler.
struct KernelRow {
  const char* mName;
  const char* mTypes;
  BuiltinHandler mHandler;
};

/// A captureless row whose body sees the processor p, the arguments a and
/// the result r.
#define VRD_ROW(NAME, TYPES, BODY)                                                                                     \
  KernelRow {                                                                                                          \
    NAME, TYPES, [](Processor& p, BuiltinArguments& a, BuiltinResult& r) {                                             \
      (void)p, (void)a, (void)r;                                                                                       \
      BODY;                                                                                                            \
    }                                                                                                                  \
  }

/// Puts every row of \p table into \p rows; throws std::logic_error for a
/// row the signature table does not have.
template <std::size_t N>
void installRowTable(std::array<BuiltinHandler, kBuiltinCount>& rows, const KernelRow (&table)[N]) {
  for (const KernelRow& row : table) {
    const uint32_t index = BuiltinDispatch::findRow(row.mName, row.mTypes);
    if (index == kBuiltinCount)
      throw std::logic_error(std::string("no builtin row ") + row.mName + "(" + row.mTypes + ")");
    rows[index] = row.mHandler;
  }
}

/// Puts the handlers of the value kernels into \p rows (once, when the table
/// is made).
void installKernelRows(std::array<BuiltinHandler, kBuiltinCount>& rows);
/// The geometry queries of the current shape (GeometryRows.cpp).
void installGeometryRows(std::array<BuiltinHandler, kBuiltinCount>& rows);
/// The edge-attribute queries (EdgeAttributeRows.cpp).
void installEdgeAttributeRows(std::array<BuiltinHandler, kBuiltinCount>& rows);
/// Coordinate conversions, scope moves and geographic coordinates
/// (CoordinateRows.cpp).
void installCoordinateRows(std::array<BuiltinHandler, kBuiltinCount>& rows);
/// fileExists, the key searches and the text and table readers
/// (FileRows.cpp).
void installFileRows(std::array<BuiltinHandler, kBuiltinCount>& rows);
/// Asset and image sizes, metadata, naming and sorting (AssetQueryRows.cpp).
void installAssetQueryRows(std::array<BuiltinHandler, kBuiltinCount>& rows);

#endif // VRD_CORE_PROCESSOR_KERNELROWS_H
