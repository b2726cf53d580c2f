#include "Source/halloffame/QuizRecap.h"

#include "Source/quiz/QuizCourse.h"

#include <QBoxLayout>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

namespace {

// The rows the smallest window keeps room for; the default one shows six.
constexpr int kRowsAtLeast = 3;

// Shares the table's width out whenever its viewport changes size: the
// track (its title and artist) half, each answer a quarter, the points what
// their numbers need. Equal columns cut the track first.
class ColumnShare : public QObject
{
public:
    explicit ColumnShare(QTableWidget &table) : QObject(&table), m_table(table)
    {
        table.viewport()->installEventFilter(this);
    }

    void share() const
    {
        QHeaderView *header = m_table.horizontalHeader();
        const int room = m_table.viewport()->width() - header->sectionSize(3);
        for (int answer : {1, 2})
            header->resizeSection(answer, room / 4);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            share();
        return false;
    }

private:
    QTableWidget &m_table;
};

} // namespace

void QuizRecap::install(QWidget &page)
{
    auto *layout = qobject_cast<QBoxLayout *>(page.layout());
    if (!layout)
        return;
    m_summary = new QLabel(&page);
    m_summary->setObjectName(QStringLiteral("quizRecapSummary"));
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
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::Interactive);
    header->setSectionResizeMode(2, QHeaderView::Interactive);
    header->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    m_columns = new ColumnShare(*m_table);
    // Rows as high as their text needs, so that six show in the default
    // window; the rest scroll, and the page keeps its size.
    QHeaderView *rows = m_table->verticalHeader();
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(m_table->fontMetrics().height() + 4);
    m_table->setMinimumHeight(header->sizeHint().height() +
                              kRowsAtLeast * rows->defaultSectionSize() +
                              2 * m_table->frameWidth());
    m_table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    // Above the page's buttons, which are its last item; the summary
    // beside them, where it takes no line of its own.
    const int at = std::max(0, layout->count() - 1);
    layout->insertWidget(at, m_table, 1);
    if (auto *buttons = qobject_cast<QBoxLayout *>(layout->itemAt(at + 1)->layout())) {
        m_summary->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        buttons->insertWidget(0, m_summary, 1);
    } else {
        m_summary->setAlignment(Qt::AlignCenter);
        layout->insertWidget(at, m_summary);
    }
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
    static_cast<const ColumnShare *>(m_columns)->share();
    m_table->scrollToTop();
}
