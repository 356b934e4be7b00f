//===- tests/core/cache/DefaultCacheXMLTest.cpp - XML of the default cache ===//
#include "core/cache/DefaultCache.h"

#include "vrd/CacheObject.h"

#include "core/cache/CacheTestSupport.h"
#include "support/PythonOracle.h"
#include "util/StringConversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace cachetest;
using vrd::Cache;
using vrd::CacheObject;

// Checks the XML text that a default cache gives of its own contents. The tests fill a cache
// through its insert, get and release calls, render it with describe, and compare either the whole
// text or the contents of chosen elements as elementTexts and countOf see them. The counts in the
// XML thus show the references and locks held inside the cache. Two tests also hand data to
// Python, once as an XML parser and once for a second computation of the content hash. describe
// casts without a check, so its argument must be a DefaultCache.
std::string describe(const CacheObject& cache) {
  return static_cast<const vrd::DefaultCache&>(cache).xmlText();
}

// Every content of the element \p name, in document order.
std::vector<std::string> elementTexts(const std::string& xml, const std::string& name) {
  // The search is for a plain, case-sensitive tag without attributes, so "RefCount" of transient
  // entries and "refCount" of persistent ones stay apart. In "<id>1</id><id>2</id>" with the name
  // "id", the first hit moves at to 4 and finds end at 5, giving "1"; the search resumes at 10 and
  // gives "2".
  const std::string open = "<" + name + ">";
  const std::string close = "</" + name + ">";
  std::vector<std::string> texts;
  for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at)) {
    at += open.size();
    const size_t end = xml.find(close, at);
    // An opening tag that is never closed ends the search; the texts found before it are still
    // returned.
    if (end == std::string::npos)
      break;
    texts.push_back(xml.substr(at, end - at));
    at = end + close.size();
  }
  return texts;
}

std::string hexOf(const std::string& bytes) {
  std::string hex;
  // Reading through unsigned char keeps bytes from 0x80 up positive where plain char is signed.
  for (unsigned char b : bytes)
    hex += util::toHexByte(b);
  return hex;
}

class DefaultCacheXML : public ::testing::Test {
protected:
  // Blobs record their deletion here, also when a cache deletes them as it is destroyed. A cache
  // local to the test body goes before this member, so the log outlives the blobs.
  DeletionLog mLog;
};

// Test that a fresh cache describes only its kind.
TEST_F(DefaultCacheXML, FreshCacheIsTheBareFrame) {
  EXPECT_EQ("<DefaultCache>\n\t<nonRedundand>0</nonRedundand>\n</DefaultCache>", describe(*makeCache()));
  EXPECT_EQ("<DefaultCache>\n\t<nonRedundand>1</nonRedundand>\n</DefaultCache>",
            describe(*makeCache(CacheObject::CACHE_TYPE_NONREDUNDANT)));
}

// Test that a short buffer gets the cut text, status 26 and the needed size.
TEST_F(DefaultCacheXML, ShortBufferReportsTheNeededSize) {
  CachePtr cache = makeCache();
  char buffer[8];
  // Goes in as the capacity and comes back as the size needed: 62 characters and the terminator,
  // 63. The 8-byte buffer itself keeps 7 characters and a terminator.
  size_t size = sizeof(buffer);
  vrd::Status status = vrd::STATUS_OK;
  EXPECT_EQ(buffer, cache->toXML(buffer, &size, &status));
  EXPECT_EQ(vrd::STATUS_STRING_TRUNCATED, status);
  EXPECT_EQ(std::strlen("<DefaultCache>\n\t<nonRedundand>0</nonRedundand>\n</DefaultCache>") + 1, size);
  EXPECT_STREQ("<Defaul", buffer);
}

// Test that a texture sub-cache without keys is left out even when its
// persistent stores hold entries.
TEST_F(DefaultCacheXML, TextureStoresAloneAreNotWritten) {
  CachePtr cache = makeCache(CacheObject::CACHE_TYPE_NONREDUNDANT);
  insertBlocks(*cache, L"tex", "info", "pixels");
  EXPECT_EQ("<DefaultCache>\n\t<nonRedundand>1</nonRedundand>\n</DefaultCache>", describe(*cache));
}

