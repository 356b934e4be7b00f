//===- core/callbacks/DefaultSRLHandler.cpp - Rule records as text lines --===//
#include "core/callbacks/DefaultSRLHandler.h"

#include "core/callbacks/OutputText.h"

#include "util/StringConversion.h"
#include "vrdx/StatusException.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace vrd {

namespace {

// Turns rule records into text lines and hands them to the owning callbacks through four output
// handles. The constructor opens the generate-error log, while the error, print and report outputs
// are opened and closed by their own calls. A handle of 0 means not open, and writers then answer
// STATUS_OK without building a line. Report and attribute methods supply only a value formatter
// and a suffix; writeReport adds the common head, and writeArray adds the size and the value list
// on top of it.
constexpr const wchar_t* kErrorEncoderId = L"com.ostrell.vrd.core.SRLErrorEncoder";
constexpr const wchar_t* kPrintEncoderId = L"com.ostrell.vrd.core.SRLPrintEncoder";
constexpr const wchar_t* kReportEncoderId = L"com.ostrell.vrd.core.SRLReportEncoder";
constexpr const wchar_t* kLogEncoderId = L"(none)";

} // namespace

// Numbers are formatted with to_chars: the lines never follow the global
// locale and cost no stream per record.
static void appendPadded(std::wstring& line, std::string_view digits, size_t width) {
  // Pads on the left to align numbers to the right: "42" at width 5 gets three spaces. Longer
  // digits are written in full, never cut, so a wide number shifts the columns after it.
  if (digits.size() < width)
    line.append(width - digits.size(), L' ');
  line.append(digits.begin(), digits.end());
}

template <typename Int> static void appendInt(std::wstring& line, Int value, size_t width = 0, int base = 10) {
  // Holds any 64-bit value in the bases used here, 10 and 16; a 64-bit value in base 2 would need
  // 64 characters.
  char buffer[32];
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof(buffer), value, base);
  // to_chars writes no terminating zero, so the length comes from the end pointer it returns.
  appendPadded(line, std::string_view(buffer, static_cast<size_t>(r.ptr - buffer)), width);
}

// printf's "%.<precision>g".
static void appendGeneral(std::wstring& line, double value, int precision) {
  // Leaves ample room for the largest precision used here, 20 digits plus sign, point and
  // exponent.
  char buffer[64];
  const std::to_chars_result r =
      std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, precision);
  appendPadded(line, std::string_view(buffer, static_cast<size_t>(r.ptr - buffer)), 0);
}

// Callers must pass texts; a null one is written as "(null)" rather than read.
static void appendText(std::wstring& line, const wchar_t* text) {
  line.append(text != nullptr ? text : L"(null)");
}

// Quotes inside the text are not escaped, and a null text appears as '(null)', just as a text with
// those characters would.
static void appendQuoted(std::wstring& line, const wchar_t* text) {
  line.push_back(L'\'');
  appendText(line, text);
  line.push_back(L'\'');
}

static const wchar_t* boolText(bool value) {
  return value ? L"true" : L"false";
}

// "%3d %5d '%s' " for index, shape id and key.
static std::wstring reportHead(size_t isIndex, int32_t shapeID, const wchar_t* key) {
  std::wstring line;
  appendInt(line, isIndex, 3);
  line.push_back(L' ');
  appendInt(line, shapeID, 5);
  line.push_back(L' ');
  appendQuoted(line, key);
  line.push_back(L' ');
  return line;
}

DefaultSRLHandler::DefaultSRLHandler(SimpleOutputCallbacks& callbacks, SimpleOutputCallbacks::StringEncoding encoding,
                                     const wchar_t* generateErrorLogName)
    : mCallbacks(callbacks), mEncoding(encoding) {
  // Without a name the log handle stays 0, which makes generateError do nothing.
  if (generateErrorLogName == nullptr || generateErrorLogName[0] == L'\0')
    return;
  Status status = STATUS_OK;
  mGenerateErrorLog = mCallbacks.open(kLogEncoderId, CT_UNDEFINED, generateErrorLogName, mEncoding,
                                      SimpleOutputCallbacks::REPLACE, &status);
  if (status != STATUS_OK)
    throw vrdx::StatusException(status, "Failed to open a generate error log file/block at " +
                                            util::toOSNarrowFromUTF16(generateErrorLogName));
}

// Takes the handle member by reference, so that the three outputs share this code. While an output
// is open, a second open with another name answers STATUS_OK and keeps the first output.
Status DefaultSRLHandler::openOutput(uint64_t& handle, const wchar_t* encoderId, ContentType contentType,
                                     const wchar_t* name) {
  if (handle != 0)
    return STATUS_OK;
  Status status = STATUS_OK;
  handle = mCallbacks.open(encoderId, contentType, name, mEncoding, SimpleOutputCallbacks::REPLACE, &status);
  return status;
}

