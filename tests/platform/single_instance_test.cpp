#include "platform/qt_application.h"
#include "platform/test_environment.h"
#include "platform/window/single_instance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fw::platform {
namespace {

using test::QtApplication;

struct HandedOver
{
    QStringList files;
    QString token;
};

class SingleInstanceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QtApplication();
        m_env.Set("XDG_RUNTIME_DIR", (m_env.Root() / "run").string());
        ::mkdir((m_env.Root() / "run").c_str(), 0700);
        m_env.Set("XDG_ACTIVATION_TOKEN", std::nullopt);
        m_env.Set("DESKTOP_STARTUP_ID", "launcher-42");
        m_path = SingleInstance::DefaultSocketPath(QStringLiteral("fretwise"), QStringLiteral("x11-:7"));
        ASSERT_FALSE(m_path.isEmpty());
    }

    // A later start, as its own program would make it: on a thread of its own, since the running
    // one answers from this thread's event loop.
    std::future<SingleInstance::Start> Later(QStringList files, bool handOver)
    {
        return std::async(std::launch::async, [this, files, handOver] {
            SingleInstance later(m_path);
            return later.Claim(files, handOver);
        });
    }

    template <typename T> T Await(std::future<T>& result)
    {
        QElapsedTimer clock;
        clock.start();
        while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready &&
               clock.elapsed() < 20000)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return result.get();
    }

    test::TestEnvironment m_env;
    QString m_path;
};

// A second start hands its files to the running program, which gets them with the launcher's
// token; with --new-instance it runs beside it and hands nothing over.
TEST_F(SingleInstanceTest, ALaterStartHandsItsFilesOverOrRunsBesideWhenAsked)
{
    SingleInstance first(m_path);
    ASSERT_EQ(first.Claim({QStringLiteral("/songs/first.crd")}, true), SingleInstance::Start::Primary);
    EXPECT_TRUE(first.Listening());
    std::vector<HandedOver> got;
    first.SetReceiver([&got](const QStringList& files, const QString& token) {
        got.push_back({files, token});
    });

    const QStringList files{QStringLiteral("/songs/a b.crd"), QStringLiteral("/songs/\u00e9t\u00e9.pro")};
    auto second = Later(files, true);
    EXPECT_EQ(Await(second), SingleInstance::Start::HandedOver);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].files, files);
    EXPECT_EQ(got[0].token, QStringLiteral("launcher-42"));

    auto beside = Later({QStringLiteral("/songs/c.crd")}, false);
    EXPECT_EQ(Await(beside), SingleInstance::Start::Beside);
    EXPECT_EQ(got.size(), 1u);

    // Hand-overs before the receiver is set wait for it.
    first.SetReceiver({});
    auto third = Later({QStringLiteral("/songs/d.crd")}, true);
    EXPECT_EQ(Await(third), SingleInstance::Start::HandedOver);
    first.SetReceiver([&got](const QStringList& f, const QString& token) { got.push_back({f, token}); });
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].files, QStringList{QStringLiteral("/songs/d.crd")});
}

// A socket left behind by a program that ended without closing it does not stop the next start
// from becoming the running one; once that one ends, the next start is the running one again.
TEST_F(SingleInstanceTest, ALeftOverSocketIsTakenOver)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, m_path.toLocal8Bit().constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd); // the file stays, nobody listens
    {
        SingleInstance first(m_path);
        EXPECT_EQ(first.Claim({}, true), SingleInstance::Start::Primary);
        EXPECT_TRUE(first.Listening());
    }
    SingleInstance next(m_path);
    EXPECT_EQ(next.Claim({}, true), SingleInstance::Start::Primary);
    EXPECT_TRUE(next.Listening());
}

// A running program that takes the connection but never answers (hung) does not hold a start for
// ever: it runs beside it.
TEST_F(SingleInstanceTest, ARunningProgramThatDoesNotAnswerIsNotWaitedForLong)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, m_path.toLocal8Bit().constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(fd, 4), 0);
    QElapsedTimer clock;
    clock.start();
    SingleInstance later(m_path);
    EXPECT_EQ(later.Claim({QStringLiteral("/songs/a.crd")}, true), SingleInstance::Start::Beside);
    EXPECT_FALSE(later.Listening());
    EXPECT_LT(clock.elapsed(), SingleInstance::kAnswerMilliseconds + 3000);
    ::close(fd);
}

// The socket lies in a folder of the user's own; a folder that others may enter, or that is
// someone else's, gives no single instance at all rather than one others could speak to.
TEST_F(SingleInstanceTest, TheSocketLiesInAFolderOfTheUsersOwn)
{
    EXPECT_EQ(m_path,
              QString::fromStdString((m_env.Root() / "run" / "fretwise" / "instance-x11-_7").string()));
    struct stat st
    {};
    ASSERT_EQ(::stat((m_env.Root() / "run" / "fretwise").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const std::filesystem::path open = m_env.Root() / "open";
    ::mkdir(open.c_str(), 0700);
    ::mkdir((open / "fretwise").c_str(), 0755);
    m_env.Set("XDG_RUNTIME_DIR", open.string());
    EXPECT_TRUE(SingleInstance::DefaultSocketPath(QStringLiteral("fretwise"), QStringLiteral("x")).isEmpty());
    SingleInstance none{QString()};
    EXPECT_EQ(none.Claim({}, true), SingleInstance::Start::Primary);
    EXPECT_FALSE(none.Listening());
}

} // namespace
} // namespace fw::platform
