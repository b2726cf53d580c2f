/*
 * Builds quiz records from a few arguments, so a test can foresee what should come back from the
 * store. The questions and players are made first and then moved into a whole quiz. No id is set,
 * since writing a quiz is what numbers it.
 */
#pragma once
// Quizzes made by hand for the statistics tests.

#include "Source/statistics/QuizRecord.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace statisticssamples {

// One question: the song `title` by `artist`, asked as `kind`, judged
// `result` after `seconds` for `points`, answered by player `player`.
inline AskedQuestion question(const QString &title, const QString &artist, QuestionType kind,
                              AnswerResult result, double seconds, int points, int player = 0)
{
    AskedQuestion asked;
    asked.title = title;
    asked.artist = artist;
    asked.album = artist + QStringLiteral(" Album");
    asked.persistentID = QStringLiteral("ID-") + title;
    asked.location = QStringLiteral("file:///music/") + title + QStringLiteral(".m4a");
    asked.kind = kind;
    // The title stands in row 0, hence the correct row below. The other two hold a comma, quotes
    // and a line break, which must survive storing.
    asked.answers = {title, QStringLiteral("Other, \"quoted\""), QStringLiteral("Line\nbreak")};
    asked.correctRow = 0;
    asked.result = result;
    // Result 0 is right and picks row 0, 1 is wrong and picks row 2; anything else was unanswered,
    // with -1 for no row.
    asked.chosenRow = result == 0 ? 0 : result == 1 ? 2 : -1;
    asked.player = result == 2 ? -1 : player;
    asked.answerSeconds = seconds;
    asked.points = result == 0 ? points : 0;
    return asked;
}

inline QuizPlayer player(const QString &name, int score, int right, int wrong, int unanswered)
{
    QuizPlayer who;
    who.name = name;
    who.score = score;
    who.answeredCorrectly = right;
    who.answeredIncorrectly = wrong;
    who.unansweredQuestions = unanswered;
    return who;
}

inline QuizRecord quiz(const QString &playlist, std::int64_t playlistID, int day,
                       std::vector<QuizPlayer> players, std::vector<AskedQuestion> questions,
                       bool endedEarly = false)
{
    QuizRecord record;
    record.playedAt = QDateTime(QDate(2026, 12, day), QTime(20, 15, 30, 250), Qt::UTC);
    record.library = QStringLiteral("/home/ann/Music/iTunes/iTunes Music Library.xml");
    record.playlistID = playlistID;
    record.playlistName = playlist;
    // A quiz ended early was meant to have two more questions: with two asked, the count is 4.
    record.questionCount = endedEarly ? int(questions.size()) + 2 : int(questions.size());
    record.endedEarly = endedEarly;
    record.players = std::move(players);
    record.questions = std::move(questions);
    return record;
}

} // namespace statisticssamples
