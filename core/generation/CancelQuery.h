//===- core/generation/CancelQuery.h - Whether the host wants to stop -----===//
#ifndef VRD_CORE_GENERATION_CANCELQUERY_H
#define VRD_CORE_GENERATION_CANCELQUERY_H

/// Asked, on the thread of the generate call, whether the host wants a
/// derivation that runs long to stop.
class CancelQuery {
public:
  virtual ~CancelQuery() = default;
  /// True once the host has answered that it wants to stop. Asks the host
  /// only when it has not been asked for a while, so it may be called often.
  virtual bool askCancel() = 0;
};

#endif // VRD_CORE_GENERATION_CANCELQUERY_H
