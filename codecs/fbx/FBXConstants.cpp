//===- codecs/fbx/FBXConstants.cpp - Ids and texts of the FBX extensions --===//
#include "codecs/fbx/FBXConstants.h"

namespace fbx {

// Function-local statics: built on first use, never changed.
#define VRD_FBX_TEXT(name, text)                                                                                       \
  const std::wstring& name() {                                                                                         \
    static const std::wstring value(text);                                                                             \
    return value;                                                                                                      \
  }

// Defines the accessors for the extensions' texts by expanding VRD_FBX_TEXT once per text. Each
// expansion yields a function that returns a reference to its own static string, so callers can
// hold it without copying. The functions named id, name and description are told apart by their
// namespace alone.
VRD_FBX_TEXT(fileExtension, L".fbx")

namespace adaptor {
// The macro writes an unqualified function name, so the enclosing namespace must match the
// header's, or the declared function stays undefined at link time.
VRD_FBX_TEXT(id, L"com.ostrell.vrd.codecs.FBXAdaptor")
VRD_FBX_TEXT(name, L"Adaptor for FBX embedded images")
VRD_FBX_TEXT(description, L"Creates a Stream for FBX embedded data.")
} // namespace adaptor

namespace decoder {
// The macro passes the text on unchanged, so each literal needs its own L prefix to initialize a
// std::wstring.
VRD_FBX_TEXT(id, L"com.ostrell.vrd.codecs.FBXDecoder")
VRD_FBX_TEXT(name, L"Autodesk FBX Decoder")
VRD_FBX_TEXT(description, L"Decodes geometry in the Autodesk Filmbox (FBX) format.")
} // namespace decoder

namespace encoder {
VRD_FBX_TEXT(id, L"com.ostrell.vrd.codecs.FBXEncoder")
VRD_FBX_TEXT(name, L"Autodesk FBX")
VRD_FBX_TEXT(description, L"Encodes geometry into the Autodesk Filmbox (FBX) format.")
} // namespace encoder

namespace resolveMapProvider {
VRD_FBX_TEXT(id, L"com.ostrell.vrd.codecs.FBXResolveMapProvider")
VRD_FBX_TEXT(name, L"ResolveMapProvider for FBX embedded images")
VRD_FBX_TEXT(description, L"Resolves URIs for FBX embedded data.")
} // namespace resolveMapProvider

#undef VRD_FBX_TEXT

} // namespace fbx
