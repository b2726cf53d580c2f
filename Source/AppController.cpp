/*
 * Runs a music quiz from the welcome page to the hall of fame as a chain of timer phases.
 * startQuiz() begins the course and _setupForNewQuestion() finds a playable track; sampleTimer
 * then leads through question delay, fade-in, countdown and fade-out to questionTimer(), which
 * sets up the next question or ends the quiz. An answer or a spent countdown cuts the chain short
 * through _questionAnswered(), where the controller has the course judge. The selected page of
 * tabView is state too, since _quizUnderway() reads it. connectOutlets() has to run before
 * awakeFromNib() and before a library read, because both work on the widgets it connects.
 */
#include "Source/AppController.h"

#include "Source/interface/AttributedStringAdditions.h"
#include "Source/interface/GameMenu.h"
#include "Source/interface/GameSelector.h"
#include "Source/interface/HelpWindow.h"
#include "Source/interface/LEDBar.h"
#include "Source/interface/LastSongFacts.h"
#include "Source/interface/PreferencesFailureAlert.h"
#include "Source/interface/SettingsPage.h"
#include "Source/interface/SoundLossAlert.h"
#include "Source/music/LoudnessWarmUp.h"
#include "Source/music/MusicLibrary.h"
#include "Source/music/MusicLibraryLoader.h"
#include "Source/music/PlaylistChooser.h"
#include "Source/party/PartyGame.h"
#include "Source/quiz/MovieAdditions.h"
#include "Source/quiz/PausedQuestion.h"
#include "Source/quiz/Random.h"
#include "Source/quiz/SampleFade.h"
#include "Source/quiz/SampleStart.h"
#include "Source/startup/GamePreferences.h"
#include "Source/statistics/GameStatistics.h"

#include "media/Loudness.h"
#include "media/Movie.h"
#include "platform/Alerts.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/DelayedMessage.h"
#include "platform/Documents.h"
#include "platform/Localization.h"
#include "platform/Outlets.h"
#include "platform/Sheets.h"
#include "platform/Timer.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QMainWindow>
#include <QStackedWidget>

#include <algorithm>

using platform::connectOutlet;

AppController::AppController(QObject *parent) : QObject(parent)
{
    // The library comes first: the picker takes its file check and the settings page takes the
    // library itself.
    m_library = new MusicLibrary(this);
    m_picker = std::make_unique<TrackPicker>(m_library->trackFiles());
    m_settings = std::make_unique<SettingsPage>(*m_library);
    connect(m_library, &MusicLibrary::aboutToReplace, this, [this] {
        // The last quiz's tracks belong to the library that goes now.
        m_picker->forgetLibrary();
        m_course.drop();
    });
    connect(m_library, &MusicLibrary::libraryRead, this, &AppController::_libraryRead);
    // A library that could not take over leaves the welcome page on screen, so this leads back to
    // the settings as a successful read does.
    connect(m_library, &MusicLibrary::earlierLibraryKept, this, [this] { setupQuiz(this); });
    connect(m_library, &MusicLibrary::trackFileCheckFinished, this,
            &AppController::_trackFileCheckFinished);
    connect(m_library, &MusicLibrary::locateChosen, this, [this] { locateMusicFolder(this); });
    // The settings page and the game menu both offer to start a quiz, so both get the same answer.
    connect(m_library, &MusicLibrary::chosenPlaylistPlayable, this, [this](bool playable) {
        m_settings->setCanStartQuiz(playable);
        gameMenu->setCanStartQuiz(playable);
    });
    new PreferencesFailureAlert(this);
    m_statistics = new GameStatistics(this);
    m_soundLossAlert = new SoundLossAlert(
        [this](const std::function<void()> &alert) { _runWithGamePaused(alert); }, this);
    // Party play works on the same timer slot and the same course as the solo game. Its callbacks
    // lead back into the controller, so a party answer takes the same path through
    // _questionAnswered() as one from the answer selector.
    m_party =
        new PartyGame({sampleTimer, [this](AnswerResult r) { _questionAnswered(r); },
                       [this] { startQuiz(this); }, [this] { setupQuiz(this); },
                       [this](const std::function<void()> &alert) { _runWithGamePaused(alert); }},
                      m_course, this);
}

// Defined here because the header only declares SettingsPage: its unique_ptr needs the complete
// type to delete the page.
AppController::~AppController() = default;

// ---------------------------------------------------------------------------
// Start-up and settings

void AppController::initialize(const platform::Bundle &bundle)
{
    // Without the resource every key reads as missing, and the accessors of
    // GamePreferences then answer the built-in defaults.
    GamePreferences::registerDefaultsFromBundle(bundle);
}

