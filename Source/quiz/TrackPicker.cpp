#include "Source/quiz/TrackPicker.h"

#include "Source/music/Playlist.h"
#include "Source/music/Track.h"
#include "Source/music/TrackFileCheck.h"
#include "Source/quiz/ArrayAdditions.h"
#include "Source/startup/GamePreferences.h"

namespace {

// Tracks the check has not reached that one question judges itself: a few
// stats each, a millisecond or two at most.
constexpr int kTrackJudgementsPerQuestion = 64;
// Picks one question makes while the check runs: well under a millisecond.
constexpr int kTrackPicksPerQuestion = 20000;

} // namespace

void TrackPicker::beginQuiz(const Playlist *playlist)
{
    m_tracks.clear();
    m_quizHasPlayableTrack.reset();
    if (!playlist)
        return;
    m_tracks.reserve(playlist->tracks().size());
    for (const Track &track : playlist->tracks())
        m_tracks.push_back(&track);
}

void TrackPicker::forgetLibrary()
{
    m_tracks.clear();
    m_recentlyPlayed.clear();
    m_quizHasPlayableTrack.reset();
}

void TrackPicker::beginQuestion()
{
    m_judgementsLeft = kTrackJudgementsPerQuestion;
    m_picksLeft = kTrackPicksPerQuestion;
    m_waitsForCheck = false;
}

std::uint64_t TrackPicker::playedTrackKey(const Track &track)
{
    // A track made apart from a library is only itself.
    if (track.index() != Track::noIndex)
        return track.index();
    return (std::uint64_t(1) << 63) | reinterpret_cast<std::uintptr_t>(&track);
}

const Track *TrackPicker::selectNextTrack(QString &localPath)
{
    const std::int64_t minimumSeconds = GamePreferences::minimumTrackSeconds();
    // A large playlist whose files are all gone would otherwise cost as many
    // picks as it has tracks, ten times per question.
    if (!quizHasPlayableTrack(minimumSeconds))
        return nullptr;
    const std::size_t tries = m_tracks.size();
    // While the check runs, a large playlist whose files are mostly judged
    // missing would take its full count of picks, ten times: past a bound
    // the set-up waits for the check instead.
    const bool checking = !m_files.isFinished();
    for (std::size_t i = 0; i < tries; ++i) {
        if (checking && m_picksLeft-- <= 0) {
            m_waitsForCheck = true;
            return nullptr;
        }
        const Track *track = anyObject(m_tracks);
        // The cheap tests first: the file system is asked only about tracks
        // not played lately and that the check has not judged.
        if (m_recentlyPlayed.contains(playedTrackKey(*track)))
            continue;
        TrackFileState state = m_files.state(*track);
        if (state == TrackFileState::Missing || state == TrackFileState::NoFile)
            continue;
        const plist::Value totalTime = track->valueForUndefinedKey("Total Time");
        const std::int64_t seconds = totalTime.isInteger() ? totalTime.integer() / 1000 : 0;
        if (seconds < minimumSeconds)
            continue;
        if (state == TrackFileState::Unchecked) {
            // Judging many here would block the event loop on a library
            // whose files are gone: past a few, the check's workers decide.
            if (m_judgementsLeft <= 0) {
                m_waitsForCheck = true;
                return nullptr;
            }
            --m_judgementsLeft;
            state = m_files.judge(*track);
            if (state != TrackFileState::Found)
                continue;
        }
        localPath = m_files.path(*track);
        m_recentlyPlayed.insert(playedTrackKey(*track));
        return track;
    }
    return nullptr;
}

bool TrackPicker::quizHasPlayableTrack(std::int64_t minimumSeconds)
{
    if (m_quizHasPlayableTrack)
        return *m_quizHasPlayableTrack;
    if (!m_files.isFinished())
        return true; // not known yet: the picks find out
    // No file found in the whole library: known without a pass over the
    // playlist. A file that vanishes later is met where its movie opens.
    bool playable = false;
    for (std::size_t i = 0; m_files.foundCount() > 0 && i < m_tracks.size(); ++i) {
        const Track *track = m_tracks[i];
        if (m_files.state(*track) == TrackFileState::Found &&
            m_files.seconds(*track) >= minimumSeconds) {
            playable = true;
            break;
        }
    }
    m_quizHasPlayableTrack = playable;
    return playable;
}
