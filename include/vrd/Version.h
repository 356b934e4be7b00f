//===- vrd/Version.h - Version record of the runtime ----------------------===//
#ifndef VRD_VERSION_H
#define VRD_VERSION_H

#include "vrd/Export.h"

#include <cstdint>

namespace vrd {

/// The version numbers and build facts of the runtime. Texts are owned by
/// the library; a copy copies the pointers, not the texts.
struct VRD_API Version {
  /// Every field zero or null.
  Version();
  ~Version();

  int32_t versionMajor;
  int32_t versionMinor;
  int32_t buildNumber;

  const char* productName;
  const char* productFullName;
  const char* versionText;
  const char* buildConfiguration;
  const char* buildSystem;
  const char* buildArchitecture;
  const char* buildToolchain;
  const char* buildTimestamp;

  const wchar_t* productNameW;
  const wchar_t* productFullNameW;
  const wchar_t* versionTextW;
  const wchar_t* buildConfigurationW;
  const wchar_t* buildSystemW;
  const wchar_t* buildArchitectureW;
  const wchar_t* buildToolchainW;
  const wchar_t* buildTimestampW;

  int32_t releaseVersionMajor;
  int32_t releaseVersionMinor;
  const char* releaseVersionText;
  const wchar_t* releaseVersionTextW;

  int32_t srlcVersionMajor;
  int32_t srlcVersionMinor;
  const char* srlcVersionText;
  const wchar_t* srlcVersionTextW;
};

/// The process's version record, filled on the first call. Needs no
/// initialisation of the runtime; never freed by the caller.
VRD_API const Version* getVersion();

} // namespace vrd

#endif // VRD_VERSION_H
