//===- core/decoders/StringToFloat.cpp - Number of a text ------------------===//
#include "core/decoders/StringToFloat.h"

#include <boost/spirit/include/qi_numeric.hpp>
#include <boost/spirit/include/qi_parse.hpp>

#include <limits>

// White space below 256 as the "C" library classifies it; no locale.
static bool isAsciiSpace(wchar_t c) {
  return c == L' ' || (c >= L'\t' && c <= L'\r');
}

// Reads [first, last) whole as a number with white space around it.
static bool parseWhole(const wchar_t* first, const wchar_t* last, double& value) {
  while (first != last && isAsciiSpace(*first))
    ++first;
  while (last != first && isAsciiSpace(last[-1]))
    --last;
  if (first == last)
    return false;
  return boost::spirit::qi::parse(first, last, boost::spirit::qi::double_, value) && first == last;
}

double stringToFloat(const std::wstring& text) {
  const wchar_t* first = text.data();
  const wchar_t* last = first + text.size();
  double value = 0.0;
  if (parseWhole(first, last, value))
    return value;
  const wchar_t* cut = first;
  while (cut != last && *cut == L' ')
    ++cut;
  while (cut != last && *cut >= L'0' && *cut <= L'9')
    ++cut;
  value = 0.0;
  if (parseWhole(first, cut, value))
    return value;
  return std::numeric_limits<double>::quiet_NaN();
}
