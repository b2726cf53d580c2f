/*
 * Takes a score through admission, the name sheet and filing, and fills the page of best scores.
 * connectOutlets() comes first, since enter() and show() use the widgets it finds.
 * enterWithScore() asks the shared store and passes an admitted score on to enter(), which runs
 * the sheet and files the entry. The list is chosen by the playlist and number of questions in the
 * preferences, read at each call.
 */
#include "Source/halloffame/HallOfFameScreens.h"

#include "Source/halloffame/HallOfFameController.h"
#include "Source/halloffame/HallOfFameTable.h"
#include "Source/music/Playlist.h"
#include "Source/quiz/QuizCourse.h"
#include "Source/startup/GamePreferences.h"

#include "platform/Localization.h"
#include "platform/Outlets.h"
#include "platform/Sheets.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>

void HallOfFameScreens::connectOutlets(QMainWindow &window, QDialog &namePanel)
{
    m_window = &window;
    hallOfFamePanel = &namePanel;
    platform::connectOutlet(namePanel, hallOfFameName, "hallOfFameName");
    platform::connectOutlet(window, hallOfFamePlaceMatrix, "hallOfFamePlaceMatrix");
    platform::connectOutlet(window, hallOfFameNameMatrix, "hallOfFameNameMatrix");
    platform::connectOutlet(window, hallOfFameScoreMatrix, "hallOfFameScoreMatrix");
    platform::connectOutlet(window, hallOfFamePlaylist, "hallOfFamePlaylist");
    // Without this page the recap builds no widgets, and its show() then returns at once.
    if (auto *page = window.findChild<QWidget *>(QStringLiteral("HallOfFame")))
        m_recap.install(*page);
}

std::int32_t HallOfFameScreens::enterWithScore(std::int32_t offered)
{
    HallOfFameController &store = HallOfFameController::sharedInstance();
    // The test also creates a missing list from the default table, which registerName() does not
    // do, so it has to run before enter().
    if (store.canEnterWithScore(offered, GamePreferences::numberOfQuestionsObject(),
                                GamePreferences::selectedPlaylistID()))
        return enter(offered);
    return -1;
}

QString HallOfFameScreens::scoreAndPlaceText(std::int32_t points, int place)
{
    // English ordinals; a translation gives each form its own.
    const int n = place + 1;
    // The last two digits are checked first because 11 to 13 take "th" whatever their last digit:
    // place 10 gives 11th, place 20 gives 21st, and place 111 gives 112th.
    const int lastTwo = n % 100;
    const int last = n % 10;
    const QString ordinal = lastTwo >= 11 && lastTwo <= 13 ? tr("%1th").arg(n)
                            : last == 1                    ? tr("%1st").arg(n)
                            : last == 2                    ? tr("%1nd").arg(n)
                            : last == 3                    ? tr("%1rd").arg(n)
                                                           : tr("%1th").arg(n);
    return points == 1 ? tr("1 point \u2014 %1 place").arg(ordinal)
                       : tr("%1 points \u2014 %2 place").arg(points).arg(ordinal);
}

std::int32_t HallOfFameScreens::enter(std::int32_t score)
{
    HallOfFameController &store = HallOfFameController::sharedInstance();
    hallOfFameName->setText(GamePreferences::lastHallOfFameName());
    if (auto *scoreLabel =
            hallOfFamePanel->findChild<QLabel *>(QStringLiteral("hallOfFameScore"))) {
        // A preview that files nothing: equal scores count as ahead, so 430 against 500, 430 and
        // 200 gives place 2, shown as 3rd.
        const int place = store.placeForScore(score, GamePreferences::numberOfQuestionsObject(),
                                              GamePreferences::selectedPlaylistID());
        scoreLabel->setText(scoreAndPlaceText(score, place));
    }
    // Its buttons end the sheet, and the run with it: no end handler needed.
    platform::beginSheet(hallOfFamePanel, m_window);
    // Typing goes to the name at once, and replaces the last one entered.
    hallOfFameName->setFocus(Qt::OtherFocusReason);
    hallOfFameName->selectAll();
    const int code = platform::runModalForWindow(hallOfFamePanel);
    platform::orderOut(hallOfFamePanel);
    // Any code but 1 counts as declining, and then neither the name nor the score is kept.
    if (code != 1)
        return -1;
    // Taken as typed: the player may want spaces, or no name at all.
    const QString name = hallOfFameName->text();
    // Remembered so that the next sheet opens with this name filled in.
    GamePreferences::setLastHallOfFameName(name);
    return store.registerName(name, score, GamePreferences::numberOfQuestionsObject(),
                              GamePreferences::selectedPlaylistID());
}

void HallOfFameScreens::show(std::int32_t place, const Playlist *playlist)
{
    const QVariant questions = GamePreferences::numberOfQuestionsObject();
    // Asking for a list that does not exist yet creates and writes it, so showing the page can
    // change the preferences.
    const HallOfFameController::List list =
        HallOfFameController::sharedInstance().hallOfFameWithNumberOfQuestions(
            questions, GamePreferences::selectedPlaylistID());
    // A place of -1 equals no row, so all rows stay grey.
    HallOfFameTable{hallOfFamePlaceMatrix, hallOfFameNameMatrix, hallOfFameScoreMatrix}.show(list,
                                                                                             place);
    // Without a matching playlist there is no name to give: the title
    // names the number of questions alone rather than show a gap.
    hallOfFamePlaylist->setText(
        playlist
            ? platform::format(tr("%@ questions from playlist %@"),
                               {questions, textOfValue(playlist->valueForUndefinedKey("Name"))})
            : platform::format(tr("%@ questions"), {questions}));
}

// When `visible` is false the course is not read; the recap's widgets are only hidden.
void HallOfFameScreens::showRecap(const QuizCourse &course, bool visible)
{
    m_recap.show(course, visible);
}
