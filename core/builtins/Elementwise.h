//===- core/builtins/Elementwise.h - Building arrays element by element ---===//
#ifndef VRD_CORE_BUILTINS_ELEMENTWISE_H
#define VRD_CORE_BUILTINS_ELEMENTWISE_H

#include "core/values/Array.h"
#include "core/values/Constants.h"

#include <memory>
#include <type_traits>
#include <vector>

namespace GC {

/// Fills a new vector of n elements with make(i), allocating once. Plain
/// numbers are written in place; other elements are appended.
template <typename R, typename Make> std::shared_ptr<std::vector<R>> buildElements(std::size_t n, Make make) {
  if constexpr (std::is_arithmetic_v<R>) {
    auto out = std::make_shared<std::vector<R>>(n);
    R* dst = out->data();
    for (std::size_t i = 0; i < n; ++i)
      dst[i] = make(i);
    return out;
  } else {
    auto out = std::make_shared<std::vector<R>>();
    out->reserve(n);
    for (std::size_t i = 0; i < n; ++i)
      out->push_back(make(i));
    return out;
  }
}

/// A new array of op(element) with a's row count, allocated once; the shared
/// empty array of R when a is empty.
template <typename R, typename T, typename Op>
std::shared_ptr<Array<R>> mapElements(const std::shared_ptr<Array<T>>& a, Op op) {
  const std::size_t n = a->size();
  if (n == 0)
    return emptyArray<R>();
  const T* in = a->elements().data();
  return makeArray(buildElements<R>(n, [&](std::size_t i) { return op(in[i]); }), a->rows());
}

/// A new array of op(a[i], b[i]) with a's row count, after checking that a
/// and b have one shape.
template <typename R, typename A, typename B, typename Op>
std::shared_ptr<Array<R>> zipElements(const std::shared_ptr<Array<A>>& a, const std::shared_ptr<Array<B>>& b, Op op) {
  checkDimensions(*a, *b);
  const std::size_t n = a->size();
  if (n == 0)
    return emptyArray<R>();
  const A* pa = a->elements().data();
  const B* pb = b->elements().data();
  return makeArray(buildElements<R>(n, [&](std::size_t i) { return op(pa[i], pb[i]); }), a->rows());
}

} // namespace GC

#endif // VRD_CORE_BUILTINS_ELEMENTWISE_H
