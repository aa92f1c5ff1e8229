#pragma once

#include "platform/window/dialog_template.h"
#include "platform/window/frame_templates.h"

#include <QIcon>
#include <QPixmap>

class QPainter;

// The program's menus, accelerator table, toolbar, dialog templates and images.
namespace fw::res {

// Menus 128 (no song window) and 129 (with one), accelerators 128, toolbar 128, the strings and
// the images, as the main frame loads them.
const platform::FrameResources& MainFrameResources();

const platform::MenuTemplate* Menu(int id);
std::vector<platform::AcceleratorTemplate> Accelerators(int id);
const platform::ToolbarTemplate* Toolbar(int id);

// Dialog templates 100, 131, 132, 133, 134, 147 and 151; null for another id.
const platform::DialogTemplate* Dialog(int id);

// The toolbar image of a command (empty for a command without one).
QIcon ButtonImage(int commandId);
// Icons: 128 the program, 129 a song, 145 and 146 the diagram's discs (32 x 32).
QIcon Icon(int id);
QPixmap IconPixmap(int id);
// Paints the program's icon into the square (0, 0, size, size): the same drawing on screen, in
// the desktop's icon files and as a vector picture.
void PaintProgramIcon(QPainter& painter, double size);
// Bitmap 140: the product picture of the About box; 142: the splash window's picture (519 x 524).
QPixmap Bitmap(int id);

} // namespace fw::res
