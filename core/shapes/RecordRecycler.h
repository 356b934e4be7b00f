//===- core/shapes/RecordRecycler.h - Reuse of released fixed-size records -===//
//
// A derivation makes its records on worker threads and the host releases the
// finished tree on its own thread, tree after tree. Handed straight back to
// the C library, that memory gathers at the top of the worker's heap, is
// returned to the system as soon as the tree goes, and the next tree faults
// it in again page by page, which costs more than the rules themselves. The
// recycler keeps released blocks of one size (up to a bound) and hands them
// to whichever thread asks next.
//
// Each thread keeps a short list of its own; full lists move between threads
// through one shared store in batches, so a lock is taken once per batch.
// Blocks beyond the store's bound go back to the C library.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_SHAPES_RECORDRECYCLER_H
#define VRD_CORE_SHAPES_RECORDRECYCLER_H

#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

/// Recycles blocks of Traits::kBlockSize bytes. Traits also gives
/// kBatchSize (blocks moved between a thread and the shared store at once)
/// and kMaxStoredBlocks (the shared store's bound). One recycler per Traits
/// type; all members are static and thread-safe.
template <typename Traits> class RecordRecycler {
public:
  static_assert(Traits::kBlockSize >= sizeof(void*), "a released block holds the link to the next");
  static_assert(Traits::kBatchSize > 0, "blocks move in batches of at least one");

  /// A block of kBlockSize bytes, aligned as operator new aligns: a released
  /// one if any, else a new one. Throws std::bad_alloc like operator new.
  static void* allocate() {
    ThreadList& list = tList;
    if (list.head == nullptr && list.state != ThreadList::CLOSED)
      takeBatch(list);
    if (Block* block = list.head) {
      list.head = block->next;
      --list.count;
      return block;
    }
    return ::operator new(Traits::kBlockSize);
  }

  /// Keeps \p block (from allocate(), of any thread) for reuse or returns it
  /// to the C library. Null is ignored.
  static void release(void* block) noexcept {
    if (block == nullptr)
      return;
    ThreadList& list = tList;
    if (list.state == ThreadList::UNREGISTERED)
      registerThread(list);
    if (list.state != ThreadList::OPEN) {
      // The thread is ending (or could not arrange to hand its list on).
      ::operator delete(block);
      return;
    }
    auto* released = static_cast<Block*>(block);
    released->next = list.head;
    list.head = released;
    if (++list.count >= 2 * Traits::kBatchSize)
      giveBatch(list, Traits::kBatchSize);
  }

  /// Blocks in the shared store (not those of the threads' own lists).
  static std::size_t storedBlocks() {
    Store& store = sharedStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    return store.blocks;
  }

private:
  struct Block {
    Block* next;
  };

  struct Batch {
    Block* head;
    std::size_t count;
  };

  struct Store {
    Store() { batches.reserve(Traits::kMaxStoredBlocks / Traits::kBatchSize + 1); }
    std::mutex mutex;
    // Reserved up front, so storing a batch never allocates (it may not
    // throw); partial batches of ending threads may fill it before the bound.
    std::vector<Batch> batches;
    std::size_t blocks = 0;
  };

  /// A thread's own blocks. Trivially destructible, so that it stays usable
  /// while the thread's other thread-local objects are destroyed.
  struct ThreadList {
    enum State { UNREGISTERED, OPEN, CLOSED };
    Block* head = nullptr;
    std::size_t count = 0;
    State state = UNREGISTERED;
  };

  /// Hands the list of an ending thread on to the shared store.
  struct ThreadEnd {
    ~ThreadEnd() {
      ThreadList& list = tList;
      list.state = ThreadList::CLOSED;
      while (list.count != 0)
        giveBatch(list, list.count < Traits::kBatchSize ? list.count : Traits::kBatchSize);
    }
  };

  // Never destroyed: threads may release blocks during the program's exit.
  static Store& sharedStore() {
    static Store* store = new Store;
    return *store;
  }

  static void registerThread(ThreadList& list) noexcept {
    try {
      // Constructing the thread-local object registers its destructor.
      static thread_local ThreadEnd end;
      (void)end;
      list.state = ThreadList::OPEN;
    } catch (...) {
      list.state = ThreadList::CLOSED;
    }
  }

  static void takeBatch(ThreadList& list) {
    if (list.state == ThreadList::UNREGISTERED) {
      registerThread(list);
      if (list.state != ThreadList::OPEN)
        return;
    }
    Store& store = sharedStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    if (store.batches.empty())
      return;
    const Batch batch = store.batches.back();
    store.batches.pop_back();
    store.blocks -= batch.count;
    list.head = batch.head;
    list.count = batch.count;
  }

  /// Moves the first \p count blocks of \p list to the shared store, or to
  /// the C library when the store is full.
  static void giveBatch(ThreadList& list, std::size_t count) noexcept {
    Batch batch{list.head, count};
    Block* last = list.head;
    for (std::size_t i = 1; i < count; ++i)
      last = last->next;
    list.head = last->next;
    list.count -= count;
    last->next = nullptr;
    {
      Store& store = sharedStore();
      std::lock_guard<std::mutex> lock(store.mutex);
      if (store.blocks + count <= Traits::kMaxStoredBlocks && store.batches.size() < store.batches.capacity()) {
        store.batches.push_back(batch);
        store.blocks += count;
        return;
      }
    }
    while (Block* block = batch.head) {
      batch.head = block->next;
      ::operator delete(block);
    }
  }

  static thread_local ThreadList tList;
};

template <typename Traits> thread_local typename RecordRecycler<Traits>::ThreadList RecordRecycler<Traits>::tList;

#endif // VRD_CORE_SHAPES_RECORDRECYCLER_H
