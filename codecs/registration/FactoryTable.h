//===- codecs/registration/FactoryTable.h - The codecs plug-in's factories ===//
//
// The constant data of the plug-in's factory table, by position (1-27, the
// registration order): kind, content type, id, name, description, file
// extensions in order, the embedded-resources flag of decoders and the icon.
// Row 8 is a call that registers one decoder per image-library driver and
// has no data of its own.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_REGISTRATION_FACTORYTABLE_H
#define VRD_CODECS_REGISTRATION_FACTORYTABLE_H

#include "codecs/registration/Icons.h"

#include "vrd/ContentType.h"
#include "vrdx/DecoderFactory.h"
#include "vrdx/FileExtensions.h"

#include <cstddef>
#include <string>
#include <vector>

namespace codecs {

enum class FactoryKind { DECODER, ENCODER, STREAM_ADAPTOR, RESOLVE_MAP_PROVIDER, CALL };

/// One row as constant data; texts and extensions may be null.
struct FactoryRowSpec {
  FactoryKind kind;
  vrd::ContentType type;
  const wchar_t* id;
  const wchar_t* name;
  const wchar_t* description;
  const wchar_t* extensions[3];
  vrdx::DecoderFactory::EmbeddedResources embedded;
  const char* const* icon;
};

namespace detail {
using vrdx::DecoderFactory;
// Rows in registration order; position n is index n - 1.
constexpr FactoryRowSpec FACTORY_ROW_SPECS[] = {
    {FactoryKind::DECODER,
     vrd::CT_MATERIAL,
     L"com.ostrell.vrd.codecs.SRLMatDecoder",
     L"Plenwick SRL Material Decoder",
     L"Reads materials in Plenwick's srlmat format.",
     {L".srlmat"},
     DecoderFactory::ER_NONE,
     nullptr},
    {FactoryKind::ENCODER,
     vrd::CT_MATERIAL,
     L"com.ostrell.vrd.codecs.SRLMatEncoder",
     L"Plenwick SRL Material Encoder",
     L"Writes materials in Plenwick's srlmat format.",
     {L".srlmat"},
     DecoderFactory::ER_NONE,
     &icons::SRLMAT},
    {FactoryKind::DECODER,
     vrd::CT_GEOMETRY,
     L"com.ostrell.vrd.codecs.OBJDecoder",
     L"Wavefront OBJ Decoder",
     L"Decodes geometry from the Wavefront OBJ format.",
     {L".obj"},
     DecoderFactory::ER_NONE,
     &icons::WAVEFRONT},
    {FactoryKind::DECODER,
     vrd::CT_MATERIAL,
     L"com.ostrell.vrd.codecs.MTLDecoder",
     L"Wavefront MTL Decoder",
     L"Reads materials in Wavefront MTL format.",
     {L".mtl"},
     DecoderFactory::ER_NONE,
     &icons::WAVEFRONT},
    {FactoryKind::ENCODER,
     vrd::CT_GEOMETRY,
     L"com.ostrell.vrd.codecs.OBJEncoder",
     L"Wavefront OBJ",
     L"Encodes geometry into the Wavefront OBJ format.",
     {L".obj"},
     DecoderFactory::ER_NONE,
     &icons::WAVEFRONT},
    // Content type geometry on purpose: the MTL encoder is built on the
    // geometry-encoder base.
    {FactoryKind::ENCODER,
     vrd::CT_GEOMETRY,
     L"com.ostrell.vrd.codecs.MTLEncoder",
     L"Wavefront MTL Material Encoder",
     L"Converts materials into Wavefront MTL format.",
     {L".mtl"},
     DecoderFactory::ER_NONE,
     &icons::WAVEFRONT},
    {FactoryKind::DECODER,
     vrd::CT_TEXTURE,
     L"com.ostrell.vrd.codecs.JPGDecoder",
     L"JPEG JFIF Image Decoder",
     L"Reads JPEG JFIF images into textures",
     {L".jpg", L".jpeg", L".jpga"},
     DecoderFactory::ER_NONE,
     nullptr},
    {FactoryKind::CALL, vrd::CT_TEXTURE, nullptr, nullptr, nullptr, {}, DecoderFactory::ER_NONE, nullptr},
    {FactoryKind::ENCODER,
     vrd::CT_TEXTURE,
     L"com.ostrell.vrd.codecs.JPGEncoder",
     L"JPEG Encoder",
     L"Encodes images and textures into the JPEG format.",
     {L".jpg", L".jpeg"},
     DecoderFactory::ER_NONE,
     &icons::JPEG},
    {FactoryKind::ENCODER,
     vrd::CT_TEXTURE,
     L"com.ostrell.vrd.codecs.PNGEncoder",
     L"PNG Encoder",
     L"Encodes images and textures into the PNG format.",
     {L".png"},
     DecoderFactory::ER_NONE,
     &icons::PNG},
    {FactoryKind::ENCODER,
     vrd::CT_TEXTURE,
     L"com.ostrell.vrd.codecs.TIFFEncoder",
     L"TIFF Encoder",
     L"Encodes images and textures into the TIFF format.",
     {L".tif", L".tiff"},
     DecoderFactory::ER_NONE,
     &icons::TIFF},
    {FactoryKind::ENCODER,
     vrd::CT_TEXTURE,
     L"com.ostrell.vrd.codecs.RAWEncoder",
     L"RAW Encoder",
     L"Stores the uncompressed image as data blob.",
     {L".mem"},
     DecoderFactory::ER_NONE,
     &icons::RAW},
    {FactoryKind::DECODER,
     vrd::CT_GEOMETRY,
     L"com.ostrell.vrd.codecs.GLTFDecoder",
     L"Khronos glTF Decoder",
     L"Decodes geometry from the glTF format.",
     {L".glb", L".gltf"},
     DecoderFactory::ER_EMBEDDED,
     &icons::GLTF},
    {FactoryKind::ENCODER,
     vrd::CT_GEOMETRY,
     L"com.ostrell.vrd.codecs.GLTFEncoder",
     L"Khronos Group glTF",
     L"Encodes geometry into the Khronos Group glTF 2.0 format.",
     {L".glb", L".gltf"},
     DecoderFactory::ER_NONE,
     &icons::GLTF},
    {FactoryKind::RESOLVE_MAP_PROVIDER,
     vrd::CT_UNDEFINED,
     L"com.ostrell.vrd.codecs.GLTFResolveMapProvider",
     L"ResolveMapProvider for GLTF inline images",
     L"Resolves URIs for GLTF embedded data.",
     {},
     DecoderFactory::ER_NONE,
     nullptr},
    // Lives in this plug-in under the adaptors' prefix.
    {FactoryKind::STREAM_ADAPTOR,
     vrd::CT_UNDEFINED,
     L"com.ostrell.vrd.adaptors.GLTFAdaptor",
     L"GLTF Adaptor",
     L"Resolves URIs within a glTF/bin or GLB resource.",
     {},
     DecoderFactory::ER_NONE,
     nullptr},
    {FactoryKind::DECODER,
     vrd::CT_GEOMETRY,
     L"com.ostrell.vrd.codecs.ShapeBufferDecoder",
     L"Ostrell Shape Buffer Decoder",
     L"Reads Ostrell shape buffer geometry (only extended MultiPatch buffer).",
     {L".shapebuffer", L".multipatch"},
     DecoderFactory::ER_EMBEDDED,
     &icons::GENERIC},
    {FactoryKind::ENCODER,
     vrd::CT_GEOMETRY,
     L"com.ostrell.vrd.codecs.ShapeBufferEncoder",
     L"Ostrell Shapebuffer Encoder",
     L"Encodes geometry into the ostrell shape buffer format (revision 2012-02-17).",
     {L".shapebuffer"},
     DecoderFactory::ER_NONE,
     &icons::GENERIC},
    {FactoryKind::RESOLVE_MAP_PROVIDER,
     vrd::CT_UNDEFINED,
     L"com.ostrell.vrd.codecs.ShapeBufferResolveMapProvider",
     L"Shape Buffer ResolveMap Provider",
     L"Enumerates embedded textures in MultiPatch Shape Buffers.",
     {},
     DecoderFactory::ER_NONE,
     nullptr},
    // Lives in this plug-in under the adaptors' prefix.
    {FactoryKind::STREAM_ADAPTOR,
     vrd::CT_UNDEFINED,
     L"com.ostrell.vrd.adaptors.ShapeBufferAdaptor",
     L"Shape Buffer Stream Adaptor",
     L"Resolves URIs within Shape Buffers.",
     {},
     DecoderFactory::ER_NONE,
     nullptr},
    {FactoryKind::ENCODER,
     vrd::CT_TEXTURE,
     L"com.ostrell.vrd.codecs.JPGAEncoder",
     L"JPEG with Alpha Encoder",
     L"Encodes images and textures into the internal JPEG with zlib compressed alpha format.",
     {L".jpga"},
     DecoderFactory::ER_NONE,
     &icons::JPEG},
    {FactoryKind::DECODER,
     vrd::CT_GEOMETRY,
     L"com.ostrell.vrd.codecs.ColladaDecoder",
     L"COLLADA 1.4.1/1.5.x Decoder",
     L"Decodes geometry in COLLADA DAE format.",
     {L".dae"},
     DecoderFactory::ER_NONE,
     &icons::COLLADA},
    {FactoryKind::ENCODER,
     vrd::CT_GEOMETRY,
     L"com.ostrell.vrd.codecs.ColladaEncoder",
     L"COLLADA",
     L"Encodes geometry into the Khronos COLLADA format.",
     {L".dae"},
     DecoderFactory::ER_NONE,
     &icons::COLLADA},
    {FactoryKind::ENCODER,
     vrd::CT_TEXTURE,
     L"com.ostrell.vrd.codecs.DxtEncoder",
     L"DXT Encoder",
     L"Encodes images and textures into the DXT format.",
     {L".dds"},
     DecoderFactory::ER_NONE,
     &icons::GENERIC},
    {FactoryKind::ENCODER,
     vrd::CT_TEXTURE,
     L"com.ostrell.vrd.codecs.LercEncoder",
     L"LERC Encoder",
     L"Encodes images and textures into the LERC format.",
     {L".lerc", L".lerc2"},
     DecoderFactory::ER_NONE,
     &icons::GENERIC},
    {FactoryKind::DECODER,
     vrd::CT_TEXTURE,
     L"com.ostrell.vrd.codecs.LercDecoder",
     L"Lerc Decoder",
     L"Decodes lerc encoded images and textures",
     {L".lerc", L".lerc2"},
     DecoderFactory::ER_NONE,
     &icons::GENERIC},
    {FactoryKind::ENCODER,
     vrd::CT_GEOMETRY,
     L"com.ostrell.vrd.codecs.I3SEncoder",
     L"Ostrell Scene Layer Package",
     L"Creates scene layer packages (SLPK) for sharing 3D content on the web and across applications.",
     {L".slpk"},
     DecoderFactory::ER_NONE,
     &icons::SCENE_LAYER},
};
} // namespace detail

/// The number of rows.
constexpr int FACTORY_TABLE_SIZE = static_cast<int>(sizeof(detail::FACTORY_ROW_SPECS) / sizeof(FactoryRowSpec));

/// The kind of the row at \p position (1-27); for compile-time checks of the
/// factory templates.
constexpr FactoryKind factoryRowKind(int position) {
  return detail::FACTORY_ROW_SPECS[position - 1].kind;
}

/// A row with its texts as process-lifetime wide strings, which factories
/// answer by reference.
struct FactoryTableRow {
  int position;
  FactoryKind kind;
  vrd::ContentType type;
  std::wstring id;
  std::wstring name;
  std::wstring description;
  /// The extensions in the table's order; none for adaptors, providers and
  /// the call.
  std::vector<std::wstring> extensions;
  vrdx::DecoderFactory::EmbeddedResources embedded;
  /// The icon (base64 PNG text), or null.
  const char* icon;

  /// The extensions as a list: one string for a single extension, the
  /// static list in order for several.
  vrdx::FileExtensions fileExtensions() const;
};

/// The row at \p position, built on first use. Throws std::out_of_range for
/// a position outside 1-27.
const FactoryTableRow& factoryTableRow(int position);

} // namespace codecs

#endif // VRD_CODECS_REGISTRATION_FACTORYTABLE_H
