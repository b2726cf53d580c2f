/*
 * Writes a hall of fame list into three parallel list widgets, row by row, and colours the row of
 * one given place differently from the rest.
 */
#include "Source/HallOfFameTable.h"

#include "Source/NamedColors.h"

#include <QColor>
#include <QListWidget>

void HallOfFameTable::show(const HallOfFameController::List &list, std::int32_t place) const
{
    const QColor highlight = QColor::fromHsvF(0.33333334f, 1.0f, 0.6f, 1.0f);
    const QColor darkGrey = darkGrayColor();
    for (int row = 0; row < int(HallOfFameController::shownEntries); ++row) {
        const bool filled = row < list.size();
        // A place outside the shown rows, such as -1, highlights nothing.
        const QColor colour = row == place ? highlight : darkGrey;
        for (QListWidget *matrix : {places, names, scores}) {
            if (QListWidgetItem *cell = matrix->item(row))
                cell->setForeground(colour);
        }
        // Rows past the end of the list are blanked, which clears texts left by an earlier call.
        if (QListWidgetItem *cell = names->item(row))
            cell->setText(filled ? list[row].name() : QString());
        if (QListWidgetItem *cell = scores->item(row))
            cell->setText(filled ? QString::number(list[row].score()) : QString());
    }
}
