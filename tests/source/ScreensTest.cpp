// Plays a short quiz through the real main interface on a virtual clock with
// silent movies, and looks at the window in each state a player meets:
// welcome, settings, a question being set up, answering, after a correct and
// a wrong answer, a time-out, a pause and the hall of fame with the new
// entry in green. The pictures are checked where the look matters (the bars'
// colours through the window's style, readable texts) and, when
// TONRIX_SCREENS_DIR names a folder, written there as PNG files.
#include "Source/AppController.h"
#include "Source/halloffame/HallOfFameController.h"
#include "Source/interface/GameSelector.h"
#include "Source/interface/LEDBar.h"
#include "Source/interface/MainInterface.h"
#include "Source/quiz/Random.h"
#include "Source/startup/GamePreferences.h"
#include "Source/statistics/GameStatistics.h"
#include "Source/statistics/StatisticsRecorder.h"
#include "Source/statistics/StatisticsStore.h"

#include "tests/support/GameTestHome.h"
#include "tests/support/SilentGameRig.h"
#include "tests/support/TestLibrary.h"

#include "media/Movie.h"
#include "media/SilentBackend.h"
#include "platform/Alerts.h"
#include "platform/Documents.h"
#include "platform/PanelResponder.h"
#include "platform/UserDefaults.h"
#include "platform/VirtualClock.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOption>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct Song
{
    const char *name, *album, *artist, *composer;
    int year;
};

// An invented library that reads like a real one.
const Song kSongs[] = {
    {"Paper Lanterns", "Harbour Lights", "The Sleepwalkers", "Mara Ostrander", 1998},
    {"Blue Hour", "Harbour Lights", "The Sleepwalkers", "Mara Ostrander", 1998},
    {"Northbound Train", "Iron & Velvet", "Juniper Hale", "Juniper Hale", 2004},
    {"Quiet Machines", "Iron & Velvet", "Juniper Hale", "Tom Reyes", 2004},
    {"Salt on the Wind", "Coastline", "Orla Finch", "Orla Finch", 2011},
    {"Copper Sky", "Coastline", "Orla Finch", "Ben Castillo", 2011},
    {"Midnight Arcade", "Neon Gardens", "Static Bloom", "Static Bloom", 1987},
    {"Glass Elevator", "Neon Gardens", "Static Bloom", "Ivy Marsh", 1987},
    {"The Long Way Home", "Small Hours", "Calloway Brothers", "Sam Calloway", 1972},
    {"Lighthouse Keeper", "Small Hours", "Calloway Brothers", "Sam Calloway", 1972},
    {"Wildflower Radio", "Sunday Static", "Pilar Vance", "Pilar Vance", 2016},
    {"Satellites", "Sunday Static", "Pilar Vance", "Noah Brandt", 2016},
    {"Velvet Rope", "After Dark", "The Marlowes", "Dee Marlowe", 1993},
    {"Snowfall in July", "After Dark", "The Marlowes", "Dee Marlowe", 1993},
    {"Open Road", "Mile Markers", "Hollis Grant", "Hollis Grant", 2008},
};

