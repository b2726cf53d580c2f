#include "Source/halloffame/HallOfFameTable.h"

#include "Source/interface/NamedColors.h"

#include <QColor>
#include <QListWidget>

#include <cmath>

namespace {

// The score as stored: a real (written by hand or by another program) is
// shown rounded, where the comparisons take its whole part.
QString scoreText(const HallOfFameController::Entry &entry)
{
    const QVariant stored = entry.dictionary().value(QStringLiteral("Score"));
    if (stored.typeId() == QMetaType::Double || stored.typeId() == QMetaType::Float) {
        const double real = stored.toDouble();
        if (std::isfinite(real) && std::fabs(real) < 9.0e18)
            return QString::number(std::llround(real));
    }
    return QString::number(entry.score());
}

} // namespace

void HallOfFameTable::show(const HallOfFameController::List &list, std::int32_t place) const
{
    const QColor highlight = QColor::fromHsvF(0.33333334f, 1.0f, 0.6f, 1.0f);
    const QColor darkGrey = darkGrayColor();
    for (int row = 0; row < int(HallOfFameController::shownEntries); ++row) {
        const bool filled = row < list.size();
        const QColor colour = row == place ? highlight : darkGrey;
        for (QListWidget *matrix : {places, names, scores}) {
            if (QListWidgetItem *cell = matrix->item(row))
                cell->setForeground(colour);
        }
        if (QListWidgetItem *cell = names->item(row))
            cell->setText(filled ? list[row].name() : QString());
        if (QListWidgetItem *cell = scores->item(row))
            cell->setText(filled ? scoreText(list[row]) : QString());
        // The table is three lists side by side; a screen reader reads a
        // row whole, place, name and score, from any of its cells.
        const QListWidgetItem *placeCell = places->item(row);
        const QString whole = filled && placeCell ? QStringLiteral("%1 %2, %3")
                                                        .arg(placeCell->text(), list[row].name(),
                                                             scoreText(list[row]))
                                                  : QString();
        for (QListWidget *matrix : {places, names, scores}) {
            if (QListWidgetItem *cell = matrix->item(row))
                cell->setData(Qt::AccessibleTextRole, whole);
        }
    }
}
