// tonrix-inspect track and play: what the game's media layer makes of audio
// files, and how they sound through it.
#include "tools/inspect/InspectCommands.h"

#include "Source/quiz/MovieAdditions.h"
#include "Source/quiz/SampleFade.h"
#include "media/Loudness.h"
#include "media/MediaModule.h"
#include "media/Movie.h"
#include "platform/FileNames.h"
#include "platform/TrackLocation.h"
#include "plist/PlistJson.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>

namespace {

// One JSON object on a line of its own, its keys in the order given; it is
// printed whole or not at all.
class JsonLine
{
public:
    JsonLine() { m_json.beginObject(); }

    JsonLine &add(const char *key, const QString &text)
    {
        m_json.key(key).string(text.toStdString());
        return *this;
    }
    JsonLine &add(const char *key, bool value)
    {
        m_json.key(key).boolean(value);
        return *this;
    }
    JsonLine &add(const char *key, std::int64_t number)
    {
        m_json.key(key).integer(number);
        return *this;
    }
    JsonLine &add(const char *key, int number) { return add(key, std::int64_t(number)); }
    // What the game makes of a file's loudness; null when it has none (no
    // tag and no sound to measure).
    JsonLine &add(const char *key, const std::optional<media::Loudness> &loudness)
    {
        m_json.key(key);
        if (!loudness) {
            m_json.null();
            return *this;
        }
        const auto rounded = [](double value, double scale) {
            return std::round(value * scale) / scale;
        };
        m_json.beginObject()
            .key("lufs")
            .real(rounded(loudness->lufs, 100))
            .key("source")
            .string(media::loudnessSourceName(loudness->source).toStdString())
            .key("gain")
            .real(rounded(media::loudnessGainDb(*loudness), 100));
        if (loudness->peak >= 0)
            m_json.key("peak").real(rounded(loudness->peak, 1000));
        m_json.endObject();
        return *this;
    }

    void print()
    {
        m_json.endObject().newLine();
        m_json.flush();
        std::fputs(m_text.str().c_str(), stdout);
        std::fflush(stdout);
    }

private:
    std::ostringstream m_text;
    plist::JsonWriter m_json{m_text};
};

bool isLocation(const QString &argument)
{
    return argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
}

QString pathOf(const QString &argument)
{
    return isLocation(argument) ? platform::localPathForLocation(argument, {}) : argument;
}

// As the game opens: only a regular file. A FIFO or a device would block the
// decoder's open for ever, a folder can hold no sound.
media::OpenResult open(const QString &argument)
{
    if (isLocation(argument))
        return media::openMovieAtLocation(argument);
    if (!platform::isExistingFile(argument)) {
        return {nullptr, QFileInfo::exists(argument) ? QStringLiteral("not a regular file")
                                                     : QStringLiteral("no such file")};
    }
    return media::openMovieAtPath(argument);
}

// The option's number, from low to high: every value is later converted to
// an integer, so NaN, infinities and numbers beyond the range are refused
// (NaN fails both comparisons).
bool readNumber(const QStringList &arguments, qsizetype &at, double &value, double low, double high)
{
    if (at + 1 >= arguments.size())
        return false;
    bool ok = false;
    value = arguments[++at].toDouble(&ok);
    return ok && value >= low && value <= high;
}

// Timers count in int milliseconds.
constexpr double kLongestSeconds = std::numeric_limits<int>::max() / 1000;

int playUsage()
{
    std::fputs("usage: tonrix-inspect play FILE [--start S] [--seconds N] [--fade-in F] "
               "[--fade-steps K] [--no-loudness]\n",
               stderr);
    return 2;
}

} // namespace

int inspectTrack(const QStringList &arguments)
{
    if (arguments.isEmpty()) {
        std::fputs("usage: tonrix-inspect track FILE_OR_LOCATION...\n", stderr);
        return 2;
    }
    // Opening needs no sound device: movies are only looked at.
    media::LoadedBackend offline = media::loadBackend(media::BackendKind::Offline);
    if (!offline.backend) {
        std::fprintf(stderr, "tonrix-inspect track: %s\n", qPrintable(offline.error));
        return 1;
    }
    media::ScopedBackend backend(std::move(offline.backend));
    int status = 0;
    for (const QString &argument : arguments) {
        const media::OpenResult opened = open(argument);
        JsonLine line;
        line.add("file", argument).add("opens", bool(opened.movie));
        if (!opened.movie) {
            line.add("error", opened.error).print();
            status = 1;
            continue;
        }
        const media::Movie &movie = *opened.movie;
        movie.waitForDuration();
        line.add("timeScale", timeScale(movie))
            .add("duration", duration(movie))
            .add("durationInSeconds", durationInSeconds(movie))
            .add("codec", movie.codec())
            .add("sampleRate", movie.sampleRate())
            .add("channels", movie.channels())
            .add("loudness", media::findLoudness(pathOf(argument)))
            .print();
    }
    return status;
}

