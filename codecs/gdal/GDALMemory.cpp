/*
 * Gives the codecs "/vsimem/" names, files over caller-owned bytes, and datasets built from pixel
 * buffers, resized sources or textures' metadata. An encode runs through copyToFormatInMemory: it
 * puts a virtual dataset in front of the source when size or band count must shrink or change,
 * lets the driver write a memory file, adds the texture's metadata, closes the result and copies
 * the bytes out. Names built from a block address or thread id keep simultaneous users apart, so a
 * name is free again only once its file is unlinked. Most library calls that fail here are logged
 * and the work goes on; createMemDataset throws when it gets no dataset.
 */
#include "codecs/gdal/GDALMemory.h"

#include "codecs/gdal/GDALErrors.h"

#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/Texture.h"

#include <boost/locale/encoding_utf.hpp>

#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <vrtdataset.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace GDAL {

namespace {

// Malformed sequences are dropped rather than thrown on, so a bad character shortens the text but
// does not stop the work.
std::string toUtf8(const std::wstring& text) {
  return boost::locale::conv::utf_to_utf<char>(text, boost::locale::conv::skip);
}

} // namespace

// A block that others may hand to the library at the same time carries the
// thread id as well: one thread has one such file at a time.
std::string makeBlockMemName(const uint8_t* block, bool sharedBlock) {
  // The address is written in decimal: a block at 0x1000 gives "/vsimem/tmp_4096", and
  // "/vsimem/tmp_4096_77" when shared and used by thread 77.
  std::string name = "/vsimem/tmp_" + std::to_string(reinterpret_cast<uintptr_t>(block));
  if (sharedBlock)
    name += "_" + std::to_string(static_cast<uint32_t>(syscall(SYS_gettid)));
  return name;
}

GDALMemoryFile::GDALMemoryFile(const std::wstring& suffix, const uint8_t* block, size_t length, bool sharedBlock)
    : GDALMemoryFile(makeBlockMemName(block, sharedBlock) + toUtf8(suffix), block, length) {}

// FALSE leaves ownership of the block with the caller, so unlinking the file does not free it. The
// handle is opened from mName, which therefore has to stay declared before mHandle. The const_cast
// is there because the library's signature takes a mutable buffer.
GDALMemoryFile::GDALMemoryFile(std::string name, const uint8_t* block, size_t length)
    : mName(std::move(name)), mHandle(VSIFileFromMemBuffer(mName.c_str(), const_cast<GByte*>(block),
                                                           static_cast<vsi_l_offset>(length), FALSE)) {}

// The handle is closed before the name is removed. The unlink runs even when no handle was
// obtained, so the name is given up either way.
GDALMemoryFile::~GDALMemoryFile() {
  if (mHandle != nullptr)
    VSIFCloseL(static_cast<VSILFILE*>(mHandle));
  VSIUnlink(mName.c_str());
}

// A second file with the same prefix and suffix on the same thread gets the same name, so the
// first must be unlinked before the next is made.
std::string makeThreadMemFileName(const std::string& prefix, const std::string& suffix) {
  const auto thread = static_cast<uint32_t>(syscall(SYS_gettid));
  return "/vsimem/" + prefix + "_" + std::to_string(thread) + "." + suffix;
}

GDALDataset* createMemDataset(const void* pixels, int bufferType, int datasetType, int width, int height,
                              int pixelSpacing, int bandCount, int bandSpacing, bool bottomRowFirst) {
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("MEM");
  GDALDataset* dataset = driver == nullptr ? nullptr
                                           : driver->Create("/vsimem/tmp.dat", width, height, bandCount,
                                                            static_cast<GDALDataType>(datasetType), nullptr);
  if (dataset == nullptr)
    throw std::runtime_error("GDAL could not create an in-memory dataset");
  // Widened before multiplying, so a wide row does not overflow int. Rows are taken as tightly
  // packed, without padding.
  const GSpacing lineBytes = static_cast<GSpacing>(pixelSpacing) * width;
  const auto* start = static_cast<const uint8_t*>(pixels);
  GSpacing lineSpacing = lineBytes;
  // Rows are walked backwards by starting at the last one with a negative step. With 4-byte
  // pixels, width 4 and height 3, a line is 16 bytes, the start moves to byte 32 and each next row
  // lies 16 bytes earlier.
  if (bottomRowFirst && height > 0) {
    start += lineBytes * (height - 1);
    lineSpacing = -lineBytes;
  }
  // The null band map selects bands 1 to bandCount in order. GF_Write only reads from the buffer,
  // which is why casting away const is acceptable.
  const CPLErr result = dataset->RasterIO(GF_Write, 0, 0, width, height, const_cast<uint8_t*>(start), width, height,
                                          static_cast<GDALDataType>(bufferType), bandCount, nullptr, pixelSpacing,
                                          lineSpacing, bandSpacing, nullptr);
  logLastGDALError(result);
  return dataset;
}

// Bands are numbered from 1 and the count is capped by what the source has. The source must stay
// open as long as the result is read, since pixels are fetched from it on demand.
VRTDataset* createResizedVRT(GDALDataset* source, int targetWidth, int targetHeight, int bandCount) {
  auto* vrt = new VRTDataset(targetWidth, targetHeight);
  const int bands = std::min(bandCount, source->GetRasterCount());
  for (int i = 1; i <= bands; ++i) {
    GDALRasterBand* sourceBand = source->GetRasterBand(i);
    logLastGDALError(vrt->AddBand(sourceBand->GetRasterDataType(), nullptr));
    auto* band = static_cast<VRTSourcedRasterBand*>(vrt->GetRasterBand(i));
    if (band == nullptr)
      continue;
    // The eight -1 values select the whole source and the whole target, so the size difference
    // alone determines the scaling.
    logLastGDALError(band->AddSimpleSource(sourceBand, -1, -1, -1, -1, -1, -1, -1, -1, "near", VRT_NODATA_UNSET));
    logLastGDALError(band->CopyCommonInfoFrom(sourceBand));
  }
  return vrt;
}

