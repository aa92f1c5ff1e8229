#pragma once

#include "platform/window/app_services.h"
#include "platform/window/posted_message.h"
#include "search/socket_messages.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace fw::test {

// An owner of transfer sockets that records every message posted to it and lets the test act on
// each, as the search window does.
class SocketRecorder : public QObject
{
public:
    struct Message
    {
        int message;
        long long wParam;
        long long lParam;
        std::string payload;
    };

    std::vector<Message> messages;
    std::function<void(const Message&)> onMessage;

    std::vector<int> Statuses() const
    {
        std::vector<int> codes;
        for (const Message& m : messages) {
            if (m.message == WM_SOCKET_STATUS)
                codes.push_back(static_cast<int>(m.wParam));
        }
        return codes;
    }
    std::vector<std::string> Chunks() const
    {
        std::vector<std::string> chunks;
        for (const Message& m : messages) {
            if (m.message == WM_SOCKET_TEXT)
                chunks.push_back(m.payload);
        }
        return chunks;
    }
    std::string Text() const
    {
        std::string text;
        for (const std::string& chunk : Chunks())
            text += chunk;
        return text;
    }
    bool Has(int status) const
    {
        for (int code : Statuses()) {
            if (code == status)
                return true;
        }
        return false;
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() < QEvent::User)
            return QObject::event(e);
        const auto* posted = static_cast<const platform::PostedMessage*>(e);
        messages.push_back(
            {posted->Message(), posted->WParam(), posted->LParam(), posted->Payload().toStdString()});
        if (onMessage)
            onMessage(messages.back());
        return true;
    }
};

// The application's services as far as the sockets use them: the connection states shown in
// the main window's title.
class StateRecorder : public platform::IAppServices
{
public:
    StateRecorder() { platform::SetAppServices(this); }
    ~StateRecorder() override { platform::SetAppServices(nullptr); }

    void TransposeActiveSong() override {}
    void PauseActiveSongPlayback() override {}
    void InsertIntoActiveSong(const std::string&) override {}
    void ReplaceActiveSongText(const std::string&) override {}
    void ShowConnectionState(const std::string& stateText) override { shown.push_back(stateText); }

    // The states shown, each change once.
    std::vector<std::string> Changes() const
    {
        std::vector<std::string> changes;
        for (const std::string& s : shown) {
            if (changes.empty() || changes.back() != s)
                changes.push_back(s);
        }
        return changes;
    }

    std::vector<std::string> shown;
};

// Runs the event loop until `done` holds or the time is up; false when the time ran out.
inline bool RunUntil(const std::function<bool()>& done,
                     std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(1);
    }
    return true;
}

// Runs the event loop for a while.
inline void RunFor(std::chrono::milliseconds time)
{
    RunUntil([] { return false; }, time);
}

} // namespace fw::test
