//===- codecs/usd/usdio/ResolverContext.h - Contexts bound per thread -----===//
//
// A context is a copyable bag of typed objects a resolver looks into; a
// resolver finds its own by type. Every object type T needs ==, < and the
// free functions hashValue(const T&) and debugText(const T&), found by
// argument-dependent look-up.
//
// ResolverContextBinder makes a context current for the calling thread
// until it is destroyed; binders nest, the innermost wins, and other
// threads never see it.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDIO_RESOLVERCONTEXT_H
#define VRD_CODECS_USD_USDIO_RESOLVERCONTEXT_H

#include <cstddef>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace usdio {

class ResolverContext {
public:
  ResolverContext() = default;
  template <typename T> explicit ResolverContext(const T& object) { add(object); }

  /// Adds \p object unless one of its type is held already.
  template <typename T> void add(const T& object) {
    if (get<T>() == nullptr)
      mObjects.push_back(std::make_shared<const Typed<T>>(object));
  }
  /// The object of type T, null when there is none.
  template <typename T> const T* get() const {
    for (const auto& o : mObjects)
      if (o->type() == std::type_index(typeid(T)))
        return &static_cast<const Typed<T>&>(*o).value;
    return nullptr;
  }

  bool isEmpty() const { return mObjects.empty(); }
  size_t hash() const;
  std::string getDebugString() const;
  bool operator==(const ResolverContext& other) const;
  bool operator!=(const ResolverContext& other) const { return !(*this == other); }
  /// By the objects in turn: type first, then value.
  bool operator<(const ResolverContext& other) const;

private:
  struct Holder {
    virtual ~Holder() = default;
    virtual std::type_index type() const = 0;
    virtual bool equals(const Holder& other) const = 0;
    virtual bool less(const Holder& other) const = 0;
    virtual size_t hash() const = 0;
    virtual std::string debug() const = 0;
  };
  template <typename T> struct Typed final : Holder {
    explicit Typed(const T& v) : value(v) {}
    std::type_index type() const override { return typeid(T); }
    bool equals(const Holder& o) const override { return value == static_cast<const Typed&>(o).value; }
    bool less(const Holder& o) const override { return value < static_cast<const Typed&>(o).value; }
    size_t hash() const override { return hashValue(value); }
    std::string debug() const override { return debugText(value); }
    T value;
  };
  std::vector<std::shared_ptr<const Holder>> mObjects;
};

/// Binds a context on the calling thread for the binder's lifetime.
class ResolverContextBinder {
public:
  explicit ResolverContextBinder(const ResolverContext& context);
  ~ResolverContextBinder();
  ResolverContextBinder(const ResolverContextBinder&) = delete;
  ResolverContextBinder& operator=(const ResolverContextBinder&) = delete;
};

/// The innermost context bound on the calling thread, null when none is;
/// valid until its binder ends.
const ResolverContext* getCurrentResolverContext();

} // namespace usdio

#endif // VRD_CODECS_USD_USDIO_RESOLVERCONTEXT_H
