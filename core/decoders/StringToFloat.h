//===- core/decoders/StringToFloat.h - Number of a text --------------------===//
#ifndef VRD_CORE_DECODERS_STRINGTOFLOAT_H
#define VRD_CORE_DECODERS_STRINGTOFLOAT_H

#include <string>

/// The number a text stands for, as table cells and rule conversions read it:
/// the whole text as a real number (sign, digits with optional fraction or a
/// fraction alone, optional exponent, "nan", "inf"), with ASCII white space
/// allowed before and after; failing that, the leading blanks and the decimal
/// digits right after them ("12.5px" gives 12, "-5x" nothing); failing that,
/// a quiet NaN. Never throws.
double stringToFloat(const std::wstring& text);

#endif // VRD_CORE_DECODERS_STRINGTOFLOAT_H
