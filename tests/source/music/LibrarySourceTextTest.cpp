// What the welcome page's status line says while a music folder is read and
// once it is: counting from the walk's start, and a rescan's changes.
#include "Source/music/LibrarySource.h"

#include "library/FolderScan.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Checks the status sentences made from plain numbers, without running a scan. The first test
// takes the progress text through looking, reading, writing and preparing the demo. The second
// fills scan counts and checks two sentences on each: what a rescan changed and how many songs
// there are. Both are tables of cases, so a new wording or state means a new row.
TEST(LibrarySourceText, TheWorkCountsFromTheStart)
{
    const QLocale saved;
    // The default locale is shared by the whole process. US English fixes the comma in "1,234",
    // and the saved locale is put back after the loop, which failed EXPECTs do not leave early.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const struct
    {
        bool preparing;
        // A total of -1 goes with the looking texts. Once done equals total the text changes to
        // writing, and 0 of 0 counts as that too.
        int found, done, total;
        const char *text;
    } cases[] = {
        {false, 0, 0, -1, "Looking for songs…"},
        {false, 1234, 0, -1, "Looking for songs… 1,234 found"},
        {false, 5678, 1234, 5678, "Reading 1,234 of 5,678 songs…"},
        {false, 5678, 5678, 5678, "Writing the library…"},
        {false, 188, 0, 0, "Writing the library…"}, // nothing new to read
        {true, 0, 0, 0, ""},                        // the demo, before it counts
        {true, 0, 3, 24, "Making the demo music: 3 of 24 songs…"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LibrarySource::workText(c.preparing, c.found, c.done, c.total),
                  QString::fromUtf8(c.text));
    }
    QLocale::setDefault(saved);
}

TEST(LibrarySourceText, ARescanSaysWhatChangedAndAFirstScanWhatItFound)
{
    const auto counts = [](bool rescan, std::size_t audio, std::size_t added, std::size_t removed,
                           std::size_t updated) {
        library::ScanCounts c;
        c.rescan = rescan;
        c.audio = audio;
        c.added = added;
        c.removed = removed;
        c.updated = updated;
        return c;
    };
    const struct
    {
        // The found text counts audio, not added: 200 files with 12 new still say 200. The change
        // text stays empty for a first scan even with 188 added, and otherwise leaves out the
        // parts that are zero.
        library::ScanCounts counts;
        const char *change, *found;
    } cases[] = {
        {counts(false, 188, 188, 0, 0), "", "188 songs found."},
        {counts(true, 200, 12, 0, 0), "12 new songs", "200 songs found."},
        {counts(true, 188, 0, 0, 0), "", "188 songs found."},
        {counts(true, 186, 1, 3, 1), "1 new song, 3 songs gone, 1 song changed",
         "186 songs found."},
        {counts(true, 1, 0, 1, 2), "1 song gone, 2 songs changed", "1 song found."},
        {counts(false, 0, 0, 0, 0), "", "No songs found."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        EXPECT_EQ(LibrarySource::changeText(c.counts), QString::fromUtf8(c.change));
        EXPECT_EQ(LibrarySource::foundText(c.counts), QString::fromUtf8(c.found));
    }
}

} // namespace