void AppController::initialize()
{
    initialize(platform::Bundle::mainBundle());
}

// The order matters. The plain outlets come first, as the game menu follows tabView and
// pauseButton; the menu comes next, as the library controls, the statistics and party play all use
// it.
void AppController::connectOutlets(QMainWindow &window, QDialog &aboutPanel, QDialog &namePanel)
{
    mainWindow = &window;
    connectOutlet(window, questionField, "questionField");
    connectOutlet(window, movieView, "movieView");
    connectOutlet(window, tabView, "tabView");
    connectOutlet(window, scoreField, "scoreField");
    connectOutlet(window, statsRemaining, "statsRemaining");
    connectOutlet(window, statsCorrect, "statsCorrect");
    connectOutlet(window, statsIncorrect, "statsIncorrect");
    connectOutlet(window, statsUnanswered, "statsUnanswered");
    connectOutlet(window, gameSelector, "gameSelector");
    connectOutlet(window, playlistName, "playlistName");
    connectOutlet(window, countdownBar, "countdownBar");
    connectOutlet(window, countdownCounter, "countdownCounter");
    connectOutlet(window, questionTypeField, "questionTypeField");
    connectOutlet(window, lastSongPlayedField, "lastSongPlayedField");
    // The facts of the last song never move the quiz page: a long title (a word of forty letters)
    // would otherwise widen the box and squeeze the answer bars and the countdown in the middle
    // of a quiz. What does not fit is cut; the whole text is in the tooltip.
    if (lastSongPlayedField)
        lastSongPlayedField->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // Before _makeLibraryControls(), which asks the settings page for its playlist popup.
    m_settings->connectOutlets(window);
    connectOutlet(window, splashStatusField, "splashStatusField");
    m_hallOfFame.connectOutlets(window, namePanel);
    m_aboutBox.connectOutlets(aboutPanel);
    connectOutlet(window, pauseButton, "pauseButton");
    connectOutlet(window, hallOfFameMenuItem, "actionHallOfFame");
    _installGameMenu(window);
    _makeLibraryControls();
    m_statistics->install(window, *gameMenu);
    m_party->connectOutlets(window, *gameMenu);
}

// Needs the outlets of connectOutlets(): mainWindow and tabView are used without a check.
void AppController::awakeFromNib()
{
    m_settings->showStoredSettings();
    // The answer selector follows the pointer.
    mainWindow->setMouseTracking(true);
    platform::selectTabViewItemWithIdentifier(tabView, QStringLiteral("Welcome"));
    // Closed until the settings page appears: a game started from the hall of fame before then
    // would be thrown onto the settings page, still running, by the delayed hand-over.
    if (hallOfFameMenuItem)
        hallOfFameMenuItem->setEnabled(false);
    if (chooseLibraryMenuItem)
        chooseLibraryMenuItem->setEnabled(false);
    // Every track may be drawn again from the start.
    m_picker->forgetRecentlyPlayed();
}

void AppController::applicationDidFinishLaunching(QObject *)
{
    // After the welcome page's first frame: see GameMenu.
    if (gameMenu)
        gameMenu->build();
    // Returns to the controller through the library's signals: _libraryRead() does the rest of the
    // start-up.
    _readMusicLibrary();
    // "Could not find any music." comes in the turn a quiz starts.
    platform::prepareAlertPanels();
}

bool AppController::applicationShouldTerminateAfterLastWindowClosed(QObject *) const
{
    return true;
}

// Looked up at each call, so a bundle set later by setBundle() counts from the next help page or
// about box on.
const platform::Bundle &AppController::bundle() const
{
    return m_bundle ? *m_bundle : platform::Bundle::mainBundle();
}

void AppController::showHelp(QObject *)
{
    showHelpPage(bundle(), mainWindow);
}

void AppController::showAboutBox(QObject *)
{
    _runWithGamePaused([this] { m_aboutBox.run(bundle()); });
}

// The pause button's tag tells the state: 0 is running, 1 is paused. The decision is taken once,
// before the modal run, because pauseGame() toggles: the second call undoes the first. A game the
// player had already paused has tag 1, is left alone, and is still paused afterwards.
void AppController::_runWithGamePaused(const std::function<void()> &modal)
{
    const bool pauseWhileShown = _quizUnderway() && pauseButton && platform::tag(pauseButton) == 0;
    if (pauseWhileShown)
        pauseGame(pauseButton);
    modal();
    if (pauseWhileShown)
        pauseGame(pauseButton);
}

