#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

// HTTPS for the tests: a certificate authority made for the test run, certificates it signs, and
// a TLS front for any plain test server on loopback, so that every scripted answer and every
// fault of the plain servers is had over TLS as well.
namespace fw::test {

// A certificate authority of the test's own, in `folder`: CaFile() is what the program is told
// to trust (FRETWISE_EXTRA_CA_FILE). It signs the certificate of the loopback hosts
// (127.0.0.1 to 127.0.0.9 and "localhost") and one for a host the tests never reach
// ("other.example"); a second authority, never trusted, signs one more for the loopback hosts.
class TestCertificates
{
public:
    explicit TestCertificates(const std::filesystem::path& folder) : m_folder(folder)
    {
        std::filesystem::create_directories(folder);
        EVP_PKEY* caKey = EVP_EC_gen("P-256");
        X509* ca = MakeCertificate(caKey, "Fretwise Test Authority", nullptr, caKey, true, "");
        EVP_PKEY* strangerKey = EVP_EC_gen("P-256");
        X509* stranger = MakeCertificate(strangerKey, "Somebody Else", nullptr, strangerKey, true, "");
        std::string loopback = "DNS:localhost";
        for (int i = 1; i <= 9; ++i)
            loopback += ",IP:127.0.0." + std::to_string(i);
        Write(ca, nullptr, "ca");
        Issue(ca, caKey, "127.0.0.1", loopback, "loopback");
        Issue(ca, caKey, "other.example", "DNS:other.example", "other-host");
        Issue(stranger, strangerKey, "127.0.0.1", loopback, "untrusted");
        X509_free(ca);
        X509_free(stranger);
        EVP_PKEY_free(caKey);
        EVP_PKEY_free(strangerKey);
    }

    std::filesystem::path CaFile() const { return m_folder / "ca.pem"; }
    // The certificate and key a TLS front shows: "loopback", "other-host" or "untrusted".
    std::filesystem::path CertificateFile(const std::string& name) const
    {
        return m_folder / (name + ".pem");
    }
    std::filesystem::path KeyFile(const std::string& name) const { return m_folder / (name + ".key"); }

private:
    static void Extension(X509* certificate, X509* issuer, int nid, const std::string& value)
    {
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
        if (extension == nullptr)
            throw std::runtime_error("cannot make a certificate extension");
        X509_add_ext(certificate, extension, -1);
        X509_EXTENSION_free(extension);
    }

    static X509* MakeCertificate(EVP_PKEY* key, const std::string& name, X509* issuer, EVP_PKEY* issuerKey,
                                 bool authority, const std::string& altNames)
    {
        static std::atomic<long> serial{1};
        X509* certificate = X509_new();
        X509_set_version(certificate, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial++);
        X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 2 * 86400);
        X509_set_pubkey(certificate, key);
        X509_NAME* subject = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(name.c_str()), -1, -1, 0);
        X509* signer = issuer != nullptr ? issuer : certificate;
        X509_set_issuer_name(certificate, X509_get_subject_name(signer));
        if (authority) {
            Extension(certificate, signer, NID_basic_constraints, "critical,CA:TRUE");
            Extension(certificate, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        } else {
            Extension(certificate, signer, NID_basic_constraints, "critical,CA:FALSE");
            Extension(certificate, signer, NID_ext_key_usage, "serverAuth");
            Extension(certificate, signer, NID_subject_alt_name, altNames);
        }
        Extension(certificate, signer, NID_subject_key_identifier, "hash");
        if (X509_sign(certificate, issuerKey, EVP_sha256()) == 0)
            throw std::runtime_error("cannot sign a test certificate");
        return certificate;
    }

    void Issue(X509* ca, EVP_PKEY* caKey, const std::string& name, const std::string& altNames,
               const std::string& file)
    {
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* certificate = MakeCertificate(key, name, ca, caKey, false, altNames);
        Write(certificate, key, file);
        X509_free(certificate);
        EVP_PKEY_free(key);
    }

    void Write(X509* certificate, EVP_PKEY* key, const std::string& name) const
    {
        FILE* out = std::fopen((m_folder / (name + ".pem")).c_str(), "w");
        PEM_write_X509(out, certificate);
        std::fclose(out);
        if (key != nullptr) {
            out = std::fopen((m_folder / (name + ".key")).c_str(), "w");
            PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
            std::fclose(out);
        }
    }

    std::filesystem::path m_folder;
};

