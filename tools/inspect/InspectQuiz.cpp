// tonrix-inspect quiz: the game's own question set-up on a playlist, played
// through on a virtual clock with silent movies, printed as JSON. The
// player's preferences are read from a copy, so nothing of theirs changes.
#include "tools/inspect/InspectCommands.h"

#include "Source/AppController.h"
#include "Source/interface/MainInterface.h"
#include "Source/music/LoudnessWarmUp.h"
#include "Source/music/MusicLibraryLoader.h"
#include "Source/music/PlaylistStatus.h"
#include "Source/music/Track.h"
#include "Source/quiz/QuestionKinds.h"
#include "Source/quiz/Random.h"
#include "Source/startup/GamePreferences.h"

#include "library/FolderScan.h"
#include "media/Loudness.h"
#include "media/Movie.h"
#include "media/SilentBackend.h"
#include "platform/Documents.h"
#include "platform/PanelResponder.h"
#include "platform/UserDefaults.h"
#include "platform/VirtualClock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextStream>

#include <optional>

namespace {

// Plays a whole quiz through the game's own controller and interface and prints what was asked as
// one JSON object. The preferences, the clock, the movie backend and the panels' answers are put
// in place before the interface is made, since the launch already works with them. QuizRun then
// turns the event loop and the virtual clock by steps and reads the shown page, the pending timer
// and the course to tell how far the quiz has come. Library, playlist, question count and kinds
// reach the game through the preferences.
struct QuizOptions
{
    QString source; // library file or music folder
    QString playlist;
    int questions = 10;
    QuestionMix mix = QuestionMix::Classic;
    std::optional<int> seed;
};

// The error must come in empty, because the last line takes an empty text for success. An option
// that stands last without its value falls through to the unknown-argument branch. A value is
// taken as it stands: after --playlist, even --seed is read as a playlist's name.
std::optional<QuizOptions> parseOptions(const QStringList &arguments, QString &error)
{
    QuizOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == u"--playlist" && hasValue) {
            options.playlist = arguments[++i];
        } else if (argument == u"--questions" && hasValue) {
            bool ok = false;
            options.questions = arguments[++i].toInt(&ok);
            if (!ok || options.questions < 1) {
                error = QStringLiteral("--questions takes a whole number of at least 1");
                return std::nullopt;
            }
        } else if (argument == u"--kinds" && hasValue) {
            const std::optional<QuestionMix> mix = mixNamed(arguments[++i]);
            if (!mix) {
                error = QStringLiteral(
                    "--kinds takes classic, every, title, album, artist, year or composer");
                return std::nullopt;
            }
            options.mix = *mix;
        } else if (argument == u"--seed" && hasValue) {
            bool ok = false;
            options.seed = arguments[++i].toInt(&ok);
            if (!ok || *options.seed < 0) {
                error = QStringLiteral("--seed takes a whole number of at least 0");
                return std::nullopt;
            }
        } else if (options.source.isEmpty() && !argument.startsWith(u"--")) {
            options.source = argument;
        } else {
            error = QStringLiteral("unknown argument: ") + argument;
            return std::nullopt;
        }
    }
    if (options.source.isEmpty())
        error = QStringLiteral("no library file or music folder given");
    if (!options.source.isEmpty() && !QFileInfo::exists(options.source))
        error = options.source + QStringLiteral(": no such file or folder");
    return error.isEmpty() ? std::optional<QuizOptions>(options) : std::nullopt;
}

