#pragma once

#include "Source/quiz/QuizCourse.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// One quiz as the statistics keep it: when and on what it was played, who
// played, and every question with its answer, time and points. A copy of
// the quiz course's record, so it can travel to the store's thread while
// the next quiz begins.
struct QuizRecord
{
    std::int64_t id = 0; // the store's number, 0 before it is stored
    QDateTime playedAt;  // when it ended, in UTC
    QString library;     // the library file or music folder it was played from
    std::optional<std::int64_t> playlistID;
    QString playlistName;
    std::int32_t questionCount = 0; // the number of questions it was set for
    bool endedEarly = false;        // ended by the player before its last question
    std::vector<QuizPlayer> players;
    std::vector<AskedQuestion> questions;

    bool isParty() const { return players.size() > 1; }
    // The score that stands for the quiz: the solo player's, or the best
    // one of a party game.
    std::int32_t score() const;

    static QuizRecord fromCourse(const QuizCourse &course, const QString &library,
                                 std::optional<std::int64_t> playlistID,
                                 const QString &playlistName, const QDateTime &playedAt);
};
