#include "Source/halloffame/QuizRecap.h"

#include "Source/quiz/QuizCourse.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

void QuizRecap::install(QWidget &page)
{
    auto *layout = qobject_cast<QBoxLayout *>(page.layout());
    if (!layout)
        return;
    m_summary = new QLabel(&page);
    m_summary->setObjectName(QStringLiteral("quizRecapSummary"));
    m_summary->setAlignment(Qt::AlignCenter);
    // The page's own dark grey, as the hall of fame's rows.
    m_summary->setStyleSheet(QStringLiteral("color: #555555; font-weight: bold;"));
    m_table = new QTableWidget(0, 4, &page);
    m_table->setObjectName(QStringLiteral("quizRecap"));
    m_table->setHorizontalHeaderLabels(
        {tr("Track"), tr("Your answer"), tr("Right answer"), tr("Points")});
    m_table->verticalHeader()->setVisible(false);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setWordWrap(false);
    m_table->setStyleSheet(QStringLiteral("QTableWidget { color: #333333; background: white; }"
                                          "QHeaderView::section { color: #333333; }"));
    m_table->setTextElideMode(Qt::ElideRight);
    QHeaderView *header = m_table->horizontalHeader();
    for (int column = 0; column < 3; ++column)
        header->setSectionResizeMode(column, QHeaderView::Stretch);
    header->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    // A few rows show; the rest scroll, and the page keeps its size.
    m_table->setMinimumHeight(90);
    m_table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    // Above the page's buttons, which are its last item.
    const int at = std::max(0, layout->count() - 1);
    layout->insertWidget(at, m_summary);
    layout->insertWidget(at + 1, m_table, 1);
    m_summary->hide();
    m_table->hide();
}

void QuizRecap::show(const QuizCourse &course, bool visible)
{
    if (!m_table)
        return;
    m_summary->setVisible(visible);
    m_table->setVisible(visible);
    if (!visible)
        return;
    const std::vector<AskedQuestion> &questions = course.questions();
    int right = 0, wrong = 0, unanswered = 0;
    for (const AskedQuestion &question : questions)
        ++(question.result == 0 ? right : question.result == 1 ? wrong : unanswered);
    m_summary->setText(tr("Your score: %1 \u2014 %2 right, %3 wrong, %4 unanswered")
                           .arg(course.soloPlayer().score)
                           .arg(right)
                           .arg(wrong)
                           .arg(unanswered));
    m_table->setRowCount(int(questions.size()));
    for (int row = 0; row < int(questions.size()); ++row) {
        const AskedQuestion &question = questions[std::size_t(row)];
        const QString track = question.artist.isEmpty()
                                  ? question.title
                                  : tr("%1 by %2").arg(question.title, question.artist);
        const QString answer = question.result == 2 ? tr("(no answer)") : question.chosenAnswer();
        const QString cells[] = {track, answer, question.correctAnswer(),
                                 QString::number(question.points)};
        for (int column = 0; column < 4; ++column) {
            auto *item = new QTableWidgetItem(cells[column]);
            item->setToolTip(cells[column]);
            if (column == 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (column == 1 && question.result == 1)
                item->setForeground(QColor(180, 0, 0));
            if (column == 1 && question.result == 0)
                item->setForeground(QColor(0, 130, 0));
            m_table->setItem(row, column, item);
        }
    }
    m_table->scrollToTop();
}
