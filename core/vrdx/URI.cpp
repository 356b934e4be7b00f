//===- core/vrdx/URI.cpp - vrdx::URI constants ----------------------------===//
#include "vrdx/URI.h"

namespace vrdx {

// Initialised before the other static objects of the core, which may use
// them.
#define VRD_EARLY __attribute__((init_priority(101)))

// Defines the scheme names, delimiters and texture query keys of URIs as wide strings. They are
// objects built at start-up, which is why the order against other static objects matters: lower
// priorities run first, and those up to 100 are reserved for the implementation.
const std::wstring URI::SCHEME_FILE VRD_EARLY = L"file";
const std::wstring URI::SCHEME_BUILTIN VRD_EARLY = L"builtin";
const std::wstring URI::SCHEME_MEMORY VRD_EARLY = L"memory";
const std::wstring URI::SCHEME_DATA VRD_EARLY = L"data";
const std::wstring URI::SCHEME_QBX VRD_EARLY = L"qbx";
const std::wstring URI::SCHEME_ZIP VRD_EARLY = L"zip";
// The text is "smb", unlike the constant's name.
const std::wstring URI::SCHEME_SAMBA VRD_EARLY = L"smb";
const std::wstring URI::SCHEME_UNC VRD_EARLY = L"unc";
const std::wstring URI::DELIM_SCHEME VRD_EARLY = L":";
const std::wstring URI::DELIM_ENTRY VRD_EARLY = L"!";
const std::wstring URI::DELIM_QUERY VRD_EARLY = L"?";
const std::wstring URI::DELIM_QUERY_ITEM VRD_EARLY = L"&";
const std::wstring URI::DELIM_FRAGMENT VRD_EARLY = L"#";
// Same text as DELIM_QUERY_ITEM, so the character alone does not tell a query item from a fragment
// item.
const std::wstring URI::DELIM_FRAGMENT_ITEM VRD_EARLY = L"&";
const std::wstring URI::QUERY_TEXTURE_NAME VRD_EARLY = L"name";
const std::wstring URI::QUERY_TEXTURE_WIDTH VRD_EARLY = L"width";
const std::wstring URI::QUERY_TEXTURE_HEIGHT VRD_EARLY = L"height";
const std::wstring URI::QUERY_TEXTURE_FORMAT VRD_EARLY = L"format";

#undef VRD_EARLY

URI::~URI() = default;

} // namespace vrdx
