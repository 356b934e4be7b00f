//===- vrdx/Singleton.h - One instance of a plug-in's factory class -------===//
#ifndef VRDX_SINGLETON_H
#define VRDX_SINGLETON_H

namespace vrdx {

/// Gives \p T (a factory class deriving from Singleton<T>) one instance per
/// load of the library that compiles it, created by the first instance() and
/// handed to the extension manager, which owns and deletes it. The destructor
/// forgets the instance, so a manager made later in the same process (the
/// library may stay mapped) gets a fresh one. Header-only: each plug-in has
/// its own pointer, hidden in that plug-in. Not thread-safe; registration runs
/// under the extension manager's lock.
template <typename T> class Singleton {
public:
  /// The instance, created on first use; never null.
  static T* instance() {
    if (sInstance == nullptr)
      sInstance = new T();
    return sInstance;
  }

protected:
  Singleton() = default;
  // Only instance() makes a T, so the object going is the instance.
  ~Singleton() { sInstance = nullptr; }
  Singleton(const Singleton&) = delete;
  Singleton& operator=(const Singleton&) = delete;

private:
  static T* sInstance;
};

template <typename T> T* Singleton<T>::sInstance = nullptr;

} // namespace vrdx

#endif // VRDX_SINGLETON_H
