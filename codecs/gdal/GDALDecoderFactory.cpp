/*
 * Turns the image library's raster drivers into texture decoder factories at start-up and undoes
 * the library's set-up on release. Registration fills the library when it is empty, picks the
 * qualifying drivers and adds one factory per distinct id, built from the driver's metadata. A
 * flag behind a mutex remembers whether registration supplied the drivers, and release reads it to
 * decide on the teardown.
 */
#include "codecs/gdal/GDALDecoderFactory.h"

#include "codecs/gdal/GDALDrivers.h"
#include "codecs/gdal/GDALErrors.h"
#include "codecs/gdal/GDALTextureDecoder.h"

#include "vrdx/ExtensionManager.h"
#include "vrdx/URI.h"

#include <boost/locale/encoding_utf.hpp>

#include <cpl_vsi.h>
#include <gdal.h>

#include <map>
#include <mutex>
#include <vector>

namespace GDAL {

namespace {

// A missing item becomes an empty string, and bytes that are not valid UTF-8 are dropped instead
// of raising an error.
std::wstring metadataItem(void* driver, const char* name) {
  const char* value = GDALGetMetadataItem(static_cast<GDALDriverH>(driver), name, nullptr);
  return boost::locale::conv::utf_to_utf<wchar_t>(std::string(value != nullptr ? value : ""),
                                                  boost::locale::conv::skip);
}

const std::wstring PNG_DECODER_ID = L"com.ostrell.vrd.codecs.PNGDecoder";

struct RegistrationState {
  std::mutex mutex;
  bool registeredDrivers = false;
};

RegistrationState& registrationState() {
  static RegistrationState state;
  return state;
}

} // namespace

// The text "jpg;jpeg" gives ".jpg" and ".jpeg"; an empty text gives the single entry ".", so the
// list is never empty.
vrdx::FileExtensions makeGDALDecoderExtensions(void* driver) {
  const std::wstring text = metadataItem(driver, GDAL_DMD_EXTENSION);
  std::vector<std::wstring> extensions(1, L".");
  for (wchar_t c : text) {
    if (c == L';' || c == L'/' || c == L',' || c == L':')
      extensions.emplace_back(L".");
    else
      extensions.back() += c;
  }
  // The count is fixed first because the loop appends to the vector it walks; indexing stays valid
  // when the vector reallocates.
  const size_t pieces = extensions.size();
  for (size_t i = 0; i < pieces; ++i) {
    if (extensions[i] == L".tif")
      extensions.emplace_back(L".tiff");
  }
  return vrdx::FileExtensions(extensions);
}

std::wstring makeGDALDecoderId(void* driver) {
  std::wstring first = makeGDALDecoderExtensions(driver).item(0);
  for (wchar_t& c : first) {
    if (c >= L'a' && c <= L'z')
      c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  return L"com.ostrell.vrd.codecs" + first + L"Decoder";
}

std::wstring makeGDALDecoderName(void* driver) {
  return metadataItem(driver, GDAL_DMD_LONGNAME) + L" Image Decoder";
}

std::wstring makeGDALDecoderDescription(void* driver) {
  return L"Reads " + metadataItem(driver, GDAL_DMD_LONGNAME) + L" images into textures";
}

// The texts are copied out and the handle is not kept, so the getters do not depend on the driver
// staying registered.
GDALDecoderFactory::GDALDecoderFactory(void* driver)
    : vrdx::DecoderFactory(vrd::CT_TEXTURE, makeGDALDecoderId(driver), makeGDALDecoderName(driver),
                           makeGDALDecoderDescription(driver), makeGDALDecoderExtensions(driver), nullptr,
                           vrdx::DecoderFactory::ER_NONE),
      mId(makeGDALDecoderId(driver)), mName(makeGDALDecoderName(driver)),
      mDescription(makeGDALDecoderDescription(driver)) {}

GDALDecoderFactory::~GDALDecoderFactory() = default;

vrdx::Extension* GDALDecoderFactory::create() const {
  return new GDALTextureDecoder();
}

bool GDALDecoderFactory::canHandleURI(std::shared_ptr<vrdx::URI> uri) const {
  if (vrdx::DecoderFactory::canHandleURI(uri))
    return true;
  return uri && mId == PNG_DECODER_ID && uri->getFragmentValue(L"mimetype") == L"image/png";
}

void registerGDALDecoderFactories(vrdx::ExtensionManager& manager) {
  {
    RegistrationState& state = registrationState();
    std::lock_guard<std::mutex> lock(state.mutex);
    // The handler goes in before the drivers so that messages raised while they register reach it.
    installGlobalGDALErrorHandler();
    if (registerDriversIfNone())
      state.registeredDrivers = true;
  }
  // Must follow registration, since the snapshot lists the drivers present when it is built.
  refreshAllowedDrivers();
  // Among drivers of equal ids the earliest wins. Adding the later ones
  // first only to have them replaced would leave the replaced factories to
  // the manager, which keeps them for the life of the process.
  std::map<std::wstring, int> earliest;
  std::vector<std::pair<int, std::wstring>> qualifying;
  const int count = GDALGetDriverCount();
  for (int i = 0; i < count; ++i) {
    GDALDriverH driver = GDALGetDriver(i);
    if (driver == nullptr || !driverQualifies(driver))
      continue;
    std::wstring id = makeGDALDecoderId(driver);
    // An existing entry is left alone by emplace, so the lowest index stays: with one id at 3 and
    // 7, only driver 3 gets a factory.
    earliest.emplace(id, i);
    qualifying.emplace_back(i, std::move(id));
  }
  for (auto it = qualifying.rbegin(); it != qualifying.rend(); ++it) {
    if (earliest.at(it->second) == it->first)
      manager.addFactory(new GDALDecoderFactory(GDALGetDriver(it->first)));
  }
}

void releaseGDALDecoderFactories() {
  RegistrationState& state = registrationState();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (state.registeredDrivers) {
    GDALDestroyDriverManager();
    VSICleanupFileManager();
    // Clearing the flag keeps a second release from tearing the library down again.
    state.registeredDrivers = false;
  }
  // Restored last, so messages raised during the teardown still go to the installed handler.
  restoreGlobalGDALErrorHandler();
}

} // namespace GDAL
