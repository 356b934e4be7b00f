//===- core/resolvemap/KeyAnchoring.h - Collapsing "." and ".." in keys ---===//
//
// The text steps behind vrdx::ResolveMap::anchorRelativeKey and
// anchorEmbeddedKey. They work on "/"-separated text only and never touch the
// file system.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_RESOLVEMAP_KEYANCHORING_H
#define VRD_CORE_RESOLVEMAP_KEYANCHORING_H

#include <string>

namespace vrdx {

/// Replaces "/./" by "/" until none is left, then drops one leading "./".
void collapseDotSegments(std::wstring& text);

/// Removes each "segment/.." pair it can: a "/.." at the very start is
/// dropped (the leading "/" stays); "x:/.." keeps "x:/"; a leading ".."
/// segment is never collapsed ("../../x" stays).
void collapseParentSegments(std::wstring& text);

/// Both steps above, applied only to the entry path after the last "!" when
/// the text has one, so a composite URI never climbs out of its container.
void collapseKeySegments(std::wstring& text);

/// Throws vrdx::StatusException 30 when \p text begins with "..".
void rejectParentPrefix(const std::wstring& text);

/// A copy of \p text with every "\" turned into "/".
std::wstring toForwardSlashes(const std::wstring& text);

} // namespace vrdx

#endif // VRD_CORE_RESOLVEMAP_KEYANCHORING_H
