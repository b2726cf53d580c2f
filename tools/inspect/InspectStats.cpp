// tonrix-inspect stats: the figures of the statistics page and the last
// quizzes with their questions, read from the statistics database without
// changing it (read-only connection: no file is made, moved or migrated).
#include "tools/inspect/InspectCommands.h"

#include "Source/quiz/QuestionKinds.h"
#include "Source/statistics/StatisticsFigures.h"
#include "Source/statistics/StatisticsStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cstdio>

namespace {

// Reads the stored quizzes through a tally and prints the result either as one JSON object or as
// indented text. The store is opened first, passes the quizzes to the tally for the figures, and
// then hands over the last few as full records; both forms are built from these same figures and
// records. The total and the playlists share one function in each form, so a new figure has to be
// added to both functions. The names here are indexed by the question type's number, so their
// order must follow its values.
const char *const kKindNames[] = {"title", "album", "artist", "year", "composer"};

// A kind outside the table is printed as its bare number, so 7 gives "7" and nothing is read past
// the table's end. A sixth name needs the bound raised as well.
QString kindName(QuestionType kind)
{
    return kind >= 0 && kind < 5 ? QString::fromLatin1(kKindNames[kind]) : QString::number(kind);
}

// Only 0 and 1 are told apart; whatever else a record holds counts as unanswered.
QString resultName(AnswerResult result)
{
    return result == 0   ? QStringLiteral("right")
           : result == 1 ? QStringLiteral("wrong")
                         : QStringLiteral("unanswered");
}

QJsonArray songsJson(const std::vector<SongFigures> &songs)
{
    QJsonArray list;
    for (const SongFigures &song : songs)
        list.append(QJsonObject{{QStringLiteral("title"), song.title},
                                {QStringLiteral("artist"), song.artist},
                                {QStringLiteral("asked"), song.asked},
                                {QStringLiteral("right"), song.right}});
    return list;
}

QJsonObject figuresJson(const Figures &figures)
{
    QJsonObject object;
    // Both keys are left out only when both texts are null. isNull, unlike isEmpty, keeps them for
    // a playlist whose name is an empty but present text.
    if (!figures.playlistName.isNull() || !figures.library.isNull()) {
        object[QStringLiteral("playlist")] = figures.playlistName;
        object[QStringLiteral("library")] = figures.library;
    }
    object[QStringLiteral("quizzes")] = figures.quizzes;
    object[QStringLiteral("endedEarly")] = figures.endedEarly;
    object[QStringLiteral("bestScore")] = figures.best;
    object[QStringLiteral("averageScore")] = figures.average;
    object[QStringLiteral("averageAnswerSeconds")] = figures.averageAnswerSeconds;
    object[QStringLiteral("longestRun")] = figures.longestRun;
    // An object keyed by name does not keep the order of figures.kinds, since QJsonObject sorts
    // its keys. Of two entries with the same name only the later would remain.
    QJsonObject kinds;
    for (const KindFigures &kind : figures.kinds)
        kinds[kindName(kind.kind)] =
            QJsonObject{{QStringLiteral("asked"), kind.asked},
                        {QStringLiteral("right"), kind.right},
                        {QStringLiteral("percentRight"), kind.percentRight()}};
    object[QStringLiteral("kinds")] = kinds;
    // An array keeps the order of the points. The times carry milliseconds, so two quizzes within
    // the same second can still be told apart.
    QJsonArray scores;
    for (const ScorePoint &point : figures.scores)
        scores.append(
            QJsonObject{{QStringLiteral("playedAt"), point.playedAt.toString(Qt::ISODateWithMs)},
                        {QStringLiteral("score"), point.score}});
    object[QStringLiteral("scores")] = scores;
    object[QStringLiteral("alwaysMissed")] = songsJson(figures.alwaysMissed);
    object[QStringLiteral("knownBest")] = songsJson(figures.knownBest);
    QJsonArray players;
    for (const PlayerFigures &player : figures.players)
        players.append(QJsonObject{{QStringLiteral("name"), player.name},
                                   {QStringLiteral("quizzes"), player.quizzes},
                                   {QStringLiteral("bestScore"), player.best},
                                   {QStringLiteral("averageScore"), player.average},
                                   {QStringLiteral("right"), player.right},
                                   {QStringLiteral("wrong"), player.wrong}});
    object[QStringLiteral("players")] = players;
    return object;
}

// Writes one stored quiz in full. What is absent becomes null and not an invented number or text:
// the playlist's id, the answer given and the player.
QJsonObject quizJson(const QuizRecord &quiz)
{
    QJsonArray players;
    for (const QuizPlayer &player : quiz.players)
        players.append(QJsonObject{{QStringLiteral("name"), player.name},
                                   {QStringLiteral("score"), player.score},
                                   {QStringLiteral("right"), player.answeredCorrectly},
                                   {QStringLiteral("wrong"), player.answeredIncorrectly},
                                   {QStringLiteral("unanswered"), player.unansweredQuestions}});
    QJsonArray questions;
    for (const AskedQuestion &asked : quiz.questions) {
        QJsonObject question{{QStringLiteral("title"), asked.title},
                             {QStringLiteral("artist"), asked.artist},
                             {QStringLiteral("album"), asked.album},
                             {QStringLiteral("persistentID"), asked.persistentID},
                             {QStringLiteral("location"), asked.location},
                             {QStringLiteral("kind"), kindName(asked.kind)},
                             {QStringLiteral("answers"), QJsonArray::fromStringList(asked.answers)},
                             {QStringLiteral("correctAnswer"), asked.correctAnswer()},
                             {QStringLiteral("result"), resultName(asked.result)},
                             {QStringLiteral("answerSeconds"), asked.answerSeconds},
                             {QStringLiteral("points"), asked.points}};
        // A negative row means that no answer was chosen. Null keeps this apart from a chosen
        // answer whose text is empty; row 0 is a real choice.
        question[QStringLiteral("answerGiven")] =
            asked.chosenRow >= 0 ? QJsonValue(asked.chosenAnswer()) : QJsonValue();
        question[QStringLiteral("player")] =
            asked.player >= 0 ? QJsonValue(asked.player) : QJsonValue();
        questions.append(question);
    }
    return QJsonObject{
        {QStringLiteral("id"), qint64(quiz.id)},
        {QStringLiteral("playedAt"), quiz.playedAt.toString(Qt::ISODateWithMs)},
        {QStringLiteral("library"), quiz.library},
        {QStringLiteral("playlistID"),
         quiz.playlistID ? QJsonValue(qint64(*quiz.playlistID)) : QJsonValue()},
        {QStringLiteral("playlist"), quiz.playlistName},
        {QStringLiteral("questionCount"), quiz.questionCount},
        {QStringLiteral("mode"), quiz.isParty() ? QStringLiteral("party") : QStringLiteral("solo")},
        {QStringLiteral("endedEarly"), quiz.endedEarly},
        {QStringLiteral("score"), quiz.score()},
        {QStringLiteral("players"), players},
        {QStringLiteral("questions"), questions}};
}

// Number formats set on the stream outlast the line that sets them, also into the next call. The
// lines below therefore set their precision anew: 1 for averages and percentages, 2 for seconds.
void printFigures(QTextStream &out, const QString &title, const Figures &figures)
{
    out << title << '\n';
    out << "  quizzes played: " << figures.quizzes;
    if (figures.endedEarly)
        out << " (" << figures.endedEarly << " ended early)";
    out << '\n';
    // Without a score there is no best or average to show, so the line is left out. Qt::fixed
    // makes an average of 82 print as 82.0 and stays set for the numbers after it.
    if (!figures.scores.empty())
        out << "  best score: " << figures.best << ", average: " << Qt::fixed
            << qSetRealNumberPrecision(1) << figures.average << '\n';
    for (const KindFigures &kind : figures.kinds)
        out << "  " << kindName(kind.kind) << ": " << kind.right << " of " << kind.asked
            << " right (" << qSetRealNumberPrecision(1) << kind.percentRight() << " %)\n";
    out << "  average answer time: " << qSetRealNumberPrecision(2) << figures.averageAnswerSeconds
        << " s, longest run of right answers: " << figures.longestRun << '\n';
    // Both lists share one loop over pairs of label and pointer. The pointers avoid copying the
    // vectors, and both pairs must have the same type to form one initializer list. An empty list
    // prints nothing.
    for (const auto &[label, songs] : {std::pair{"always missed", &figures.alwaysMissed},
                                       std::pair{"known best", &figures.knownBest}})
        for (const SongFigures &song : *songs)
            out << "  " << label << ": " << song.title << " (" << song.artist << "), " << song.right
                << " of " << song.asked << '\n';
    for (const PlayerFigures &player : figures.players)
        out << "  player " << player.name << ": " << player.quizzes << " quizzes, best "
            << player.best << ", " << player.right << " right, " << player.wrong << " wrong\n";
}

// Returns the exit code, so that the parser can leave with it directly. The temporary stream
// writes its text out when it is destroyed at the end of the statement.
int usage()
{
    QTextStream(stderr) << "usage: tonrix-inspect stats [--json] [--database FILE] [--last N]\n";
    return 2;
}

} // namespace

