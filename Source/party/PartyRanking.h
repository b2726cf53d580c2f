#pragma once

#include "Source/halloffame/HallOfFameController.h"
#include "Source/party/PartySetup.h"

#include <QWidget>

#include <cstdint>
#include <vector>

class QLabel;
class QListWidget;
class QTableWidget;
class QuizCourse;

// The end of a party ("PartyRanking"): the players from the winner down,
// equal scores sharing a place, with their right and wrong answers; what
// each question gave or cost each player; and the party hall of fame of the
// playlist and number of questions, the entries of this party in green.
class PartyRanking : public QWidget
{
    Q_OBJECT

public:
    explicit PartyRanking(QWidget *parent = nullptr);

    // `entered`: the rows of `hallOfFame` this party entered.
    void show(const QuizCourse &course, const std::vector<PartyPlayerSetup> &players,
              const HallOfFameController::List &hallOfFame, const std::vector<int> &entered);

    // The players in their order of the ranking (best first, equal scores
    // in player order) and the place of each, counted from 1: equal scores
    // share a place and the next one is left out (1, 1, 3).
    struct Standing
    {
        std::size_t player;
        int place;
    };
    static std::vector<Standing> standings(const std::vector<std::int32_t> &scores);

signals:
    void newPartyRequested();
    void doneRequested();

private:
    QLabel *m_winner = nullptr;
    QLabel *m_subtitle = nullptr;
    QTableWidget *m_standings = nullptr;
    QTableWidget *m_questions = nullptr;
    QListWidget *m_hallOfFame = nullptr;
};
