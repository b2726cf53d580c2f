#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

class Playlist;
class Track;
class TrackFileCheck;

// Chooses the tracks a quiz asks about: at random among the quiz's
// playlist, none played lately, none whose file is missing or that is too
// short. Files are judged by the check of the track files; a track it has
// not reached yet is judged here, a few per question, and past that the
// picker says it waits for the check rather than block the event loop.
class TrackPicker
{
public:
    explicit TrackPicker(TrackFileCheck &files) : m_files(files) {}

    // Takes the tracks of the quiz's playlist (none for null).
    void beginQuiz(const Playlist *playlist);
    // The library goes: nothing of it may be kept.
    void forgetLibrary();
    // A new question's budget of judgements and picks.
    void beginQuestion();

    // A track to ask about, or null; `localPath` is where its file lies.
    // Null with waitsForCheck() when the check must come further first.
    const Track *selectNextTrack(QString &localPath);
    bool waitsForCheck() const { return m_waitsForCheck; }
    // Every track may come again.
    void forgetRecentlyPlayed() { m_recentlyPlayed.clear(); }
    std::size_t recentlyPlayedCount() const { return m_recentlyPlayed.size(); }

private:
    // Whether the quiz's tracks can give a question at all, as far as the
    // check knows; asked once per quiz after the check has finished.
    bool quizHasPlayableTrack(std::int64_t minimumSeconds);
    // The entry in the library's "Tracks" that a track stands for: each
    // playlist has Track objects of its own, and a song heard on one
    // playlist must not come back at once on another.
    static std::uint64_t playedTrackKey(const Track &track);

    TrackFileCheck &m_files;
    std::vector<const Track *> m_tracks; // the quiz's playlist, in order
    std::unordered_set<std::uint64_t> m_recentlyPlayed;
    int m_judgementsLeft = 0;
    int m_picksLeft = 0; // while the check runs
    bool m_waitsForCheck = false;
    std::optional<bool> m_quizHasPlayableTrack; // once known
};
