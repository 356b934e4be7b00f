//===- core/decoders/CSVCellStore.h - The strings of a table's cells ------===//
#ifndef VRD_CORE_DECODERS_CSVCELLSTORE_H
#define VRD_CORE_DECODERS_CSVCELLSTORE_H

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace vrdx::csv {

// The cells' texts, in blocks that never move, shared by every cell: one
// allocation per block of string objects instead of a control block per cell,
// and no block so large that each decode maps fresh pages for it. A string is
// built in place from its characters, so its slot is written once.
class CellStore {
public:
  static constexpr std::size_t kBlockSize = 2048;

  CellStore() = default;
  CellStore(const CellStore&) = delete;
  CellStore& operator=(const CellStore&) = delete;

  ~CellStore() {
    for (std::size_t b = 0; b < mBlocks.size(); ++b) {
      const std::size_t built = b + 1 == mBlocks.size() ? mUsed : kBlockSize;
      for (std::size_t i = 0; i < built; ++i)
        std::launder(reinterpret_cast<std::wstring*>(&mBlocks[b][i]))->~basic_string();
    }
  }

  // A string made of the characters from \p first to \p last, which may be
  // any iterators that std::wstring's range constructor takes.
  template <typename Iterator> const std::wstring* add(Iterator first, Iterator last) {
    if (mUsed == kBlockSize || mBlocks.empty()) {
      // Not value-initialised: each slot is written once, by its string.
      mBlocks.push_back(std::unique_ptr<Slot[]>(new Slot[kBlockSize]));
      mUsed = 0;
    }
    const std::wstring* text = new (&mBlocks.back()[mUsed]) std::wstring(first, last);
    ++mUsed;
    return text;
  }

private:
  struct Slot {
    alignas(std::wstring) unsigned char bytes[sizeof(std::wstring)];
  };
  std::vector<std::unique_ptr<Slot[]>> mBlocks;
  std::size_t mUsed = 0;
};

} // namespace vrdx::csv

#endif // VRD_CORE_DECODERS_CSVCELLSTORE_H
