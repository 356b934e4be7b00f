//===- tests/core/reports/ReportsTestSupport.h - Report sets as text ------===//
#ifndef VRD_TESTS_CORE_REPORTS_REPORTSTESTSUPPORT_H
#define VRD_TESTS_CORE_REPORTS_REPORTSTESTSUPPORT_H

#include "vrdx/Reports.h"
#include "vrdx/ReportsAccumulator.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vrdtest {

/// A new key or text object (each call a distinct object).
inline vrdx::ReportText text(const std::wstring& s) {
  return std::make_shared<const std::wstring>(s);
}

inline std::string narrow(const std::wstring& s) {
  return std::string(s.begin(), s.end());
}

inline std::string numberText(double x) {
  if (std::isnan(x))
    return "nan";
  char buffer[32];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, x).ptr);
}

/// One line per entry, "<target> <list> <key> <value>", lists in the order
/// b, f, s; "<target> -" for a target with three empty lists and
/// "<target> null" for a null set.
inline std::vector<std::string> describe(const vrdx::ReportsAccumulator::TargetMap& targets) {
  std::vector<std::string> lines;
  for (const auto& [key, reports] : targets) {
    const std::string target = std::to_string(key) + " ";
    if (!reports) {
      lines.push_back(target + "null");
      continue;
    }
    if (reports->mBools.empty() && reports->mFloats.empty() && reports->mStrings.empty())
      lines.push_back(target + "-");
    for (const auto& [k, v] : reports->mBools)
      lines.push_back(target + "b " + narrow(*k) + (v ? " true" : " false"));
    for (const auto& [k, v] : reports->mFloats)
      lines.push_back(target + "f " + narrow(*k) + " " + numberText(v));
    for (const auto& [k, v] : reports->mStrings)
      lines.push_back(target + "s " + narrow(*k) + " " + narrow(*v));
  }
  return lines;
}

inline std::string utf8(const std::wstring& s) {
  std::string out;
  for (wchar_t w : s) {
    const auto c = static_cast<uint32_t>(w);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

/// The UTF-8 bytes of \p s in hex; "-" for the empty text.
inline std::string hex(const std::wstring& s) {
  std::string out;
  for (unsigned char c : utf8(s)) {
    char buffer[3];
    std::snprintf(buffer, sizeof buffer, "%02x", c);
    out += buffer;
  }
  return out.empty() ? "-" : out;
}

inline std::string floatBits(double x) {
  if (std::isnan(x))
    return "nan";
  uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  char buffer[17];
  std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(bits));
  return buffer;
}

inline std::string jsonString(const std::wstring& s) {
  std::string out = "\"";
  for (wchar_t w : s) {
    auto c = static_cast<uint32_t>(w);
    char buffer[16];
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else if (c < 0x10000) {
      std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
      out += buffer;
    } else {
      c -= 0x10000;
      std::snprintf(buffer, sizeof buffer, "\\u%04x\\u%04x", 0xD800 + (c >> 10), 0xDC00 + (c & 0x3FF));
      out += buffer;
    }
  }
  return out + "\"";
}

// Always a JSON float (never an integer, so -0.0 stays negative), read back
// bit for bit; NaN as Python's json module writes it.
inline std::string jsonNumber(double x) {
  std::string text = numberText(x);
  if (text == "nan")
    return "NaN";
  if (text.find_first_of(".e") == std::string::npos)
    text += ".0";
  return text;
}

/// The three lists of \p r as JSON members "b", "f" and "s", each a list of
/// [key, value] pairs.
inline std::string jsonLists(const vrdx::Reports& r) {
  std::string out = "\"b\": [";
  for (size_t j = 0; j < r.mBools.size(); ++j)
    out += (j > 0 ? ", [" : "[") + jsonString(*r.mBools[j].first) + (r.mBools[j].second ? ", true]" : ", false]");
  out += "], \"f\": [";
  for (size_t j = 0; j < r.mFloats.size(); ++j)
    out += (j > 0 ? ", [" : "[") + jsonString(*r.mFloats[j].first) + ", " + jsonNumber(r.mFloats[j].second) + "]";
  out += "], \"s\": [";
  for (size_t j = 0; j < r.mStrings.size(); ++j)
    out += (j > 0 ? ", [" : "[") + jsonString(*r.mStrings[j].first) + ", " + jsonString(*r.mStrings[j].second) + "]";
  return out + "]";
}

/// The same lines as the oracle prints: "<target> <list> <key> <value>".
inline std::vector<std::string> lines(const vrdx::ReportsAccumulator::TargetMap& targets) {
  std::vector<std::string> out;
  for (const auto& [key, reports] : targets) {
    const std::string t = std::to_string(key) + " ";
    for (const auto& [k, v] : reports->mBools)
      out.push_back(t + "b " + hex(*k) + (v ? " 1" : " 0"));
    for (const auto& [k, v] : reports->mFloats)
      out.push_back(t + "f " + hex(*k) + " " + floatBits(v));
    for (const auto& [k, v] : reports->mStrings)
      out.push_back(t + "s " + hex(*k) + " " + hex(*v));
  }
  return out;
}

inline std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    out.push_back(text.substr(start, end - start));
  return out;
}

} // namespace vrdtest

#endif // VRD_TESTS_CORE_REPORTS_REPORTSTESTSUPPORT_H
