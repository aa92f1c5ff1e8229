/*
 * Runs the main window of a multiple-document program and the child windows in it, one view to a
 * child. Commands from menus, the toolbar and the accelerator table meet in ExecuteCommand, which
 * asks the active view, its document, the child, the main frame and the application in turn, first
 * whether the command is enabled and then to carry it out. The same route, used as a query, greys
 * and checks the menu items and buttons. Which child is active is kept in the main frame, beside
 * the area's own notion of it, and decides the menu bar, the title and the first stop of the
 * route. A child marked as being destroyed counts as gone from then on, though its object lives
 * until the event loop deletes it.
 */
#include "frames.h"

#include "accelerators.h"
#include "doc_template.h"
#include "document.h"
#include "edit_view.h"
#include "standard_ids.h"
#include "win_app.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <algorithm>

namespace fw::platform {
namespace {

// An action without data, such as a separator or the entry of a pop-up menu, gives 0, the id that
// stands for no command.
int CommandOf(const QAction* action)
{
    return action->data().toInt();
}

// The status text and the tooltip of a prompt "status\ntooltip".
std::pair<QString, QString> SplitPrompt(const QString& prompt)
{
    // "Opens a file\nOpen" gives "Opens a file" and "Open"; a prompt without a line feed is all
    // status text, and its tooltip is empty.
    const qsizetype nl = prompt.indexOf(QLatin1Char('\n'));
    if (nl < 0)
        return {prompt, QString()};
    return {prompt.left(nl), prompt.mid(nl + 1)};
}

// Whether a keyboard lock is on, from the LEDs the kernel shows for it.
bool LockLedOn(const char* suffix)
{
    // Each keyboard has its own entry, such as "input3::capslock", so names are matched by their
    // end and one lit LED is enough. Where the folder or the LED does not exist the lock reads as
    // off.
    const QDir leds(QStringLiteral("/sys/class/leds"));
    for (const QString& name : leds.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        if (!name.endsWith(QLatin1String(suffix)))
            continue;
        QFile brightness(leds.filePath(name) + QStringLiteral("/brightness"));
        if (brightness.open(QIODevice::ReadOnly) && brightness.readAll().trimmed().toInt() > 0)
            return true;
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// ChildFrame

ChildFrame::ChildFrame()
{
    // A close that closeEvent accepts deletes the frame, so nothing may hold a plain pointer to it
    // past that; the main frame keeps QPointers.
    setAttribute(Qt::WA_DeleteOnClose);
    // The frame's own menu closes it with Ctrl+W as well as Ctrl+F4; Ctrl+W is the table's.
    if (QMenu* menu = systemMenu())
        for (QAction* action : menu->actions())
            LeaveAcceleratorKeysToTheTable(*action);
}

// A frame deleted without being closed still has to take its view off the document; after
// DestroyNow that is already done.
ChildFrame::~ChildFrame()
{
    if (!m_destroying)
        DestroyNow();
}

// setWidget makes the frame the view's parent, so the view belongs to the frame from here on.
void ChildFrame::SetView(EditView* view)
{
    m_view = view;
    setWidget(view);
}

// Null for a frame without a view, which includes one that DestroyNow has begun to take down.
Document* ChildFrame::GetDocument() const
{
    return m_view != nullptr ? m_view->GetDocument() : nullptr;
}

void ChildFrame::SetTitle(const QString& title)
{
    setWindowTitle(title);
}

void ChildFrame::ActivateFrame()
{
    show();
    if (WinApp::Current() != nullptr && WinApp::Current()->MainFrame() != nullptr)
        WinApp::Current()->MainFrame()->ActivateChild(this);
}

// The view gets its first update before the frame is shown and activated, so it is not activated
// while still unfilled.
void ChildFrame::InitialUpdateFrame(bool makeVisible)
{
    if (m_view != nullptr)
        m_view->OnInitialUpdate();
    if (makeVisible)
        ActivateFrame();
}

// Takes the frame down in a fixed order: mark, hide, unhook the view from its document, leave the
// area, delete later. Further calls return at once.
void ChildFrame::DestroyNow()
{
    if (m_destroying)
        return;
    // Set before anything else, because the steps below can activate another child or refresh the
    // main frame, and ActiveChild and Children must already pass over this one.
    m_destroying = true;
    hide();
    if (m_view != nullptr) {
        // The member is cleared first, so whatever OnDestroy sets off finds no view in this frame;
        // the document is then asked of the view itself, as GetDocument would now give null.
        EditView* view = m_view;
        m_view = nullptr;
        view->OnDestroy();
        if (Document* document = view->GetDocument())
            document->RemoveView(view);
    }
    if (WinApp::Current() != nullptr && WinApp::Current()->MainFrame() != nullptr) {
        MdiFrame* main = WinApp::Current()->MainFrame();
        if (main->MdiArea() != nullptr)
            main->MdiArea()->removeSubWindow(this);
        main->UpdateFrameTitle();
    }
    // Not deleted directly: closeEvent calls this method, and the frame must outlive its own event
    // handler.
    deleteLater();
}

// Maximising or restoring a child changes the form of the main title, with or without brackets, so
// the title is written anew.
void ChildFrame::changeEvent(QEvent* event)
{
    QMdiSubWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && !m_destroying && WinApp::Current() != nullptr &&
        WinApp::Current()->MainFrame() != nullptr)
        WinApp::Current()->MainFrame()->UpdateFrameTitle();
}

// Closing one of several windows on a document only destroys that window; closing the last one
// closes the document. CanCloseFrame is asked first and can keep the window open.
void ChildFrame::closeEvent(QCloseEvent* event)
{
    // The document has been dealt with by now, so it is not asked a second time.
    if (m_destroying) {
        event->accept();
        return;
    }
    Document* document = GetDocument();
    if (document != nullptr) {
        if (!document->CanCloseFrame(this)) {
            event->ignore();
            return;
        }
        // Stays true when no view of the document sits in another frame. With two windows on one
        // document, the first close finds the other's view and goes on to DestroyNow; the second
        // close finds none and ends in OnCloseDocument.
        bool last = true;
        for (EditView* v : document->Views())
            last = last && v->Frame() == this;
        if (last) {
            document->OnCloseDocument(); // destroys this frame too
            event->accept();
            return;
        }
    }
    // Reached by a frame without a document, or by one whose document is still shown elsewhere.
    DestroyNow();
    event->accept();
}

// ---------------------------------------------------------------------------------------------
// MdiFrame

MdiFrame::MdiFrame()
{
    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // When the active song window goes, the one that was active before it takes its place.
    m_mdiArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    setCentralWidget(m_mdiArea);
    setAcceptDrops(true);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        // The area reports no window while the main frame itself is inactive (a tool window has
        // the focus); the child that was active stays the active one.
        if (window == nullptr && !m_mdiArea->subWindowList().isEmpty())
            return;
        // A window that is no ChildFrame comes out as null here, and OnChildActivated then falls
        // back on a remaining child.
        OnChildActivated(dynamic_cast<ChildFrame*>(window));
    });
}

MdiFrame::~MdiFrame()
{
    // The timer is a child object of the frame and is deleted only after this body, so it is
    // stopped here to make no more calls to UpdateIndicators.
    if (m_indicatorTimer)
        m_indicatorTimer->stop();
}

// One id names the frame's title, icon, menu and accelerator table. False when the resources have
// a menu source but no menu of that id, or when OnCreate refuses.
bool MdiFrame::LoadFrame(const FrameResources& resources, int id)
{
    // Kept for the frame's life: menus, toolbar, prompts and images are looked up in it later, on
    // demand.
    m_resources = resources;
    m_frameMenu = id;
    if (m_resources.string)
        m_title = m_resources.string(id);
    if (m_resources.icon)
        setWindowIcon(m_resources.icon(id));
    if (m_resources.menu && m_resources.menu(id) == nullptr)
        return false;

    // The keys are also gathered for SetAcceleratorKeys, so that other parts can leave them to
    // this table, as the ChildFrame constructor does with the system menu.
    std::vector<QKeySequence> keys;
    if (m_resources.accelerators) {
        for (const AcceleratorTemplate& a : m_resources.accelerators(id)) {
            auto* shortcut = new QShortcut(a.key, this);
            // The key works wherever the focus is within the main window, so also inside a child's
            // view.
            shortcut->setContext(Qt::WindowShortcut);
            const int command = a.id;
            connect(shortcut, &QShortcut::activated, this, [this, command] { ExecuteCommand(command); });
            keys.push_back(a.key);
        }
    }
    SetAcceleratorKeys(std::move(keys));

    OnCommand(ID_VIEW_TOOLBAR, [this] {
        if (m_toolBar)
            m_toolBar->setVisible(!m_toolBar->isVisible());
    });
    OnUpdateCommand(ID_VIEW_TOOLBAR, [this](CmdUI& ui) {
        ui.Enable(m_toolBar != nullptr);
        // isVisibleTo tells whether the bar would show with the frame, so the check mark is right
        // even before the frame itself is on screen, when isVisible would be false.
        ui.SetCheck(m_toolBar != nullptr && m_toolBar->isVisibleTo(this));
    });
    OnCommand(ID_VIEW_STATUS_BAR, [this] {
        if (m_statusBar)
            m_statusBar->setVisible(!m_statusBar->isVisible());
    });
    OnUpdateCommand(ID_VIEW_STATUS_BAR, [this](CmdUI& ui) {
        ui.Enable(m_statusBar != nullptr);
        ui.SetCheck(m_statusBar != nullptr && m_statusBar->isVisibleTo(this));
    });
    // Opens a further frame on the same document, through the template that made it.
    OnCommand(ID_WINDOW_NEW, [this] {
        if (Document* d = ActiveDocument())
            if (d->Template())
                d->Template()->CreateNewFrame(d);
    });
    OnUpdateCommand(ID_WINDOW_NEW, [this](CmdUI& ui) { ui.Enable(ActiveDocument() != nullptr); });
    OnCommand(ID_WINDOW_CASCADE, [this] { m_mdiArea->cascadeSubWindows(); });
    OnCommand(ID_WINDOW_TILE_HORZ, [this] { m_mdiArea->tileSubWindows(); });
    OnCommand(ID_WINDOW_ARRANGE, [this] { ArrangeIcons(); });

    if (!OnCreate())
        return false;
    // Comes after OnCreate, so the refresh at the end of ShowMenu also covers the actions that
    // OnCreate made.
    ShowMenu(m_frameMenu);
    UpdateFrameTitle();
    return true;
}

// With no child active the id is only remembered; OnChildActivated shows that menu once a child
// becomes active.
void MdiFrame::SetDocumentMenu(int menuId)
{
    m_documentMenu = menuId;
    if (ActiveChild() != nullptr)
        ShowMenu(menuId);
}

// Makes the action of one menu item or toolbar button and enters it under its command id. Several
// actions may share an id, and UpdateCommandUI then gives them the same state.
QAction* MdiFrame::MakeAction(const QString& text, int id, QObject* parent)
{
    // A shortcut written after a backspace is right-aligned like one after a tab.
    QString shown = text;
    shown.replace(QLatin1Char('\b'), QLatin1Char('\t'));
    auto* action = new QAction(shown, parent);
    action->setData(id);
    if (m_resources.string) {
        const auto [status, tip] = SplitPrompt(m_resources.string(id));
        action->setStatusTip(status);
        // Without a tooltip in the prompt the item's own text serves: "&Open...\tCtrl+O" loses its
        // "&" and all from the tab on, which leaves "Open...".
        action->setToolTip(
            tip.isEmpty() ? QString(shown).remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0) : tip);
    }
    connect(action, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
    m_actions[id].push_back(action);
    return action;
}

// Calls itself for nested pop-ups, so a submenu gets its own refresh on opening.
QMenu* MdiFrame::BuildPopup(const MenuItemTemplate& popup)
{
    auto* menu = new QMenu(popup.text, this);
    for (const MenuItemTemplate& item : popup.popup) {
        if (item.IsSeparator()) {
            menu->addSeparator();
        } else if (!item.popup.empty()) {
            menu->addMenu(BuildPopup(item));
        } else {
            menu->addAction(MakeAction(item.text, item.id, menu));
        }
    }
    // Runs each time the menu is about to open. The two lists are rebuilt first, then the command
    // states are asked, so what the user sees is current.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        RefreshRecentFiles(menu);
        RefreshWindowList(menu);
        UpdateCommandUI();
    });
    return menu;
}

