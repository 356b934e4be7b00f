//===- core/logging/LogFormatter.cpp - vrdx::LogFormatter -----------------===//
#include "vrdx/LogFormatter.h"

#include "core/logging/LogCore.h"

#include "util/StringConversion.h"
#include "vrdx/BoundingBox.h"
#include "vrdx/DebugUtils.h"
#include "vrdx/Reports.h"
#include "vrdx/URI.h"

#include <boost/format.hpp>

#include <boost/container/small_vector.hpp>

#include <locale>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>

namespace vrdx {

// Named rather than anonymous: LogFormatter's implementation class holds
// these types.
namespace logformat {

// What parsing a format found: enough to raise the errors a full
// boost::wformat raises without building one.
struct ParsedFormat {
  std::string mNarrowKey; // the narrow text it was made from, if any
  std::wstring mText;
  size_t mExpectedArgs = 0;
  bool mBad = false;
};

// A value as fed, kept until the record is rendered. Narrow text stays
// narrow (it is converted when rendered, as it would have been when fed); a
// C wide string is fed back as one, since its type picks the formatting.
struct WideChars {
  std::wstring mText;
};
using PendingValue = std::variant<float, double, int, short, int64_t, unsigned int, unsigned short, uint64_t,
                                  std::string, std::wstring, WideChars>;

} // namespace logformat

using logformat::ParsedFormat;
using logformat::PendingValue;
using logformat::WideChars;

namespace {

std::shared_ptr<const ParsedFormat> parseFormat(std::wstring text, std::string narrowKey) {
  auto parsed = std::make_shared<ParsedFormat>();
  parsed->mNarrowKey = std::move(narrowKey);
  try {
    parsed->mExpectedArgs = boost::wformat(text, std::locale::classic()).expected_args();
  } catch (const boost::io::bad_format_string&) {
    parsed->mBad = true;
  }
  parsed->mText = std::move(text);
  return parsed;
}

// Formats parsed on this thread, by their narrow or wide text. Per thread, so
// a record never waits for another thread; emptied when full, because
// formats built at run time would otherwise grow it without bound.
class FormatCache {
public:
  static constexpr size_t kCapacity = 256;

  std::shared_ptr<const ParsedFormat> narrow(std::string_view format) {
    auto it = mNarrow.find(format);
    if (it != mNarrow.end())
      return it->second;
    makeRoom();
    auto parsed = parseFormat(util::toUTF16FromOSNarrow(format), std::string(format));
    mNarrow.emplace(parsed->mNarrowKey, parsed);
    return parsed;
  }

  std::shared_ptr<const ParsedFormat> wide(const std::wstring& format) {
    auto it = mWide.find(format);
    if (it != mWide.end())
      return it->second;
    makeRoom();
    auto parsed = parseFormat(format, std::string());
    mWide.emplace(parsed->mText, parsed);
    return parsed;
  }

private:
  void makeRoom() {
    if (mNarrow.size() + mWide.size() >= kCapacity) {
      mNarrow.clear();
      mWide.clear();
    }
  }

  // Keys view the texts of the parsed formats they map to.
  std::unordered_map<std::string_view, std::shared_ptr<const ParsedFormat>> mNarrow;
  std::unordered_map<std::wstring_view, std::shared_ptr<const ParsedFormat>> mWide;
};

// Plain values, so a record made while the thread's objects are being
// destroyed finds no cache instead of a destroyed one.
thread_local FormatCache* tCache = nullptr;
thread_local bool tCacheGone = false;

struct FormatCacheOwner {
  ~FormatCacheOwner() {
    delete tCache;
    tCache = nullptr;
    tCacheGone = true;
  }
};
thread_local FormatCacheOwner tCacheOwner;

// This thread's cache; null while the thread's objects are destroyed.
FormatCache* threadCache() {
  if (tCache == nullptr && !tCacheGone) {
    (void)&tCacheOwner; // registers the owner's destructor for this thread
    tCache = new FormatCache;
  }
  return tCache;
}

std::shared_ptr<const ParsedFormat> parsedNarrow(std::string_view format) {
  FormatCache* cache = threadCache();
  return cache != nullptr ? cache->narrow(format) : parseFormat(util::toUTF16FromOSNarrow(format), std::string());
}

std::shared_ptr<const ParsedFormat> parsedWide(const std::wstring& format) {
  FormatCache* cache = threadCache();
  return cache != nullptr ? cache->wide(format) : parseFormat(format, std::string());
}

} // namespace

// Narrow text (formats, prefixes, values) is UTF-8 and ends at its first NUL
// (util::toUTF16FromOSNarrow).
//
// A record that no handler can take is not rendered: it keeps its values and
// raises the errors a rendering would (bad format, one value too many) from
// the parsed format. It is rendered after all when its text is asked for or
// when a handler wants its level by the time it is emitted.
class LogFormatter::LogFormatterImpl {
public:
  // The classic locale: numbers never follow the host's global locale.
  LogFormatterImpl(vrd::LogLevel level, const std::wstring& format) : mLevel(level) {
    if (LogImpl::isLevelWanted(level))
      mFormat.emplace(format, std::locale::classic());
    else
      setParsed(parsedWide(format));
  }
  LogFormatterImpl(vrd::LogLevel level, std::string_view format) : mLevel(level) {
    if (LogImpl::isLevelWanted(level))
      mFormat.emplace(util::toUTF16FromOSNarrow(format), std::locale::classic());
    else
      setParsed(parsedNarrow(format));
  }
  virtual ~LogFormatterImpl() = default;

