#include "Source/AppController.h"
#include "Source/interface/PreferencesFailureAlert.h"
#include "Source/interface/SoundLossAlert.h"

#include "Source/halloffame/HallOfFameController.h"
#include "Source/halloffame/HallOfFameTable.h"
#include "Source/interface/AttributedStringAdditions.h"
#include "Source/interface/GameMenu.h"
#include "Source/interface/GameSelector.h"
#include "Source/interface/HelpWindow.h"
#include "Source/interface/LEDBar.h"
#include "Source/music/LibrarySource.h"
#include "Source/music/LoudnessWarmUp.h"
#include "Source/music/MusicLibraryLoader.h"
#include "Source/music/PlaylistChooser.h"
#include "Source/music/PlaylistStatusLine.h"
#include "Source/quiz/ArrayAdditions.h"
#include "Source/quiz/MovieAdditions.h"
#include "Source/quiz/QuestionKinds.h"
#include "Source/quiz/Random.h"
#include "Source/quiz/SampleFade.h"
#include "Source/startup/GamePreferences.h"
#include "platform/PopUpButtons.h"

#include "library/FolderScan.h"
#include "media/Loudness.h"
#include "media/Movie.h"
#include "platform/Alerts.h"
#include "platform/Application.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/DelayedMessage.h"
#include "platform/Documents.h"
#include "platform/Localization.h"
#include "platform/PropertyList.h"
#include "platform/Sheets.h"
#include "platform/Timer.h"
#include "platform/UserDefaults.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMainWindow>
#include <QShortcut>
#include <QStackedWidget>

#include <algorithm>

namespace {

// The one pending movie of a delay timer, under "Movie" in its user info.
const QString kMovieKey = QStringLiteral("Movie");

// The welcome page stays up at least this long from the start of the read.
constexpr double kMinimumWelcomeTime = 5.0;

// The value of an information key, when present and not empty.
QVariant presentValue(const QVariantMap &dictionary, const QString &key)
{
    const QVariant value = dictionary.value(key);
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        return {};
    return value;
}

// Sets an outlet to the object of that name and type below `root`. A name
// the interface files lack is a fault of those files: say so at once rather
// than crash later far from the cause.
template <typename Object>
void connectOutlet(const QObject &root, Object *&outlet, const char *name)
{
    outlet = root.findChild<Object *>(QLatin1String(name));
    if (!outlet)
        qWarning("The interface has no outlet \"%s\" of the expected class", name);
}

} // namespace

AppController::AppController(QObject *parent) : QObject(parent)
{
    new PreferencesFailureAlert(this);
    new SoundLossAlert([this](const std::function<void()> &alert) { _runWithGamePaused(alert); },
                       this);
}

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
    connectOutlet(window, numberOfQuestions, "numberOfQuestions");
    connectOutlet(window, playlistName, "playlistName");
    connectOutlet(window, countdownBar, "countdownBar");
    connectOutlet(window, countdownCounter, "countdownCounter");
    connectOutlet(window, questionTypeField, "questionTypeField");
    connectOutlet(window, lastSongPlayedField, "lastSongPlayedField");
    // The facts of the last song never move the quiz page: a long title (a
    // word of forty letters) would otherwise widen the box and squeeze the
    // answer bars and the countdown in the middle of a quiz. What does not
    // fit is cut; the whole text is in the tooltip.
    if (lastSongPlayedField)
        lastSongPlayedField->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    connectOutlet(window, playlistPopup, "playlistPopup");
    connectOutlet(window, matchLoudnessCheckBox, "matchLoudnessCheckBox");
    connectOutlet(window, splashStatusField, "splashStatusField");
    hallOfFamePanel = &namePanel;
    connectOutlet(namePanel, hallOfFameName, "hallOfFameName");
    connectOutlet(window, hallOfFamePlaceMatrix, "hallOfFamePlaceMatrix");
    connectOutlet(window, hallOfFameNameMatrix, "hallOfFameNameMatrix");
    connectOutlet(window, hallOfFameScoreMatrix, "hallOfFameScoreMatrix");
    connectOutlet(window, hallOfFamePlaylist, "hallOfFamePlaylist");
    if (auto *page = window.findChild<QWidget *>(QStringLiteral("HallOfFame")))
        m_recap.install(*page);
    aboutBoxPanel = &aboutPanel;
    connectOutlet(aboutPanel, aboutBoxVersionNumber, "aboutBoxVersionNumber");
    connectOutlet(aboutPanel, aboutBoxCopyrightNotice, "aboutBoxCopyrightNotice");
    connectOutlet(window, pauseButton, "pauseButton");
    connectOutlet(window, hallOfFameMenuItem, "actionHallOfFame");
    _installGameMenu(window);
    _makeLibraryControls();
}

