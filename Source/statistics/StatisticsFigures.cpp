/*
 * Adds quizzes into running totals and turns these into the figures to show. Each quiz is counted
 * twice by the same code, once in the group for all quizzes and once in that of its playlist.
 * Averages, the choice of songs and the sorting wait until the result is asked for; that works on
 * a copy, so more quizzes can be added afterwards. Quizzes must be added in the order played,
 * since score points are appended as they come and the last quiz names its playlist.
 */
#include "Source/statistics/StatisticsFigures.h"

#include <algorithm>

namespace {

// What tells a song apart: its persistent id, else its file, else its facts.
QString songKey(const AskedQuestion &asked)
{
    if (!asked.persistentID.isEmpty())
        return asked.persistentID;
    if (!asked.location.isEmpty())
        return asked.location;
    // The line breaks keep the parts apart: title "AB" with artist "C" must not give the key of
    // "A" with "BC".
    return asked.title + u'\n' + asked.artist + u'\n' + asked.album;
}

// Without an id a second line break goes before the name, so a playlist named "12" and one with id
// 12 get different keys.
QString playlistKey(const QuizRecord &quiz)
{
    return quiz.library + u'\n' +
           (quiz.playlistID ? QString::number(*quiz.playlistID) : u'\n' + quiz.playlistName);
}

} // namespace

void StatisticsTally::add(const QuizRecord &quiz)
{
    m_all.add(quiz);
    Group &group = m_playlists[playlistKey(quiz)];
    group.add(quiz);
    // The name it was last played under.
    group.figures.playlistName = quiz.playlistName;
    group.figures.library = quiz.library;
}

void StatisticsTally::Group::add(const QuizRecord &quiz)
{
    ++figures.quizzes;
    if (quiz.endedEarly) {
        ++figures.endedEarly;
    } else {
        const std::int32_t score = quiz.score();
        // `completed` does not count this quiz yet, so the first score is taken as it is: a first
        // score of -50 gives a best of -50, not 0.
        figures.best = completed ? std::max(figures.best, score) : score;
        scoreSum += score;
        ++completed;
        figures.scores.push_back({quiz.playedAt, score});
    }
    std::int32_t run = 0;
    for (const AskedQuestion &asked : quiz.questions) {
        const bool right = asked.result == 0;
        KindFigures &kind = kinds[asked.kind];
        kind.kind = asked.kind;
        ++kind.asked;
        kind.right += right;
        // Result 2 counts as asked and ends a run, but its seconds stay out of the average answer
        // time.
        if (asked.result != 2) {
            answerSecondsSum += asked.answerSeconds;
            ++answered;
        }
        run = right ? run + 1 : 0;
        figures.longestRun = std::max(figures.longestRun, run);
        SongFigures &song = songs[songKey(asked)];
        song.title = asked.title;
        song.artist = asked.artist;
        ++song.asked;
        song.right += right;
    }
    if (!quiz.isParty())
        return;
    for (std::size_t i = 0; i < quiz.players.size(); ++i) {
        const QuizPlayer &who = quiz.players[i];
        PlayerFigures &player = players[who.name];
        player.name = who.name;
        ++player.quizzes;
        player.right += who.answeredCorrectly;
        player.wrong += who.answeredIncorrectly;
        if (!quiz.endedEarly) {
            std::int32_t &done = playerCompleted[who.name];
            player.best = done ? std::max(player.best, who.score) : who.score;
            playerScoreSums[who.name] += who.score;
            ++done;
        }
    }
}

Figures StatisticsTally::Group::result() const
{
    Figures result = figures;
    result.average = completed ? double(scoreSum) / completed : 0.0;
    result.averageAnswerSeconds = answered ? answerSecondsSum / answered : 0.0;
    for (const auto &[type, kind] : kinds)
        result.kinds.push_back(kind);
    for (const SongFigures &song : songs) {
        if (song.asked < kMinimumAsked)
            continue;
        // With 1 right of 3, 2 < 3 makes the song missed; with 2 of 3, 4 > 3 makes it known; 2 of
        // 4 is in neither list.
        if (2 * song.right < song.asked)
            result.alwaysMissed.push_back(song);
        else if (2 * song.right > song.asked)
            result.knownBest.push_back(song);
    }
    // Ties go to the song asked more often, then by title, so the lists
    // stand still from one opening to the next.
    const auto order = [](bool leastKnownFirst) {
        return [leastKnownFirst](const SongFigures &a, const SongFigures &b) {
            // Compares the shares without dividing: for 2 of 3 against 3 of 4, 2 * 4 = 8 is less
            // than 3 * 3 = 9. The 64-bit products cannot overflow.
            const std::int64_t left = std::int64_t(a.right) * b.asked;
            const std::int64_t right = std::int64_t(b.right) * a.asked;
            if (left != right)
                return leastKnownFirst ? left < right : left > right;
            if (a.asked != b.asked)
                return a.asked > b.asked;
            return a.title.localeAwareCompare(b.title) < 0;
        };
    };
    for (auto [list, leastKnownFirst] :
         {std::pair{&result.alwaysMissed, true}, std::pair{&result.knownBest, false}}) {
        std::sort(list->begin(), list->end(), order(leastKnownFirst));
        // Cut only after sorting, so that the songs kept are the extreme ones.
        if (list->size() > kSongsListed)
            list->resize(kSongsListed);
    }
    for (const auto &[name, player] : players) {
        PlayerFigures each = player;
        const auto done = playerCompleted.find(name);
        // A player with no finished quiz keeps the average 0. at() finds its entry because add()
        // writes the sum and the count together.
        if (done != playerCompleted.end() && done->second > 0)
            each.average = double(playerScoreSums.at(name)) / done->second;
        result.players.push_back(each);
    }
    return result;
}

StatisticsFigures StatisticsTally::figures() const
{
    StatisticsFigures result;
    result.all = m_all.result();
    for (const auto &[key, group] : m_playlists)
        result.playlists.push_back(group.result());
    std::sort(result.playlists.begin(), result.playlists.end(),
              [](const Figures &a, const Figures &b) {
                  const int byName = a.playlistName.localeAwareCompare(b.playlistName);
                  return byName != 0 ? byName < 0 : a.library < b.library;
              });
    return result;
}
