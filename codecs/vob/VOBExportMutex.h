//===- codecs/vob/VOBExportMutex.h - One export at a time -----------------===//
#ifndef VRD_CODECS_VOB_VOBEXPORTMUTEX_H
#define VRD_CODECS_VOB_VOBEXPORTMUTEX_H

#include <mutex>

namespace vob {

/// Held by every export of every VOB encoder of the process, from the
/// creation of the file's object until its objects are freed: the export
/// layer keeps one set of live objects for the whole process.
std::mutex& vobExportMutex();

} // namespace vob

#endif // VRD_CODECS_VOB_VOBEXPORTMUTEX_H
