//===- codecs/collada/ColladaOutput.h - Documents copied to the host ------===//
//
// The stream writer writes into a named file only, so a document is written
// into a private temporary folder first and then copied to the host's
// output handle, every write status checked.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_COLLADA_COLLADAOUTPUT_H
#define VRD_CODECS_COLLADA_COLLADAOUTPUT_H

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vrd {
class SimpleOutputCallbacks;
}

namespace collada {

/// A folder of its own under the system's temporary folder (mkdtemp),
/// removed with what it holds when the object ends.
class TemporaryFolder {
public:
  /// Throws vrdx::StatusException 43 when the folder cannot be made.
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& path() const { return mPath; }

private:
  std::filesystem::path mPath;
};

/// An open output of the host, closed exactly once: by close, or else when
/// the object ends (its status then ignored, since an error is already on
/// its way).
class HostOutput {
public:
  HostOutput(vrd::SimpleOutputCallbacks& callbacks, uint64_t handle) : mCallbacks(callbacks), mHandle(handle) {}
  ~HostOutput();
  HostOutput(const HostOutput&) = delete;
  HostOutput& operator=(const HostOutput&) = delete;

  /// Sets the initial-shape indices the close hands over.
  void setInitialShapes(const std::vector<size_t>& indices) { mIndices = indices; }
  /// Closes the handle and answers the host's status.
  int32_t close();

  uint64_t handle() const { return mHandle; }
  vrd::SimpleOutputCallbacks& callbacks() { return mCallbacks; }

private:
  vrd::SimpleOutputCallbacks& mCallbacks;
  uint64_t mHandle;
  std::vector<size_t> mIndices;
  bool mClosed = false;
};

/// Copies \p file to \p output in chunks, in order, and stops at the first
/// write the host refuses: then "Encoder '<id>' : failed to write file/block
/// '<name>'." is logged and vrdx::StatusException 43 thrown. A file that
/// cannot be read throws 43 as well.
void copyToHost(const std::filesystem::path& file, HostOutput& output, const std::wstring& encoderId,
                const std::wstring& name);

/// The number of bytes copied per write.
constexpr size_t COPY_CHUNK_SIZE = 1 << 20;

} // namespace collada

#endif // VRD_CODECS_COLLADA_COLLADAOUTPUT_H
