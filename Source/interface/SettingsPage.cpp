/*
 * Moves the quiz settings between the page's controls and GamePreferences. connectOutlets() has to
 * run first, as it finds the controls and fills the menu of question kinds; showStoredSettings()
 * then sets them from the preferences. After that each choice is written to the preferences before
 * the playlist menu, the library's status line or the loudness measuring is brought up to date,
 * because those steps read the stored values back.
 */
#include "Source/interface/SettingsPage.h"

#include "Source/music/LoudnessWarmUp.h"
#include "Source/music/MusicLibrary.h"
#include "Source/music/PlaylistChooser.h"
#include "Source/quiz/QuestionKinds.h"
#include "Source/startup/GamePreferences.h"

#include "platform/Outlets.h"
#include "platform/PopUpButtons.h"
#include "platform/PropertyList.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QMainWindow>

void SettingsPage::connectOutlets(QMainWindow &window)
{
    platform::connectOutlet(window, m_playlistPopup, "playlistPopup");
    platform::connectOutlet(window, m_numberOfQuestions, "numberOfQuestions");
    platform::connectOutlet(window, m_questionKinds, "questionKindsPopup");
    platform::connectOutlet(window, m_matchLoudnessCheckBox, "matchLoudnessCheckBox");
    platform::connectOutlet(window, m_startButton, "startButton");
    // One item per mix, its tag the mix's number, in the mixes' order.
    if (m_questionKinds) {
        // Starting from an empty menu keeps each item's index equal to its mix number, which the
        // code below relies on when it converts one to the other.
        m_questionKinds->clear();
        for (int mix = 0; mix < questionMixCount; ++mix)
            m_questionKinds->addItem(localizedMixTitle(QuestionMix(mix)), mix);
    }
}

void SettingsPage::showStoredSettings()
{
    // The raw value: a count the store does not hold (no resource) is
    // replaced below.
    const QVariant stored = GamePreferences::numberOfQuestionsObject();
    // A stored true converts to 1.0 and could match an item's tag, so Booleans are kept out.
    const bool storedIsCount = platform::isNumber(stored) && stored.typeId() != QMetaType::Bool;
    int index = -1;
    for (int i = 0; storedIsCount && i < m_numberOfQuestions->count(); ++i) {
        // The stored value is compared unrounded: 20 finds the item tagged 20, while 20.5 finds
        // none and falls back to the first item.
        if (platform::itemTag(*m_numberOfQuestions, i) == stored.toDouble()) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        index = 0;
        GamePreferences::setNumberOfQuestions(platform::itemTag(*m_numberOfQuestions, 0));
    }
    // Neither this nor setChecked() below emits the activated or clicked signal that the actions
    // are connected to, so showing the settings does not count as a choice.
    m_numberOfQuestions->setCurrentIndex(index);
    if (m_matchLoudnessCheckBox)
        m_matchLoudnessCheckBox->setChecked(GamePreferences::matchLoudness());
    if (m_questionKinds)
        m_questionKinds->setCurrentIndex(int(GamePreferences::questionMix()));
}

void SettingsPage::fillPlaylists(const std::vector<Playlist> &list)
{
    PlaylistChooser::fill(*m_playlistPopup, list, GamePreferences::questionMix());
}

void SettingsPage::playlistChosen(const QComboBox &popup)
{
    // With nothing selected the index is -1, and an invalid QVariant is stored in place of an ID.
    GamePreferences::setSelectedPlaylistID(
        popup.currentIndex() >= 0 ? popup.currentData(Qt::UserRole) : QVariant());
    m_library.forgetChangeNote();
    m_library.showPlaylistStatus();
    warmUpLoudness();
}

void SettingsPage::numberOfQuestionsChosen()
{
    GamePreferences::setNumberOfQuestions(
        platform::itemTag(*m_numberOfQuestions, m_numberOfQuestions->currentIndex()));
}

void SettingsPage::matchLoudnessChosen(const QAbstractButton &box)
{
    GamePreferences::setMatchLoudness(box.isChecked());
    // Reads the setting just stored: ticking the box starts the measuring, unticking it stops it.
    warmUpLoudness();
}

void SettingsPage::questionKindsChosen()
{
    // An index of -1 is no mix and must not be cast to one.
    if (!m_questionKinds || m_questionKinds->currentIndex() < 0)
        return;
    // Stored before the refill, since fillPlaylists() takes the mix from the preferences.
    GamePreferences::setQuestionMix(QuestionMix(m_questionKinds->currentIndex()));
    // Which playlists can be chosen depends on the kinds asked; the choice
    // itself stays, and the line under it says why when it cannot be played.
    fillPlaylists(m_library.playlists());
    m_library.showPlaylistStatus();
}

void SettingsPage::setCanStartQuiz(bool canStart)
{
    if (m_startButton)
        m_startButton->setEnabled(canStart);
}

void SettingsPage::warmUpLoudness()
{
    if (GamePreferences::matchLoudness())
        LoudnessWarmUp::start(m_library.currentPlaylist(), m_library.trackFiles());
    else
        LoudnessWarmUp::stop();
}
