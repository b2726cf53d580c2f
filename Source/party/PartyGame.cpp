/*
 * Runs a party of several players on top of the solo quiz cycle. connectOutlets() builds the
 * lobby, ranking and strip; start() takes the lobby's players, starts the cycle and lets the
 * keyboard and gamepads feed one arbiter. The cycle's hooks have no effect unless m_playing is
 * set. The round calls back as its host: holdForAnswer() puts the running phase aside for a buzz,
 * then resumeQuestion() takes it back or judgeQuestion() ends the question. finish() or leaving
 * the quiz page ends the party through stopPlaying().
 */
#include "Source/party/PartyGame.h"

#include "Source/halloffame/HallOfFameController.h"
#include "Source/interface/GameMenu.h"
#include "Source/interface/GameSelector.h"
#include "Source/party/GamepadBuzzers.h"
#include "Source/party/KeyboardBuzzers.h"
#include "Source/party/PartyLobby.h"
#include "Source/party/PartyRanking.h"
#include "Source/party/PartySounds.h"
#include "Source/party/PartyStrip.h"
#include "Source/quiz/QuizCourse.h"
#include "Source/startup/GamePreferences.h"

#include "media/Movie.h"
#include "platform/Alerts.h"
#include "platform/DelayedMessage.h"
#include "platform/Documents.h"
#include "platform/Outlets.h"
#include "platform/Sheets.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QStackedWidget>
#include <utility>

#include <algorithm>
#include <cmath>
#include <numeric>

const QString PartyGame::partyHallOfFameKey = QStringLiteral("PartyHallOfFame");

namespace {

const QString kQuizPage = QStringLiteral("Quiz");
const QString kLobbyPage = QStringLiteral("PartyLobby");
const QString kRankingPage = QStringLiteral("PartyRanking");

// The solo quiz's own counters on the quiz page; a party shows its strip.
const char *const kSoloStatistics[] = {
    "statsCorrectLabel",    "statsCorrect",    "statsIncorrectLabel", "statsIncorrect",
    "statsUnansweredLabel", "statsUnanswered", "scoreFieldLabel",     "scoreField"};

} // namespace

PartyGame::PartyGame(Cycle cycle, QuizCourse &course, QObject *parent)
    : QObject(parent), m_cycle(std::move(cycle)), m_course(course),
      m_round(
          std::make_unique<PartyRound>(course, m_arbiter, static_cast<PartyRound::Host &>(*this))),
      m_sounds(std::make_unique<PartySounds>())
{
    // Gamepads and, later, the keyboard get the same arbiter as the round, so presses of both
    // devices compete with one another.
    m_gamepads = new GamepadBuzzers(m_arbiter, this);
    connect(m_gamepads, &GamepadBuzzers::padsChanged, this, &PartyGame::padsChanged);
}

PartyGame::~PartyGame()
{
    dropHeldPhase();
}

