#pragma once
// The version a Windows program carries in its version resource, read from
// the program's own bytes: how `inspect` names the player inside a saver.

#include <cstdint>
#include <optional>
#include <string>

#include "payload/byte_source.h"

namespace lf::author {

// The ProductVersion text of the version resource of the PE program in the
// first `length` bytes of `source` (its FileVersion text when it has none,
// else its four version numbers), as UTF-8. Nothing when those bytes are no
// PE program or hold no readable version resource; never reads past `length`
// and never throws for damaged bytes.
std::optional<std::string> ProgramVersion(ByteSource& source, int64_t length);

}  // namespace lf::author
