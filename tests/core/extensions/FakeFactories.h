//===- tests/core/extensions/FakeFactories.h - Configurable test factories ===//
#ifndef VRD_TESTS_CORE_EXTENSIONS_FAKEFACTORIES_H
#define VRD_TESTS_CORE_EXTENSIONS_FAKEFACTORIES_H

#include "vrdx/Decoder.h"
#include "vrdx/Extension.h"
#include "vrdx/ExtensionFactory.h"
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
    if (mThrows)
      throw std::runtime_error("decode failed on purpose");
    std::string text;
    std::getline(stream, text);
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
  FakeStreamAdaptor(Mode mode, int& destroyed, std::wstring& openedURI)
      : mMode(mode), mDestroyed(destroyed), mOpenedURI(openedURI) {}
  std::istream* createStream(const std::shared_ptr<vrdx::URI>& uri) const override {
    mOpenedURI = uri->wstring();
    if (mMode == Mode::NULL_STREAM)
      return nullptr;
    auto* stream = new std::istringstream("bytes");
    if (mMode == Mode::FAILED_STREAM)
      stream->setstate(std::ios::failbit);
    return stream;
  }
  void destroyStream(std::istream* stream) const override {
    ++mDestroyed;
    delete stream;
  }

private:
  Mode mMode;
  int& mDestroyed;
  std::wstring& mOpenedURI;
};

class FakeProvider : public vrdx::ResolveMapProvider {
public:
  const vrd::ResolveMap* createResolveMap(const std::shared_ptr<vrdx::URI>&) const override { return nullptr; }
};

/// A factory of any kind whose answers are set by the test. Its create
/// answers what makeExtension makes (null by default).
class FakeFactory : public vrdx::ExtensionFactory {
public:
  FakeFactory(std::wstring id, vrdx::Extension::ExtensionType kind, vrd::ContentType type = vrd::CT_UNDEFINED,
              float merit = 1.0f)
      : mID(std::move(id)), mKind(kind), mType(type), mMerit(merit) {
    mDescription = L"fake " + mID;
  }

  vrdx::Extension* create() const override { return makeExtension ? makeExtension() : nullptr; }
  const std::wstring& getID() const override { return mID; }
  const std::wstring& getName() const override { return mID; }
  const std::wstring& getDescription() const override { return mDescription; }
  vrd::ContentType getContentType() const override { return mType; }
  vrdx::Extension::ExtensionType getExtensionType() const override { return mKind; }
  float getMerit() const override { return mMerit; }
  bool canHandleURI(std::shared_ptr<vrdx::URI> uri) const override { return handles ? handles(uri) : true; }

  std::function<vrdx::Extension*()> makeExtension;
  std::function<bool(const std::shared_ptr<vrdx::URI>&)> handles;
  std::wstring mDescription;

private:
  std::wstring mID;
  vrdx::Extension::ExtensionType mKind;
  vrd::ContentType mType;
  float mMerit;
};

} // namespace vrdtest

#endif // VRD_TESTS_CORE_EXTENSIONS_FAKEFACTORIES_H
