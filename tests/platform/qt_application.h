#pragma once

#include <QApplication>

namespace fw::test {

// The one QApplication of a test program (offscreen), made on first use and kept to the end.
inline QApplication& QtApplication()
{
    static int argc = 1;
    static char name[] = "fretwise-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

} // namespace fw::test
