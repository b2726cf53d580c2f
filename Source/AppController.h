#pragma once

#include "Source/halloffame/QuizRecap.h"
#include "Source/music/Playlist.h"
#include "Source/music/Track.h"
#include "Source/music/TrackFileCheck.h"
#include "Source/quiz/QuestionKinds.h"

#include "platform/Timer.h"
#include "platform/TrackLocation.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

class GameMenu;
class GameSelector;
class LEDBar;
class QAbstractButton;
class QAction;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class LibrarySource;
class PlaylistStatusLine;
class QMainWindow;
class QStackedWidget;
class QWidget;

namespace media {
class Movie;
class MovieView;
} // namespace media

namespace platform {
class Bundle;
class Timer;
} // namespace platform

// The outcome of a question: 0 correct, 1 incorrect, 2 unanswered.
using AnswerResult = std::int32_t;

// The game controller. It is created with the main interface, which hands it
// its outlets and connects every control's action to one of its slots; it is
// the application's delegate and owns the whole game: the library's
// playlists, the course of a quiz and the cycle of each question. Finding
// and reading the library (MusicLibraryLoader), filling the playlist chooser
// (PlaylistChooser), painting the hall of fame's rows (HallOfFameTable) and
// the texts of the question kinds (QuestionKind), where the library comes
// from (LibrarySource: music folder scans, the demo, the first-run sheet)
// and the chooser's status line (PlaylistStatusLine) live in units of their
// own; the controller's operations of those steps hand over to them.
//
// Layout of the class, for whoever adds to it:
// - public slots: the interface actions, one argument, the sender;
// - public: the application-delegate callbacks, the sheet end handler,
//   currentPlaylist(), the start-up calls the interface makes, and the
//   read-only view of the quiz that tests and diagnostics watch;
// - private, the "Private" group: the underscore operations, then the timer
//   callbacks of the question cycle as they are added;
// - the instance variables in the order of the game's data model: outlets
//   first (not owned), then the model and the quiz's state.
// Everything runs on the main thread.
class AppController : public QObject
{
    Q_OBJECT

public:
    explicit AppController(QObject *parent = nullptr);
    ~AppController() override;

    // Class initialisation, once before the interface is loaded: installs
    // the "UserDefaults" resource of `bundle` as the default preferences;
    // without the resource nothing is installed and nothing is said.
    static void initialize(const platform::Bundle &bundle);
    static void initialize();

    // The main interface hands over its objects; the names are the outlets'.
    void connectOutlets(QMainWindow &mainWindow, QDialog &aboutBoxPanel, QDialog &hallOfFamePanel);
    // Called once the interface is loaded and connected.
    void awakeFromNib();

    // Application delegate.
    void applicationDidFinishLaunching(QObject *notification);
    bool applicationShouldTerminateAfterLastWindowClosed(QObject *application) const;

    // End handler of the program's sheets: closes the sheet's modal run.
    void sheetDidEnd(QWidget *sheet, int returnCode, void *contextInfo);

    // The chosen playlist: the first whose "Playlist ID" equals the stored
    // SelectedPlaylistID (absent counts as 0), or null.
    const Playlist *currentPlaylist() const;

    // Which tracks' files exist: checked on worker threads right after the
    // library is read, for the question set-up and the chooser's counts.
    const TrackFileCheck &trackFiles() const { return m_trackFiles; }
    TrackFileCheck &trackFiles() { return m_trackFiles; }

    // The chooser's title of a playlist: "%@ (empty)", "%@ (1 song)" or
    // "%@ (%d songs)", localised.
    static QString titleForPlaylist(const QString &name, std::size_t trackCount);
    // The about panel's version line: "short (build)", the short version
    // alone without a build, empty without a short version.
    static QString aboutBoxVersionText(const QVariant &shortVersion, const QVariant &build);
    // The name sheet's line: "430 points — 3rd place" for `place` 2.
    static QString scoreAndPlaceText(std::int32_t points, int place);

    // --- What a test or a diagnostic may watch; read-only copies ---
    // The course of the running (or last) quiz.
    struct QuizProgress
    {
        std::int32_t totalQuestions = 0;
        std::int32_t answeredQuestions = 0;
        std::int32_t answeredCorrectly = 0;
        std::int32_t answeredIncorrectly = 0;
        std::int32_t unansweredQuestions = 0;
        std::int32_t score = 0;
        // The open question's track, null once it is judged or dropped, and
        // the row of its correct answer.
        const Track *currentTrack = nullptr;
        std::int32_t correctAnswerRow = 0;
        // Tracks asked about since the set was last emptied.
        std::size_t recentlyPlayedTracks = 0;
    };
    QuizProgress quizProgress() const;

    // The phase of the question cycle whose timer is pending.
    enum class SampleTimerKind
    {
        None,
        QuestionDelay, // from set-up to the sample's start
        FadeIn,
        Countdown,
        FadeOut,
        NextQuestion, // the pause before the next question or the hall of fame
        FileCheck     // the set-up looks again once the track files' check has come further
    };
    struct PendingTimer
    {
        SampleTimerKind kind = SampleTimerKind::None;
        // On the clock's time line; Timer::distantFuture() while paused.
        double fireDate = 0.0;
        double interval = 0.0;
        bool repeats = false;
        // QuestionDelay: the movie the timer will start, opened already.
        std::shared_ptr<media::Movie> movie;
    };
    PendingTimer pendingTimer() const;

