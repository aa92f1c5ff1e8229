/*
 * Passes a song's bytes between the file and the editor view, as the document itself keeps no text
 * here, and stops the player ahead of each change of song.
 */
#include "vorlan_doc.h"

#include "platform/window/app_services.h"
#include "vorlan_view.h"

namespace fw {
namespace {

void PausePlayback()
{
    if (platform::IAppServices* services = platform::AppServices())
        services->PauseActiveSongPlayback();
}

} // namespace

CVorlanView* CVorlanDoc::View() const
{
    // Null without a view, or when the first view is of another class, so callers check it before
    // use.
    return dynamic_cast<CVorlanView*>(FirstView());
}

bool CVorlanDoc::OnNewDocument()
{
    PausePlayback();
    return platform::Document::OnNewDocument();
}

bool CVorlanDoc::OnOpenDocument(const QString& path)
{
    PausePlayback();
    return platform::Document::OnOpenDocument(path);
}

void CVorlanDoc::OnCloseDocument()
{
    PausePlayback();
    platform::Document::OnCloseDocument();
}

bool CVorlanDoc::LoadContents(const QByteArray& bytes)
{
    CVorlanView* view = View();
    // Reports failure rather than dropping the bytes silently, since only the view can take them.
    if (view == nullptr)
        return false;
    view->LoadFile(bytes);
    return true;
}

QByteArray CVorlanDoc::StoreContents() const
{
    CVorlanView* view = View();
    return view != nullptr ? view->FileBytes() : QByteArray();
}

} // namespace fw
