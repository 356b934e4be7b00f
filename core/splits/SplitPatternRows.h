//===- core/splits/SplitPatternRows.h - Rows that build split patterns ----===//
#ifndef VRD_CORE_SPLITS_SPLITPATTERNROWS_H
#define VRD_CORE_SPLITS_SPLITPATTERNROWS_H

namespace splits {

/// Binds the pattern-construction rows (_$createSplitRoot,
/// _$createSplitNode, _$addSplitNode, _$addOpSeq) and the split rows to the
/// builtin dispatch.
/// Meant for start-up, before any rule runs; calling it again installs the
/// same.
void installSplitRows();

} // namespace splits

#endif // VRD_CORE_SPLITS_SPLITPATTERNROWS_H
