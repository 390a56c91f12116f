#include "networkwait.h"

#include "mqtttexts.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <stdexcept>
#include <string>

namespace mqtt {
namespace {

std::runtime_error cannotStart(const char *step)
{
    return std::runtime_error(texts::cannotStartNetworkThread(
        std::string(step) + " misslyckades (fel " + std::to_string(WSAGetLastError()) + ")"));
}

} // namespace

// Windows has no eventfd and WSAPoll waits for sockets only: the wake-up is a UDP socket on
// the loopback connected to itself, non-blocking, so a byte sent to it makes it readable.
NetworkWait::NetworkWait()
{
    WSADATA data;
    // Counted by Winsock: each wait holds it up until its own end, whatever libmosquitto does.
    if (const int started = WSAStartup(MAKEWORD(2, 2), &data); started != 0)
        throw std::runtime_error(
            texts::cannotStartNetworkThread("WSAStartup gav fel " + std::to_string(started)));
    const SOCKET wake =
        WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (wake == INVALID_SOCKET) {
        const auto error = cannotStart("socket");
        WSACleanup();
        throw error;
    }
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    u_long nonBlocking = 1;
    const char *failed = nullptr;
    if (bind(wake, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        failed = "bind";
    else if (getsockname(wake, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        failed = "getsockname";
    else if (connect(wake, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        failed = "connect";
    else if (ioctlsocket(wake, FIONBIO, &nonBlocking) != 0)
        failed = "ioctlsocket";
    if (failed) {
        const auto error = cannotStart(failed);
        closesocket(wake);
        WSACleanup();
        throw error;
    }
    m_handles[0] = std::uintptr_t(wake);
}

NetworkWait::~NetworkWait()
{
    closesocket(SOCKET(m_handles[0]));
    WSACleanup();
}

// Never blocks: when the socket's buffer is full, a wake-up is already waiting.
void NetworkWait::wake()
{
    const char one = 1;
    send(SOCKET(m_handles[0]), &one, 1, 0);
}

NetworkWait::Outcome NetworkWait::wait(int socket, bool wantWrite, int timeoutMs)
{
    const SOCKET wake = SOCKET(m_handles[0]);
    WSAPOLLFD waited[] = {{SOCKET(socket), short(POLLRDNORM | (wantWrite ? POLLWRNORM : 0)), 0},
                          {wake, POLLRDNORM, 0}};
    const int ready = WSAPoll(waited, 2, timeoutMs);
    const int error = WSAGetLastError();
    if (waited[1].revents & POLLRDNORM) {
        char drained[64];
        while (recv(wake, drained, sizeof drained, 0) > 0) {
        }
    }
    Outcome outcome;
    if (ready == SOCKET_ERROR) {
        outcome.failed = true;
        outcome.error = error;
        return outcome;
    }
    outcome.socketReady =
        ready > 0 &&
        (waited[0].revents & (POLLRDNORM | POLLWRNORM | POLLERR | POLLHUP | POLLNVAL)) != 0;
    return outcome;
}

} // namespace mqtt
