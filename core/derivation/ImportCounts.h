//===- core/derivation/ImportCounts.h - Counted import prefixes in names --===//
#ifndef VRD_CORE_DERIVATION_IMPORTCOUNTS_H
#define VRD_CORE_DERIVATION_IMPORTCOUNTS_H

#include <string>

/// Removes the dynamic import counts of an attribute name in place: cuts out
/// the first segment running from a '-' up to (not including) the next '.',
/// again and again; stops at a '-' without a later '.' and leaves it there
/// ("Default$imp-1.h" becomes "Default$imp.h", "a-1" stays). Never throws.
void stripDynamicImportCountsInPlace(std::wstring& name);

#endif // VRD_CORE_DERIVATION_IMPORTCOUNTS_H
