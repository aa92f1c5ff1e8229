#pragma once

#include "command_target.h"
#include "frame_templates.h"

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <map>
#include <vector>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QStatusBar;
class QTimer;
class QToolBar;

namespace fw::platform {

class Document;
class EditView;

// A song window's frame: a child of the main frame's MDI area holding one view.
class ChildFrame : public QMdiSubWindow, public CommandTarget
{
public:
    ChildFrame();
    ~ChildFrame() override;

    void SetView(EditView* view);
    EditView* View() const { return m_view; }
    Document* GetDocument() const;
    void SetTitle(const QString& title);

    // Shows and activates the frame; frames that want a particular show state override it.
    virtual void ActivateFrame();
    // After the document was loaded or created: the view's initial update, then activation.
    void InitialUpdateFrame(bool makeVisible);
    // Takes the frame away at once: the view leaves its document (which may go with it); the
    // widget itself is deleted when control returns to the event loop.
    void DestroyNow();
    bool IsDestroying() const { return m_destroying; }

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    EditView* m_view = nullptr;
    bool m_destroying = false;
};

// The main frame: menu bar, toolbar, status bar and the MDI area with the child frames. It owns
// the command actions, routes commands (active view, its document, its child frame, the main
// frame, the application) and refreshes their enabled and checked state when idle.
class MdiFrame : public QMainWindow, public CommandTarget
{
public:
    MdiFrame();
    ~MdiFrame() override;

    // Builds the frame from resource `id` (menu, accelerators, icon, title string), then calls
    // OnCreate. False when any step fails.
    bool LoadFrame(const FrameResources& resources, int id);
    // The menu shown while a child frame is open.
    void SetDocumentMenu(int menuId);

    // The frame's base title; with an active document its title follows.
    void SetTitle(const QString& title);
    const QString& Title() const { return m_title; }
    void UpdateFrameTitle();

    QMdiArea* MdiArea() const { return m_mdiArea; }
    void AddChild(ChildFrame* child);
    void ActivateChild(ChildFrame* child);
    ChildFrame* ActiveChild() const;
    EditView* ActiveView() const;
    Document* ActiveDocument() const;
    std::vector<ChildFrame*> Children() const;

    // Runs a command as if chosen from the menu; false when nobody handles it (it is disabled).
    bool ExecuteCommand(int id);
    // The state a command shows now, through the same routing.
    CmdUI QueryCommand(int id);
    // Refreshes every command's enabled and checked state.
    void UpdateCommandUI();
    // Every action of a command id (menu items and toolbar buttons).
    std::vector<QAction*> Actions(int id) const;
    QToolBar* ToolBar() const { return m_toolBar; }
    QStatusBar* StatusBarWidget() const { return m_statusBar; }
    // The status bar's message pane: the idle text unless a prompt is shown.
    QString StatusText() const;

protected:
    // Creates the bars; false makes LoadFrame fail.
    virtual bool OnCreate() { return true; }
    bool CreateToolBar(int toolbarId, int windowId);
    bool CreateStatusBar(int windowId, const QString& idleText, const std::vector<int>& indicators);
    const FrameResources& Resources() const { return m_resources; }
    void closeEvent(QCloseEvent* event) override;
    // Files dropped from a file manager open as documents (WinApp::OnDropFiles).
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QAction* MakeAction(const QString& text, int id, QObject* parent);
    QMenu* BuildPopup(const MenuItemTemplate& popup);
    void ShowMenu(int menuId);
    void OnChildActivated(ChildFrame* child);
    void RefreshRecentFiles(QMenu* menu);
    void RefreshWindowList(QMenu* menu);
    void ArrangeIcons();
    void UpdateIndicators();
    bool RouteCommand(int id, CmdUI* ui);

    FrameResources m_resources;
    QString m_title;
    QMdiArea* m_mdiArea = nullptr;
    QToolBar* m_toolBar = nullptr;
    QStatusBar* m_statusBar = nullptr;
    std::vector<std::pair<int, QLabel*>> m_indicators;
    int m_frameMenu = 0;
    int m_documentMenu = 0;
    int m_shownMenu = -1;
    std::map<int, std::vector<QMenu*>> m_menus; // pop-ups of each menu resource
    std::map<int, std::vector<QPointer<QAction>>> m_actions;
    std::vector<QPointer<QAction>> m_recentActions;
    std::vector<QPointer<QAction>> m_windowActions;
    QPointer<ChildFrame> m_activeChild;
    std::vector<QPointer<ChildFrame>> m_activationHistory; // the active child last
    QTimer* m_indicatorTimer = nullptr;
};

} // namespace fw::platform
