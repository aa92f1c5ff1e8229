/*
 * Hands addresses to the desktop, or to a handler while one is set, and starts detached programs.
 */
#include "shell_open.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace fw::platform {
namespace {

ShellOpenHandler& Handler()
{
    static ShellOpenHandler handler;
    return handler;
}

} // namespace

void SetShellOpenHandler(ShellOpenHandler handler)
{
    Handler() = std::move(handler);
}

bool ShellOpen(const QString& address)
{
    if (Handler())
        return Handler()(address);
    // fromUserInput completes what a user would type: a bare host name gets the http scheme.
    return QDesktopServices::openUrl(QUrl::fromUserInput(address));
}

bool StartProgram(const QString& program, const QString& workingFolder)
{
    return QProcess::startDetached(program, {}, workingFolder);
}

} // namespace fw::platform
