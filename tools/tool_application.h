#pragma once

#include <QCoreApplication>
#include <memory>

class QGuiApplication;

namespace fw::tool {

// The Qt core application that the commands on sockets and worker threads run in, with Qt's own
// notices kept off the tool's output (only its critical ones reach standard error).
class ToolApplication
{
public:
    ToolApplication();
    ~ToolApplication();
    ToolApplication(const ToolApplication&) = delete;
    ToolApplication& operator=(const ToolApplication&) = delete;

private:
    std::unique_ptr<QCoreApplication> m_app;
};

// The Qt application that the commands which paint (diagrams, songbooks) draw in: a GUI
// application on the offscreen platform, so that they never need a display, with Qt's notices
// kept off the output as above.
class PaintingApplication
{
public:
    PaintingApplication();
    ~PaintingApplication();
    PaintingApplication(const PaintingApplication&) = delete;
    PaintingApplication& operator=(const PaintingApplication&) = delete;

private:
    std::unique_ptr<QGuiApplication> m_app;
};

} // namespace fw::tool