// Puts a menu in the menu bar. Its pop-ups are built on first use and kept by id, so switching
// between the frame's and the documents' menu reuses them. An unknown id leaves the present menu
// standing.
void MdiFrame::ShowMenu(int menuId)
{
    if (m_shownMenu == menuId || !m_resources.menu)
        return;
    const MenuTemplate* menu = m_resources.menu(menuId);
    if (menu == nullptr)
        return;
    auto& popups = m_menus[menuId];
    if (popups.empty())
        for (const MenuItemTemplate& popup : menu->popups)
            popups.push_back(BuildPopup(popup));
    // This only takes the pop-ups out of the bar; they are owned by the frame and stay in m_menus.
    menuBar()->clear();
    for (QMenu* popup : popups)
        menuBar()->addMenu(popup);
    // Set before the refresh, which can come back here through OnChildActivated when the active
    // child is being destroyed.
    m_shownMenu = menuId;
    UpdateCommandUI();
}

// Lists the recent files in front of the menu's placeholder item; a menu without one is left
// alone.
void MdiFrame::RefreshRecentFiles(QMenu* menu)
{
    QAction* placeholder = nullptr;
    // The first recent file has the same id as the placeholder, so the id alone cannot tell them
    // apart after the first refresh. The property marks the placeholder, set below when it is
    // still the only item with that id.
    for (QAction* a : menu->actions())
        if (CommandOf(a) == ID_FILE_MRU_FILE1 && a->property("placeholder").toBool())
            placeholder = a;
    if (placeholder == nullptr) {
        for (QAction* a : menu->actions()) {
            if (CommandOf(a) == ID_FILE_MRU_FILE1) {
                a->setProperty("placeholder", true);
                placeholder = a;
            }
        }
    }
    if (placeholder == nullptr || WinApp::Current() == nullptr)
        return;
    // Only this menu's entries go, since the list holds those of other menus too, and each menu is
    // refreshed when it opens.
    for (const QPointer<QAction>& a : m_recentActions)
        if (a && a->parent() == menu)
            delete a.data();
    const QStringList& files = WinApp::Current()->RecentFiles();
    // The placeholder shows only while there are no recent files, greyed as it stands for none.
    placeholder->setVisible(files.isEmpty());
    placeholder->setEnabled(false);
    for (int i = 0; i < files.size(); ++i) {
        QString path = QDir::toNativeSeparators(files[i]);
        const QString home = QDir::homePath();
        // With the home folder /home/me, "/home/me/songs/a.txt" is shown as "~/songs/a.txt". The
        // slash in the test keeps "/home/meadow/a.txt" from being shortened.
        if (path.startsWith(home + QLatin1Char('/')))
            path = QStringLiteral("~") + path.mid(home.size());
        auto* action = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(path), menu);
        action->setData(ID_FILE_MRU_FILE1 + i);
        action->setStatusTip(QStringLiteral("Open this document"));
        const int id = ID_FILE_MRU_FILE1 + i;
        connect(action, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
        // Each entry goes directly before the placeholder, hence after the one inserted before it,
        // which keeps the order of the list.
        menu->insertAction(placeholder, action);
        m_recentActions.push_back(action);
    }
}

