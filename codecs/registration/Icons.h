//===- codecs/registration/Icons.h - The plug-in's icons ------------------===//
//
// Base64 texts of 64 x 64 RGBA PNG images, one per icon group; factories of
// one group share the text. Written by make_icons.py.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_REGISTRATION_ICONS_H
#define VRD_CODECS_REGISTRATION_ICONS_H

namespace codecs {
namespace icons {

/// OBJ and MTL decoders and encoders.
extern const char* const WAVEFRONT;
/// glTF decoder and encoder.
extern const char* const GLTF;
/// COLLADA decoder and encoder.
extern const char* const COLLADA;
/// Shape-buffer decoder and encoder, DXT encoder, LERC encoder and decoder.
extern const char* const GENERIC;
/// JPEG and JPEG-with-alpha encoders.
extern const char* const JPEG;
extern const char* const PNG;
extern const char* const TIFF;
extern const char* const RAW;
/// The scene-layer encoder.
extern const char* const SCENE_LAYER;
/// The material-file encoder.
extern const char* const SRLMAT;

} // namespace icons
} // namespace codecs

#endif // VRD_CODECS_REGISTRATION_ICONS_H
