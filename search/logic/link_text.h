#pragma once

#include <string>
#include <string_view>

// The text work on the links of result pages: percent decoding, file names, the rewriting of a
// link before it is shown or fetched, and its parts.
namespace fw {

// Decodes "%" escapes in passes until none is left: each pass takes the first "%" and the two
// characters X after it, and replaces every "%X" in the whole text by the one character
// 16 * digit(X[0]) + digit(X[1]) (mod 256), or by nothing when that is 0. A digit is a
// character's code (bytes above 127 counting as negative) minus 48 up to "@" and minus 55
// above, so "0" to "9" and "A" to "F" are the usual digits and lower-case letters are not.
// A "%" that a pass produces is decoded by a later one; the decoding stops at a first "%"
// with fewer than two characters after it, which stays as it is.
// Runs in O(n log n), however many passes the text needs.
std::string PercentDecode(std::string_view text);

// The text after the last backslash, else after the last "/", else the whole path. This is the
// name a result shows; it may still hold a "/" (see LastPathComponent).
std::string FileNameOf(std::string_view path);

// The text after the last "/" or backslash, whichever comes later; the whole path when it has
// neither. It never holds a separator of either kind.
std::string LastPathComponent(std::string_view path);

// The host names that NormaliseLink rewrites by (settings of the search window). An empty name
// matches nothing.
struct LinkHosts
{
    // A song search site whose links carry a trailing "&id=..." that is cut off.
    std::string songSearchSite;
    // A chord archive whose pages have printable forms on another host.
    std::string chordArchive;
    std::string chordArchivePrint;
};

struct NormalisedLink
{
    std::string link;
    // The text before the first "//" less its last character: "http" or "ftp".
    std::string scheme;
};

// The link as it is shown and fetched: given a scheme when it has none ("ftp://" when it starts
// with "ftp", else "http://"); cut to the last place where its scheme starts a link (the scheme
// followed by ":" or "%3A" in any case), which strips a redirecting prefix; percent-decoded; cut
// before "&id=" for the song search site (when `server` holds its name); and, when it holds
// "QWERTY", pointed at the archive's printable pages with "?print=1" appended.
NormalisedLink NormaliseLink(std::string_view link, std::string_view server, const LinkHosts& hosts);

struct LinkParts
{
    std::string scheme; // the text before the first "//" less its last character
    std::string host;   // after the "//" up to the first "/"
    std::string path;   // from that "/" on; the whole rest (and no host) when it has no "/"
};

// The parts of a link. A link without "//" has no scheme and is all rest.
LinkParts SplitLink(std::string_view link);

struct HostAndPort
{
    std::string host;  // without the brackets of an IPv6 address
    unsigned port = 0; // 0: none given, or not a valid port (the scheme's own then)
};

// "host", "host:8080", "[::1]:8080" or "::1" (an IPv6 address without brackets has no port).
HostAndPort SplitHostPort(std::string_view authority);

// A search server as the server box names it: a bare host ("chords.example", the catalogue's
// own form, asked over plain HTTP on port 80), or a link's beginning ("http://host:8080",
// "https://chords.example"); anything after the host and port is not part of it.
struct ServerAddress
{
    std::string scheme;    // "http" or "https", in lower case; "http" for a bare host
    std::string authority; // the host with its port as written
    HostAndPort endpoint;
    // "http://<authority>" or "https://<authority>": where the server's relative links lead.
    std::string Origin() const { return scheme + "://" + authority; }
    bool Secure() const { return scheme == "https"; }
};

ServerAddress ParseServerAddress(std::string_view server);

} // namespace fw
