//===- core/generation/DerivationWatch.cpp - Stopping a long derivation ---===//
#include "core/generation/DerivationWatch.h"

#include "core/generation/CancelQuery.h"
#include "core/processor/Processor.h"

#include "vrdx/StatusException.h"

#include <utility>

// Turns the host's wish to stop into cancel requests to the processors. The constructor records
// the calling thread as the watching one, so the watch must be built on the deriving thread.
DerivationWatch::DerivationWatch(CancelQuery& query, std::vector<Processor*> processors)
    : mQuery(query), mProcessors(std::move(processors)), mThread(std::this_thread::get_id()) {}

void DerivationWatch::poll() {
  // Once stopped, the query is not asked again; only the requests below are repeated.
  if (!mStopped) {
    try {
      mStopped = mQuery.askCancel();
    } catch (...) {
      // It is thrown on when every run is back.
      mFailure = std::current_exception();
      mStopped = true;
    }
  }
  if (mStopped) {
    for (Processor* processor : mProcessors)
      processor->requestCancel();
  }
}

void DerivationWatch::throwStop() const {
  if (mFailure)
    std::rethrow_exception(mFailure);
  throw vrdx::StatusException(vrd::STATUS_CANCELED);
}
