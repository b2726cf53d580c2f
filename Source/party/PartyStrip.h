#pragma once

#include "Source/party/PartySetup.h"

#include <QCoreApplication>
#include <QWidget>

#include <vector>

class QLabel;
class QuizCourse;

// The players of a party beside the answers: each one's colour, name and
// score, and whether they are choosing an answer, out of this question or
// without their buzzer. A screen reader reads each card as one line.
class PartyStrip : public QWidget
{
    Q_OBJECT

public:
    explicit PartyStrip(QWidget *parent = nullptr);

    void setPlayers(const std::vector<PartyPlayerSetup> &players);
    // The scores and who is out of the open question, from `course`.
    void showCourse(const QuizCourse &course);
    // The player choosing now, or none (-1).
    void setAnswering(int player);
    // The whole seconds the choosing player has left, shown on their card.
    void setSecondsLeft(int seconds);
    // Players whose buzzer is gone (an unplugged pad).
    void setLost(const std::vector<bool> &lost);

    // What a player's card says: "Anna: 12 points, choosing".
    QString cardText(int player) const;

private:
    struct Card
    {
        QWidget *frame = nullptr;
        QLabel *name = nullptr;
        QLabel *score = nullptr;
        QLabel *state = nullptr;
        std::int32_t points = 0;
        bool out = false;
        bool lost = false;
    };
    void showCard(int player);

    std::vector<PartyPlayerSetup> m_players;
    std::vector<Card> m_cards;
    int m_answering = -1;
    int m_secondsLeft = -1; // none shown
};
