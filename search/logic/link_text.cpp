#include "search/logic/link_text.h"

#include <array>
#include <cstdint>
#include <set>
#include <unordered_map>
#include <vector>

namespace fw {
namespace {

int EscapeDigit(char c)
{
    const int code = static_cast<signed char>(c);
    return code <= 64 ? code - 48 : code - 55;
}

char EscapeValue(char high, char low)
{
    const int value = ((16 * EscapeDigit(high) + EscapeDigit(low)) % 256 + 256) % 256;
    return static_cast<char>(static_cast<unsigned char>(value));
}

// The text as a list of characters in their original order, where a pass replaces each chosen
// "%" by its decoded character and unlinks the two characters after it. Every "%" with two
// characters behind it is indexed by those two characters, so that a pass visits only its own
// occurrences instead of the whole text: that keeps a text such as "%252525...25", which needs
// one pass per escape, from taking quadratic time.
class EscapeDecoder
{
public:
    explicit EscapeDecoder(std::string_view text) : m_chars(text.begin(), text.end())
    {
        const int n = static_cast<int>(m_chars.size());
        m_next.resize(n);
        m_prev.resize(n);
        for (int i = 0; i < n; ++i) {
            m_next[i] = i + 1 < n ? i + 1 : kNone;
            m_prev[i] = i - 1;
        }
        m_head = n > 0 ? 0 : kNone;
        m_removed.assign(m_chars.size(), false);
        for (int i = 0; i < n; ++i)
            Index(i);
    }

    std::string Run()
    {
        while (!m_percents.empty()) {
            const int first = *m_percents.begin();
            int key = 0;
            if (!KeyOf(first, key))
                break; // a "%" with fewer than two characters after it stays
            RunPass(key);
        }
        std::string out;
        for (int i = m_head; i != kNone; i = m_next[i])
            out += m_chars[i];
        return out;
    }

private:
    static constexpr int kNone = -1;

    // The two characters after the "%" at `node`, as one number; false when it has fewer.
    bool KeyOf(int node, int& key) const
    {
        const int a = m_next[node];
        const int b = a == kNone ? kNone : m_next[a];
        if (b == kNone)
            return false;
        key = static_cast<unsigned char>(m_chars[a]) << 8 | static_cast<unsigned char>(m_chars[b]);
        return true;
    }

    void Index(int node)
    {
        if (node == kNone || m_chars[node] != '%')
            return;
        m_percents.insert(node);
        int key = 0;
        if (KeyOf(node, key))
            m_byKey[key].insert(node);
    }

    void Unindex(int node)
    {
        if (node == kNone || m_chars[node] != '%')
            return;
        m_percents.erase(node);
        int key = 0;
        if (KeyOf(node, key)) {
            auto it = m_byKey.find(key);
            if (it != m_byKey.end())
                it->second.erase(node);
        }
    }

    void Unlink(int node)
    {
        const int before = m_prev[node];
        const int after = m_next[node];
        if (before != kNone)
            m_next[before] = after;
        else
            m_head = after;
        if (after != kNone)
            m_prev[after] = before;
        m_removed[node] = true;
    }

    // Replaces every "%" followed by the key's two characters, as found when the pass starts,
    // from left to right without overlaps.
    void RunPass(int key)
    {
        const std::vector<int> occurrences(m_byKey[key].begin(), m_byKey[key].end());
        const char value = EscapeValue(static_cast<char>(key >> 8), static_cast<char>(key & 0xFF));
        for (int node : occurrences) {
            // An occurrence inside one replaced before it in this pass overlaps it.
            if (m_removed[node])
                continue;
            const int a = m_next[node];
            const int b = m_next[a];
            const int before = m_prev[node];
            const int beforeThat = before == kNone ? kNone : m_prev[before];
            // Every "%" whose two following characters change leaves the index first.
            for (int n : {beforeThat, before, node, a, b})
                Unindex(n);
            Unlink(a);
            Unlink(b);
            if (value == '\0') {
                Unlink(node);
            } else {
                m_chars[node] = value;
                Index(node);
            }
            Index(before);
            Index(beforeThat);
        }
    }

    std::vector<char> m_chars;
    std::vector<int> m_next;
    std::vector<int> m_prev;
    std::vector<bool> m_removed;
    int m_head = kNone;
    std::set<int> m_percents;
    std::unordered_map<int, std::set<int>> m_byKey;
};

// Where `scheme` stands at `pos` as the start of a link: followed by ":" or by "%3A" in any case.
bool StartsLinkAt(std::string_view link, std::string_view scheme, std::size_t pos)
{
    const std::size_t after = pos + scheme.size();
    if (link.compare(pos, scheme.size(), scheme) != 0)
        return false;
    if (after < link.size() && link[after] == ':')
        return true;
    return after + 3 <= link.size() && link[after] == '%' && link[after + 1] == '3' &&
           (link[after + 2] == 'A' || link[after + 2] == 'a');
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    if (from.empty())
        return;
    std::string out;
    std::size_t start = 0;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
        out.append(text, start, at - start);
        out += to;
        start = at + from.size();
    }
    out.append(text, start, std::string::npos);
    text = std::move(out);
}

} // namespace

