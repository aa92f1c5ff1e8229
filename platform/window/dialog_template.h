#pragma once

#include <QString>
#include <vector>

// A dialog as the resources describe it: caption, font, size and controls, all in dialog units
// of the dialog's font (a quarter of the font's average character width across, an eighth of its
// height down).
namespace fw::platform {

enum class ControlKind
{
    Static,        // a text label
    Picture,       // a bitmap, named by `image`
    Edit,          // a one-line edit field
    MultiLineEdit, // a multi-line edit field
    Button,
    DefaultButton,
    DropDownCombo, // a combo box with an edit field; the height includes the dropped list
    DropListCombo, // a combo box without an edit field
    ListBox,
    CheckBox,
    GroupBox,
};

// Style bits of controls.
inline constexpr unsigned kReadOnly = 0x1;
inline constexpr unsigned kCentered = 0x2;
inline constexpr unsigned kSorted = 0x4;
inline constexpr unsigned kVScroll = 0x8;
inline constexpr unsigned kBorder = 0x10;
inline constexpr unsigned kNotify = 0x20;
inline constexpr unsigned kAutoHScroll = 0x40;
inline constexpr unsigned kAutoVScroll = 0x80;
inline constexpr unsigned kRightAligned = 0x100;
inline constexpr unsigned kHidden = 0x200;      // not visible at start
inline constexpr unsigned kCenterImage = 0x400; // a picture at its real size, centred in the control
inline constexpr unsigned kDisabled = 0x800;    // not enabled at start

struct ControlTemplate
{
    ControlKind kind = ControlKind::Static;
    int id = -1; // -1: a control nobody refers to
    QString text;
    int x = 0, y = 0, width = 0, height = 0;
    unsigned style = 0;
    int image = 0; // the bitmap of a picture
};

// A control of a template, written as a resource script writes it: kind, id, text, position and
// size in dialog units, style.
inline ControlTemplate Control(ControlKind kind, int id, const char* text, int x, int y, int w, int h,
                               unsigned style = 0)
{
    return ControlTemplate{kind, id, QString::fromUtf8(text), x, y, w, h, style, 0};
}

// Style bits of dialogs.
inline constexpr unsigned kDialogCentered = 0x1;
inline constexpr unsigned kDialogTopmost = 0x2;
inline constexpr unsigned kDialogModalFrame = 0x4;
inline constexpr unsigned kDialogNoCaption = 0x8; // a borderless pop-up without a title bar
// No system menu, so no close box: a window that only the program hides.
inline constexpr unsigned kDialogNoCloseBox = 0x10;

struct DialogTemplate
{
    int id = 0;
    QString caption;
    QString fontFace;
    int pointSize = 8;
    int width = 0, height = 0;
    unsigned style = 0;
    std::vector<ControlTemplate> controls;
};

} // namespace fw::platform
