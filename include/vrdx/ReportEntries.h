//===- vrdx/ReportEntries.h - Report values of shapes ---------------------===//
#ifndef VRDX_REPORTENTRIES_H
#define VRDX_REPORTENTRIES_H

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vrdx {

/// Keys and string values of reports are immutable texts shared between the
/// shape tree, report sets and encoders; copying an entry copies pointers.
using ReportText = std::shared_ptr<const std::wstring>;

/// Report values of one type in the order the rules reported them; a key may
/// occur more than once.
using BoolReportEntries = std::vector<std::pair<ReportText, bool>>;
using FloatReportEntries = std::vector<std::pair<ReportText, double>>;
using StringReportEntries = std::vector<std::pair<ReportText, ReportText>>;

} // namespace vrdx

#endif // VRDX_REPORTENTRIES_H
