// The FFmpeg and SDL backend as a module loaded on first use: the programs
// do not load FFmpeg or SDL until they play or open a movie, and say why
// when the module is missing.
#include "tests/media/ToneFiles.h"

#include "media/MediaModule.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

// Runs tonrix-inspect as a child process with the dynamic loader's tracing on, then judges from
// the trace which libraries a command pulled in. inspect() starts the program, waits for it and
// gathers exit code, output and trace in one record, which loadsMedia() and firstObject() then
// read. The last test starts no child: it loads the backend into the test process itself and opens
// a movie through it.
const QString kInspect = QStringLiteral(TONRIX_BINARY_DIR "/bin/tonrix-inspect");

struct InspectRun
{
    // Stays -1 when the program did not start or finish, so a check for 0 or 1 fails then.
    int exitCode = -1;
    QString output; // standard output and error
    QString loaded; // the dynamic loader's record of the libraries it loaded
};

// With `module` empty, the child keeps whatever module setting the test's own environment has.
InspectRun inspect(const QStringList &arguments, const QString &module = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("libs"));
    const QString log = QStringLiteral(TONRIX_BINARY_DIR "/tests/media/ld-debug");
    // Without a file of its own the trace would go to standard error, and so, merged, in among the
    // output that firstObject() parses.
    environment.insert(QStringLiteral("LD_DEBUG_OUTPUT"), log);
    if (!module.isEmpty())
        environment.insert(QStringLiteral("TONRIX_MEDIA_MODULE"), module);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(kInspect, arguments);
    // Read before the wait: processId() returns 0 once the process has ended, and the log could
    // not be found by name.
    const qint64 pid = process.processId();
    InspectRun run;
    if (!process.waitForFinished(60000))
        return run;
    run.exitCode = process.exitCode();
    run.output = QString::fromUtf8(process.readAll());
    // LD_DEBUG_OUTPUT appends the process id.
    QFile file(log + QLatin1Char('.') + QString::number(pid));
    if (file.open(QIODevice::ReadOnly))
        run.loaded = QString::fromUtf8(file.readAll());
    // The loader appends to an existing log, so one left behind would mix into a later run that
    // happened to get the same process id.
    file.remove();
    return run;
}

// The first line of the output, a JSON object.
QJsonObject firstObject(const InspectRun &run)
{
    // Output that is not JSON gives an empty object, whose values are undefined: toInt() then
    // yields 0, and a comparison with false fails.
    return QJsonDocument::fromJson(run.output.section(QLatin1Char('\n'), 0, 0).toUtf8()).object();
}

bool loadsMedia(const InspectRun &run)
{
    // The trace also names libraries that are merely searched for, so even a failed attempt to
    // load one counts.
    return run.loaded.contains(QLatin1String("libavcodec")) ||
           run.loaded.contains(QLatin1String("libSDL2")) ||
           run.loaded.contains(QLatin1String("tonrix-media-ffmpeg"));
}

} // namespace

TEST(MediaModule, TheLibraryDiagnosticsLoadNoFfmpegAndNoSdl)
{
    const QString library = tones::folder() + QStringLiteral("/tiny.xml");
    {
        // The inner block closes the file, and so flushes it, before the child reads it.
        QFile file(library);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                   "<key>Tracks</key><dict/><key>Playlists</key><array/></dict></plist>\n");
    }
    for (const char *command : {"plist", "library"}) {
        SCOPED_TRACE(command);
        const InspectRun run = inspect({QString::fromLatin1(command), library});
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        // Guards the next check: with an empty trace, loadsMedia() would be false whatever the
        // program had loaded.
        ASSERT_TRUE(run.loaded.contains(QLatin1String("libQt6Core")))
            << "LD_DEBUG recorded nothing";
        EXPECT_FALSE(loadsMedia(run));
    }
    // Looking at a track loads the module, and through it FFmpeg.
    const InspectRun track =
        inspect({QStringLiteral("track"), tones::path(QStringLiteral("chirp.mp3"))});
    EXPECT_EQ(track.exitCode, 0) << track.output.toStdString();
    EXPECT_TRUE(track.loaded.contains(QLatin1String("tonrix-media-ffmpeg")));
    EXPECT_TRUE(track.loaded.contains(QLatin1String("libavcodec")));
    EXPECT_EQ(firstObject(track)[QLatin1String("durationInSeconds")].toInt(), 3)
        << track.output.toStdString();
}

TEST(MediaModule, AMissingModuleIsToldNotFatal)
{
    const QString missing = tones::folder() + QStringLiteral("/no-such-module.so");
    const InspectRun track =
        inspect({QStringLiteral("track"), tones::path(QStringLiteral("chirp.mp3"))}, missing);
    EXPECT_EQ(track.exitCode, 1);
    EXPECT_TRUE(track.output.contains(QLatin1String("the media module could not be loaded")))
        << track.output.toStdString();
    EXPECT_TRUE(track.output.contains(QLatin1String("no-such-module.so")))
        << track.output.toStdString();

    // The game plays on without sound and says why; `play` says so too.
    const InspectRun play =
        inspect({QStringLiteral("play"), tones::path(QStringLiteral("chirp.mp3"))}, missing);
    const QJsonObject output = firstObject(play);
    // Compared as a JSON value and not through toBool(), which would turn a missing key into false
    // and let the test pass.
    EXPECT_EQ(output[QLatin1String("soundOutput")], QJsonValue(false)) << play.output.toStdString();
    EXPECT_TRUE(play.output.contains(QLatin1String("the media module could not be loaded")))
        << play.output.toStdString();
}

TEST(MediaModule, MakesBothKindsOfBackend)
{
    for (const media::BackendKind kind :
         {media::BackendKind::SoundDevice, media::BackendKind::Offline}) {
        media::LoadedBackend loaded = media::loadBackend(kind);
        ASSERT_TRUE(loaded.backend) << loaded.error.toStdString();
        const auto opened = loaded.backend->openMovie(tones::path(QStringLiteral("index44.wav")));
        ASSERT_TRUE(opened.movie) << opened.error.toStdString();
        // Movie time runs at 600 units a second, so three seconds are 1800.
        EXPECT_EQ(opened.movie->duration(), 3 * 600);
        EXPECT_EQ(loaded.backend->soundOutputAvailable(), kind == media::BackendKind::SoundDevice)
            << "SDL's dummy driver is a sound output; the offline backend has none";
    }
}