// The playlist named by id or by name, else the master playlist; nothing
// when none matches.
std::optional<std::int64_t> choosePlaylist(const std::vector<Playlist> &playlists,
                                           const QString &wanted)
{
    // toLongLong gives 0 for text that is no number, and a playlist without an id also counts as 0
    // below; isNumber keeps the name Rock from matching such a playlist.
    bool isNumber = false;
    const qlonglong wantedID = wanted.toLongLong(&isNumber);
    // The first match in list order is taken. Digits are tried both as an id and as a name, so 42
    // picks whichever comes first, the playlist with id 42 or the one called 42.
    for (const Playlist &playlist : playlists) {
        const std::int64_t id = playlist.playlistID().value_or(0);
        const plist::Value master = playlist.valueForUndefinedKey("Master");
        const bool matches = wanted.isEmpty()
                                 ? master.isBoolean() && master.boolean()
                                 : (isNumber && id == wantedID) ||
                                       textOfValue(playlist.valueForUndefinedKey("Name")) == wanted;
        if (matches)
            return id;
    }
    return std::nullopt;
}

QJsonValue jsonOfValue(const Track &track, const char *key)
{
    const QString text = track.stringForKey(key);
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

// The path comes from the caller and stands next to the library's own Location text. Id and year
// are written only when the plist holds an integer, else as null.
QJsonObject jsonOfTrack(const Track &track, const QString &path)
{
    const plist::Value id = track.valueForUndefinedKey("Track ID");
    return {
        {QStringLiteral("id"), id.isInteger() ? QJsonValue(qint64(id.integer())) : QJsonValue()},
        {QStringLiteral("name"), jsonOfValue(track, "Name")},
        {QStringLiteral("artist"), jsonOfValue(track, "Artist")},
        {QStringLiteral("album"), jsonOfValue(track, "Album")},
        {QStringLiteral("year"),
         track.valueForUndefinedKey("Year").isInteger()
             ? QJsonValue(qint64(track.valueForUndefinedKey("Year").integer()))
             : QJsonValue()},
        {QStringLiteral("composer"), jsonOfValue(track, "Composer")},
        {QStringLiteral("location"), jsonOfValue(track, "Location")},
        {QStringLiteral("path"), path}};
}

// Indexed by the number of the question's kind, so the order has to be that of the enumeration's
// values.
const char *const kKindNames[] = {"title", "album", "artist", "year", "composer"};

// Plays the quiz the interface is ready for, question by question, and
// answers what each asked. Every question goes unanswered: the set-up is
// what is looked at, and a time-out costs nothing on the virtual clock.
class QuizRun
{
public:
    QuizRun(MainInterface &interface, platform::VirtualClock &clock)
        : m_interface(interface), m_clock(clock)
    {
    }

    // The run uses the page as its state: GameSettings once the library is loaded, Quiz as long as
    // questions are being asked.
    QString page() const
    {
        return platform::selectedTabViewItemIdentifier(
            m_interface.mainWindow().findChild<QStackedWidget *>(QStringLiteral("tabView")));
    }

    // Turns of the event loop and of the clock until `done`, for at most a
    // minute of real time (a music folder's scan runs on a worker).
    bool runUntil(const std::function<bool()> &done, double step = 0.05)
    {
        // This counts real time. By the virtual clock a minute would be gone after 1200 steps of
        // 0.05 s, however little a worker had done by then.
        const QDeadlineTimer deadline(60000);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            // Without WaitForMoreEvents the call returns when nothing is pending, so an idle event
            // loop does not hold up the clock.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            m_clock.advance(step);
        }
        return true;
    }

    // Each question is followed through the controller: wait out a file check, jump to the end of
    // the question delay, note the movie's position, let the time run out, then read the record
    // from the course. Another kind of timer, or no current track, ends the run with the questions
    // gathered so far.
    QJsonArray play()
    {
        AppController &controller = m_interface.controller();
        controller.startQuiz(nullptr);
        QJsonArray questions;
        while (page() == u"Quiz") {
            const QuizProgress progress = controller.quizProgress();
            const AppController::PendingTimer pending = controller.pendingTimer();
            if (pending.kind == AppController::SampleTimerKind::FileCheck) {
                runUntil([&] {
                    return controller.pendingTimer().kind !=
                           AppController::SampleTimerKind::FileCheck;
                });
                continue;
            }
            if (pending.kind != AppController::SampleTimerKind::QuestionDelay ||
                !progress.currentTrack)
                break;
            const Track &track = *progress.currentTrack;
            const std::shared_ptr<media::Movie> movie = pending.movie;
            // The course's length before this question; the wait below is for it to grow, which
            // shows that the question has been recorded.
            const std::size_t asked = controller.course().questions().size();
            // The sample starts from its position when the delay is over.
            m_clock.advance(pending.fireDate - m_clock.now());
            // Movie time counts in units of the time scale: 15500 at a scale of 1000 is 15.5 s.
            // The cast comes before the division to keep the fraction. Without a movie the start
            // is 0.
            const double start = movie ? double(movie->time()) / movie->timeScale() : 0.0;
            QJsonObject question{
                {QStringLiteral("start"), qRound(start * 1000) / 1000.0},
                {QStringLiteral("track"), jsonOfTrack(track, controller.trackFiles().path(track))}};
            // Nobody answers, so the question has to run into its time limit; steps of 0.25 s take
            // a fifth of the turns that the default step would.
            runUntil([&] { return controller.course().questions().size() > asked; }, 0.25);
            // With no new record, back() would give the previous question or, at the first one,
            // read from an empty list.
            if (controller.course().questions().size() <= asked)
                break;
            // A reference into the course's list: what is needed from it is copied into the JSON
            // before the clock moves again and the list may grow.
            const AskedQuestion &record = controller.course().questions().back();
            question.insert(QStringLiteral("kind"),
                            QLatin1String(kKindNames[std::size_t(record.kind)]));
            question.insert(QStringLiteral("text"),
                            QuestionKind::ofType(record.kind).questionAbout(track));
            question.insert(QStringLiteral("answers"), QJsonArray::fromStringList(record.answers));
            question.insert(QStringLiteral("correct"), record.correctRow);
            questions.append(question);
            // The fade-out and the pause before the next question.
            runUntil([&] {
                return page() != u"Quiz" ||
                       controller.pendingTimer().kind ==
                           AppController::SampleTimerKind::QuestionDelay ||
                       controller.pendingTimer().kind == AppController::SampleTimerKind::FileCheck;
            });
        }
        return questions;
    }

private:
    MainInterface &m_interface;
    platform::VirtualClock &m_clock;
};

} // namespace

