#pragma once

#include "Source/halloffame/QuizRecap.h"

#include <QCoreApplication>
#include <QString>

#include <cstdint>

class Playlist;
class QDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QMainWindow;
class QuizCourse;

// The hall of fame as the player meets it: the sheet that asks for the name
// of a score the store admits, and the page with the ten best scores of the
// chosen playlist and number of questions, the new entry in green, above
// the recap of the quiz just played. The store is HallOfFameController; the
// controller decides when the page shows.
class HallOfFameScreens
{
    Q_DECLARE_TR_FUNCTIONS(HallOfFameScreens)

public:
    // Finds the page's outlets in `window` and the name sheet's in
    // `namePanel`; a missing one is warned of.
    void connectOutlets(QMainWindow &window, QDialog &namePanel);

    // Offers `score` to the store: when it enters, the name sheet asks for
    // the player's name. Answers the place it was entered at, or -1.
    std::int32_t enterWithScore(std::int32_t score);
    // The name sheet for `score`; the place it was entered at, or -1 when
    // the player declined.
    std::int32_t enter(std::int32_t score);
    // Fills the page for the chosen playlist (null: none matches), the row
    // `place` (-1 for none) in green.
    void show(std::int32_t place, const Playlist *playlist);
    // The recap of `course` under the list, or none (called up outside a
    // quiz).
    void showRecap(const QuizCourse &course, bool visible);

    // The name sheet's line: "430 points — 3rd place" for `place` 2.
    static QString scoreAndPlaceText(std::int32_t points, int place);

private:
    QMainWindow *m_window = nullptr;
    QDialog *hallOfFamePanel = nullptr;
    QLineEdit *hallOfFameName = nullptr;
    QListWidget *hallOfFamePlaceMatrix = nullptr;
    QListWidget *hallOfFameNameMatrix = nullptr;
    QListWidget *hallOfFameScoreMatrix = nullptr;
    QLabel *hallOfFamePlaylist = nullptr;
    QuizRecap m_recap;
};
