//===- core/uri/URIImpl.h - The implementation of vrdx::URI ---------------===//
#ifndef VRD_CORE_URI_URIIMPL_H
#define VRD_CORE_URI_URIIMPL_H

#include "core/uri/InternedString.h"
#include "core/uri/TextScan.h"
#include "core/uri/UriGrammar.h"
#include "vrdx/URI.h"

#include <memory>
#include <string>

namespace vrdx {

struct URIMaking;

/// The narrow text a URI was parsed from and the grammar's verdict on it.
struct UriParseResult {
  std::string mText;
  UriRanges mRanges;

  std::string_view raw(UriRange UriRanges::*part) const { return (mRanges.*part).in(mText); }
};

/// Replaces every "/./" by "/", left to right, without looking at replaced
/// text again ("/././" becomes "/./"), then drops one leading "./".
std::string collapseDotSegmentsOnce(const std::string& text);

/// \p text run through the RFC 3986 grammar alone, without the checks and
/// rewrites URIImpl applies first.
UriParseResult parseWithGrammar(std::string text);

/// The one implementation of vrdx::URI. Components are decoded and interned
/// once, at construction; accessors are field reads.
class URIImpl final : public URI {
public:
  /// The empty, invalid URI.
  URIImpl();
  /// Narrows \p text by keeping the low 8 bits of each character, then parses.
  explicit URIImpl(const std::wstring& text);
  /// Parses narrow text (nested parts, data URIs).
  explicit URIImpl(std::string text);
  /// The composite "scheme:nested!path?query#fragment"; parts are encoded text.
  URIImpl(const std::shared_ptr<URI>& nested, const std::wstring& scheme, const std::wstring& path,
          const std::wstring& query, const std::wstring& fragment);
  /// A URI over a parse result made elsewhere: no checks, no composite split.
  explicit URIImpl(UriParseResult parsed);
  /// The URI nested in one being made by \p outer, from narrow text: its
  /// texts are interned together with the outer URI's, so it is complete
  /// only once the outer URI is.
  URIImpl(std::string text, URIMaking& outer);

  bool isValid() const override { return mValid; }
  bool isFilePath() const override;
  bool isComposite() const override { return mNested && mNested->isValid(); }
  std::shared_ptr<URI> getNestedURI() const override { return mNested; }
  const std::wstring& wstring() const override { return mText.get(); }
  std::string string() const override;
  std::wstring getNativeString() const override;
  const std::wstring& getScheme() const override { return mScheme.get(); }
  const std::wstring& getAuthority() const override { return mAuthority.get(); }
  std::wstring getPath() const override { return mPath.get(); }
  std::wstring getBaseName() const override;
  const std::wstring& getExtension() const override { return mExtension.get(); }
  bool hasQuery() const override { return !mQuery.get().empty(); }
  std::wstring getQueryValue(const std::wstring& key) const override;
  const std::wstring& getQuery() const override { return mQuery.get(); }
  bool hasFragment() const override { return !mFragment.get().empty(); }
  std::wstring getFragmentValue(const std::wstring& key) const override;
  const std::wstring& getFragment() const override { return mFragment.get(); }

  /// The raw (still encoded) parse result, for deriving URIs.
  const UriParseResult& parseResult() const { return mParsed; }

private:
  void parse(std::string text);
  /// Parses a text that passed or failed the checks of \p scan; \p outer is
  /// null unless the URI is nested in one being made.
  void parseScanned(std::string text, const TextScan& scan, URIMaking* outer);
  /// Parses a non-empty text that passed the checks, within \p making.
  void parseChecked(std::string text, URIMaking& making);
  /// \p textAdded: the URI's text is in the batch of \p making already.
  void extractComponents(URIMaking& making, bool textAdded);

  // Held in the URI itself: no other URI ever shares it, and a text that
  // fails the checks leaves it empty, which allocates nothing.
  UriParseResult mParsed;
  std::shared_ptr<URI> mNested;
  bool mValid = false;
  InternedWString mText;
  InternedWString mScheme;
  InternedWString mAuthority;
  InternedWString mPath;
  InternedWString mExtension;
  InternedWString mQuery;
  InternedWString mFragment;
};

} // namespace vrdx

#endif // VRD_CORE_URI_URIIMPL_H