// The button's tag becomes the return code of the sheet, so each button of a sheet needs the tag
// its caller expects.
void AppController::sheetButtonPressed(QObject *sender)
{
    platform::endSheet(platform::windowOf(sender), platform::tag(sender));
}

void AppController::sheetDidEnd(QWidget *sheet, int returnCode, void *)
{
    platform::endSheet(sheet, returnCode);
}

// ---------------------------------------------------------------------------
// Quiz control

void AppController::setupQuiz(QObject *)
{
    // Selecting this page is what ends the quiz for _quizUnderway(); the next line only reopens
    // the menu items. The way here is shared by the start-up, a changed library, a set-up without
    // music, the game menu and party play.
    platform::selectTabViewItemWithIdentifier(tabView, QStringLiteral("GameSettings"));
    _setQuizUnderway(false);
    _warmUpLoudness();
    _reportMissingSoundOutput();
}

// A sender that is not a button is ignored.
void AppController::matchLoudnessChanged(QObject *sender)
{
    if (auto *box = qobject_cast<QAbstractButton *>(sender))
        m_settings->matchLoudnessChosen(*box);
}

void AppController::questionKindsChanged(QObject *)
{
    m_settings->questionKindsChosen();
}

void AppController::_warmUpLoudness()
{
    m_settings->warmUpLoudness();
}

void AppController::_reportMissingSoundOutput()
{
    m_soundLossAlert->reportMissingOutputOnce();
}

void AppController::numberOfQuestionsChanged(QObject *)
{
    m_settings->numberOfQuestionsChosen();
}

void AppController::startQuiz(QObject *)
{
    const Playlist *playlist = currentPlaylist();
    // The picker is told of the playlist even when it is null or not valid. The check below then
    // leaves the page, the timer and the course as they were.
    m_picker->beginQuiz(playlist);
    m_library->forgetChangeNote();
    if (!playlist || !playlist->validPlaylist())
        return;

    playlistName->setText(
        platform::format(tr("%@ (%d songs)"), {textOfValue(playlist->valueForUndefinedKey("Name")),
                                               qulonglong(playlist->tracks().size())}));
    // From here on _quizUnderway() answers true, and the items for the hall of fame and the
    // library are closed along with it.
    platform::selectTabViewItemWithIdentifier(tabView, QStringLiteral("Quiz"));
    _setQuizUnderway(true);
    // The questions' own measurements come first now.
    LoudnessWarmUp::stop();
    gameSelector->setFocus(Qt::OtherFocusReason);

    // A game ended while paused leaves the button at "Resume": the new game
    // starts running, with nothing of the old pause kept.
    if (pauseButton) {
        pauseButton->setText(tr("Pause"));
        // The tag has to go back with the text: pauseGame() decides by the tag alone, and a
        // leftover 1 would turn the first press into a resume.
        platform::setTag(pauseButton, 0);
    }
    _updateGameMenu();
    sampleTimer.clearPause();
    m_paused = {};
    // Nothing of an earlier game may still sound or fire.
    movieView->stop();
    // A phase left pending by an earlier game would otherwise call its handler in the middle of
    // the new one.
    _dropSampleTimer();

    // The course must be begun before the set-up, which shows the remaining questions and hands
    // the course its first question.
    m_course.begin(GamePreferences::numberOfQuestions(), m_party->playerNames());
    _setupForNewQuestion();
}

// Toggles by the sender's tag: 0 means running, so the call pauses and sets 1; any other tag
// resumes and sets 0. The sender is therefore the pause button even when the call comes from the
// menu, or the state would be kept on another object.
void AppController::pauseGame(QObject *sender)
{
    const bool pausing = platform::tag(sender) == 0;
    if (auto *button = qobject_cast<QAbstractButton *>(sender))
        button->setText(pausing ? tr("Resume") : tr("Pause"));
    platform::setTag(sender, pausing ? 1 : 0);
    // Gathered before the timer is paused or resumed. The movie is taken from the pending timer as
    // well as from the view, because during the question delay it has not yet been given to
    // movieView.
    const PausedQuestion::Parts parts{pendingTimer().movie, *movieView, *gameSelector,
                                      *questionField};
    if (pausing) {
        m_course.pause(platform::clock().now());
        sampleTimer.pause(platform::clock().now());
        m_paused.pause(parts);
    } else {
        m_course.resume(platform::clock().now());
        sampleTimer.resume(platform::clock().now());
        m_paused.resume(parts);
    }
    m_party->setPaused(pausing);
    _updateGameMenu(); // the menu item reads as the button does
}

