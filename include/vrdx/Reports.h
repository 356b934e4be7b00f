//===- vrdx/Reports.h - Report values of shapes and initial shapes --------===//
#ifndef VRDX_REPORTS_H
#define VRDX_REPORTS_H

#include "vrd/Export.h"
#include "vrdx/ReportEntries.h"

#include <memory>

namespace vrdx {

/// The report values rules attached to a shape, gathered along a leaf's
/// derivation path or summarised for an initial shape: three lists in
/// insertion order, never merged, sorted or de-duplicated. Sets travel as
/// std::shared_ptr<Reports>, where a null pointer means no reports. Only the
/// code that builds a set appends to it; once handed on it is only read, so
/// readers need no lock.
class VRD_API Reports {
public:
  /// Three empty lists.
  Reports();
  /// Copies each list, in order (keys and texts are shared, not duplicated).
  Reports(const BoolReportEntries& bools, const FloatReportEntries& floats, const StringReportEntries& strings);
  Reports(const Reports& other);
  /// Leaves \p other with three empty lists.
  Reports(Reports&& other) noexcept;
  Reports& operator=(const Reports& other);
  /// Leaves \p other with three empty lists; assigning a set to itself
  /// changes nothing.
  Reports& operator=(Reports&& other) noexcept;
  ~Reports();

  /// Appends every entry of \p other behind the entries of the same list,
  /// keeping duplicates; a null pointer changes nothing. Appending a set to
  /// itself doubles each list.
  void append(const std::shared_ptr<Reports>& other);

  BoolReportEntries mBools;
  FloatReportEntries mFloats;
  StringReportEntries mStrings;
};

} // namespace vrdx

#endif // VRDX_REPORTS_H
