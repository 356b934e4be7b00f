//===- vrdx/URI.h - The URI value -----------------------------------------===//
#ifndef VRDX_URI_H
#define VRDX_URI_H

#include "vrd/Export.h"

#include <memory>
#include <string>

namespace vrdx {

/// A parsed URI: its text and its percent-decoded components. Never changes
/// once made; shared through std::shared_ptr. Making a URI from text never
/// fails: text that is no URI gives a URI whose isValid() is false and whose
/// components are empty. A composite URI (scheme ":" nested URI "!" path)
/// names an entry inside the container named by the nested URI.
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

  /// The one empty URI of the process (not valid, everything empty).
  static std::shared_ptr<URI> create();
  /// A new URI parsed from \p text.
  static std::shared_ptr<URI> create(const std::wstring& text);

  /// Whether the text is a URI (for a composite, the outer part's verdict).
  virtual bool isValid() const = 0;
  /// A "file" URI without a valid nested URI, query or fragment.
  virtual bool isFilePath() const = 0;
  /// Whether a valid nested URI exists.
  virtual bool isComposite() const = 0;
  /// The nested URI, also when it is not valid; null without composite form.
  virtual std::shared_ptr<URI> getNestedURI() const = 0;
  /// The text.
  virtual const std::wstring& wstring() const = 0;
  /// The text in UTF-8.
  virtual std::string string() const = 0;
  /// The file-system form of the URI.
  virtual std::wstring getNativeString() const = 0;
  virtual const std::wstring& getScheme() const = 0;
  /// The decoded host.
  virtual const std::wstring& getAuthority() const = 0;
  virtual std::wstring getPath() const = 0;
  /// The file name of the path without its extension.
  virtual std::wstring getBaseName() const = 0;
  /// The extension of the path's file name with its leading ".".
  virtual const std::wstring& getExtension() const = 0;
  virtual bool hasQuery() const = 0;
  /// The value of the query item \p key.
  virtual std::wstring getQueryValue(const std::wstring& key) const = 0;
  virtual const std::wstring& getQuery() const = 0;
  virtual bool hasFragment() const = 0;
  /// The value of the fragment item \p key.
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
