#pragma once
// The listening socket's options and the test for a port in use: the
// platforms differ, and the HTTP library's own choice (SO_REUSEPORT on
// Linux) would let a second program take the same port.

#include <cstdint>

namespace lf::studio {

// Sets the options of a listening socket before it is bound: a port may be
// taken again while old connections wind down, but never by two listeners.
void SetListeningOptions(intptr_t socket);

// Whether binding 127.0.0.1:`port` fails because the port is taken.
bool PortInUse(int port);

}  // namespace lf::studio
