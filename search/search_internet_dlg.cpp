/*
 * Runs a search window: it queries a search server, lists the links of the answer and fetches the
 * chosen file. Plain HTTP uses CPollSocket, whose posted messages arrive in event(); HTTPS and FTP
 * run in a CWorkerTransfer that queues calls back to the window. HTTP and HTTPS answers meet in
 * CompleteAnswer, which lists a page, saves a file or starts a redirect's follow-up, while FTP
 * ends in OnFtpDone. m_session decides what the controls show, and Apply has to follow a change to
 * it. A transfer object is dropped before its answer is handled, since that handling may start the
 * next transfer.
 */
#include "search_internet_dlg.h"

#include "platform/internet_client.h"
#include "platform/path_mapping.h"
#include "platform/window/app_services.h"
#include "platform/window/message_box.h"
#include "platform/window/posted_message.h"
#include "platform/window/text_model.h"
#include "platform/window/win_app.h"
#include "poll_socket.h"
#include "resources/program_resources.h"
#include "resources/resource_ids.h"
#include "search/download_file.h"
#include "search/ftp_fetch.h"
#include "search/https_exchange.h"
#include "search/logic/connection_state.h"
#include "search/logic/file_request.h"
#include "search/logic/http_answer.h"
#include "search/logic/link_text.h"
#include "search/logic/result_page.h"
#include "search/logic/search_query.h"
#include "search/logic/search_session.h"
#include "search/logic/stall_watch.h"
#include "search/logic/transfer_outcome.h"
#include "search/worker_transfer.h"
#include "search_settings.h"
#include "socket_messages.h"
#include "support/log.h"
#include "support/logic/ascii_case.h"
#include "support/message_dlg.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <cstdio>
#include <filesystem>
#include <optional>

