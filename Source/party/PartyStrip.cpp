/*
 * Shows a party's players as a column of cards, one for each player. setPlayers builds the cards
 * and has to come first, since the other setters only touch cards that exist. Each of those stores
 * its fact (points, out, lost, who answers, seconds left) and then calls showCard, which derives a
 * card's texts and colours from the stored state alone. m_players and m_cards run in parallel: one
 * index names the same player in both.
 */
#include "Source/party/PartyStrip.h"

#include "Source/quiz/QuizCourse.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PartyStrip::PartyStrip(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("partyStrip"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
}

void PartyStrip::setPlayers(const std::vector<PartyPlayerSetup> &players)
{
    // The labels and the row layout are children of the frame and go with it, so a card's pointers
    // are dead until the clear below.
    for (Card &card : m_cards)
        delete card.frame;
    m_cards.clear();
    m_players = players;
    // An index into the old list could light up the wrong player. The seconds can stay, as they
    // show only on an answering player's card and setAnswering resets them.
    m_answering = -1;
    for (std::size_t i = 0; i < players.size(); ++i) {
        Card card;
        card.frame = new QWidget(this);
        // The number starts at 1 and makes the name unique; showCard's style sheet selects the
        // frame by it, so that the border stays off the labels.
        card.frame->setObjectName(QStringLiteral("partyPlayer%1").arg(i + 1));
        card.frame->setAttribute(Qt::WA_StyledBackground);
        // One line a player: the name, what they do, the score.
        auto *line = new QHBoxLayout(card.frame);
        line->setContentsMargins(10, 5, 10, 5);
        line->setSpacing(8);
        card.name = new QLabel(players[i].name, card.frame);
        card.name->setObjectName(QStringLiteral("partyPlayerName"));
        card.score = new QLabel(card.frame);
        card.score->setObjectName(QStringLiteral("partyPlayerScore"));
        card.state = new QLabel(card.frame);
        card.state->setObjectName(QStringLiteral("partyPlayerState"));
        card.name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        card.state->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        card.score->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // A long name is cut rather than widen the page.
        card.name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // An explicit minimum replaces the label's own, which is the width of its whole text; only
        // so can the layout squeeze the name.
        card.name->setMinimumWidth(40);
        line->addWidget(card.name);
        line->addWidget(card.state);
        line->addWidget(card.score);
        layout()->addWidget(card.frame);
        m_cards.push_back(card);
        // showCard reads the card back from m_cards, so this has to follow the push_back.
        showCard(int(i));
    }
}

void PartyStrip::showCourse(const QuizCourse &course)
{
    // Stops at the shorter of the two lists; cards beyond the course's players keep what they
    // showed.
    for (std::size_t i = 0; i < m_cards.size() && i < course.players().size(); ++i) {
        m_cards[i].points = course.players()[i].score;
        // Out only while the question is open; a new one lets everybody in.
        m_cards[i].out = course.currentTrack() && course.isOut(i);
        showCard(int(i));
    }
}

void PartyStrip::setAnswering(int player)
{
    // The former player's card is drawn after m_answering has changed, which is what takes its
    // highlight away. With -1 no new card lights up.
    const int before = m_answering;
    m_answering = player;
    m_secondsLeft = -1;
    if (before >= 0 && before < int(m_cards.size()))
        showCard(before);
    if (player >= 0 && player < int(m_cards.size()))
        showCard(player);
}

void PartyStrip::setSecondsLeft(int seconds)
{
    // Repeated calls within one second end here, before a style sheet is built again.
    if (seconds == m_secondsLeft)
        return;
    m_secondsLeft = seconds;
    if (m_answering >= 0 && m_answering < int(m_cards.size()))
        showCard(m_answering);
}

void PartyStrip::setLost(const std::vector<bool> &lost)
{
    for (std::size_t i = 0; i < m_cards.size(); ++i) {
        // Players past the end of `lost` count as having their buzzer, so an empty list clears the
        // mark on each card.
        m_cards[i].lost = i < lost.size() && lost[i];
        showCard(int(i));
    }
}

QString PartyStrip::cardText(int player) const
{
    // `player` must be a valid index; it isn't checked here. One note at most is added, in the
    // order showCard uses: lost, choosing, out. So a player who is out but answering reads as
    // choosing. Only 1 and -1 take the singular; 0 is "points".
    const Card &card = m_cards[std::size_t(player)];
    QString text =
        card.points == 1 || card.points == -1
            ? tr("%1: %2 point").arg(m_players[std::size_t(player)].name).arg(card.points)
            : tr("%1: %2 points").arg(m_players[std::size_t(player)].name).arg(card.points);
    if (card.lost)
        text += tr(", buzzer lost");
    else if (player == m_answering)
        text += tr(", choosing");
    else if (card.out)
        text += tr(", out");
    return text;
}

void PartyStrip::showCard(int player)
{
    Card &card = m_cards[std::size_t(player)];
    const QColor color = m_players[std::size_t(player)].color;
    card.score->setText(QString::number(card.points));
    const QString choosing =
        m_secondsLeft >= 0 ? tr("Choosing… %1").arg(m_secondsLeft) : tr("Choosing…");
    card.state->setText(card.lost               ? tr("Buzzer lost")
                        : player == m_answering ? choosing
                        : card.out              ? tr("Out")
                                                : QString());
    const bool answering = player == m_answering;
    // The colour in full while the player chooses, faint while they are out.
    QColor fill = color;
    fill.setAlphaF(answering ? 0.9f : card.out || card.lost ? 0.15f : 0.45f);
    // HexArgb puts the alpha in front of the colour (0.45 becomes 73), as style sheets read it;
    // the plain name() would drop it and leave each card opaque.
    card.frame->setStyleSheet(
        QStringLiteral("QWidget#%1 { background: %2; border: 2px solid %3; border-radius: 10px; }"
                       "QLabel { background: transparent; color: %4; }"
                       "QLabel#partyPlayerName { font-weight: bold; }"
                       "QLabel#partyPlayerScore { font-size: 16px; font-weight: bold; }"
                       "QLabel#partyPlayerState { font-size: 11px; }")
            .arg(card.frame->objectName(), fill.name(QColor::HexArgb),
                 answering ? QStringLiteral("#ffffff") : color.name(),
                 card.out || card.lost ? QStringLiteral("#9aa3b5") : QStringLiteral("#ffffff")));
    card.frame->setAccessibleName(cardText(player));
    card.frame->setToolTip(cardText(player));
}
