#pragma once

#include "platform/window/standard_ids.h"

// The messages a transfer socket posts to its owner, and what they carry. Each is a posted
// event (platform/window/posted_message.h) whose lParam is the identity of the socket that posted
// it, so that the owner can tell a message of a socket it has already dropped.
namespace fw {

// wParam: a status code below.
inline constexpr int WM_SOCKET_STATUS = platform::WM_USER + 101;
// wParam: the receive error number.
inline constexpr int WM_SOCKET_RECV_ERROR = platform::WM_USER + 102;
// wParam: SOCKTEXT_APPEND; the payload is the received chunk, owned by the message.
inline constexpr int WM_SOCKET_TEXT = platform::WM_USER + 103;

inline constexpr int SOCKST_CLOSED = 3;
inline constexpr int SOCKST_CLOSED_ERROR = 6;
inline constexpr int SOCKST_CONNECT_FAILED = 11;
inline constexpr int SOCKST_CONNECTED = 12;
inline constexpr int SOCKST_CONNECTING_QUERY = 17;
inline constexpr int SOCKST_RECEIVING_QUERY = 20;
inline constexpr int SOCKST_CONNECTING_FILE = 21;
inline constexpr int SOCKST_RECEIVING_FILE = 24;

inline constexpr int SOCKTEXT_APPEND = 25;

} // namespace fw
