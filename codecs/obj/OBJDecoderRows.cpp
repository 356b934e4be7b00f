//===- codecs/obj/OBJDecoderRows.cpp - The OBJ and MTL decoders' rows -----===//
#include "codecs/obj/MTLDecoder.h"
#include "codecs/obj/OBJDecoder.h"

#include "codecs/registration/FactoryRows.h"
#include "codecs/registration/FactoryTemplates.h"

namespace obj {

// Ties the OBJ and MTL decoders to rows 3 and 4 of the codec table; the numbers in the factory
// templates and in the bind calls must stay equal.
class OBJDecoderFactory : public codecs::TableDecoderFactory<OBJDecoderFactory, OBJDecoder, 3> {};

class MTLDecoderFactory : public codecs::TableDecoderFactory<MTLDecoderFactory, MTLDecoder, 4> {};

} // namespace obj

void bindOBJDecoderRows(codecs::FactoryRows& rows) {
  rows.bind<obj::OBJDecoderFactory>(3);
  rows.bind<obj::MTLDecoderFactory>(4);
}