// The menu that holds the New Window command is taken as the window menu; others are left as they
// are.
void MdiFrame::RefreshWindowList(QMenu* menu)
{
    bool windowMenu = false;
    for (QAction* a : menu->actions())
        windowMenu = windowMenu || CommandOf(a) == ID_WINDOW_NEW;
    if (!windowMenu)
        return;
    // The old separator and entries are deleted whichever menu they are in, as there is one list
    // for all menus. QPointers are null for those already deleted with their menu.
    for (const QPointer<QAction>& a : m_windowActions)
        if (a)
            delete a.data();
    m_windowActions.clear();
    const std::vector<ChildFrame*> children = Children();
    if (children.empty())
        return;
    m_windowActions.push_back(menu->addSeparator());
    int n = 1;
    for (ChildFrame* child : children) {
        auto* action = menu->addAction(QStringLiteral("&%1 %2").arg(n++).arg(child->windowTitle()));
        action->setCheckable(true);
        action->setChecked(child == ActiveChild());
        action->setStatusTip(QStringLiteral("Activate this window"));
        // The child may be closed before the entry is chosen; the pointer is then null and nothing
        // happens.
        QPointer<ChildFrame> target(child);
        connect(action, &QAction::triggered, this, [this, target] {
            if (target)
                ActivateChild(target);
        });
        m_windowActions.push_back(action);
    }
}

