//===- core/hostobjects/Version.cpp - vrd::Version record -----------------===//
#include "vrd/Version.h"

#include "util/StringConversion.h"
#include "vrd/BuildInfo.h"

#include <charconv>
#include <string>

namespace vrd {

Version::Version()
    : versionMajor(0), versionMinor(0), buildNumber(0), productName(nullptr), productFullName(nullptr),
      versionText(nullptr), buildConfiguration(nullptr), buildSystem(nullptr), buildArchitecture(nullptr),
      buildToolchain(nullptr), buildTimestamp(nullptr), productNameW(nullptr), productFullNameW(nullptr),
      versionTextW(nullptr), buildConfigurationW(nullptr), buildSystemW(nullptr), buildArchitectureW(nullptr),
      buildToolchainW(nullptr), buildTimestampW(nullptr), releaseVersionMajor(0), releaseVersionMinor(0),
      releaseVersionText(nullptr), releaseVersionTextW(nullptr), srlcVersionMajor(0), srlcVersionMinor(0),
      srlcVersionText(nullptr), srlcVersionTextW(nullptr) {}

// Frees nothing: a copy shares the text pointers, so texts built at run time
// must live in storage owned by the process-wide record's maker.
Version::~Version() = default;

} // namespace vrd

namespace vrd {

namespace {

// The process-wide record and the texts built for it at run time; never
// destroyed, so the pointers stay valid until the library is unloaded.
struct VersionStorage {
  Version mRecord;
  std::string mReleaseText;
  std::wstring mReleaseTextW;
  std::wstring mSrlcTextW;
  std::wstring mWide[8];

  VersionStorage() {
    Version& v = mRecord;
    v.versionMajor = 3;
    v.versionMinor = 3;
    v.buildNumber = 11669;
    v.productName = "Pellion Vardel";
    v.productFullName = "Pellion Vardel 3.3.11669";
    v.versionText = "3.3.11669";
#ifdef NDEBUG
    v.buildConfiguration = "VRD_BC_REL";
#else
    v.buildConfiguration = "VRD_BC_DBG";
#endif
    v.buildSystem = "linux";
    v.buildArchitecture = "x86_64";
    v.buildToolchain = VRD_BUILD_TOOLCHAIN;
    v.buildTimestamp = VRD_BUILD_TIMESTAMP;
    const char* narrow[8] = {v.productName,  v.productFullName,   v.versionText,    v.buildConfiguration,
                             v.buildSystem, v.buildArchitecture, v.buildToolchain, v.buildTimestamp};
    for (int i = 0; i < 8; ++i)
      mWide[i] = util::toUTF16FromOSNarrow(narrow[i]);
    v.productNameW = mWide[0].c_str();
    v.productFullNameW = mWide[1].c_str();
    v.versionTextW = mWide[2].c_str();
    v.buildConfigurationW = mWide[3].c_str();
    v.buildSystemW = mWide[4].c_str();
    v.buildArchitectureW = mWide[5].c_str();
    v.buildToolchainW = mWide[6].c_str();
    v.buildTimestampW = mWide[7].c_str();

    v.releaseVersionMajor = 2025;
    v.releaseVersionMinor = 1;
    char buffer[32];
    auto end = std::to_chars(buffer, buffer + sizeof(buffer), v.releaseVersionMajor).ptr;
    *end++ = '.';
    end = std::to_chars(end, buffer + sizeof(buffer), v.releaseVersionMinor).ptr;
    mReleaseText.assign(buffer, end);
    mReleaseTextW = util::toUTF16FromOSNarrow(mReleaseText);
    v.releaseVersionText = mReleaseText.c_str();
    v.releaseVersionTextW = mReleaseTextW.c_str();

    v.srlcVersionMajor = 2;
    v.srlcVersionMinor = 10;
    v.srlcVersionText = "2.10.1.qualifier";
    mSrlcTextW = util::toUTF16FromOSNarrow(v.srlcVersionText);
    v.srlcVersionTextW = mSrlcTextW.c_str();
  }
};

} // namespace

const Version* getVersion() {
  // The first caller fills the record while later callers wait.
  static const VersionStorage* storage = new VersionStorage;
  return &storage->mRecord;
}

} // namespace vrd
