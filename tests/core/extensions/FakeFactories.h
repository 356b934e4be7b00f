//===- tests/core/extensions/FakeFactories.h - Configurable test factories ===//
#ifndef VRD_TESTS_CORE_EXTENSIONS_FAKEFACTORIES_H
#define VRD_TESTS_CORE_EXTENSIONS_FAKEFACTORIES_H

#include "vrd/ResolveMapBuilder.h"
#include "vrdx/Decoder.h"
#include "vrdx/DecoderFactory.h"
#include "vrdx/Extension.h"
#include "vrdx/ExtensionFactory.h"
#include "vrdx/FileExtensions.h"
#include "vrdx/ResolveMapProvider.h"
#include "vrdx/StreamAdaptor.h"
#include "vrdx/URI.h"

#include <functional>
#include <istream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace vrdtest {

/// A decoder that records what it decodes and may throw.
class FakeDecoder : public vrdx::Decoder {
public:
  explicit FakeDecoder(vrd::ContentType type, bool throws = false) : mType(type), mThrows(throws) {}
  vrd::ContentType getContentType() const override { return mType; }
  void decode(std::vector<std::shared_ptr<vrdx::Content>>&, std::istream& stream, vrd::Cache*, const std::wstring& key,
              const vrdx::ResolveMap*, std::wstring& warnings) override {
    // The throw comes before any read, so a failing decode leaves the stream and the warnings
    // untouched.
    if (mThrows)
      throw std::runtime_error("decode failed on purpose");
    std::string text;
    // Takes the first line only; text after a newline stays in the stream.
    std::getline(stream, text);
    // Key and text are appended with no separator between calls: key "asset" over a stream of
    // "bytes" adds "asset=bytes", and the next call's text follows directly. Widening goes char by
    // char, which suits ASCII only.
    warnings += key + L"=" + std::wstring(text.begin(), text.end());
  }

private:
  vrd::ContentType mType;
  bool mThrows;
};

/// A stream adaptor whose streams hold "bytes" (or none, or a failed one)
/// and that counts the streams it gets back.
class FakeStreamAdaptor : public vrdx::StreamAdaptor {
public:
  enum class Mode { GOOD, NULL_STREAM, FAILED_STREAM };
  // Both references must outlive the adaptor. Since the counter lives with the caller, it keeps
  // its total across several adaptors.
  FakeStreamAdaptor(Mode mode, int& destroyed, std::wstring& openedURI)
      : mMode(mode), mDestroyed(destroyed), mOpenedURI(openedURI) {}
  std::istream* createStream(const std::shared_ptr<vrdx::URI>& uri) const override {
    // Recorded before the mode is looked at, so the URI is known even when no stream results.
    mOpenedURI = uri->wstring();
    if (mMode == Mode::NULL_STREAM)
      return nullptr;
    auto* stream = new std::istringstream("bytes");
    // The stream is non-null but tests false, so the caller must still give it back.
    if (mMode == Mode::FAILED_STREAM)
      stream->setstate(std::ios::failbit);
    return stream;
  }
  // Counts every call, even one with null, so a count of 0 after NULL_STREAM shows that nothing
  // was handed back.
  void destroyStream(std::istream* stream) const override {
    ++mDestroyed;
    delete stream;
  }

private:
  Mode mMode;
  int& mDestroyed;
  std::wstring& mOpenedURI;
};

// A provider that has no map for any container.
class FakeProvider : public vrdx::ResolveMapProvider {
public:
  const vrd::ResolveMap* createResolveMap(const std::shared_ptr<vrdx::URI>&) const override { return nullptr; }
};

/// A provider that answers a new map of the given plain entries for every
/// container.
class EntriesProvider : public vrdx::ResolveMapProvider {
public:
  explicit EntriesProvider(std::vector<std::pair<std::wstring, std::wstring>> entries) : mEntries(std::move(entries)) {}
  const vrd::ResolveMap* createResolveMap(const std::shared_ptr<vrdx::URI>&) const override {
    vrd::ResolveMapBuilder* builder = vrd::ResolveMapBuilder::create();
    for (const auto& entry : mEntries)
      (void)builder->addEntry(entry.first.c_str(), entry.second.c_str(), true);
    // The map is returned after its builder is gone; the caller owns it and ends it with
    // destroy().
    const vrd::ResolveMap* map = builder->createResolveMap();
    builder->destroy();
    return map;
  }

private:
  std::vector<std::pair<std::wstring, std::wstring>> mEntries;
};

/// A geometry decoder factory whose files embed further resources; it makes
/// no decoders.
class EmbeddingDecoderFactory : public vrdx::DecoderFactory {
public:
  // The base is built before mID, so it must take the parameter id. ER_EMBEDDED marks the
  // extensions as embedding ones: registering ".FBX" makes the manager answer true for ".fbx".
  EmbeddingDecoderFactory(const std::wstring& id, const std::vector<std::wstring>& extensions)
      : DecoderFactory(vrd::CT_GEOMETRY, id, id, L"embedding", vrdx::FileExtensions(extensions), nullptr, ER_EMBEDDED),
        mID(id) {}
  vrdx::Extension* create() const override { return nullptr; }
  const std::wstring& getID() const override { return mID; }
  const std::wstring& getName() const override { return mID; }
  const std::wstring& getDescription() const override { return mID; }
  vrd::ContentType getContentType() const override { return vrd::CT_GEOMETRY; }

private:
  std::wstring mID;
};

/// A factory of any kind whose answers are set by the test. Its create
/// answers what makeExtension makes (null by default).
class FakeFactory : public vrdx::ExtensionFactory {
public:
  FakeFactory(std::wstring id, vrdx::Extension::ExtensionType kind, vrd::ContentType type = vrd::CT_UNDEFINED,
              float merit = 1.0f)
      : mID(std::move(id)), mKind(kind), mType(type), mMerit(merit) {
    // Reads mID because id has been moved from. It can't move to the initializer list:
    // mDescription is declared before mID and would be built from an unconstructed string.
    mDescription = L"fake " + mID;
  }

  // Calling an empty std::function would throw, hence the test.
  vrdx::Extension* create() const override { return makeExtension ? makeExtension() : nullptr; }
  const std::wstring& getID() const override { return mID; }
  const std::wstring& getName() const override { return mID; }
  const std::wstring& getDescription() const override { return mDescription; }
  vrd::ContentType getContentType() const override { return mType; }
  vrdx::Extension::ExtensionType getExtensionType() const override { return mKind; }
  float getMerit() const override { return mMerit; }
  // Without a handler, every URI is accepted.
  bool canHandleURI(std::shared_ptr<vrdx::URI> uri) const override { return handles ? handles(uri) : true; }

  // Set after construction; whatever it captures by reference must outlive the factory.
  std::function<vrdx::Extension*()> makeExtension;
  std::function<bool(const std::shared_ptr<vrdx::URI>&)> handles;
  // Public so that a test can replace the "fake <id>" text.
  std::wstring mDescription;

private:
  std::wstring mID;
  vrdx::Extension::ExtensionType mKind;
  vrd::ContentType mType;
  float mMerit;
};

} // namespace vrdtest

#endif // VRD_TESTS_CORE_EXTENSIONS_FAKEFACTORIES_H