    // The bundle whose resources (help page, information) the controller
    // shows; the application's own unless a test sets another. Not owned.
    void setBundle(const platform::Bundle *bundle) { m_bundle = bundle; }
    const platform::Bundle &bundle() const;

public slots:
    // Quiz control.
    void setupQuiz(QObject *sender);
    void numberOfQuestionsChanged(QObject *sender);
    void startQuiz(QObject *sender);
    void pauseGame(QObject *sender);
    void endGame(QObject *sender);
    // Answering: the answer selector's action.
    void answerSelected(QObject *sender);
    // The playlist chooser.
    void playlistChanged(QObject *sender);
    // The settings page's "Even out loudness" check box.
    void matchLoudnessChanged(QObject *sender);
    // The hall of fame page.
    void showHallOfFame(QObject *sender);
    // Help, about, sheets.
    void showHelp(QObject *sender);
    void showAboutBox(QObject *sender);
    void sheetButtonPressed(QObject *sender);
    // "Choose Library…": another library file or music folder, outside a quiz.
    void chooseLibrary(QObject *sender);
    // "Locate Music Folder…": where the missing files of the library now lie.
    void locateMusicFolder(QObject *sender);

private:
    // --- Private ---
    // Start-up: shows the status line, loads the library, prepares the
    // settings page and hands over to it no earlier than five seconds after
    // the read began.
    void _readMusicLibrary();
    // Finds, reads and turns the library into `playlists`. On failure it
    // shows the alert and ends the program (platform::terminate). A music
    // folder is scanned first, on a worker thread, and the start-up goes on
    // when the scan is done; with no library anywhere the welcome page
    // offers the player the choice (LibrarySource).
    void _loadMusicLibrary();
    // Reads the library file `path` that came from `source` into
    // `playlists`, then prepares the settings page.
    void _readLibraryFile(const QString &path, const QString &source);
    // The player cancelled the scan of `folder` that open() began.
    void _libraryScanCancelled(const QString &folder);
    // The rest of the start-up once `playlists` holds the library.
    void _libraryRead();
    // The welcome page's library source, the chooser's status line and the
    // menu item, made once.
    void _makeLibraryControls();
    // The line under the chooser for the chosen playlist.
    void _showPlaylistStatus();
    // The check of the track files has judged every track.
    void _trackFileCheckFinished();
    void _setupPlaylistPopup(const std::vector<Playlist> &list);
    void _showCountdown(bool show);

    // Quiz control.
    void _updateStatsAndScore();
    // The keyboard's way to the quiz controls, working whichever widget of
    // the window has the keyboard.
    void _installGameMenu(QMainWindow &window);
    void _updateGameMenu();
    // While a quiz runs or is paused the settings page and the hall of fame
    // are reached only by ending the game.
    void _setQuizUnderway(bool underway);
    bool _quizUnderway() const;
    // Runs `modal` (a sheet or an alert), a running game waiting paused:
    // the modal run keeps the question cycle's timers going while the
    // player can neither answer nor pause.
    void _runWithGamePaused(const std::function<void()> &modal);
    // Once, after the settings page first appears: says so when the game
    // has to play silently.
    void _reportMissingSoundOutput();
    // Measures the chosen playlist in the background while the settings
    // page shows, when loudness matching is on.
    void _warmUpLoudness();

    // Question set-up.
    void _setupForNewQuestion();
    // A track to ask about, or null; `localPath` is where its file lies.
    // Files are judged by the check of the track files; a track it has not
    // reached yet is judged here, a few per set-up, and when that is not
    // enough `trackChoiceWaitsForCheck` is set and nothing is chosen.
    const Track *_selectNextTrack(QString &localPath);
    // Whether the quiz's tracks can give a question at all, as far as the
    // check of the track files knows; asked once per quiz after the check.
    bool _quizHasPlayableTrack(std::int64_t minimumSeconds);
    // Shows that the music is still being looked for and tries the set-up
    // again shortly, through fileCheckTimer.
    void _waitForTrackFileCheck();
    void _setupForQuestionType(QuestionType type);
    QStringList getPossibleAnswers(QuestionType type, std::int32_t count,
                                   const QString &avoid) const;
    // The kind the track and the current playlist allow, or -1 when no
    // question can be built from them.
    QuestionType _questionTypeForTrack(const Track &track) const;
    void _showNoMusicAlert();

    // Sample playback and fades: the handlers of `sampleTimer`'s phases.
    // Stops the pending phase, whatever it is, and forgets its timer.
    void _dropSampleTimer();
    // Makes the handler's timer the pending one.
    void _scheduleSampleTimer(SampleTimerKind kind, double interval,
                              void (AppController::*handler)(platform::Timer *), QVariant userInfo,
                              bool repeats);
    void fileCheckTimer(platform::Timer *timer);
    void questionDelayTimer(platform::Timer *timer);
    void _startMovieSampleWithMovie(std::shared_ptr<media::Movie> movie);
    void fadeInStep(platform::Timer *timer);
    void _startFadeOut();
    void fadeOutStep(platform::Timer *timer);