std::string PercentDecode(std::string_view text)
{
    if (text.find('%') == std::string_view::npos)
        return std::string(text);
    return EscapeDecoder(text).Run();
}

std::string FileNameOf(std::string_view path)
{
    std::size_t cut = path.rfind('\\');
    if (cut == std::string_view::npos)
        cut = path.rfind('/');
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::string LastPathComponent(std::string_view path)
{
    const std::size_t cut = path.find_last_of("/\\");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

NormalisedLink NormaliseLink(std::string_view rawLink, std::string_view server, const LinkHosts& hosts)
{
    std::string link(rawLink);
    if (link.find("//") == std::string::npos)
        link.insert(0, link.compare(0, 3, "ftp") == 0 ? "ftp://" : "http://");

    const std::size_t slashes = link.find("//");
    std::string scheme = link.substr(0, slashes > 0 ? slashes - 1 : 0);

    // A link that carries another link in its query part is cut to the last link it holds. Only
    // an occurrence of the scheme that starts a link counts, so that a host name beginning with
    // the scheme's letters ("ftp.example.org", "httpbin.example") keeps its own scheme.
    if (!scheme.empty()) {
        for (std::size_t pos = link.size(); pos > 1;) {
            const std::size_t found = link.rfind(scheme, pos - 1);
            if (found == std::string::npos || found == 0)
                break;
            if (StartsLinkAt(link, scheme, found)) {
                link.erase(0, found);
                break;
            }
            pos = found;
        }
    }

    link = PercentDecode(link);

    if (!hosts.songSearchSite.empty() && server.find(hosts.songSearchSite) != std::string_view::npos) {
        const std::size_t id = link.find("&id=");
        if (id != std::string::npos && id > 0)
            link.resize(id);
    }
    if (link.find("QWERTY") != std::string::npos) {
        ReplaceAll(link, hosts.chordArchive, hosts.chordArchivePrint);
        link += "?print=1";
    }
    return NormalisedLink{std::move(link), std::move(scheme)};
}

LinkParts SplitLink(std::string_view link)
{
    LinkParts parts;
    const std::size_t slashes = link.find("//");
    std::string_view rest = link;
    if (slashes != std::string_view::npos) {
        parts.scheme = std::string(link.substr(0, slashes > 0 ? slashes - 1 : 0));
        rest = link.substr(slashes + 2);
    }
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) {
        parts.path = std::string(rest);
    } else {
        parts.host = std::string(rest.substr(0, slash));
        parts.path = std::string(rest.substr(slash));
    }
    return parts;
}

HostAndPort SplitHostPort(std::string_view authority)
{
    HostAndPort parts;
    std::string_view portText;
    if (authority.starts_with("[")) {
        const std::size_t close = authority.find(']');
        parts.host =
            std::string(authority.substr(1, close == std::string_view::npos ? authority.npos : close - 1));
        if (close != std::string_view::npos && close + 1 < authority.size() && authority[close + 1] == ':')
            portText = authority.substr(close + 2);
    } else {
        const std::size_t colon = authority.find(':');
        if (colon != std::string_view::npos && authority.find(':', colon + 1) == std::string_view::npos) {
            parts.host = std::string(authority.substr(0, colon));
            portText = authority.substr(colon + 1);
        } else {
            parts.host = std::string(authority);
        }
    }
    unsigned port = 0;
    bool valid = !portText.empty() && portText.size() <= 5;
    for (char c : portText) {
        valid = valid && c >= '0' && c <= '9';
        port = port * 10 + static_cast<unsigned>(c - '0');
    }
    parts.port = valid && port > 0 && port <= 65535 ? port : 0;
    return parts;
}

ServerAddress ParseServerAddress(std::string_view server)
{
    ServerAddress address;
    address.scheme = "http";
    const std::size_t slashes = server.find("://");
    if (slashes != std::string_view::npos) {
        const std::string scheme(server.substr(0, slashes));
        std::string lower;
        for (char c : scheme)
            lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        address.scheme = lower;
        server.remove_prefix(slashes + 3);
        server = server.substr(0, server.find('/'));
    }
    address.authority = std::string(server);
    address.endpoint = SplitHostPort(server);
    return address;
}

} // namespace fw
