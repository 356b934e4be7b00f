//===- core/generation/HostProgress.cpp - Progress told to the host -------===//
#include "core/generation/HostProgress.h"

// Passes progress to the host and keeps its first answer other than CONTINUE. The interval counts
// from construction or the latest report, so askCancel() stays cheap between questions and repeats
// the last progress value when it does ask.
HostProgress::HostProgress(vrd::Callbacks* callbacks, Clock::duration askInterval)
    : mCallbacks(callbacks), mAskInterval(askInterval), mLastAsked(Clock::now()) {}

vrd::Callbacks::Continuation HostProgress::report(float progress) {
  mProgress = progress;
  // Taken before the callback, so time the host spends in it counts towards the interval.
  mLastAsked = Clock::now();
  if (mCallbacks == nullptr)
    return vrd::Callbacks::CONTINUE;
  const vrd::Callbacks::Continuation answer = mCallbacks->progress(progress);
  if (answer != vrd::Callbacks::CONTINUE && !isCancelled())
    mAnswer = answer;
  return answer;
}

bool HostProgress::askCancel() {
  if (isCancelled())
    return true;
  if (Clock::now() - mLastAsked < mAskInterval)
    return false;
  return report(mProgress) != vrd::Callbacks::CONTINUE;
}
