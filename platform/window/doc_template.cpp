/*
 * Keeps the open documents of one type and drives their life from opening to destruction. The
 * template owns each document, while frames and views are handled as raw pointers that it does not
 * delete itself. Opening registers the document, builds its window through MakeFrame and then
 * loads it, and a failed load takes the same window and document away again. Closing runs through
 * Document::OnCloseDocument, which calls back into RemoveDocument, so a Document pointer must not
 * be used after either call.
 */
#include "doc_template.h"

#include "document.h"
#include "edit_view.h"
#include "frames.h"
#include "win_app.h"

#include <QFileInfo>
#include <algorithm>
#include <new>

namespace fw::platform {

DocTemplate::DocTemplate(int resourceId, const QString& docString, DocumentFactory document,
                         FrameFactory frame, ViewFactory view)
    : m_resourceId(resourceId), m_fields(docString.split(QLatin1Char('\n'))),
      m_documentFactory(std::move(document)), m_frameFactory(std::move(frame)), m_viewFactory(std::move(view))
{}

DocTemplate::~DocTemplate()
{
    // Closing here, in the destructor's body, means m_documents and the other members still exist
    // when a document calls back into RemoveDocument.
    CloseAllDocuments();
}

QString DocTemplate::DocString(int index) const
{
    return index >= 0 && index < m_fields.size() ? m_fields[index] : QString();
}

std::vector<Document*> DocTemplate::Documents() const
{
    std::vector<Document*> out;
    for (const auto& d : m_documents)
        out.push_back(d.get());
    return out;
}

Document* DocTemplate::FindDocument(const QString& path) const
{
    const QString wanted = QFileInfo(path).absoluteFilePath();
    for (const auto& d : m_documents)
        if (!d->PathName().isEmpty() && QFileInfo(d->PathName()).absoluteFilePath() == wanted)
            return d.get();
    return nullptr;
}

ChildFrame* DocTemplate::MakeFrame(Document* document)
{
    MdiFrame* main = WinApp::Current() ? WinApp::Current()->MainFrame() : nullptr;
    ChildFrame* frame = m_frameFactory();
    EditView* view = m_viewFactory();
    frame->SetView(view);
    document->AddView(view);
    if (main != nullptr)
        main->AddChild(frame);
    return frame;
}

Document* DocTemplate::OpenDocumentFile(const QString& path, bool makeVisible)
{
    if (!path.isEmpty()) {
        if (Document* open = FindDocument(path)) {
            if (EditView* view = open->FirstView())
                if (ChildFrame* frame = view->Frame())
                    frame->ActivateFrame();
            return open;
        }
    }
    std::unique_ptr<Document> owned = m_documentFactory();
    Document* document = owned.get();
    document->m_template = this;
    m_documents.push_back(std::move(owned));
    ChildFrame* frame = MakeFrame(document);

    bool ok = false;
    bool outOfMemory = false;
    try {
        if (path.isEmpty()) {
            // With the counter at 0 and "FRW" as field 1 the title is FRW1. The counter moves only
            // on success, so a failed attempt does not use up a number.
            document->SetTitle(DocString(1) + QString::number(m_untitledCount + 1));
            ok = document->OnNewDocument();
            if (ok)
                ++m_untitledCount;
        } else {
            ok = document->OnOpenDocument(path);
            if (ok)
                document->SetPathName(path);
        }
        if (ok)
            frame->InitialUpdateFrame(makeVisible);
    } catch (const std::bad_alloc&) {
        // A song too large for the memory left: it goes, the songs already open stay.
        ok = false;
        outOfMemory = true;
    }
    if (!ok) {
        // Without this flag the last view leaving in DestroyNow would make RemoveView destroy the
        // document, and the pointer passed to RemoveDocument below would dangle.
        document->m_closing = true;
        frame->DestroyNow();
        RemoveDocument(document);
        if (outOfMemory)
            ReportOutOfMemory();
        return nullptr;
    }
    return document;
}

ChildFrame* DocTemplate::CreateNewFrame(Document* document)
{
    // Taken before MakeFrame adds the new view; afterwards FirstView of a document without views
    // would return the new view itself.
    EditView* existing = document->FirstView();
    ChildFrame* frame = MakeFrame(document);
    if (existing != nullptr && frame->View() != nullptr)
        frame->View()->ShareTextOf(*existing);
    frame->InitialUpdateFrame(true);
    return frame;
}

void DocTemplate::RemoveDocument(Document* document)
{
    auto it = std::find_if(m_documents.begin(), m_documents.end(),
                           [document](const auto& d) { return d.get() == document; });
    if (it == m_documents.end())
        return;
    std::unique_ptr<Document> gone = std::move(*it);
    m_documents.erase(it);
    gone.reset();
    if (WinApp::Current() != nullptr && WinApp::Current()->MainFrame() != nullptr)
        WinApp::Current()->MainFrame()->UpdateFrameTitle();
}

bool DocTemplate::SaveAllModified()
{
    for (Document* d : Documents())
        if (!d->SaveModified())
            return false;
    return true;
}

void DocTemplate::CloseAllDocuments()
{
    // The loop ends only because OnCloseDocument removes the document from the list; an override
    // that keeps it there would loop for ever.
    while (!m_documents.empty())
        m_documents.back()->OnCloseDocument();
}

} // namespace fw::platform
