//===- util/PathContainment.h - Output paths kept inside a base folder ----===//
//
// Names of output files come from encoders that build them out of asset and
// texture names of rule packages. Every writer joins such a name to its base
// folder through joinContained, so no name can reach a file outside it.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_PATHCONTAINMENT_H
#define UTIL_PATHCONTAINMENT_H

#include "vrd/Export.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace util {

/// Joins the UTF-8 \p name to \p base lexically. The name is split on "/" and
/// "\"; empty and "." segments are dropped (a leading "/" is only a doubled
/// separator: "/a.obj" gives base/a.obj); ".." removes the segment before it.
/// The segments are appended to the base with "/" (a base ending in "/" gets
/// no second one). A name whose segments all cancel gives the base itself.
///
/// An empty base means the name is used as given: a leading separator keeps
/// it absolute, otherwise it stays relative to the working directory.
///
/// Answers nothing (the name is refused) when a ".." would leave the base (or
/// climb above the start of the name, for an empty base) or when the name
/// holds a NUL. Touches no file system; symbolic links inside the base are
/// the owner's business. Never throws except std::bad_alloc.
VRD_API std::optional<std::filesystem::path> joinContained(const std::filesystem::path& base, std::string_view name);

/// The same for a wide name (converted to UTF-8; invalid code points are
/// dropped after the NUL test).
VRD_API std::optional<std::filesystem::path> joinContained(const std::filesystem::path& base, std::wstring_view name);

/// Creates the missing folders between \p base and the parent of \p path,
/// which must come from joinContained(base, ...). Nothing is created when the
/// base is empty or is not an existing folder. Answers whether the parent
/// folder exists afterwards; failures are left to the open that follows.
/// Never throws except std::bad_alloc.
VRD_API bool createContainedParents(const std::filesystem::path& base, const std::filesystem::path& path);

} // namespace util

#endif // UTIL_PATHCONTAINMENT_H
