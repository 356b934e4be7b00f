//===- core/uri/InternedString.cpp - Process-wide interned wide strings ---===//
#include "core/uri/InternedString.h"

#include <array>
#include <mutex>
#include <string_view>
#include <unordered_map>

namespace vrdx {

namespace {

// Each table is split into shards by hash so that threads making URIs at the
// same time rarely wait for one another.
constexpr size_t kShardCount = 32;

struct Entry {
  const std::wstring* mText; // identifies the stored copy the entry refers to
  std::weak_ptr<const std::wstring> mHandle;
};

struct Shard {
  std::mutex mMutex;
  // Keys view the stored texts themselves, so each text is stored once.
  std::unordered_map<std::wstring_view, Entry> mEntries;
};

struct Table {
  std::array<Shard, kShardCount> mShards;

  Shard& shardOf(std::wstring_view text) { return mShards[std::hash<std::wstring_view>()(text) % kShardCount]; }
};

Table& tableOf(InternTable which) {
  // Never destroyed: handles may outlive static destruction order.
  static Table* strings = new Table;
  static Table* paths = new Table;
  return which == InternTable::Paths ? *paths : *strings;
}

std::shared_ptr<const std::wstring> intern(Table& table, const std::wstring& text) {
  Shard& shard = table.shardOf(text);
  std::lock_guard<std::mutex> lock(shard.mMutex);
  auto it = shard.mEntries.find(text);
  if (it != shard.mEntries.end()) {
    if (auto existing = it->second.mHandle.lock())
      return existing;
    // The last handle is going away right now; its deleter will find that the
    // entry no longer refers to its copy and leave the new one alone.
    shard.mEntries.erase(it);
  }
  auto* stored = new std::wstring(text);
  std::shared_ptr<const std::wstring> handle(stored, [&table](const std::wstring* dying) {
    Shard& owner = table.shardOf(*dying);
    {
      std::lock_guard<std::mutex> lock(owner.mMutex);
      auto found = owner.mEntries.find(*dying);
      if (found != owner.mEntries.end() && found->second.mText == dying)
        owner.mEntries.erase(found);
    }
    delete dying;
  });
  shard.mEntries.emplace(std::wstring_view(*stored), Entry{stored, handle});
  return handle;
}

// Texts kept for the life of the process; the first is the empty text.
const std::array<const std::wstring, 9>& pinnedTexts() {
  static const auto* pinned = new std::array<const std::wstring, 9>{L"",    L"file", L"builtin", L"memory", L"data",
                                                                    L"qbx", L"zip",  L"smb",     L"unc"};
  return *pinned;
}

const std::wstring* findPinned(const std::wstring& text) {
  for (const std::wstring& p : pinnedTexts())
    if (p == text)
      return &p;
  return nullptr;
}

} // namespace

InternedWString::InternedWString() : mText(&pinnedTexts()[0]) {}

InternedWString::InternedWString(const std::wstring& text, InternTable table) : mText(findPinned(text)) {
  if (mText == nullptr) {
    mOwner = intern(tableOf(table), text);
    mText = mOwner.get();
  }
}

std::optional<InternedWString> InternedWString::find(const std::wstring& text, InternTable which) {
  InternedWString found;
  if (const std::wstring* pinned = findPinned(text)) {
    found.mText = pinned;
    return found;
  }
  {
    Shard& shard = tableOf(which).shardOf(text);
    std::lock_guard<std::mutex> lock(shard.mMutex);
    auto it = shard.mEntries.find(text);
    if (it != shard.mEntries.end())
      found.mOwner = it->second.mHandle.lock();
  }
  if (!found.mOwner)
    return std::nullopt;
  found.mText = found.mOwner.get();
  return found;
}

size_t InternedWString::tableSize(InternTable which) {
  size_t n = 0;
  for (Shard& shard : tableOf(which).mShards) {
    std::lock_guard<std::mutex> lock(shard.mMutex);
    n += shard.mEntries.size();
  }
  return n;
}

} // namespace vrdx
