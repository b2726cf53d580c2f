/*
 * Writes the stored quizzes as comma-separated text, one row for each question, with the quiz's
 * own columns repeated on every row. exportStore() streams the quizzes through writeQuiz() one at
 * a time, so the whole history is not held in memory. Header and rows are built separately and
 * must list their 28 columns in the same order. The target file is replaced only after everything
 * has been read and written.
 */
#include "Source/statistics/StatisticsCsv.h"

#include <QSaveFile>
#include <QStringList>
#include <QTextStream>

#include <array>

namespace {

// The kinds by their stable names (the game's labels are translated).
QString kindName(QuestionType kind)
{
    // Indexed by the kind's numeric value, so the order here must follow the enumeration.
    static const std::array<const char *, 5> names = {"title", "album", "artist", "year",
                                                      "composer"};
    // A kind outside the table is written as its number, 7 as "7", so the row is kept and the
    // array is not read past its end.
    return kind >= 0 && std::size_t(kind) < names.size() ? QString::fromLatin1(names[kind])
                                                         : QString::number(kind);
}

QString resultName(AnswerResult result)
{
    // Any value but 0 and 1 counts as unanswered.
    return result == 0   ? QStringLiteral("right")
           : result == 1 ? QStringLiteral("wrong")
                         : QStringLiteral("unanswered");
}

// Shared by header and rows: changing it in one place only would shift every column after the
// answers.
constexpr int kAnswerColumns = 5;

void writeLine(QTextStream &out, const QStringList &fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString &each : fields)
        quoted.append(StatisticsCsv::field(each));
    // Ends lines with CR LF, the usual form for CSV, on every platform.
    out << quoted.join(u',') << "\r\n";
}

} // namespace

namespace StatisticsCsv {

QString field(const QString &text)
{
    // Only a comma, a quote or a line break can be misread by a CSV reader; other text goes out
    // unchanged.
    const bool quote =
        text.contains(u',') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r');
    if (!quote)
        return text;
    QString doubled = text;
    // A quote inside a quoted field is written twice: say "hi" becomes "say ""hi""" with the outer
    // quotes added.
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

QString headerLine()
{
    QStringList columns = {QStringLiteral("quiz"),          QStringLiteral("played_at"),
                           QStringLiteral("library"),       QStringLiteral("playlist_id"),
                           QStringLiteral("playlist"),      QStringLiteral("questions"),
                           QStringLiteral("mode"),          QStringLiteral("ended_early"),
                           QStringLiteral("players"),       QStringLiteral("score"),
                           QStringLiteral("question"),      QStringLiteral("title"),
                           QStringLiteral("artist"),        QStringLiteral("album"),
                           QStringLiteral("persistent_id"), QStringLiteral("location"),
                           QStringLiteral("kind")};
    for (int i = 1; i <= kAnswerColumns; ++i)
        columns.append(QStringLiteral("answer_%1").arg(i));
    columns << QStringLiteral("correct_answer") << QStringLiteral("answer_given")
            << QStringLiteral("player") << QStringLiteral("result")
            << QStringLiteral("answer_seconds") << QStringLiteral("points");
    // Joined without field(), as none of these fixed names holds a character that needs quoting.
    return columns.join(u',');
}

void writeQuiz(QTextStream &out, const QuizRecord &quiz)
{
    QStringList players;
    for (const QuizPlayer &player : quiz.players)
        players.append(QStringLiteral("%1: %2").arg(player.name).arg(player.score));
    // Built once for each quiz and copied into every row, so a row can be filtered or sorted
    // without its neighbours. A quiz without questions writes no row at all.
    const QStringList quizFields = {QString::number(quiz.id),
                                    quiz.playedAt.toUTC().toString(Qt::ISODateWithMs),
                                    quiz.library,
                                    quiz.playlistID ? QString::number(*quiz.playlistID) : QString(),
                                    quiz.playlistName,
                                    QString::number(quiz.questionCount),
                                    quiz.isParty() ? QStringLiteral("party")
                                                   : QStringLiteral("solo"),
                                    quiz.endedEarly ? QStringLiteral("yes") : QStringLiteral("no"),
                                    quiz.isParty() ? players.join(QStringLiteral("; ")) : QString(),
                                    QString::number(quiz.score())};
    for (std::size_t i = 0; i < quiz.questions.size(); ++i) {
        const AskedQuestion &asked = quiz.questions[i];
        QStringList fields = quizFields;
        fields << QString::number(i + 1) << asked.title << asked.artist << asked.album
               << asked.persistentID << asked.location << kindName(asked.kind);
        // Questions with fewer answers are padded with empty fields; three answers leave answer_4
        // and answer_5 empty and the later columns in place.
        for (int row = 0; row < kAnswerColumns; ++row)
            fields << (row < asked.answers.size() ? asked.answers[row] : QString());
        // Checked at both ends before it is used as an index; a question with no such player gets
        // an empty name.
        const bool someone = asked.player >= 0 && std::size_t(asked.player) < quiz.players.size();
        fields << asked.correctAnswer() << asked.chosenAnswer()
               << (someone ? quiz.players[std::size_t(asked.player)].name : QString())
               << resultName(asked.result) << QString::number(asked.answerSeconds, 'f', 3)
               << QString::number(asked.points);
        writeLine(out, fields);
    }
}

StoreResult exportStore(const StatisticsStore &store, const QString &path)
{
    // Writes to a temporary file and puts it in place on commit(), so a failed export leaves an
    // earlier file at this path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {StoreStatus::CannotOpen, file.errorString()};
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    out << headerLine() << "\r\n";
    // `Detail::Whole` is asked for by name because the rows use the answers and track fields of
    // each question.
    const StoreResult read = store.forEachQuiz(
        [&out](const QuizRecord &quiz) { writeQuiz(out, quiz); }, StatisticsStore::Detail::Whole);
    if (!read) {
        // The rows written so far are dropped, so a reading that broke off does not leave a short
        // file that looks complete.
        file.cancelWriting();
        return read;
    }
    // The stream keeps text in its own buffer; without this the last rows could be missing when
    // the file is committed.
    out.flush();
    // The stream's state is tested first: after a failed write commit() is not called and the
    // temporary file is discarded.
    if (out.status() != QTextStream::Ok || !file.commit())
        return {StoreStatus::Failed, file.errorString()};
    return {};
}

} // namespace StatisticsCsv