namespace fw {
namespace {

using namespace res;
using platform::MessageBox;

// The search and file hosts are always asked on their standard ports.
constexpr unsigned kHttpPort = 80;
constexpr unsigned kHttpsPort = 443;
constexpr unsigned kFtpPort = 21;
constexpr const char* kAnonymousUser = "anonymous";
// The local folder of FTP downloads: the root of drive C, which the data folder stands for.
constexpr const char* kFtpFolder = "C:/";

// The bytes of link and title are kept beside the shown text, because TextOf cannot be undone: a
// lone byte E9 is not valid UTF-8, is shown as "é", and would come back from BytesOf as the two
// bytes C3 A9.
constexpr int kLinkRole = Qt::UserRole;
constexpr int kTitleRole = Qt::UserRole + 1;

// Page and setting bytes as the window shows them: UTF-8 when they are, else Windows-1252.
QString TextOf(const std::string& bytes)
{
    if (platform::IsValidUtf8(bytes.data(), bytes.size()))
        return QString::fromStdString(bytes);
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (char c : bytes)
        text += QChar(platform::Windows1252ToUnicode(static_cast<unsigned char>(c)));
    return text;
}

// The path of a query request: between "GET " and its line end.
std::string QueryPath(const std::string& request)
{
    // "GET /find?q=Life\n" gives "/find?q=Life". The size test keeps substr from being asked to
    // start beyond the end, where it throws.
    std::string path = request.size() > 4 ? request.substr(4) : std::string();
    if (!path.empty() && path.back() == '\n')
        path.pop_back();
    return path;
}

std::string Trimmed(const std::string& text)
{
    // For "  a b " the first kept position is 2 and the last 4, so 3 characters remain, "a b". A
    // text of blanks alone gives an empty string.
    const std::size_t first = text.find_first_not_of(" \t");
    return first == std::string::npos ? std::string()
                                      : text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string BytesOf(const QString& text)
{
    return text.toStdString();
}

void Log(unsigned level, const std::string& text)
{
    AddLogEntry(kProgramLogFile, level, text.c_str(), "");
}

void Show(const std::string& text)
{
    MessageBox(text, platform::MB_OK);
}

bool Ask(const std::string& text)
{
    return MessageBox(text, platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES;
}

// The wait cursor for as long as it lives.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

CSearchInternetDlg::CSearchInternetDlg(CMessageDlg& messages)
    : platform::Dialog(*res::Dialog(IDD_SEARCH_INTERNET)), m_messages(messages)
{}

CSearchInternetDlg::~CSearchInternetDlg()
{
    // The transfers go while the window's other members still exist, because their callbacks use
    // this window.
    if (m_socket)
        m_socket->Close();
    m_ftp.reset();
    m_https.reset();
}

QListWidget* CSearchInternetDlg::Results() const
{
    return ItemAs<QListWidget>(IDC_RESULTS);
}

QComboBox* CSearchInternetDlg::Servers() const
{
    return ItemAs<QComboBox>(IDC_SEARCH_SERVER);
}

// Gives the server as UpdateData(true) last read it, not what the box shows at this moment; a
// handler that needs the current text has to call UpdateData(true) first.
std::string CSearchInternetDlg::ServerText() const
{
    return BytesOf(m_serverText);
}

void CSearchInternetDlg::Enable(int id, bool on)
{
    if (QWidget* w = Item(id))
        w->setEnabled(on);
}

void CSearchInternetDlg::Apply()
{
    const SessionView& view = m_session.View();
    Enable(IDC_SEARCH_NOW, view.searchNowEnabled);
    Enable(IDC_DOWNLOAD, view.downloadEnabled);
    Enable(IDC_STOP_DOWNLOAD, view.stopEnabled);
    if (!view.caption.empty())
        setWindowTitle(TextOf(view.caption));
    if (view.status) {
        const QString text = TextOf(*view.status);
        // Apply runs at each reported state of a transfer, so an unchanged text that is already
        // visible is not shown again.
        if (!m_messages.isVisible() || m_messages.Text() != text)
            m_messages.ShowMessage(text);
    } else {
        m_messages.HideMessage();
    }
    if (!view.titleState.empty()) {
        if (platform::IAppServices* services = platform::AppServices())
            services->ShowConnectionState(view.titleState);
    }
}

void CSearchInternetDlg::OnTransferState(int state)
{
    m_session.StateChanged(state);
    Apply();
}

bool CSearchInternetDlg::OnInitDialog()
{
    platform::Dialog::OnInitDialog();
    // Each wait is armed anew, by WatchConnection or ArmStallCheck, so the timer must not repeat
    // by itself.
    m_watchdog.setSingleShot(true);
    connect(&m_watchdog, &QTimer::timeout, this, [this] { OnWatchdog(); });
    OnCommand(IDC_SEARCH_NOW, [this] { OnSearchNow(); });
    OnCommand(IDC_SAVE_SERVER_QUERY, [this] { OnSaveServerQuery(); });
    OnCommand(IDC_DELETE_QUERY, [this] { OnDeleteQuery(); });
    OnCommand(IDC_ADVANCED_USER, [this] { OnAdvancedUser(); });
    OnCommand(IDC_DOWNLOAD, [this] { OnDownload(); });
    OnCommand(IDC_STOP_DOWNLOAD, [this] { OnStopDownload(); });
    // Qt emits activated and textEdited for the user's actions, not for changes made in code, so
    // LoadCatalogue and OnDeleteQuery call OnServerSelChange themselves.
    connect(Servers(), &QComboBox::activated, this, [this] { OnServerSelChange(); });
    connect(Servers()->lineEdit(), &QLineEdit::textEdited, this, [this] { OnServerEditChange(); });
    connect(ItemAs<QComboBox>(IDC_MIRROR_COUNTRY), &QComboBox::activated, this,
            [this] { OnCountrySelChange(); });
    // This signal also comes from changes made in code, which is why the methods that fill the
    // list or move its row block the list's signals.
    connect(Results(), &QListWidget::itemSelectionChanged, this, [this] { OnResultSelChange(); });
    connect(Results(), &QListWidget::itemDoubleClicked, this, [this] { OnDownload(); });
    LoadCatalogue();
    return true;
}

void CSearchInternetDlg::DoDataExchange(platform::DataExchange& dx)
{
    // Filling the boxes is no choice of the user's: it notifies no handler.
    const QSignalBlocker results(Results());
    const QSignalBlocker servers(Servers());
    dx.Text(IDC_SEARCH_TEXT, m_searchText);
    dx.Text(IDC_SEARCH_SERVER, m_serverText);
    dx.Text(IDC_QUERY_FORMAT, m_queryFormat);
    dx.Text(IDC_LINK, m_linkText);
    // The answer goes to its box but is not read back, so m_response keeps its own bytes.
    if (!dx.Saving()) {
        QString response = TextOf(m_response);
        dx.Text(IDC_RESPONSE_TEXT, response);
    }
    dx.Index(IDC_RESULTS, m_selectedResult);
}

bool CSearchInternetDlg::event(QEvent* e)
{
    if (e->type() == platform::PostedMessage::TypeOf(WM_SOCKET_STATUS)) {
        const auto* message = static_cast<const platform::PostedMessage*>(e);
        // WParam carries the code and LParam the identity of the socket that posted it, by which
        // messages of a discarded socket are told apart.
        OnSocketStatus(static_cast<int>(message->WParam()),
                       static_cast<unsigned long long>(message->LParam()));
        return true;
    }
    if (e->type() == platform::PostedMessage::TypeOf(WM_SOCKET_TEXT)) {
        const auto* message = static_cast<const platform::PostedMessage*>(e);
        OnSocketText(static_cast<int>(message->WParam()), message->Payload(),
                     static_cast<unsigned long long>(message->LParam()));
        return true;
    }
    if (e->type() == platform::PostedMessage::TypeOf(WM_SOCKET_RECV_ERROR))
        return true; // nothing to do: the close that follows ends the transfer
    return platform::Dialog::event(e);
}

// ---------------------------------------------------------------------------------------------
// The catalogue

void CSearchInternetDlg::LoadCatalogue()
{
    m_catalogue.Load();
    auto* countries = ItemAs<QComboBox>(IDC_MIRROR_COUNTRY);
    countries->clear();
    for (const std::string& country : m_catalogue.Countries())
        countries->addItem(TextOf(country));
    countries->setCurrentIndex(m_catalogue.CountryIndex());

    Servers()->clear();
    // Rows follow the order of the catalogue's entries, so a row number is also a catalogue
    // position. Saving and deleting a query rely on this.
    for (const CSearchCatalogue::Entry& entry : m_catalogue.Entries())
        Servers()->addItem(TextOf(entry.host), TextOf(entry.format));

    m_searchText = QString::fromUtf8(kDefaultSearchText);
    // The members are written to the boxes first, then the first server is chosen, then the boxes
    // are read back, so that m_serverText ends up holding that server. Written later, the old
    // member would replace the chosen text.
    UpdateData(false);
    Servers()->setCurrentIndex(Servers()->count() > 0 ? 0 : -1);
    OnServerSelChange();
    UpdateData(true);
}

// The listed results belong to the former server, so they go before the new query format is shown.
// With no row chosen the format box keeps its text.
void CSearchInternetDlg::OnServerSelChange()
{
    ResetResults();
    m_session.ServerChanged();
    Apply();
    const int selected = Servers()->currentIndex();
    if (selected >= 0)
        ItemAs<QLineEdit>(IDC_QUERY_FORMAT)->setText(Servers()->itemData(selected).toString());
}

void CSearchInternetDlg::OnSaveServerQuery()
{
    const std::string host = BytesOf(Servers()->currentText());
    const std::string format = BytesOf(ItemAs<QLineEdit>(IDC_QUERY_FORMAT)->text());
    const int position = m_catalogue.Find(host);
    if (position < 0) {
        if (!Ask(kAskAdd))
            return;
        m_catalogue.Add(host, format);
        Servers()->addItem(TextOf(host), TextOf(format));
        return;
    }
    if (!Ask(kAskModify))
        return;
    m_catalogue.Modify(position, host, format);
    Servers()->setItemData(position, TextOf(format));
    if (position < m_catalogue.BuiltInCount())
        Show(kBuiltInReset);
}

void CSearchInternetDlg::OnDeleteQuery()
{
    const std::string host = BytesOf(Servers()->currentText());
    const int position = m_catalogue.Find(host);
    if (position < 0) {
        Show(kNotStored);
        return;
    }
    // Built-in entries come first: with 3 of them, positions 0 to 2 are refused and 3 is the first
    // that can be deleted.
    if (position < m_catalogue.BuiltInCount()) {
        Show(kCannotDeleteBuiltIn);
        return;
    }
    if (!Ask(FormatMessage(kAskDelete, {host})))
        return;
    if (!m_catalogue.Remove(position)) {
        Show(kNoCustomQueries);
        return;
    }
    Servers()->removeItem(position);
    Servers()->setCurrentIndex(Servers()->count() > 0 ? 0 : -1);
    OnServerSelChange();
}

void CSearchInternetDlg::OnCountrySelChange()
{
    auto* countries = ItemAs<QComboBox>(IDC_MIRROR_COUNTRY);
    if (countries->currentIndex() >= 0)
        m_catalogue.SetCountry(BytesOf(countries->currentText()));
}

// ---------------------------------------------------------------------------------------------
// The search form

void CSearchInternetDlg::OnAdvancedUser()
{
    auto* button = ItemAs<QPushButton>(IDC_ADVANCED_USER);
    // The button's own text is the state, as it names the mode a click leads to. A click while it
    // reads kAdvancedUser shows the extra controls, hides the hint and changes the text to
    // kBasicUser; the next click undoes this.
    const bool advanced = EqualsIgnoringCase(BytesOf(button->text()), kAdvancedUser);
    button->setText(QString::fromUtf8(advanced ? kBasicUser : kAdvancedUser));
    for (int id : {IDC_QUERY_FORMAT_LABEL, IDC_QUERY_FORMAT, IDC_SAVE_SERVER_QUERY, IDC_DELETE_QUERY,
                   IDC_LINK_LABEL, IDC_LINK})
        Item(id)->setVisible(advanced);
    Item(IDC_ADVANCED_HINT)->setVisible(!advanced);
}

void CSearchInternetDlg::OnServerEditChange()
{
    ResetResults();
    m_session.ServerChanged();
    Apply();
}

void CSearchInternetDlg::OnResultSelChange()
{
    if (!m_session.View().downloadEnabled)
        return;
    UpdateData(true);
    const QListWidgetItem* item = m_selectedResult >= 0 ? Results()->item(m_selectedResult) : nullptr;
    if (item == nullptr || !item->data(kLinkRole).isValid())
        return;
    const std::string link = item->data(kLinkRole).toByteArray().toStdString();
    // Shows the full link for information; StartDownload normalises the item's stored link again
    // instead of reading this box.
    m_linkText = TextOf(NormaliseLink(link, ServerText(), LinkHostsFromSettings()).link);
    UpdateData(false);
}

bool CSearchInternetDlg::Busy() const
{
    return m_session.Busy();
}

bool CSearchInternetDlg::RefuseWhileBusy()
{
    if (!Busy())
        return false;
    // The running transfer, its answer and the list stay as they are.
    Show(kConnectionBusy);
    Log(kLogLow, kConnectionBusyLog);
    return true;
}

void CSearchInternetDlg::OnSearchNow()
{
    if (RefuseWhileBusy())
        return;
    UpdateData(true);
    if (Trimmed(ServerText()).empty()) {
        Show(kNoSearchSite);
        return;
    }
    ResetResults();
    // Read again after the list was emptied, so that m_selectedResult does not keep a row of the
    // old list for the UpdateData(false) below to select.
    UpdateData(true);
    m_response.clear();
    m_reader = HttpAnswerReader();
    m_brokenOff = false;
    m_redirectHops = 0;
    m_fileHost.clear();
    m_scheme.clear();
    UpdateData(false);

    // Kept as a member because it is sent when SOCKST_CONNECTED arrives, and because CurrentTarget
    // takes the path from it when the answer is a redirect.
    m_request = BuildQueryRequest(BytesOf(m_searchText), BytesOf(m_queryFormat));
    const ServerAddress server = ParseServerAddress(ServerText());
    // A port of 0 means that none was given: 8080 stays 8080, while 0 becomes 443 for a secure
    // server and 80 otherwise. The HTTPS branch uses this number for the log alone and passes
    // endpoint.port on unchanged.
    const unsigned port = server.endpoint.port != 0 ? server.endpoint.port
                          : server.Secure()         ? kHttpsPort
                                                    : kHttpPort;
    Log(kLogLow, "Sending\n" + m_request + "to\n" + server.endpoint.host + ":" + std::to_string(port) + "\n");

    // StartHttps and the failure messages read the transfer host, so it has to be set before the
    // transfer starts.
    m_transferHost = server.authority;
    m_transferQuery = true;
    // The status goes up before the connection starts.
    m_session.SearchStarted(ServerText(), server.Secure() ? TransferKind::Https : TransferKind::Http);
    Apply();
    if (server.Secure()) {
        StartHttps(server.endpoint, QueryPath(m_request));
        return;
    }
    if (!m_socket)
        m_socket = std::make_unique<CPollSocket>(this);
    WaitCursor wait;
    // True means started, not connected: the outcome arrives as a status message, and the watchdog
    // limits the wait. On false the failure is handled at once.
    if (m_socket->ConnectToQueryHost(server.endpoint.host, port))
        WatchConnection();
    else
        ConnectionFailed();
}

// Starts the exchange for a query or a file. The caller must have set m_transferHost, which
// becomes the authority, and m_transferQuery, which selects the kind. The lambda takes the request
// by copy because it can run after this method has returned. From the worker it reaches the
// window's methods through deliver, so that widgets are touched on the window's own thread.
void CSearchInternetDlg::StartHttps(const HostAndPort& endpoint, const std::string& path)
{
    HttpsExchangeRequest request;
    request.authority = m_transferHost;
    request.host = endpoint.host;
    request.port = endpoint.port;
    request.path = path;
    request.query = m_transferQuery;
    request.from = FileRequestFromAddress();
    request.connectSeconds = platform::DefaultInternetOptions({}).connectTimeoutSeconds;
    request.stallSeconds = DownloadStallSeconds();
    m_response.clear();
    OnTransferState(request.query ? CONN_CONNECTING_QUERY : CONN_CONNECTING_FILE);
    // Over TLS on a thread of its own; its states and its end come back as queued calls.
    m_https =
        std::make_unique<CWorkerTransfer>(this, [this, request](const CWorkerTransfer::Deliver& deliver,
                                                                const CWorkerTransfer::Cancelled& cancelled) {
            HttpsExchangeResult result = RunHttpsExchange(request, cancelled, [&deliver, this](int state) {
                deliver([this, state] { OnHttpsState(state); });
            });
            deliver([this, result = std::move(result)] { OnHttpsDone(result); });
        });
}

void CSearchInternetDlg::OnHttpsState(int state)
{
    // Kept apart from the later states, because CompleteAnswer tells a query from a file by it.
    if (state == CONN_CONNECTED_QUERY || state == CONN_CONNECTED_FILE)
        m_connectedState = state;
    OnTransferState(state);
}

void CSearchInternetDlg::OnHttpsDone(const HttpsExchangeResult& result)
{
    // Dropped before the answer is handled: CompleteAnswer may follow a redirect and store a new
    // transfer in m_https, which a later reset would end.
    m_https.reset();
    if (result.cancelled)
        return;
    if (!result.error.empty()) {
        FailTransfer(result.error);
        return;
    }
    // Set again from m_transferQuery, so that CompleteAnswer does not depend on the connected
    // state having been delivered.
    m_connectedState = m_transferQuery ? CONN_CONNECTED_QUERY : CONN_CONNECTED_FILE;
    m_response = result.answer.statusLine + "\r\n" + result.answer.body;
    UpdateData(false);
    CompleteAnswer(result.answer, result.end);
}

void CSearchInternetDlg::ConnectionFailed()
{
    // Read before FailTransfer, which deletes the socket. 0 stands for no socket or no recorded
    // error.
    const int error = m_socket ? m_socket->ConnectError() : 0;
    if (error != 0) {
        char text[80];
        std::snprintf(text, sizeof text, "Got error %d while trying to connect to server", error);
        Log(kLogLow, text);
    }
    // A failure notice already posted then belongs to a socket the window no longer has.
    const std::string host = m_transferHost;
    FailTransfer(platform::IsLookupError(error) || Trimmed(host).empty()
                     ? FormatMessage(kUnableToLocate, {host})
                     : FormatMessage(kCouldNotConnect, {host, platform::SocketErrorText(error)}));
}

void CSearchInternetDlg::FailTransfer(const std::string& message)
{
    // Everything that could still deliver goes first, then the session turns idle, and the message
    // comes last, so that events handled while its box is open find no transfer running.
    DeleteSocket();
    m_ftp.reset();
    m_https.reset();
    // A redirect's follow-up that fails puts the list back as the redirect found it.
    if (m_redirect) {
        m_redirect = false;
        RestoreResults();
    }
    BecomeIdle({});
    Show(message);
}

void CSearchInternetDlg::BecomeIdle(const std::optional<std::string>& note)
{
    m_session.TransferEnded(note);
    Apply();
    Results()->setFocus();
}

void CSearchInternetDlg::WatchConnection()
{
    // One timer serves both waits, and m_watching tells OnWatchdog which of them ran out.
    m_watching = Watching::Connection;
    m_watchdog.start(std::chrono::seconds(platform::DefaultInternetOptions({}).connectTimeoutSeconds));
}

void CSearchInternetDlg::WatchAnswer()
{
    m_watching = Watching::Answer;
    m_stall = StallWatch(std::chrono::seconds(DownloadStallSeconds()));
    m_stall.Start(StallWatch::Clock::now());
    ArmStallCheck();
}

void CSearchInternetDlg::ArmStallCheck()
{
    const auto wait = m_stall.NextCheck() - StallWatch::Clock::now();
    // A check time already past gives a negative wait, which becomes 1 ms. The cast cuts 2.7 ms to
    // 2 ms, so the timer may fire a little early; Stalled then returns false and OnWatchdog arms
    // it again.
    m_watchdog.start(
        std::max(std::chrono::milliseconds(1), std::chrono::duration_cast<std::chrono::milliseconds>(wait)));
}

void CSearchInternetDlg::OnWatchdog()
{
    // The watchdog guards the socket alone; HTTPS and FTP get their time limits with their
    // requests.
    if (!m_socket)
        return;
    if (m_watching == Watching::Connection) {
        const std::string seconds =
            std::to_string(platform::DefaultInternetOptions({}).connectTimeoutSeconds);
        FailTransfer(
            FormatMessage(kCouldNotConnect, {m_transferHost, FormatMessage(kConnectTimedOut, {seconds})}));
        return;
    }
    // With a 30-second period, 500 bytes end the transfer, while 1024 or more begin the next
    // period.
    if (m_stall.Stalled(StallWatch::Clock::now())) {
        Log(kLogLow, "Transfer given up: " + m_transferHost + " stalled");
        // Stalled keeps the count when it returns true, so PeriodBytes() still has the number for
        // the message.
        FailTransfer(StallMessage(m_transferHost, m_stall.PeriodBytes(), m_stall.Period().count()));
        return;
    }
    ArmStallCheck();
}

// ---------------------------------------------------------------------------------------------
// The result list

void CSearchInternetDlg::ResetResults()
{
    const QSignalBlocker blocker(Results());
    Results()->clear();
}

void CSearchInternetDlg::AddResult(const std::string& title, const std::string& link)
{
    if (QListWidgetItem* item = AddListString(IDC_RESULTS, TextOf(title))) {
        item->setData(kTitleRole, QByteArray::fromStdString(title));
        item->setData(kLinkRole, QByteArray::fromStdString(link));
    }
}

void CSearchInternetDlg::FillResults(const ResultPage& page)
{
    ResetResults();
    {
        const QSignalBlocker blocker(Results());
        for (const SearchResult& entry : page.entries)
            AddResult(entry.title, entry.link);
    }
    m_session.ResultsListed(page.extensionRuleAdded);
    Apply();
    // Goes before the row is chosen below: it writes the old m_selectedResult into the list, and
    // the UpdateData(true) at the end then reads row 0 back.
    UpdateData(false);
    // Connected states up to CONN_AWAITING_QUERY belong to a query, so an empty list from a file's
    // redirect shows no message.
    if (Results()->count() == 0 && m_connectedState <= CONN_AWAITING_QUERY)
        Show(kNoResults);
    if (Results()->count() > 0) {
        const QSignalBlocker blocker(Results());
        Results()->setCurrentRow(0);
    }
    UpdateData(true);
}

void CSearchInternetDlg::SaveResults()
{
    std::vector<ResultListItem> list;
    // Takes the list as it stands, so this must run before FillResults replaces it. An item
    // without a link is passed as nullopt, and Save returns how many were skipped, each of which
    // gets a log entry.
    for (int row = 0; row < Results()->count(); ++row) {
        const QListWidgetItem* item = Results()->item(row);
        const QVariant link = item->data(kLinkRole);
        list.push_back({item->data(kTitleRole).toByteArray().toStdString(),
                        link.isValid() ? std::optional(link.toByteArray().toStdString()) : std::nullopt});
    }
    for (int skipped = m_snapshot.Save(list); skipped > 0; --skipped)
        Log(kLogHigh, "m_ctrlResultsList.GetItemData is NULL");
}

void CSearchInternetDlg::RestoreResults()
{
    ResetResults();
    const QSignalBlocker blocker(Results());
    for (const SearchResult& entry : m_snapshot.Restore())
        AddResult(entry.title, entry.link);
}

// ---------------------------------------------------------------------------------------------
// The transfer socket

bool CSearchInternetDlg::IsCurrentSocket(unsigned long long socket) const
{
    // Posted messages can arrive after their socket was deleted, so the identity, and not just the
    // presence of a socket, decides.
    return m_socket && m_socket->Identity() == socket;
}

void CSearchInternetDlg::DeleteSocket()
{
    // Stopped first, so that a timeout of this transfer cannot hit the next one.
    m_watchdog.stop();
    m_watching = Watching::Nothing;
    if (!m_socket)
        return;
    char text[80];
    std::snprintf(text, sizeof text, "Closing and deleting socket 0x%llx", m_socket->Identity());
    Log(kLogHigh, text);
    try {
        m_socket->Close();
    } catch (...) {
        Log(kLogHigh, "Unknown exception while deleting socket");
    }
    m_socket.reset();
}

void CSearchInternetDlg::OnSocketText(int code, const QByteArray& text, unsigned long long socket)
{
    // A chunk of a socket that is no longer the window's belongs to no answer it waits for.
    if (!IsCurrentSocket(socket))
        return;
    if (code == SOCKTEXT_APPEND) {
        const std::string_view bytes(text.constData(), static_cast<std::size_t>(text.size()));
        // m_response feeds the response box, m_reader parses the answer, and m_stall counts the
        // bytes for the watchdog; a chunk has to reach all three.
        m_response.append(bytes);
        m_reader.Append(bytes);
        m_stall.Received(bytes.size());
    }
    UpdateData(false);
    // A host that keeps the connection open after a whole answer is not waited for.
    if (m_reader.Complete() && m_reader.Answer().hasStatusLine)
        EndTransfer();
}

void CSearchInternetDlg::EndTransfer()
{
    // Limit flag and identity are read before DeleteSocket takes them away. m_endedSocket lets
    // OnSocketStatus pass over a close notice that may still come from this socket, in place of
    // reporting a stale signal.
    const AnswerEnd end{m_brokenOff, m_socket->LimitReached()};
    m_endedSocket = m_socket->Identity();
    DeleteSocket();
    CompleteAnswer(m_reader.Answer(), end);
}

FileTarget CSearchInternetDlg::CurrentTarget(bool query) const
{
    // JudgeRedirect resolves the Location against this target: the fetched file's parts, or for a
    // query the search server and the path of its request.
    if (!query)
        return FileTarget{m_scheme, m_fileHost, m_filePath};
    const ServerAddress server = ParseServerAddress(ServerText());
    return FileTarget{server.scheme, server.authority, QueryPath(m_request)};
}

void CSearchInternetDlg::CompleteAnswer(const HttpAnswer& answer, AnswerEnd end)
{
    // Without this Busy() would stay true and StartDownload would refuse the redirect's follow-up.
    m_session.AnswerReceived();
    const bool query = m_connectedState >= CONN_CONNECTING_QUERY && m_connectedState <= CONN_AWAITING_QUERY;
    // Saved before the next line overwrites it: it tells whether this answer is itself the
    // follow-up of a redirect, whose list has to be put back.
    const bool wasRedirect = m_redirect;
    // A cut or malformed redirect is not followed but judged below as a plain query or file
    // answer.
    m_redirect = IsRedirect(answer) && !end.cutAtLimit && !answer.malformed;
    std::optional<std::string> note;
    if (m_redirect) {
        const FileVerdict verdict =
            JudgeRedirect(answer, CurrentTarget(query), m_redirectHops, ServerText(), m_catalogue.Country());
        if (verdict.kind == FileVerdict::Kind::Fail) {
            m_redirect = false;
            if (wasRedirect)
                RestoreResults();
            Show(verdict.message);
        } else {
            ++m_redirectHops;
            SaveResults();
            FillResults(verdict.page);
            // FillResults chose row 0; this moves the selection to the entry to fetch, which
            // StartDownload takes from the list.
            if (verdict.next)
                SelectResult(*verdict.next);
            // The answer may refer to m_reader, which StartDownload replaces, so it must not be
            // read after this call. StartDownload also returns without a transfer when Download is
            // disabled or the link cannot be fetched, and the code then goes on to BecomeIdle.
            StartDownload(true);
            // The follow-up runs: its buttons stay as it set them, Stop Download among them.
            if (Busy())
                return;
        }
    } else if (query) {
        const QueryVerdict verdict = JudgeQueryAnswer(answer, end, ServerText());
        if (verdict.failure) {
            Show(*verdict.failure);
        } else {
            SaveResults();
            FillResults(ParseResultPage(verdict.page, ServerText(), m_catalogue.Country(), false));
            note = verdict.cutNote;
        }
    } else {
        if (wasRedirect)
            RestoreResults();
        const FileVerdict verdict = JudgeFileAnswer(answer, end, CurrentTarget(false), m_redirectHops,
                                                    ServerText(), m_catalogue.Country());
        if (verdict.kind == FileVerdict::Kind::Save)
            SaveAndOpenFile(verdict.bytes, m_filePath);
        else
            Show(verdict.message);
    }
    BecomeIdle(note);
}

void CSearchInternetDlg::SelectResult(const SearchResult& entry)
{
    const QSignalBlocker blocker(Results());
    // Searched from the end, so of several rows with the same link the last is taken; without a
    // match the selection stays.
    for (int row = Results()->count() - 1; row >= 0; --row) {
        if (Results()->item(row)->data(kLinkRole).toByteArray().toStdString() == entry.link) {
            Results()->setCurrentRow(row);
            return;
        }
    }
}

void CSearchInternetDlg::OnSocketStatus(int code, unsigned long long socket)
{
    switch (code) {
    case SOCKST_CLOSED:
        if (IsCurrentSocket(socket)) {
            EndTransfer();
        } else if (socket != m_endedSocket) {
            // Only told: the window's own transfer, if one runs, is left as it is.
            char text[120];
            std::snprintf(text, sizeof text, kStaleSignal, socket, m_socket ? m_socket->Identity() : 0ull);
            Show(text);
            Log(kLogMedium, text);
        }
        break;
    case SOCKST_CLOSED_ERROR: {
        char text[80];
        std::snprintf(text, sizeof text, "Got an error on socket 0x%llx", socket);
        Log(kLogLow, text);
        // The close that follows ends the transfer.
        if (IsCurrentSocket(socket))
            m_brokenOff = true;
        break;
    }
    case SOCKST_CONNECT_FAILED:
        // Only the socket that failed goes: a late message of an earlier one leaves the current
        // transfer alone.
        if (IsCurrentSocket(socket))
            ConnectionFailed();
        break;
    case SOCKST_CONNECTED:
        if (IsCurrentSocket(socket)) {
            WatchAnswer();
            // Taken before SendRequest moves the socket on to awaiting.
            m_connectedState = m_socket->State();
            if (m_connectedState == CONN_CONNECTED_QUERY)
                m_socket->SendRequest(m_request);
            else if (m_connectedState == CONN_CONNECTED_FILE)
                m_socket->SendRequest(BuildFileRequest(m_filePath, FileRequestFromAddress(), m_fileHost));
        }
        break;
    default:
        break;
    }
    // Tested again after the switch, because handling the message may have deleted the socket or
    // started another.
    if (m_socket && IsCurrentSocket(socket))
        OnTransferState(m_socket->ReportState());
}

// ---------------------------------------------------------------------------------------------
// The download

void CSearchInternetDlg::OnDownload()
{
    StartDownload(false);
}

void CSearchInternetDlg::StartDownload(bool followingRedirect)
{
    if (RefuseWhileBusy())
        return;
    // A double click reaches this method even while the Download button is disabled.
    if (!m_session.View().downloadEnabled)
        return;
    // A follow-up keeps the count, so that a chain of redirects runs into kMaxRedirects.
    if (!followingRedirect)
        m_redirectHops = 0;
    UpdateData(true);
    // The buttons of a transfer, even when there turns out to be nothing to fetch: Stop Download
    // puts them back.
    m_session.DownloadWithoutTransfer();
    Apply();
    m_response.clear();
    m_reader = HttpAnswerReader();
    m_brokenOff = false;
    UpdateData(false);

    const QListWidgetItem* item = m_selectedResult >= 0 ? Results()->item(m_selectedResult) : nullptr;
    if (item == nullptr || !item->data(kLinkRole).isValid())
        return;
    const std::string title = item->data(kTitleRole).toByteArray().toStdString();
    const std::string link = NormaliseLink(item->data(kLinkRole).toByteArray().toStdString(), ServerText(),
                                           LinkHostsFromSettings())
                                 .link;
    m_linkText = TextOf(link);
    UpdateData(false);

    const LinkParts parts = SplitLink(link);
    m_scheme = parts.scheme;
    m_fileHost = parts.host;
    m_filePath = parts.path;
    Log(kLogLow, "Will request file " + m_filePath + " from server " + m_fileHost);
    if (m_filePath.empty())
        Show(kNoFileName + link);

    // The port is split off for the connection, while m_transferHost keeps the host as the link
    // writes it.
    const HostAndPort endpoint = SplitHostPort(m_fileHost);
    m_transferHost = m_fileHost;
    m_transferQuery = false;
    if (EqualsIgnoringCase(m_scheme, "https")) {
        m_session.DownloadStarted(title, m_fileHost, TransferKind::Https, followingRedirect);
        Apply();
        StartHttps(endpoint, m_filePath);
    } else if (EqualsIgnoringCase(m_scheme, "http")) {
        if (!m_socket)
            m_socket = std::make_unique<CPollSocket>(this);
        // The session is told before the connection starts, because a connection that fails at
        // once makes it idle again in ConnectionFailed.
        m_session.DownloadStarted(title, m_fileHost, TransferKind::Http, followingRedirect);
        Apply();
        WaitCursor wait;
        if (m_socket->ConnectToFileHost(endpoint.host, endpoint.port != 0 ? endpoint.port : kHttpPort))
            WatchConnection();
        else
            ConnectionFailed();
    } else if (EqualsIgnoringCase(m_scheme, "ftp")) {
        m_session.DownloadStarted(title, m_fileHost, TransferKind::Ftp, followingRedirect);
        Apply();
        DownloadByFtp();
    } else {
        // No transfer was announced, so Busy() stays false. After a user's click Stop Download
        // restores the buttons; after a redirect CompleteAnswer does.
        Show(kUnsupportedProtocol + BytesOf(m_linkText));
    }
}

void CSearchInternetDlg::DownloadByFtp()
{
    const std::filesystem::path folder = platform::MapPath(kFtpFolder);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);

    FtpFetchRequest request;
    request.options = platform::DefaultInternetOptions(kFtpAgent);
    request.options.stallTimeoutSeconds = DownloadStallSeconds();
    // The same floor as the socket's watchdog, so FTP is given up by the same measure.
    request.options.stallFloorBytes = StallWatch::kStallFloorBytes;
    const HostAndPort endpoint = SplitHostPort(m_fileHost);
    request.login = {endpoint.host, endpoint.port != 0 ? endpoint.port : kFtpPort, kAnonymousUser,
                     AnonymousFtpAddress(), false};
    request.path = m_filePath;
    request.localFile = FreePathIn(folder, LocalFileName(m_filePath));
    OnTransferState(CONN_CONNECTING_FILE);
    // The download runs on its own thread; its steps and its end come back as queued calls.
    m_ftp =
        std::make_unique<CWorkerTransfer>(this, [this, request](const CWorkerTransfer::Deliver& deliver,
                                                                const CWorkerTransfer::Cancelled& cancelled) {
            // The captured request is const inside the lambda, so a copy takes the cancel check.
            FtpFetchRequest own = request;
            own.options.cancelled = cancelled;
            const FtpFetchResult result = RunFtpFetch(
                own, [&deliver, this] { deliver([this] { OnTransferState(CONN_RECEIVING_FILE); }); });
            // Result and path are copied into the queued call, because this function may have
            // returned by the time it runs.
            deliver([this, result, file = own.localFile] { OnFtpDone(result, file); });
        });
}

void CSearchInternetDlg::OnFtpDone(const FtpFetchResult& result, const std::filesystem::path& file)
{
    m_ftp.reset();
    if (result.session == platform::InternetStatus::SessionError) {
        Show(kSessionException);
        Log(kLogLow, kSessionExceptionLog);
    } else if (result.session != platform::InternetStatus::Ok) {
        Show(kFtpNoSession);
        Log(kLogLow, kFtpNoSession);
    } else if (!result.loggedIn) {
        if (!result.loginError.empty())
            Show(result.loginError);
    } else {
        // A file that was not listed does not end the matter: whether it was fetched is judged
        // separately, so two messages can appear.
        if (!result.listed) {
            Show(kCannotFind);
            Log(kLogLow, kCannotFindLog);
        }
        if (result.fetched) {
            OpenSong(file.string());
        } else if (result.localError != 0) {
            Show(FormatMessage(kCannotWriteIn, {file.filename().string(), file.parent_path().string(),
                                                ErrorWords(result.localError)}));
        } else {
            Show(kCannotGet);
            Log(kLogLow, kCannotGet);
        }
    }
    BecomeIdle({});
}

void CSearchInternetDlg::SaveAndOpenFile(const std::string& response, const std::string& filePath)
{
    // A fetched file never replaces one that is there: it takes the next free name instead.
    const std::string name = LocalFileName(filePath);
    const std::filesystem::path folder = DownloadFolder();
    const SavedDownload saved = SaveNewFile(folder, name, response);
    if (saved.error != 0) {
        Show(FormatMessage(kCannotWriteIn, {name, folder.string(), ErrorWords(saved.error)}));
        return;
    }
    OpenSong(saved.path.string());
}

std::filesystem::path CSearchInternetDlg::DownloadFolder() const
{
    // A folder that was set wins; otherwise the working directory is used, and the error_code form
    // returns an empty path on failure instead of throwing.
    if (!m_downloadFolder.empty())
        return m_downloadFolder;
    std::error_code ec;
    return std::filesystem::current_path(ec);
}

void CSearchInternetDlg::OpenSong(const std::string& file)
{
    if (platform::WinApp* app = platform::WinApp::Current())
        app->OpenDocumentFile(QString::fromStdString(file));
}

void CSearchInternetDlg::OnStopDownload()
{
    // With m_socket empty, notices still queued from it no longer pass IsCurrentSocket, so they
    // cannot end or change a later transfer.
    DeleteSocket();
    m_ftp.reset();
    m_https.reset();
    m_session.Stopped();
    Apply();
}

} // namespace fw
