#pragma once

#include "Source/music/Playlist.h"

#include <QCoreApplication>

#include <vector>

class MusicLibrary;
class QAbstractButton;
class QComboBox;
class QMainWindow;

// The settings page's choices: the playlist, the number of questions, which
// kinds of question, and whether samples are evened out in loudness. Each
// choice is stored the moment the player makes it; the page shows what the
// preferences hold at start-up, and the playlist chooser follows the library
// and the kinds chosen (a playlist that cannot give the chosen kind cannot
// be chosen).
class SettingsPage
{
    Q_DECLARE_TR_FUNCTIONS(SettingsPage)

public:
    explicit SettingsPage(MusicLibrary &library) : m_library(library) {}

    void connectOutlets(QMainWindow &window);
    QComboBox *playlistPopup() const { return m_playlistPopup; }

    // The controls as the preferences left them. The number of questions is
    // kept only when the stored object is the very number of an item: the
    // hall of fame files scores under the stored object's text, so a text
    // "20" or 20.5 would file them under another count than the quiz plays.
    // Any other value (or none) becomes the first item's, and is stored.
    void showStoredSettings();
    // Fills the playlist chooser with the library's playlists.
    void fillPlaylists(const std::vector<Playlist> &list);

    // The player's choices, stored at once.
    void playlistChosen(const QComboBox &popup);
    void numberOfQuestionsChosen();
    void matchLoudnessChosen(const QAbstractButton &box);
    void questionKindsChosen();

    // Start Quiz is closed while the chosen playlist cannot give a quiz.
    void setCanStartQuiz(bool canStart);

    // Measures the chosen playlist in the background while the page shows,
    // when loudness matching is on.
    void warmUpLoudness();

private:
    MusicLibrary &m_library;
    // Outlets; not owned.
    QComboBox *m_playlistPopup = nullptr;
    QComboBox *m_numberOfQuestions = nullptr;
    QComboBox *m_questionKinds = nullptr;
    QAbstractButton *m_matchLoudnessCheckBox = nullptr;
    QAbstractButton *m_startButton = nullptr;
};
