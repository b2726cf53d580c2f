#pragma once

#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <vector>

class QLabel;
class QTableWidget;
class QWidget;

// The result of the last quiz on the hall-of-fame page, whether or not its
// score entered the list: the score, how many questions were right, wrong
// and unanswered, and one row per question (track, the player's answer, the
// right one, the points), in a table the player can scroll. Built from what
// the quiz's statistics count as each question is judged; nothing of it is
// stored.
class QuizRecap
{
    Q_DECLARE_TR_FUNCTIONS(QuizRecap)

public:
    struct Question
    {
        QString title, artist; // of the track asked about
        QString answer;        // empty when the time ran out
        QString rightAnswer;
        std::int32_t result = 2; // AnswerResult: 0 right, 1 wrong, 2 unanswered
        std::int32_t points = 0;
    };

    // Places the recap on the hall-of-fame page `page`, above its buttons.
    void install(QWidget &page);

    void clear() { m_questions.clear(); }
    void add(Question question) { m_questions.push_back(std::move(question)); }
    const std::vector<Question> &questions() const { return m_questions; }

    // Shows the questions so far with the quiz's score; hides the recap when
    // `visible` is false (the hall of fame called up outside a quiz).
    void show(std::int32_t score, bool visible);

private:
    std::vector<Question> m_questions;
    QLabel *m_summary = nullptr; // owned by the page
    QTableWidget *m_table = nullptr;
};