// Sound and timer stop first, so no phase can go on while the results are shown. The course is
// dropped before it is recorded, and the statistics thus get it in its final state.
void AppController::endGame(QObject *)
{
    movieView->stop();
    _dropSampleTimer();
    // The open question is dropped, not judged: nothing may answer it later.
    gameSelector->setEnabled(false);
    m_course.drop();
    m_statistics->record(m_course, currentPlaylist());
    // When party play takes over the end, the solo hall of fame is not shown.
    if (m_party->finish(false))
        return _setQuizUnderway(false);
    // An ended game offers no score, so -1 stands where a finished one passes the place it
    // reached.
    _showHallOfFame(-1);
    m_hallOfFame.showRecap(m_course, true);
}

void AppController::_dropSampleTimer()
{
    sampleTimer.drop();
}

// The phases share one slot. A handler of a repeating phase drops its timer before it schedules
// the next phase; the one-shot phases have already fired by then.
void AppController::_scheduleSampleTimer(SampleTimerKind kind, double interval,
                                         void (AppController::*handler)(platform::Timer *),
                                         QVariant userInfo, bool repeats)
{
    sampleTimer.schedule(kind, interval, this, handler, std::move(userInfo), repeats);
}

// The course knows nothing of the picker, so the count of recently played tracks is added here.
AppController::QuizProgress AppController::quizProgress() const
{
    QuizProgress progress = m_course.progress();
    progress.recentlyPlayedTracks = m_picker->recentlyPlayedCount();
    return progress;
}

AppController::PendingTimer AppController::pendingTimer() const
{
    return sampleTimer.pending();
}

// The figures are the solo player's. Call it after the course has changed, as the labels do not
// follow by themselves.
void AppController::_updateStatsAndScore()
{
    const QuizPlayer &player = m_course.soloPlayer();
    statsRemaining->setText(QString::number(m_course.remainingQuestions()));
    statsCorrect->setText(QString::number(player.answeredCorrectly));
    statsIncorrect->setText(QString::number(player.answeredIncorrectly));
    statsUnanswered->setText(QString::number(player.unansweredQuestions));
    scoreField->setText(QString::number(player.score));
}

// Read from the page instead of a flag. A paused quiz stays on its page and so still counts as
// underway.
bool AppController::_quizUnderway() const
{
    return platform::selectedTabViewItemIdentifier(tabView) == u"Quiz";
}

// Opens or closes the two menu items and nothing else. The state itself changes with the selected
// page, so callers select the page as well.
void AppController::_setQuizUnderway(bool underway)
{
    if (hallOfFameMenuItem)
        hallOfFameMenuItem->setEnabled(!underway);
    if (chooseLibraryMenuItem)
        chooseLibraryMenuItem->setEnabled(!underway);
}

void AppController::_installGameMenu(QMainWindow &window)
{
    gameMenu = new GameMenu(window);
    // The actions go in the order start, set up, pause, end. The pause action passes the button as
    // sender because pauseGame() keeps its state in that button's tag.
    gameMenu->follow(tabView, pauseButton,
                     {[this] { startQuiz(this); }, [this] { setupQuiz(this); },
                      [this] { pauseGame(pauseButton); }, [this] { endGame(this); }});
}

void AppController::_updateGameMenu()
{
    if (gameMenu)
        gameMenu->update();
}

// ---------------------------------------------------------------------------
// Question set-up

const Track *AppController::_selectNextTrack(QString &localPath)
{
    return m_picker->selectNextTrack(localPath);
}

// Waits without blocking: a single shot after 0.1 seconds tries the whole set-up again, which may
// end up here once more. _trackFileCheckFinished() cuts the wait short.
void AppController::_waitForTrackFileCheck()
{
    questionField->setText(tr("Looking for your music…"));
    _dropSampleTimer();
    _scheduleSampleTimer(SampleTimerKind::FileCheck, 0.1, &AppController::fileCheckTimer, {},
                         false);
}

void AppController::fileCheckTimer(platform::Timer *)
{
    _setupForNewQuestion();
}

// Answers -1 without a playlist, which the set-up treats like a track that allows no question.
QuestionType AppController::_questionTypeForTrack(const Track &track) const
{
    const Playlist *playlist = currentPlaylist();
    return playlist ? QuestionKind::typeForTrack(track, *playlist, GamePreferences::questionMix())
                    : -1;
}

