//===- tests/core/hostobjects/VersionTest.cpp - The version record --------===//
//
// Its own executable: the first call of getVersion in the process is raced.
//
//===----------------------------------------------------------------------===//
#include "vrd/Version.h"

#include <gtest/gtest.h>

#include <boost/regex.hpp>
#include <string>
#include <thread>
#include <vector>

namespace {

// Converts char by char with no locale, which is enough for the ASCII texts compared here.
std::wstring widen(const char* s) {
  return std::wstring(s, s + std::char_traits<char>::length(s));
}

// Test that 16 threads racing on the first call get one record.
TEST(Version, OneRecordForAllThreads) {
  // All 16 slots exist before a thread starts, so the vector never reallocates and each thread
  // writes only its own element without a lock.
  std::vector<const vrd::Version*> seen(16);
  std::vector<std::thread> threads;
  // The index is captured by value because the loop goes on changing it while the threads run.
  for (size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([i, &seen] { seen[i] = vrd::getVersion(); });
  // The joins order every write to the slots before the reads below.
  for (auto& t : threads)
    t.join();
  for (const vrd::Version* v : seen)
    EXPECT_EQ(seen[0], v);
  EXPECT_EQ(seen[0], vrd::getVersion());
}

// Test every field of the record.
TEST(Version, Fields) {
  const vrd::Version* v = vrd::getVersion();
  EXPECT_EQ(3, v->versionMajor);
  EXPECT_EQ(3, v->versionMinor);
  EXPECT_EQ(11669, v->buildNumber);
  EXPECT_STREQ("Pellion Vardel", v->productName);
  EXPECT_STREQ("Pellion Vardel 3.3.11669", v->productFullName);
  EXPECT_STREQ("3.3.11669", v->versionText);
#ifdef NDEBUG
  // The expected text follows the NDEBUG of this test's own build, so the code that fills the
  // record must be built in the same mode.
  EXPECT_STREQ("VRD_BC_REL", v->buildConfiguration);
#else
  EXPECT_STREQ("VRD_BC_DBG", v->buildConfiguration);
#endif
  EXPECT_STREQ("linux", v->buildSystem);
  EXPECT_STREQ("x86_64", v->buildArchitecture);
  // regex_match must cover the whole text: "VRD_TC_GCC13" passes, "VRD_TC_GCC13.2" does not.
  EXPECT_TRUE(boost::regex_match(v->buildToolchain, boost::regex("VRD_TC_GCC[0-9]+"))) << v->buildToolchain;
  EXPECT_TRUE(boost::regex_match(v->buildTimestamp,
                               boost::regex("(Mon|Tue|Wed|Thu|Fri|Sat|Sun) \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d (AM|PM)")))
      << v->buildTimestamp;
  // Entry i here and entry i of the wide list must name the same field, since the loop below pairs
  // them by index.
  const char* narrow[] = {v->productName,  v->productFullName,   v->versionText,    v->buildConfiguration,
                          v->buildSystem, v->buildArchitecture, v->buildToolchain, v->buildTimestamp};
  const wchar_t* wide[] = {v->productNameW,  v->productFullNameW,   v->versionTextW,    v->buildConfigurationW,
                           v->buildSystemW, v->buildArchitectureW, v->buildToolchainW, v->buildTimestampW};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(widen(narrow[i]), std::wstring(wide[i])) << i;
  EXPECT_EQ(2025, v->releaseVersionMajor);
  EXPECT_EQ(1, v->releaseVersionMinor);
  EXPECT_STREQ("2025.1", v->releaseVersionText);
  EXPECT_EQ(std::wstring(L"2025.1"), v->releaseVersionTextW);
  EXPECT_EQ(2, v->srlcVersionMajor);
  EXPECT_EQ(10, v->srlcVersionMinor);
  EXPECT_STREQ("2.10.1.qualifier", v->srlcVersionText);
  EXPECT_EQ(std::wstring(L"2.10.1.qualifier"), v->srlcVersionTextW);
}

// Test that a copy of the record shares the texts and leaves them alone when
// it goes.
TEST(Version, CopiesShareTexts) {
  {
    // The inner scope destroys the copy before the last check. Comparing two const char* with
    // EXPECT_EQ compares addresses, so this proves sharing and not just equal text.
    vrd::Version copy = *vrd::getVersion();
    EXPECT_EQ(vrd::getVersion()->releaseVersionText, copy.releaseVersionText);
  }
  EXPECT_STREQ("2025.1", vrd::getVersion()->releaseVersionText);
}

} // namespace
