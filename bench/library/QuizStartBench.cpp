// Times a quiz start on a library, as the player meets it, in the real game
// controller with a silent movie layer:
//   tonrix-quiz-start-bench FILE [--after-check]
// The game is launched on FILE (its preferences in a temporary folder), the
// master playlist chosen, and Start Quiz pressed at once after the load (or,
// with --after-check, once the check of the track files has ended). The
// event loop's longest stall from the press until a question or the alert
// "Could not find any music." stands is measured by a 1 ms heartbeat timer.
// Prints one line of key=value figures.
#include "Source/AppController.h"
#include "Source/interface/MainInterface.h"
#include "Source/startup/GamePreferences.h"

#include "media/Movie.h"
#include "media/SilentBackend.h"
#include "platform/PanelResponder.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    if (argc < 2 || (argc == 3 && std::strcmp(argv[2], "--after-check") != 0) || argc > 3) {
        std::fprintf(stderr, "usage: tonrix-quiz-start-bench FILE [--after-check]\n");
        return 2;
    }
    const bool afterCheck = argc == 3;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    // Never the player's own preferences or home.
    qputenv("HOME", QFile::encodeName(home.path()));
    QApplication application(argc, argv);
    platform::UserDefaults::setStandardUserDefaultsPath(
        home.filePath(QStringLiteral("Preferences.plist")));
    AppController::initialize();
    GamePreferences::setITunesMusicLibraryPath(
        QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath());

    media::ScopedBackend silent(std::make_unique<media::SilentBackend>());
    platform::PanelResponder responder;
    MainInterface interface;
    AppController &controller = interface.controller();

    QElapsedTimer clock;
    clock.start();
    controller.applicationDidFinishLaunching(nullptr);
    const double loadSeconds = clock.nsecsElapsed() / 1e9;
    if (afterCheck) {
        while (!controller.trackFiles().isFinished())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    const double checkDone = controller.trackFiles().isFinished() ? clock.nsecsElapsed() / 1e9 : 0;

    qint64 last = clock.nsecsElapsed();
    qint64 longest = 0;
    qint64 longestEnded = 0; // when the longest stall ended
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (now - last > longest) {
            longest = now - last;
            longestEnded = now;
        }
        last = now;
    });
    heartbeat.start(1);

    qint64 pressedAt = 0;
    qint64 pressLasted = 0; // the press's own handling, the first set-up with it
    QTimer::singleShot(5, [&] {
        pressedAt = clock.nsecsElapsed();
        last = pressedAt;
        // From the press on: what ran before it is the launch's.
        longest = 0;
        longestEnded = 0;
        controller.startQuiz(nullptr);
        pressLasted = clock.nsecsElapsed() - pressedAt;
    });
    // Until the quiz has a question or the alert has been shown.
    const auto settled = [&] {
        return pressedAt != 0 &&
               (controller.quizProgress().currentTrack != nullptr || !responder.shown().empty());
    };
    while (!settled() && clock.nsecsElapsed() < 600'000'000'000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    const qint64 settledAt = clock.nsecsElapsed();
    // One more heartbeat after the end, so a stall at the very end counts.
    QApplication::processEvents(QEventLoop::AllEvents, 5);

    std::printf("mode=quizstart load=%.4f check_done=%.4f settle=%.4f longest_stall_ms=%.2f "
                "at=%.4f press_ms=%.2f outcome=%s\n",
                loadSeconds, checkDone, (settledAt - pressedAt) / 1e9, longest / 1e6,
                (longestEnded - pressedAt) / 1e9, pressLasted / 1e6,
                controller.quizProgress().currentTrack ? "question" : "alert");
    return 0;
}
