#include "resources/program_resources.h"
#include "resources/resource_ids.h"
#include "shell/vorlan_app.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char* argv[])
{
    QApplication qt(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fretwise"));
    QApplication::setApplicationVersion(QStringLiteral("3.01"));
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    fw::CVorlanApp app;
    QApplication::setWindowIcon(fw::res::Icon(fw::res::IDR_MAINFRAME));
    return app.Run(arguments);
}
