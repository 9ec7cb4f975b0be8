// Feeds arbitrary bytes to the payload reader as a whole program file, then
// checks what it returned the way the player and `inspect` use it: item
// locations, extension checks and a bounded inflate of every item.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "payload/extract.h"
#include "payload/inflate.h"
#include "payload/reader.h"

namespace {

void Probe(lf::ByteSource& source, const lf::ItemLocation& loc) {
  try {
    // A small limit keeps a run quick while still walking into the stream.
    lf::InflateStream(source, loc.position, loc.stored_size, 4096, [](std::span<const uint8_t>) {});
  } catch (const lf::ExtractError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lf::MemorySource source(std::span<const uint8_t>(data, size));
  (void)lf::ReadTrailer(source);
  lf::Payload p;
  try {
    p = lf::ReadPayload(source);
  } catch (const lf::PayloadError&) {
    return 0;
  }
  // Whatever the reader accepts is inside the file.
  const lf::PayloadLayout& at = p.layout;
  if (at.payload_start < 0 || at.extra_data_end > at.header || at.file_length != static_cast<int64_t>(size)) std::abort();
  for (size_t i = 0; i < p.images.size(); ++i) {
    (void)lf::IsSafeItemExtension(p.images[i].ext);
    Probe(source, p.ImageLocation(i));
  }
  for (size_t k = 0; k < p.masks.size(); ++k) Probe(source, p.MaskLocation(k));
  for (size_t j = 0; j < p.music.size(); ++j) Probe(source, p.MusicLocation(j));
  if (p.HasBackground()) Probe(source, p.BackgroundLocation());
  return 0;
}
