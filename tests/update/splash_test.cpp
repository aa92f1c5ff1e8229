/*
 * Runs the splash window against a loopback HTTP server and checks when it starts its
 * configuration check, how a click or Esc ends it, where it is placed and what it shows. The
 * server's list of requests is the evidence of whether a fetch took place. DoModal returns only
 * when the window has ended, so the modal tests act on it from inside its event loop, with event
 * filters, posted events and a timer. The tests that need no end code call Create and, where
 * events matter, run the event loop themselves.
 */
#include "update/config_check.h"
#include "update_fixture.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <chrono>
#include <functional>
#include <gmock/gmock.h>

namespace fw::test {
namespace {

using Connection = LoopbackHttpServer::Connection;

// Gives these tests a suite name of their own; set-up, tear-down and helpers are UpdateTest's,
// unchanged.
class SplashTest : public UpdateTest
{};

// A click that reaches the splash before its first paint closes it, and nothing is fetched.
TEST_F(SplashTest, AClickBeforeTheFirstPaintClosesItWithoutAFetch)
{
    LoopbackHttpServer server(
        [](Connection& c, const std::string&) { c.Send(LoopbackHttpServer::Response("")); });
    UseServer(server);
    CSplashDlg splash;
    struct ClickOnShow : QObject
    {
        // The press is posted, not sent, so it waits in the queue until the Show event has been
        // handled. Qt owns a posted event and deletes it after delivery. Returning false lets the
        // Show event go on to the window.
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Show) {
                QCoreApplication::postEvent(watched, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5),
                                                                     QPointF(5, 5), Qt::LeftButton,
                                                                     Qt::LeftButton, Qt::NoModifier));
            }
            return false;
        }
    } click;
    splash.installEventFilter(&click);
    EXPECT_EQ(splash.DoModal(), 1);
    EXPECT_FALSE(splash.CheckPosted());
    EXPECT_TRUE(server.Requests().empty());
}

// While the configuration is fetched the splash paints and answers: a click on it, or Esc, calls
// the check off at once (end code 1), and nothing of the configuration is written.
TEST_F(SplashTest, AClickOrEscWhileTheConfigurationIsFetchedEndsTheCheck)
{
    // Replaces the fixture's one second, so that the stall time-out cannot end the check before
    // the click or key does.
    SetRegistryString(kProductKey, "StartupStallSeconds", "20");
    LoopbackHttpServer server([](Connection& c, const std::string&) {
        // Announces 100 bytes but sends 10, one whole entry, then holds the connection. An entry
        // stored as soon as it arrived would show up as Marker at the end of the test.
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n!Marker=1\n");
        c.Stall(std::chrono::seconds(30));
    });
    UseServer(server);
    // Functions that make the events, not the events themselves, because postEvent takes ownership
    // of what it is given.
    const std::vector<std::function<QEvent*()>> userEvents = {
        [] {
            return new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                                   Qt::LeftButton, Qt::NoModifier);
        },
        [] { return new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier); },
    };
    for (std::size_t i = 0; i < userEvents.size(); ++i) {
        CSplashDlg splash;
        struct Paints : QObject
        {
            bool eventFilter(QObject*, QEvent* event) override
            {
                count += event->type() == QEvent::Paint;
                return false;
            }
            int count = 0;
        } paints;
        splash.installEventFilter(&paints);
        // Both rounds share one server, so only a request beyond this count shows that the present
        // round's fetch has begun.
        const std::size_t requests = server.Requests().size();
        // Holds -1 until the fetch is seen, then the paint count at that moment, and finally the
        // number of paints since.
        int paintsWhileFetching = -1;
        std::chrono::steady_clock::time_point asked;
        QTimer watch;
        watch.setInterval(20);
        // Works in stages, one a tick: wait for the request, note the paint count and ask for a
        // repaint, then take the difference and post the user's event. update() only schedules a
        // paint, so the handler has to return to let it happen. With 2 paints noted and 3 counted
        // a tick later, the result is 1.
        QObject::connect(&watch, &QTimer::timeout, &splash, [&] {
            if (server.Requests().size() == requests)
                return;
            if (paintsWhileFetching < 0) {
                // The fetch runs: the window still repaints when asked to.
                paintsWhileFetching = paints.count;
                splash.update();
                return;
            }
            watch.stop();
            paintsWhileFetching = paints.count - paintsWhileFetching;
            asked = std::chrono::steady_clock::now();
            QCoreApplication::postEvent(&splash, userEvents[i]());
        });
        watch.start();
        EXPECT_EQ(splash.DoModal(), 1) << i;
        EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(1)) << i;
        EXPECT_GT(paintsWhileFetching, 0) << i;
    }
    EXPECT_EQ(Setting("Marker"), "");
    EXPECT_THAT(Log(), testing::HasSubstr(CConfigCheck::kCalledOffLog));
}

