#pragma once

#include <QIcon>
#include <QKeySequence>
#include <QString>
#include <functional>
#include <vector>

// What a frame is built from: menus, the accelerator table, the toolbar and the string table
// with the commands' prompts. The program's resources fill these in.
namespace fw::platform {

struct MenuItemTemplate
{
    QString text;                        // empty with id 0: a separator
    int id = 0;                          // the command id of an item
    std::vector<MenuItemTemplate> popup; // the items of a pop-up menu
    bool IsSeparator() const { return id == 0 && popup.empty() && text.isEmpty(); }
};

struct MenuTemplate
{
    int id = 0;
    std::vector<MenuItemTemplate> popups; // the menu bar's pop-up menus
};

struct AcceleratorTemplate
{
    QKeySequence key;
    int id = 0;
};

struct ToolbarTemplate
{
    int id = 0;
    std::vector<int> buttons; // command ids, 0 for a separator
};

struct FrameResources
{
    std::function<const MenuTemplate*(int id)> menu;
    std::function<std::vector<AcceleratorTemplate>(int id)> accelerators;
    std::function<const ToolbarTemplate*(int id)> toolbar;
    // A command's prompt: the status bar text, then after '\n' the tooltip.
    std::function<QString(int id)> string;
    // The toolbar image of a command, and the frame's icon.
    std::function<QIcon(int commandId)> buttonImage;
    std::function<QIcon(int id)> icon;
};

} // namespace fw::platform
