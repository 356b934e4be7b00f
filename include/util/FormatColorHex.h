//===- util/FormatColorHex.h - A colour as "#rrggbb" ----------------------===//
#ifndef UTIL_FORMATCOLORHEX_H
#define UTIL_FORMATCOLORHEX_H

#include "vrd/Export.h"

#include <string>

namespace util {

/// "#" and two lower-case hexadecimal digits per component: the low 8 bits of
/// the component times 255, rounded to nearest with ties to even (0.5 gives
/// "80", -1/255 gives "ff"). A product that is NaN, infinite or beyond the
/// 64-bit integers writes "00": rules can set any double as a colour.
VRD_API std::string formatColorHex(double r, double g, double b);

} // namespace util

#endif // UTIL_FORMATCOLORHEX_H
