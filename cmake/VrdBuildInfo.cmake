# Build facts for the version record, fixed at configure time. The time stamp
# honours SOURCE_DATE_EPOCH (reproducible builds) and is written in UTC.

string(TIMESTAMP VRD_BUILD_DAY_TIME "%a %m/%d/%Y %I:%M" UTC)
string(TIMESTAMP VRD_BUILD_HOUR "%H" UTC)
if(VRD_BUILD_HOUR LESS 12)
  set(VRD_BUILD_TIMESTAMP "${VRD_BUILD_DAY_TIME} AM")
else()
  set(VRD_BUILD_TIMESTAMP "${VRD_BUILD_DAY_TIME} PM")
endif()

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  string(REGEX MATCH "^[0-9]+" VRD_COMPILER_MAJOR "${CMAKE_CXX_COMPILER_VERSION}")
  set(VRD_BUILD_TOOLCHAIN "VRD_TC_GCC${VRD_COMPILER_MAJOR}")
else()
  set(VRD_BUILD_TOOLCHAIN "VRD_TC_${CMAKE_CXX_COMPILER_ID}")
endif()

configure_file("${PROJECT_SOURCE_DIR}/cmake/BuildInfo.h.in" "${PROJECT_BINARY_DIR}/generated/vrd/BuildInfo.h" @ONLY)