void AppController::awakeFromNib()
{
    // The raw value: a count the store does not hold (no resource) is
    // replaced below, so the hall of fame always finds one stored. The
    // hall of fame files scores under the stored object's text, so only an
    // object that is the very number of an item may stay: a text "20" (read
    // as the registered count) or 20.5 would file scores under another count
    // than the quiz plays.
    const QVariant stored = GamePreferences::numberOfQuestionsObject();
    const bool storedIsCount = platform::isNumber(stored) && stored.typeId() != QMetaType::Bool;
    int index = -1;
    for (int i = 0; storedIsCount && i < numberOfQuestions->count(); ++i) {
        if (platform::itemTag(*numberOfQuestions, i) == stored.toDouble()) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        // A count the pop-up does not offer (or none at all) becomes its
        // first item's.
        index = 0;
        GamePreferences::setNumberOfQuestions(platform::itemTag(*numberOfQuestions, 0));
    }
    numberOfQuestions->setCurrentIndex(index);
    if (matchLoudnessCheckBox)
        matchLoudnessCheckBox->setChecked(GamePreferences::matchLoudness());

    // The answer selector follows the pointer.
    mainWindow->setMouseTracking(true);
    platform::selectTabViewItemWithIdentifier(tabView, QStringLiteral("Welcome"));
    // Closed until the settings page appears: a game started from the hall
    // of fame before then would be thrown onto the settings page, still
    // running, by the delayed hand-over.
    if (hallOfFameMenuItem)
        hallOfFameMenuItem->setEnabled(false);
    if (chooseLibraryMenuItem)
        chooseLibraryMenuItem->setEnabled(false);
    recentlyPlayedTracks.clear();
}

void AppController::applicationDidFinishLaunching(QObject *)
{
    // After the welcome page's first frame: see GameMenu.
    if (gameMenu)
        gameMenu->build();
    _readMusicLibrary();
    // "Could not find any music." comes in the turn a quiz starts.
    platform::prepareAlertPanels();
}

bool AppController::applicationShouldTerminateAfterLastWindowClosed(QObject *) const
{
    return true;
}

const platform::Bundle &AppController::bundle() const
{
    return m_bundle ? *m_bundle : platform::Bundle::mainBundle();
}

void AppController::showHelp(QObject *)
{
    // The page in the player's language where there is one ("TonrixHelp_de").
    QString path;
    for (const QString &language : QLocale().uiLanguages()) {
        path = bundle().pathForResource(QStringLiteral("TonrixHelp_") + language.left(2),
                                        QStringLiteral("html"));
        if (!path.isNull())
            break;
    }
    if (path.isNull())
        path = bundle().pathForResource(QStringLiteral("TonrixHelp"), QStringLiteral("html"));
    if (!path.isNull() && !platform::openFile(path))
        showHelpWindow(path, mainWindow);
}

QString AppController::aboutBoxVersionText(const QVariant &shortVersion, const QVariant &build)
{
    if (!shortVersion.isValid())
        return QStringLiteral("");
    if (!build.isValid())
        return shortVersion.toString();
    return platform::format(tr("%@ (%@)"), {shortVersion, build});
}

void AppController::showAboutBox(QObject *)
{
    const QVariantMap localizedInfo = bundle().localizedInfoDictionary();
    const QVariantMap info = bundle().infoDictionary();
    const QVariant shortVersion =
        presentValue(localizedInfo, QStringLiteral("CFBundleShortVersionString"));
    const QVariant build = presentValue(info, QStringLiteral("CFBundleVersion"));
    const QVariant copyright =
        presentValue(localizedInfo, QStringLiteral("NSHumanReadableCopyright"));

    aboutBoxVersionNumber->setText(aboutBoxVersionText(shortVersion, build));
    aboutBoxCopyrightNotice->setText(copyright.isValid() ? copyright.toString()
                                                         : QStringLiteral(""));

    _runWithGamePaused([this] {
        platform::beginSheet(aboutBoxPanel, platform::mainWindow(), this,
                             &AppController::sheetDidEnd, nullptr);
        platform::runModalForWindow(aboutBoxPanel);
        platform::orderOut(aboutBoxPanel);
    });
}

void AppController::_runWithGamePaused(const std::function<void()> &modal)
{
    const bool pauseWhileShown = _quizUnderway() && pauseButton && platform::tag(pauseButton) == 0;
    if (pauseWhileShown)
        pauseGame(pauseButton);
    modal();
    if (pauseWhileShown)
        pauseGame(pauseButton);
}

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
    platform::selectTabViewItemWithIdentifier(tabView, QStringLiteral("GameSettings"));
    _setQuizUnderway(false);
    _warmUpLoudness();
    _reportMissingSoundOutput();
}

void AppController::matchLoudnessChanged(QObject *sender)
{
    if (auto *box = qobject_cast<QAbstractButton *>(sender))
        GamePreferences::setMatchLoudness(box->isChecked());
    _warmUpLoudness();
}

void AppController::_warmUpLoudness()
{
    if (GamePreferences::matchLoudness())
        LoudnessWarmUp::start(currentPlaylist(), m_trackFiles);
    else
        LoudnessWarmUp::stop();
}

void AppController::_reportMissingSoundOutput()
{
    if (soundOutputReported)
        return;
    soundOutputReported = true;
    if (media::soundOutputAvailable())
        return;
    const QString message = SoundLossAlert::withSoundSystemReason(
        tr("Tonrix will run the quiz without sound. Check that a sound device is "
           "connected and not in use by another program, then start Tonrix again."),
        media::soundOutputError());
    platform::runAlertPanel(tr("No sound output could be opened."), message, tr("OK"));
}