void PartyGame::connectOutlets(QMainWindow &window, GameMenu &menu)
{
    m_window = &window;
    platform::connectOutlet(window, m_tabView, "tabView");
    platform::connectOutlet(window, m_selector, "gameSelector");
    platform::connectOutlet(window, m_countdownCounter, "countdownCounter");
    m_movieView = window.findChild<media::MovieView *>(QStringLiteral("movieView"));
    m_keyboard = new KeyboardBuzzers(m_arbiter, window, this);
    if (!m_tabView)
        return;

    m_lobby = new PartyLobby(*m_gamepads, m_tabView);
    m_tabView->addWidget(m_lobby);
    m_lobby->mirror(window.findChild<QComboBox *>(QStringLiteral("playlistPopup")),
                    window.findChild<QComboBox *>(QStringLiteral("numberOfQuestions")));
    connect(m_lobby, &PartyLobby::startRequested, this, [this] { start(m_lobby->players()); });
    connect(m_lobby, &PartyLobby::cancelRequested, this, [this] {
        PartySetup::store(m_lobby->players());
        m_cycle.setupQuiz();
    });

    m_ranking = new PartyRanking(m_tabView);
    m_tabView->addWidget(m_ranking);
    connect(m_ranking, &PartyRanking::newPartyRequested, this, &PartyGame::showLobby);
    connect(m_ranking, &PartyRanking::doneRequested, this, [this] { m_cycle.setupQuiz(); });

    // Beside the answers, over the statistics, whose solo counters it
    // stands for; else under the page's header.
    auto *quizPage = m_tabView->findChild<QWidget *>(kQuizPage);
    m_strip = new PartyStrip(quizPage);
    m_strip->hide();
    if (auto *side = window.findChild<QBoxLayout *>(QStringLiteral("quizSide")))
        side->insertWidget(0, m_strip);
    else if (auto *page = quizPage ? qobject_cast<QBoxLayout *>(quizPage->layout()) : nullptr)
        page->insertWidget(1, m_strip);

    m_menuItem = new QAction(tr("New Party Game…"), &window);
    m_menuItem->setObjectName(QStringLiteral("actionNewPartyGame"));
    m_menuItem->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    menu.addAfterNewGame(m_menuItem);
    connect(m_menuItem, &QAction::triggered, this, &PartyGame::showLobby);
    connect(m_tabView, &QStackedWidget::currentChanged, this, &PartyGame::pageChanged);
    // currentChanged tells of later changes alone, so the page shown now is handled by hand; this
    // sets the menu item's first state.
    pageChanged();
}

// ---------------------------------------------------------------------------
// The lobby and the start

void PartyGame::showLobby()
{
    // The ranking's button comes here as well as the menu item, so the pages allowed by
    // pageChanged() are tested again; a quiz under way is not interrupted.
    const QString page = platform::selectedTabViewItemIdentifier(m_tabView);
    if (!m_lobby || (page != u"GameSettings" && page != u"HallOfFame" && page != kRankingPage))
        return;
    m_lobby->showPlayers(PartySetup::load());
    platform::selectTabViewItemWithIdentifier(m_tabView, kLobbyPage);
}

void PartyGame::start(const std::vector<PartyPlayerSetup> &players)
{
    if (m_playing || players.size() < std::size_t(PartySetup::kMinPlayers))
        return;
    PartySetup::store(players);
    m_players = players;
    m_keyboard->setPlayers(players);
    m_gamepads->setPlayers(players);
    m_goneWithout.assign(players.size(), false);
    m_sounds->prepare();
    if (m_strip)
        m_strip->setPlayers(players);
    // Set, with the players, before startQuiz(): hooks called and page changes made while it runs
    // must already see a party.
    m_playing = true;
    // A party ended while paused leaves nothing of that pause behind.
    m_paused = false;
    m_round->setPaused(false);
    m_cycle.startQuiz();
    if (platform::selectedTabViewItemIdentifier(m_tabView) != kQuizPage) {
        // No quiz could start (no playable playlist): back where it was.
        stopPlaying();
        return;
    }
    showPartyControls(true);
    m_keyboard->setListening(true);
    m_gamepads->setListening(true);
    m_gamepads->setPolling(true);
    // A pad may have been unplugged since its button was bound, and no further padsChanged signal
    // would tell of it.
    padsChanged();
}

void PartyGame::stopPlaying()
{
    // Cleared first, so that hooks and page changes set off below find no party; the round is
    // therefore told directly, as PartyGame::questionJudged() would return at once.
    m_playing = false;
    m_round->questionJudged();
    dropHeldPhase();
    m_keyboard->setListening(false);
    m_gamepads->setListening(false);
    // A start that failed can leave the lobby showing, and binding buttons there still needs the
    // polling.
    m_gamepads->setPolling(platform::selectedTabViewItemIdentifier(m_tabView) == kLobbyPage);
    showPartyControls(false);
    // Ending the sheet lets the modal loop in askForLostBuzzers() return; m_playing is false by
    // then, so it leaves the strip alone.
    if (m_lostAlert)
        platform::endSheet(m_lostAlert, 0);
}

void PartyGame::showPartyControls(bool party)
{
    if (m_strip)
        m_strip->setVisible(party);
    for (const char *name : kSoloStatistics)
        if (auto *label = m_window->findChild<QLabel *>(QLatin1String(name)))
            label->setVisible(!party);
    // questionSetUp() and missed() leave the highlight hidden, and a solo quiz after the party
    // needs it visible again.
    if (!party && m_selector) {
        m_selector->setChooserColor({});
        m_selector->setHighlightShown(true);
    }
}