// Lines up the minimised children along the bottom edge from the left. Three icons 160 wide land
// at x = 0, 160 and 320.
void MdiFrame::ArrangeIcons()
{
    int x = 0;
    for (QMdiSubWindow* w : m_mdiArea->subWindowList()) {
        if (!w->isMinimized())
            continue;
        w->move(x, m_mdiArea->viewport()->height() - w->height());
        x += w->width();
    }
}

// False when the resources have no such toolbar. Its buttons come from MakeAction like menu items,
// so they run and refresh through the same command route.
bool MdiFrame::CreateToolBar(int toolbarId, int windowId)
{
    const ToolbarTemplate* toolbar = m_resources.toolbar ? m_resources.toolbar(toolbarId) : nullptr;
    if (toolbar == nullptr)
        return false;
    m_toolBar = new QToolBar(QStringLiteral("Standard"), this);
    // QMainWindow tells toolbars apart by object name when it saves and restores their places, so
    // the name must be unique and stay the same.
    m_toolBar->setObjectName(QStringLiteral("toolbar%1").arg(windowId));
    m_toolBar->setProperty("windowId", windowId);
    m_toolBar->setMovable(true);
    m_toolBar->setFloatable(true);
    m_toolBar->setAllowedAreas(Qt::AllToolBarAreas);
    m_toolBar->setIconSize(QSize(16, 16));
    for (int id : toolbar->buttons) {
        if (id == 0) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction* action = MakeAction(QString(), id, m_toolBar);
        if (m_resources.buttonImage)
            action->setIcon(m_resources.buttonImage(id));
        // The action has no text for MakeAction to fall back on, so a prompt without a tooltip
        // part would leave the button without one; the status text takes its place.
        if (action->toolTip().isEmpty())
            action->setToolTip(action->statusTip());
        m_toolBar->addAction(action);
    }
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    return true;
}