MemoryCopy copyToFormatInMemory(GDALDataset* dataset, const std::string& driverName, char** creationOptions,
                                int targetWidth, int targetHeight, int bandCount, const vrdx::Texture* texture) {
  // Only a resized copy needs the virtual dataset's resampling.
  std::unique_ptr<VRTDataset> vrt;
  GDALDataset* source = dataset;
  // A smaller bandCount also goes through the virtual dataset, which then exposes just the leading
  // bands. A larger one changes nothing.
  if (targetWidth != dataset->GetRasterXSize() || targetHeight != dataset->GetRasterYSize() ||
      bandCount < dataset->GetRasterCount()) {
    vrt.reset(createResizedVRT(dataset, targetWidth, targetHeight, bandCount));
    source = vrt.get();
  }
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(driverName.c_str());
  const std::string name = makeThreadMemFileName("tmp", driverName);
  MemoryCopy copy;
  GDALDataset* made =
      driver == nullptr ? nullptr
                        : driver->CreateCopy(name.c_str(), source, FALSE, creationOptions, GDALDummyProgress, nullptr);
  // An unknown driver and a failed copy both end here with an empty result. The unlink removes
  // whatever a failed copy left under this thread's name.
  if (made == nullptr) {
    VSIUnlink(name.c_str());
    return copy;
  }
  // Metadata has to be set while the dataset is open, and the file counts as complete only after
  // GDALClose has flushed it, so the buffer is fetched after that.
  if (texture != nullptr)
    setDatasetMetadata(*texture, made);
  GDALClose(made);
  vsi_l_offset length = 0;
  // FALSE leaves the buffer with the memory file, so the bytes are copied before the unlink frees
  // them.
  const GByte* buffer = VSIGetMemFileBuffer(name.c_str(), &length, FALSE);
  if (buffer != nullptr && length > 0) {
    copy.bytes.reset(new uint8_t[static_cast<size_t>(length)]);
    std::memcpy(copy.bytes.get(), buffer, static_cast<size_t>(length));
    copy.length = static_cast<size_t>(length);
  }
  VSIUnlink(name.c_str());
  return copy;
}

void setDatasetMetadata(const vrdx::Texture& texture, GDALDataset* dataset) {
  // Clamped at zero because a negative count would turn into a huge size_t.
  const size_t bands = static_cast<size_t>(std::max(dataset->GetRasterCount(), 0));
  if (texture.hasKey(vrdx::Texture::METADATA_KEY_GEOTRANSFORM)) {
    const std::vector<double>& values = texture.getFloatArray(vrdx::Texture::METADATA_KEY_GEOTRANSFORM);
    // Missing coefficients stay 0 and those past the sixth are ignored.
    double transform[6] = {0, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < 6 && i < values.size(); ++i)
      transform[i] = values[i];
    logLastGDALError(dataset->SetGeoTransform(transform));
  }
  if (texture.hasKey(vrdx::Texture::METADATA_KEY_PROJECTIONREF))
    logLastGDALError(
        dataset->SetProjection(toUtf8(texture.getString(vrdx::Texture::METADATA_KEY_PROJECTIONREF)).c_str()));
  // Entry i goes to band i + 1, and surplus entries are dropped: a one-band dataset takes just the
  // first of a texture's three.
  const auto forBands = [&](const std::wstring& key, CPLErr (GDALRasterBand::*set)(double), const double* skipped) {
    if (!texture.hasKey(key))
      return;
    const std::vector<double>& values = texture.getFloatArray(key);
    for (size_t i = 0; i < values.size() && i < bands; ++i)
      if (skipped == nullptr || values[i] != *skipped)
        logLastGDALError((dataset->GetRasterBand(static_cast<int>(i) + 1)->*set)(values[i]));
  };
  forBands(vrdx::Texture::METADATA_KEY_OFFSET, &GDALRasterBand::SetOffset, nullptr);
  forBands(vrdx::Texture::METADATA_KEY_SCALE, &GDALRasterBand::SetScale, nullptr);
  // Every texture carries three no-data entries, "none" for a band without
  // one. Written as a value, "none" would claim the largest double as the
  // band's no-data, and a TIFF, which keeps one value for all bands, would
  // lose the first band's real one.
  forBands(vrdx::Texture::METADATA_KEY_NODATAVALUE, &GDALRasterBand::SetNoDataValue,
           &vrdx::Texture::METADATA_NODATAVALUE_NONE);
  if (texture.hasKey(vrdx::Texture::METADATA_KEY_UNIT)) {
    const std::string text = toUtf8(texture.getString(vrdx::Texture::METADATA_KEY_UNIT));
    // Empty pieces are kept so that positions still match bands: "m;;ft;" gives "m", "", "ft" and
    // a trailing "", so band 3 gets "ft".
    std::vector<std::string> pieces(1);
    for (char c : text) {
      if (c == ';')
        pieces.emplace_back();
      else
        pieces.back() += c;
    }
    for (size_t i = 0; i < pieces.size() && i < bands; ++i)
      logLastGDALError(dataset->GetRasterBand(static_cast<int>(i) + 1)->SetUnitType(pieces[i].c_str()));
  }
}

} // namespace GDAL
