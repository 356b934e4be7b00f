//===- codecs/collada/ColladaCodecs.cpp - The COLLADA rows of the plug-in ---===//
#include "codecs/registration/FactoryRows.h"

// Row 22 (the decoder) stays unbound, and so fails as "not implemented",
// until the decoder and its import writer are built over the repair pass.
void bindColladaCodecs(codecs::FactoryRows& /*rows*/) {}
