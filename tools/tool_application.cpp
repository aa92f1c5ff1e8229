/*
 * Sets up the Qt application a command runs in, filtering Qt's messages before the application
 * exists.
 */
#include "tool_application.h"

#include <QGuiApplication>
#include <cstdio>

namespace fw::tool {
namespace {

void QuietQt(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "fretwise-tool: %s\n", message.toLocal8Bit().constData());
}

// QCoreApplication keeps references to these, so they must outlive it: constructor locals would
// dangle.
int g_argc = 1;
char g_program[] = "fretwise-tool";
char* g_argv[] = {g_program, nullptr};

} // namespace

ToolApplication::ToolApplication()
{
    qInstallMessageHandler(QuietQt);
    m_app = std::make_unique<QCoreApplication>(g_argc, g_argv);
}

ToolApplication::~ToolApplication() = default;

PaintingApplication::PaintingApplication()
{
    // Has to precede the QGuiApplication, whose constructor picks the platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietQt);
    m_app = std::make_unique<QGuiApplication>(g_argc, g_argv);
}

PaintingApplication::~PaintingApplication() = default;

} // namespace fw::tool
