#pragma once

#include <functional>

class QPrinter;
class QWidget;

// The print dialog, behind a seam: tests choose the printer (a PDF file) instead of a user.
namespace fw::platform {

// The printer every print command uses; Print Setup changes it for the rest of the run.
QPrinter& SharedPrinter();

// Lets the user choose the printer for a print job; false when cancelled.
bool RunPrintDialog(QPrinter& printer, QWidget* parent);
// Print Setup: the page and printer options, kept in SharedPrinter(); false when cancelled.
bool RunPrintSetupDialog(QWidget* parent);

// While set, RunPrintDialog and RunPrintSetupDialog call this instead of showing a dialog.
using PrintDialogHandler = std::function<bool(QPrinter&)>;
void SetPrintDialogHandler(PrintDialogHandler handler);

} // namespace fw::platform
