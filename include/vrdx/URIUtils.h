//===- vrdx/URIUtils.h - Making, deriving and percent-coding URIs ---------===//
#ifndef VRDX_URIUTILS_H
#define VRDX_URIUTILS_H

#include "vrd/Export.h"
#include "vrdx/URI.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace vrdx {

/// Functions that make URIs of the system's schemes, take memory URIs apart,
/// derive URIs from others and percent-code text. A derived URI is a new
/// object; the source never changes. All are thread-safe.
namespace URIUtils {

using URIPtr = std::shared_ptr<URI>;

/// Percent-encodes UTF-8 bytes: "-._~", letters, digits and
/// ":/?#@!$&'()*+,;=" are kept, every other byte becomes "%XX" (upper-case).
VRD_API std::string percentEncode(const std::string& utf8);
/// The wide form: converted to UTF-8, encoded, converted back.
VRD_API std::wstring percentEncode(const std::wstring& text);
/// Decodes "%XX" escapes into bytes; a "%" without two hexadecimal digits after
/// it is copied unchanged. The result is a byte string (UTF-8 for text).
VRD_API std::string percentDecode(const std::string& encoded);

/// "file:" and the path ("/" put in front of "C:..."). The path is not encoded:
/// encode paths with spaces or non-ASCII letters first.
VRD_API URIPtr createFileURI(const std::wstring& path);
/// "builtin:" and the asset name.
VRD_API URIPtr createBuiltinURI(const std::wstring& name);
/// "memory://<address>/<size><extension>", address and size in lower-case hex.
/// The URI names memory of this process: never build one from outside text.
VRD_API URIPtr createMemoryURI(const uint8_t* data, uint64_t size, const std::wstring& extension);
/// Reads address and size back from a memory URI. Throws std::invalid_argument
/// (malformed URI) or std::out_of_range (a value above 64 bits). When the size
/// is malformed, \p data has already been written.
VRD_API void parseMemoryURI(const URIPtr& uri, const uint8_t*& data, uint64_t& size);
/// "data:<mime>;base64,<base64 of size bytes>" or, without \p base64,
/// "data:<mime>,<data as NUL-terminated text>".
VRD_API URIPtr createDataURI(const std::string& mimeType, bool base64, const uint8_t* data, uint64_t size);
/// "scheme:nested!path[?query][#fragment]"; path, query and fragment must be
/// percent-encoded. Throws std::invalid_argument on a bad part.
VRD_API URIPtr createCompositeURI(const URIPtr& nested, const std::wstring& scheme, const std::wstring& path,
                                  const std::wstring& query, const std::wstring& fragment);

/// The URI with its file name replaced by \p name. Throws std::invalid_argument
/// "Source URI is invalid." for an absent or invalid source.
VRD_API URIPtr replaceFilename(const URIPtr& uri, const std::wstring& name);
/// The URI with its extension replaced ("" removes it; the "." is optional).
VRD_API URIPtr replaceExtension(const URIPtr& uri, const std::wstring& extension);
VRD_API URIPtr addQuery(const URIPtr& uri, const std::wstring& key, const std::wstring& value);
/// Appends "key=value" items in key order, "&"-separated, encoded.
VRD_API URIPtr addQuery(const URIPtr& uri, const std::map<std::wstring, std::wstring>& items);
VRD_API URIPtr addQuery(const URIPtr& uri, const std::wstring& query);
/// The URI without query; the same object when it has none. Throws
/// std::invalid_argument "Source URI is invalid" for an absent or invalid source.
VRD_API URIPtr removeQuery(const URIPtr& uri);
VRD_API URIPtr addFragment(const URIPtr& uri, const std::wstring& key, const std::wstring& value);
VRD_API URIPtr addFragment(const URIPtr& uri, const std::map<std::wstring, std::wstring>& items);
VRD_API URIPtr addFragment(const URIPtr& uri, const std::wstring& fragment);
VRD_API URIPtr removeFragment(const URIPtr& uri);

/// A process-wide number, 0 on the first call, then 1, 2, … (32-bit counter).
VRD_API uint64_t getUniqueId();

} // namespace URIUtils
} // namespace vrdx

#endif // VRDX_URIUTILS_H