int inspectPlay(const QStringList &arguments)
{
    QString file;
    double start = 0;
    double seconds = 10;
    double fadeIn = 0;
    double fadeSteps = 10;
    bool matchLoudness = true;
    for (qsizetype at = 0; at < arguments.size(); ++at) {
        const QString &argument = arguments[at];
        bool ok = true;
        if (argument == QLatin1String("--start"))
            ok = readNumber(arguments, at, start, std::numeric_limits<std::int32_t>::min(),
                            std::numeric_limits<std::int32_t>::max());
        else if (argument == QLatin1String("--seconds"))
            ok = readNumber(arguments, at, seconds, 0, kLongestSeconds);
        else if (argument == QLatin1String("--fade-in"))
            ok = readNumber(arguments, at, fadeIn, 0, kLongestSeconds);
        else if (argument == QLatin1String("--fade-steps"))
            ok = readNumber(arguments, at, fadeSteps, 1, 256);
        else if (argument == QLatin1String("--no-loudness"))
            matchLoudness = false;
        else if (file.isEmpty() && !argument.startsWith(QLatin1String("--")))
            file = argument;
        else
            ok = false;
        if (!ok)
            return playUsage();
    }
    const int steps = int(fadeSteps);
    if (file.isEmpty())
        return playUsage();

    const media::OutputDescription output = media::backend().output();
    JsonLine line;
    line.add("driver", output.driver)
        .add("rate", output.rate)
        .add("channels", output.channels)
        .add("format", output.format)
        .add("soundOutput", media::soundOutputAvailable());
    if (!media::soundOutputAvailable())
        line.add("soundOutputError", media::soundOutputError());
    line.print();

    const media::OpenResult opened = open(file);
    if (!opened.movie) {
        std::fprintf(stderr, "tonrix-inspect play: %s: %s\n", qPrintable(file),
                     qPrintable(opened.error));
        return 1;
    }
    media::Movie &movie = *opened.movie;
    media::MovieView view;
    // Found before the start: the game has two seconds for it, the tool
    // plays at once.
    if (matchLoudness) {
        const std::optional<media::Loudness> loudness = media::findLoudness(pathOf(file));
        if (loudness)
            movie.setLoudnessGain(media::loudnessGain(*loudness));
        JsonLine().add("loudness", loudness).print();
    }

    // The game's sample start, all in one pass of the event loop.
    view.setMovie(opened.movie);
    view.start();
    setMovieTimeInSeconds(movie, std::int32_t(start));
    setVolume(movie, fadeIn > 0 ? 0 : kFullSampleVolume);

    // The game's fade-in, one step every F / K seconds.
    QTimer fade;
    fade.setTimerType(Qt::PreciseTimer);
    fade.setInterval(int(fadeIn * 1000.0 / steps + 0.5));
    const int step = fadeVolumeStep(steps);
    QObject::connect(&fade, &QTimer::timeout, [&] {
        const int next = nextFadeInVolume(volume(movie), step);
        if (next >= kFullSampleVolume)
            fade.stop();
        setVolume(movie, std::int16_t(next));
    });
    if (fadeIn > 0)
        fade.start();

    // Playing stops after N seconds, or at the end of the track.
    QTimer end;
    end.setTimerType(Qt::PreciseTimer);
    end.setSingleShot(true);
    QTimer poll;
    poll.setInterval(20);
    const auto finish = [&] {
        fade.stop();
        poll.stop();
        view.stop();
        JsonLine().add("stoppedAt", movie.time()).add("volume", volume(movie)).print();
        // Let the output take the stop before the device closes.
        QTimer::singleShot(100, QCoreApplication::instance(), &QCoreApplication::quit);
    };
    QObject::connect(&end, &QTimer::timeout, finish);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!view.isPlaying()) {
            end.stop();
            finish();
        }
    });
    end.start(int(seconds * 1000.0));
    poll.start();
    QCoreApplication::exec();
    return 0;
}
