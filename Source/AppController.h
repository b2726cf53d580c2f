#pragma once

#include "Playlist.h"
#include "Track.h"

#include "platform/Timer.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <unordered_set>
#include <vector>

class GameSelector;
class LEDBar;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QMainWindow;
class QStackedWidget;
class QWidget;

namespace media {
class MovieView;
}

namespace platform {
class Bundle;
}

// The game controller. It is created with the main interface, which hands it
// its outlets and connects every control's action to one of its slots; it is
// the application's delegate and owns the whole game: the library's
// playlists, the course of a quiz and the cycle of each question.
//
// Layout of the class, for whoever adds to it:
// - public slots: the interface actions, one argument, the sender;
// - public: the application-delegate callbacks, the sheet end handler,
//   currentPlaylist() and the start-up calls the interface makes;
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

    // The chooser's title of a playlist: "%@ (empty)", "%@ (1 song)" or
    // "%@ (%d songs)", localised.
    static QString titleForPlaylist(const QString &name, std::size_t trackCount);
    // The about panel's version line: "short (build)", the short version
    // alone without a build, empty without a short version.
    static QString aboutBoxVersionText(const QVariant &shortVersion, const QVariant &build);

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
    // The hall of fame page.
    void showHallOfFame(QObject *sender);
    // Help, about, sheets.
    void showHelp(QObject *sender);
    void showAboutBox(QObject *sender);
    void sheetButtonPressed(QObject *sender);

private:
    friend struct AppControllerTestAccess;

    // --- Private ---
    // Start-up: shows the status line, loads the library, prepares the
    // settings page and hands over to it no earlier than five seconds after
    // the read began.
    void _readMusicLibrary();
    // Finds, reads and turns the library into `playlists`. On failure it
    // shows the alert and ends the program (platform::terminate).
    void _loadMusicLibrary();
    void _setupPlaylistPopup(const std::vector<Playlist> &list);
    void _showCountdown(bool show);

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
    QComboBox *playlistPopup = nullptr;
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

    // The library's playlists in library order; they hold the library tree.
    std::vector<Playlist> playlists;
    // Tracks chosen for questions since the set was last emptied, by
    // identity. Tracks live in `playlists`, which never change after load.
    std::unordered_set<const Track *> recentlyPlayedTracks;
    // The tracks of the running quiz's playlist, taken at quiz start.
    std::vector<const Track *> playlistTracks;
    const Track *currentTrack = nullptr;  // borrowed from playlistTracks
    std::int32_t totalQuestions = 0;
    std::int32_t answeredQuestions = 0;
    std::int32_t answeredCorrectly = 0;
    std::int32_t answeredIncorrectly = 0;
    std::int32_t unansweredQuestions = 0;
    std::int32_t correctAnswerTag = 0;
    std::int32_t score = 0;
    // The one pending timer of the question cycle; the clock owns it.
    platform::TimerRef sampleTimer;
    double sampleTimerRemaining = 0.0;
    bool wasPlayingWhenPaused = false;
    QString savedQuestion;

    const platform::Bundle *m_bundle = nullptr;
};