  template <typename T> void feed(T&& value) {
    if (mFormat) {
      replay(value);
      return;
    }
    checkRoomForValue();
    mPending.emplace_back(std::in_place_type<std::decay_t<T>>, std::forward<T>(value));
  }
  void feed(const wchar_t* value) {
    if (mFormat) {
      *mFormat % value;
      return;
    }
    checkRoomForValue();
    mPending.emplace_back(std::in_place_type<WideChars>, WideChars{value});
  }

  /// The full format with every value fed so far.
  boost::wformat& rendered() {
    if (!mFormat) {
      mFormat.emplace(mParsed->mText, std::locale::classic());
      for (const PendingValue& value : mPending)
        std::visit([this](const auto& v) { replay(v); }, value);
      mPending.clear();
      mParsed.reset();
    }
    return *mFormat;
  }

  vrd::LogLevel mLevel;

private:
  // The error boost::wformat raises for a value no placeholder is left for.
  void checkRoomForValue() const {
    if (mPending.size() >= mParsed->mExpectedArgs)
      boost::throw_exception(boost::io::too_many_args(mPending.size(), mParsed->mExpectedArgs));
  }

  void setParsed(std::shared_ptr<const ParsedFormat> parsed) {
    if (parsed->mBad)
      boost::wformat(parsed->mText, std::locale::classic()); // raises the parser's own error
    mParsed = std::move(parsed);
  }

  template <typename T> void replay(const T& v) { *mFormat % v; }
  void replay(const std::string& v) { *mFormat % util::toUTF16FromOSNarrow(v); }
  void replay(const WideChars& v) { *mFormat % v.mText.c_str(); }

  std::optional<boost::wformat> mFormat;
  std::shared_ptr<const ParsedFormat> mParsed;
  boost::container::small_vector<PendingValue, 4> mPending;
};

static std::wstring joinPrefix(const std::wstring& format, const std::wstring& prefix) {
  return prefix.empty() ? format : prefix + L": " + format;
}

LogFormatter::LogFormatter(vrd::LogLevel level) : mImpl(new LogFormatterImpl(level, std::string_view("%1%"))) {}

LogFormatter::LogFormatter(vrd::LogLevel level, const std::string& format)
    : mImpl(new LogFormatterImpl(level, std::string_view(format))) {}

LogFormatter::LogFormatter(vrd::LogLevel level, const std::wstring& format)
    : mImpl(new LogFormatterImpl(level, format)) {}

LogFormatter::LogFormatter(vrd::LogLevel level, const std::string& format, const std::string& prefix)
    : mImpl(new LogFormatterImpl(level,
                                 joinPrefix(util::toUTF16FromOSNarrow(format), util::toUTF16FromOSNarrow(prefix)))) {}

LogFormatter::LogFormatter(vrd::LogLevel level, const std::wstring& format, const std::string& prefix)
    : mImpl(new LogFormatterImpl(level, joinPrefix(format, util::toUTF16FromOSNarrow(prefix)))) {}

LogFormatter::LogFormatter(vrd::LogLevel level, const std::wstring& format, const std::wstring& prefix)
    : mImpl(new LogFormatterImpl(level, joinPrefix(format, prefix))) {}

// Unlike the string forms, a non-null empty prefix still gives ": ".
LogFormatter::LogFormatter(vrd::LogLevel level, const char* format, const char* prefix)
    : mImpl(prefix == nullptr ? new LogFormatterImpl(level, std::string_view(format != nullptr ? format : ""))
                              : new LogFormatterImpl(level, util::toUTF16FromOSNarrow(prefix) + L": " +
                                                                (format != nullptr ? util::toUTF16FromOSNarrow(format)
                                                                                   : std::wstring()))) {}

LogFormatter::LogFormatter(vrd::LogLevel level, const wchar_t* format, const wchar_t* prefix)
    : mImpl(new LogFormatterImpl(level, (prefix != nullptr ? std::wstring(prefix) + L": " : std::wstring()) +
                                            (format != nullptr ? std::wstring(format) : std::wstring()))) {}

LogFormatter::LogFormatter(vrd::LogLevel level, const std::exception& e) : LogFormatter(level) {
  mImpl->feed(std::string(e.what()));
}

LogFormatter::LogFormatter(vrd::LogLevel level, const std::string& text, const std::exception& e)
    : LogFormatter(level) {
  mImpl->feed(text + e.what());
}

LogFormatter::~LogFormatter() {
  try {
    if (LogImpl::isLevelWanted(mImpl->mLevel)) {
      boost::wformat& format = mImpl->rendered();
      std::wstring text;
      try {
        text = format.str();
      } catch (const boost::io::too_few_args&) {
        // Emit what there is, the missing values left empty.
        format.exceptions(boost::io::all_error_bits & ~boost::io::too_few_args_bit);
        text = format.str();
      }
      LogImpl::log(text, mImpl->mLevel);
    }
  } catch (...) {
    // A failing handler (an unopenable log file) must not end the caller.
  }
  delete mImpl;
}

std::wstring LogFormatter::getMessage() const {
  return mImpl->rendered().str();
}

LogFormatter& LogFormatter::operator%(float v) {
  mImpl->feed(v);
  return *this;
}

LogFormatter& LogFormatter::operator%(double v) {
  mImpl->feed(v);
  return *this;
}

LogFormatter& LogFormatter::operator%(int v) {
  mImpl->feed(v);
  return *this;
}

LogFormatter& LogFormatter::operator%(short v) {
  mImpl->feed(v);
  return *this;
}

LogFormatter& LogFormatter::operator%(int64_t v) {
  mImpl->feed(v);
  return *this;
}

LogFormatter& LogFormatter::operator%(unsigned int v) {
  mImpl->feed(v);
  return *this;
}

LogFormatter& LogFormatter::operator%(unsigned short v) {
  mImpl->feed(v);
  return *this;
}

LogFormatter& LogFormatter::operator%(uint64_t v) {
  mImpl->feed(v);
  return *this;
}

LogFormatter& LogFormatter::operator%(signed char v) {
  mImpl->feed(static_cast<int>(v));
  return *this;
}

LogFormatter& LogFormatter::operator%(unsigned char v) {
  mImpl->feed(static_cast<int>(v));
  return *this;
}

LogFormatter& LogFormatter::operator%(const vrd::Status& v) {
  mImpl->feed(static_cast<int32_t>(v));
  return *this;
}

LogFormatter& LogFormatter::operator%(const vrd::LogLevel& v) {
  mImpl->feed(static_cast<int32_t>(v));
  return *this;
}

LogFormatter& LogFormatter::operator%(const char* v) {
  if (v != nullptr)
    mImpl->feed(std::string(v));
  else
    mImpl->feed(std::wstring(L"(null)"));
  return *this;
}

LogFormatter& LogFormatter::operator%(const wchar_t* v) {
  mImpl->feed(v != nullptr ? v : L"(null)");
  return *this;
}

LogFormatter& LogFormatter::operator%(const std::string& v) {
  mImpl->feed(v);
  return *this;
}

LogFormatter& LogFormatter::operator%(const std::wstring& v) {
  mImpl->feed(v);
  return *this;
}

// "(n) [ a, b ]", or "(0) [ ]".
template <typename Char, typename Item, typename Write>
static std::basic_string<Char> listText(const std::vector<Item>& items, Write write) {
  std::basic_ostringstream<Char> os;
  os.imbue(std::locale::classic());
  os << '(' << items.size() << ") [ ";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i != 0)
      os << ", ";
    write(os, items[i]);
  }
  os << (items.empty() ? "]" : " ]");
  return os.str();
}

