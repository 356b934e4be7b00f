//===- codecs/gdal/GDALMemory.h - In-memory files and datasets ------------===//
//
// Nothing the codecs hand to the image library touches the disk: bytes are
// wrapped as "/vsimem/" files, pixel buffers become datasets of the "MEM"
// driver, and encoded files are copied out of memory files that are removed
// again before the call returns.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_GDAL_GDALMEMORY_H
#define VRD_CODECS_GDAL_GDALMEMORY_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class GDALDataset;
class VRTDataset;

namespace vrdx {
class Texture;
}

namespace GDAL {

/// "/vsimem/tmp_<block address>", or "/vsimem/tmp_<block address>_<thread
/// id>" for a block that other threads may use at the same time (a stream's
/// own memory): a name no other live block or thread has.
std::string makeBlockMemName(const uint8_t* block, bool sharedBlock);

/// A "/vsimem/" file over a block of bytes it does not own, named
/// makeBlockMemName + suffix so that live blocks never share a name, or by
/// the name given. The block stays alive and unchanged while the file exists.
class GDALMemoryFile {
public:
  GDALMemoryFile(const std::wstring& suffix, const uint8_t* block, size_t length, bool sharedBlock = false);
  GDALMemoryFile(std::string name, const uint8_t* block, size_t length);
  virtual ~GDALMemoryFile();
  GDALMemoryFile(const GDALMemoryFile&) = delete;
  GDALMemoryFile& operator=(const GDALMemoryFile&) = delete;

  const std::string& name() const { return mName; }

private:
  std::string mName;
  void* mHandle;
};

/// "/vsimem/<prefix>_<thread id>.<suffix>": one name per thread, for the one
/// copy a thread makes at a time.
std::string makeThreadMemFileName(const std::string& prefix, const std::string& suffix);

/// A "MEM" dataset of \p width × \p height pixels and \p bandCount bands of
/// \p datasetType, written from \p pixels (of \p bufferType, \p pixelSpacing
/// and \p bandSpacing bytes apart). With \p bottomRowFirst the buffer's last
/// row becomes the dataset's first. A failed write is logged and the dataset
/// returned; the caller closes it with GDALClose. Throws std::runtime_error
/// "GDAL could not create an in-memory dataset" when none can be made.
/// Data types are the library's GDALDataType values.
GDALDataset* createMemDataset(const void* pixels, int bufferType, int datasetType, int width, int height,
                              int pixelSpacing, int bandCount, int bandSpacing, bool bottomRowFirst);

/// A virtual dataset of the target size whose first bands sample \p source by
/// nearest neighbour; owned and deleted by the caller.
VRTDataset* createResizedVRT(GDALDataset* source, int targetWidth, int targetHeight, int bandCount);

/// Bytes owned by the caller, released with delete[].
struct MemoryCopy {
  std::unique_ptr<uint8_t[]> bytes;
  size_t length = 0;
};

/// \p dataset resized to the target size and written in the format of the
/// driver \p driverName with \p creationOptions (a null-terminated list, may
/// be null), with the georeferencing of \p texture when given. Empty (length
/// 0) when the library made no file.
MemoryCopy copyToFormatInMemory(GDALDataset* dataset, const std::string& driverName, char** creationOptions,
                                int targetWidth, int targetHeight, int bandCount, const vrdx::Texture* texture);

/// Copies the georeferencing and band metadata \p texture has onto \p dataset;
/// a band whose no-data entry is vrdx::Texture::METADATA_NODATAVALUE_NONE gets
/// no no-data value.
void setDatasetMetadata(const vrdx::Texture& texture, GDALDataset* dataset);

} // namespace GDAL

#endif // VRD_CODECS_GDAL_GDALMEMORY_H
