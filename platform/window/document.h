#pragma once

#include "command_target.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace fw::platform {

class ChildFrame;
class DocTemplate;
class EditView;

// A document of the document/view framework: its title, path name and modified flag, its views,
// and the file commands Save, Save As and Close with the platform's save prompt and messages.
class Document : public CommandTarget
{
public:
    Document();
    ~Document() override;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    const QString& Title() const { return m_title; }
    void SetTitle(const QString& title);
    // The full path of the file; empty for a document never saved.
    const QString& PathName() const { return m_pathName; }
    // Sets the path, the title (the file's name) and, when addToRecent, the recent-file list.
    void SetPathName(const QString& path, bool addToRecent = true);

    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true);

    DocTemplate* Template() const { return m_template; }
    const std::vector<EditView*>& Views() const { return m_views; }
    EditView* FirstView() const { return m_views.empty() ? nullptr : m_views.front(); }
    void AddView(EditView* view);
    void RemoveView(EditView* view);
    // Sets each child frame's title: the document's title, with ":n" when it has several and a
    // "*" before it while the document has unsaved changes.
    void UpdateFrameTitles();

    // The framework's steps; overridable.
    virtual bool OnNewDocument();
    virtual bool OnOpenDocument(const QString& path);
    virtual bool OnSaveDocument(const QString& path);
    // Closes every frame of the document; the document is destroyed afterwards.
    virtual void OnCloseDocument();
    virtual void DeleteContents() {}

    // Loading and storing the contents.
    virtual bool LoadContents(const QByteArray& bytes) = 0;
    virtual QByteArray StoreContents() const = 0;

    // Asks "Save changes to %1?" for a modified document; false when the user cancelled or the
    // save failed.
    virtual bool SaveModified();
    // Saves under `path`, or asks for a name when it is empty (Save As).
    bool DoSave(const QString& path, bool replace = true);
    bool DoFileSave();
    // Whether the frame may close: the document's last frame asks SaveModified.
    bool CanCloseFrame(ChildFrame* frame);

    static constexpr const char* kFailedToOpen = "Failed to open document.";
    static constexpr const char* kFailedToSave = "Failed to save document.";
    static constexpr const char* kAskToSave = "Save changes to %1?";

private:
    friend class DocTemplate;

    DocTemplate* m_template = nullptr;
    QString m_title;
    QString m_pathName;
    bool m_modified = false;
    bool m_closing = false;
    std::vector<EditView*> m_views;
};

} // namespace fw::platform