void AppController::numberOfQuestionsChanged(QObject *)
{
    GamePreferences::setNumberOfQuestions(
        platform::itemTag(*numberOfQuestions, numberOfQuestions->currentIndex()));
}

void AppController::startQuiz(QObject *)
{
    const Playlist *playlist = currentPlaylist();
    playlistTracks.clear();
    quizHasPlayableTrack.reset();
    if (playlist) {
        playlistTracks.reserve(playlist->tracks().size());
        for (const Track &track : playlist->tracks())
            playlistTracks.push_back(&track);
    }
    if (!playlist || !playlist->validPlaylist())
        return;

    playlistName->setText(
        platform::format(tr("%@ (%d songs)"), {textOfValue(playlist->valueForUndefinedKey("Name")),
                                               qulonglong(playlistTracks.size())}));
    platform::selectTabViewItemWithIdentifier(tabView, QStringLiteral("Quiz"));
    _setQuizUnderway(true);
    // The questions' own measurements come first now.
    LoudnessWarmUp::stop();
    gameSelector->setFocus(Qt::OtherFocusReason);

    // A game ended while paused leaves the button at "Resume": the new game
    // starts running, with nothing of the old pause kept.
    if (pauseButton) {
        pauseButton->setText(tr("Pause"));
        platform::setTag(pauseButton, 0);
    }
    _updateGameMenu();
    sampleTimerRemaining = 0.0;
    wasPlayingWhenPaused = false;
    savedQuestion.clear();
    // Nothing of an earlier game may still sound or fire.
    movieView->stop();
    _dropSampleTimer();

    totalQuestions = GamePreferences::numberOfQuestions();
    score = 0;
    m_recap.clear();
    answeredQuestions = 0;
    answeredCorrectly = 0;
    answeredIncorrectly = 0;
    unansweredQuestions = 0;
    _setupForNewQuestion();
}

void AppController::pauseGame(QObject *sender)
{
    auto *button = qobject_cast<QAbstractButton *>(sender);
    if (platform::tag(sender) == 0) {
        if (button)
            button->setText(tr("Resume"));
        platform::setTag(sender, 1);
        if (sampleTimer && sampleTimer->isValid()) {
            sampleTimerRemaining = sampleTimer->fireDate() - platform::clock().now();
            sampleTimer->setFireDate(platform::Timer::distantFuture());
        }
        selectorEnabledWhenPaused = gameSelector->enabled();
        selectorHiddenWhenPaused = gameSelector->gameControllerHidden();
        gameSelector->setEnabled(false);
        gameSelector->setGameControllerHidden(true);
        wasPlayingWhenPaused = movieView->isPlaying();
        if (wasPlayingWhenPaused)
            movieView->stop();
        // A pause may last: the sample waiting for its start lets the
        // sound device rest meanwhile.
        if (const std::shared_ptr<media::Movie> waiting = pendingTimer().movie)
            waiting->setOutputNeeded(false);
        savedQuestion = questionField->text().trimmed();
        setStyledText(*questionField, StyledString::attributedStringWithLargeFont(tr("Paused")));
    } else {
        if (button)
            button->setText(tr("Pause"));
        platform::setTag(sender, 0);
        if (sampleTimer && sampleTimer->isValid())
            sampleTimer->setFireDate(platform::clock().now() + sampleTimerRemaining);
        // The state from before the pause: a question not yet open or
        // already judged stays closed to answers.
        gameSelector->setEnabled(selectorEnabledWhenPaused);
        gameSelector->setGameControllerHidden(selectorHiddenWhenPaused);
        if (wasPlayingWhenPaused)
            movieView->start();
        if (const std::shared_ptr<media::Movie> waiting = pendingTimer().movie)
            waiting->setOutputNeeded(true);
        setStyledText(*questionField, StyledString::attributedStringWithQuestion(savedQuestion));
        savedQuestion.clear();
    }
    _updateGameMenu(); // the menu item reads as the button does
}

void AppController::endGame(QObject *)
{
    movieView->stop();
    _dropSampleTimer();
    // The open question is dropped, not judged: nothing may answer it later.
    gameSelector->setEnabled(false);
    currentTrack = nullptr;
    _showHallOfFame(-1);
    m_recap.show(score, true);
}

void AppController::_dropSampleTimer()
{
    sampleTimer->invalidate();
    sampleTimer = nullptr;
}

void AppController::_scheduleSampleTimer(SampleTimerKind kind, double interval,
                                         void (AppController::*handler)(platform::Timer *),
                                         QVariant userInfo, bool repeats)
{
    sampleTimer =
        platform::Timer::scheduledTimer(interval, this, handler, std::move(userInfo), repeats);
    sampleTimerKind = kind;
}

