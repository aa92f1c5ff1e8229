/*
 * Maps a connection state to display text in two forms, one fixed and one that names the host
 * concerned. The two switches are independent, so a new state needs a case in both or it shows as
 * "Unknown".
 */
#include "search/logic/connection_state.h"

namespace fw {

// The result points to a string literal, so it stays valid for the whole run and must not be
// freed.
const char* GetConnectionStateText(int state)
{
    switch (state) {
    case CONN_OFFLINE:
        return "Off-Line";
    case CONN_CONNECTING_QUERY:
        return "Connecting to query host";
    case CONN_CONNECTED_QUERY:
        return "Connected to query host";
    case CONN_AWAITING_QUERY:
        return "Awaiting query response";
    case CONN_RECEIVING_QUERY:
        return "Receiving query response";
    case CONN_CONNECTING_FILE:
        return "Connecting to file host";
    case CONN_CONNECTED_FILE:
        return "Connected to file host";
    case CONN_AWAITING_FILE:
        return "Awaiting file";
    case CONN_RECEIVING_FILE:
        return "Receiving file";
    case CONN_CLOSING:
        return "Closing connection";
    // The switch compares the whole value and does not test bits, so a combination such as 1 | 2 =
    // 3 ends here.
    default:
        return "Unknown";
    }
}

// Only the name for the state's own side is read; the other may be empty. An empty name on the
// side in use leaves the caption ending in a space.
std::string GetStateCaption(int state, const std::string& server, const std::string& fileHost)
{
    switch (state) {
    case CONN_OFFLINE:
        return "Off-Line";
    case CONN_CONNECTING_QUERY:
        return "Connecting to query host " + server;
    case CONN_CONNECTED_QUERY:
        return "Connected to query host " + server;
    case CONN_AWAITING_QUERY:
        return "Awaiting query response from " + server;
    case CONN_RECEIVING_QUERY:
        return "Receiving query response from " + server;
    case CONN_CONNECTING_FILE:
        return "Connecting to file host " + fileHost;
    case CONN_CONNECTED_FILE:
        return "Connected to file host " + fileHost;
    case CONN_AWAITING_FILE:
        return "Awaiting file from " + fileHost;
    case CONN_RECEIVING_FILE:
        return "Receiving file from " + fileHost;
    case CONN_CLOSING:
        return "Closing connection";
    default:
        return "Unknown";
    }
}

} // namespace fw
