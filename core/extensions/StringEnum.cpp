//===- core/extensions/StringEnum.cpp - vrdx::StringEnum ------------------===//
#include "vrdx/StringEnum.h"

#include <algorithm>
#include <stdexcept>

namespace vrdx {

// Keeps a list of items, each an id with a value and a label, and finds them by id or by value.
// While mIdEqualsIndex is set, each item's id equals its position and findItem indexes directly;
// otherwise it searches. Code that changes the list must keep that flag honest, or lookups return
// the wrong item. Null texts become empty ones here, because a std::wstring must not be built from
// a null pointer.
static const wchar_t* textOrEmpty(const wchar_t* text) {
  return text != nullptr ? text : L"";
}

StringEnum::StringEnum(const StringEnum& source, const std::vector<int>& ids) {
  init(source.beginItems(), source.endItems(), ids.data(), ids.size());
}

StringEnum::~StringEnum() = default;

void StringEnum::init(const PodItem* items, size_t count) {
  mItems.clear();
  mItems.reserve(count);
  for (size_t i = 0; i < count; ++i)
    mItems.push_back({items[i].id, textOrEmpty(items[i].value), textOrEmpty(items[i].label)});
  updateIdEqualsIndex();
}

void StringEnum::init(const_iterator first, const_iterator last, const int* ids, size_t idCount) {
  addItems(first, last, ids, idCount);
  // A subset rarely keeps ids equal to positions: without this, ids beyond the
  // new count would not be found.
  updateIdEqualsIndex();
}

// Appends in source order, not in the order of ids: ids {2, 0} over items 0, 1, 2 add 0 and then
// 2. An id without an item adds nothing, and an id listed twice does not add its item twice. The
// flag is left alone, so the caller has to update it afterwards.
void StringEnum::addItems(const_iterator first, const_iterator last, const int* ids, size_t idCount) {
  mItems.reserve(mItems.size() + idCount);
  for (const_iterator item = first; item != last; ++item)
    if (std::find(ids, ids + idCount, item->id) != ids + idCount)
      mItems.push_back(*item);
}

void StringEnum::updateIdEqualsIndex() {
  mIdEqualsIndex = true;
  for (size_t i = 0; i < mItems.size(); ++i)
    if (mItems[i].id != static_cast<int>(i))
      mIdEqualsIndex = false;
}

void StringEnum::addItem(int id, const wchar_t* value, const wchar_t* label) {
  if (id != static_cast<int>(mItems.size()))
    mIdEqualsIndex = false;
  mItems.push_back({id, textOrEmpty(value), textOrEmpty(label)});
}

const StringEnum::Item* StringEnum::findItem(int id) const {
  if (mIdEqualsIndex)
    return id >= 0 && static_cast<size_t>(id) < mItems.size() ? &mItems[static_cast<size_t>(id)] : nullptr;
  const auto found = std::find_if(mItems.begin(), mItems.end(), [id](const Item& item) { return item.id == id; });
  return found != mItems.end() ? &*found : nullptr;
}

bool StringEnum::removeItem(int id) {
  const Item* item = findItem(id);
  if (item == nullptr)
    return false;
  // The item points into mItems, so its distance from data() is its position.
  mItems.erase(mItems.begin() + (item - mItems.data()));
  // Positions survive only when the last item goes. With ids 0, 1, 2, removing 2 leaves size 2,
  // which equals the id, and the flag stays; removing 0 moves id 1 to position 0, so the flag must
  // drop. A flag already false stays false, which costs a search but no correctness.
  mIdEqualsIndex = mIdEqualsIndex && id == static_cast<int>(mItems.size());
  return true;
}

void StringEnum::removeAllItems() {
  mItems.clear();
  mIdEqualsIndex = true;
}

int StringEnum::getIdByValue(const wchar_t* value) const {
  if (value == nullptr)
    return -1;
  const auto found =
      std::find_if(mItems.begin(), mItems.end(), [value](const Item& item) { return item.value == value; });
  return found != mItems.end() ? found->id : -1;
}

int StringEnum::getIdByValue(const std::wstring& value) const {
  return getIdByValue(value.c_str());
}

const std::wstring& StringEnum::getValueById(int id) const {
  const Item* item = findItem(id);
  if (item == nullptr)
    throw std::invalid_argument("invalid enum id");
  return item->value;
}

// Gives null for an unknown id where getValueById throws. The pointer belongs to the item, so it
// must not be used after the list changes.
const wchar_t* StringEnum::getCValueById(int id) const {
  const Item* item = findItem(id);
  return item != nullptr ? item->value.c_str() : nullptr;
}

} // namespace vrdx
