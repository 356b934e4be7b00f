//===- vrd/Platform.h - Assumptions the whole system makes ----------------===//
//
// The APIs use wchar_t for text; on this platform it holds one Unicode code
// point (UTF-32). Functions named "UTF16" convert to and from this wide
// encoding. The geometry code relies on IEEE doubles evaluated in their own
// precision.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_PLATFORM_H
#define VRD_PLATFORM_H

#include <cfloat>
#include <limits>

static_assert(sizeof(wchar_t) == 4, "wchar_t must hold one code point (UTF-32)");
static_assert(std::numeric_limits<double>::is_iec559, "IEEE 754 doubles required");
#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error "floating-point expressions must be evaluated in their own type (FLT_EVAL_METHOD == 0)"
#endif

#endif // VRD_PLATFORM_H
