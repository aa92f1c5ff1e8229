#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace fw::platform {

// One running program per user and display. The first start listens on a local socket in a
// folder only its user can enter; a later start hands its files to it and ends. Only a peer of
// the same user is heard.
class SingleInstance
{
public:
    enum class Start
    {
        // This program is the one that later starts hand their files to (or, where no socket can
        // be made, simply the program).
        Primary,
        // The running program took the files: this start ends here.
        HandedOver,
        // Another program runs and this one runs beside it, as asked or because that one did not
        // answer in time.
        Beside,
    };
    using Receiver = std::function<void(const QStringList& files, const QString& activationToken)>;

    // `socketPath` empty: no single instance, every start is Primary.
    explicit SingleInstance(QString socketPath);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // The socket for `program` on `display`: in $XDG_RUNTIME_DIR/<program>/, or in
    // /tmp/<program>-<uid>/ without it. Makes the folder (rwx for the user only) and gives an
    // empty path when a folder that is there belongs to someone else or others may enter it.
    static QString DefaultSocketPath(const QString& program, const QString& display);

    // Hands `files` (full paths) to a running program when `handOver` is set, else only looks
    // whether one runs; with none, listens. Starts at the same moment are told apart by a lock
    // beside the socket. The hand-over carries the desktop's activation token from the
    // environment, so that the running program may come to the front.
    Start Claim(const QStringList& files, bool handOver);
    bool Listening() const;

    // Gets each hand-over on the GUI thread, after the event that brought it; hand-overs that
    // came before a receiver was set are delivered to it.
    void SetReceiver(Receiver receiver);

    // How long a start waits for the running program to take its files.
    static constexpr int kAnswerMilliseconds = 5000;

private:
    enum class HandOverResult
    {
        NotRunning,
        Taken,
        NoAnswer,
    };
    HandOverResult HandOver(const QStringList& files);
    void OnNewConnection();
    void OnReadable(QLocalSocket* socket);
    void Deliver(const QStringList& files, const QString& token);

    QString m_path;
    std::unique_ptr<QLocalServer> m_server;
    Receiver m_receiver;
    std::vector<std::pair<QStringList, QString>> m_pending;
};

} // namespace fw::platform