void PartyGame::pageChanged()
{
    const QString page = platform::selectedTabViewItemIdentifier(m_tabView);
    if (m_menuItem)
        m_menuItem->setEnabled(page == u"GameSettings" || page == u"HallOfFame" ||
                               page == kRankingPage);
    if (m_lobby && page != kLobbyPage)
        m_lobby->stopBinding();
    // Left by another way than its end (no music could be found).
    if (m_playing && page != kQuizPage)
        stopPlaying();
    if (!m_playing)
        m_gamepads->setPolling(page == kLobbyPage);
}

// ---------------------------------------------------------------------------
// The cycle's hooks

QStringList PartyGame::playerNames() const
{
    QStringList names;
    if (m_playing)
        for (const PartyPlayerSetup &player : m_players)
            names.append(player.name);
    return names;
}

void PartyGame::questionSetUp()
{
    if (!m_playing)
        return;
    m_round->questionSetUp();
    // A phase still held from the last question must not come back in this one.
    dropHeldPhase();
    m_selector->setChooserColor({});
    m_selector->setHighlightShown(false);
    m_strip->setAnswering(-1);
    m_strip->showCourse(m_course);
}

void PartyGame::answersOpened()
{
    if (!m_playing)
        return;
    // The bars take no pointer or keys of their own: the buzzers decide.
    m_selector->setEnabled(false);
    m_round->answersOpened();
}

void PartyGame::questionJudged()
{
    if (!m_playing)
        return;
    // The question being judged is the last in the course, and result 0 is taken as right.
    const bool right = !m_course.questions().empty() && m_course.questions().back().result == 0;
    m_round->questionJudged();
    dropHeldPhase();
    m_selector->setChooserColor({});
    m_strip->setAnswering(-1);
    m_strip->showCourse(m_course);
    if (right)
        m_sounds->play(PartySounds::Right);
}

void PartyGame::setPaused(bool paused)
{
    if (!m_playing)
        return;
    m_paused = paused;
    m_round->setPaused(paused);
}

std::size_t PartyGame::answeringPlayer() const
{
    // 0 also stands for solo play and for nobody answering, so the value alone does not tell that
    // the first player has the turn.
    return m_playing ? m_round->answeringPlayer().value_or(0) : 0;
}

bool PartyGame::finish(bool playedThrough)
{
    if (!m_playing)
        return false;
    const std::vector<int> entered = playedThrough ? enterHallOfFame() : std::vector<int>();
    // Done before the page changes, or pageChanged() would see a party leaving the quiz page and
    // stop it itself. m_players stays filled for the ranking.
    stopPlaying();
    HallOfFameController store(partyHallOfFameKey, QString());
    m_ranking->show(
        m_course, m_players,
        store.hallOfFameWithNumberOfQuestions(GamePreferences::numberOfQuestionsObject(),
                                              GamePreferences::selectedPlaylistID()),
        entered);
    platform::selectTabViewItemWithIdentifier(m_tabView, kRankingPage);
    return true;
}

std::vector<int> PartyGame::enterHallOfFame()
{
    // Best first, so that each entry goes below the better ones of the party.
    std::vector<std::size_t> order(m_players.size());
    std::iota(order.begin(), order.end(), 0);
    // The sort is stable, so players with equal scores are entered in their playing order.
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        return m_course.players()[a].score > m_course.players()[b].score;
    });
    HallOfFameController store(partyHallOfFameKey, QString());
    const QVariant questions = GamePreferences::numberOfQuestionsObject();
    const QVariant playlist = GamePreferences::selectedPlaylistID();
    // Rows follow the order of entry, and players whose score cannot enter are skipped, so an
    // index here is no player number.
    std::vector<int> rows;
    for (const std::size_t player : order) {
        const std::int32_t score = m_course.players()[player].score;
        if (!store.canEnterWithScore(score, questions, playlist))
            continue;
        // If an earlier entry stands in row 4 and this one lands in row 2, the earlier one is
        // counted as row 5 from now on.
        const int place = store.registerName(m_players[player].name, score, questions, playlist);
        // Entries below a new one move down a row.
        for (int &row : rows)
            if (place != HallOfFameController::noPlace && row >= place)
                ++row;
        // Without a place the last row is taken: in a list of 10 that is row 9.
        rows.push_back(
            place == HallOfFameController::noPlace
                ? int(store.hallOfFameWithNumberOfQuestions(questions, playlist).size()) - 1
                : place);
    }
    return rows;
}

