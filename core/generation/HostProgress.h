//===- core/generation/HostProgress.h - Progress told to the host ---------===//
#ifndef VRD_CORE_GENERATION_HOSTPROGRESS_H
#define VRD_CORE_GENERATION_HOSTPROGRESS_H

#include "core/generation/CancelQuery.h"

#include "vrd/Callbacks.h"

#include <chrono>

/// The progress the host has been told during one generate call, and
/// whether it answered cancel. The generate driver reports through it after
/// every initial shape; a derivation that runs long asks again, with the
/// last value told, once kAskInterval has passed since the host was last
/// asked, so a host can stop a rule that never ends.
class HostProgress final : public CancelQuery {
public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kAskInterval = std::chrono::milliseconds(200);

  explicit HostProgress(vrd::Callbacks* callbacks, Clock::duration askInterval = kAskInterval);

  /// Tells the host \p progress and answers its answer; a cancel answer is
  /// kept. What the host throws passes through.
  vrd::Callbacks::Continuation report(float progress);
  bool askCancel() override;

  bool isCancelled() const { return mAnswer != vrd::Callbacks::CONTINUE; }
  /// The host's cancel answer, CONTINUE while it has given none.
  vrd::Callbacks::Continuation getAnswer() const { return mAnswer; }

private:
  vrd::Callbacks* mCallbacks;
  Clock::duration mAskInterval;
  Clock::time_point mLastAsked;
  float mProgress = 0.0f;
  vrd::Callbacks::Continuation mAnswer = vrd::Callbacks::CONTINUE;
};

#endif // VRD_CORE_GENERATION_HOSTPROGRESS_H
