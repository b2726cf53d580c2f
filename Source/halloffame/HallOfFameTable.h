#pragma once

#include "Source/halloffame/HallOfFameController.h"

#include <cstdint>

class QListWidget;

// The hall of fame page's three columns of ten rows: place, name and score.
// The place texts come from the interface; the table fills the names and
// scores and colours every row, the new entry's in green. Not owned.
struct HallOfFameTable
{
    QListWidget *places = nullptr;
    QListWidget *names = nullptr;
    QListWidget *scores = nullptr;

    // Shows the first ten entries of `list`, empty rows below its end; the
    // row `place` (-1 for none) in the highlight colour, the others grey.
    void show(const HallOfFameController::List &list, std::int32_t place) const;
};
