/*
 * Sets up the Qt application, reads the command line and passes the file names on it to the app
 * object, whose Run result becomes the exit code.
 */
#include "resources/product.h"
#include "resources/program_resources.h"
#include "resources/resource_ids.h"
#include "shell/vorlan_app.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QStringList>

int main(int argc, char* argv[])
{
    QApplication qt(argc, argv);
    // Name and version are set before options.process runs, since --version prints them.
    QApplication::setApplicationName(QString::fromUtf8(fw::res::kProductName));
    QApplication::setApplicationVersion(QString::fromUtf8(fw::res::kVersionNumber));
    QApplication::setDesktopFileName(QStringLiteral("com.quillon.Fretwise"));

    // Qt's own options (-platform, -style, ...) are taken by QApplication; --help and --version
    // print and end the program here.
    QCommandLineParser options;
    options.setApplicationDescription(
        QStringLiteral("Chord sheets for guitarists: opens each FILE in a song window of its own, or a new "
                       "empty song when none is given."));
    options.addHelpOption();
    options.addVersionOption();
    options.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A chord file to open."),
                                  QStringLiteral("[FILE...]"));
    options.process(qt);

    // Declared after qt and so destroyed before it: whatever Qt objects it holds go while the
    // QApplication still exists.
    fw::CVorlanApp app;
    QApplication::setWindowIcon(fw::res::Icon(fw::res::IDR_MAINFRAME));
    return app.Run(options.positionalArguments());
}