// Test the exact text of one geometry entry.
TEST_F(DefaultCacheXML, OneTransientEntry) {
  CachePtr cache = makeCache();
  TestBlob* b = new TestBlob(L"B", mLog);
  cache->insertAndGetTransientBlob(GEOMETRY, L"k\u00e9", b);
  // The insert took one reference and this get takes a second, so RefCount reads 2; the three
  // releases at the end bring it to -1.
  cache->getTransientBlob(GEOMETRY, L"k\u00e9");
  // Room for "0x", 16 digits and the terminator.
  char pointer[19];
  std::snprintf(pointer, sizeof(pointer), "0x%016llX",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(static_cast<const void*>(b))));
  EXPECT_EQ(std::string("<DefaultCache>\n\t<nonRedundand>0</nonRedundand>"
                        "\n<ContentTypeCache>\n\t<ContentType>1</ContentType>"
                        "\n<TransientBlobCache>"
                        "\n<Key2IDMap>\n\t<Key2IDEntry>\n\t<key>k\xC3\xA9</key>\n\t<id>1</id>\n\t</Key2IDEntry>"
                        "\n\t</Key2IDMap>"
                        "\n<ID2TransientMap>\n\t<TransientEntry>\n\t<id>1</id>\n\t<ptr>") +
                pointer +
                "</ptr>\n\t<RefCount>2</RefCount>\n\t</TransientEntry>\n\t</ID2TransientMap>"
                "\n</TransientBlobCache>\n</ContentTypeCache>\n</DefaultCache>",
            describe(*cache));
  // Released more often than taken: the count is written signed.
  for (int i = 0; i < 3; ++i)
    cache->releaseTransientBlob(GEOMETRY, L"k\u00e9");
  EXPECT_EQ(std::vector<std::string>{"-1"}, elementTexts(describe(*cache), "RefCount"));
}

// Test that the counts of a persistent entry show its life: two locks from
// two inserts, one reference per get, and the entry gone after all are
// given back.
TEST_F(DefaultCacheXML, PersistentCountsShowTheEntryLife) {
  CachePtr cache = makeCache();
  // Without a transient key the texture section would be left out, and the persistent counts below
  // could not be read.
  cache->insertAndGetTransientBlob(TEXTURE, L"k", new TestBlob(L"tex", mLog));
  cache->insertAndGetPersistentBlob(PIXELS, L"k", "abc", 3);
  // A second insert under the same key adds a lock but keeps the first bytes, hence one size of 3
  // and a lockCount of 2.
  cache->insertAndGetPersistentBlob(PIXELS, L"k", "wxyz", 4);
  size_t size = 0;
  cache->getPersistentBlob(PIXELS, L"k", &size);
  std::string xml = describe(*cache);
  // Both stores are written, even the one without an entry.
  EXPECT_EQ((std::vector<std::string>{"0", "1"}), elementTexts(xml, "PersistentBlobType"));
  EXPECT_EQ(std::vector<std::string>{"3"}, elementTexts(xml, "size"));
  EXPECT_EQ(std::vector<std::string>{"2"}, elementTexts(xml, "lockCount"));
  EXPECT_EQ(std::vector<std::string>{"1"}, elementTexts(xml, "refCount"));
  EXPECT_EQ(0u, countOf(xml, "<hash>"));

  // With both locks back, the reference from the get still holds the entry; the release further
  // down removes it.
  cache->unlockPersistentBlob(PIXELS, L"k");
  cache->unlockPersistentBlob(PIXELS, L"k");
  xml = describe(*cache);
  EXPECT_EQ(std::vector<std::string>{"0"}, elementTexts(xml, "lockCount"));
  EXPECT_EQ(std::vector<std::string>{"1"}, elementTexts(xml, "refCount"));
  cache->releasePersistentBlob(PIXELS, L"k");
  xml = describe(*cache);
  EXPECT_EQ(0u, countOf(xml, "<PersistentEntry>"));
  EXPECT_EQ(1u, countOf(xml, "<key>k</key>")) << "only the transient key is left";
  EXPECT_EQ(2u, countOf(xml, "<PersistentBlobCache>"));
}

