//===- tests/core/uri/UriGrammarOracleTest.cpp - liburiparser as oracle ---===//
//
// liburiparser is an independent RFC 3986 parser. Over a corpus of texts the
// grammar must agree with it on validity (a whole-text "URI" with a scheme) and
// on the raw ranges of every component.
//
//===----------------------------------------------------------------------===//
#include "core/uri/UriGrammar.h"
#include "vrdx/URI.h"

#include <gtest/gtest.h>
#include <uriparser/Uri.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct OracleView {
  bool valid = false;
  std::string scheme, userInfo, host, port, path, query, fragment;
};

std::string rangeText(const UriTextRangeA& r) {
  return r.first == nullptr ? std::string() : std::string(r.first, static_cast<size_t>(r.afterLast - r.first));
}

OracleView askUriparser(const std::string& text) {
  OracleView view;
  UriUriA uri;
  const char* errorPos = nullptr;
  if (uriParseSingleUriA(&uri, text.c_str(), &errorPos) != URI_SUCCESS)
    return view;
  view.valid = uri.scheme.first != nullptr;
  if (view.valid) {
    const char* base = text.c_str();
    const char* end = base + text.size();
    view.scheme = rangeText(uri.scheme);
    view.userInfo = rangeText(uri.userInfo);
    view.host = rangeText(uri.hostText);
    view.port = rangeText(uri.portText);
    view.query = rangeText(uri.query);
    view.fragment = rangeText(uri.fragment);
    // The path lies between the authority (or the scheme's ":") and the query
    // or fragment; uriparser keeps it as a list of segments.
    const char* pathStart = uri.scheme.afterLast + 1;
    if (uri.hostText.first != nullptr) {
      // The authority ("//" and what follows up to "/", "?" or "#") holds
      // none of these characters, IP literals included.
      pathStart += 2;
      while (pathStart < end && *pathStart != '/' && *pathStart != '?' && *pathStart != '#')
        ++pathStart;
    }
    const char* pathEnd = end;
    if (uri.query.first != nullptr)
      pathEnd = uri.query.first - 1;
    else if (uri.fragment.first != nullptr)
      pathEnd = uri.fragment.first - 1;
    view.path = pathStart <= pathEnd ? std::string(pathStart, static_cast<size_t>(pathEnd - pathStart))
                                     : std::string("<oracle path range inverted>");
  }
  uriFreeUriMembersA(&uri);
  return view;
}

OracleView askGrammar(const std::string& text) {
  vrdx::UriRanges r = vrdx::parseRfc3986Uri(text);
  OracleView view;
  view.valid = r.mValid;
  if (view.valid) {
    view.scheme = std::string(r.mScheme.in(text));
    view.userInfo = std::string(r.mUserInfo.in(text));
    view.host = std::string(r.mHost.in(text));
    if (!view.host.empty() && view.host.front() == '[')
      view.host = view.host.substr(1, view.host.size() - 2);
    view.port = std::string(r.mPort.in(text));
    view.path = std::string(r.mPath.in(text));
    view.query = std::string(r.mQuery.in(text));
    view.fragment = std::string(r.mFragment.in(text));
  }
  return view;
}

