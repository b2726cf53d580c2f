#pragma once

#include "Source/halloffame/HallOfFameScreens.h"
#include "Source/interface/AboutBox.h"
#include "Source/music/Playlist.h"
#include "Source/music/TrackFileCheck.h"
#include "Source/quiz/PausedQuestion.h"
#include "Source/quiz/QuestionKinds.h"
#include "Source/quiz/QuizCourse.h"
#include "Source/quiz/SampleTimerSlot.h"
#include "Source/quiz/TrackPicker.h"

#include "platform/Timer.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>

class GameMenu;
class GameStatistics;
class GameSelector;
class LEDBar;
class MusicLibrary;
class PartyGame;
class QAbstractButton;
class QAction;
class QComboBox;
class QDialog;
class QLabel;
class QMainWindow;
class QStackedWidget;
class QWidget;
class SettingsPage;
class SoundLossAlert;

namespace media {
class Movie;
class MovieView;
} // namespace media

namespace platform {
class Bundle;
} // namespace platform

// The game controller. It is created with the main interface, which hands it
// its outlets and connects every control's action to one of its slots; it is
// the application's delegate and runs the question cycle: set-up, delay,
// fade-in, countdown, judging, fade-out, next question, end. Around it, in
// units of their own: the quiz being played and its record (QuizCourse), the
// choice of tracks (TrackPicker), the library and its chooser (MusicLibrary,
// PlaylistChooser), the hall of fame's sheet and page (HallOfFameScreens),
// the about panel and the help page. The controller's operations of those
// steps keep their names and hand over to them.
//
// Public: the interface's actions (slots, the sender as argument), the
// application-delegate and start-up calls, and read-only views for tests.
// Private: the underscore operations and the cycle's timer callbacks, then
// the outlets (not owned) and the quiz's state. All on the main thread.
class AppController : public QObject
{
    Q_OBJECT

public:
    explicit AppController(QObject *parent = nullptr);
    ~AppController() override;

    // Once before the interface is loaded: the "UserDefaults" resource of
    // `bundle` becomes the default preferences (none without it).
    static void initialize(const platform::Bundle &bundle);
    static void initialize();

    // The main interface hands over its objects (the names are the
    // outlets'), then calls awakeFromNib().
    void connectOutlets(QMainWindow &mainWindow, QDialog &aboutBoxPanel, QDialog &hallOfFamePanel);
    void awakeFromNib();

    // Application delegate.
    void applicationDidFinishLaunching(QObject *notification);
    bool applicationShouldTerminateAfterLastWindowClosed(QObject *application) const;

    // End handler of the program's sheets: closes the sheet's modal run.
    void sheetDidEnd(QWidget *sheet, int returnCode, void *contextInfo);

    // The chosen playlist, or null (MusicLibrary::currentPlaylist).
    const Playlist *currentPlaylist() const;
    // Which tracks' files exist, for the set-up and the chooser's counts.
    const TrackFileCheck &trackFiles() const;
    TrackFileCheck &trackFiles();

    // The texts of PlaylistChooser, AboutBox and HallOfFameScreens.
    static QString titleForPlaylist(const QString &name, std::size_t trackCount);
    static QString aboutBoxVersionText(const QVariant &shortVersion, const QVariant &build);
    static QString scoreAndPlaceText(std::int32_t points, int place);

    // --- What a test or a diagnostic may watch: the running (or last) quiz ---
    using QuizProgress = ::QuizProgress;
    QuizProgress quizProgress() const;
    const QuizCourse &course() const { return m_course; }

    using SampleTimerKind = ::SampleTimerKind;
    using PendingTimer = PendingSampleTimer;
    PendingTimer pendingTimer() const;

