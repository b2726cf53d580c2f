#pragma once

class QAbstractButton;
class QComboBox;

// The settings page's controls as the preferences left them, at start-up.
// The number of questions is restored only when the stored object is the
// very number of an item: the hall of fame files scores under the stored
// object's text, so a text "20" or 20.5 would file them under another count
// than the quiz plays. Any other value (or none) becomes the first item's,
// and is stored, so the hall of fame always finds a count.
void showStoredSettings(QComboBox &numberOfQuestions, QAbstractButton *matchLoudnessCheckBox);

// Stores the number of questions chosen in the pop-up.
void storeNumberOfQuestions(const QComboBox &numberOfQuestions);
