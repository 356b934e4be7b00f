//===- util/threads/WorkerThread.cpp - Threads with a chosen stack size ---===//
#include "util/threads/WorkerThread.h"

#include <memory>
#include <stdexcept>
#include <system_error>

namespace util {

// Starts a pthread with a chosen stack size and hands it a std::function through the single void
// pointer that pthreads pass. The function sits on the heap and belongs to runBody once the thread
// has started; if the start fails, the constructor's unique_ptr deletes it. mJoinable is set at
// the end of a successful construction and cleared by a successful join, and it decides whether
// the destructor detaches.
static void* runBody(void* argument) {
  std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(argument));
  (*body)();
  return nullptr;
}

WorkerThread::WorkerThread(std::function<void()> body, size_t stackSize) {
  pthread_attr_t attributes;
  int error = pthread_attr_init(&attributes);
  if (error != 0)
    throw std::system_error(error, std::generic_category(), "WorkerThread: thread attributes");
  error = pthread_attr_setstacksize(&attributes, stackSize);
  if (error == 0) {
    auto owned = std::make_unique<std::function<void()>>(std::move(body));
    error = pthread_create(&mThread, &attributes, &runBody, owned.get());
    if (error == 0)
      owned.release(); // the thread deletes it
  }
  pthread_attr_destroy(&attributes);
  // Checked after the attributes are destroyed, so a failed start releases them too.
  if (error != 0)
    throw std::system_error(error, std::generic_category(), "WorkerThread: cannot start a thread");
  mJoinable = true;
}

WorkerThread::~WorkerThread() {
  if (mJoinable)
    pthread_detach(mThread);
}

void WorkerThread::join() {
  if (!mJoinable)
    throw std::logic_error("WorkerThread: not joinable");
  if (pthread_equal(mThread, pthread_self()))
    throw std::logic_error("boost thread: trying joining itself");
  const int error = pthread_join(mThread, nullptr);
  if (error != 0)
    throw std::system_error(error, std::generic_category(), "WorkerThread: join failed");
  // A failed join leaves this set, so the destructor still detaches the thread.
  mJoinable = false;
}

} // namespace util