// ---------------------------------------------------------------------------
// The round's host

std::int32_t PartyGame::pointsLeft() const
{
    // The points are what the counter shows at this moment; toInt() gives 0 for text that is no
    // number.
    return m_countdownCounter ? m_countdownCounter->text().toInt() : 0;
}

std::int32_t PartyGame::rowCount() const
{
    return m_selector ? std::int32_t(m_selector->values().size()) : 0;
}

void PartyGame::holdForAnswer(std::size_t player, double seconds)
{
    // The pending phase (the fade-in or the countdown) waits aside, as a
    // pause keeps it: suspended with the time it had left.
    m_held = m_cycle.timer.setAside(platform::clock().now());
    // Remembered because a sample that was already silent must not start again when the question
    // resumes.
    m_samplePlayedBeforeBuzz = m_movieView && m_movieView->isPlaying();
    if (m_samplePlayedBeforeBuzz)
        m_movieView->stop();
    // The answer time runs on the same timer as the phases, which is why the phase had to be set
    // aside first; showSecondsLeft() reads its fire date from there.
    m_cycle.timer.schedule(SampleTimerKind::AnswerTime, seconds, this, &PartyGame::answerTimeUp, {},
                           false);
    m_selector->setChooserColor(m_players[player].color);
    m_selector->setHighlightShown(true);
    m_strip->setAnswering(int(player));
    m_strip->setSecondsLeft(int(std::ceil(seconds)));
    // A ticker from an earlier buzz is stopped before its handle is overwritten, or two would run.
    m_answerTicker->invalidate();
    m_answerTicker =
        platform::Timer::scheduledTimer(0.1, this, &PartyGame::showSecondsLeft, {}, true);
    m_sounds->play(PartySounds::Buzz);
}

void PartyGame::showSecondsLeft(platform::Timer *ticker)
{
    const PendingSampleTimer pending = m_cycle.timer.pending();
    if (pending.kind != SampleTimerKind::AnswerTime) {
        ticker->invalidate(); // the player answered, or ran out of time
        return;
    }
    // A pause holds the answer time, and the seconds shown with it.
    if (pending.fireDate >= platform::Timer::distantFuture())
        return;
    const double left = pending.fireDate - platform::clock().now();
    // The tiny subtraction keeps rounding noise from adding a second: 3.0000000001 left shows 3,
    // not 4. A late tick with a negative rest shows 0.
    m_strip->setSecondsLeft(std::max(0, int(std::ceil(left - 1e-9))));
}

void PartyGame::answerTimeUp(platform::Timer *)
{
    m_round->answerTimeUp();
}

void PartyGame::highlight(std::size_t, std::int32_t row)
{
    m_selector->setSelectedRow(row);
}

// The phase stays held here; resumeQuestion() is what takes it back. A negative row means there is
// no row to mark, as when no answer was chosen.
void PartyGame::missed(std::size_t, std::int32_t row, std::int32_t)
{
    m_sounds->play(PartySounds::Wrong);
    if (row >= 0)
        m_selector->setIncorrectAnswerRow(row);
    m_selector->setChooserColor({});
    m_selector->setHighlightShown(false);
    m_strip->setAnswering(-1);
    m_strip->showCourse(m_course);
}

void PartyGame::resumeQuestion()
{
    // The exchange empties m_held, so a later dropHeldPhase() cannot discard a phase that is
    // running again. It resumes with the time it had left.
    m_cycle.timer.takeBack(std::exchange(m_held, {}), platform::clock().now());
    if (m_samplePlayedBeforeBuzz)
        m_movieView->start();
}