// Makes up to five attempts to find a track that exists, allows a question, opens and can sound.
// Each refusal clears or leaves out the movie and uses up one attempt; the first movie that
// survives ends the loop, with track, type, path and start all belonging to it.
void AppController::_setupForNewQuestion()
{
    const Track *track = nullptr;
    std::shared_ptr<media::Movie> movie;
    QuestionType type = -1;
    QString path;
    std::int32_t start = 0;
    m_picker->beginQuestion();
    for (int attempt = 0; attempt < 5 && !movie; ++attempt) {
        track = _selectNextTrack(path);
        // Nothing found and nothing to wait for can mean that the tracks left were played lately.
        // They are allowed again and the draw is repeated within the same attempt, so a short
        // playlist can fill a long quiz.
        if (!track && !m_picker->waitsForCheck()) {
            m_picker->forgetRecentlyPlayed();
            track = _selectNextTrack(path);
        }
        // Nothing is refused for want of a judgement: the set-up comes
        // back once the check has judged more.
        if (m_picker->waitsForCheck()) {
            _waitForTrackFileCheck();
            return;
        }
        if (!track)
            continue;
        // The path was filled in by the selection above and is used again below for the loudness.
        movie = media::openMovieAtPath(path).movie;
        if (!movie)
            continue;
        // A track that allows no question is refused like one that does not
        // play: its movie goes, and the attempt is used.
        type = _questionTypeForTrack(*track);
        // A negative type must not get past this point: QuestionKind::ofType() is asked with it
        // below.
        if (type < 0) {
            movie.reset();
            continue;
        }
        // Nor is a track whose sample would not sound: a stated length
        // longer than the sound the file holds, a seek that fails there.
        start = randomSampleStart(*movie);
        if (!sampleStartCanSound(*movie, start))
            movie.reset();
    }
    // All five attempts were refused. The alert ends the quiz, so nothing of the question may be
    // set up after it.
    if (!movie) {
        _showNoMusicAlert();
        return;
    }
    // Known before the sample starts two seconds from now, mostly; if not,
    // it fades in with the sample.
    if (GamePreferences::matchLoudness())
        media::matchLoudness(movie, path);

    // Takes away the marks that the last judged question left on its rows.
    gameSelector->setCorrectAnswerRow(-1);
    gameSelector->setIncorrectAnswerRow(-1);
    _updateStatsAndScore();
    _setupForQuestionType(type);

    const QuestionKind &kind = QuestionKind::ofType(type);
    const QString question = kind.questionAbout(*track);
    const QString correctAnswer = track->stringForKey(kind.key);

    // Asks for up to four wrong answers; the right one is passed along as the text to avoid, so
    // that it does not turn up twice.
    QStringList answers = getPossibleAnswers(type, 4, correctAnswer);
    // With fewer wrong answers than rows the right one goes no lower than
    // just after them, and its row is the one judged and shown.
    const auto correctRow = std::int32_t(std::min<qsizetype>(RandomInteger(0, 4), answers.size()));
    // With two wrong answers and a draw of 3, the smaller of 3 and 2 puts the right answer at row
    // 2, the last of three. Without that limit the course would be told row 3, which does not
    // exist.
    answers.insert(correctRow, correctAnswer);
    // Opens the question for the course. The row goes along with the answers, as judging later
    // compares the selected row with it.
    m_course.setUp(*track, type, answers, correctRow);
    m_party->questionSetUp();

    gameSelector->setGameControllerHidden(true);
    // Stays disabled until questionDelayTimer(), so the two seconds for reading take no answer.
    gameSelector->setEnabled(false);
    gameSelector->setValue(answers);
    setStyledText(*questionField, StyledString::attributedStringWithQuestion(question));

    // The movie and its start travel with the timer, because movieView gets the movie only when
    // the delay is over.
    _dropSampleTimer();
    _scheduleSampleTimer(SampleTimerKind::QuestionDelay, 2.0, &AppController::questionDelayTimer,
                         SampleTimerSlot::carrying(movie, start), false);
}

void AppController::_showNoMusicAlert()
{
    questionField->setText(QStringLiteral(""));
    m_course.drop();
    m_statistics->record(m_course, currentPlaylist()); // ended early, if begun
    // Dropped before the alert, since a modal run keeps timers going.
    _dropSampleTimer();
    platform::runAlertSheet(tr("Could not find any music."),
                            tr("Tonrix was unable to locate any music to play. Please verify "
                               "that your iTunes music library is accessible."),
                            tr("OK"));
    // Leaves the quiz page, where no question is open any more.
    setupQuiz(this);
}

void AppController::_setupForQuestionType(QuestionType type)
{
    questionTypeField->setText(QuestionKind::ofType(type).localizedLabel());
}

// Needs a current playlist. The set-up has made sure of it by then: without one
// _questionTypeForTrack() answers -1 and no track is accepted.
QStringList AppController::getPossibleAnswers(QuestionType type, std::int32_t count,
                                              const QString &avoid) const
{
    return currentPlaylist()->possibleAnswers(QuestionKind::ofType(type).key, count, avoid);
}

