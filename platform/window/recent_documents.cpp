#include "recent_documents.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <glib.h>
#include <memory>

namespace fw::platform {
namespace {

struct GFreeDeleter
{
    void operator()(void* p) const { g_free(p); }
};
struct BookmarkDeleter
{
    void operator()(GBookmarkFile* b) const { g_bookmark_file_free(b); }
};

} // namespace

QString DesktopRecentFilesList()
{
    // GLib keeps the first value it reads of XDG_DATA_HOME; the environment is read here on every
    // call instead, by the same rule.
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (!base.startsWith(QLatin1Char('/')))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/recently-used.xbel");
}

void AddToDesktopRecentFiles(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return;
    const QByteArray list = DesktopRecentFilesList().toLocal8Bit();
    const QByteArray file = info.absoluteFilePath().toLocal8Bit();
    std::unique_ptr<char, GFreeDeleter> uri(g_filename_to_uri(file.constData(), nullptr, nullptr));
    if (!uri)
        return;
    std::unique_ptr<GBookmarkFile, BookmarkDeleter> bookmarks(g_bookmark_file_new());
    GError* error = nullptr;
    if (!g_bookmark_file_load_from_file(bookmarks.get(), list.constData(), &error)) {
        const bool missing = error->domain == G_FILE_ERROR && error->code == G_FILE_ERROR_NOENT;
        g_error_free(error);
        if (!missing)
            return;
        QDir().mkpath(QFileInfo(QString::fromLocal8Bit(list)).absolutePath());
    }
    const QString mime = QMimeDatabase().mimeTypeForFile(info).name();
    g_bookmark_file_set_mime_type(bookmarks.get(), uri.get(), mime.toUtf8().constData());
    const QString name = QGuiApplication::applicationDisplayName();
    const QString exec =
        QFileInfo(QCoreApplication::applicationFilePath()).fileName() + QStringLiteral(" %u");
    g_bookmark_file_add_application(bookmarks.get(), uri.get(), name.toUtf8().constData(),
                                    exec.toUtf8().constData());
    // Written to a new file renamed over the old one, so a reader never sees half a list.
    g_bookmark_file_to_file(bookmarks.get(), list.constData(), nullptr);
}

} // namespace fw::platform
