/*
 * Stands in for a real movie backend without making sound. An opener turns a path into a
 * SilentTrack, and each movie opened works from its own copy of it. No timer or thread runs: a
 * playing movie keeps a base position and the clock time it was taken at, and works out the rest
 * when asked. Whatever changes the position or the playing state must therefore reset that pair
 * together.
 */
#include "media/SilentBackend.h"

#include "media/MediaModule.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cmath>

namespace media {

SilentBackend::SilentBackend(Opener opener)
    : m_opener(opener ? std::move(opener) : Opener(&SilentBackend::probe))
{
}

std::optional<SilentTrack> SilentBackend::probe(const QString &path)
{
    // Loaded at the first probe and kept, so the check below can use it without capturing it.
    static const LoadedBackend offline = loadBackend(BackendKind::Offline);
    if (!offline.backend)
        return std::nullopt;
    const auto movie = offline.backend->openMovie(path).movie;
    if (!movie)
        return std::nullopt;
    // The length may still be an estimate until this returns, so it comes before the reads below.
    movie->waitForDuration();
    SilentTrack track;
    track.duration = movie->duration();
    track.durationExact = movie->exactDuration().has_value();
    track.codec = movie->codec();
    track.sampleRate = movie->sampleRate();
    track.channels = movie->channels();
    // Opened again for each check: the game checks a start once per question.
    track.check = [path](TimeValue time) {
        const auto checked = offline.backend->openMovie(path).movie;
        if (!checked)
            return StartCheck{StartOutcome::NoAudio, -1, QStringLiteral("cannot be opened again")};
        return checked->checkStart(time);
    };
    return track;
}

OpenResult SilentBackend::openMovie(const QString &path)
{
    const auto track = m_opener(path);
    if (!track)
        return {nullptr, QStringLiteral("cannot be played")};
    return {std::make_shared<SilentMovie>(*track), {}};
}

OutputDescription SilentBackend::output() const
{
    return {QStringLiteral("silent"), 48000, 2, QStringLiteral("f32")};
}

SilentMovie::SilentMovie(const SilentTrack &track) : m_track(track) {}

std::optional<TimeValue> SilentMovie::exactDuration() const
{
    if (!m_track.durationExact)
        return std::nullopt;
    return m_track.duration;
}

StartCheck SilentMovie::checkStart(TimeValue time)
{
    if (m_track.check)
        return m_track.check(time);
    const TimeValue start = std::max<TimeValue>(time, 0);
    if (start >= end())
        return {StartOutcome::PastTheEnd, -1, QStringLiteral("its sound ends before")};
    return {StartOutcome::Sound, start, {}};
}

double SilentMovie::elapsedUnits() const
{
    return m_playing ? (platform::clock().now() - m_startedAt) * kTimeScale : 0.0;
}

TimeValue SilentMovie::time() const
{
    // Whole units only, capped at the end of the sound. A position set beyond that end stays put:
    // with duration 1000, sound end 200 and setTime(500), this gives 500, not 200.
    const double position = m_position + std::floor(elapsedUnits());
    return TimeValue(std::min<double>(position, std::max(end(), m_position)));
}

void SilentMovie::setTime(TimeValue time)
{
    m_position = std::clamp<TimeValue>(time, 0, m_track.duration);
    if (m_playing)
        m_startedAt = platform::clock().now();
}

void SilentMovie::start()
{
    if (isPlaying())
        return;
    // m_playing stays true after the sound runs out, so time() still counts the elapsed part here.
    m_position = time();
    m_playing = true;
    m_holdsOutput = true;
    m_startedAt = platform::clock().now();
}

void SilentMovie::stop()
{
    // Not isPlaying(): a movie that ran out must still give up the output.
    if (!m_playing)
        return;
    // Read before m_playing is cleared, or the elapsed part would count as 0.
    m_position = time();
    m_playing = false;
    m_holdsOutput = false;
}

bool SilentMovie::isPlaying() const
{
    return m_playing && m_position + elapsedUnits() < end();
}

} // namespace media
