#include "command_target.h"

#include "message_box.h"

#include <new>

namespace fw::platform {

void ReportOutOfMemory()
{
    MessageBox(CommandTarget::kOutOfMemory, MB_OK | MB_ICONSTOP);
}

// Whatever the handler had built is gone with the stack; the documents, the windows and the
// other songs stay as they were, so the user can close songs or save them and carry on.
template <typename Handler> void CommandTarget::Guarded(const Handler& handler)
{
    try {
        handler();
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory();
    }
}

void CommandTarget::OnCommand(int id, std::function<void()> handler)
{
    m_commands[id] = std::move(handler);
}

void CommandTarget::OnCommandRange(int first, int last, std::function<void(int)> handler)
{
    m_ranges[first] = Range{last, std::move(handler)};
}

void CommandTarget::OnUpdateCommand(int id, std::function<void(CmdUI&)> update)
{
    m_updates[id] = std::move(update);
}

bool CommandTarget::OnCmdMsg(int id, CmdUI* ui)
{
    if (ui != nullptr) {
        if (auto update = m_updates.find(id); update != m_updates.end()) {
            update->second(*ui);
            return true;
        }
    }
    if (auto command = m_commands.find(id); command != m_commands.end()) {
        if (ui == nullptr) {
            // A copy: the handler may replace itself or destroy this target.
            auto handler = command->second;
            Guarded(handler);
        }
        return true;
    }
    auto range = m_ranges.upper_bound(id);
    if (range != m_ranges.begin()) {
        --range;
        if (id <= range->second.last) {
            if (ui == nullptr) {
                auto handler = range->second.handler;
                Guarded([&handler, id] { handler(id); });
            }
            return true;
        }
    }
    return false;
}

} // namespace fw::platform