AppController::QuizProgress AppController::quizProgress() const
{
    QuizProgress progress;
    progress.totalQuestions = totalQuestions;
    progress.answeredQuestions = answeredQuestions;
    progress.answeredCorrectly = answeredCorrectly;
    progress.answeredIncorrectly = answeredIncorrectly;
    progress.unansweredQuestions = unansweredQuestions;
    progress.score = score;
    progress.currentTrack = currentTrack;
    progress.correctAnswerRow = correctAnswerTag;
    progress.recentlyPlayedTracks = recentlyPlayedTracks.size();
    return progress;
}

AppController::PendingTimer AppController::pendingTimer() const
{
    if (!sampleTimer || !sampleTimer->isValid())
        return {};
    return {
        sampleTimerKind, sampleTimer->fireDate(), sampleTimer->timeInterval(),
        sampleTimer->repeats(),
        sampleTimer->userInfo().toMap().value(kMovieKey).value<std::shared_ptr<media::Movie>>()};
}

void AppController::_updateStatsAndScore()
{
    statsRemaining->setText(QString::number(totalQuestions - answeredQuestions));
    statsCorrect->setText(QString::number(answeredCorrectly));
    statsIncorrect->setText(QString::number(answeredIncorrectly));
    statsUnanswered->setText(QString::number(unansweredQuestions));
    scoreField->setText(QString::number(score));
}

bool AppController::_quizUnderway() const
{
    return platform::selectedTabViewItemIdentifier(tabView) == u"Quiz";
}

void AppController::_setQuizUnderway(bool underway)
{
    if (hallOfFameMenuItem)
        hallOfFameMenuItem->setEnabled(!underway);
    if (chooseLibraryMenuItem)
        chooseLibraryMenuItem->setEnabled(!underway);
}

void AppController::_installGameMenu(QMainWindow &window)
{
    // Each item acts only where its button can be seen.
    gameMenu = new GameMenu(window);
    connect(gameMenu->newGameItem(), &QAction::triggered, this, [this] {
        const QString page = platform::selectedTabViewItemIdentifier(tabView);
        if (page == u"GameSettings")
            startQuiz(this);
        else if (page == u"HallOfFame")
            setupQuiz(this);
    });
    connect(gameMenu->pauseItem(), &QAction::triggered, this, [this] {
        if (_quizUnderway() && pauseButton)
            pauseGame(pauseButton);
    });
    connect(gameMenu->endGameItem(), &QAction::triggered, this, [this] {
        if (_quizUnderway())
            endGame(this);
    });
    if (tabView)
        connect(tabView, &QStackedWidget::currentChanged, this, [this] { _updateGameMenu(); });
    _updateGameMenu();
}

void AppController::_updateGameMenu()
{
    if (gameMenu)
        gameMenu->showPage(platform::selectedTabViewItemIdentifier(tabView),
                           pauseButton ? pauseButton->text() : QString());
}

// ---------------------------------------------------------------------------
// Question set-up

namespace {

// Tracks the check has not reached that one set-up judges itself: a few
// stats each, a millisecond or two at most.
constexpr int kTrackJudgementsPerSetup = 64;
// Picks one set-up makes while the check runs: well under a millisecond.
constexpr int kTrackPicksPerSetup = 20000;

} // namespace

std::uint64_t AppController::playedTrackKey(const Track &track)
{
    // The track's entry in the library's "Tracks", the one its "Track ID"
    // names, whichever playlist's object stands for it; a track made apart
    // from a library is only itself.
    if (track.index() != Track::noIndex)
        return track.index();
    return (std::uint64_t(1) << 63) | reinterpret_cast<std::uintptr_t>(&track);
}

const Track *AppController::_selectNextTrack(QString &localPath)
{
    const std::int64_t minimumSeconds = GamePreferences::minimumTrackSeconds();
    // A large playlist whose files are all gone would otherwise cost as many
    // picks as it has tracks, ten times per question.
    if (!_quizHasPlayableTrack(minimumSeconds))
        return nullptr;
    const std::size_t tries = playlistTracks.size();
    // While the check runs, a large playlist whose files are mostly judged
    // missing would take its full count of picks, ten times: past a bound
    // the set-up waits for the check instead.
    const bool checking = !m_trackFiles.isFinished();
    for (std::size_t i = 0; i < tries; ++i) {
        if (checking && trackPicksLeft-- <= 0) {
            trackChoiceWaitsForCheck = true;
            return nullptr;
        }
        const Track *track = anyObject(playlistTracks);
        // The cheap tests first: the file system is asked only about tracks
        // not played lately and that the check has not judged.
        if (recentlyPlayedTracks.contains(playedTrackKey(*track)))
            continue;
        TrackFileState state = m_trackFiles.state(*track);
        if (state == TrackFileState::Missing || state == TrackFileState::NoFile)
            continue;
        const plist::Value totalTime = track->valueForUndefinedKey("Total Time");
        const std::int64_t seconds = totalTime.isInteger() ? totalTime.integer() / 1000 : 0;
        if (seconds < minimumSeconds)
            continue;
        if (state == TrackFileState::Unchecked) {
            // Judging many here would block the event loop on a library
            // whose files are gone: past a few, the check's workers decide.
            if (trackJudgementsLeft <= 0) {
                trackChoiceWaitsForCheck = true;
                return nullptr;
            }
            --trackJudgementsLeft;
            state = m_trackFiles.judge(*track);
            if (state != TrackFileState::Found)
                continue;
        }
        localPath = m_trackFiles.path(*track);
        recentlyPlayedTracks.insert(playedTrackKey(*track));
        return track;
    }
    return nullptr;
}

