/*
 * Runs the print and page setup dialogs on a QPrinter, unless a handler is set, which then decides
 * the result in their place.
 */
#include "printing.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <memory>

namespace fw::platform {
namespace {

PrintDialogHandler& Handler()
{
    static PrintDialogHandler handler;
    return handler;
}

} // namespace

QPrinter& SharedPrinter()
{
    // Built on the first call and kept until exit, so settings made in Print Setup are still there
    // for later callers of SharedPrinter.
    static std::unique_ptr<QPrinter> printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer;
}

void SetPrintDialogHandler(PrintDialogHandler handler)
{
    Handler() = std::move(handler);
}

bool RunPrintDialog(QPrinter& printer, QWidget* parent)
{
    if (Handler())
        return Handler()(printer);
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool RunPrintSetupDialog(QWidget* parent)
{
    if (Handler())
        return Handler()(SharedPrinter());
    QPageSetupDialog dialog(&SharedPrinter(), parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace fw::platform