bool MdiFrame::CreateStatusBar(int windowId, const QString& idleText, const std::vector<int>& indicators)
{
    m_statusBar = new QStatusBar(this);
    m_statusBar->setProperty("windowId", windowId);
    // An ordinary status bar widget, which Qt hides while a temporary message shows; the
    // indicators are permanent widgets and stay visible. StatusText finds this label by its object
    // name.
    auto* message = new QLabel(idleText, m_statusBar);
    message->setObjectName(QStringLiteral("idleMessage"));
    m_statusBar->addWidget(message, 1);
    for (int id : indicators) {
        QString text = m_resources.string ? m_resources.string(id) : QString();
        auto* label = new QLabel(text, m_statusBar);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setAlignment(Qt::AlignCenter);
        // Room for the text "SCRL" and 8 pixels more, so shorter indicators do not get narrower
        // panes.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 8);
        m_statusBar->addPermanentWidget(label);
        m_indicators.emplace_back(id, label);
    }
    setStatusBar(m_statusBar);
    // The lock state is polled, so a change shows within about half a second; the direct call
    // below sets the panes right from the start.
    m_indicatorTimer = new QTimer(this);
    m_indicatorTimer->setInterval(500);
    connect(m_indicatorTimer, &QTimer::timeout, this, [this] { UpdateIndicators(); });
    m_indicatorTimer->start();
    UpdateIndicators();
    return true;
}

void MdiFrame::UpdateIndicators()
{
    for (auto& [id, label] : m_indicators) {
        // An indicator that is neither CAPS nor NUM follows scroll lock, so a pane of another kind
        // needs its own case here.
        const char* led = id == ID_INDICATOR_CAPS  ? "::capslock"
                          : id == ID_INDICATOR_NUM ? "::numlock"
                                                   : "::scrolllock";
        // An indicator whose lock is off shows its text greyed, as a disabled pane.
        label->setEnabled(LockLedOn(led));
    }
}

