//===- core/extensions/DescriptionParts.h - Shared by the descriptions ----===//
//
// The getter status rules and XML pieces that encoder and decoder
// descriptions share.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_EXTENSIONS_DESCRIPTIONPARTS_H
#define VRD_CORE_EXTENSIONS_DESCRIPTIONPARTS_H

#include "core/attributes/PODStringVector.h"

#include "vrd/ContentType.h"
#include "vrd/Status.h"

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>

namespace vrd {

/// Stores \p value in \p *stat unless \p stat is null.
inline void setStatus(Status* stat, Status value) {
  if (stat != nullptr)
    *stat = value;
}

/// \p text's characters; status 30 when it is empty, else 0.
const wchar_t* textWithStatus(const std::wstring& text, Status* stat);

/// The icon texts: null with count 0 and status 0 when there are none; null
/// with status 30 when \p count is null; else the array, its size in
/// \p *count and status 0.
const char* const* iconsWithStatus(const PODStringVector<char>& icons, size_t* count, Status* stat);

/// "\n\t<Type>CT_<NAME>", the name upper-cased, "</Type>". Throws
/// std::invalid_argument "content type is out of range".
std::ostream& writeTypeElement(std::ostream& os, ContentType type);

/// "\n\t<Merit>" merit in the stream's default double form "</Merit>", then
/// "\n\t<Icon>" text "</Icon>" per icon.
std::ostream& writeMeritAndIcons(std::ostream& os, double merit, const PODStringVector<char>& icons);

/// Runs \p write on a classic-locale stream and copies the text into the
/// caller's buffer under the string-buffer rule; an exception is logged and
/// mapped to the status under \p context, leaving the buffer as it was.
/// Answers \p result.
char* descriptionXML(const char* context, char* result, size_t* resultSize, Status* stat,
                     const std::function<void(std::ostream&)>& write);

} // namespace vrd

#endif // VRD_CORE_EXTENSIONS_DESCRIPTIONPARTS_H
