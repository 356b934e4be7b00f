//===- core/xml/XMLReal.cpp - Real-number text of the XML descriptions ----===//
//
// Karma's real generator is the reference for this text; it is used directly,
// and its heavy headers stay in this file.
//
//===----------------------------------------------------------------------===//
#include "core/xml/XMLWriter.h"

#include <boost/spirit/include/karma_generate.hpp>
#include <boost/spirit/include/karma_real.hpp>

#include <ostream>

namespace {

// Karma's default policy (fixed for 0 and 0.001 <= |v| < 100000, no trailing
// zeros, sign dropped when the rounded value is zero) with 15 fraction digits.
struct XMLRealPolicy : boost::spirit::karma::real_policies<double> {
  static unsigned precision(double) { return 15; }
};

} // namespace

std::ostream& writeXMLReal(std::ostream& os, double value) {
  // The longest text is about 24 characters ("-1.797693134862316e308").
  char buffer[64];
  char* end = buffer;
  static const boost::spirit::karma::real_generator<double, XMLRealPolicy> generator;
  boost::spirit::karma::generate(end, generator, value);
  os.write(buffer, end - buffer);
  return os;
}
