//===- codecs/gdal/GDALDecoderFactory.h - One decoder per raster driver ---===//
//
// Every qualifying image-library driver becomes a texture decoder factory
// whose id, name, description and extensions come from the driver's own
// metadata at start-up; all of them make the same decoder.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_GDAL_GDALDECODERFACTORY_H
#define VRD_CODECS_GDAL_GDALDECODERFACTORY_H

#include "vrdx/DecoderFactory.h"
#include "vrdx/FileExtensions.h"

#include <memory>
#include <string>

namespace vrdx {
class ExtensionManager;
}

namespace GDAL {

class GDALDecoderFactory : public vrdx::DecoderFactory {
public:
  /// \p driver is a GDALDriverH that qualifies (driverQualifies).
  explicit GDALDecoderFactory(void* driver);
  ~GDALDecoderFactory() override;

  vrdx::Extension* create() const override;
  const std::wstring& getID() const override { return mId; }
  const std::wstring& getName() const override { return mName; }
  const std::wstring& getDescription() const override { return mDescription; }
  vrd::ContentType getContentType() const override { return vrd::CT_TEXTURE; }
  /// By extension; the PNG decoder also by the fragment "mimetype=image/png".
  bool canHandleURI(std::shared_ptr<vrdx::URI> uri) const override;

private:
  std::wstring mId;
  std::wstring mName;
  std::wstring mDescription;
};

/// "DMD_EXTENSION" split at ';', '/', ',' and ':' (empty pieces kept), each
/// with a leading "."; ".tiff" appended for each ".tif".
vrdx::FileExtensions makeGDALDecoderExtensions(void* driver);
/// "com.ostrell.vrd.codecs" + the first extension upper-cased + "Decoder".
std::wstring makeGDALDecoderId(void* driver);
/// "<long name> Image Decoder".
std::wstring makeGDALDecoderName(void* driver);
/// "Reads <long name> images into textures".
std::wstring makeGDALDecoderDescription(void* driver);

/// Installs the process-wide message handler, registers the drivers when
/// the library holds none and adds a factory per qualifying driver, walking
/// from the last driver to the first so that the earliest of equal ids wins.
void registerGDALDecoderFactories(vrdx::ExtensionManager& manager);
/// Undoes what registration set up: puts back the previous message handler
/// and, only when registration registered the drivers, tears the library's
/// drivers and in-memory file system down.
void releaseGDALDecoderFactories();

} // namespace GDAL

#endif // VRD_CODECS_GDAL_GDALDECODERFACTORY_H