class ScreensTest : public ::testing::Test, protected SilentGameRig
{
protected:
    ScreensTest() : SilentGameRig(215) {}

    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        RandomSeed(4711, 815);
        GameTestHome::installGameDefaults(); // the shipped defaults, with the default hall of fame
        auto &defaults = platform::UserDefaults::standardUserDefaults();
        // The shipped sample time and points, so that a good game enters the
        // shipped hall of fame; short fades.
        defaults.setInteger(10, GamePreferences::musicFadeStepsKey);
        defaults.setObject(2.0, GamePreferences::musicFadeInTimeKey);
        defaults.setObject(2.0, GamePreferences::musicFadeOutTimeKey);
        defaults.setInteger(0, GamePreferences::musicSampleStartTimeKey);
        defaults.setInteger(0, GamePreferences::musicSampleEndTimeKey);
        defaults.setInteger(5, GamePreferences::numberOfQuestionsKey);
        defaults.setInteger(1, GamePreferences::selectedPlaylistIDKey);
        defaults.setObject(u"Robin"_s, GamePreferences::lastHallOfFameNameKey);
        // The offscreen platform's font is a small 9 points; look at the game
        // in the size a desktop usually gives its interface.
        m_savedFont = QApplication::font();
        QFont desktop = m_savedFont;
        desktop.setPointSize(11);
        QApplication::setFont(desktop);
        m_outputFolder = qEnvironmentVariable("TONRIX_SCREENS_DIR");
        if (!m_outputFolder.isEmpty())
            QDir().mkpath(m_outputFolder);
    }

    void TearDown() override
    {
        m_interface.reset();
        QApplication::setFont(m_savedFont);
    }

    // A dozen earlier quizzes on the same songs, so the statistics window
    // has a history to show; the quiz played here comes last.
    void writeEarlierQuizzes()
    {
        const QString path = StatisticsStore::standardPath();
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(path + QString::fromLatin1(suffix));
        StatisticsStore store(path);
        ASSERT_TRUE(store.open());
        std::vector<QuizRecord> quizzes;
        for (int day = 0; day < 12; ++day) {
            QuizRecord quiz;
            quiz.playedAt = QDateTime(QDate(2026, 12, 1 + day), QTime(19, 30), Qt::UTC);
            quiz.library = m_home.filePath(u"Music/iTunes/iTunes Music Library.xml"_s);
            quiz.playlistID = 1;
            quiz.playlistName = u"Library"_s;
            quiz.questionCount = 5;
            quiz.players.resize(1);
            for (int q = 0; q < 5; ++q) {
                const Song &song = kSongs[(day * 3 + q * 7) % std::size(kSongs)];
                AskedQuestion asked;
                asked.title = QString::fromUtf8(song.name);
                asked.artist = QString::fromUtf8(song.artist);
                asked.album = QString::fromUtf8(song.album);
                asked.kind = (day + q) % 5;
                asked.answers = {asked.title};
                // Better by the day, with the odd slip.
                asked.result = (day * 5 + q * 3) % 7 < 2 + day / 3 ? 0 : (q % 2 ? 1 : 2);
                asked.chosenRow = asked.result == 2 ? -1 : 0;
                asked.player = asked.result == 2 ? -1 : 0;
                asked.answerSeconds = 1.5 + (q * 7 + day) % 9 * 0.8;
                asked.points = asked.result == 0 ? 100 - int(asked.answerSeconds * 8) : 0;
                quiz.players[0].score += asked.points;
                quiz.questions.push_back(asked);
            }
            quizzes.push_back(quiz);
        }
        ASSERT_TRUE(store.write(quizzes));
    }

    void writeLibrary()
    {
        std::vector<testlibrary::Track> tracks;
        for (const Song &song : kSongs) {
            const QString path = m_home.filePath(u"music/%1.m4a"_s.arg(tracks.size() + 1));
            testlibrary::writeFile(path);
            tracks.push_back({QString::fromUtf8(song.name), QString::fromUtf8(song.album),
                              QString::fromUtf8(song.artist), QString::fromUtf8(song.composer),
                              song.year, 215000, QUrl::fromLocalFile(path).toString()});
        }
        const QString xml = testlibrary::libraryXml(
            tracks, {{u"Library"_s, 1, true}, {u"Road Trip Mix"_s, 2, false}});
        testlibrary::writeFile(m_home.filePath(u"Music/iTunes/iTunes Music Library.xml"_s),
                               xml.toUtf8());
    }

    int correctRow() { return m_interface->controller().quizProgress().correctAnswerRow; }

    // Writes a picture out when asked for.
    void save(const QImage &image, const QString &name)
    {
        if (!m_outputFolder.isEmpty()) {
            EXPECT_TRUE(image.save(QDir(m_outputFolder).filePath(name + u".png"_s)))
                << name.toStdString();
        }
    }
    // The window as the player sees it.
    QImage shot(const QString &name)
    {
        QCoreApplication::processEvents();
        const QImage image = m_interface->mainWindow().grab().toImage();
        save(image, name);
        return image;
    }

    // The centre of a row of the answer selector, in window coordinates.
    QPoint rowCentre(int row)
    {
        const QRectF box = selector().bezierPathForItemAtIndex(row).boundingRect();
        return selector().mapTo(&m_interface->mainWindow(),
                                QPoint(int(box.right() - 40), int(box.center().y())));
    }

    void key(Qt::Key which)
    {
        QKeyEvent press(QEvent::KeyPress, which, Qt::NoModifier);
        QApplication::sendEvent(&selector(), &press);
    }
    void pointAtRow(int row)
    {
        const QPointF point = selector().bezierPathForItemAtIndex(row).boundingRect().center();
        QMouseEvent move(QEvent::MouseMove, point, selector().mapToGlobal(point), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&selector(), &move);
    }
    void click()
    {
        const QPointF point(4, 4);
        QMouseEvent press(QEvent::MouseButtonPress, point, selector().mapToGlobal(point),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&selector(), &press);
    }

    // Moves the clock in small steps until `condition` holds (at most a
    // minute of game time).
    void advanceUntil(const std::function<bool()> &condition)
    {
        for (int step = 0; step < 600 && !condition(); ++step)
            m_clock.advance(0.1);
        ASSERT_TRUE(condition());
    }
    // From a question's set-up through its delay and fade-in, then `seconds`
    // of countdown.
    void untilAnswering(double seconds)
    {
        advanceUntil([this] { return selector().enabled(); });
        m_clock.advance(2.0 + seconds); // the fade-in, then the countdown
    }
    // From an answer to the next question's set-up.
    void untilNextQuestion()
    {
        advanceUntil([this] { return selector().gameControllerHidden(); });
    }

    QString m_outputFolder;
    QFont m_savedFont;
};

