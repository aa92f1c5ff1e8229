#pragma once

#include <functional>
#include <map>

// Command ids tied to handlers, and the state a command shows in menus and on the toolbar.
namespace fw::platform {

// Tells the user that the work could not be done for lack of memory (the message box with
// CommandTarget::kOutOfMemory).
void ReportOutOfMemory();

// What a command's user interface shows, filled in by an update handler.
class CmdUI
{
public:
    explicit CmdUI(int id) : m_id(id) {}
    int Id() const { return m_id; }
    void Enable(bool on = true) { m_enabled = on; }
    void SetCheck(bool on = true) { m_checked = on; }
    bool Enabled() const { return m_enabled; }
    bool Checked() const { return m_checked; }

private:
    int m_id;
    bool m_enabled = true;
    bool m_checked = false;
};

// Something that carries out commands: a view, a document, a frame or the application. Routing
// asks each target in turn (active view first); the first that has a handler takes the command.
class CommandTarget
{
public:
    virtual ~CommandTarget() = default;

    // With `ui` null, runs the handler of `id`; otherwise fills `ui` from the update handler (a
    // command with a handler and no update handler is enabled and unchecked). False when this
    // target knows nothing of the command. A handler that runs out of memory (std::bad_alloc)
    // ends with the message kOutOfMemory instead of ending the program and every other song.
    virtual bool OnCmdMsg(int id, CmdUI* ui);

    static constexpr const char* kOutOfMemory = "Out of memory.";

protected:
    void OnCommand(int id, std::function<void()> handler);
    void OnCommandRange(int first, int last, std::function<void(int id)> handler);
    void OnUpdateCommand(int id, std::function<void(CmdUI&)> update);

private:
    template <typename Handler> static void Guarded(const Handler& handler);

    struct Range
    {
        int last;
        std::function<void(int)> handler;
    };
    std::map<int, std::function<void()>> m_commands;
    std::map<int, Range> m_ranges; // by first id
    std::map<int, std::function<void(CmdUI&)>> m_updates;
};

} // namespace fw::platform
