//===- core/massing/MassingRows.h - Builtin rows of the massing family ----===//
#ifndef VRD_CORE_MASSING_MASSINGROWS_H
#define VRD_CORE_MASSING_MASSINGROWS_H

namespace massing {

/// Binds the massing operations' rows (setbacks, roofs, envelopes) to the
/// builtin dispatch. Meant for start-up, before any rule runs; calling it
/// again installs the same.
void installMassingRows();

} // namespace massing

#endif // VRD_CORE_MASSING_MASSINGROWS_H
