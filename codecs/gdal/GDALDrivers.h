//===- codecs/gdal/GDALDrivers.h - Which image-library drivers we use -----===//
//
// The plug-in registers the drivers it wants by name (never all of them) and
// only when the host has registered none; a driver becomes a texture decoder
// when it reads from memory, names an extension and reads no file but the
// one it is given. Opens are restricted to those drivers, so a document that
// names other files (virtual datasets, data files of raster headers) is
// never followed.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_GDAL_GDALDRIVERS_H
#define VRD_CODECS_GDAL_GDALDRIVERS_H

#include <memory>
#include <string>
#include <vector>

namespace GDAL {

/// The drivers' short names in registration order, with the name of the
/// library function that registers each.
struct DriverRegistration {
  const char* shortName;
  const char* function;
};
const std::vector<DriverRegistration>& driverRegistrationTable();

/// When the library holds no driver, registers the table's drivers whose
/// functions the linked library has (in order) and answers true. Answers false and registers nothing otherwise.
bool registerDriversIfNone();

/// Whether the driver (a GDALDriverH) becomes a texture decoder: reads from
/// memory, has an extension and a long name, is not the JPEG driver and is
/// none of those that read a second file (by a path written in the first or
/// beside it: GDALDrivers.cpp lists them with the reasons).
bool driverQualifies(void* driver);

/// The short names of the qualifying drivers as a null-terminated list for
/// GDALOpenEx, taken from the drivers registered now.
class AllowedDrivers {
public:
  AllowedDrivers();
  const char* const* list() const { return mPointers.data(); }
  const std::vector<std::string>& names() const { return mNames; }

private:
  std::vector<std::string> mNames;
  std::vector<const char*> mPointers;
};

/// The list of the last refresh (made on first use).
std::shared_ptr<const AllowedDrivers> allowedDrivers();
void refreshAllowedDrivers();

/// Whether a file path must not be handed to the library by name: "/vsi…"
/// file systems and "DRIVER:" prefixes (letters, digits and "_" before a ":"
/// that comes before any "/") open networks, archives or other files.
bool isUnsafeGDALPath(const std::string& path);

} // namespace GDAL

#endif // VRD_CODECS_GDAL_GDALDRIVERS_H