Status DefaultSRLHandler::closeOutput(uint64_t& handle) {
  if (handle == 0)
    return STATUS_OK;
  const Status status = mCallbacks.close(handle, nullptr, 0);
  // The handle is forgotten even when close reports a failure, so a second close does nothing and
  // a later open starts afresh.
  handle = 0;
  return status;
}

Status DefaultSRLHandler::writeText(uint64_t handle, const std::wstring& text) {
  if (handle == 0)
    return STATUS_OK;
  return mCallbacks.write(handle, text.c_str());
}

Status DefaultSRLHandler::openSRLErrorOutput(const wchar_t* name) {
  return openOutput(mErrorOutput, kErrorEncoderId, CT_SRLERROR, name);
}

Status DefaultSRLHandler::openSRLPrintOutput(const wchar_t* name) {
  return openOutput(mPrintOutput, kPrintEncoderId, CT_SRLPRINT, name);
}

Status DefaultSRLHandler::openSRLReportOutput(const wchar_t* name) {
  return openOutput(mReportOutput, kReportEncoderId, CT_SRLREPORT, name);
}

Status DefaultSRLHandler::closeSRLErrorOutput() {
  return closeOutput(mErrorOutput);
}

Status DefaultSRLHandler::closeSRLPrintOutput() {
  return closeOutput(mPrintOutput);
}

Status DefaultSRLHandler::closeSRLReportOutput() {
  return closeOutput(mReportOutput);
}

Status DefaultSRLHandler::generateError(size_t isIndex, Status status, const wchar_t* message) {
  if (mGenerateErrorLog == 0)
    return STATUS_OK;
  std::wstring line = L"error at shape ";
  appendInt(line, isIndex);
  line += L" (status ";
  // The cast is needed because to_chars takes integers, not enumerations; the log shows the status
  // as a number.
  appendInt(line, static_cast<int32_t>(status));
  line += L"): ";
  appendText(line, message);
  line.push_back(L'\n');
  return writeText(mGenerateErrorLog, line);
}

Status DefaultSRLHandler::assetError(size_t isIndex, int32_t level, const wchar_t* key, const wchar_t* uri,
                                     const wchar_t* message) {
  // Both prefixes are 13 characters long, so the columns after them line up. A level outside 0 to
  // 2 is still written, with an empty prefix.
  const wchar_t* prefix = L"";
  if (level == 0)
    prefix = L"AssetError   ";
  else if (level == 1)
    prefix = L"AssetWarning ";
  else if (level == 2)
    return STATUS_UNSPECIFIED_ERROR;
  // Tested after the level, so that level 2 gives its error status whether or not the output is
  // open.
  if (mErrorOutput == 0)
    return STATUS_OK;
  std::wstring line = prefix;
  line.push_back(L' ');
  appendInt(line, isIndex, 3);
  line.push_back(L' ');
  appendQuoted(line, key);
  line.push_back(L' ');
  appendQuoted(line, uri);
  line.push_back(L' ');
  appendQuoted(line, message);
  line.push_back(L'\n');
  return writeText(mErrorOutput, line);
}