bool AppController::_quizHasPlayableTrack(std::int64_t minimumSeconds)
{
    if (quizHasPlayableTrack)
        return *quizHasPlayableTrack;
    if (!m_trackFiles.isFinished())
        return true; // not known yet: the picks find out
    // No file found in the whole library: known without a pass over the
    // playlist. A file that vanishes later is met where its movie opens.
    bool playable = false;
    for (std::size_t i = 0; m_trackFiles.foundCount() > 0 && i < playlistTracks.size(); ++i) {
        const Track *track = playlistTracks[i];
        if (m_trackFiles.state(*track) == TrackFileState::Found &&
            m_trackFiles.seconds(*track) >= minimumSeconds) {
            playable = true;
            break;
        }
    }
    quizHasPlayableTrack = playable;
    return playable;
}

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

QuestionType AppController::_questionTypeForTrack(const Track &track) const
{
    const Playlist *playlist = currentPlaylist();
    return playlist ? QuestionKind::typeForTrack(track, *playlist) : -1;
}

void AppController::_setupForNewQuestion()
{
    const Track *track = nullptr;
    std::shared_ptr<media::Movie> movie;
    QuestionType type = -1;
    QString path;
    trackJudgementsLeft = kTrackJudgementsPerSetup;
    trackPicksLeft = kTrackPicksPerSetup;
    trackChoiceWaitsForCheck = false;
    for (int attempt = 0; attempt < 5 && !movie; ++attempt) {
        track = _selectNextTrack(path);
        if (!track && !trackChoiceWaitsForCheck) {
            recentlyPlayedTracks.clear();
            track = _selectNextTrack(path);
        }
        // Nothing is refused for want of a judgement: the set-up comes
        // back once the check has judged more.
        if (trackChoiceWaitsForCheck) {
            _waitForTrackFileCheck();
            return;
        }
        if (!track)
            continue;
        movie = media::openMovieAtPath(path).movie;
        if (!movie)
            continue;
        // A track that allows no question is refused like one that does not
        // play: its movie goes, and the attempt is used.
        type = _questionTypeForTrack(*track);
        if (type < 0)
            movie.reset();
    }
    if (!movie) {
        _showNoMusicAlert();
        return;
    }
    // Known before the sample starts two seconds from now, mostly; if not,
    // it fades in with the sample.
    if (GamePreferences::matchLoudness())
        media::matchLoudness(movie, path);

    currentTrack = track;
    gameSelector->setCorrectAnswerRow(-1);
    gameSelector->setIncorrectAnswerRow(-1);
    _updateStatsAndScore();
    _setupForQuestionType(type);

    const QuestionKind &kind = QuestionKind::ofType(type);
    const QString question = kind.questionAbout(*track);
    const QString correctAnswer = track->stringForKey(kind.key);

    QStringList answers = getPossibleAnswers(type, 4, correctAnswer);
    // With fewer wrong answers than rows the right one goes no lower than
    // just after them, and its row is the one judged and shown.
    correctAnswerTag = std::int32_t(std::min<qsizetype>(RandomInteger(0, 4), answers.size()));
    answers.insert(correctAnswerTag, correctAnswer);

    gameSelector->setGameControllerHidden(true);
    gameSelector->setEnabled(false);
    gameSelector->setValue(answers);
    setStyledText(*questionField, StyledString::attributedStringWithQuestion(question));

    _dropSampleTimer();
    _scheduleSampleTimer(SampleTimerKind::QuestionDelay, 2.0, &AppController::questionDelayTimer,
                         QVariantMap{{kMovieKey, QVariant::fromValue(movie)}}, false);
}

void AppController::_showNoMusicAlert()
{
    questionField->setText(QStringLiteral(""));
    currentTrack = nullptr;
    _dropSampleTimer();
    const std::unique_ptr<QDialog> alert =
        platform::getAlertPanel(tr("Could not find any music."),
                                tr("Tonrix was unable to locate any music to play. Please verify "
                                   "that your iTunes music library is accessible."),
                                tr("OK"));
    platform::beginSheet(alert.get(), platform::mainWindow(), this, &AppController::sheetDidEnd,
                         nullptr);
    platform::runModalForWindow(alert.get());
    platform::orderOut(alert.get());
    setupQuiz(this);
}

void AppController::_setupForQuestionType(QuestionType type)
{
    questionTypeField->setText(QuestionKind::ofType(type).localizedLabel());
}

QStringList AppController::getPossibleAnswers(QuestionType type, std::int32_t count,
                                              const QString &avoid) const
{
    return currentPlaylist()->possibleAnswers(QuestionKind::ofType(type).key, count, avoid);
}

// ---------------------------------------------------------------------------
// Sample playback and fades

