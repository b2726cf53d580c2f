/*
 * Turns a quiz course into a self-contained record and picks the one score that stands for it.
 */
#include "Source/statistics/QuizRecord.h"

#include <algorithm>

std::int32_t QuizRecord::score() const
{
    // Without players the result is 0; with 300 and 450 it is 450.
    std::int32_t best = 0;
    for (const QuizPlayer &player : players)
        best = std::max(best, player.score);
    return best;
}

QuizRecord QuizRecord::fromCourse(const QuizCourse &course, const QString &library,
                                  std::optional<std::int64_t> playlistID,
                                  const QString &playlistName, const QDateTime &playedAt)
{
    // `id` keeps its 0, since the store has not numbered the quiz yet.
    QuizRecord record;
    record.playedAt = playedAt.toUTC();
    record.library = library;
    record.playlistID = playlistID;
    record.playlistName = playlistName;
    record.questionCount = course.totalQuestions();
    record.endedEarly = !course.isOver();
    record.players = course.players();
    record.questions = course.questions();
    return record;
}
