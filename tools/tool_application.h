#pragma once

#include <QCoreApplication>
#include <memory>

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

} // namespace fw::tool
