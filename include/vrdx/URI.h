//===- vrdx/URI.h - The one URI value of the system -----------------------===//
#ifndef VRDX_URI_H
#define VRDX_URI_H

#include "vrd/Export.h"

#include <memory>
#include <string>

namespace vrdx {

/// An immutable URI: RFC 3986 text with the system's rules (backslashes read
/// as slashes, file URIs with absolute paths, composite URIs "scheme:nested!path"
/// naming an entry inside a container). Components are held percent-decoded;
/// the text keeps its escapes. Made by create() or the URIUtils functions and
/// shared by std::shared_ptr; safe to read from any number of threads.
class VRD_API URI {
public:
  static const std::wstring SCHEME_FILE;
  static const std::wstring SCHEME_BUILTIN;
  static const std::wstring SCHEME_MEMORY;
  static const std::wstring SCHEME_DATA;
  static const std::wstring SCHEME_QBX;
  static const std::wstring SCHEME_ZIP;
  static const std::wstring SCHEME_SAMBA;
  static const std::wstring SCHEME_UNC;
  static const std::wstring DELIM_SCHEME;
  static const std::wstring DELIM_ENTRY;
  static const std::wstring DELIM_QUERY;
  static const std::wstring DELIM_QUERY_ITEM;
  static const std::wstring DELIM_FRAGMENT;
  static const std::wstring DELIM_FRAGMENT_ITEM;
  static const std::wstring QUERY_TEXTURE_NAME;
  static const std::wstring QUERY_TEXTURE_WIDTH;
  static const std::wstring QUERY_TEXTURE_HEIGHT;
  static const std::wstring QUERY_TEXTURE_FORMAT;

  /// The empty URI: one process-wide instance, not valid, all texts empty.
  static std::shared_ptr<URI> create();
  /// Parses \p text. Never fails: a text that is not a URI gives a URI whose
  /// isValid() answers false.
  static std::shared_ptr<URI> create(const std::wstring& text);

  /// The text passed the checks, the grammar and the file rule; for a
  /// composite text, the outer part's verdict.
  virtual bool isValid() const = 0;
  /// The scheme is exactly "file", there is no valid nested URI, and query and
  /// fragment are empty.
  virtual bool isFilePath() const = 0;
  /// A nested URI exists and is valid.
  virtual bool isComposite() const = 0;
  /// The nested URI (also when not valid); null without composite form.
  virtual std::shared_ptr<URI> getNestedURI() const = 0;
  /// The text, with its percent escapes.
  virtual const std::wstring& wstring() const = 0;
  /// The text in UTF-8.
  virtual std::string string() const = 0;
  /// A path the operating system can open for file and unc URIs, else the text.
  virtual std::wstring getNativeString() const = 0;
  virtual const std::wstring& getScheme() const = 0;
  /// The decoded host (user info and port are not part of it).
  virtual const std::wstring& getAuthority() const = 0;
  /// The decoded path; "/C:/x" is held as "C:/x".
  virtual std::wstring getPath() const = 0;
  /// The file name of the path without its extension.
  virtual std::wstring getBaseName() const = 0;
  /// The extension of the path's file name with its leading ".".
  virtual const std::wstring& getExtension() const = 0;
  virtual bool hasQuery() const = 0;
  /// The value of the first "key=value" item of the decoded query; empty when
  /// none matches (case-sensitive).
  virtual std::wstring getQueryValue(const std::wstring& key) const = 0;
  virtual const std::wstring& getQuery() const = 0;
  virtual bool hasFragment() const = 0;
  /// As getQueryValue, on the fragment.
  virtual std::wstring getFragmentValue(const std::wstring& key) const = 0;
  virtual const std::wstring& getFragment() const = 0;
  virtual ~URI();

protected:
  URI() = default;
  URI(const URI&) {}
  URI& operator=(const URI&) { return *this; }
};

} // namespace vrdx

#endif // VRDX_URI_H
