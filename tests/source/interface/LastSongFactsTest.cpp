// The "Last song played" box's text from a track's dictionary.
#include "Source/interface/LastSongFacts.h"
#include "Source/music/Track.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Turns small dictionary fragments into tracks and compares the text made from them. Each fragment
// is wrapped into a minimal property list, parsed, and its root handed to Track, so the cases need
// to spell out just the keys that matter. An empty name counts as missing, and an empty dictionary
// gives an empty text, without a stray line break.
TEST(LastSongFacts, LabelsEachFactAndLeavesOutWhatIsMissing)
{
    const struct
    {
        const char *dictionary, *text;
    } cases[] = {
        {"<key>Name</key><string>Blue Hour</string><key>Artist</key><string>The "
         "Sleepwalkers</string><key>Album</key><string>Harbour Lights</string>"
         "<key>Composer</key><string>Mara Ostrander</string><key>Year</key><integer>1998</integer>",
         "Title: Blue Hour\nArtist: The Sleepwalkers\nAlbum: Harbour Lights\n"
         "Composer: Mara Ostrander\nYear: 1998"},
        // The order is the box's, not the dictionary's; gaps close up.
        {"<key>Year</key><integer>2004</integer><key>Name</key><string>Quiet Machines</string>",
         "Title: Quiet Machines\nYear: 2004"},
        {"<key>Album</key><string>Coastline</string><key>Name</key><string></string>",
         "Album: Coastline"},
        {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dictionary);
        const plist::ReadResult read = plist::readBuffer(
            std::string("<plist version=\"1.0\"><dict>") + c.dictionary + "</dict></plist>");
        // The document is dereferenced next, so a fragment that does not parse has to end the test
        // here.
        ASSERT_TRUE(read);
        const Track track(read.document->root());
        EXPECT_EQ(LastSongFacts::textForTrack(track), QString::fromUtf8(c.text));
    }
}

} // namespace
