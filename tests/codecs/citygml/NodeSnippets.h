//===- tests/codecs/citygml/NodeSnippets.h - Writing nodes in tests -------===//
//
// Nodes written through a writer over a string stream, with identifiers
// drawn from a counter so that snippets are exact: the n-th identifier is
// id(n) = "a0000000-0000-4000-8000-0000000000nn" (n from 1).
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CODECS_CITYGML_NODESNIPPETS_H
#define VRD_TESTS_CODECS_CITYGML_NODESNIPPETS_H

#include "codecs/citygml/Identifiers.h"
#include "codecs/citygml/XmlWriter.h"

#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>

namespace vrdtest {

class CountingIds {
public:
  CountingIds() {
    gml::setIdByteSourceForTesting([this](std::array<uint8_t, 16>& bytes) {
      bytes.fill(0);
      bytes[0] = 0xa0;
      bytes[15] = static_cast<uint8_t>(++mDrawn);
    });
  }
  ~CountingIds() { gml::setIdByteSourceForTesting({}); }
  CountingIds(const CountingIds&) = delete;
  CountingIds& operator=(const CountingIds&) = delete;

private:
  int mDrawn = 0;
};

inline std::string id(int n) {
  char text[40];
  std::snprintf(text, sizeof text, "a0000000-0000-4000-8000-0000000000%02x", n);
  return text;
}
inline std::wstring wid(int n) {
  const std::string narrow = id(n);
  return std::wstring(narrow.begin(), narrow.end());
}

/// One line of a snippet: \p depth spaces, \p text, LF.
inline std::string line(int depth, const std::string& text) {
  return std::string(size_t(depth), ' ') + text + "\n";
}

/// What \p write writes in a document of \p version (precision 3), starting
/// at depth 0; the writer's prefixes are those of a 2.0 or 3.0 document.
inline std::string snippet(int32_t version, const std::function<void(gml::XmlWriter&)>& write,
                           int32_t precision = 3) {
  std::ostringstream out;
  gml::XmlWriter writer(out);
  writer.mVersion = version;
  writer.mPrecision = precision;
  for (const char* prefix : {"gml", "gen", "core", "bldg", "app", "dem", "brid", "trans"})
    writer.mRootAttributes[std::wstring(prefix, prefix + std::char_traits<char>::length(prefix))] = L"urn:x";
  write(writer);
  EXPECT_EQ(0u, writer.mDepth);
  EXPECT_TRUE(writer.mOpenElements.empty());
  return out.str();
}

/// \p text wrapped in a root element declaring every prefix, parsed by
/// ElementTree and printed back as one line per element: depth, local
/// name, sorted attributes, stripped text.
inline std::string readBack(const std::string& text) {
  const std::string script = R"(
import sys, xml.etree.ElementTree as ET
ns = 'xmlns:gml="g" xmlns:gen="n" xmlns:core="c" xmlns:bldg="b" xmlns:app="a" xmlns:dem="d" xmlns:brid="r" xmlns:trans="t"'
root = ET.fromstring('<root ' + ns + '>' + sys.stdin.read() + '</root>')
def show(e, depth):
    attrs = ' '.join('%s=%r' % (k.split('}')[-1], v) for k, v in sorted(e.attrib.items()))
    print('%d %s [%s] %r' % (depth, e.tag.split('}')[-1], attrs, (e.text or '').strip()))
    for c in e:
        show(c, depth + 1)
for c in root:
    show(c, 0)
)";
  return runPython(script, text);
}

} // namespace vrdtest

#endif // VRD_TESTS_CODECS_CITYGML_NODESNIPPETS_H
