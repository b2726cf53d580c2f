#pragma once

#include <QCoreApplication>
#include <QString>

class QLabel;
class QObject;
class QuizCourse;
class QTableWidget;
class QWidget;

// The result of the last quiz on the hall-of-fame page, whether or not its
// score entered the list: the score, how many questions were right, wrong
// and unanswered, and one row per question (track, the player's answer, the
// right one, the points), in a table the player can scroll. Built from what
// the quiz's statistics count as each question is judged; nothing of it is
// kept here.
class QuizRecap
{
    Q_DECLARE_TR_FUNCTIONS(QuizRecap)

public:
    // Places the recap on the hall-of-fame page `page`, above its buttons.
    void install(QWidget &page);

    // Shows the questions `course` has judged so far with the player's
    // score; hides the recap when `visible` is false (the hall of fame
    // called up outside a quiz).
    void show(const QuizCourse &course, bool visible);

private:
    QLabel *m_summary = nullptr; // owned by the page
    QTableWidget *m_table = nullptr;
    QObject *m_columns = nullptr; // shares out the table's width; the table's child
};
