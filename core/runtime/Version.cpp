//===- core/runtime/Version.cpp - vrd::Version record ---------------------===//
#include "vrd/Version.h"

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