void AppController::questionDelayTimer(platform::Timer *timer)
{
    auto movie = timer->userInfo().toMap().value(kMovieKey).value<std::shared_ptr<media::Movie>>();
    _startMovieSampleWithMovie(std::move(movie));
    gameSelector->setGameControllerHidden(false);
    gameSelector->setEnabled(true);
    gameSelector->setFocus(Qt::OtherFocusReason);
}

void AppController::_startMovieSampleWithMovie(std::shared_ptr<media::Movie> movie)
{
    const std::int32_t sampleTime = GamePreferences::musicSampleTime();
    const std::int32_t startTime = GamePreferences::musicSampleStartTime();
    const std::int32_t endTime = GamePreferences::musicSampleEndTime();
    const std::int32_t length = durationInSeconds(*movie);
    const std::int32_t position = RandomInteger(startTime, length - endTime - sampleTime);

    // One pass of the event loop: heard as one start at the position, silent.
    movieView->setMovie(movie);
    movieView->start();
    setMovieTimeInSeconds(*movie, position);
    setVolume(*movie, 0);

    _showCountdown(true);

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
    if (newVolume < kFullSampleVolume) {
        setVolume(*movie, std::int16_t(newVolume));
        return;
    }
    const std::int32_t sampleTime = GamePreferences::musicSampleTime();
    _dropSampleTimer();
    _scheduleSampleTimer(SampleTimerKind::Countdown, sampleTime / countdownBar->maxValue(),
                         &AppController::countdownTimer, {}, true);
    setVolume(*movie, std::int16_t(newVolume));
}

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
    const int newVolume = volume(*movie) - step;
    if (newVolume >= 0) {
        setVolume(*movie, std::int16_t(newVolume));
        return;
    }
    _dropSampleTimer();
    movieView->stop();
    _scheduleSampleTimer(SampleTimerKind::NextQuestion, 1.0, &AppController::questionTimer, {},
                         false);
}

// ---------------------------------------------------------------------------
// Answering, countdown and scoring

void AppController::_showCountdown(bool)
{
    const std::int32_t maxPoints = GamePreferences::maxPointsPerQuestion();
    countdownBar->setMaxValue(maxPoints);
    countdownBar->setDoubleValue(0.0);
    countdownCounter->setText(QString::number(maxPoints));
}

void AppController::countdownTimer(platform::Timer *)
{
    const int left = countdownCounter->text().toInt() - 1;
    countdownBar->setDoubleValue(countdownBar->maxValue() - left);
    countdownCounter->setText(QString::number(left));
    if (left <= 0) {
        _dropSampleTimer();
        _questionAnswered(2);
    }
}

void AppController::answerSelected(QObject *)
{
    // Only an open question takes an answer: once judged (currentTrack is
    // cleared) a late action must not count it again.
    if (!currentTrack || !gameSelector->enabled())
        return;
    _questionAnswered(gameSelector->selectedRow() == correctAnswerTag ? 0 : 1);
}

void AppController::_questionAnswered(AnswerResult result)
{
    gameSelector->setEnabled(false);
    gameSelector->setCorrectAnswerRow(correctAnswerTag);
    if (result == 1)
        gameSelector->setIncorrectAnswerRow(gameSelector->selectedRow());
    _dropSampleTimer();
    _startFadeOut();
    if (currentTrack) {
        _showCorrectInfo(*currentTrack);
        const QStringList answers = gameSelector->values();
        const auto answerOnRow = [&answers](int row) {
            return row >= 0 && row < answers.size() ? answers[row] : QString();
        };
        m_recap.add({currentTrack->stringForKey("Name"), currentTrack->stringForKey("Artist"),
                     result == 2 ? QString() : answerOnRow(gameSelector->selectedRow()),
                     answerOnRow(correctAnswerTag), result,
                     result == 0 ? countdownCounter->text().toInt() : 0});
    }
    currentTrack = nullptr;

    switch (result) {
    case 0:
        ++answeredCorrectly;
        score += countdownCounter->text().toInt();
        break;
    case 1:
        ++answeredIncorrectly;
        break;
    default:
        ++unansweredQuestions;
        break;
    }
    ++answeredQuestions;
    _updateStatsAndScore();
}

void AppController::_showCorrectInfo(const Track &track)
{
    QString facts;
    for (const char *key : {"Name", "Artist", "Album", "Composer", "Year"}) {
        const QString value = track.stringForKey(key);
        if (value.isEmpty())
            continue;
        if (!facts.isEmpty())
            facts += u'\n';
        facts += value;
    }
    lastSongPlayedField->setText(facts);
    lastSongPlayedField->setToolTip(facts);
}

void AppController::questionTimer(platform::Timer *)
{
    sampleTimer = nullptr;
    if (answeredQuestions < totalQuestions)
        _setupForNewQuestion();
    else
        _enterHallOfFameWithScore(score);
}

// ---------------------------------------------------------------------------
// Hall of fame screens

void AppController::_enterHallOfFameWithScore(std::int32_t offered)
{
    HallOfFameController &store = HallOfFameController::sharedInstance();
    if (store.canEnterWithScore(offered, GamePreferences::numberOfQuestionsObject(),
                                GamePreferences::selectedPlaylistID()))
        _enterHallOfFame();
    else
        _showHallOfFame(-1);
    // Entered or not, the player sees how the quiz went.
    m_recap.show(offered, true);
}

