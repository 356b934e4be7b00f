//===- codecs/common/CreationTime.h - The time encoders write as created --===//
#ifndef VRD_CODECS_COMMON_CREATIONTIME_H
#define VRD_CODECS_COMMON_CREATIONTIME_H

#include <ctime>

namespace common {

/// The time written as creation date: now, or SOURCE_DATE_EPOCH when it
/// holds a number of seconds (reproducible output).
std::time_t creationTime();

} // namespace common

#endif // VRD_CODECS_COMMON_CREATIONTIME_H
