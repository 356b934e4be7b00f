//===- core/uri/InternedString.h - Process-wide interned wide strings -----===//
//
// URI components and resolve-map keys and values are interned: equal texts
// share one stored copy, so tables can hash and compare handles instead of
// texts. The tables live only in the core (one copy per process).
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_URI_INTERNEDSTRING_H
#define VRD_CORE_URI_INTERNEDSTRING_H

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vrdx {

class ThreadInternCache;

/// Which intern table a value lives in: general wide strings (shared with the
/// resolve maps) or file-system paths.
enum class InternTable { Strings, Paths };

/// One stored text. Texts kept for the life of the process carry no count,
/// so handles to them touch no shared memory when copied or dropped. A
/// counted node that nothing refers to any more may be reused for another
/// text (SpareNodes): only then do its text, hash and table change.
struct alignas(16) InternNode {
  InternNode(std::wstring text, size_t hash, InternTable table, bool pinned)
      : mText(std::move(text)), mHash(hash), mTable(table), mPinned(pinned) {}

  std::wstring mText;
  size_t mHash;
  InternTable mTable;
  const bool mPinned;
  std::atomic<uint32_t> mRefs{1};
};

/// A handle to an interned wide string. Two handles of one table are equal
/// exactly when their texts are equal. Copying is cheap; the stored text lives
/// as long as any handle. Thread-safe.
class InternedWString {
public:
  /// The empty text (shared, never stored in a table).
  InternedWString() : mNode(emptyNode()) {}
  explicit InternedWString(const std::wstring& text, InternTable table = InternTable::Strings);
  /// Takes over \p text when it is new to the table.
  explicit InternedWString(std::wstring&& text, InternTable table = InternTable::Strings);
  /// The handle of \p text, copied only when it is new to the table: a text
  /// the table holds costs no allocation.
  static InternedWString of(std::wstring_view text, InternTable table = InternTable::Strings);

  InternedWString(const InternedWString& other) : mNode(other.mNode) { retain(); }
  InternedWString(InternedWString&& other) noexcept : mNode(other.mNode) { other.mNode = emptyNode(); }
  InternedWString& operator=(const InternedWString& other) {
    InternedWString copy(other);
    std::swap(mNode, copy.mNode);
    return *this;
  }
  InternedWString& operator=(InternedWString&& other) noexcept {
    std::swap(mNode, other.mNode);
    return *this;
  }
  ~InternedWString() { release(); }

  /// A text of a small set that most values share (schemes, extensions):
  /// kept for the life of the process while the bounded set of such texts
  /// has room, so its handles touch no shared counter; else interned as
  /// usual. Equal to every other handle of the text in the Strings table.
  static InternedWString common(std::wstring_view text);

  /// The handle of \p text when \p table already holds it, else nothing;
  /// stores nothing. A table that lacks a text has no handle equal to it, so
  /// look-ups of texts that may be unknown need not store them first.
  static std::optional<InternedWString> find(std::wstring_view text, InternTable table = InternTable::Strings);

  const std::wstring& get() const { return mNode->mText; }
  bool operator==(const InternedWString& other) const { return mNode == other.mNode; }
  bool operator!=(const InternedWString& other) const { return mNode != other.mNode; }
  size_t hash() const { return std::hash<const void*>()(mNode); }

  /// Number of counted texts stored in \p table (for tests); texts kept for
  /// the life of the process are not counted. The calling thread first gives
  /// back the counts it holds in reserve for texts it repeats, so only
  /// handles and other threads' reserves keep a text stored.
  static size_t tableSize(InternTable table);

private:
  friend class InternBatch;

  explicit InternedWString(InternNode* node) : mNode(node) {}

  static InternNode* emptyNode() {
    InternNode* node = sEmptyNode.load(std::memory_order_acquire);
    return node != nullptr ? node : makeEmptyNode();
  }
  static InternNode* makeEmptyNode();
  void retain() const {
    if (!mNode->mPinned)
      mNode->mRefs.fetch_add(1, std::memory_order_relaxed);
  }
  void release() {
    if (!mNode->mPinned)
      releaseCounted(mNode);
  }
  static void releaseCounted(InternNode* node);

  // Set once the fixed texts exist. Most handles start out empty: a read of
  // it costs less than a call that checks for first use.
  static std::atomic<InternNode*> sEmptyNode;

  InternNode* mNode;
};

/// Interns the few texts of one value (a URI's components and its text)
/// together. The texts a table must store or find in a shard wait for that
/// shard's cache line, which another core wrote last; the batch asks for all
/// of those lines before it locks the first shard, so that their transfers
/// overlap instead of following one another. Texts kept for good or held in
/// the thread's reserve are handed out at once.
class InternBatch {
public:
  InternBatch();
  InternBatch(const InternBatch&) = delete;
  InternBatch& operator=(const InternBatch&) = delete;

  /// Sets \p target to the handle of \p text, at once or by the next run();
  /// until then \p text must stay valid and \p target in place.
  void add(InternedWString& target, std::wstring_view text, InternTable table = InternTable::Strings);
  /// Hands out the handles the texts added since the last run are waiting for.
  void run();

private:
  struct Pending {
    InternedWString* mTarget;
    std::wstring_view mText;
    size_t mHash;
    InternTable mTable;
  };

  // A URI has at most five such texts, a composite and the URI nested in
  // it usually four together; more start a run early.
  std::array<Pending, 8> mPending;
  size_t mCount = 0;
  ThreadInternCache* mCache; // the thread's, looked up once
};

struct InternedWStringHash {
  size_t operator()(const InternedWString& s) const { return s.hash(); }
};

} // namespace vrdx

#endif // VRD_CORE_URI_INTERNEDSTRING_H