QString AppController::scoreAndPlaceText(std::int32_t points, int place)
{
    // English ordinals; a translation gives each form its own.
    const int n = place + 1;
    const int lastTwo = n % 100;
    const int last = n % 10;
    const QString ordinal = lastTwo >= 11 && lastTwo <= 13 ? tr("%1th").arg(n)
                            : last == 1                    ? tr("%1st").arg(n)
                            : last == 2                    ? tr("%1nd").arg(n)
                            : last == 3                    ? tr("%1rd").arg(n)
                                                           : tr("%1th").arg(n);
    return points == 1 ? tr("1 point \u2014 %1 place").arg(ordinal)
                       : tr("%1 points \u2014 %2 place").arg(points).arg(ordinal);
}

void AppController::_enterHallOfFame()
{
    hallOfFameName->setText(GamePreferences::lastHallOfFameName());
    if (auto *scoreLabel =
            hallOfFamePanel->findChild<QLabel *>(QStringLiteral("hallOfFameScore"))) {
        const int place = HallOfFameController::sharedInstance().placeForScore(
            score, GamePreferences::numberOfQuestionsObject(),
            GamePreferences::selectedPlaylistID());
        scoreLabel->setText(scoreAndPlaceText(score, place));
    }
    platform::beginSheet(hallOfFamePanel, mainWindow, this, &AppController::sheetDidEnd, nullptr);
    // Typing goes to the name at once, and replaces the last one entered.
    hallOfFameName->setFocus(Qt::OtherFocusReason);
    hallOfFameName->selectAll();
    const int code = platform::runModalForWindow(hallOfFamePanel);
    platform::orderOut(hallOfFamePanel);

    int place = -1;
    if (code == 1) {
        // Taken as typed: the player may want spaces, or no name at all.
        const QString name = hallOfFameName->text();
        GamePreferences::setLastHallOfFameName(name);
        place = HallOfFameController::sharedInstance().registerName(
            name, score, GamePreferences::numberOfQuestionsObject(),
            GamePreferences::selectedPlaylistID());
    }
    _showHallOfFame(place);
}

void AppController::_showHallOfFame(std::int32_t place)
{
    const QVariant questions = GamePreferences::numberOfQuestionsObject();
    const HallOfFameController::List list =
        HallOfFameController::sharedInstance().hallOfFameWithNumberOfQuestions(
            questions, GamePreferences::selectedPlaylistID());
    HallOfFameTable{hallOfFamePlaceMatrix, hallOfFameNameMatrix, hallOfFameScoreMatrix}.show(list,
                                                                                             place);

    // Without a matching playlist there is no name to give: the title
    // names the number of questions alone rather than show a gap.
    const Playlist *playlist = currentPlaylist();
    hallOfFamePlaylist->setText(
        playlist
            ? platform::format(tr("%@ questions from playlist %@"),
                               {questions, textOfValue(playlist->valueForUndefinedKey("Name"))})
            : platform::format(tr("%@ questions"), {questions}));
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
    m_recap.show(score, false);
}

// ---------------------------------------------------------------------------
// Library loading

void AppController::_readMusicLibrary()
{
    libraryReadStartedAt = platform::clock().now();

    // The read blocks the event loop: draw the status line now, or it would
    // only appear once the read is over.
    splashStatusField->setText(tr("Reading iTunes Music Library"));
    splashStatusField->repaint();

    _loadMusicLibrary();
}

void AppController::_loadMusicLibrary()
{
    const QString source = MusicLibraryLoader::findLibrarySource();
    if (source.isEmpty()) {
        librarySource->offer({});
        return;
    }
    librarySource->open(source);
}

void AppController::_readLibraryFile(const QString &path, const QString &source)
{
    if (libraryLoaded) {
        // A new choice that cannot be read leaves the library in hand.
        std::optional<MusicLibraryLoader::Library> library =
            MusicLibraryLoader::loadChoice(path, source);
        if (!library) {
            setupQuiz(this);
            return;
        }
        // The last quiz's tracks belong to the library that goes now.
        recentlyPlayedTracks.clear();
        playlistTracks.clear();
        currentTrack = nullptr;
        playlists.clear();
        libraryPlace = std::move(library->place);
        playlists = std::move(library->playlists);
        m_trackFiles.start(std::move(library->tracks), libraryPlace);
    } else {
        playlists.clear();
        MusicLibraryLoader::Library library = MusicLibraryLoader::load(path, source);
        libraryPlace = std::move(library.place);
        playlists = std::move(library.playlists);
        m_trackFiles.start(std::move(library.tracks), libraryPlace);
    }
    libraryLoaded = true;
    _libraryRead();
}