// The pixel at a point of the window (logical units) of a picture taken at
// any pixel density.
QColor at(const QImage &image, QPoint point)
{
    return image.pixelColor((QPointF(point) * image.devicePixelRatio()).toPoint());
}

// The hue that dominates a pixel of the window.
char hueOf(QColor pixel)
{
    const int r = pixel.red(), g = pixel.green(), b = pixel.blue();
    if (g > r + 60 && g > b + 60)
        return 'G';
    if (r > g + 60 && r > b + 60)
        return 'R';
    if (b > r + 60 && b > g + 30)
        return 'B';
    return '-';
}

// Relative luminance of an sRGB colour, as WCAG defines it.
double luminance(QColor colour)
{
    const auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

// How far apart two colours stand for reading (WCAG's contrast ratio).
double contrast(QColor a, QColor b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast between the lightest and the darkest pixel of a widget's
// place in a picture of the window: its text against its background.
double textContrast(const QImage &image, const QWidget &widget)
{
    const qreal ratio = image.devicePixelRatio();
    const QRect place(widget.mapTo(widget.window(), QPoint(0, 0)) * ratio, widget.size() * ratio);
    double lightest = 0.0, darkest = 1.0;
    for (int y = place.top(); y <= place.bottom(); ++y)
        for (int x = place.left(); x <= place.right(); ++x) {
            const double l = luminance(image.pixelColor(x, y));
            lightest = std::max(lightest, l);
            darkest = std::min(darkest, l);
        }
    return (lightest + 0.05) / (darkest + 0.05);
}

// How many pixels of two pictures of the same widget differ plainly.
int changedPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int changed = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            changed += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
                           std::abs(p.blue() - q.blue()) >
                       60;
        }
    return changed;
}

