//===- core/hostobjects/StringBuffer.cpp - Text results into caller buffers ===//
#include "core/hostobjects/StringBuffer.h"

#include <algorithm>

namespace vrd {

template <typename Char>
static Char* copyBounded(std::basic_string_view<Char> text, Char* result, size_t* resultSize, Status* stat) {
  const size_t capacity = *resultSize;
  if (capacity > 0) {
    // A bounded copy stops at the first NUL of the text and pads with NULs.
    const size_t copied = std::min(text.find(Char(0)), std::min(capacity, text.size()));
    std::copy_n(text.data(), copied, result);
    std::fill(result + copied, result + capacity, Char(0));
    result[capacity - 1] = Char(0);
  }
  *resultSize = text.size() + 1;
  if (stat != nullptr)
    *stat = capacity < text.size() + 1 ? STATUS_STRING_TRUNCATED : STATUS_OK;
  return result;
}

char* copyToStringBuffer(std::string_view text, char* result, size_t* resultSize, Status* stat) {
  return copyBounded(text, result, resultSize, stat);
}

wchar_t* copyToStringBuffer(std::wstring_view text, wchar_t* result, size_t* resultSize, Status* stat) {
  return copyBounded(text, result, resultSize, stat);
}

} // namespace vrd
