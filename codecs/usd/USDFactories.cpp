//===- codecs/usd/USDFactories.cpp - The USD plug-in's four factories -----===//
#include "codecs/usd/USDFactories.h"

#include "codecs/usd/USDConstants.h"
#include "codecs/usd/USDIcon.h"

#include "vrd/AttributeMapBuilder.h"
#include "vrdx/EncodeOptionsAnnotator.h"
#include "vrdx/EncoderInfoBuilder.h"
#include "vrdx/FileExtensions.h"
#include "vrdx/URI.h"
#include "vrdx/VRDUtils.h"

#include <atomic>

namespace usd {

namespace {

// Describes the USD encoder to the host and creates the decoder, resolve map provider and stream
// adaptor, a new object per create call. Two URI tests route the reading work: the provider
// accepts URIs by extension, the adaptor accepts composite ones by scheme. The only mutable state
// here is this hook, atomic so that one thread may set it while another builds a description.
std::atomic<EncoderInfoBuildHook> gBuildHook{nullptr};

// A-Z only: an extension is compared with ASCII texts, whatever the locale.
std::wstring asciiLowerCase(std::wstring text) {
  for (wchar_t& c : text)
    if (c >= L'A' && c <= L'Z')
      c = static_cast<wchar_t>(c - L'A' + L'a');
  return text;
}

} // namespace

void setEncoderInfoBuildHook(EncoderInfoBuildHook hook) {
  gBuildHook.store(hook);
}

bool isUSDPackageEntryURI(const std::shared_ptr<vrdx::URI>& uri) {
  // The null test must stay first, as the later tests go through the pointer. The scheme is
  // compared as it stands, without the case folding that extensions get.
  return uri != nullptr && uri->isComposite() && uri->getScheme() == L"usd";
}

bool isUSDExtensionURI(const std::shared_ptr<vrdx::URI>& uri) {
  if (uri == nullptr)
    return false;
  // Only the first four characters count: ".USDZ" is folded to ".usdz" and matches, and so does
  // ".usda". An empty or shorter extension such as ".us" compares unequal and does not throw.
  return asciiLowerCase(uri->getExtension()).compare(0, 4, L".usd") == 0;
}

const vrd::EncoderInfo* USDEncoderFactory::buildEncoderInfo() {
  // The hook is loaded once, so the pointer tested is the one called even if it is replaced in
  // between. It runs before the builder exists, so a hook that throws ends the build with nothing
  // half made.
  if (const EncoderInfoBuildHook hook = gBuildHook.load())
    hook();
  vrdx::EncoderInfoBuilder builder;
  builder.setType(vrd::CT_GEOMETRY);
  builder.setID(encoder::id());
  builder.setName(encoder::name());
  builder.setDescription(encoder::description());
  builder.setExtensions(encoder::fileExtensions());
  builder.setIcon(pluginIcon());

  const vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> defaults(vrd::AttributeMapBuilder::create());
  writeUSDEncoderDefaults(*defaults);
  builder.setDefaultOptions(defaults->createAttributeMapAndReset());

  builder.setValidator(std::make_shared<USDOptionsValidator>());
  // The annotator works on this same builder, so the annotations have to be made before create()
  // produces the description.
  vrdx::EncodeOptionsAnnotator annotator(builder);
  annotateUSDEncoderOptions(annotator);
  return builder.create();
}

USDDecoderFactory::USDDecoderFactory()
    : vrdx::DecoderFactory(vrd::CT_GEOMETRY, decoder::id(), decoder::name(), decoder::description(),
                           decoder::fileExtensions(), pluginIcon(), vrdx::DecoderFactory::ER_EMBEDDED) {}
vrdx::Extension* USDDecoderFactory::create() const {
  return new USDDecoder();
}
const std::wstring& USDDecoderFactory::getID() const {
  return decoder::id();
}
const std::wstring& USDDecoderFactory::getName() const {
  return decoder::name();
}
const std::wstring& USDDecoderFactory::getDescription() const {
  return decoder::description();
}

vrdx::Extension* USDResolveMapProviderFactory::create() const {
  return new USDResolveMapProvider();
}
const std::wstring& USDResolveMapProviderFactory::getID() const {
  return resolveMapProvider::id();
}
const std::wstring& USDResolveMapProviderFactory::getName() const {
  return resolveMapProvider::name();
}
const std::wstring& USDResolveMapProviderFactory::getDescription() const {
  return resolveMapProvider::description();
}
bool USDResolveMapProviderFactory::canHandleURI(std::shared_ptr<vrdx::URI> uri) const {
  return isUSDExtensionURI(uri);
}

vrdx::Extension* USDAdaptorFactory::create() const {
  return new USDAdaptor();
}
const std::wstring& USDAdaptorFactory::getID() const {
  return adaptor::id();
}
const std::wstring& USDAdaptorFactory::getName() const {
  return adaptor::name();
}
const std::wstring& USDAdaptorFactory::getDescription() const {
  return adaptor::description();
}
bool USDAdaptorFactory::canHandleURI(std::shared_ptr<vrdx::URI> uri) const {
  return isUSDPackageEntryURI(uri);
}

} // namespace usd
