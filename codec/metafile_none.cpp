#include "codec/decoders.h"

namespace lf::codec {

// Metafiles are played by GDI, which exists only on Windows; elsewhere they
// are refused like any unknown format.
Picture DecodeMetafile(std::span<const uint8_t>, const DecodeOptions&) {
  throw DecodeError("unsupported picture format (metafiles need Windows)");
}

}  // namespace lf::codec
