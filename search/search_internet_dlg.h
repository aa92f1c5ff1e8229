#pragma once

#include "platform/window/dialog.h"
#include "search/logic/http_answer.h"
#include "search/logic/result_snapshot.h"
#include "search/logic/search_session.h"
#include "search/logic/stall_watch.h"
#include "search/logic/transfer_outcome.h"
#include "search_catalogue.h"

#include <QByteArray>
#include <QString>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class QComboBox;
class QListWidget;

namespace fw {

class CMessageDlg;
class CPollSocket;
class CWorkerTransfer;
struct FtpFetchResult;
struct HostAndPort;
struct HttpsExchangeResult;

// The Search Internet window: the search form over the catalogue of search servers, the list
// of chord files that a search host's answer links to, and their download into new song windows.
// It runs one transfer at a time: plain HTTP through its transfer socket, on socket events;
// HTTPS and FTP on a worker thread each. The editor stays usable meanwhile. Its session
// (SearchSession) decides the buttons, the caption, the status message window and the main
// window's title; the handlers tell it what happens. Modeless and topmost, created hidden;
// hiding it does not stop a transfer.
class CSearchInternetDlg : public platform::Dialog
{
public:
    explicit CSearchInternetDlg(CMessageDlg& messages);
    ~CSearchInternetDlg() override;

    // The window's events, as its controls and its transfer socket send them.
    void OnSearchNow();
    void OnServerSelChange();
    void OnServerEditChange();
    void OnSaveServerQuery();
    void OnDeleteQuery();
    void OnAdvancedUser();
    void OnCountrySelChange();
    void OnResultSelChange();
    void OnDownload();
    void OnStopDownload();
    void OnSocketStatus(int code, unsigned long long socket);
    // A chunk of `socket`'s answer; one of a socket that is no longer the window's is dropped.
    void OnSocketText(int code, const QByteArray& text, unsigned long long socket);

    // The folder that files fetched over HTTP go to, made when the first one arrives; the current
    // folder until it is set.
    void SetDownloadFolder(std::filesystem::path folder) { m_downloadFolder = std::move(folder); }
    std::filesystem::path DownloadFolder() const;

    CPollSocket* TransferSocket() const { return m_socket.get(); }
    // A transfer runs: a connection of the transfer socket, or a download on its own thread.
    bool Busy() const;
    // The text received on the current connection, as it stands.
    const std::string& Response() const { return m_response; }
    const std::string& FilePath() const { return m_filePath; }

    // Messages of the window.
    static constexpr const char* kConnectionBusy = "Connection busy...";
    static constexpr const char* kConnectionBusyLog = "Connection busy";
    static constexpr const char* kNoResults =
        "Sorry there were no results for your query. Try entering more or less of the song title.";
    static constexpr const char* kStaleSignal = "Signal from 0x%llx, view has 0x%llx";
    static constexpr const char* kNoFileName = "no file name: ";
    static constexpr const char* kUnsupportedProtocol = "Unsupported protocol: ";
    static constexpr const char* kFtpNoSession = "error opening internet session.";
    static constexpr const char* kSessionException = "CInternetException opening internet session.";
    static constexpr const char* kSessionExceptionLog = "CInternetException.";
    static constexpr const char* kCannotFind = "Cannot find file";
    static constexpr const char* kCannotFindLog = "Cannot find file.";
    static constexpr const char* kCannotGet = "Cannot get file";
    // Messages of the catalogue.
    static constexpr const char* kAskAdd = "Are you sure you wish to add this server query?";
    static constexpr const char* kAskModify = "Are you sure you wish to modify this server query?";
    static constexpr const char* kBuiltInReset =
        "This query had a default value set by FRW. It will be reset next time you start the application. If "
        "you believe there is a problem with the query please notify us via our website.";
    static constexpr const char* kNotStored = "There is no stored query for this server";
    static constexpr const char* kCannotDeleteBuiltIn =
        "You cannot delete this query. It has a default value set by FRW. If you believe there is a problem "
        "with the query please notify us via our website.";
    static constexpr const char* kAskDelete = "Are you sure you wish to delete the query for %s?";
    static constexpr const char* kNoCustomQueries = "There are no custom queries to delete";