    // The bundle of the help page and the about box: the application's unless a test sets one.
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
    // The settings page's "Even out loudness" and "Questions".
    void matchLoudnessChanged(QObject *sender);
    void questionKindsChanged(QObject *sender);
    void showHallOfFame(QObject *sender);
    void showHelp(QObject *sender);
    void showAboutBox(QObject *sender);
    void sheetButtonPressed(QObject *sender);
    // "Choose Library…": another library file or music folder, outside a quiz.
    void chooseLibrary(QObject *sender);
    // "Locate Music Folder…": where the missing files of the library now lie.
    void locateMusicFolder(QObject *sender);

private:
    // Start-up: reads the library (MusicLibrary) and hands over to the
    // settings page no earlier than five seconds after the read began.
    void _readMusicLibrary();
    void _loadMusicLibrary();
    // The rest of the start-up once the library's playlists are in hand.
    void _libraryRead();
    void _makeLibraryControls();
    void _trackFileCheckFinished();
    void _setupPlaylistPopup(const std::vector<Playlist> &list);
    void _showCountdown(bool show);

    // Quiz control.
    void _updateStatsAndScore();
    // The keyboard's way to the quiz controls, from any widget of the window.
    void _installGameMenu(QMainWindow &window);
    void _updateGameMenu();
    // While a quiz runs or is paused, the other pages only by ending it.
    void _setQuizUnderway(bool underway);
    bool _quizUnderway() const;
    // Runs `modal` (a sheet or an alert) with a running game paused: the
    // modal run keeps the cycle's timers going.
    void _runWithGamePaused(const std::function<void()> &modal);
    void _reportMissingSoundOutput(); // once, when the game plays silently
    void _warmUpLoudness();           // measures the chosen playlist on the settings page

    // Question set-up.
    void _setupForNewQuestion();
    const Track *_selectNextTrack(QString &localPath);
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
    // The sample from `position`, the second the set-up chose and checked.
    void _startMovieSampleWithMovie(std::shared_ptr<media::Movie> movie, std::int32_t position);
    void fadeInStep(platform::Timer *timer);
    void _startFadeOut();
    void fadeOutStep(platform::Timer *timer);

    // Answering, countdown and scoring.
    void countdownTimer(platform::Timer *timer);
    void _questionAnswered(AnswerResult result);
    void _showCorrectInfo(const Track &track);
    void questionTimer(platform::Timer *timer);

    // Hall of fame screens (HallOfFameScreens).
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
    QLabel *playlistName = nullptr;
    LEDBar *countdownBar = nullptr;
    QLabel *countdownCounter = nullptr;
    QLabel *questionTypeField = nullptr;
    QLabel *lastSongPlayedField = nullptr;
    QLabel *splashStatusField = nullptr;
    // Starting a quiz puts it back to "Pause" with tag 0, so a game ended
    // while paused does not leave the next one paused.
    QAbstractButton *pauseButton = nullptr;
    // Closed while a quiz is underway.
    QAction *hallOfFameMenuItem = nullptr;
    QAction *chooseLibraryMenuItem = nullptr; // made by the controller
    GameMenu *gameMenu = nullptr;             // a child of the main window
    HallOfFameScreens m_hallOfFame;
    AboutBox m_aboutBox;

    // Children: the library with its playlists and file check; the alerts;
    // the statistics; party play, which the cycle tells of its moments.
    MusicLibrary *m_library = nullptr;
    SoundLossAlert *m_soundLossAlert = nullptr;
    GameStatistics *m_statistics = nullptr;
    PartyGame *m_party = nullptr;
    // The quiz being played: its questions, the score and the counters
    // (`totalQuestions`, `answeredQuestions`, `answeredCorrectly`,
    // `answeredIncorrectly`, `unansweredQuestions`, `score`), the open
    // question's track (`currentTrack`) and its right row (`correctAnswerTag`).
    QuizCourse m_course;
    // The quiz's tracks (`playlistTracks`) and the recently played ones.
    std::unique_ptr<TrackPicker> m_picker;
    std::unique_ptr<SettingsPage> m_settings;
    // The one pending timer of the question cycle, of its phase.
    SampleTimerSlot sampleTimer;
    // What a pause keeps of the question, given back on resume.
    PausedQuestion m_paused;

    const platform::Bundle *m_bundle = nullptr;
};
