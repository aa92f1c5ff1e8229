#pragma once

#include <string>

// The transfer states of a search connection and their texts. The values are single bits; the
// query side runs from 1 to 8 and the file side from 16 to 128.
namespace fw {

inline constexpr int CONN_OFFLINE = 0;
inline constexpr int CONN_CONNECTING_QUERY = 1;
inline constexpr int CONN_CONNECTED_QUERY = 2;
inline constexpr int CONN_AWAITING_QUERY = 4;
inline constexpr int CONN_RECEIVING_QUERY = 8;
inline constexpr int CONN_CONNECTING_FILE = 16;
inline constexpr int CONN_CONNECTED_FILE = 32;
inline constexpr int CONN_AWAITING_FILE = 64;
inline constexpr int CONN_RECEIVING_FILE = 128;
// Never entered; it has texts all the same.
inline constexpr int CONN_CLOSING = 256;

// The state's text for the main window's title: "Off-Line", "Connecting to query host", ...,
// "Unknown" for a value that is no state.
const char* GetConnectionStateText(int state);

// The search window's caption text for a state: the state's words followed by the server
// (query side) or the file host (file side), "Off-Line", "Closing connection" or "Unknown".
std::string GetStateCaption(int state, const std::string& server, const std::string& fileHost);

} // namespace fw