// ---------------------------------------------------------------------------
// Sample playback and fades

void AppController::questionDelayTimer(platform::Timer *timer)
{
    // The sample starts first and the answers open after it, so the time the course takes for an
    // answer begins with the music, not with the text of the question.
    _startMovieSampleWithMovie(SampleTimerSlot::movieOf(*timer),
                               SampleTimerSlot::sampleStartOf(*timer));
    m_course.openAnswers(platform::clock().now());
    gameSelector->setGameControllerHidden(false);
    gameSelector->setEnabled(true);
    gameSelector->setFocus(Qt::OtherFocusReason);
    m_party->answersOpened();
}

// Plays the sample from the position at volume 0 and leaves it to fadeInStep() to make it heard.
void AppController::_startMovieSampleWithMovie(std::shared_ptr<media::Movie> movie,
                                               std::int32_t position)
{
    // One pass of the event loop: heard as one start at the position, silent.
    movieView->setMovie(movie);
    movieView->start();
    setMovieTimeInSeconds(*movie, position);
    setVolume(*movie, 0);

    // Filled before the fade-in and not with the countdown: answers are already open then, and one
    // given during the fade-in is judged with the full points on the counter.
    _showCountdown(true);

    // The time is split evenly over the steps: 2 seconds in 20 steps give a tick every 0.1
    // seconds, and each tick adds the volume step carried in the timer's user info.
    const double fadeInTime = GamePreferences::musicFadeInTime();
    const std::int32_t steps = GamePreferences::musicFadeSteps();
    _scheduleSampleTimer(SampleTimerKind::FadeIn, fadeInTime / steps, &AppController::fadeInStep,
                         QVariant(fadeVolumeStep(steps)), true);
}

void AppController::fadeInStep(platform::Timer *timer)
{
    const int step = timer->userInfo().toInt();
    const std::shared_ptr<media::Movie> &movie = movieView->movie();
    if (!movie)
        return;
    const int newVolume = nextFadeInVolume(volume(*movie), step);
    // Below full volume the fade goes on. The step that reaches it ends this phase and starts the
    // countdown.
    if (newVolume < kFullSampleVolume) {
        setVolume(*movie, std::int16_t(newVolume));
        return;
    }
    const std::int32_t sampleTime = GamePreferences::musicSampleTime();
    _dropSampleTimer();
    // One tick for each point, so that the points run out together with the sample time: 30
    // seconds and 15 points give a tick every 2 seconds.
    _scheduleSampleTimer(SampleTimerKind::Countdown, sampleTime / countdownBar->maxValue(),
                         &AppController::countdownTimer, {}, true);
    setVolume(*movie, std::int16_t(newVolume));
}

// Starts from whatever volume the sample has at the moment. An answer during the fade-in therefore
// leads to a shorter fade-out.
void AppController::_startFadeOut()
{
    const double fadeOutTime = GamePreferences::musicFadeOutTime();
    const std::int32_t steps = GamePreferences::musicFadeSteps();
    _scheduleSampleTimer(SampleTimerKind::FadeOut, fadeOutTime / steps, &AppController::fadeOutStep,
                         QVariant(fadeVolumeStep(steps)), true);
}

void AppController::fadeOutStep(platform::Timer *timer)
{
    const int step = timer->userInfo().toInt();
    const std::shared_ptr<media::Movie> &movie = movieView->movie();
    if (!movie)
        return;
    // Silence is still a step of its own: from volume 100 with a step of 25 the ticks set 75, 50,
    // 25 and 0, and the fifth comes to -25 and ends the phase.
    const int newVolume = volume(*movie) - step;
    if (newVolume >= 0) {
        setVolume(*movie, std::int16_t(newVolume));
        return;
    }
    _dropSampleTimer();
    // Stopped only once it is silent, then one second of rest before questionTimer() goes on.
    movieView->stop();
    _scheduleSampleTimer(SampleTimerKind::NextQuestion, 1.0, &AppController::questionTimer, {},
                         false);
}

// ---------------------------------------------------------------------------
// Answering, countdown and scoring

void AppController::_showCountdown(bool)
{
    // The argument makes no difference: the bar is emptied and the counter set to the maximum
    // either way. The bar's maximum matters beyond its looks, as fadeInStep() works out the
    // countdown's interval from it.
    const std::int32_t maxPoints = GamePreferences::maxPointsPerQuestion();
    countdownBar->setMaxValue(maxPoints);
    countdownBar->setDoubleValue(0.0);
    countdownCounter->setText(QString::number(maxPoints));
}