Status DefaultSRLHandler::srlError(size_t isIndex, int32_t shapeID, SRLErrorLevel level, int32_t methodId, int32_t pc,
                                   const wchar_t* message) {
  if (mErrorOutput == 0)
    return STATUS_OK;
  // The three prefixes are padded to 11 characters to keep the columns aligned; any other level
  // leaves the prefix empty but still writes the line.
  const wchar_t* prefix = L"";
  if (level == SRLERROR_ERROR)
    prefix = L"SRLError   ";
  else if (level == SRLERROR_WARNING)
    prefix = L"SRLWarning ";
  else if (level == SRLERROR_INFO)
    prefix = L"SRLInfo    ";
  std::wstring line = prefix;
  line.push_back(L' ');
  appendInt(line, isIndex, 3);
  line.push_back(L' ');
  appendInt(line, shapeID, 5);
  line.push_back(L' ');
  appendInt(line, methodId, 4);
  line += L" 0x";
  // The unsigned cast prints a negative position as its bit pattern, -1 as ffffffff, instead of
  // with a minus sign. Padding uses spaces, not zeros: 26 appears as "0x      1a".
  appendInt(line, static_cast<uint32_t>(pc), 8, 16);
  line.push_back(L' ');
  appendText(line, message);
  line.push_back(L'\n');
  // Encoded like every other line (so UTF-16 and UTF-8 outputs stay valid),
  // but written as bytes: these lines have never had a carriage return.
  const std::string bytes = encodeOutputText(line, mEncoding, false);
  // The length is passed explicitly because UTF-16 text contains zero bytes, which cannot mark its
  // end.
  return mCallbacks.write(mErrorOutput, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

Status DefaultSRLHandler::srlPrint(size_t /*isIndex*/, int32_t /*shapeID*/, const wchar_t* text) {
  if (mPrintOutput == 0)
    return STATUS_OK;
  // A null text is written as empty here, not as "(null)", since print output carries the rule's
  // text alone. No line break is added either.
  return mCallbacks.write(mPrintOutput, text != nullptr ? text : L"");
}

// Builds head, value and suffix in that order. The formatter runs only when the output is open, so
// a closed report output costs no formatting. The suffix must bring the line break.
template <typename AppendValue>
Status DefaultSRLHandler::writeReport(size_t isIndex, int32_t shapeID, const wchar_t* key, const wchar_t* suffix,
                                      AppendValue appendValue) {
  if (mReportOutput == 0)
    return STATUS_OK;
  std::wstring line = reportHead(isIndex, shapeID, key);
  appendValue(line);
  line += suffix;
  return writeText(mReportOutput, line);
}

Status DefaultSRLHandler::srlReportBool(size_t isIndex, int32_t shapeID, const wchar_t* key, bool value) {
  return writeReport(isIndex, shapeID, key, L"\n", [value](std::wstring& line) { line += boolText(value); });
}

Status DefaultSRLHandler::srlReportFloat(size_t isIndex, int32_t shapeID, const wchar_t* key, double value) {
  // Six significant digits, for reading: 1234567 becomes 1.23457e+06. Evaluated attributes use 20
  // digits instead.
  return writeReport(isIndex, shapeID, key, L"\n", [value](std::wstring& line) { appendGeneral(line, value, 6); });
}

Status DefaultSRLHandler::srlReportString(size_t isIndex, int32_t shapeID, const wchar_t* key, const wchar_t* value) {
  return writeReport(isIndex, shapeID, key, L"\n", [value](std::wstring& line) { appendQuoted(line, value); });
}

Status DefaultSRLHandler::attrBool(size_t isIndex, int32_t shapeID, const wchar_t* key, bool value) {
  return writeReport(isIndex, shapeID, key, L" [evalBool]\n", [value](std::wstring& line) { line += boolText(value); });
}

Status DefaultSRLHandler::attrFloat(size_t isIndex, int32_t shapeID, const wchar_t* key, double value) {
  // Twenty digits show the stored double rather than the rounded decimal: 0.1 becomes
  // 0.10000000000000000555. This suffix starts with two spaces, where the bool and string ones
  // have one, which matters to anything that matches whole lines.
  return writeReport(isIndex, shapeID, key, L"  [evalFloat]\n",
                     [value](std::wstring& line) { appendGeneral(line, value, 20); });
}

Status DefaultSRLHandler::attrString(size_t isIndex, int32_t shapeID, const wchar_t* key, const wchar_t* value) {
  return writeReport(isIndex, shapeID, key, L" [evalString]\n",
                     [value](std::wstring& line) { appendQuoted(line, value); });
}

template <typename Value, typename AppendValue>
Status DefaultSRLHandler::writeArray(size_t isIndex, int32_t shapeID, const wchar_t* key, const Value* values,
                                     size_t count, size_t nRows, const wchar_t* closing, AppendValue appendValue) {
  // Capturing by reference works because writeReport runs the lambda before it returns.
  return writeReport(isIndex, shapeID, key, closing, [&](std::wstring& line) {
    line.push_back(L'(');
    // Six values in 2 rows start with "(2x3) [", while 0 or 1 rows give "(6) [". The test also
    // keeps a row count of 0 away from the division.
    if (nRows > 1) {
      appendInt(line, nRows);
      line.push_back(L'x');
      appendInt(line, count / nRows);
    } else {
      appendInt(line, count);
    }
    line += L") [";
    // Values follow in one flat run with no mark between rows. A count of 0 gives "(0) []" and
    // never reads the array.
    for (size_t i = 0; i < count; ++i) {
      if (i > 0)
        line.push_back(L',');
      appendValue(line, values[i]);
    }
  });
}

Status DefaultSRLHandler::attrBoolArray(size_t isIndex, int32_t shapeID, const wchar_t* key, const bool* values,
                                        size_t count, size_t nRows) {
  return writeArray(isIndex, shapeID, key, values, count, nRows, L"] [evalBoolArray]\n",
                    [](std::wstring& line, bool v) { line += boolText(v); });
}

Status DefaultSRLHandler::attrFloatArray(size_t isIndex, int32_t shapeID, const wchar_t* key, const double* values,
                                         size_t count, size_t nRows) {
  return writeArray(isIndex, shapeID, key, values, count, nRows, L"] [evalFloatArray]\n",
                    [](std::wstring& line, double v) { appendGeneral(line, v, 20); });
}

Status DefaultSRLHandler::attrStringArray(size_t isIndex, int32_t shapeID, const wchar_t* key,
                                          const wchar_t* const* values, size_t count, size_t nRows) {
  // Array elements are written without quotes, unlike the single value in attrString; a null
  // element still shows as (null).
  return writeArray(isIndex, shapeID, key, values, count, nRows, L"] [evalStringArray]\n",
                    [](std::wstring& line, const wchar_t* v) { appendText(line, v); });
}

} // namespace vrd