// A TLS front on `address` and `port` (0: a free one) for a plain server on 127.0.0.1 at
// `backendPort`: each connection's TLS is ended here and its bytes passed on both ways, so the
// plain server's answer and every misbehaviour of it reach the client over TLS. It serves each
// connection on a thread of its own and stops when it goes.
class TlsFront
{
public:
    TlsFront(const TestCertificates& certificates, const std::string& certificate, unsigned short backendPort,
             const std::string& address = "127.0.0.1", unsigned short port = 0)
        : m_backendPort(backendPort)
    {
        // OpenSSL writes with write(): a client that has gone must not end the test program.
        std::signal(SIGPIPE, SIG_IGN);
        m_context = SSL_CTX_new(TLS_server_method());
        if (m_context == nullptr ||
            SSL_CTX_use_certificate_file(m_context, certificates.CertificateFile(certificate).c_str(),
                                         SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_use_PrivateKey_file(m_context, certificates.KeyFile(certificate).c_str(),
                                        SSL_FILETYPE_PEM) != 1)
            throw std::runtime_error("the TLS front has no certificate");
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int yes = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(port);
        ::inet_pton(AF_INET, address.c_str(), &at.sin_addr);
        socklen_t length = sizeof at;
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
            ::listen(m_listen, 16) != 0 ||
            ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&at), &length) != 0)
            throw std::runtime_error("the TLS front cannot listen");
        m_port = ntohs(at.sin_port);
        m_thread = std::thread([this] { Accept(); });
    }

    ~TlsFront()
    {
        m_stopping = true;
        m_thread.join();
        for (std::thread& connection : m_connections)
            connection.join();
        ::close(m_listen);
        SSL_CTX_free(m_context);
    }

    TlsFront(const TlsFront&) = delete;
    TlsFront& operator=(const TlsFront&) = delete;

    unsigned short Port() const { return m_port; }

private:
    void Accept()
    {
        while (!m_stopping) {
            pollfd watch{m_listen, POLLIN, 0};
            if (::poll(&watch, 1, 20) <= 0)
                continue;
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0)
                m_connections.emplace_back([this, fd] { Serve(fd); });
        }
    }

    void Serve(int client)
    {
        SSL* ssl = SSL_new(m_context);
        SSL_set_fd(ssl, client);
        const int backend = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(m_backendPort);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A client that gives up its handshake (a certificate it does not trust) ends here.
        if (SSL_accept(ssl) == 1 && ::connect(backend, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0)
            Pump(ssl, client, backend);
        SSL_shutdown(ssl);
        SSL_free(ssl);
        ::close(backend);
        ::close(client);
    }

    // Bytes both ways until either side is done; a reset of the plain server resets the client.
    void Pump(SSL* ssl, int client, int backend)
    {
        char buffer[16384];
        while (!m_stopping) {
            pollfd watch[2] = {{client, POLLIN, 0}, {backend, POLLIN, 0}};
            if (SSL_pending(ssl) == 0 && ::poll(watch, 2, 20) <= 0)
                continue;
            if (SSL_pending(ssl) > 0 || (watch[0].revents & (POLLIN | POLLHUP | POLLERR))) {
                const int got = SSL_read(ssl, buffer, sizeof buffer);
                if (got <= 0) {
                    ::shutdown(backend, SHUT_WR);
                    watch[0].fd = -1;
                    // The client closed its sending side: only the answer flows from now on.
                    while (!m_stopping && PassAnswer(ssl, backend, buffer, sizeof buffer)) {
                    }
                    return;
                }
                if (::send(backend, buffer, static_cast<std::size_t>(got), MSG_NOSIGNAL) < 0)
                    return;
            }
            if (watch[1].revents & (POLLIN | POLLHUP | POLLERR)) {
                if (!PassAnswer(ssl, backend, buffer, sizeof buffer))
                    return;
            }
        }
    }

    // One read of the plain server's answer passed on; false when it is over.
    static bool PassAnswer(SSL* ssl, int backend, char* buffer, std::size_t size)
    {
        pollfd watch{backend, POLLIN, 0};
        if (::poll(&watch, 1, 20) <= 0)
            return true;
        const ssize_t got = ::recv(backend, buffer, size, 0);
        if (got < 0) {
            // Reset: the client's connection goes without a TLS close.
            const linger hard{1, 0};
            ::setsockopt(SSL_get_fd(ssl), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            SSL_set_quiet_shutdown(ssl, 1);
            return false;
        }
        if (got == 0)
            return false;
        return SSL_write(ssl, buffer, static_cast<int>(got)) > 0;
    }

    SSL_CTX* m_context = nullptr;
    unsigned short m_backendPort;
    int m_listen = -1;
    unsigned short m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::vector<std::thread> m_connections;
    std::thread m_thread;
};

} // namespace fw::test
