//===- tests/codecs/registration/TestCodecClasses.h - Stand-in codec classes ===//
//
// Minimal extensions, a validator and format parts for the factory templates:
// what the real formats supply, reduced to what the templates rely on.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CODECS_REGISTRATION_TESTCODECCLASSES_H
#define VRD_TESTS_CODECS_REGISTRATION_TESTCODECCLASSES_H

#include "codecs/common/TextureOptionsValidator.h"
#include "codecs/registration/FactoryTemplates.h"

#include "vrd/AttributeMapBuilder.h"
#include "vrdx/Decoder.h"
#include "vrdx/EncodeOptionsAnnotator.h"
#include "vrdx/GeometryEncoder.h"
#include "vrdx/ResolveMapProvider.h"
#include "vrdx/StreamAdaptor.h"
#include "vrdx/URI.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace testcodecs {

class StubDecoder : public vrdx::Decoder {
public:
  vrd::ContentType getContentType() const override { return vrd::CT_GEOMETRY; }
  void decode(std::vector<std::shared_ptr<vrdx::Content>>&, std::istream&, vrd::Cache*, const std::wstring&,
              const vrdx::ResolveMap*, std::wstring&) override {}
};

class StubAdaptor : public vrdx::StreamAdaptor {
public:
  std::istream* createStream(const std::shared_ptr<vrdx::URI>&) const override { return nullptr; }
  void destroyStream(std::istream*) const override {}
};

class StubProvider : public vrdx::ResolveMapProvider {
public:
  const vrd::ResolveMap* createResolveMap(const std::shared_ptr<vrdx::URI>&) const override { return nullptr; }
};

/// Counts constructions; throws from its constructor while throwNext() is
/// set.
class StubEncoder : public vrdx::GeometryEncoder {
public:
  StubEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks)
      : vrdx::GeometryEncoder(id, options, callbacks), mPayload(std::make_unique<std::vector<int>>(100)) {
    if (throwNext())
      throw std::runtime_error("encoder refused");
  }
  using vrdx::Encoder::getCallbacks;
  using vrdx::Encoder::getOptions;
  static bool& throwNext() {
    static bool value = false;
    return value;
  }

private:
  // Something the constructor allocates before throwing, for LeakSanitizer.
  std::unique_ptr<std::vector<int>> mPayload;
};

class StubValidator : public vrdx::EncodeOptionsValidator {
public:
  void validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>&,
                vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>&, std::shared_ptr<vrdx::OptionStates>&) override {}
};

class StubTextureValidator : public common::TextureOptionsValidator {
public:
  using common::TextureOptionsValidator::TextureOptionsValidator;
  void validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>&,
                vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>&, std::shared_ptr<vrdx::OptionStates>&) override {}
};

/// The format's part reduced to the keys the creator annotates but leaves to
/// the format: glTF's "applicationString" and "author", the TIFF and RAW
/// "textureName".
inline void writeStubFormatDefaults(int position, vrd::AttributeMapBuilder& options) {
  auto write = [&options](const wchar_t* key, const wchar_t* value) {
    if (options.setString(key, value) != vrd::STATUS_OK)
      throw std::runtime_error("stub default not written");
  };
  if (position == 14) {
    write(L"applicationString", L"");
    write(L"author", L"");
  } else if (position == 11) {
    write(L"textureName", L"texture.tif");
  } else if (position == 12) {
    write(L"textureName", L"texture.mem");
  }
}

/// An encoder factory of table row \p Position with the stub format part.
template <int Position, typename Validator = StubValidator>
class StubEncoderFactory
    : public codecs::EncoderFactorySingleton<StubEncoderFactory<Position, Validator>, StubEncoder, Validator> {
public:
  static constexpr int POSITION = Position;
  static void writeFormatDefaults(vrd::AttributeMapBuilder& options) { writeStubFormatDefaults(Position, options); }
};

template <int Position>
class StubDecoderFactory : public codecs::TableDecoderFactory<StubDecoderFactory<Position>, StubDecoder, Position> {};

template <int Position>
class StubAdaptorFactory
    : public codecs::TableStreamAdaptorFactory<StubAdaptorFactory<Position>, StubAdaptor, Position> {
public:
  bool canHandleURI(std::shared_ptr<vrdx::URI>) const override { return false; }
};

template <int Position>
class StubProviderFactory
    : public codecs::TableResolveMapProviderFactory<StubProviderFactory<Position>, StubProvider, Position> {
public:
  bool canHandleURI(std::shared_ptr<vrdx::URI>) const override { return false; }
};

} // namespace testcodecs

#endif // VRD_TESTS_CODECS_REGISTRATION_TESTCODECCLASSES_H
