#pragma once

#include "Source/party/PartySetup.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class GamepadBuzzers;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// The party's lobby page ("PartyLobby"): two to four players or teams, each
// with a name, a colour and a buzzer bound by pressing it, and the playlist
// and number of questions of the settings page, mirrored so that both pages
// show and store one choice. Start is offered once every player has a
// buzzer of their own that is there.
class PartyLobby : public QWidget
{
    Q_OBJECT

public:
    PartyLobby(GamepadBuzzers &gamepads, QWidget *parent = nullptr);

    // The settings page's pop-ups, whose items and choice the lobby's show;
    // a choice made here is made there, through their own action.
    void mirror(QComboBox *playlistPopup, QComboBox *numberOfQuestions);

    void showPlayers(const std::vector<PartyPlayerSetup> &players);
    const std::vector<PartyPlayerSetup> &players() const { return m_players; }

    // The player waiting for their buzzer, -1 for none.
    int bindingPlayer() const { return m_binding; }
    // Waits for player `player`'s buzzer (as a click on their buzzer button).
    void bindBuzzer(int player);
    // A buzzer pressed: bound to the waiting player if it may be.
    void offerBuzzer(const Buzzer &buzzer);
    // Nobody waits for a buzzer any more.
    void stopBinding();
    // Pads were plugged in or out.
    void refreshBuzzers();

    // Why Start is not offered, or empty when it is.
    QString problem() const;

signals:
    void startRequested();
    void cancelRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Row
    {
        QPushButton *color = nullptr;
        QLineEdit *name = nullptr;
        QPushButton *buzzer = nullptr;
        QPushButton *remove = nullptr;
    };
    void rebuildRows();
    void showRow(int player);
    void nextColor(int player);
    void addPlayer();
    void removePlayer(int player);
    void showProblem();
    void copyMirrors();

    GamepadBuzzers &m_gamepads;
    std::vector<PartyPlayerSetup> m_players;
    std::vector<Row> m_rows;
    int m_binding = -1;
    QString m_bindingNote; // why the last buzzer pressed was not taken

    QPointer<QComboBox> m_settingsPlaylists;
    QPointer<QComboBox> m_settingsQuestions;
    QComboBox *m_playlists = nullptr;
    QComboBox *m_questions = nullptr;
    QGridLayout *m_grid = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_startButton = nullptr;
    QLabel *m_problemField = nullptr;
};
