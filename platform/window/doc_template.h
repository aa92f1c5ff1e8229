#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace fw::platform {

class ChildFrame;
class Document;
class EditView;

// A multiple-document template: makes a document with its child frame and view, keeps every open
// document of its type, and names new ones from its document string (FRW1, FRW2, ...).
class DocTemplate
{
public:
    using DocumentFactory = std::function<std::unique_ptr<Document>()>;
    using FrameFactory = std::function<ChildFrame*()>;
    using ViewFactory = std::function<EditView*()>;

    // The document string holds seven fields separated by '\n': window title, document name,
    // new-file name, filter name, filter extension, file type id and file type name.
    DocTemplate(int resourceId, const QString& docString, DocumentFactory document, FrameFactory frame,
                ViewFactory view);
    ~DocTemplate();

    int ResourceId() const { return m_resourceId; }
    // A field of the document string, or empty.
    QString DocString(int index) const;

    // Opens a file in a new document (activating the document that already has it), or with an
    // empty path makes a new untitled document. Null when that fails (the failure was reported).
    Document* OpenDocumentFile(const QString& path, bool makeVisible = true);
    // A further frame and view for a document (New Window).
    ChildFrame* CreateNewFrame(Document* document);
    // The document that has `path` open, or null.
    Document* FindDocument(const QString& path) const;

    std::vector<Document*> Documents() const;
    // Called when a document goes; destroys it.
    void RemoveDocument(Document* document);
    bool SaveAllModified();
    void CloseAllDocuments();

private:
    ChildFrame* MakeFrame(Document* document);

    int m_resourceId;
    QStringList m_fields;
    DocumentFactory m_documentFactory;
    FrameFactory m_frameFactory;
    ViewFactory m_viewFactory;
    std::vector<std::unique_ptr<Document>> m_documents;
    int m_untitledCount = 0;
};

} // namespace fw::platform