// Returns 2 for bad arguments, 1 when the preferences, the library or the playlist fail, and 0
// otherwise. A playlist that cannot be played also gives 0: the alert field says why and the
// questions are empty. Locals are destroyed in reverse order, so the interface goes before the
// backend and the clock it uses.
int inspectQuiz(const QStringList &arguments)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    QString error;
    const std::optional<QuizOptions> options = parseOptions(arguments, error);
    if (!options) {
        err << "tonrix-inspect quiz: " << error << '\n';
        return 2;
    }

    // The player's preferences, in a copy the run may change.
    QTemporaryDir scratch;
    const QString player = platform::UserDefaults::standardPath();
    const QString copy = scratch.filePath(QStringLiteral("Preferences.plist"));
    // A player without stored preferences is no error: nothing is copied, and the run begins with
    // no file at the copy's path.
    if (QFileInfo::exists(player) && !QFile::copy(player, copy)) {
        err << "tonrix-inspect quiz: cannot copy the preferences " << player << '\n';
        return 1;
    }
    // Has to come before AppController::initialize and the first use of the store, so that the
    // settings written below go to the copy.
    platform::UserDefaults::setStandardUserDefaultsPath(copy);
    AppController::initialize();
    platform::UserDefaults &store = platform::UserDefaults::standardUserDefaults();
    const QString source = QFileInfo(options->source).absoluteFilePath();
    store.setObject(source, GamePreferences::iTunesMusicLibraryPathKey);
    GamePreferences::setQuestionMix(options->mix);
    // One number is split into the generator's two: 100000 gives 100000 % 31329 = 6013 and 100000
    // / 31329 = 3. The second stays 0 for seeds below 31329, and the pairs repeat from 942438978
    // on, the product of the two divisors.
    if (options->seed)
        RandomSeed(*options->seed % 31329, (*options->seed / 31329) % 30082);

    platform::VirtualClock clock(1000.0);
    const platform::ScopedClock scopedClock(clock);
    // Movies that play nothing, with the lengths and refusals of the real
    // backend.
    const media::ScopedBackend backend(std::make_unique<media::SilentBackend>());
    // The settings page measures the playlist's loudness in the background:
    // that ends before the movies' backend does.
    struct StopMeasuring
    {
        // Declared after the backend and before the interface, this runs between their ends: the
        // interface is already gone, and movies still being measured have their backend. Stopping
        // first keeps the warm-up from adding work during the wait.
        ~StopMeasuring()
        {
            LoudnessWarmUp::stop();
            media::LoudnessService::instance().waitForPrefetch();
        }
    } stopMeasuring;
    platform::PanelResponder responder;
    responder.queueSheetAnswer(0); // the hall of fame's name: declined

    MainInterface interface;
    QuizRun run(interface, clock);
    interface.controller().applicationDidFinishLaunching(nullptr);
    if (!run.runUntil([&] { return run.page() == u"GameSettings"; })) {
        err << "tonrix-inspect quiz: " << options->source << ": no library could be read\n";
        return 1;
    }
    const QString libraryFile = MusicLibraryLoader::libraryFileOf(source);
    QString reason;
    // The tool reads the library once more for itself, to turn the wanted name into the id that
    // the preference takes.
    const std::optional<MusicLibraryLoader::Library> library =
        MusicLibraryLoader::read(libraryFile, &reason);
    const std::optional<std::int64_t> playlistID =
        library ? choosePlaylist(library->playlists, options->playlist) : std::nullopt;
    if (!playlistID) {
        err << "tonrix-inspect quiz: no playlist "
            << (options->playlist.isEmpty() ? QStringLiteral("is the master playlist")
                                            : options->playlist)
            << '\n';
        return 1;
    }
    store.setInteger(*playlistID, GamePreferences::selectedPlaylistIDKey);
    // Any count, not only the settings page's: set once the page is made.
    store.setInteger(options->questions, GamePreferences::numberOfQuestionsKey);
    interface.controller().trackFiles().waitForFinished();

    const Playlist *playlist = interface.controller().currentPlaylist();
    const std::size_t alertsBefore = responder.shown().size();
    // As the settings page: a playlist that cannot give these questions
    // cannot be started, and says why.
    const QString why = playlist ? PlaylistStatus::whyNotPlayable(*playlist, options->mix)
                                 : QStringLiteral("No playlist is chosen.");
    const QJsonArray questions = why.isEmpty() ? run.play() : QJsonArray();
    QJsonValue alert = why.isEmpty() ? QJsonValue() : QJsonValue(why);
    // Starting at alertsBefore leaves out what was shown during the launch. The last alert since
    // then replaces the reason found above; panels of other kinds are passed over.
    for (std::size_t i = alertsBefore; i < responder.shown().size(); ++i) {
        const platform::PanelRecord &panel = responder.shown()[i];
        if (panel.kind == platform::PanelRecord::Kind::Alert)
            alert = panel.title + QStringLiteral("\n") + panel.message;
    }
    const QJsonObject result{
        {QStringLiteral("playlist"),
         QJsonObject{{QStringLiteral("id"), qint64(*playlistID)},
                     {QStringLiteral("name"),
                      playlist ? textOfValue(playlist->valueForUndefinedKey("Name")) : QString()}}},
        {QStringLiteral("kinds"), mixName(options->mix)},
        {QStringLiteral("questions"), questions},
        {QStringLiteral("alert"), alert}};
    out << QJsonDocument(result).toJson(QJsonDocument::Indented);
    platform::UserDefaults::setStandardUserDefaultsPath({});
    return 0;
}
