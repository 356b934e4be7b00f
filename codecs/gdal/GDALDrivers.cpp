#include "codecs/gdal/GDALDrivers.h"

#include <cpl_string.h>
#include <cpl_vsi.h>
#include <gdal.h>

#include <dlfcn.h>

#include <cstring>
#include <mutex>

namespace GDAL {

namespace {

// Drivers that never decode textures: each reads a file other than the one
// it is given. A texture is decoded from its asset's bytes alone, so those
// whose documents name other files by path would follow outside input to
// any file the host may read ("../../etc/passwd" as a data file), and those
// that keep their pixels or their layout in a second file cannot work.
const char* const FILE_READING_DRIVERS[] = {
    "VRT",             // sources are other files, URLs and datasets by name
    "KMLSUPEROVERLAY", // tiles are other files and URLs by name
    "ERS",             // "DataFile" names the file that holds the pixels
    "HFA",             // spill (.ige) and dependent files are named inside
    "PCIDSK",          // channels may be linked to other files by name
    "SDTS",            // the catalogue module names the other modules' files
    "ADRG",            // the .gen file names the image file
    "SRP",             // a .thf names other files; an image needs its .gen
    "RST",             // pixels need the .rdc beside them, which names a .ref
    "EHdr",            // pixels need the .hdr beside them
    "MFF",             // the header's pixels lie in .b0, .b1, ... beside it
    "SNODAS",          // the header's pixels lie in a .dat beside it
};

bool readsOtherFiles(const char* shortName) {
  for (const char* name : FILE_READING_DRIVERS)
    if (std::strcmp(shortName, name) == 0)
      return true;
  return false;
}

std::mutex& allowedMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<const AllowedDrivers>& allowedSnapshot() {
  static std::shared_ptr<const AllowedDrivers> snapshot;
  return snapshot;
}

} // namespace

const std::vector<DriverRegistration>& driverRegistrationTable() {
  // Short names whose registration function carries another name are the
  // linked release's; functions it lacks are skipped.
  static const std::vector<DriverRegistration> table = {
      {"MEM", "GDALRegister_MEM"},
      {"GTiff", "GDALRegister_GTiff"},
      {"GXF", "GDALRegister_GXF"},
      {"HFA", "GDALRegister_HFA"},
      {"AAIGrid", "GDALRegister_AAIGrid"},
      {"GRASSASCIIGrid", "GDALRegister_GRASSASCIIGrid"},
      {"AIG", "GDALRegister_AIGrid"},
      {"CEOS", "GDALRegister_CEOS"},
      {"SAR_CEOS", "GDALRegister_SAR_CEOS"},
      {"SDTS", "GDALRegister_SDTS"},
      {"ELAS", "GDALRegister_ELAS"},
      {"EHdr", "GDALRegister_EHdr"},
      {"GenBin", "GDALRegister_GenBin"},
      {"PAux", "GDALRegister_PAux"},
      {"ENVI", "GDALRegister_ENVI"},
      {"DOQ1", "GDALRegister_DOQ1"},
      {"DOQ2", "GDALRegister_DOQ2"},
      {"DTED", "GDALRegister_DTED"},
      {"MFF", "GDALRegister_MFF"},
      {"MFF2", "GDALRegister_HKV"},
      {"PNG", "GDALRegister_PNG"},
      {"JPEG", "GDALRegister_JPEG"},
      {"JDEM", "GDALRegister_JDEM"},
      {"PNM", "GDALRegister_PNM"},
      {"GIF", "GDALRegister_GIF"},
      {"BIGGIF", "GDALRegister_BIGGIF"},
      {"ESAT", "GDALRegister_Envisat"},
      {"FujiBAS", "GDALRegister_FujiBAS"},
      {"FIT", "GDALRegister_FIT"},
      {"VRT", "GDALRegister_VRT"},
      {"USGSDEM", "GDALRegister_USGSDEM"},
      {"FAST", "GDALRegister_FAST"},
      {"L1B", "GDALRegister_L1B"},
      {"BSB", "GDALRegister_BSB"},
      {"XPM", "GDALRegister_XPM"},
      {"BMP", "GDALRegister_BMP"},
      {"GSC", "GDALRegister_GSC"},
      {"NITF", "GDALRegister_NITF"},
      {"PCIDSK", "GDALRegister_PCIDSK"},
      {"BT", "GDALRegister_BT"},
      {"LAN", "GDALRegister_LAN"},
      {"CPG", "GDALRegister_CPG"},
      {"AirSAR", "GDALRegister_AirSAR"},
      {"RS2", "GDALRegister_RS2"},
      {"ILWIS", "GDALRegister_ILWIS"},
      {"PCRaster", "GDALRegister_PCRaster"},
      {"IDA", "GDALRegister_IDA"},
      {"NDF", "GDALRegister_NDF"},
      {"RMF", "GDALRegister_RMF"},
      {"MSGN", "GDALRegister_MSGN"},
      {"RIK", "GDALRegister_RIK"},
      {"Leveller", "GDALRegister_Leveller"},
      {"SGI", "GDALRegister_SGI"},
      {"SRTMHGT", "GDALRegister_SRTMHGT"},
      {"DIPEx", "GDALRegister_DIPEx"},
      {"ISIS3", "GDALRegister_ISIS3"},
      {"ISIS2", "GDALRegister_ISIS2"},
      {"PDS", "GDALRegister_PDS"},
      {"RST", "GDALRegister_IDRISI"},
      {"Terragen", "GDALRegister_Terragen"},
      {"GSAG", "GDALRegister_GSAG"},
      {"GSBG", "GDALRegister_GSBG"},
      {"GS7BG", "GDALRegister_GS7BG"},
      {"GRIB", "GDALRegister_GRIB"},
      {"INGR", "GDALRegister_INGR"},
      {"ERS", "GDALRegister_ERS"},
      {"JAXAPALSAR", "GDALRegister_PALSARJaxa"},
      {"DIMAP", "GDALRegister_DIMAP"},
      {"GFF", "GDALRegister_GFF"},
      {"COSAR", "GDALRegister_COSAR"},
      {"TSX", "GDALRegister_TSX"},
      {"ADRG", "GDALRegister_ADRG"},
      {"SRP", "GDALRegister_SRP"},
      {"COASP", "GDALRegister_COASP"},
      {"BLX", "GDALRegister_BLX"},
      {"LCP", "GDALRegister_LCP"},
      {"EIR", "GDALRegister_EIR"},
      {"TIL", "GDALRegister_TIL"},
      {"R", "GDALRegister_R"},
      {"NWT_GRD", "GDALRegister_NWT_GRD"},
      {"NWT_GRC", "GDALRegister_NWT_GRC"},
      {"SAGA", "GDALRegister_SAGA"},
      {"KMLSUPEROVERLAY", "GDALRegister_KMLSUPEROVERLAY"},
      {"GTX", "GDALRegister_GTX"},
      {"LOSLAS", "GDALRegister_LOSLAS"},
      {"NTv2", "GDALRegister_NTv2"},
      {"XYZ", "GDALRegister_XYZ"},
      {"HF2", "GDALRegister_HF2"},
      {"OZI", "GDALRegister_OZI"},
      {"ACE2", "GDALRegister_ACE2"},
      {"CTG", "GDALRegister_CTG"},
      {"E00GRID", "GDALRegister_E00GRID"},
      {"SNODAS", "GDALRegister_SNODAS"},
      {"ZMap", "GDALRegister_ZMap"},
      {"NGSGEOID", "GDALRegister_NGSGEOID"},
      {"TGA", "GDALRegister_TGA"},
  };
  return table;
}

bool registerDriversIfNone() {
  if (GDALGetDriverCount() != 0)
    return false;
  // The registration functions are looked up in the library that provides
  // the driver manager, so a release without a driver simply lacks it.
  Dl_info info{};
  void* library = nullptr;
  if (dladdr(reinterpret_cast<void*>(&GDALGetDriverCount), &info) != 0 && info.dli_fname != nullptr)
    library = dlopen(info.dli_fname, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (library != nullptr) {
    for (const DriverRegistration& entry : driverRegistrationTable()) {
      if (void* function = dlsym(library, entry.function))
        reinterpret_cast<void (*)()>(function)();
    }
    dlclose(library);
  }
  // "/vsimem/" needs no installing: the library's file manager sets it up on
  // first use, and installing it again would leak the handler it replaces.
  return true;
}

bool driverQualifies(void* driver) {
  auto handle = static_cast<GDALDriverH>(driver);
  if (!CSLFetchBoolean(GDALGetMetadata(handle, nullptr), GDAL_DCAP_VIRTUALIO, FALSE))
    return false;
  const char* extension = GDALGetMetadataItem(handle, GDAL_DMD_EXTENSION, nullptr);
  const char* longName = GDALGetMetadataItem(handle, GDAL_DMD_LONGNAME, nullptr);
  if (extension == nullptr || *extension == '\0' || longName == nullptr || *longName == '\0')
    return false;
  if (std::strcmp(longName, "JPEG JFIF") == 0)
    return false;
  return !readsOtherFiles(GDALGetDriverShortName(handle));
}

AllowedDrivers::AllowedDrivers() {
  const int count = GDALGetDriverCount();
  for (int i = 0; i < count; ++i) {
    GDALDriverH driver = GDALGetDriver(i);
    if (driver != nullptr && driverQualifies(driver))
      mNames.emplace_back(GDALGetDriverShortName(driver));
  }
  for (const std::string& name : mNames)
    mPointers.push_back(name.c_str());
  mPointers.push_back(nullptr);
}

std::shared_ptr<const AllowedDrivers> allowedDrivers() {
  std::lock_guard<std::mutex> lock(allowedMutex());
  if (!allowedSnapshot())
    allowedSnapshot() = std::make_shared<AllowedDrivers>();
  return allowedSnapshot();
}

void refreshAllowedDrivers() {
  auto fresh = std::make_shared<AllowedDrivers>();
  std::lock_guard<std::mutex> lock(allowedMutex());
  allowedSnapshot() = std::move(fresh);
}

bool isUnsafeGDALPath(const std::string& path) {
  if (path.compare(0, 4, "/vsi") == 0)
    return true;
  const size_t colon = path.find(':');
  if (colon == std::string::npos || colon == 0)
    return false;
  for (size_t i = 0; i < colon; ++i) {
    const char c = path[i];
    const bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!word)
      return false;
  }
  return true;
}

} // namespace GDAL
