//===- codecs/registration/FactoryTemplates.h - Factories of the table's rows ===//
//
// The factory forms of the codecs plug-in, each one instance per load
// (vrdx::Singleton) owned by the extension manager once added, and each
// described by its row of the factory table. A format area declares its
// factory class on one of them and binds it at the row's position:
//
//   class OBJEncoderFactory
//       : public codecs::EncoderFactorySingleton<OBJEncoderFactory, OBJEncoder, OBJOptionsValidator> {
//   public:
//     static constexpr int POSITION = 5;
//     static void writeFormatDefaults(vrd::AttributeMapBuilder& options);
//     static void annotateFormatOptions(vrdx::EncodeOptionsAnnotator& a, vrdx::EncoderInfoBuilder& b);
//   };
//   ...
//   rows.bind<OBJEncoderFactory>(OBJEncoderFactory::POSITION);
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_REGISTRATION_FACTORYTEMPLATES_H
#define VRD_CODECS_REGISTRATION_FACTORYTEMPLATES_H

#include "codecs/registration/EncoderDescription.h"
#include "codecs/registration/FactoryTable.h"

#include "vrdx/DecoderFactory.h"
#include "vrdx/EncoderFactory.h"
#include "vrdx/FileExtensions.h"
#include "vrdx/ResolveMapProviderFactory.h"
#include "vrdx/Singleton.h"
#include "vrdx/StreamAdaptorFactory.h"

#include <memory>
#include <string>
#include <type_traits>

namespace vrd {
class AttributeMap;
class AttributeMapBuilder;
class Callbacks;
} // namespace vrd

namespace vrdx {
class EncodeOptionsAnnotator;
class EncoderInfoBuilder;
} // namespace vrdx

namespace codecs {

/// The decoder factory \p Self of the table's row \p Position, making
/// \p Decoder with its default constructor. Id, name, description and
/// content type are the row's; extensions, icon and embedded flag go to the
/// description. A factory with other needs (the JPEG decoder's) overrides.
template <typename Self, typename Decoder, int Position>
class TableDecoderFactory : public vrdx::DecoderFactory, public vrdx::Singleton<Self> {
  static_assert(factoryRowKind(Position) == FactoryKind::DECODER, "the row is no decoder");

public:
  vrdx::Extension* create() const override { return new Decoder(); }
  const std::wstring& getID() const override { return row().id; }
  const std::wstring& getName() const override { return row().name; }
  const std::wstring& getDescription() const override { return row().description; }
  vrd::ContentType getContentType() const override { return row().type; }

  static const FactoryTableRow& row() { return factoryTableRow(Position); }

protected:
  TableDecoderFactory()
      : vrdx::DecoderFactory(row().type, row().id, row().name, row().description, row().fileExtensions(), row().icon,
                             row().embedded) {}
};

/// A factory \p Self on \p Base (an adaptor or provider factory base) of
/// the row \p Position, making \p Made; \p Self decides canHandleURI. No
/// extensions, no icon.
template <typename Base, typename Self, typename Made, int Position, FactoryKind Kind>
class TableFactory : public Base, public vrdx::Singleton<Self> {
  static_assert(factoryRowKind(Position) == Kind, "the row is of another kind");

public:
  vrdx::Extension* create() const override { return new Made(); }
  const std::wstring& getID() const override { return row().id; }
  const std::wstring& getName() const override { return row().name; }
  const std::wstring& getDescription() const override { return row().description; }

  static const FactoryTableRow& row() { return factoryTableRow(Position); }

protected:
  TableFactory() = default;
};

/// The stream-adaptor factory \p Self of the row \p Position.
template <typename Self, typename Adaptor, int Position>
using TableStreamAdaptorFactory =
    TableFactory<vrdx::StreamAdaptorFactory, Self, Adaptor, Position, FactoryKind::STREAM_ADAPTOR>;

/// The resolve-map-provider factory \p Self of the row \p Position.
template <typename Self, typename Provider, int Position>
using TableResolveMapProviderFactory =
    TableFactory<vrdx::ResolveMapProviderFactory, Self, Provider, Position, FactoryKind::RESOLVE_MAP_PROVIDER>;

/// The encoder factory \p Factory (row Factory::POSITION) making \p Encoder
/// from the factory's id, the options and the callbacks, with a \p Validator
/// made once per description (from the encoder's extensions when it takes
/// them; none when \p Validator is void). The description is built when the
/// factory is: the creator's part, then \p Factory's static
/// writeFormatDefaults and annotateFormatOptions (these do nothing unless
/// \p Factory declares its own).
template <typename Factory, typename Encoder, typename Validator>
class EncoderFactorySingleton : public vrdx::EncoderFactory, public vrdx::Singleton<Factory> {
public:
  /// A new encoder owned by the caller; a throwing constructor leaves
  /// nothing behind and its exception passes on.
  vrdx::Encoder* create(const vrd::AttributeMap* options, vrd::Callbacks* callbacks) const override {
    return new Encoder(getID(), options, callbacks);
  }

  static void writeFormatDefaults(vrd::AttributeMapBuilder& /*options*/) {}
  static void annotateFormatOptions(vrdx::EncodeOptionsAnnotator& /*annotator*/,
                                    vrdx::EncoderInfoBuilder& /*builder*/) {}

protected:
  EncoderFactorySingleton() : vrdx::EncoderFactory(describe()) {}

private:
  static std::shared_ptr<vrdx::EncodeOptionsValidator> makeValidator(const vrdx::FileExtensions& extensions) {
    if constexpr (std::is_constructible_v<Validator, const vrdx::FileExtensions&>)
      return std::make_shared<Validator>(extensions);
    else
      return std::make_shared<Validator>();
  }

  static const vrd::EncoderInfo* describe() {
    static_assert(factoryRowKind(Factory::POSITION) == FactoryKind::ENCODER, "the row is no encoder");
    FormatPart format = {&Factory::writeFormatDefaults, nullptr, &Factory::annotateFormatOptions};
    if constexpr (!std::is_void_v<Validator>)
      format.makeValidator = &makeValidator;
    return buildEncoderDescription(Factory::POSITION, format);
  }
};

} // namespace codecs

#endif // VRD_CODECS_REGISTRATION_FACTORYTEMPLATES_H
