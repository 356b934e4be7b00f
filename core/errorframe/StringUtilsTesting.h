//===- core/errorframe/StringUtilsTesting.h - Test seam of vrd::StringUtils ===//
#ifndef VRD_CORE_ERRORFRAME_STRINGUTILSTESTING_H
#define VRD_CORE_ERRORFRAME_STRINGUTILSTESTING_H

namespace vrd {

/// Makes every vrd::StringUtils conversion throw inside (tests only; not
/// thread-safe).
void failStringUtilsConversionsForTest(bool fail);

} // namespace vrd

#endif // VRD_CORE_ERRORFRAME_STRINGUTILSTESTING_H