TEST_F(ScreensTest, EveryPageAndStateOfAQuiz)
{
    writeLibrary();
    writeEarlierQuizzes();
    m_interface = std::make_unique<MainInterface>();
    QMainWindow &window = m_interface->mainWindow();
    const QSize designed = window.size(); // the window a player first sees
    window.resize(880, 620);
    window.show();
    m_interface->controller().applicationDidFinishLaunching(nullptr);
    ASSERT_EQ(page(), u"Welcome"_s);
    const QImage welcome = shot(u"01-welcome"_s);
    // The window is dark and its title light.
    EXPECT_LT(luminance(at(welcome, QPoint(20, window.height() - 20))), 0.03);
    EXPECT_GT(textContrast(welcome, *widget<QLabel>("welcomeTitle")), 7.0);

    m_clock.advance(5.0);
    ASSERT_EQ(page(), u"GameSettings"_s);
    const QImage settings = shot(u"02-settings"_s);
    // The check box reads as the form's labels do, and its ticked box
    // stands out (3:1, as a control's parts should) under any theme.
    auto *loudness = widget<QCheckBox>("matchLoudnessCheckBox");
    ASSERT_TRUE(loudness->isChecked());
    EXPECT_EQ(QFontInfo(loudness->font()).pixelSize(),
              QFontInfo(widget<QLabel>("playlistLabel")->font()).pixelSize());
    QStyleOptionButton box;
    box.initFrom(loudness);
    QWidget inside(loudness); // the box within its border: the tick and its ground
    inside.setGeometry(loudness->style()
                           ->subElementRect(QStyle::SE_CheckBoxIndicator, &box, loudness)
                           .adjusted(3, 3, -3, -3));
    EXPECT_GT(textContrast(settings, inside), 3.0) << "the tick on its box";

    // The chooser's open list: dark from end to end, with no bands of the
    // desktop's own window colour above and below the rows.
    auto *chooser = widget<QComboBox>("playlistPopup");
    chooser->showPopup();
    QCoreApplication::processEvents();
    QWidget *list = chooser->view()->window();
    ASSERT_TRUE(list->isVisible());
    const QImage open = list->grab().toImage();
    save(open, u"02-settings-playlists"_s);
    for (const int y : {1, 3, open.height() - 4, open.height() - 2})
        for (int x = 2; x < open.width() - 2; x += 7)
            EXPECT_LT(luminance(open.pixelColor(x, y)), 0.1) << "at " << x << ", " << y;
    chooser->hidePopup();

    m_interface->controller().startQuiz(nullptr);
    ASSERT_EQ(page(), u"Quiz"_s);
    ASSERT_TRUE(selector().gameControllerHidden());
    QImage image = shot(u"03-question-set-up"_s);
    EXPECT_EQ(hueOf(at(image, rowCentre(0))), '-') << "faint grey bars while hidden";

    // Answering: the highlight moves with the keys and the pointer.
    untilAnswering(3.0);
    key(Qt::Key_Down);
    pointAtRow(1);
    ASSERT_EQ(selector().selectedRow(), 1);
    image = shot(u"04-answering"_s);
    EXPECT_EQ(hueOf(at(image, rowCentre(1))), 'B') << "the highlight";
    EXPECT_EQ(hueOf(at(image, rowCentre(3))), '-');
    EXPECT_GT(textContrast(image, *widget<QLabel>("questionField")), 7.0)
        << "the question reads well";
    EXPECT_GT(textContrast(image, *widget<QLabel>("scoreField")), 7.0);
    // Each statistics value is labelled by its name, and the countdown bar
    // tells its name and how much of the time has gone.
    for (const auto &[label, value] : {std::pair{"statsRemainingLabel", "statsRemaining"},
                                       {"statsCorrectLabel", "statsCorrect"},
                                       {"statsIncorrectLabel", "statsIncorrect"},
                                       {"statsUnansweredLabel", "statsUnanswered"},
                                       {"scoreFieldLabel", "scoreField"}}) {
        QAccessibleInterface *field = QAccessible::queryAccessibleInterface(widget<QLabel>(value));
        QObjectList labels; // its own label, and the box it is in
        for (const auto &relation : field->relations(QAccessible::Label))
            labels << relation.first->object();
        EXPECT_TRUE(labels.contains(widget<QLabel>(label))) << value;
    }
    QAccessibleInterface *bar =
        QAccessible::queryAccessibleInterface(widget<LEDBar>("countdownBar"));
    EXPECT_EQ(bar->role(), QAccessible::ProgressBar);
    EXPECT_EQ(bar->text(QAccessible::Name), u"Time for the answer"_s);
    ASSERT_NE(bar->valueInterface(), nullptr);
    EXPECT_EQ(bar->valueInterface()->currentValue().toDouble(),
              widget<LEDBar>("countdownBar")->doubleValue());
    EXPECT_EQ(bar->valueInterface()->maximumValue().toDouble(),
              widget<LEDBar>("countdownBar")->maxValue());
    EXPECT_TRUE(bar->text(QAccessible::Value).endsWith(u" %"_s));

    // A correct answer by a click anywhere on the selector.
    const int firstCorrect = correctRow();
    pointAtRow(firstCorrect);
    click();
    ASSERT_FALSE(selector().enabled());
    image = shot(u"05-correct"_s);
    EXPECT_EQ(hueOf(at(image, rowCentre(firstCorrect))), 'G');
    // The last song's labelled facts show whole, a wrapped line or two
    // included.
    auto *facts = widget<QLabel>("lastSongPlayedField");
    EXPECT_EQ(facts->text().count(u'\n'), 4);
    EXPECT_LE(facts->heightForWidth(facts->width()), facts->height()) << "no fact cut off";

    // A wrong answer by the keyboard.
    untilNextQuestion();
    untilAnswering(2.0);
    EXPECT_EQ(selector().highlightedRow(), -1)
        << "the row the pointer chose last time is no choice in this question";
    QCoreApplication::processEvents();
    EXPECT_EQ(hueOf(at(window.grab().toImage(), rowCentre(firstCorrect))), '-');
    const int right = correctRow();
    const int wrong = (right + 2) % 5;
    while (selector().highlightedRow() != wrong)
        key(Qt::Key_Up);
    key(Qt::Key_Return);
    image = shot(u"06-wrong"_s);
    EXPECT_EQ(hueOf(at(image, rowCentre(right))), 'G');
    EXPECT_EQ(hueOf(at(image, rowCentre(wrong))), 'R');
    // Every bar's text reads at 4.5:1 or better on its fill, and the marked
    // bars say right and wrong without colour too.
    for (int row = 0; row < 5; ++row) {
        const GameSelector::RowLook look = selector().lookOfRow(row);
        EXPECT_GE(contrast(look.textColor, at(image, rowCentre(row))), 4.5) << "row " << row;
        EXPECT_EQ(look.mark, row == right   ? u"\u2713"_s
                             : row == wrong ? u"\u2717"_s
                                            : QString())
            << "row " << row;
    }
    // The quiz page in the smallest window and in a large one. The smallest
    // fits a 1920 x 1080 screen at 200 % (960 x 540) with room for the
    // window's title bar.
    const QSize usual = window.size();
    EXPECT_LE(window.minimumSizeHint().width(), 960);
    EXPECT_LE(window.minimumSizeHint().height(), 540 - 40);
    window.resize(window.minimumSizeHint());
    image = shot(u"06-wrong-small"_s);
    EXPECT_EQ(hueOf(at(image, rowCentre(wrong))), 'R');
    const int smallText =
        QFontInfo(
            selector().answerFont(selector().bezierPathForItemAtIndex(0).boundingRect().height()))
            .pixelSize();
    window.resize(1280, 860);
    image = shot(u"06-wrong-large"_s);
    EXPECT_EQ(hueOf(at(image, rowCentre(wrong))), 'R');
    const qreal largeBar = selector().bezierPathForItemAtIndex(0).boundingRect().height();
    EXPECT_GE(QFontInfo(selector().answerFont(largeBar)).pixelSize(), largeBar * 0.35)
        << "the answers' text grows with the bars";
    EXPECT_GT(QFontInfo(selector().answerFont(largeBar)).pixelSize(), smallText);
    window.resize(usual);

    // The time runs out.
    untilNextQuestion();
    untilAnswering(GamePreferences::musicSampleTime() + 0.5);
    ASSERT_FALSE(selector().enabled());
    image = shot(u"07-time-out"_s);
    EXPECT_EQ(hueOf(at(image, rowCentre(correctRow()))), 'G');

    // A pause in the middle of a question, and on again.
    untilNextQuestion();
    untilAnswering(4.0);
    m_interface->controller().pauseGame(widget<QWidget>("pauseButton"));
    ASSERT_TRUE(selector().gameControllerHidden());
    image = shot(u"08-paused"_s);
    EXPECT_EQ(hueOf(at(image, rowCentre(selector().selectedRow()))), '-')
        << "no highlight while paused";
    m_interface->controller().pauseGame(widget<QWidget>("pauseButton"));
    ASSERT_FALSE(selector().gameControllerHidden());
    key(Qt::Key_Down);
    key(Qt::Key_Space);

    // The last question, well answered: the name sheet, then the hall of
    // fame with the new entry in green.
    untilNextQuestion();
    untilAnswering(1.0);
    selector().setSelectedRow(correctRow());
    key(Qt::Key_Enter);
    QString sheetName;
    m_responder.setBeforeSheet([&](QWidget *sheet) {
        sheetName = sheet->findChild<QLineEdit *>(u"hallOfFameName"_s)->text();
        save(sheet->grab().toImage(), u"09-name-sheet"_s);
    });
    m_responder.queueSheetAnswer(1);
    advanceUntil([this] { return page() == u"HallOfFame"_s; });
    EXPECT_EQ(sheetName, u"Robin"_s) << "the sheet came, with the last name";
    image = shot(u"10-hall-of-fame"_s);
    auto *names = widget<QListWidget>("hallOfFameNameMatrix");
    bool sawGreen = false;
    for (int row = 0; row < names->count(); ++row) {
        const QColor text = names->item(row)->foreground().color();
        if (names->item(row)->text() == u"Robin"_s && text.green() > text.red() + 60)
            sawGreen = true;
        // Every row reads well on the card behind it; the new entry's green
        // at least as well as large text needs.
        const QPoint cell =
            names->mapTo(&window, names->visualItemRect(names->item(row)).topLeft() + QPoint(2, 2));
        const bool isNew = text.green() > text.red() + 60;
        EXPECT_GT(contrast(text, at(image, cell)), isNew ? 3.0 : 4.5) << "row " << row;
    }
    EXPECT_TRUE(sawGreen) << "the new entry in green";
    // To a screen reader the table reads as rows: place, name and score
    // from any cell of a row.
    for (const char *matrix : {"hallOfFamePlaceMatrix", "hallOfFameNameMatrix"}) {
        QAccessibleInterface *list =
            QAccessible::queryAccessibleInterface(widget<QListWidget>(matrix));
        ASSERT_NE(list, nullptr);
        ASSERT_GT(list->childCount(), 0);
        EXPECT_EQ(list->child(0)->text(QAccessible::Name),
                  u"1. "_s + names->item(0)->text() + u", "_s +
                      widget<QListWidget>("hallOfFameScoreMatrix")->item(0)->text());
    }

    // In the window as it first opens the recap shows six rows or more,
    // the tracks uncut.
    window.resize(designed);
    QCoreApplication::processEvents();
    auto *recap = widget<QTableWidget>("quizRecap");
    EXPECT_GE(recap->viewport()->height(), 6 * recap->verticalHeader()->defaultSectionSize());
    for (int row = 0; row < recap->rowCount(); ++row) {
        const QString track = recap->item(row, 0)->text();
        EXPECT_LE(recap->fontMetrics().horizontalAdvance(track) + 8,
                  recap->horizontalHeader()->sectionSize(0))
            << track.toStdString();
    }
    // Every row of the hall of fame, whole.
    EXPECT_LE(names->visualItemRect(names->item(9)).bottom(), names->viewport()->height());

    // Small and large windows keep the pages in order.
    window.resize(window.minimumSizeHint());
    shot(u"11-hall-of-fame-small"_s);
    window.resize(1280, 860);
    m_interface->controller().setupQuiz(nullptr);
    shot(u"12-settings-large"_s);

    // The statistics window with the quiz just played last, its chart's
    // figures also in words.
    widget<QAction>("actionStatistics")->trigger();
    auto *statistics = m_interface->controller().findChild<GameStatistics *>();
    statistics->recorder().waitForWrites();
    QCoreApplication::processEvents();
    QWidget *statisticsWindow = statistics->window();
    ASSERT_NE(statisticsWindow, nullptr);
    EXPECT_EQ(statisticsWindow->findChild<QLabel *>(u"statisticsQuizzes"_s)->text(), u"13"_s);
    EXPECT_FALSE(
        statisticsWindow->findChild<QWidget *>(u"scoreChart"_s)->accessibleDescription().isEmpty());
    QCoreApplication::processEvents(); // the page laid out with its figures
    const QImage statisticsImage = statisticsWindow->grab().toImage();
    save(statisticsImage, u"14-statistics"_s);
    EXPECT_GT(textContrast(statisticsImage,
                           *statisticsWindow->findChild<QLabel *>(u"statisticsBestScore"_s)),
              4.5);
    statisticsWindow->close();

    // The about panel, as a sheet of its own.
    m_responder.setBeforeSheet(
        [&](QWidget *sheet) { save(sheet->grab().toImage(), u"13-about"_s); });
    m_interface->controller().showAboutBox(nullptr);

    // An alert: a dialog of the main window, its title bar short (the
    // alert's title stands inside).
    bool alerted = false;
    m_responder.setBeforeSheet([&](QWidget *sheet) {
        alerted = true;
        save(sheet->grab().toImage(), u"15-alert"_s);
        EXPECT_EQ(sheet->windowTitle(), QGuiApplication::applicationDisplayName());
        ASSERT_NE(sheet->windowHandle(), nullptr);
        EXPECT_EQ(sheet->windowHandle()->transientParent(), window.windowHandle());
    });
    platform::runAlertSheet(u"Could not find any music."_s,
                            u"Tonrix was unable to locate any music to play. Please verify that "
                            "your iTunes music library is accessible."_s,
                            u"OK"_s);
    EXPECT_TRUE(alerted);
}

