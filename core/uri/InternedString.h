//===- core/uri/InternedString.h - Process-wide interned wide strings -----===//
//
// URI components and resolve-map keys and values are interned: equal texts
// share one stored copy, so tables can hash and compare handles instead of
// texts. The tables live only in the core (one copy per process).
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_URI_INTERNEDSTRING_H
#define VRD_CORE_URI_INTERNEDSTRING_H

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vrdx {

/// Which intern table a value lives in: general wide strings (shared with the
/// resolve maps) or file-system paths.
enum class InternTable { Strings, Paths };

/// A handle to an interned wide string. Two handles of one table are equal
/// exactly when their texts are equal. Copying is cheap; the stored text lives
/// as long as any handle. Thread-safe.
class InternedWString {
public:
  /// The empty text (shared, never stored in a table).
  InternedWString();
  explicit InternedWString(const std::wstring& text, InternTable table = InternTable::Strings);

  /// The handle of \p text when \p table already holds it, else nothing;
  /// stores nothing. A table that lacks a text has no handle equal to it, so
  /// look-ups of texts that may be unknown need not store them first.
  static std::optional<InternedWString> find(const std::wstring& text, InternTable table = InternTable::Strings);

  const std::wstring& get() const { return *mText; }
  bool operator==(const InternedWString& other) const { return mText == other.mText; }
  bool operator!=(const InternedWString& other) const { return mText != other.mText; }
  size_t hash() const { return std::hash<const void*>()(mText); }

  /// Number of texts stored in \p table (for tests).
  static size_t tableSize(InternTable table);

private:
  // The stored copy. Texts that nearly every URI holds (the empty text and
  // the system's schemes) are stored for the life of the process and carry
  // no owner, so copying their handles touches no shared counter.
  const std::wstring* mText;
  std::shared_ptr<const std::wstring> mOwner;
};

struct InternedWStringHash {
  size_t operator()(const InternedWString& s) const { return s.hash(); }
};

} // namespace vrdx

#endif // VRD_CORE_URI_INTERNEDSTRING_H
