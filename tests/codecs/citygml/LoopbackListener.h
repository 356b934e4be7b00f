//===- tests/codecs/citygml/LoopbackListener.h - A port nothing may reach ===//
#ifndef VRD_TESTS_CODECS_CITYGML_LOOPBACKLISTENER_H
#define VRD_TESTS_CODECS_CITYGML_LOOPBACKLISTENER_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace cgtest {

/// A listening socket on 127.0.0.1 with a free port; tests hand its URL to
/// code that must not connect and then ask whether anything did.
class LoopbackListener {
public:
  LoopbackListener() : mSocket(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (mSocket < 0 || bind(mSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(mSocket, 4) != 0 || getsockname(mSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("cannot listen on the loopback interface");
    mPort = ntohs(address.sin_port);
  }
  ~LoopbackListener() {
    if (mSocket >= 0)
      close(mSocket);
  }
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  std::string port() const { return std::to_string(mPort); }
  /// Whether a connection waits to be accepted.
  bool reached() const {
    pollfd waiting{mSocket, POLLIN, 0};
    return poll(&waiting, 1, 0) > 0;
  }

private:
  int mSocket;
  unsigned mPort = 0;
};

} // namespace cgtest

#endif // VRD_TESTS_CODECS_CITYGML_LOOPBACKLISTENER_H
