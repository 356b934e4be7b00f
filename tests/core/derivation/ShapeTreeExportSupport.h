//===- tests/core/derivation/ShapeTreeExportSupport.h - Reading exported trees ===//
#ifndef VRD_TESTS_CORE_DERIVATION_SHAPETREEEXPORTSUPPORT_H
#define VRD_TESTS_CORE_DERIVATION_SHAPETREEEXPORTSUPPORT_H

#include "core/derivation/ShapeTreeExporter.h"
#include "support/PythonOracle.h"
#include "support/TestFiles.h"

#include "vrdx/ShapeTreeBlindData.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vrdtest {

/// Reads a filled structure the way a host does: by the layout alone.
class ExportedTree {
public:
  explicit ExportedTree(const vrdx::ShapeTreeBlindData& data) : mData(data) {}

  /// The text of a (length, offset) pair, surrogate pairs joined.
  std::wstring text(int32_t length, int32_t offset) const {
    std::wstring out;
    for (int32_t i = 0; i < length; ++i) {
      const char16_t unit = mData.chars.at(static_cast<size_t>(offset + i));
      if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length) {
        const char16_t low = mData.chars.at(static_cast<size_t>(offset + ++i));
        out.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
      } else {
        out.push_back(static_cast<wchar_t>(unit));
      }
    }
    return out;
  }

  /// The record of export index \p index: its words from the record start.
  const int32_t* record(int32_t index) const {
    return mData.records.data() + mData.recordOffsets.at(static_cast<size_t>(index));
  }
  /// The value block of group \p group of export index \p index.
  int32_t block(int32_t index, int32_t group) const { return record(index)[3 + group]; }

  /// The table entry of \p name: group and position in words; throws when
  /// the table has no such name.
  std::pair<int32_t, int32_t> entry(const std::wstring& name) const {
    const std::vector<int32_t>& table = mData.attributeTable;
    for (int32_t i = 0; i < table.at(0); ++i) {
      const int32_t* e = table.data() + 1 + 5 * i;
      if (text(e[0], e[1]) == name)
        return {e[3], e[4]};
    }
    throw std::out_of_range("no attribute " + std::string(name.begin(), name.end()));
  }
  int32_t typeCode(const std::wstring& name) const {
    const std::vector<int32_t>& table = mData.attributeTable;
    for (int32_t i = 0; i < table.at(0); ++i) {
      const int32_t* e = table.data() + 1 + 5 * i;
      if (text(e[0], e[1]) == name)
        return e[2];
    }
    throw std::out_of_range("no attribute");
  }

  /// The pair of attribute \p name of export index \p index.
  std::pair<int32_t, int32_t> pair(int32_t index, const std::wstring& name) const {
    const auto [group, position] = entry(name);
    const size_t at = static_cast<size_t>(block(index, group) + position);
    return {mData.values.at(at), mData.values.at(at + 1)};
  }
  double floatOf(int32_t index, const std::wstring& name) const {
    return mData.floats.at(static_cast<size_t>(pair(index, name).second));
  }
  std::wstring stringOf(int32_t index, const std::wstring& name) const {
    const auto [length, offset] = pair(index, name);
    return text(length, offset);
  }

private:
  const vrdx::ShapeTreeBlindData& mData;
};

/// Every vector of \p data as the decoder oracle reads it: per field a
/// 64-bit element count and the raw elements, then the reference point.
inline std::string dumpBlindData(const vrdx::ShapeTreeBlindData& data) {
  std::string out;
  auto put = [&out](const auto& vector) {
    const uint64_t count = vector.size();
    out.append(reinterpret_cast<const char*>(&count), sizeof(count));
    out.append(reinterpret_cast<const char*>(vector.data()), vector.size() * sizeof(vector[0]));
  };
  put(data.attributeTable);
  put(data.recordOffsets);
  put(data.records);
  put(data.values);
  put(data.stringArrayItems);
  put(data.floats);
  put(data.chars);
  put(data.bytes);
  out.append(reinterpret_cast<const char*>(data.referencePoint), 3 * sizeof(double));
  return out;
}

/// The decoder oracle's verdict on \p data: "ok <shapes>" or what failed.
inline std::string decodeWithOracle(const vrdx::ShapeTreeBlindData& data) {
  const std::string script =
      readFile(std::string(VRD_TEST_SOURCE_DIR) + "/core/derivation/oracles/shape_tree_blind_data.py");
  return runPython(script, dumpBlindData(data));
}

} // namespace vrdtest

#endif // VRD_TESTS_CORE_DERIVATION_SHAPETREEEXPORTSUPPORT_H
