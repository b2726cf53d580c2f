/*
 * Matches the stored question count against the pop-up's item tags at start-up and writes a count
 * back, either as the fallback or as the player's choice.
 */
#include "Source/startup/StoredSettings.h"

#include "Source/startup/GamePreferences.h"

#include "platform/PopUpButtons.h"
#include "platform/PropertyList.h"

#include <QAbstractButton>
#include <QComboBox>

void showStoredSettings(QComboBox &numberOfQuestions, QAbstractButton *matchLoudnessCheckBox)
{
    // The raw value: a count the store does not hold (no resource) is
    // replaced below.
    const QVariant stored = GamePreferences::numberOfQuestionsObject();
    // A stored true would pass as a number and equal a tag of 1, so booleans are turned away
    // first.
    const bool storedIsCount = platform::isNumber(stored) && stored.typeId() != QMetaType::Bool;
    int index = -1;
    for (int i = 0; storedIsCount && i < numberOfQuestions.count(); ++i) {
        // Compared as doubles, so 20.5 is not cut down to match the tag 20.
        if (platform::itemTag(numberOfQuestions, i) == stored.toDouble()) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        index = 0;
        GamePreferences::setNumberOfQuestions(platform::itemTag(numberOfQuestions, 0));
    }
    numberOfQuestions.setCurrentIndex(index);
    if (matchLoudnessCheckBox)
        matchLoudnessCheckBox->setChecked(GamePreferences::matchLoudness());
}

void storeNumberOfQuestions(const QComboBox &numberOfQuestions)
{
    GamePreferences::setNumberOfQuestions(
        platform::itemTag(numberOfQuestions, numberOfQuestions.currentIndex()));
}