// Test that a populated non-redundant cache is well-formed XML with the
// expected elements and counts.
TEST_F(DefaultCacheXML, PopulatedCacheIsWellFormed) {
  VRD_REQUIRE_PYTHON();
  CachePtr cache = makeCache(CacheObject::CACHE_TYPE_NONREDUNDANT);
  // Keys a and b agree in both blocks, while c shares only the info block, so a and b get one
  // transient entry and c gets its own.
  insertBlocks(*cache, L"a", "info", "pixels");
  insertBlocks(*cache, L"b", "info", "pixels");
  insertBlocks(*cache, L"c", "info", "other");
  for (const wchar_t* key : {L"a", L"b", L"c"}) {
    TestBlob* blob = new TestBlob(key, mLog);
    // For b the cache answers with the blob of a and does not take the new one, which the caller
    // must then delete.
    if (cache->insertAndGetTransientBlob(TEXTURE, key, blob) != blob)
      delete blob;
  }
  cache->insertAndGetTransientBlob(GEOMETRY, L"g", new TestBlob(L"g", mLog));
  const std::string xml = describe(*cache);

  EXPECT_EQ(2u, countOf(xml, "<ContentTypeCache>"));
  EXPECT_EQ((std::vector<std::string>{"1", "3"}), elementTexts(xml, "ContentType"));
  EXPECT_EQ(2u, countOf(xml, "<TransientBlobCache>"));
  EXPECT_EQ(2u, countOf(xml, "<PersistentBlobCache>"));
  // One geometry key, three transient texture keys, and three keys in each of the two persistent
  // stores: 10 in all. Keys are counted even where they share an entry.
  EXPECT_EQ(1u + 3u + 2u * 3u, countOf(xml, "<Key2IDEntry>"));
  EXPECT_EQ(3u, countOf(xml, "<TransientEntry>"));
  EXPECT_EQ(3u, countOf(xml, "<PersistentEntry>")) << "one info entry for all, two pixel entries";
  EXPECT_EQ(3u, countOf(xml, "<hash>0x"));
  EXPECT_EQ(2u, countOf(xml, "key=\"persistentIds\" type=\"int64_array\""));
  // The info entry is locked by a, b and c (3), "pixels" by a and b (2), "other" by c (1). Sorting
  // keeps the check free of the order in which entries are written.
  std::vector<std::string> locks = elementTexts(xml, "lockCount");
  std::sort(locks.begin(), locks.end());
  EXPECT_EQ((std::vector<std::string>{"1", "2", "3"}), locks);
  std::vector<std::string> references = elementTexts(xml, "RefCount");
  std::sort(references.begin(), references.end());
  EXPECT_EQ((std::vector<std::string>{"1", "1", "2"}), references);

  // The parser fails the script, and so runPython, on text that is not well-formed.
  EXPECT_NO_THROW(vrdtest::runPython("import sys, xml.etree.ElementTree as ET\n"
                                     "ET.fromstring(sys.stdin.buffer.read())\n",
                                     xml))
      << xml;
}

// Test that the "hash" element of a non-redundant persistent entry equals
// an independent computation for blocks of every length 0-20.
TEST_F(DefaultCacheXML, ContentHashAgreesWithPython) {
  VRD_REQUIRE_PYTHON();
  // The fixed seed gives the same blocks on every run.
  std::mt19937 random(1112);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<std::string> blocks;
  std::vector<std::string> written;
  for (size_t length = 0; length <= 20; ++length) {
    std::string bytes(length, '\0');
    for (char& b : bytes)
      b = static_cast<char>(byte(random));
    blocks.push_back(bytes);
    // A new cache for each length leaves exactly two hashes in the text, one per store. They must
    // be equal because both stores get the same bytes.
    CachePtr cache = makeCache(CacheObject::CACHE_TYPE_NONREDUNDANT);
    insertBlocks(*cache, L"tex", bytes, bytes);
    // The texture key makes the XML include the stores and their hashes.
    const void* held = cache->insertAndGetTransientBlob(TEXTURE, L"tex", new TestBlob(L"held", mLog));
    ASSERT_NE(nullptr, held);
    const std::vector<std::string> hashes = elementTexts(describe(*cache), "hash");
    ASSERT_EQ(2u, hashes.size());
    EXPECT_EQ(hashes[0], hashes[1]);
    written.push_back(hashes[0]);
  }

  // Whole 8-byte groups are read as little-endian words and each leftover byte as a value of its
  // own, so 20 bytes take 2 + 4 = 6 rounds of mix. The masks give Python's unbounded integers
  // 64-bit wraparound. The [:-1] drops only the piece after the last newline; the empty line of
  // the zero-length block stays and yields a hash of 0.
  const std::string script = "import sys, struct\n"
                             "M = (1 << 64) - 1\n"
                             "def mix(x):\n"
                             "    x ^= x >> 32\n"
                             "    x = (x * 0xe9846af9b1a615d) & M\n"
                             "    x ^= x >> 32\n"
                             "    x = (x * 0xe9846af9b1a615d) & M\n"
                             "    return x ^ (x >> 28)\n"
                             "for line in sys.stdin.read().split(\"\\n\")[:-1]:\n"
                             "    data = bytes.fromhex(line)\n"
                             "    whole = len(data) // 8 * 8\n"
                             "    values = [struct.unpack(\"<Q\", data[i:i + 8])[0] "
                             "for i in range(0, whole, 8)] + list(data[whole:])\n"
                             "    h = 0\n"
                             "    for v in values:\n"
                             "        h = mix((h + v + 0x9e3779b9) & M)\n"
                             "    print(\"0x%016X\" % h)\n";
  std::string input;
  for (const std::string& bytes : blocks)
    input += hexOf(bytes) + "\n";
  std::string output;
  ASSERT_NO_THROW(output = vrdtest::runPython(script, input));
  std::string expected;
  for (const std::string& hash : written)
    expected += hash + "\n";
  EXPECT_EQ(expected, output);
}

} // namespace
