//===- core/logging/LogFormatter.cpp - vrdx::LogFormatter -----------------===//
#include "vrdx/LogFormatter.h"

#include "core/logging/LogCore.h"

#include "util/StringConversion.h"
#include "vrdx/BoundingBox.h"
#include "vrdx/DebugUtils.h"
#include "vrdx/URI.h"

#include <boost/format.hpp>

#include <locale>
#include <sstream>

namespace vrdx {

// Narrow text (formats, prefixes, values) is UTF-8 and ends at its first NUL
// (util::toUTF16FromOSNarrow).
class LogFormatter::LogFormatterImpl {
public:
  // The classic locale: numbers never follow the host's global locale.
  LogFormatterImpl(vrd::LogLevel level, const std::wstring& format)
      : mLevel(level), mFormat(format, std::locale::classic()) {}
  virtual ~LogFormatterImpl() = default;

  vrd::LogLevel mLevel;
  boost::wformat mFormat;
};

static std::wstring joinPrefix(const std::wstring& format, const std::wstring& prefix) {
  return prefix.empty() ? format : prefix + L": " + format;
}

LogFormatter::LogFormatter(vrd::LogLevel level) : mImpl(new LogFormatterImpl(level, L"%1%")) {}

LogFormatter::LogFormatter(vrd::LogLevel level, const std::string& format)
    : mImpl(new LogFormatterImpl(level, util::toUTF16FromOSNarrow(format))) {}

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
    : mImpl(
          new LogFormatterImpl(level, (prefix != nullptr ? util::toUTF16FromOSNarrow(prefix) + L": " : std::wstring()) +
                                          (format != nullptr ? util::toUTF16FromOSNarrow(format) : std::wstring()))) {}

LogFormatter::LogFormatter(vrd::LogLevel level, const wchar_t* format, const wchar_t* prefix)
    : mImpl(new LogFormatterImpl(level, (prefix != nullptr ? std::wstring(prefix) + L": " : std::wstring()) +
                                            (format != nullptr ? std::wstring(format) : std::wstring()))) {}

LogFormatter::LogFormatter(vrd::LogLevel level, const std::exception& e) : LogFormatter(level) {
  mImpl->mFormat % util::toUTF16FromOSNarrow(e.what());
}

LogFormatter::LogFormatter(vrd::LogLevel level, const std::string& text, const std::exception& e)
    : LogFormatter(level) {
  mImpl->mFormat % util::toUTF16FromOSNarrow(text + e.what());
}

LogFormatter::~LogFormatter() {
  try {
    if (LogImpl::isLevelWanted(mImpl->mLevel)) {
      std::wstring text;
      try {
        text = mImpl->mFormat.str();
      } catch (const boost::io::too_few_args&) {
        // Emit what there is, the missing values left empty.
        mImpl->mFormat.exceptions(boost::io::all_error_bits & ~boost::io::too_few_args_bit);
        text = mImpl->mFormat.str();
      }
      LogImpl::log(text, mImpl->mLevel);
    }
  } catch (...) {
    // A failing handler (an unopenable log file) must not end the caller.
  }
  delete mImpl;
}

std::wstring LogFormatter::getMessage() const {
  return mImpl->mFormat.str();
}

LogFormatter& LogFormatter::operator%(float v) {
  mImpl->mFormat % v;
  return *this;
}

LogFormatter& LogFormatter::operator%(double v) {
  mImpl->mFormat % v;
  return *this;
}

LogFormatter& LogFormatter::operator%(int v) {
  mImpl->mFormat % v;
  return *this;
}

LogFormatter& LogFormatter::operator%(short v) {
  mImpl->mFormat % v;
  return *this;
}

LogFormatter& LogFormatter::operator%(int64_t v) {
  mImpl->mFormat % v;
  return *this;
}

LogFormatter& LogFormatter::operator%(unsigned int v) {
  mImpl->mFormat % v;
  return *this;
}

LogFormatter& LogFormatter::operator%(unsigned short v) {
  mImpl->mFormat % v;
  return *this;
}

LogFormatter& LogFormatter::operator%(uint64_t v) {
  mImpl->mFormat % v;
  return *this;
}

LogFormatter& LogFormatter::operator%(signed char v) {
  mImpl->mFormat % static_cast<int>(v);
  return *this;
}

LogFormatter& LogFormatter::operator%(unsigned char v) {
  mImpl->mFormat % static_cast<int>(v);
  return *this;
}

LogFormatter& LogFormatter::operator%(const vrd::Status& v) {
  mImpl->mFormat % static_cast<int32_t>(v);
  return *this;
}

LogFormatter& LogFormatter::operator%(const vrd::LogLevel& v) {
  mImpl->mFormat % static_cast<int32_t>(v);
  return *this;
}

LogFormatter& LogFormatter::operator%(const char* v) {
  mImpl->mFormat % (v != nullptr ? util::toUTF16FromOSNarrow(v) : std::wstring(L"(null)"));
  return *this;
}

LogFormatter& LogFormatter::operator%(const wchar_t* v) {
  mImpl->mFormat % (v != nullptr ? v : L"(null)");
  return *this;
}

LogFormatter& LogFormatter::operator%(const std::string& v) {
  mImpl->mFormat % util::toUTF16FromOSNarrow(v);
  return *this;
}

LogFormatter& LogFormatter::operator%(const std::wstring& v) {
  mImpl->mFormat % v;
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
  mImpl->mFormat %
      util::toUTF16FromOSNarrow(listText<char>(v, [](std::ostream& os, const std::string& s) { os << s; }));
  return *this;
}

LogFormatter& LogFormatter::operator%(const std::vector<std::wstring>& v) {
  mImpl->mFormat % listText<wchar_t>(v, [](std::wostream& os, const std::wstring& s) { os << s; });
  return *this;
}

LogFormatter& LogFormatter::operator%(const std::vector<double>& v) {
  mImpl->mFormat % listText<wchar_t>(v, [](std::wostream& os, double d) { os << d; });
  return *this;
}

LogFormatter& LogFormatter::operator%(const std::vector<unsigned int>& v) {
  return log(v.data(), v.size());
}

LogFormatter& LogFormatter::operator%(const std::shared_ptr<URI>& v) {
  if (!v)
    mImpl->mFormat % L"(invalid url pointer)";
  else if (!v->isValid())
    mImpl->mFormat % L"(invalid url content)";
  else
    mImpl->mFormat % v->wstring();
  return *this;
}

LogFormatter& LogFormatter::operator%(const BoundingBox& v) {
  std::wostringstream os;
  os.imbue(std::locale::classic());
  DebugUtils::operator<<(os, v);
  mImpl->mFormat % os.str();
  return *this;
}

LogFormatter& LogFormatter::log(const uint32_t* values, size_t count) {
  std::wostringstream os;
  os.imbue(std::locale::classic());
  os << L"array (" << count << L") [";
  for (size_t i = 0; i < count; ++i)
    os << (i != 0 ? L", " : L"") << values[i];
  os << L']';
  mImpl->mFormat % os.str();
  return *this;
}

} // namespace vrdx
