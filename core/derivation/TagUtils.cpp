//===- core/derivation/TagUtils.cpp - Tag and tag-query texts -------------===//
#include "core/derivation/TagUtils.h"

#include "core/derivation/TagNameTable.h"

#include <algorithm>

namespace TagUtils {

namespace {

// In a query this also decides between the direct path and the wildcard cases, because a component
// without "?" or "*" is interned unchanged.
bool hasWildcard(const std::wstring& text) {
  return text.find_first_of(L"?*") != std::wstring::npos;
}

/// Calls \p each with every component of \p text in order.
template <typename Each> void forEachComponent(const std::wstring& text, Each each) {
  std::wstring component;
  int64_t separator = -1;
  for (int64_t position = 0; nextComponent(text, position, component, separator);
       position = separator < 0 ? -1 : separator + 1)
    each(component);
}

} // namespace

// For "a.b", position 0 gives "a" with separator 1, and position 2 gives "b" with separator -1. An
// empty text still yields one empty component, and so does a trailing dot: "a." gives "a" and then
// "".
bool nextComponent(const std::wstring& text, int64_t position, std::wstring& component, int64_t& separator) {
  if (position < 0)
    return false;
  const auto start = static_cast<std::size_t>(position);
  const std::size_t dot = start <= text.size() ? text.find(L'.', start) : std::wstring::npos;
  separator = dot == std::wstring::npos ? -1 : static_cast<int64_t>(dot);
  // The test keeps substr from throwing for a start beyond the end; such a position answers an
  // empty component.
  component = start < text.size() ? text.substr(start, dot == std::wstring::npos ? std::wstring::npos : dot - start)
                                  : std::wstring();
  return true;
}

std::wstring removeWildcards(const std::wstring& text) {
  std::wstring out = text;
  out.erase(std::remove_if(out.begin(), out.end(), [](wchar_t c) { return c == L'?' || c == L'*'; }), out.end());
  return out;
}

void parseTag(TagNameTable& table, const std::wstring& text, util::Tag& out, uint32_t kind, std::wstring* warning) {
  const bool filtered = hasWildcard(text);
  if (filtered && warning != nullptr)
    *warning = L"Tag contains reserved wildcard characters ('?', '*'). The corresponding characters were filtered out.";
  // Earlier content of the list is dropped, and the kind becomes element 0, which is why toString
  // needs at least two elements.
  out.assign(1, kind);
  forEachComponent(text, [&](const std::wstring& component) {
    // A component made only of wildcards becomes an empty text but is still interned, so the
    // number of components never shrinks.
    out.push_back(table.intern(filtered ? removeWildcards(component) : component));
  });
}

void filterTagQuery(TagNameTable& table, const std::wstring& text, util::TagQuery& out, std::wstring* warning) {
  // The leading wildcard stands where a tag holds its kind. "a.?.b*" becomes any-one, id of "a",
  // any-one, id of "b", and the last component triggers the warning.
  out.assign(1, util::kTagQueryAnyOne);
  bool misplaced = false;
  forEachComponent(text, [&](const std::wstring& component) {
    if (!hasWildcard(component)) {
      out.push_back(table.intern(component));
    } else if (component == L"?") {
      out.push_back(util::kTagQueryAnyOne);
    } else if (component == L"*") {
      out.push_back(util::kTagQueryAnyRun);
    } else {
      out.push_back(table.intern(removeWildcards(component)));
      misplaced = true;
    }
  });
  if (misplaced && warning != nullptr)
    *warning = L"Tag query contains illegally placed wildcard characters ('?', '*'). The corresponding characters "
               L"were filtered out.";
}

} // namespace TagUtils