void PartyGame::judgeQuestion(AnswerResult result, std::int32_t row)
{
    if (row >= 0)
        m_selector->setSelectedRow(row);
    // The sample fades out as after a solo answer.
    if (m_samplePlayedBeforeBuzz && !m_movieView->isPlaying())
        m_movieView->start();
    // The held phase is not taken back here: it stays in m_held until dropHeldPhase() discards it,
    // as questionJudged() does.
    m_cycle.judge(result);
}

void PartyGame::dropHeldPhase()
{
    SampleTimerSlot::discard(m_held);
    m_answerTicker->invalidate();
}

// ---------------------------------------------------------------------------
// Pads plugged in and out

std::vector<bool> PartyGame::lostBuzzers() const
{
    std::vector<bool> lost(m_players.size(), false);
    // A player who goes on without a pad is no longer lost, and neither is a keyboard player,
    // whose buzzer counts as plugged in.
    for (std::size_t player = 0; player < m_players.size(); ++player)
        lost[player] = !m_goneWithout[player] && !m_gamepads->isPluggedIn(m_players[player].buzzer);
    return lost;
}

void PartyGame::padsChanged()
{
    if (!m_playing) {
        if (m_lobby)
            m_lobby->refreshBuzzers();
        return;
    }
    const std::vector<bool> lost = lostBuzzers();
    m_strip->setLost(lost);
    const bool anyLost = std::find(lost.begin(), lost.end(), true) != lost.end();
    // One pad of two coming back is not enough: the alert is ended here once nobody is lost.
    if (!anyLost && m_lostAlert) {
        // Back: the alert goes, and the game resumes with it.
        platform::endSheet(m_lostAlert, 0);
    } else if (anyLost && !m_lostAlert) {
        // Not from inside the poll that found it gone.
        platform::performAfterDelay(0.0, [self = QPointer<PartyGame>(this)] {
            // Things may have changed by the time this runs: the party may be over, the object
            // gone, or an alert already up from an earlier call when one poll lost two pads.
            if (self && self->m_playing && !self->m_lostAlert)
                self->askForLostBuzzers();
        });
    }
}

void PartyGame::askForLostBuzzers()
{
    const std::vector<bool> lost = lostBuzzers();
    QStringList names, pads;
    for (std::size_t player = 0; player < lost.size(); ++player) {
        if (!lost[player])
            continue;
        names.append(m_players[player].name);
        pads.append(m_players[player].buzzer.text());
    }
    if (names.isEmpty())
        return;
    const QString title = names.size() == 1
                              ? tr("%1’s buzzer was lost.").arg(names.first())
                              : tr("The buzzers of %1 were lost.").arg(names.join(tr(", ")));
    const QString message =
        tr("The gamepad (%1) was unplugged or its battery is empty. Plug it in again and the "
           "game goes on by itself; or go on without it, and %2 cannot buzz for the rest of "
           "this party.")
            .arg(pads.join(tr(", ")), names.join(tr(", ")));
    // Blocks in a modal loop until the player chooses, or padsChanged() or stopPlaying() ends the
    // sheet.
    m_cycle.runWithGamePaused([&] {
        std::unique_ptr<QDialog> alert =
            platform::getAlertPanel(title, message, tr("Go On Without It"));
        // A plain pointer that lets those two end the sheet; the dialog belongs to `alert`, so the
        // pointer is reset before the dialog is destroyed.
        m_lostAlert = alert.get();
        platform::beginSheet(alert.get(), m_window,
                             [](QWidget *sheet, int code) { platform::endSheet(sheet, code); });
        const int code = platform::runModalForWindow(alert.get());
        platform::orderOut(alert.get());
        m_lostAlert = nullptr;
        // Gives up the players named in the alert, unless their pad came back meanwhile. They stay
        // given up until the next start().
        if (code == platform::AlertDefaultReturn)
            for (std::size_t player = 0; player < lost.size(); ++player)
                if (lost[player] && !m_gamepads->isPluggedIn(m_players[player].buzzer))
                    m_goneWithout[player] = true;
    });
    if (m_playing)
        m_strip->setLost(lostBuzzers());
}
