//===- vrdx/StringEnum.h - The fixed values of an encoder option ----------===//
#ifndef VRDX_STRINGENUM_H
#define VRDX_STRINGENUM_H

#include "vrd/Export.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vrdx {

/// The values an encoder option may take: items of an int id, the value
/// written into option maps and the label shown to users. Ids are looked up
/// by position while every id equals its position, else by searching in
/// order.
class VRD_API StringEnum {
public:
  struct Item {
    int id;
    std::wstring value;
    std::wstring label;
  };
  /// The static form of an item, for tables in factory code.
  struct PodItem {
    int id;
    const wchar_t* value;
    const wchar_t* label;
  };
  using ItemList = std::vector<Item>;
  using const_iterator = ItemList::const_iterator;

  /// No items.
  StringEnum() = default;
  /// The items of a static table, in order; null texts are empty.
  template <size_t N> explicit StringEnum(const PodItem (&items)[N]) { init(items, N); }
  /// The items of \p source whose ids are in \p ids, in \p source's order
  /// (not in the order of \p ids). An empty \p ids selects nothing.
  StringEnum(const StringEnum& source, const std::vector<int>& ids);
  StringEnum(const StringEnum&) = default;
  StringEnum(StringEnum&&) = default;
  StringEnum& operator=(const StringEnum&) = default;
  StringEnum& operator=(StringEnum&&) = default;
  ~StringEnum();

  /// Appends an item; null texts are empty.
  void addItem(int id, const wchar_t* value, const wchar_t* label);
  /// Removes the item of \p id; false when there is none.
  bool removeItem(int id);
  void removeAllItems();

  /// The id of the first item whose value equals \p value exactly; -1 for a
  /// null text or no match.
  int getIdByValue(const wchar_t* value) const;
  int getIdByValue(const std::wstring& value) const;
  /// The value of the item of \p id. Throws std::invalid_argument "invalid
  /// enum id" when there is none.
  const std::wstring& getValueById(int id) const;
  const std::wstring& operator[](int id) const { return getValueById(id); }
  /// The value of the item of \p id, or null when there is none.
  const wchar_t* getCValueById(int id) const;

  const_iterator beginItems() const { return mItems.begin(); }
  const_iterator endItems() const { return mItems.end(); }

private:
  void init(const PodItem* items, size_t count);
  void init(const_iterator first, const_iterator last, const int* ids, size_t idCount);
  void addItems(const_iterator first, const_iterator last, const int* ids, size_t idCount);
  void updateIdEqualsIndex();
  const Item* findItem(int id) const;

  ItemList mItems;
  bool mIdEqualsIndex = true;
};

} // namespace vrdx

#endif // VRDX_STRINGENUM_H