// The text the user sees in the bar: a temporary message if there is one, otherwise the idle text;
// empty without a status bar.
QString MdiFrame::StatusText() const
{
    if (m_statusBar == nullptr)
        return QString();
    if (!m_statusBar->currentMessage().isEmpty())
        return m_statusBar->currentMessage();
    auto* idle = m_statusBar->findChild<QLabel*>(QStringLiteral("idleMessage"));
    return idle ? idle->text() : QString();
}

void MdiFrame::SetTitle(const QString& title)
{
    m_title = title;
    UpdateFrameTitle();
}

// With the title "App" and a child "Song", gives "App - Song", or "App - [Song]" when the child is
// maximised with its buttons in the menu bar. Without a usable child it is "App" alone.
void MdiFrame::UpdateFrameTitle()
{
    ChildFrame* child = ActiveChild();
    if (child == nullptr || child->IsDestroying() || child->windowTitle().isEmpty()) {
        setWindowTitle(m_title);
        return;
    }
    // A maximised child whose buttons stand in the menu bar puts " - [its title]" after this
    // title whenever either changes, unless the title holds that already. Written here in full,
    // the song's name shows once, whichever child's buttons moved last.
    if (child->isMaximized() && child->maximizedButtonsWidget() != nullptr)
        setWindowTitle(QStringLiteral("%1 - [%2]").arg(m_title, child->windowTitle()));
    else
        setWindowTitle(m_title + QStringLiteral(" - ") + child->windowTitle());
}

void MdiFrame::AddChild(ChildFrame* child)
{
    m_mdiArea->addSubWindow(child);
}

void MdiFrame::ActivateChild(ChildFrame* child)
{
    if (child == nullptr)
        return;
    m_mdiArea->setActiveSubWindow(child);
    // Offscreen or before the main frame is shown the area may not report the change.
    if (m_activeChild != child)
        OnChildActivated(child);
}

// Null while the active child is being destroyed, so commands and the title do not reach a frame
// that is half gone.
ChildFrame* MdiFrame::ActiveChild() const
{
    if (m_activeChild && !m_activeChild->IsDestroying())
        return m_activeChild;
    return nullptr;
}

EditView* MdiFrame::ActiveView() const
{
    ChildFrame* child = ActiveChild();
    return child != nullptr ? child->View() : nullptr;
}

Document* MdiFrame::ActiveDocument() const
{
    EditView* view = ActiveView();
    return view != nullptr ? view->GetDocument() : nullptr;
}

// In the area's default order, that of creation, without the children being destroyed; this is the
// numbering of the window list.
std::vector<ChildFrame*> MdiFrame::Children() const
{
    std::vector<ChildFrame*> out;
    for (QMdiSubWindow* w : m_mdiArea->subWindowList())
        if (auto* child = dynamic_cast<ChildFrame*>(w); child != nullptr && !child->IsDestroying())
            out.push_back(child);
    return out;
}

// Makes `child` the active one: tells the old view and the new, then brings area, menu and title
// in line. Null, or a child being destroyed, means that the active one went and a successor is
// sought.
void MdiFrame::OnChildActivated(ChildFrame* child)
{
    if (child != nullptr && child->IsDestroying())
        child = nullptr;
    if (child == nullptr) {
        // The active child went: the one active before it takes its place.
        const std::vector<ChildFrame*> children = Children();
        // The history has the latest child at its end, so it is read backwards. After A, B, C were
        // activated and C goes, B is found first; without a match the first remaining child is
        // taken.
        for (auto it = m_activationHistory.rbegin(); it != m_activationHistory.rend() && child == nullptr;
             ++it)
            if (*it && std::find(children.begin(), children.end(), it->data()) != children.end())
                child = *it;
        if (child == nullptr && !children.empty())
            child = children.front();
    }
    if (child != nullptr) {
        // A child stands in the history once, at its latest place: with A, B, C, activating A
        // gives B, C, A. Entries of deleted children go at the same time.
        std::erase_if(m_activationHistory,
                      [child](const QPointer<ChildFrame>& c) { return c.isNull() || c == child; });
        m_activationHistory.push_back(child);
    }
    ChildFrame* old = m_activeChild;
    // The same child again needs nothing. Null goes on even if there was no active child, so that
    // the frame's own menu and title are put back.
    if (old == child && child != nullptr)
        return;
    EditView* oldView = old != nullptr && !old->IsDestroying() ? old->View() : nullptr;
    // Set before the calls below, since setActiveSubWindow can signal back into this method; the
    // repeated call then finds the same child and returns.
    m_activeChild = child;
    if (oldView != nullptr)
        oldView->OnActivateView(false);
    if (child != nullptr) {
        if (m_mdiArea->activeSubWindow() != child)
            m_mdiArea->setActiveSubWindow(child);
        if (EditView* view = child->View()) {
            view->setFocus();
            view->OnActivateView(true);
        }
    }
    ShowMenu(child != nullptr && m_documentMenu != 0 ? m_documentMenu : m_frameMenu);
    UpdateFrameTitle();
    if (WinApp::Current() != nullptr)
        WinApp::Current()->ScheduleIdle();
}