std::vector<std::string> makeCorpus() {
  std::vector<std::string> corpus = {
      // RFC 3986 examples and the common shapes.
      "ftp://ftp.is.co.za/rfc/rfc1808.txt",
      "http://www.ietf.org/rfc/rfc2396.txt",
      "ldap://[2001:db8::7]/c=GB?objectClass?one",
      "mailto:John.Doe@example.com",
      "news:comp.infosystems.www.servers.unix",
      "tel:+1-816-555-1212",
      "telnet://192.0.2.16:80/",
      "urn:oasis:names:specification:docbook:dtd:xml:4.1.2",
      "foo://example.com:8042/over/there?name=ferret#nose",
      "http://a/b/c/d;p?q",
      "file:/C:/data/a.obj",
      "file:///C:/data/a.obj",
      "memory://1a2b3c/100.obj",
      "builtin:cube",
      "data:image/png;base64,iVBORw==",
      "a:",
      "a:/",
      "a://",
      "a:///",
      "a:?",
      "a:#",
      "a:?#",
      "http://[::1]/",
      "http://[::]/",
      "http://[1:2:3:4:5:6:7:8]/",
      "http://[1:2:3:4:5:6:7:8:9]/",
      "http://[1::2::3]/",
      "http://[::ffff:192.0.2.1]/",
      "http://[v1.fe80::a+en1]/",
      "http://[v.x]/",
      "http://[vz.1]/",
      "http://[::1",
      "http://user:pw@host:8080/p",
      "http://@host/",
      "http://host:/p",
      "http://host:x/p",
      "http://1.2.3.4/",
      "http://1.2.3.456/",
      "http://1.2.3.4x/",
      "http://h%41st/",
      "http://h%zzst/",
      "s://a/%zz",
      "s:%41",
      "1a:b",
      "+a:b",
      "a+-.:b",
      "-a:b",
      ":b",
      "a:b:c",
      "a:b@c",
      "a://b@c@d/",
      "a://[1:2:3:4:5:6:1.2.3.4]/",
      "a://[1:2:3:4:5:1.2.3.4]/",
      "a://[::1.2.3.4]/",
      "a://[1.2.3.4::]/",
      "a://[0000:0000::]/",
      "a://[00000::]/",
      "a://[:1]/",
      "a://[1:]/",
      "a:b?c?d#e#f",
      "a:b#c?d",
  };
  const std::string allowed = "%:/?#[]@$&'()*+,;=-._~abcxyzABCXYZ019";
  const std::string schemes[] = {"a", "file", "http", "x+y", "Zz-9.", "a", "file", "http", "9a", ""};
  const std::string hosts[] = {
      "",      "host",   "h.example", "1.2.3.4",          "256.1.1.1",         "[::1]", "[1:2::3]", "[v7.a:b]",
      "[bad]", "%41b",   "a%2",       "[::ffff:1.2.3.4]", "[1:2:3:4:5:6:7::]", "[]",    "host",     "h.example",
      "[::1]", "1.2.3.4"};
  const std::string ports[] = {"", ":", ":80", ":8a"};
  std::mt19937 random(1986);
  auto pick = [&](auto& array) -> const std::string& {
    return array[std::uniform_int_distribution<size_t>(0, std::size(array) - 1)(random)];
  };
  auto randomText = [&](size_t maxLength, const std::string& alphabet) {
    std::string s;
    for (size_t n = std::uniform_int_distribution<size_t>(0, maxLength)(random); n > 0; --n)
      s += alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)];
    return s;
  };
  for (int i = 0; i < 3000; ++i) {
    std::string text = pick(schemes) + ":";
    if (random() % 2 == 0) {
      text += "//";
      if (random() % 3 == 0)
        text += randomText(5, "ab:%41!$") + "@";
      text += pick(hosts) + pick(ports);
    }
    text += randomText(12, i % 4 == 0 ? "/ab.%20:@-~!$&'()*+,;=" : "/ab.:@-~$&'()*+,;=");
    if (random() % 2 == 0)
      text += "?" + randomText(8, i % 4 == 0 ? "ab=&/?:@%2" : "ab=&/?:@");
    if (random() % 2 == 0)
      text += "#" + randomText(8, "ab=&/?#:@");
    corpus.push_back(text);
  }
  // Random texts over the allowed characters with a few forbidden ones mixed in.
  for (int i = 0; i < 3000; ++i)
    corpus.push_back(randomText(20, i % 3 == 0 ? allowed + " \"<>^`{|}" : allowed));
  return corpus;
}

// Test that the grammar agrees with liburiparser on validity and ranges.
TEST(UriGrammar, AgreesWithLiburiparser) {
  size_t compared = 0, valid = 0;
  for (const std::string& text : makeCorpus()) {
    if (text.find('!') != std::string::npos)
      continue; // the composite rule is the system's own
    OracleView expected = askUriparser(text);
    OracleView actual = askGrammar(text);
    ++compared;
    valid += expected.valid;
    ASSERT_EQ(expected.valid, actual.valid) << text;
    if (!expected.valid)
      continue;
    EXPECT_EQ(expected.scheme, actual.scheme) << text;
    EXPECT_EQ(expected.userInfo, actual.userInfo) << text;
    EXPECT_EQ(expected.host, actual.host) << text;
    EXPECT_EQ(expected.port, actual.port) << text;
    EXPECT_EQ(expected.path, actual.path) << text;
    EXPECT_EQ(expected.query, actual.query) << text;
    EXPECT_EQ(expected.fragment, actual.fragment) << text;
  }
  EXPECT_GE(compared, 5000u);
  EXPECT_GE(valid, 1000u); // the corpus must exercise valid texts too
}

} // namespace
