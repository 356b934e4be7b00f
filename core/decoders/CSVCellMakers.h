//===- core/decoders/CSVCellMakers.h - The strings of CSV cells -----------===//
#ifndef VRD_CORE_DECODERS_CSVCELLMAKERS_H
#define VRD_CORE_DECODERS_CSVCELLMAKERS_H

#include "core/decoders/ByteWords.h"
#include "core/decoders/CSVCellStore.h"
#include "core/decoders/CSVRecentCells.h"
#include "core/decoders/CleanUTF8Iterator.h"

#include <cstddef>
#include <string>

namespace vrdx::csv {

// The steps below run once a cell inside the split loop, which they are
// forced into: as functions of a header they no longer count as called once,
// and a call per cell costs more than their size.

// Makes the strings of cells from wide characters.
class WideCellMaker {
public:
  WideCellMaker(CellStore& store, std::size_t cellBound) : mStore(store), mRecent(cellBound) {}

  // A cell of \p column made of the characters [first, last), which stay in
  // place while cells are made.
  [[gnu::always_inline]] const std::wstring* fromText(const wchar_t* first, const wchar_t* last, std::size_t column) {
    const auto make = [&]() __attribute__((always_inline)) {
      return mStore.add(first, last);
    };
    return mRecent.findOrMake(first, last, column, RecentCells<wchar_t>::Source::kStays, make);
  }

  // A cell of \p column made of \p characters, which the caller will
  // overwrite.
  [[gnu::always_inline]] const std::wstring* fromBuffer(const std::wstring& characters, std::size_t column) {
    const wchar_t* const first = characters.data();
    const wchar_t* const last = first + characters.size();
    const auto make = [&]() __attribute__((always_inline)) {
      return mStore.add(first, last);
    };
    return mRecent.findOrMake(first, last, column, RecentCells<wchar_t>::Source::kOverwritten, make);
  }

private:
  CellStore& mStore;
  RecentCells<wchar_t> mRecent;
};

// Makes the strings of cells from cleaned UTF-8.
class UTF8CellMaker {
public:
  UTF8CellMaker(CellStore& store, std::size_t cellBound)
      : mStore(store), mRecent(cellBound), mDecoded(store, cellBound) {}

  // A cell of \p column made of the bytes [first, last), which stay in place
  // while cells are made.
  [[gnu::always_inline]] const std::wstring* fromText(const char* first, const char* last, std::size_t column) {
    const auto make = [&]() __attribute__((always_inline)) {
      return add(first, last);
    };
    return mRecent.findOrMake(first, last, column, RecentCells<char>::Source::kStays, make);
  }

  // A cell of \p column made of \p bytes, which the caller will overwrite:
  // remembered by its decoded characters.
  [[gnu::always_inline]] const std::wstring* fromBuffer(const std::string& bytes, std::size_t column) {
    const char* const first = bytes.data();
    const char* const last = first + bytes.size();
    mCharacters.assign(CleanUTF8Iterator(first), CleanUTF8Iterator(last));
    return mDecoded.fromBuffer(mCharacters, column);
  }

private:
  [[gnu::always_inline]] const std::wstring* add(const char* first, const char* last) {
    // ASCII bytes widen one to one, and the string's copy loop widens them
    // without decoding.
    if (isAscii(first, last))
      return mStore.add(reinterpret_cast<const unsigned char*>(first), reinterpret_cast<const unsigned char*>(last));
    return mStore.add(CleanUTF8Iterator(first), CleanUTF8Iterator(last));
  }

  CellStore& mStore;
  RecentCells<char> mRecent;
  WideCellMaker mDecoded;
  std::wstring mCharacters;
};

template <typename CharT> struct CellMakerFor;
template <> struct CellMakerFor<wchar_t> { using Type = WideCellMaker; };
template <> struct CellMakerFor<char> { using Type = UTF8CellMaker; };

} // namespace vrdx::csv

#endif // VRD_CORE_DECODERS_CSVCELLMAKERS_H