    static constexpr const char* kAdvancedUser = "Advanced User";
    static constexpr const char* kBasicUser = "Basic User";
    static constexpr const char* kDefaultSearchText = "Life";
    // The agent name of the FTP session.
    static constexpr const char* kFtpAgent = "Getting Chord File";

protected:
    bool OnInitDialog() override;
    void DoDataExchange(platform::DataExchange& dx) override;
    bool event(QEvent* e) override;

private:
    void LoadCatalogue();
    void FillResults(const ResultPage& page);
    void SelectResult(const SearchResult& entry);
    void StartDownload(bool followingRedirect);
    // The end of the current socket's transfer: by its close, or by a whole answer.
    void EndTransfer();
    void CompleteAnswer(const HttpAnswer& answer, AnswerEnd end);
    FileTarget CurrentTarget(bool query) const;
    void SaveResults();
    void RestoreResults();
    void AddResult(const std::string& title, const std::string& link);
    void ResetResults();
    void DownloadByFtp();
    void OnFtpDone(const FtpFetchResult& result, const std::filesystem::path& file);
    // A query or a file over HTTPS, on its own thread.
    void StartHttps(const HostAndPort& endpoint, const std::string& path);
    void OnHttpsState(int state);
    void OnHttpsDone(const HttpsExchangeResult& result);
    // The running transfer's state into the session, and the session's view onto the window.
    void OnTransferState(int state);
    // Shows the session's view: buttons, caption, status window, the main window's title.
    void Apply();
    // "Connection busy..." when a transfer runs; true then.
    bool RefuseWhileBusy();
    void SaveAndOpenFile(const std::string& response, const std::string& filePath);
    void OpenSong(const std::string& file);
    void DeleteSocket();
    // The current socket's connection could not be made: it goes, with the message that says why.
    void ConnectionFailed();
    // Ends the transfer that runs (if one does) and tells why.
    void FailTransfer(const std::string& message);
    // Buttons, caption, title and status window as when no transfer runs; `note` stays in the
    // status window.
    void BecomeIdle(const std::optional<std::string>& note);
    // The time-outs of a socket transfer: the connect time-out until the host answers the
    // connection, then the stall rule (StallWatch) until the answer is in.
    void WatchConnection();
    void WatchAnswer();
    void ArmStallCheck();
    void OnWatchdog();
    bool IsCurrentSocket(unsigned long long socket) const;
    void Enable(int id, bool on);
    QListWidget* Results() const;
    QComboBox* Servers() const;
    std::string ServerText() const;

    CMessageDlg& m_messages;
    CSearchCatalogue m_catalogue;
    QString m_searchText;
    QString m_serverText;
    QString m_queryFormat;
    QString m_linkText;
    int m_selectedResult = -1;
    std::string m_response;
    std::unique_ptr<CPollSocket> m_socket;
    std::unique_ptr<CWorkerTransfer> m_ftp;
    std::unique_ptr<CWorkerTransfer> m_https;
    // The transfer that runs asks a search host (else a file host).
    bool m_transferQuery = false;
    std::string m_request;
    std::string m_scheme;
    std::string m_fileHost;
    std::string m_filePath;
    int m_connectedState = 0;
    bool m_redirect = false;
    HttpAnswerReader m_reader;
    // The current socket's connection was broken off by the network.
    bool m_brokenOff = false;
    // The socket whose transfer the window ended on a whole answer: its late notices mean nothing.
    unsigned long long m_endedSocket = 0;
    int m_redirectHops = 0;
    // The host of the transfer that runs, for its messages.
    std::string m_transferHost;
    enum class Watching
    {
        Nothing,
        Connection,
        Answer,
    };
    Watching m_watching = Watching::Nothing;
    QTimer m_watchdog;
    StallWatch m_stall;
    CResultSnapshot m_snapshot;
    SearchSession m_session;
    std::filesystem::path m_downloadFolder;
};

} // namespace fw
