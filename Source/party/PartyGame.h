#pragma once

#include "Source/party/InputArbiter.h"
#include "Source/party/PartyRound.h"
#include "Source/party/PartySetup.h"
#include "Source/quiz/SampleTimerSlot.h"

#include "platform/Timer.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class GameMenu;
class GameSelector;
class GamepadBuzzers;
class KeyboardBuzzers;
class PartyLobby;
class PartyRanking;
class PartySounds;
class PartyStrip;
class QAction;
class QDialog;
class QLabel;
class QMainWindow;
class QStackedWidget;
class QuizCourse;

namespace media {
class MovieView;
}

// Party play: two to four players or teams at one screen, hearing the same
// sample and buzzing on the keyboard or on gamepads. It brings its own pages
// (the lobby, the ranking), its strip of players on the quiz page, its input
// sources and sounds, and plays each question by the rules of PartyRound.
//
// The question cycle stays the controller's: a party game runs through it
// like a solo quiz, and the cycle tells the party of its moments (set-up,
// answers open, judged, paused, the end) through the hooks below, which do
// nothing outside a party. The party in turn holds the cycle's pending
// phase while a player chooses, under a phase of its own (AnswerTime).
class PartyGame : public QObject, private PartyRound::Host
{
    Q_OBJECT

public:
    // What the party is given of the question cycle. The timer and its kind
    // are the cycle's one pending phase, which a buzz takes aside.
    struct Cycle
    {
        SampleTimerSlot &timer;
        std::function<void(AnswerResult result)> judge; // as a time-out (2) or a right answer (0)
        std::function<void()> startQuiz;
        std::function<void()> setupQuiz;
        std::function<void(const std::function<void()> &modal)> runWithGamePaused;
    };

    PartyGame(Cycle cycle, QuizCourse &course, QObject *parent = nullptr);
    ~PartyGame() override;

    // Adds the pages to the main window's tab view, the strip to the quiz
    // page and "New Party Game…" to the Game menu.
    void connectOutlets(QMainWindow &window, GameMenu &menu);

    // --- The cycle's hooks; outside a party they change nothing ---
    // The players' names for the quiz course; none outside a party.
    QStringList playerNames() const;
    void questionSetUp();
    void answersOpened();
    void questionJudged();
    void setPaused(bool paused);
    // Who answered the question being judged: 0 outside a party.
    std::size_t answeringPlayer() const;
    // At the end of a party (every question asked, or End Game): the
    // ranking page, and the party hall of fame when it was played through.
    // False outside a party.
    bool finish(bool playedThrough);

    // --- The party's own operations ---
    // Game ▸ New Party Game…: the lobby, from the settings or a results page.
    void showLobby();
    // Starts a party of `players` as the lobby does (tests).
    void start(const std::vector<PartyPlayerSetup> &players);
    bool isPlaying() const { return m_playing; }
    const std::vector<PartyPlayerSetup> &players() const { return m_players; }

    // For tests and diagnostics: the round, its input sources and sounds.
    const PartyRound &round() const { return *m_round; }
    KeyboardBuzzers &keyboard() const { return *m_keyboard; }
    GamepadBuzzers &gamepads() const { return *m_gamepads; }
    const PartySounds &sounds() const { return *m_sounds; }

    static const QString partyHallOfFameKey;

private:
    // PartyRound::Host
    std::int32_t pointsLeft() const override;
    std::int32_t rowCount() const override;
    void holdForAnswer(std::size_t player, double seconds) override;
    void highlight(std::size_t player, std::int32_t row) override;
    void missed(std::size_t player, std::int32_t row, std::int32_t penalty) override;
    void resumeQuestion() override;
    void judgeQuestion(AnswerResult result, std::int32_t row) override;

    void answerTimeUp(platform::Timer *timer);
    void showSecondsLeft(platform::Timer *ticker);
    void dropHeldPhase();
    void pageChanged();
    void stopPlaying();
    void showPartyControls(bool party);
    void padsChanged();
    void askForLostBuzzers();
    std::vector<bool> lostBuzzers() const;
    std::vector<int> enterHallOfFame();

    Cycle m_cycle;
    QuizCourse &m_course;
    InputArbiter m_arbiter;
    std::unique_ptr<PartyRound> m_round;
    std::unique_ptr<PartySounds> m_sounds;
    KeyboardBuzzers *m_keyboard = nullptr;
    GamepadBuzzers *m_gamepads = nullptr;
    std::vector<PartyPlayerSetup> m_players;
    bool m_playing = false;
    bool m_paused = false;

    // The cycle's phase held while a player chooses, and how long it had
    // still to wait; whether the sample played.
    SampleTimerSlot::Held m_held;
    // Shows the answering player the seconds they have left, while they do.
    platform::TimerRef m_answerTicker;
    bool m_samplePlayedBeforeBuzz = false;

    // A buzzer lost in the middle of a party: the alert that waits for it.
    QPointer<QDialog> m_lostAlert;
    std::vector<bool> m_goneWithout; // players who go on without their pad

    // Outlets and the party's widgets, owned by the window.
    QMainWindow *m_window = nullptr;
    QStackedWidget *m_tabView = nullptr;
    GameSelector *m_selector = nullptr;
    QLabel *m_countdownCounter = nullptr;
    media::MovieView *m_movieView = nullptr;
    QAction *m_menuItem = nullptr;
    PartyLobby *m_lobby = nullptr;
    PartyRanking *m_ranking = nullptr;
    PartyStrip *m_strip = nullptr;
};