// Each control that Tab reaches on the settings page and the hall of fame
// looks different while it has the focus: at least a line of pixels
// around it changes.
TEST_F(ScreensTest, EveryControlShowsItsFocus)
{
    writeLibrary();
    m_interface = std::make_unique<MainInterface>();
    QMainWindow &window = m_interface->mainWindow();
    window.resize(880, 620);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    m_interface->controller().applicationDidFinishLaunching(nullptr);
    m_clock.advance(5.0);
    ASSERT_EQ(page(), u"GameSettings"_s);

    const auto tabThrough = [&](const char *where) {
        QSet<QWidget *> seen;
        for (int press = 0; press < 12; ++press) {
            QWidget *from = QApplication::focusWidget();
            QTest::keyClick(from ? from : &window, Qt::Key_Tab);
            QWidget *focused = QApplication::focusWidget();
            if (!focused || seen.contains(focused))
                continue;
            seen.insert(focused);
            const QImage with = focused->grab().toImage();
            focused->clearFocus();
            const QImage without = focused->grab().toImage();
            focused->setFocus(Qt::TabFocusReason);
            EXPECT_GE(changedPixels(with, without), std::min(with.width(), with.height()))
                << where << ": " << focused->objectName().toStdString();
        }
        EXPECT_FALSE(seen.isEmpty()) << where;
        return seen.size();
    };
    EXPECT_GE(tabThrough("settings"), 4) << "two pop-ups, the check box and two buttons";
    m_interface->controller().startQuiz(nullptr);
    m_interface->controller().endGame(nullptr);
    ASSERT_EQ(page(), u"HallOfFame"_s);
    tabThrough("hall of fame");
}

