//===- core/derivation/TagUtils.h - Tag and tag-query texts ---------------===//
//
// Tag texts are components separated by "."; "?" (any one component) and
// "*" (one or more components) are reserved for queries, where they must
// stand as whole components. Parsing interns every component into a table
// and answers the id list; misplaced wildcard characters are filtered out
// with a warning text the caller reports.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_DERIVATION_TAGUTILS_H
#define VRD_CORE_DERIVATION_TAGUTILS_H

#include "util/TagSetTable.h"

#include <cstdint>
#include <string>

class TagNameTable;

namespace TagUtils {

/// Tag kinds: set by the tag builtins and edge attributes, or by operations.
constexpr uint32_t kUserTag = 0;
constexpr uint32_t kAutoTag = 1;

/// The component of \p text from \p position (-1: none left, answers false)
/// up to the next "." or the end; \p separator receives that dot's position
/// or -1. The next component starts at separator + 1.
bool nextComponent(const std::wstring& text, int64_t position, std::wstring& component, int64_t& separator);
/// \p text without any "?" and "*".
std::wstring removeWildcards(const std::wstring& text);
/// \p text as a tag of \p kind; wildcard characters are removed, and
/// \p warning (when given) then receives the warning text.
void parseTag(TagNameTable& table, const std::wstring& text, util::Tag& out, uint32_t kind, std::wstring* warning);
/// \p text as a query (any kind); "?" and "*" as whole components become the
/// wildcards, inside a component they are removed and \p warning (when
/// given) receives the warning text.
void filterTagQuery(TagNameTable& table, const std::wstring& text, util::TagQuery& out, std::wstring* warning);

} // namespace TagUtils

#endif // VRD_CORE_DERIVATION_TAGUTILS_H
