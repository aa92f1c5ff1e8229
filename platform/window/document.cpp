/*
 * Runs an open document from new or load through save to close, and keeps track of the views that
 * show it. Setting the title, changing the modified flag and adding or removing a view refresh the
 * frame titles. Saving goes through DoFileSave, DoSave, OnSaveDocument and then SetPathName, and a
 * false on the way stops it. OnCloseDocument asks nothing, so a caller that wants the save prompt
 * calls SaveModified first. Its last step has the template destroy the document, so nothing may
 * use it afterwards.
 */
#include "document.h"

#include "doc_template.h"
#include "edit_view.h"
#include "file_io.h"
#include "frames.h"
#include "message_box.h"
#include "standard_ids.h"
#include "win_app.h"

#include <QFileDialog>
#include <QFileInfo>
#include <algorithm>

namespace fw::platform {

Document::Document()
{
    OnCommand(ID_FILE_CLOSE, [this] {
        if (SaveModified())
            OnCloseDocument();
    });
    OnCommand(ID_FILE_SAVE, [this] { DoFileSave(); });
    OnCommand(ID_FILE_SAVE_AS, [this] { DoSave(QString()); });
}

Document::~Document() = default;

void Document::SetTitle(const QString& title)
{
    m_title = title;
    UpdateFrameTitles();
}

void Document::SetPathName(const QString& path, bool addToRecent)
{
    const QFileInfo info(path);
    m_pathName = info.absoluteFilePath();
    SetTitle(info.fileName());
    if (addToRecent && WinApp::Current() != nullptr)
        WinApp::Current()->AddToRecentFileList(m_pathName);
}

void Document::SetModifiedFlag(bool modified)
{
    // Without a real change the frame titles need no refresh.
    if (m_modified == modified)
        return;
    m_modified = modified;
    UpdateFrameTitles();
}

void Document::AddView(EditView* view)
{
    m_views.push_back(view);
    view->SetDocument(this);
    UpdateFrameTitles();
}

void Document::RemoveView(EditView* view)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
    // A text shared by further windows stays with them.
    for (EditView* other : m_views) {
        // The text goes down with the editor that owns it, so a view that remains becomes its
        // owner first. The leaving view is already out of the list, so `other` is a different one.
        if (other->document() == view->document()) {
            view->document()->setParent(other);
            break;
        }
    }
    view->SetDocument(nullptr);
    UpdateFrameTitles();
    // OnCloseDocument sets m_closing to hold this back, since it still uses the document after its
    // views have gone.
    if (m_views.empty() && !m_closing && m_template != nullptr)
        m_template->RemoveDocument(this); // the last view went: so does the document
}

void Document::UpdateFrameTitles()
{
    const bool numbered = m_views.size() > 1;
    // An unsaved change shows as the desktop shows it, a "*" before the name.
    const QString title = m_modified ? QStringLiteral("*") + m_title : m_title;
    int n = 1;
    for (EditView* view : m_views) {
        // A modified "song" with two views gives "*song:1" and "*song:2"; a view without a frame
        // still uses up its number.
        if (ChildFrame* frame = view->Frame())
            frame->SetTitle(numbered ? QStringLiteral("%1:%2").arg(title).arg(n) : title);
        ++n;
    }
    if (WinApp::Current() != nullptr && WinApp::Current()->MainFrame() != nullptr)
        WinApp::Current()->MainFrame()->UpdateFrameTitle();
}

bool Document::OnNewDocument()
{
    DeleteContents();
    m_pathName.clear();
    SetModifiedFlag(false);
    return true;
}

bool Document::OnOpenDocument(const QString& path)
{
    QByteArray bytes;
    if (!ReadWholeFile(path, bytes)) {
        MessageBox(kFailedToOpen, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The old contents go only once the file has been read, so an unreadable file leaves them in
    // place.
    DeleteContents();
    if (!LoadContents(bytes)) {
        MessageBox(kFailedToOpen, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

bool Document::OnSaveDocument(const QString& path)
{
    if (!WriteFileAtomically(path, StoreContents())) {
        MessageBox(kFailedToSave, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

void Document::OnCloseDocument()
{
    m_closing = true;
    // Frames go first; the views they hold leave the document as they go.
    const std::vector<EditView*> views = m_views;
    for (EditView* view : views)
        if (ChildFrame* frame = view->Frame())
            frame->DestroyNow();
    m_views.clear();
    DeleteContents();
    if (m_template != nullptr)
        m_template->RemoveDocument(this); // destroys this document
}

bool Document::SaveModified()
{
    if (!IsModified())
        return true;
    const QString name = m_pathName.isEmpty() ? m_title : QFileInfo(m_pathName).fileName();
    const QString prompt = QString::fromUtf8(kAskToSave).arg(name);
    switch (MessageBox(prompt.toStdString(), MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL:
        return false;
    case IDYES:
        // A failed save or a cancelled Save As counts as a cancel, so the caller does not go on to
        // lose the changes.
        return DoFileSave();
    default:
        return true;
    }
}

bool Document::DoFileSave()
{
    // A document without a path, or whose file cannot be written, gets the Save As prompt instead.
    if (!m_pathName.isEmpty() && QFileInfo(m_pathName).isWritable())
        return DoSave(m_pathName);
    return DoSave(QString());
}

bool Document::DoSave(const QString& path, bool replace)
{
    QString name = path;
    if (name.isEmpty()) {
        QString suggestion = m_pathName.isEmpty() ? m_title : m_pathName;
        QWidget* parent = WinApp::Current() ? WinApp::Current()->MainFrame() : nullptr;
        name = WinApp::Current() ? WinApp::Current()->PromptForFileName(parent, "Save As", suggestion, true)
                                 : QString();
        if (name.isEmpty())
            return false;
    }
    if (!OnSaveDocument(name))
        return false;
    // The path changes only after the write succeeded; with replace false the document keeps its
    // old path and title.
    if (replace)
        SetPathName(name);
    return true;
}

bool Document::CanCloseFrame(ChildFrame* frame)
{
    for (EditView* view : m_views)
        if (view->Frame() != frame)
            return true; // another frame still shows the document
    return SaveModified();
}

} // namespace fw::platform
