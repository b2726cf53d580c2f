#include "media/Movie.h"

#include "media/FfmpegMovie.h"
#include "platform/TrackLocation.h"

#include <algorithm>
#include <limits>

namespace media {

TimeValue timeForFrames(std::int64_t frames, int rate)
{
    const std::int64_t time = frames * kTimeScale / rate;
    return TimeValue(std::min<std::int64_t>(time, std::numeric_limits<TimeValue>::max()));
}

namespace {

std::unique_ptr<MediaBackend> &installedBackend()
{
    static std::unique_ptr<MediaBackend> installed;
    return installed;
}

} // namespace

MovieView::MovieView(QObject *parent) : QObject(parent) {}

MovieView::~MovieView()
{
    if (m_movie)
        m_movie->stop();
}

void MovieView::setMovie(std::shared_ptr<Movie> movie)
{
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
    if (!installed)
        installed = std::make_unique<FfmpegBackend>();
    return *installed;
}

std::unique_ptr<MediaBackend> setBackend(std::unique_ptr<MediaBackend> backend)
{
    std::swap(installedBackend(), backend);
    return backend;
}

ScopedBackend::ScopedBackend(std::unique_ptr<MediaBackend> backend)
    : m_backend(backend.get()), m_previous(setBackend(std::move(backend)))
{
}

ScopedBackend::~ScopedBackend()
{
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

} // namespace media