// With a `ui` the handlers are asked for the command's state, without one they carry it out. The
// first that takes the id ends the search, so a view can handle a command ahead of its document,
// the frames or the application.
bool MdiFrame::RouteCommand(int id, CmdUI* ui)
{
    if (EditView* view = ActiveView()) {
        if (view->OnCmdMsg(id, ui))
            return true;
        if (Document* document = view->GetDocument(); document != nullptr && document->OnCmdMsg(id, ui))
            return true;
    }
    if (ChildFrame* child = ActiveChild(); child != nullptr && child->OnCmdMsg(id, ui))
        return true;
    if (OnCmdMsg(id, ui))
        return true;
    WinApp* app = WinApp::Current();
    return app != nullptr && app->OnCmdMsg(id, ui);
}

// The state is asked first because a shortcut fires even if the command's menu items are greyed.
// False when nobody handles the command or it is disabled.
bool MdiFrame::ExecuteCommand(int id)
{
    CmdUI ui(id);
    if (!RouteCommand(id, &ui) || !ui.Enabled())
        return false;
    const bool handled = RouteCommand(id, nullptr);
    if (WinApp::Current() != nullptr)
        WinApp::Current()->ScheduleIdle();
    return handled;
}

CmdUI MdiFrame::QueryCommand(int id)
{
    CmdUI ui(id);
    if (!RouteCommand(id, &ui))
        ui.Enable(false); // nobody handles it: disabled
    return ui;
}

// Asks the state once per command id and gives it to all live actions of that id, in menus and
// toolbar alike.
void MdiFrame::UpdateCommandUI()
{
    // Another child may have been activated or closed since the last refresh.
    if (m_activeChild && m_activeChild->IsDestroying())
        OnChildActivated(nullptr);
    for (auto& [id, actions] : m_actions) {
        const CmdUI ui = QueryCommand(id);
        for (const QPointer<QAction>& action : actions) {
            if (!action)
                continue;
            action->setEnabled(ui.Enabled());
            // An action becomes checkable when its command first reports a check and stays so. A
            // plain command is skipped here, while one that was checked before is still reset when
            // its check goes.
            if (ui.Checked() != action->isChecked() || action->isCheckable()) {
                action->setCheckable(ui.Checked() || action->isCheckable());
                action->setChecked(ui.Checked());
            }
        }
    }
}

std::vector<QAction*> MdiFrame::Actions(int id) const
{
    std::vector<QAction*> out;
    if (auto it = m_actions.find(id); it != m_actions.end())
        for (const QPointer<QAction>& a : it->second)
            if (a)
                out.push_back(a);
    return out;
}

// A drag without files is not accepted, so Qt offers no drop for it.
void MdiFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MdiFrame::dropEvent(QDropEvent* event)
{
    const QStringList files = DroppedFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    if (WinApp* app = WinApp::Current())
        app->OnDropFiles(files);
}

// The program ends only if SaveAllModified agrees; otherwise the window stays open. EndProgram
// comes last, after the close is accepted.
void MdiFrame::closeEvent(QCloseEvent* event)
{
    WinApp* app = WinApp::Current();
    if (app != nullptr && !app->SaveAllModified()) {
        event->ignore();
        return;
    }
    event->accept();
    if (app != nullptr)
        app->EndProgram();
}

} // namespace fw::platform
