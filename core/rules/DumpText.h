//===- core/rules/DumpText.h - Numbers and addresses of state dumps -------===//
//
// Dumps go into the caller's stream, whose locale may group digits or use a
// decimal comma; these write the "C" forms whatever the stream's locale.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_RULES_DUMPTEXT_H
#define VRD_CORE_RULES_DUMPTEXT_H

#include <cstdint>
#include <iosfwd>

/// Decimal digits with a leading '-' for negative values.
void writeDumpInteger(std::wostream& out, int64_t value);
void writeDumpUnsigned(std::wostream& out, uint64_t value);
/// The stream's default form ("%g").
void writeDumpDouble(std::wostream& out, double value);
/// "0x" and lower-case hex digits; "0" for null.
void writeDumpAddress(std::wostream& out, const void* address);

#endif // VRD_CORE_RULES_DUMPTEXT_H
