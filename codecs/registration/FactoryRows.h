//===- codecs/registration/FactoryRows.h - Rows bound by the codec areas --===//
//
// The codecs plug-in registers a fixed table of factories, but each format
// lives in its own folder (area). An area binds its rows by table position
// from its registration function; the entry points collect the bindings of
// every area linked into the plug-in and register them in table order.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_REGISTRATION_FACTORYROWS_H
#define VRD_CODECS_REGISTRATION_FACTORYROWS_H

#include <vector>

namespace vrdx {
class ExtensionFactory;
class ExtensionManager;
} // namespace vrdx

namespace codecs {

/// The bindings of the factory table's rows, collected from the areas.
class FactoryRows {
public:
  /// Table positions run from FIRST_POSITION to LAST_POSITION.
  static constexpr int FIRST_POSITION = 1;
  static constexpr int LAST_POSITION = 27;

  /// Answers the row's factory, creating it on the first call of a load.
  using FactoryInstance = vrdx::ExtensionFactory* (*)();
  /// Registers factories itself (the image library's per-driver decoders).
  using RegisterCall = void (*)(vrdx::ExtensionManager& manager);
  /// Undoes what a register call set up; run at unregistration.
  using ReleaseStep = void (*)();

  /// One bound row: a factory, or a call with an optional release step.
  struct Binding {
    int position;
    FactoryInstance factory;
    RegisterCall call;
    ReleaseStep release;
  };

  /// Binds \p position to the factory \p instance answers. Throws
  /// std::invalid_argument for a position outside the table, one bound
  /// already, or a null function.
  void bindFactory(int position, FactoryInstance instance);
  /// Binds \p position to the vrdx::Singleton factory class \p Factory.
  template <typename Factory> void bind(int position) { bindFactory(position, &instanceOf<Factory>); }
  /// Binds \p position to \p call, released by \p release (may be null).
  /// Throws as bindFactory does.
  void bindCall(int position, RegisterCall call, ReleaseStep release);

  /// The bindings by position.
  std::vector<Binding> sorted() const;

private:
  template <typename Factory> static vrdx::ExtensionFactory* instanceOf() { return Factory::instance(); }
  void add(const Binding& binding);

  std::vector<Binding> mBindings;
};

} // namespace codecs

#endif // VRD_CODECS_REGISTRATION_FACTORYROWS_H
