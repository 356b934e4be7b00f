//===- codecs/registration/Registration.h - Registering the bound rows ----===//
#ifndef VRD_CODECS_REGISTRATION_REGISTRATION_H
#define VRD_CODECS_REGISTRATION_REGISTRATION_H

namespace vrdx {
class ExtensionManager;
}

namespace codecs {

class FactoryRows;

/// Lets every codec area linked into the plug-in bind its rows. Defined by
/// the entry points from the area list CMake generates for each plug-in.
void bindCodecAreas(FactoryRows& rows);

/// Collects the bindings of \p bindAreas and, in table order, adds each
/// row's factory to \p manager (creating it on first use) or runs the row's
/// call. The first exception ends registration: the rows before it stay
/// registered, the error is logged, nothing is thrown.
void registerFactoryRows(vrdx::ExtensionManager& manager, void (*bindAreas)(FactoryRows&));

/// Runs the release steps of the rows \p bindAreas binds, last row first.
/// A failing step is logged and the others still run; nothing is thrown.
void releaseFactoryRows(void (*bindAreas)(FactoryRows&));

} // namespace codecs

#endif // VRD_CODECS_REGISTRATION_REGISTRATION_H
