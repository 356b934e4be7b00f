//===- core/extensions/DescriptionParts.cpp - Shared by the descriptions --===//
#include "core/extensions/DescriptionParts.h"

#include "core/errorframe/ErrorFrame.h"
#include "core/hostobjects/StringBuffer.h"

#include "util/StringConversion.h"
#include "vrdx/Extension.h"

#include <locale>
#include <ostream>
#include <sstream>

namespace vrd {

const wchar_t* textWithStatus(const std::wstring& text, Status* stat) {
  setStatus(stat, text.empty() ? STATUS_ILLEGAL_VALUE : STATUS_OK);
  return text.c_str();
}

const char* const* iconsWithStatus(const PODStringVector<char>& icons, size_t* count, Status* stat) {
  if (icons.size() == 0) {
    if (count != nullptr)
      *count = 0;
    setStatus(stat, STATUS_OK);
    return nullptr;
  }
  if (count == nullptr) {
    setStatus(stat, STATUS_ILLEGAL_VALUE);
    return nullptr;
  }
  *count = icons.size();
  setStatus(stat, STATUS_OK);
  return icons.pointers();
}

std::ostream& writeTypeElement(std::ostream& os, ContentType type) {
  std::string name = util::toOSNarrowFromUTF16(vrdx::Extension::toString(type));
  for (char& c : name)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return os << "\n\t<Type>CT_" << name << "</Type>";
}

std::ostream& writeMeritAndIcons(std::ostream& os, double merit, const PODStringVector<char>& icons) {
  os << "\n\t<Merit>" << merit << "</Merit>";
  for (const std::string& icon : icons.strings())
    os << "\n\t<Icon>" << icon << "</Icon>";
  return os;
}

char* descriptionXML(const char* context, char* result, size_t* resultSize, Status* stat,
                     const std::function<void(std::ostream&)>& write) {
  try {
    std::ostringstream os;
    os.imbue(std::locale::classic());
    write(os);
    return copyToStringBuffer(os.str(), result, resultSize, stat);
  } catch (...) {
    statusFromCurrentException(context, stat);
    return result;
  }
}

} // namespace vrd