// Returns 2 for bad arguments, 1 when the store reports a failure, and 0 otherwise, also when no
// quizzes are stored.
int inspectStats(const QStringList &arguments)
{
    bool json = false;
    int last = 5;
    QString path = StatisticsStore::standardPath();
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == u"--json") {
            json = true;
        } else if (argument == u"--database" && i + 1 < arguments.size()) {
            path = arguments[++i];
        } else if (argument == u"--last" && i + 1 < arguments.size()) {
            // toInt fails for text that is no whole number and for one beyond the range of int;
            // negative numbers are refused separately, and 0 passes.
            bool ok = false;
            last = arguments[++i].toInt(&ok);
            if (!ok || last < 0)
                return usage();
        } else {
            return usage();
        }
    }
    QTextStream err(stderr);
    StatisticsStore store(path, StatisticsStore::Access::ReadOnly);
    StatisticsTally tally;
    std::vector<QuizRecord> lastQuizzes;
    // Each step runs only if the one before it succeeded, so the result holds the first failure
    // and its reason is the one printed. Quizzes reach the tally one by one; only the last few are
    // kept here as records.
    StoreResult result = store.open();
    if (result)
        result = store.forEachQuiz([&tally](const QuizRecord &quiz) { tally.add(quiz); });
    if (result)
        result = store.lastQuizzes(last, lastQuizzes);
    if (!result) {
        err << path << ": " << result.reason << '\n';
        return 1;
    }
    const StatisticsFigures figures = tally.figures();
    // The JSON keeps its keys when no quizzes are stored; only the text form below puts a single
    // line in place of the figures.
    if (json) {
        QJsonArray playlists, quizzes;
        for (const Figures &playlist : figures.playlists)
            playlists.append(figuresJson(playlist));
        for (const QuizRecord &quiz : lastQuizzes)
            quizzes.append(quizJson(quiz));
        const QJsonObject root{{QStringLiteral("database"), path},
                               {QStringLiteral("schemaVersion"), store.schemaVersion()},
                               {QStringLiteral("all"), figuresJson(figures.all)},
                               {QStringLiteral("playlists"), playlists},
                               {QStringLiteral("lastQuizzes"), quizzes}};
        // The temporary byte array lives until fputs has returned. JSON escapes control
        // characters, so a zero character in a title cannot cut the text short.
        std::fputs(QJsonDocument(root).toJson(QJsonDocument::Indented).constData(), stdout);
        return 0;
    }
    QTextStream out(stdout);
    out << path << '\n';
    if (figures.isEmpty()) {
        out << "no quizzes stored\n";
        return 0;
    }
    printFigures(out, QStringLiteral("all quizzes"), figures.all);
    for (const Figures &playlist : figures.playlists)
        printFigures(out, QStringLiteral("playlist ") + playlist.playlistName, playlist);
    for (const QuizRecord &quiz : lastQuizzes) {
        out << "quiz " << quiz.id << ", " << quiz.playedAt.toString(Qt::ISODate) << ", "
            << quiz.playlistName << ", " << (quiz.isParty() ? "party" : "solo") << ", score "
            << quiz.score() << (quiz.endedEarly ? ", ended early" : "") << '\n';
        // Sets the precision on each line, because the one left on the stream comes from whatever
        // was printed before.
        for (const AskedQuestion &asked : quiz.questions)
            out << "  " << kindName(asked.kind) << ": " << asked.title << " (" << asked.artist
                << ") — " << resultName(asked.result) << ", answer \"" << asked.chosenAnswer()
                << "\", right \"" << asked.correctAnswer() << "\", " << qSetRealNumberPrecision(2)
                << asked.answerSeconds << " s, " << asked.points << " points\n";
    }
    return 0;
}