void AppController::countdownTimer(platform::Timer *)
{
    // The label itself holds the count; there is no other variable for it, so its text has to stay
    // a plain number. The bar shows the points already lost: with a maximum of 100 the first tick
    // leaves 99 on the label and 1 on the bar.
    const int left = countdownCounter->text().toInt() - 1;
    countdownBar->setDoubleValue(countdownBar->maxValue() - left);
    countdownCounter->setText(QString::number(left));
    if (left <= 0) {
        _dropSampleTimer();
        // Results are 0 for right, 1 for wrong and 2 for a question whose time ran out.
        _questionAnswered(2);
    }
}

void AppController::answerSelected(QObject *)
{
    // Only an open question takes an answer: once judged (currentTrack is
    // cleared) a late action must not count it again.
    if (!m_course.currentTrack() || !gameSelector->enabled())
        return;
    _questionAnswered(gameSelector->selectedRow() == m_course.correctRow() ? 0 : 1);
}

// Closes the selector first, so no further answer comes in, then marks the rows, swaps the running
// phase for the fade-out and has the question judged. The selector and the counter still hold the
// player's choice and the points left when the course reads them.
void AppController::_questionAnswered(AnswerResult result)
{
    gameSelector->setEnabled(false);
    gameSelector->setCorrectAnswerRow(m_course.correctRow());
    // Only a wrong answer marks a second row; after a timeout the selected row was not an answer.
    if (result == 1)
        gameSelector->setIncorrectAnswerRow(gameSelector->selectedRow());
    _dropSampleTimer();
    _startFadeOut();
    // Judging clears the track, so its facts are shown before that, and a repeated call finds none
    // and counts nothing twice.
    if (const Track *track = m_course.currentTrack()) {
        _showCorrectInfo(*track);
        m_course.judge(result, gameSelector->selectedRow(), countdownCounter->text().toInt(),
                       platform::clock().now(), m_party->answeringPlayer());
    }
    // After judging, so that the labels include this question.
    _updateStatsAndScore();
    m_party->questionJudged();
}

void AppController::_showCorrectInfo(const Track &track)
{
    const QString facts = LastSongFacts::textForTrack(track);
    lastSongPlayedField->setText(facts);
    lastSongPlayedField->setToolTip(facts);
}

void AppController::questionTimer(platform::Timer *)
{
    // The single shot has already fired; only the slot's memory of it has to go.
    sampleTimer.forget();
    // The end is decided here and not when the last question is judged, so its sample still fades
    // out and its answer stays visible.
    if (!m_course.isOver())
        return _setupForNewQuestion();
    m_statistics->record(m_course, currentPlaylist()); // solo or party
    // As in endGame(), party play may take over the end; otherwise the solo score is offered to
    // the hall of fame.
    if (m_party->finish(true))
        _setQuizUnderway(false);
    else
        _enterHallOfFameWithScore(m_course.soloPlayer().score);
}

// ---------------------------------------------------------------------------
// Hall of fame screens

void AppController::_enterHallOfFameWithScore(std::int32_t offered)
{
    // The place returned for the score is passed on to the page, which is shown whether or not the
    // score was entered.
    _showHallOfFame(m_hallOfFame.enterWithScore(offered));
    // Entered or not, the player sees how the quiz went.
    m_hallOfFame.showRecap(m_course, true);
}

void AppController::_enterHallOfFame()
{
    _showHallOfFame(m_hallOfFame.enter(m_course.soloPlayer().score));
}

void AppController::_showHallOfFame(std::int32_t place)
{
    // The page is filled before it is selected, so its earlier contents do not flash up.
    m_hallOfFame.show(place, currentPlaylist());
    platform::selectTabViewItemWithIdentifier(tabView, QStringLiteral("HallOfFame"));
    _setQuizUnderway(false);
}

void AppController::showHallOfFame(QObject *)
{
    // No way out of a running quiz but "End Game", and none from the
    // welcome page before the library is read.
    if (_quizUnderway() || platform::selectedTabViewItemIdentifier(tabView) == u"Welcome")
        return;
    _showHallOfFame(-1);
    // The flag is false here and true straight after a quiz, as this visit comes from the menu.
    m_hallOfFame.showRecap(m_course, false);
}

// ---------------------------------------------------------------------------
// Library loading

void AppController::_readMusicLibrary()
{
    _loadMusicLibrary();
}

void AppController::_loadMusicLibrary()
{
    m_library->read();
}

