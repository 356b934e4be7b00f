//===- core/attributes/BuiltinDispatch.h - Name-to-member dispatch --------===//
//
// Helpers shared by the built-in attribute interfaces: process-wide hash
// tables from a key to a pointer to a virtual member, so that a call through
// them reaches the concrete object's implementation.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_ATTRIBUTES_BUILTINDISPATCH_H
#define VRD_CORE_ATTRIBUTES_BUILTINDISPATCH_H

#include "vrd/Attributable.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace vrdx {
namespace builtin_dispatch {

/// The process-wide tables, each built once on first use.
enum class BuiltinTableId {
  MaterialBool,
  MaterialFloat,
  MaterialString,
  MaterialKeyList,
  MaterialFloatSetters,
  MaterialStringSetters,
  ShapeBool,
  ShapeFloat,
  ShapeString,
  ShapeKeyList,
  Count
};

/// Records that table \p id was built; the tests check that each is built
/// exactly once however many threads make the first call.
void countTableBuild(BuiltinTableId id);

/// Test hook: how often table \p id has been built in this process.
unsigned tableBuildCount(BuiltinTableId id);

/// The one empty string answered for a key that is not found; valid for the
/// life of the library.
const std::wstring& emptyString();

/// Builds one process-wide table: counts the build, then lets \p fill insert
/// the entries into an empty \p Table.
template <class Table, class Fill> Table buildTable(BuiltinTableId id, Fill fill) {
  countTableBuild(id);
  Table table;
  fill(table);
  return table;
}

template <class Result, class Owner> using GetterTable = std::unordered_map<std::wstring, Result (Owner::*)() const>;

template <class T> struct NonDeduced { using type = T; };

/// Calls the getter of \p key on \p owner, or answers \p neutral with \p found
/// false when \p table has no such key.
template <class Result, class Owner>
Result callGetter(const GetterTable<Result, Owner>& table, const Owner& owner, const std::wstring& key, bool& found,
                  typename NonDeduced<Result>::type neutral) {
  const auto it = table.find(key);
  found = it != table.end();
  if (!found)
    return neutral;
  return (owner.*(it->second))();
}

/// The type of \p key by the table that holds it, asked in the order bool,
/// float, string.
template <class Owner>
vrd::Attributable::PrimitiveType
typeOfKey(const GetterTable<bool, Owner>& bools, const GetterTable<double, Owner>& floats,
          const GetterTable<const std::wstring&, Owner>& strings, const std::wstring& key) {
  if (bools.count(key) != 0)
    return vrd::Attributable::PT_BOOL;
  if (floats.count(key) != 0)
    return vrd::Attributable::PT_FLOAT;
  if (strings.count(key) != 0)
    return vrd::Attributable::PT_STRING;
  return vrd::Attributable::PT_UNDEFINED;
}

/// Appends \p keyList to \p keys.
inline void appendKeys(const std::vector<std::wstring>& keyList, std::vector<std::wstring>& keys) {
  keys.insert(keys.end(), keyList.begin(), keyList.end());
}

} // namespace builtin_dispatch
} // namespace vrdx

#endif // VRD_CORE_ATTRIBUTES_BUILTINDISPATCH_H