    // Answering, countdown and scoring.
    void countdownTimer(platform::Timer *timer);
    void _questionAnswered(AnswerResult result);
    void _showCorrectInfo(const Track &track);
    void questionTimer(platform::Timer *timer);

    // Hall of fame screens.
    void _enterHallOfFameWithScore(std::int32_t score);
    void _enterHallOfFame();
    void _showHallOfFame(std::int32_t place);

    // Outlets, connected by the main interface; not owned.
    QMainWindow *mainWindow = nullptr;
    QLabel *questionField = nullptr;
    media::MovieView *movieView = nullptr;
    QStackedWidget *tabView = nullptr;
    QLabel *scoreField = nullptr;
    QLabel *statsRemaining = nullptr;
    QLabel *statsCorrect = nullptr;
    QLabel *statsIncorrect = nullptr;
    QLabel *statsUnanswered = nullptr;
    GameSelector *gameSelector = nullptr;
    QComboBox *numberOfQuestions = nullptr;
    QLabel *playlistName = nullptr;
    LEDBar *countdownBar = nullptr;
    QLabel *countdownCounter = nullptr;
    QLabel *questionTypeField = nullptr;
    QLabel *lastSongPlayedField = nullptr;
    // The last quiz's result, shown on the hall-of-fame page.
    QuizRecap m_recap;
    QComboBox *playlistPopup = nullptr;
    QAbstractButton *matchLoudnessCheckBox = nullptr;
    QLabel *splashStatusField = nullptr;
    QDialog *hallOfFamePanel = nullptr;
    QLineEdit *hallOfFameName = nullptr;
    QListWidget *hallOfFamePlaceMatrix = nullptr;
    QListWidget *hallOfFameNameMatrix = nullptr;
    QListWidget *hallOfFameScoreMatrix = nullptr;
    QLabel *hallOfFamePlaylist = nullptr;
    QDialog *aboutBoxPanel = nullptr;
    QLabel *aboutBoxVersionNumber = nullptr;
    QLabel *aboutBoxCopyrightNotice = nullptr;
    // Starting a quiz puts it back to "Pause" with tag 0, so a game ended
    // while paused does not leave the next one paused.
    QAbstractButton *pauseButton = nullptr;
    // The menu's way to the hall of fame, closed while a quiz is underway.
    QAction *hallOfFameMenuItem = nullptr;
    GameMenu *gameMenu = nullptr; // a child of the main window
    // Made by the controller on the welcome page and in the Game menu;
    // owned by their Qt parents.
    QAction *chooseLibraryMenuItem = nullptr;
    // Children of the controller.
    LibrarySource *librarySource = nullptr;
    PlaylistStatusLine *playlistStatusLine = nullptr;
    // When the library's read began: the welcome page stays five seconds
    // from then.
    double libraryReadStartedAt = 0.0;
    // A library is in hand: a new choice that fails keeps it.
    bool libraryLoaded = false;

    // The library's playlists in library order; they hold the library tree.
    std::vector<Playlist> playlists;
    // Tracks chosen for questions since the set was last emptied, by the
    // track they stand for (playedTrackKey): each playlist has Track objects
    // of its own, and a song heard on one playlist must not come back at
    // once on another.
    std::unordered_set<std::uint64_t> recentlyPlayedTracks;
    static std::uint64_t playedTrackKey(const Track &track);
    // The tracks of the running quiz's playlist, taken at quiz start.
    std::vector<const Track *> playlistTracks;
    const Track *currentTrack = nullptr; // borrowed from playlistTracks
    std::int32_t totalQuestions = 0;
    std::int32_t answeredQuestions = 0;
    std::int32_t answeredCorrectly = 0;
    std::int32_t answeredIncorrectly = 0;
    std::int32_t unansweredQuestions = 0;
    std::int32_t correctAnswerTag = 0;
    std::int32_t score = 0;
    // The one pending timer of the question cycle; the clock owns it.
    platform::TimerRef sampleTimer;
    SampleTimerKind sampleTimerKind = SampleTimerKind::None;
    double sampleTimerRemaining = 0.0;
    bool wasPlayingWhenPaused = false;
    QString savedQuestion;
    // The answer selector's state before the pause, given back on resume,
    // so a pause never opens a judged or not yet started question.
    bool selectorEnabledWhenPaused = false;
    bool selectorHiddenWhenPaused = false;

    // Where the library lies and the music folder it names, for finding
    // tracks whose files were moved with it.
    platform::LibraryPlace libraryPlace;
    TrackFileCheck m_trackFiles;
    // Tracks the set-up may still judge itself before it waits for the check.
    int trackJudgementsLeft = 0;
    int trackPicksLeft = 0; // and picks, while the check runs
    bool trackChoiceWaitsForCheck = false;
    std::optional<bool> quizHasPlayableTrack; // once known, for the running quiz
    bool soundOutputReported = false;

    const platform::Bundle *m_bundle = nullptr;
};