void AppController::_libraryScanCancelled(const QString &folder)
{
    // Back to the library in hand; at start-up, to the folder's earlier
    // library, which the stored preference already names; else the choice.
    if (libraryLoaded) {
        setupQuiz(this);
        return;
    }
    const QString earlier = library::libraryFileForFolder(folder);
    if (QFileInfo::exists(earlier)) {
        splashStatusField->setText(tr("Reading iTunes Music Library"));
        _readLibraryFile(earlier, folder);
        return;
    }
    librarySource->offer({});
}

void AppController::_libraryRead()
{
    _showCountdown(false);
    gameSelector->setTarget(this);
    gameSelector->setAction(QByteArrayLiteral("answerSelected"));
    _setupPlaylistPopup(playlists);
    _showPlaylistStatus();
    gameSelector->setEnabled(false);

    const double elapsed = platform::clock().now() - libraryReadStartedAt;
    const double delay = std::max(0.0, kMinimumWelcomeTime - elapsed);
    platform::performSelector(this, &AppController::setupQuiz, static_cast<QObject *>(this), delay);
}

void AppController::_makeLibraryControls()
{
    auto *welcome = tabView ? tabView->findChild<QWidget *>(QStringLiteral("Welcome")) : nullptr;
    librarySource = new LibrarySource(welcome, *splashStatusField, this);
    connect(librarySource, &LibrarySource::sourceChosen, this,
            [this] { libraryReadStartedAt = platform::clock().now(); });
    connect(librarySource, &LibrarySource::libraryFileReady, this,
            &AppController::_readLibraryFile);
    connect(librarySource, &LibrarySource::scanCancelled, this,
            &AppController::_libraryScanCancelled);

    if (auto *form = mainWindow->findChild<QFormLayout *>(QStringLiteral("settingsForm"))) {
        playlistStatusLine = new PlaylistStatusLine(*form, playlistPopup, this);
        connect(playlistStatusLine, &PlaylistStatusLine::locateChosen, this,
                [this] { locateMusicFolder(this); });
    }
    connect(&m_trackFiles, &TrackFileCheck::finished, this,
            &AppController::_trackFileCheckFinished);

    chooseLibraryMenuItem = new QAction(tr("Choose Library…"), mainWindow);
    chooseLibraryMenuItem->setObjectName(QStringLiteral("actionChooseLibrary"));
    gameMenu->addAfterHallOfFame(chooseLibraryMenuItem);
    connect(chooseLibraryMenuItem, &QAction::triggered, this,
            [this] { chooseLibrary(chooseLibraryMenuItem); });
}

void AppController::_trackFileCheckFinished()
{
    _showPlaylistStatus();
    // The warm-up takes its files from the check: begun before the check
    // had judged them, it begins again with all of them. Never during a
    // quiz, whose own measurements come first.
    if (platform::selectedTabViewItemIdentifier(tabView) == u"GameSettings")
        _warmUpLoudness();
}

void AppController::_showPlaylistStatus()
{
    if (playlistStatusLine)
        playlistStatusLine->show(currentPlaylist(), m_trackFiles, libraryPlace);
}

void AppController::locateMusicFolder(QObject *)
{
    if (_quizUnderway())
        return;
    if (PlaylistStatusLine::locateMusicFolder(libraryPlace, m_trackFiles))
        _showPlaylistStatus();
}

void AppController::chooseLibrary(QObject *)
{
    // Not during a quiz, nor while the welcome page is still busy.
    if (_quizUnderway() || librarySource->isScanning() ||
        platform::selectedTabViewItemIdentifier(tabView) == u"Welcome")
        return;
    const QString chosen = MusicLibraryLoader::chooseLibrarySource();
    if (chosen.isEmpty())
        return;
    platform::selectTabViewItemWithIdentifier(tabView, QStringLiteral("Welcome"));
    // Closed until the settings page is back, as at start-up.
    if (hallOfFameMenuItem)
        hallOfFameMenuItem->setEnabled(false);
    if (chooseLibraryMenuItem)
        chooseLibraryMenuItem->setEnabled(false);
    libraryReadStartedAt = platform::clock().now();
    splashStatusField->setText(tr("Reading iTunes Music Library"));
    librarySource->open(chosen);
}

// ---------------------------------------------------------------------------
// Playlist chooser

QString AppController::titleForPlaylist(const QString &name, std::size_t trackCount)
{
    return PlaylistChooser::titleForPlaylist(name, trackCount);
}

void AppController::_setupPlaylistPopup(const std::vector<Playlist> &list)
{
    PlaylistChooser::fill(*playlistPopup, list);
}

void AppController::playlistChanged(QObject *sender)
{
    auto *popup = qobject_cast<QComboBox *>(sender);
    if (!popup)
        return;
    GamePreferences::setSelectedPlaylistID(
        popup->currentIndex() >= 0 ? popup->currentData(Qt::UserRole) : QVariant());
    _showPlaylistStatus();
    _warmUpLoudness();
}

const Playlist *AppController::currentPlaylist() const
{
    // Compared in 64 bits: ids 2 and 4294967298 are two playlists.
    const std::int64_t selected = GamePreferences::selectedPlaylistIDValue();
    for (const Playlist &playlist : playlists) {
        if (playlist.playlistID().value_or(0) == selected)
            return &playlist;
    }
    return nullptr;
}