// Repaints after the first neither move the window again nor post another check.
TEST_F(SplashTest, OnlyTheFirstPaintCentresTheWindowAndPostsTheCheck)
{
    LoopbackHttpServer server(
        [](Connection& c, const std::string&) { c.Send(LoopbackHttpServer::Response("")); });
    UseServer(server);
    CSplashDlg splash;
    ASSERT_TRUE(splash.Create());
    splash.show();
    // Waits for the first request for at most 200 turns, whose pauses alone add up to one second.
    for (int i = 0; i < 200 && server.Requests().empty(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(splash.CheckPosted());
    ASSERT_EQ(server.Requests().size(), 1u);
    splash.show();
    // Puts the window away from its centred place, so that a later paint that centred it again
    // would change the position checked below.
    splash.move(3, 4);
    for (int i = 0; i < 5; ++i) {
        splash.repaint();
        // Delivers whatever a repaint may have posted; a second check would get its chance to send
        // a request here.
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(splash.pos(), QPoint(3, 4));
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(SplashTest, TheWindowIsCentredInTheWorkAreaLeftByTheTaskBar)
{
    struct Case
    {
        QRect workArea;
        QSize window;
        QPoint origin;
    };
    // Half of the free space is added to the work area's origin: in the second row x is 60 + (964
    // - 500) / 2 = 292, in the third y is 40 + (728 - 500) / 2 = 154.
    const std::vector<Case> cases = {
        {QRect(0, 0, 1024, 768), QSize(500, 500), QPoint(262, 134)},
        {QRect(60, 0, 964, 768), QSize(500, 500), QPoint(292, 134)},  // task bar at the left
        {QRect(0, 40, 1024, 728), QSize(500, 500), QPoint(262, 154)}, // at the top
        {QRect(0, 0, 1023, 767), QSize(501, 501), QPoint(261, 133)},  // remainders dropped
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSplashDlg::CentredPosition(c.workArea, c.window), c.origin) << c.workArea.x();
}

TEST_F(SplashTest, ShowsThePictureAndTheVersionAndHidesTheProgress)
{
    // Set before Create, to show that creating the window leaves a value already there alone.
    SetRegistryString(kProductKey, "FRWIntroFile", "mine.mid");
    CSplashDlg splash;
    ASSERT_TRUE(splash.Create());
    EXPECT_EQ(Setting("FRWIntroFile"), "mine.mid");
    const auto* version = splash.ItemAs<QLabel>(1027);
    const auto* progress = splash.ItemAs<QLabel>(1030);
    const auto* picture = splash.ItemAs<QLabel>(136);
    ASSERT_TRUE(version && progress && picture);
    EXPECT_EQ(version->text(), "Version 3.01");
    EXPECT_EQ(progress->text(), "Downloading file - Please wait...");
    // isHidden tells whether the label itself was hidden. isVisible would be false either way, as
    // the splash is not shown in this test.
    EXPECT_TRUE(progress->isHidden());
    EXPECT_EQ(picture->pixmap().size(), QSize(519, 524));
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    splash.ShowProgress();
    splash.SetProgressText("Downloaded 1024 of 4000 bytes");
    EXPECT_FALSE(progress->isHidden());
    EXPECT_EQ(progress->text(), "Downloaded 1024 of 4000 bytes");
    if (const char* folder = std::getenv("FW_SCREENSHOT_DIR"))
        splash.grab().save(QString::fromUtf8(folder) + "/splash.png");
}

} // namespace
} // namespace fw::test
