#include "platform/window/single_instance.h"
#include "resources/product.h"
#include "resources/program_resources.h"
#include "resources/resource_ids.h"
#include "shell/vorlan_app.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kAppId = "com.quillon.Fretwise";
constexpr const char* kNewInstanceOption = "new-instance";

void Describe(QCommandLineParser& options)
{
    options.setApplicationDescription(QStringLiteral(
        "Chord sheets for guitarists: opens each FILE in a song window of its own, or a new "
        "empty song when none is given. While the program runs, a second start hands its files "
        "to it."));
    options.addHelpOption();
    options.addVersionOption();
    options.addOption(QCommandLineOption(
        QStringLiteral("new-instance"),
        QStringLiteral("Start a program of its own instead of handing the files to the one running.")));
    options.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A chord file to open."),
                                  QStringLiteral("[FILE...]"));
}

// Whether the command line asks only for the help or the version, which need no display.
bool AsksForHelpOrVersion(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--")
            return false;
        for (const char* option : {"-h", "--help", "-?", "--help-all", "-v", "--version"})
            if (arg == option)
                return true;
    }
    return false;
}

// The help and the version are answered on the offscreen platform, so that they work without a
// display and --help-all still lists the options of Qt's windowing. Qt takes the last -platform it
// is given, so it goes after the user's options (and before a "--").
int AnswerHelpOrVersion(int argc, char* argv[])
{
    std::vector<char*> args(argv, argv + argc);
    static char platform[] = "-platform";
    static char offscreen[] = "offscreen";
    auto end = args.begin() + 1;
    while (end != args.end() && std::strcmp(*end, "--") != 0)
        ++end;
    end = args.insert(end, platform);
    args.insert(end + 1, offscreen);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    // What the offscreen platform says about the session (no runtime folder, no fonts) is none of
    // the answer's business.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QApplication qt(count, args.data());
    qInstallMessageHandler(nullptr);
    QApplication::setApplicationName(QString::fromUtf8(fw::res::kProductName));
    QApplication::setApplicationVersion(QString::fromUtf8(fw::res::kVersionNumber));
    QCommandLineParser options;
    Describe(options);
    options.process(qt); // prints and ends the program
    return 0;
}

// Qt ends a program that finds no display with an abort (and a core dump). While the application
// is made, its messages are held back; a fatal one becomes one line and exit status 1.
std::string& HeldMessage()
{
    static std::string message;
    return message;
}

void HoldMessages(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (HeldMessage().empty())
        HeldMessage() = text.section(QLatin1Char('\n'), 0, 0).toStdString();
    if (type != QtFatalMsg)
        return;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((x == nullptr || *x == '\0') && (wayland == nullptr || *wayland == '\0'))
        std::fprintf(stderr, "fretwise: no display to show the windows on (DISPLAY is not set); "
                             "fretwise --help lists the options\n");
    else
        std::fprintf(stderr, "fretwise: cannot show the windows: %s\n", HeldMessage().c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

// The running program that a start hands its files to: one per user and display.
QString InstanceDisplay()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) {
        // ":0" and ":0.0" are one display.
        QString display = qEnvironmentVariable("DISPLAY");
        const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
        if (const qsizetype dot = display.indexOf(QLatin1Char('.'), colon); colon >= 0 && dot > colon)
            display.truncate(dot);
        return QStringLiteral("x11-") + display;
    }
    if (platform.startsWith(QLatin1String("wayland")))
        return QStringLiteral("wayland-") + qEnvironmentVariable("WAYLAND_DISPLAY");
    return platform;
}

} // namespace

int main(int argc, char* argv[])
{
    if (AsksForHelpOrVersion(argc, argv))
        return AnswerHelpOrVersion(argc, argv);

    qInstallMessageHandler(HoldMessages);
    QApplication qt(argc, argv);
    qInstallMessageHandler(nullptr);
    QApplication::setApplicationName(QString::fromUtf8(fw::res::kProductName));
    QApplication::setApplicationVersion(QString::fromUtf8(fw::res::kVersionNumber));
    QApplication::setDesktopFileName(QString::fromUtf8(kAppId));

    // Qt's own options (-platform, -style, ...) are taken by QApplication.
    QCommandLineParser options;
    Describe(options);
    options.process(qt);

    // A start while the program runs hands its files to it and ends; the files are named in full,
    // since the running program has a folder of its own.
    QStringList files;
    for (const QString& file : options.positionalArguments())
        files.append(file.isEmpty() ? file : QFileInfo(file).absoluteFilePath());
    fw::platform::SingleInstance instance(
        fw::platform::SingleInstance::DefaultSocketPath(QStringLiteral("fretwise"), InstanceDisplay()));
    const auto start = instance.Claim(files, !options.isSet(QString::fromUtf8(kNewInstanceOption)));
    if (start == fw::platform::SingleInstance::Start::HandedOver)
        return 0;

    fw::CVorlanApp app;
    QApplication::setWindowIcon(fw::res::Icon(fw::res::IDR_MAINFRAME));
    // A program of its own beside a running one leaves that one's log as it is.
    app.SetKeepLog(start == fw::platform::SingleInstance::Start::Beside);
    instance.SetReceiver([&app](const QStringList& handed, const QString& token) {
        // On Wayland the window may come to the front with the token of the start that asked.
        if (!token.isEmpty() && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
            qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
        app.OnFilesHandedOver(handed);
    });
    return app.Run(options.positionalArguments());
}
