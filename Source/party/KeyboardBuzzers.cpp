/*
 * Filters the application's key events and passes plain presses in one window on to the shared
 * InputArbiter. While listening, eventFilter() swallows such presses and gives the non-repeating
 * ones to keyPressed(), which first tries them as an answer of the player whose turn it is and
 * then as someone's buzzer. timeOf() dates a buzz on the platform clock, learning the offset of
 * the key timestamps as presses come in.
 */
#include "Source/party/KeyboardBuzzers.h"

#include "platform/Clock.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

KeyboardBuzzers::KeyboardBuzzers(InputArbiter &arbiter, QWidget &window, QObject *parent)
    : QObject(parent), m_arbiter(arbiter), m_window(&window)
{
}

void KeyboardBuzzers::setPlayers(const std::vector<PartyPlayerSetup> &players)
{
    m_players = players;
}

void KeyboardBuzzers::setListening(bool listening)
{
    if (listening == m_listening)
        return;
    m_listening = listening;
    if (listening)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

InputTime KeyboardBuzzers::timeOf(std::uint64_t stamp)
{
    // A platform that stamps nothing: the order of arrival, which then
    // never ties.
    if (stamp == 0)
        return {platform::clock().now(), kUnstampedSource, std::int64_t(++m_unstamped)};
    // The smallest difference seen is the delay of the quickest delivery;
    // stamps put on the clock through it are never later than they arrived.
    const double now = platform::clock().now();
    const double offset = now - double(stamp) / 1000.0;
    if (!m_offset || offset < *m_offset)
        m_offset = offset;
    // Stamp 10000 arriving at 52.020 s gives the offset 42.020; stamp 11000 at 53.005 lowers it to
    // 42.005; stamp 12000 at 54.030 is then dated 54.005, 25 ms before it arrived.
    return {double(stamp) / 1000.0 + *m_offset, kSource, std::int64_t(stamp)};
}

std::optional<AnswerInput> KeyboardBuzzers::answerInputOf(const QKeyEvent &event)
{
    switch (event.key()) {
    case Qt::Key_Up:
        return AnswerInput{AnswerInput::Up};
    case Qt::Key_Down:
        return AnswerInput{AnswerInput::Down};
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return AnswerInput{AnswerInput::Choose};
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_3:
    case Qt::Key_4:
    case Qt::Key_5:
        // Qt's digit keys have consecutive values, so key 1 gives row 0 and key 5 row 4.
        return AnswerInput{AnswerInput::Row, event.key() - Qt::Key_1};
    default:
        return std::nullopt;
    }
}

bool KeyboardBuzzers::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !m_window ||
        static_cast<QWidget *>(watched)->window() != m_window)
        return false;
    const auto &key = static_cast<const QKeyEvent &>(*event);
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    // A held key repeats; only its first press counts.
    if (!key.isAutoRepeat())
        keyPressed(key);
    // Also true for repeats and for keys bound to nobody, so those do not reach the widgets
    // either.
    return true;
}

bool KeyboardBuzzers::keyPressed(const QKeyEvent &event)
{
    const std::optional<std::size_t> answering = m_arbiter.answeringPlayer();
    // Answer keys win over buzzers: if Up is another player's buzzer, it moves the answering
    // player's highlight instead.
    if (answering && *answering < m_players.size() &&
        m_players[*answering].buzzer.kind == Buzzer::Kind::Key) {
        if (const std::optional<AnswerInput> input = answerInputOf(event)) {
            m_arbiter.answer(*answering, *input);
            return true;
        }
    }
    for (std::size_t player = 0; player < m_players.size(); ++player) {
        const Buzzer &buzzer = m_players[player].buzzer;
        if (buzzer.kind == Buzzer::Kind::Key && buzzer.key == event.key()) {
            m_arbiter.buzz(player, timeOf(event.timestamp()));
            return true;
        }
    }
    return false;
}
