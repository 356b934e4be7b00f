//===- core/logging/DebugUtils.cpp - Debug text of boxes and report sets --===//
#include "vrdx/DebugUtils.h"

#include "vrdx/BoundingBox.h"
#include "vrdx/Reports.h"

#include <ostream>
#include <vector>

namespace vrdx {
namespace DebugUtils {

template <typename Char>
static std::basic_ostream<Char>& writeBox(std::basic_ostream<Char>& os, const BoundingBox& box) {
  const std::vector<double>& min = box.getMin();
  const std::vector<double>& max = box.getMax();
  // A box has three coordinates per corner; a short one writes what it has.
  os << "[ ";
  for (size_t i = 0; i < 3; ++i) {
    os << '(';
    if (i < min.size())
      os << min[i];
    os << ", ";
    if (i < max.size())
      os << max[i];
    os << ") ";
  }
  return os << ']';
}

std::ostream& operator<<(std::ostream& os, const BoundingBox& box) {
  return writeBox(os, box);
}

std::wostream& operator<<(std::wostream& os, const BoundingBox& box) {
  return writeBox(os, box);
}

// Keys and texts are shared pointers; a missing one writes nothing.
static void writeText(std::wostream& os, const ReportText& text) {
  if (text)
    os << *text;
}

static void writeValue(std::wostream& os, bool value) {
  os << value;
}

static void writeValue(std::wostream& os, double value) {
  os << value;
}

static void writeValue(std::wostream& os, const ReportText& value) {
  writeText(os, value);
}

template <typename Entries> static void writeReportLine(std::wostream& os, const wchar_t* label, const Entries& list) {
  if (list.empty())
    return;
  os << label << L'[';
  for (const auto& entry : list) {
    os << L" (";
    writeText(os, entry.first);
    os << L" = ";
    writeValue(os, entry.second);
    os << L") ";
  }
  os << L"]\n";
}

std::wostream& operator<<(std::wostream& os, const std::shared_ptr<Reports>& reports) {
  os << L"reports {\n";
  if (reports) {
    writeReportLine(os, L"   bools  : ", reports->mBools);
    writeReportLine(os, L"   floats : ", reports->mFloats);
    writeReportLine(os, L"   strings: ", reports->mStrings);
  }
  return os << L'}';
}

} // namespace DebugUtils
} // namespace vrdx
