// The music-folder scan's worker and the game's end: quitting never waits
// without end for a worker, whatever it is doing.
#include "Source/music/MusicFolderScan.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// A gate the worker waits at until it is opened.
struct Gate
{
    std::mutex lock;
    std::condition_variable changed;
    bool reached = false;
    bool open = false;

    void waitHere()
    {
        std::unique_lock held(lock);
        reached = true;
        changed.notify_all();
        changed.wait(held, [this] { return open; });
    }
    void waitUntilReached()
    {
        std::unique_lock held(lock);
        changed.wait(held, [this] { return reached; });
    }
    // Opens it after `wait` unless someone else does first.
    void openAfter(std::chrono::seconds wait)
    {
        std::unique_lock held(lock);
        changed.wait_for(held, wait, [this] { return open; });
        open = true;
        changed.notify_all();
    }
    void waitUntilOpen()
    {
        std::unique_lock held(lock);
        changed.wait(held, [this] { return open; });
    }
    void openUp()
    {
        const std::lock_guard held(lock);
        open = true;
        changed.notify_all();
    }
};

// Set when the worker has let go of what it was given: its function is
// over.
struct Sentinel
{
    std::shared_ptr<Gate> gone;
    ~Sentinel() { gone->openUp(); }
};

} // namespace

// A worker stuck where no stop reaches it (a disk that does not answer):
// the scan going away, as the game's window does on Quit, waits only a
// moment for it, and the worker ends later without harm.
TEST(MusicFolderScan, GoingAwayDoesNotWaitForAWorkerThatCannotStop)
{
    QTemporaryDir folder;
    auto gate = std::make_shared<Gate>();
    auto gone = std::make_shared<Gate>();
    auto returned = std::make_shared<std::atomic<bool>>(false);
    auto scan = std::make_unique<MusicFolderScan>();
    scan->start(folder.path(),
                [gate, returned, sentinel = std::make_shared<Sentinel>(Sentinel{gone})](
                    std::atomic<int> &, std::atomic<int> &) {
                    gate->waitHere();
                    *returned = true;
                    return QStringLiteral("stuck");
                });
    gate->waitUntilReached();
    // Should the destructor wait for the worker after all, the gate opens
    // by itself after a while, and the test fails rather than hangs.
    std::thread rescue([gate] { gate->openAfter(std::chrono::seconds(30)); });
    scan.reset();
    EXPECT_FALSE(*returned) << "the scan waited for its worker to end";

    gate->openUp();
    rescue.join();
    gone->waitUntilOpen();
    EXPECT_TRUE(*returned);
}

// A scan that runs to its end tells so as before: finished(), with the
// result.
TEST(MusicFolderScan, FinishesAndTellsItsResult)
{
    QTemporaryDir folder;
    MusicFolderScan scan;
    bool finished = false;
    QObject::connect(&scan, &MusicFolderScan::finished, [&] { finished = true; });
    scan.start(folder.path());
    EXPECT_TRUE(scan.isRunning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 30000));
    EXPECT_FALSE(scan.isRunning());
    EXPECT_TRUE(scan.result().written()) << scan.result().error.toStdString();
}
