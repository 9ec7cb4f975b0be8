/*
 * Sets Windows listening options and tests whether a loopback port is taken.
 */
#include <winsock2.h>

#include "studio/sockets.h"

namespace lf::studio {

void SetListeningOptions(intptr_t socket) {
  // Without it, another program could bind the same port with SO_REUSEADDR
  // and take the studio's connections.
  BOOL yes = TRUE;
  setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes),
             sizeof yes);
}

bool PortInUse(int port) {
  WSADATA data;
  // Winsock starts and stops within this call; when it cannot start, the port is reported free.
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return false;
  const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  bool in_use = false;
  if (s != INVALID_SOCKET) {
    SetListeningOptions(static_cast<intptr_t>(s));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<u_short>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding uses the same exclusive option as listening; WSAEADDRINUSE and WSAEACCES count as
    // taken, any other bind error as free.
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      const int error = WSAGetLastError();
      in_use = error == WSAEADDRINUSE || error == WSAEACCES;
    }
    closesocket(s);
  }
  WSACleanup();
  return in_use;
}

}  // namespace lf::studio