LogFormatter& LogFormatter::operator%(const std::vector<std::string>& v) {
  mImpl->feed(listText<char>(v, [](std::ostream& os, const std::string& s) { os << s; }));
  return *this;
}

LogFormatter& LogFormatter::operator%(const std::vector<std::wstring>& v) {
  mImpl->feed(listText<wchar_t>(v, [](std::wostream& os, const std::wstring& s) { os << s; }));
  return *this;
}

LogFormatter& LogFormatter::operator%(const std::vector<double>& v) {
  mImpl->feed(listText<wchar_t>(v, [](std::wostream& os, double d) { os << d; }));
  return *this;
}

LogFormatter& LogFormatter::operator%(const std::vector<unsigned int>& v) {
  return log(v.data(), v.size());
}

LogFormatter& LogFormatter::operator%(const std::shared_ptr<URI>& v) {
  if (!v)
    mImpl->feed(static_cast<const wchar_t*>(L"(invalid url pointer)"));
  else if (!v->isValid())
    mImpl->feed(static_cast<const wchar_t*>(L"(invalid url content)"));
  else
    mImpl->feed(v->wstring());
  return *this;
}

// The debug text form of a box or a report set, numbers in the classic
// locale like the rest of the record.
template <typename T> static std::wstring debugText(const T& value) {
  std::wostringstream os;
  os.imbue(std::locale::classic());
  DebugUtils::operator<<(os, value);
  return os.str();
}

LogFormatter& LogFormatter::operator%(const BoundingBox& v) {
  mImpl->feed(debugText(v));
  return *this;
}

LogFormatter& LogFormatter::operator%(const std::shared_ptr<Reports>& v) {
  mImpl->feed(debugText(v));
  return *this;
}

LogFormatter& LogFormatter::log(const uint32_t* values, size_t count) {
  std::wostringstream os;
  os.imbue(std::locale::classic());
  os << L"array (" << count << L") [";
  for (size_t i = 0; i < count; ++i)
    os << (i != 0 ? L", " : L"") << values[i];
  os << L']';
  mImpl->feed(os.str());
  return *this;
}

} // namespace vrdx
