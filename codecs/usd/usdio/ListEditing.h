//===- codecs/usd/usdio/ListEditing.h - Applying list edits and orders ----===//
//
// How list edits of several layers combine: the weakest layer's edit is
// applied first, each stronger one on top of the result. An explicit list
// replaces; delete removes; add appends what is missing; prepend and append
// move their items to the front or the end, in their order; reorder
// orders (applyOrdering).
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDIO_LISTEDITING_H
#define VRD_CODECS_USD_USDIO_LISTEDITING_H

#include "codecs/usd/usdio/Value.h"

#include <algorithm>
#include <vector>

namespace usdio {

/// Moves the items of \p order present in \p items to the front, in that
/// order; the others follow in the order they had.
template <typename T> void applyOrdering(std::vector<T>& items, const std::vector<T>& order) {
  if (order.empty() || items.empty())
    return;
  std::vector<T> front;
  for (const T& key : order)
    if (std::find(items.begin(), items.end(), key) != items.end() &&
        std::find(front.begin(), front.end(), key) == front.end())
      front.push_back(key);
  for (T& item : items)
    if (std::find(front.begin(), front.end(), item) == front.end())
      front.push_back(std::move(item));
  items = std::move(front);
}

/// \p op with every item passed through \p map.
template <typename To, typename From, typename Map> ListOp<To> mapListOp(const ListOp<From>& op, Map map) {
  auto each = [&](const std::vector<From>& items) {
    std::vector<To> out;
    out.reserve(items.size());
    for (const From& item : items)
      out.push_back(map(item));
    return out;
  };
  ListOp<To> mapped;
  mapped.isExplicit = op.isExplicit;
  mapped.explicitItems = each(op.explicitItems);
  mapped.addedItems = each(op.addedItems);
  mapped.prependedItems = each(op.prependedItems);
  mapped.appendedItems = each(op.appendedItems);
  mapped.deletedItems = each(op.deletedItems);
  mapped.orderedItems = each(op.orderedItems);
  return mapped;
}

/// Applies \p op on top of \p items.
template <typename T> void applyListOp(std::vector<T>& items, const ListOp<T>& op) {
  if (op.isExplicit) {
    items.clear();
    for (const T& x : op.explicitItems)
      if (std::find(items.begin(), items.end(), x) == items.end())
        items.push_back(x);
    return;
  }
  auto remove = [&](const T& x) { items.erase(std::remove(items.begin(), items.end(), x), items.end()); };
  for (const T& x : op.deletedItems)
    remove(x);
  for (const T& x : op.addedItems)
    if (std::find(items.begin(), items.end(), x) == items.end())
      items.push_back(x);
  std::vector<T> front;
  for (const T& x : op.prependedItems) {
    remove(x);
    if (std::find(front.begin(), front.end(), x) == front.end())
      front.push_back(x);
  }
  items.insert(items.begin(), front.begin(), front.end());
  for (const T& x : op.appendedItems) {
    remove(x);
    items.push_back(x);
  }
  applyOrdering(items, op.orderedItems);
}

} // namespace usdio

#endif // VRD_CODECS_USD_USDIO_LISTEDITING_H
