//===- vrdx/LogFormatter.h - One log record built from a format -----------===//
#ifndef VRDX_LOGFORMATTER_H
#define VRDX_LOGFORMATTER_H

#include "vrd/Export.h"
#include "vrd/LogLevel.h"
#include "vrd/Status.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace vrdx {

class URI;
class BoundingBox;
class Reports;

/// One log record. Construct it with a level and a Boost.Format format
/// ("%1%", "%s", "%.2f", "%%"), feed the values in order with operator%, and
/// let it go out of scope: the destructor renders the text and hands it to
/// the logging core, which applies the global level and the handlers' level
/// sets. A record that no handler can take when it starts is not rendered
/// unless its text is asked for or a handler wants it by the time it ends;
/// its format and value-count errors are raised all the same. Numbers are
/// written in the classic locale whatever the global locale is. Narrow text
/// is UTF-8 (invalid bytes are dropped, an embedded NUL ends it); all text is
/// wide inside. Built, fed and destroyed on one thread; not copyable.
class VRD_API LogFormatter {
public:
  /// Format "%1%".
  explicit LogFormatter(vrd::LogLevel level);
  LogFormatter(vrd::LogLevel level, const std::string& format);
  LogFormatter(vrd::LogLevel level, const std::wstring& format);
  /// The format is prefix + ": " + format, or the format alone when the
  /// prefix is empty. The prefix is part of the format ("%" in it counts).
  LogFormatter(vrd::LogLevel level, const std::string& format, const std::string& prefix);
  LogFormatter(vrd::LogLevel level, const std::wstring& format, const std::string& prefix);
  LogFormatter(vrd::LogLevel level, const std::wstring& format, const std::wstring& prefix);
  /// The format is prefix + ": " + format when \p prefix is not null (so an
  /// empty prefix gives ": " + format), the format alone when it is null. A
  /// null format is the empty text.
  LogFormatter(vrd::LogLevel level, const char* format, const char* prefix);
  LogFormatter(vrd::LogLevel level, const wchar_t* format, const wchar_t* prefix);
  /// Format "%1%" already fed with \p e.what(), so "%" in it is kept.
  LogFormatter(vrd::LogLevel level, const std::exception& e);
  /// Format "%1%" already fed with \p text immediately followed by e.what().
  LogFormatter(vrd::LogLevel level, const std::string& text, const std::exception& e);

  LogFormatter(const LogFormatter&) = delete;
  LogFormatter& operator=(const LogFormatter&) = delete;

  /// Renders the text and emits it as one record. Never throws: a record with
  /// too few values is emitted with the missing values left empty, and a
  /// failing handler (an unopenable log file) is ignored here.
  virtual ~LogFormatter();

  // Each operator% feeds the next placeholder and answers the formatter. It
  // throws Boost.Format's too-many-args error when no placeholder is left
  // (the record is still emitted at destruction).
  LogFormatter& operator%(float v);
  LogFormatter& operator%(double v);
  LogFormatter& operator%(int v);
  LogFormatter& operator%(short v);
  /// Also long, which is the same type here.
  LogFormatter& operator%(int64_t v);
  LogFormatter& operator%(unsigned int v);
  LogFormatter& operator%(unsigned short v);
  /// Also unsigned long and size_t, the same type here.
  LogFormatter& operator%(uint64_t v);
  /// A decimal number, never a character.
  LogFormatter& operator%(signed char v);
  /// A decimal number, never a character.
  LogFormatter& operator%(unsigned char v);
  /// The integer value.
  LogFormatter& operator%(const vrd::Status& v);
  /// The integer value.
  LogFormatter& operator%(const vrd::LogLevel& v);
  /// "(null)" for a null pointer.
  LogFormatter& operator%(const char* v);
  /// "(null)" for a null pointer.
  LogFormatter& operator%(const wchar_t* v);
  LogFormatter& operator%(const std::string& v);
  LogFormatter& operator%(const std::wstring& v);
  /// "(2) [ a, b ]"; "(0) [ ]" when empty.
  LogFormatter& operator%(const std::vector<std::string>& v);
  /// "(2) [ a, b ]"; "(0) [ ]" when empty.
  LogFormatter& operator%(const std::vector<std::wstring>& v);
  /// "(1) [ 0.5 ]", each value in the default six-digit form.
  LogFormatter& operator%(const std::vector<double>& v);
  /// As log(v.data(), v.size()): "array (2) [1, 2]".
  LogFormatter& operator%(const std::vector<unsigned int>& v);
  /// The URI's text; "(invalid url pointer)" for an empty pointer and
  /// "(invalid url content)" for a URI that is not valid.
  LogFormatter& operator%(const std::shared_ptr<URI>& v);
  /// "[ (minx, maxx) (miny, maxy) (minz, maxz) ]".
  LogFormatter& operator%(const BoundingBox& v);
  /// The report-set form of vrdx::DebugUtils: "reports {", a line feed, one
  /// line per non-empty list, "}"; "reports {\n}" for an empty pointer.
  LogFormatter& operator%(const std::shared_ptr<Reports>& v);

  /// Feeds one value: "array (" count ") [" the values joined by ", " "]".
  LogFormatter& log(const uint32_t* values, size_t count);

protected:
  /// The complete rendered text. Throws Boost.Format's too-few-args error
  /// while values are missing.
  std::wstring getMessage() const;

private:
  class LogFormatterImpl;
  LogFormatterImpl* mImpl;
};

} // namespace vrdx

#endif // VRDX_LOGFORMATTER_H
