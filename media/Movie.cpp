/*
 * Keeps the one installed backend and sends the opening of movies and questions about the sound
 * output through it, beside the parts that movies and their view share. The backend is made on
 * first need; when its module cannot be loaded, one that refuses every movie is installed instead.
 * The handler for sound output changes is stored apart from the backend, so it can be set before
 * one exists and passes to each one installed. No lock guards either.
 */
#include "media/Movie.h"

#include "media/MediaModule.h"
#include "platform/TrackLocation.h"

#include <algorithm>
#include <limits>

namespace media {

TimeValue timeForFrames(std::int64_t frames, int rate)
{
    // The product is formed in 64 bits and divided last, so only the final fraction is lost: at
    // 44100 Hz, 100 frames give 60000 / 44100 = 1. The rate must not be 0.
    const std::int64_t time = frames * kTimeScale / rate;
    return TimeValue(std::min<std::int64_t>(time, std::numeric_limits<TimeValue>::max()));
}

namespace {

std::unique_ptr<MediaBackend> &installedBackend()
{
    static std::unique_ptr<MediaBackend> installed;
    return installed;
}

SoundOutputHandler &soundOutputWatcher()
{
    static SoundOutputHandler watcher;
    return watcher;
}

// Without its module the game still runs: it says why it has no sound, and
// every track is one it cannot play.
class UnavailableBackend final : public MediaBackend
{
public:
    explicit UnavailableBackend(QString error) : m_error(std::move(error)) {}
    OpenResult openMovie(const QString &) override { return {nullptr, m_error}; }
    OutputDescription output() const override { return {QStringLiteral("none"), 0, 0, {}}; }
    bool soundOutputAvailable() const override { return false; }
    QString soundOutputError() const override { return m_error; }

private:
    QString m_error;
};

} // namespace

QString startOutcomeName(StartOutcome outcome)
{
    switch (outcome) {
    case StartOutcome::Sound:
        return QStringLiteral("sound");
    case StartOutcome::Silence:
        return QStringLiteral("silence");
    case StartOutcome::PastTheEnd:
        return QStringLiteral("past the end");
    case StartOutcome::SeekFailed:
        return QStringLiteral("seek failed");
    case StartOutcome::NoAudio:
        return QStringLiteral("no audio");
    case StartOutcome::Unchecked:
        // Leaves the switch instead of returning, so that a value outside the enum gets a name
        // too.
        break;
    }
    return QStringLiteral("unchecked");
}

StartCheck Movie::checkStart(TimeValue time)
{
    // A negative time counts as 0, so a movie of no length is past its end even there.
    if (std::max<TimeValue>(time, 0) >= duration())
        return {StartOutcome::PastTheEnd, -1, QStringLiteral("at or past the duration")};
    return {StartOutcome::Sound, std::max<TimeValue>(time, 0), {}};
}

void Movie::setLoudnessGain(float gain)
{
    // The negated test refuses NaN along with negative gains. A first gain of 1 still gets
    // through, because m_loudnessMatched is false until then.
    if (!(gain >= 0) || (gain == m_loudnessGain && m_loudnessMatched))
        return;
    m_loudnessGain = gain;
    m_loudnessMatched = true;
    loudnessGainChanged();
}

MovieView::MovieView(QObject *parent) : QObject(parent) {}

MovieView::~MovieView()
{
    // Others may share the movie, so letting go of it need not end its sound.
    if (m_movie)
        m_movie->stop();
}

void MovieView::setMovie(std::shared_ptr<Movie> movie)
{
    // Setting the same movie again must not interrupt it; another one, or null, stops it.
    if (m_movie && m_movie != movie)
        m_movie->stop();
    m_movie = std::move(movie);
}

void MovieView::start(QObject *)
{
    if (m_movie)
        m_movie->start();
}

void MovieView::stop(QObject *)
{
    if (m_movie)
        m_movie->stop();
}

bool MovieView::isPlaying() const
{
    return m_movie && m_movie->isPlaying();
}

MediaBackend &backend()
{
    auto &installed = installedBackend();
    if (!installed) {
        LoadedBackend loaded = loadBackend();
        // A failed load is installed as well, so later openings report the loader's reason until
        // setBackend() replaces it.
        installed = loaded.backend ? std::move(loaded.backend)
                                   : std::make_unique<UnavailableBackend>(loaded.error);
        installed->setSoundOutputHandler(soundOutputWatcher());
    }
    return *installed;
}

std::unique_ptr<MediaBackend> setBackend(std::unique_ptr<MediaBackend> backend)
{
    auto &installed = installedBackend();
    // The one replaced tells nobody any more, whoever keeps it.
    if (installed)
        installed->setSoundOutputHandler({});
    // From here `backend` holds the one replaced, which the caller receives.
    std::swap(installed, backend);
    if (installed)
        installed->setSoundOutputHandler(soundOutputWatcher());
    return backend;
}

// m_backend is declared first, so the raw pointer is read before the move empties the argument.
ScopedBackend::ScopedBackend(std::unique_ptr<MediaBackend> backend)
    : m_backend(backend.get()), m_previous(setBackend(std::move(backend)))
{
}

ScopedBackend::~ScopedBackend()
{
    // The result is dropped, which destroys the backend installed until now; references from get()
    // end here, and nested scopes must close in reverse order.
    setBackend(std::move(m_previous));
}

OpenResult openMovieAtLocation(const QString &location, const platform::LibraryPlace &place)
{
    // FFmpeg's file protocol neither decodes %XX nor knows "localhost".
    const QString path = platform::localPathForLocation(location, place);
    if (path.isEmpty())
        return {nullptr, QStringLiteral("no such file")};
    return backend().openMovie(path);
}

OpenResult openMovieAtLocation(const QString &location)
{
    return openMovieAtLocation(location, platform::LibraryPlace{});
}

OpenResult openMovieAtPath(const QString &path)
{
    return backend().openMovie(path);
}

bool soundOutputAvailable()
{
    return backend().soundOutputAvailable();
}

QString soundOutputError()
{
    return backend().soundOutputError();
}

void watchSoundOutput(SoundOutputHandler handler)
{
    soundOutputWatcher() = std::move(handler);
    // Looks at the slot itself, since backend() would make a backend just to give it the handler.
    if (auto &installed = installedBackend())
        installed->setSoundOutputHandler(soundOutputWatcher());
}

} // namespace media
