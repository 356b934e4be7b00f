//===- codecs/fbx/fbxio/AsciiReader.h - ASCII FBX 7.x ----------------------===//
#ifndef VRD_CODECS_FBX_FBXIO_ASCIIREADER_H
#define VRD_CODECS_FBX_FBXIO_ASCIIREADER_H

#include "codecs/fbx/fbxio/Document.h"

#include <string_view>

namespace fbxio {

/// True when the text looks like ASCII FBX: after blanks, a "; FBX" comment
/// or a top-level "FBXHeaderExtension:" record.
bool looksLikeAsciiFbx(std::string_view bytes);

/// Reads ASCII FBX 7.1 to 7.7. Text carries fewer types than the binary
/// form: integers read as I (L beyond 32 bits), reals as D, T/Y and F/N as
/// C, quoted text as S ("&quot;" unquoted), arrays "*N { a: ... }" as i, l
/// or d by their values (an empty one as i), and the strings of a Content
/// record as one R of their base64 bytes. The version comes from
/// FBXHeaderExtension's FBXVersion, else the "; FBX 7.x.y" comment. Throws
/// FormatError with the line for unterminated strings, unbalanced braces,
/// numbers that do not parse, nesting beyond MAX_RECORD_DEPTH and versions
/// outside 7100 to 7700.
Document readAsciiDocument(std::string_view text);

} // namespace fbxio

#endif