// A first start with no library anywhere: the welcome page offers the
// music folder, whose name and count stand on its button, in the window as
// it first opens.
TEST_F(ScreensTest, TheFirstRunSheet)
{
    for (int song = 1; song <= 3; ++song)
        testlibrary::writeFile(m_home.filePath(u"Music/%1.mp3"_s.arg(song)), "not empty");
    m_interface = std::make_unique<MainInterface>();
    QMainWindow &window = m_interface->mainWindow();
    window.show();
    m_interface->controller().applicationDidFinishLaunching(nullptr);
    ASSERT_EQ(page(), u"Welcome"_s);
    auto *play = widget<QPushButton>("musicFolderButton");
    ASSERT_TRUE(play->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([play] {
        return play->text() == u"Play My Music Folder\n~/Music (3 songs)"_s;
    })) << play->text().toStdString();
    QCoreApplication::processEvents();
    shot(u"00-first-run"_s);
    for (const char *name : {"librarySourceTitle", "librarySourceKinds", "musicFolderButton",
                             "chooseLibraryButton", "demoLibraryButton", "quitButton"}) {
        const QWidget *part = widget<QWidget>(name);
        EXPECT_TRUE(window.rect().contains(QRect(part->mapTo(&window, QPoint()), part->size())))
            << name;
    }
}

} // namespace
