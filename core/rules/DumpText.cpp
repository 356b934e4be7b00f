//===- core/rules/DumpText.cpp - Numbers and addresses of state dumps -----===//
#include "core/rules/DumpText.h"

#include <charconv>
#include <ostream>
#include <string>

namespace {

// The digits go out as a string, so the stream's numeric locale facets do not apply; the range
// constructor widens each char.
void writeChars(std::wostream& out, const char* begin, const char* end) {
  out << std::wstring(begin, end);
}

} // namespace

void writeDumpInteger(std::wostream& out, int64_t value) {
  // An int64_t needs at most 20 characters, as in -9223372036854775808, so to_chars cannot run out
  // of room here.
  char buffer[24];
  writeChars(out, buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

void writeDumpUnsigned(std::wostream& out, uint64_t value) {
  char buffer[24];
  writeChars(out, buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

void writeDumpDouble(std::wostream& out, double value) {
  char buffer[64];
  // Six significant digits: 1234567.0 comes out as 1.23457e+06 and 0.5 as 0.5.
  writeChars(out, buffer, std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6).ptr);
}

void writeDumpAddress(std::wostream& out, const void* address) {
  if (address == nullptr) {
    out << L'0';
    return;
  }
  char buffer[24];
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(address)), 16)
          .ptr;
  out << L"0x";
  writeChars(out, buffer, end);
}