void AppController::_libraryRead()
{
    // Gives the quiz page its full counter before the first question.
    _showCountdown(false);
    gameSelector->setTarget(this);
    // The action is given as text, so renaming the slot answerSelected() means changing this too;
    // the compiler does not notice a mismatch.
    gameSelector->setAction(QByteArrayLiteral("answerSelected"));
    _setupPlaylistPopup(m_library->playlists());
    m_library->showPlaylistStatus();
    gameSelector->setEnabled(false);
    // Waits out what is left of the welcome page's time. Until setupQuiz() runs, the menu items
    // closed for the welcome page stay closed.
    platform::performSelector(this, &AppController::setupQuiz, static_cast<QObject *>(this),
                              m_library->welcomeTimeLeft());
}

// Runs after the outlets, the settings page and the game menu are in place: it uses
// splashStatusField, mainWindow, the playlist popup and gameMenu.
void AppController::_makeLibraryControls()
{
    auto *welcome = tabView ? tabView->findChild<QWidget *>(QStringLiteral("Welcome")) : nullptr;
    m_library->installControls(welcome, *splashStatusField,
                               mainWindow->findChild<QFormLayout *>(QStringLiteral("settingsForm")),
                               m_settings->playlistPopup());
    chooseLibraryMenuItem = gameMenu->addChooseLibraryItem();
    connect(chooseLibraryMenuItem, &QAction::triggered, this,
            [this] { chooseLibrary(chooseLibraryMenuItem); });
}

void AppController::_trackFileCheckFinished()
{
    // A set-up waiting for the check looks again at once, not at its poll.
    if (sampleTimer.kind() == SampleTimerKind::FileCheck && sampleTimer.isRunning()) {
        // The waiting shot is replaced by one without delay, so the set-up runs from the event
        // loop and not inside the library's signal.
        _dropSampleTimer();
        _scheduleSampleTimer(SampleTimerKind::FileCheck, 0.0, &AppController::fileCheckTimer, {},
                             false);
    }
    m_library->showPlaylistStatus();
    // The warm-up takes its files from the check: begun before the check had judged them, it
    // begins again with all of them. Never during a quiz, whose own measurements come first.
    if (platform::selectedTabViewItemIdentifier(tabView) == u"GameSettings")
        _warmUpLoudness();
}

void AppController::locateMusicFolder(QObject *)
{
    // The tracks of a running quiz must not change their files underneath it.
    if (_quizUnderway())
        return;
    m_library->locateMusicFolder();
}

void AppController::chooseLibrary(QObject *)
{
    // Not during a quiz, nor while the welcome page is still busy.
    if (_quizUnderway() || m_library->isScanning() ||
        platform::selectedTabViewItemIdentifier(tabView) == u"Welcome")
        return;
    // An empty answer means nothing was chosen; page, menu items and library stay as they are.
    const QString chosen = MusicLibraryLoader::chooseLibrarySource();
    if (chosen.isEmpty())
        return;
    platform::selectTabViewItemWithIdentifier(tabView, QStringLiteral("Welcome"));
    // Closed until the settings page is back, as at start-up.
    if (hallOfFameMenuItem)
        hallOfFameMenuItem->setEnabled(false);
    if (chooseLibraryMenuItem)
        chooseLibraryMenuItem->setEnabled(false);
    // The way back from the welcome page is the same as at start-up: libraryRead leads to the
    // settings after the welcome time, earlierLibraryKept leads there directly.
    m_library->open(chosen);
}

// ---------------------------------------------------------------------------
// Playlist chooser

QString AppController::aboutBoxVersionText(const QVariant &shortVersion, const QVariant &build)
{
    return AboutBox::aboutBoxVersionText(shortVersion, build);
}

QString AppController::scoreAndPlaceText(std::int32_t points, int place)
{
    return HallOfFameScreens::scoreAndPlaceText(points, place);
}

QString AppController::titleForPlaylist(const QString &name, std::size_t trackCount)
{
    return PlaylistChooser::titleForPlaylist(name, trackCount);
}

void AppController::_setupPlaylistPopup(const std::vector<Playlist> &list)
{
    m_settings->fillPlaylists(list);
}

// A sender that is not a combo box is ignored.
void AppController::playlistChanged(QObject *sender)
{
    if (auto *popup = qobject_cast<QComboBox *>(sender))
        m_settings->playlistChosen(*popup);
}

// Asked of the library each time and not kept here, so a new choice or a replaced library counts
// at once. Callers have to expect null.
const Playlist *AppController::currentPlaylist() const
{
    return m_library->currentPlaylist();
}

const TrackFileCheck &AppController::trackFiles() const
{
    return m_library->trackFiles();
}

TrackFileCheck &AppController::trackFiles()
{
    return m_library->trackFiles();
}
