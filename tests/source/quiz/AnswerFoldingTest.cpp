// Which answers read alike: pairs met in real libraries, and pairs that must
// stay apart.
#include "Source/quiz/AnswerFolding.h"
#include "tests/source/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Checks which answers count as the same by folding each text to a key and comparing keys, so two
// answers read alike exactly when their keys are equal. A table of pairs drives the first test,
// which looks only at equality. The later tests pin the literal form of the keys, and the choice
// between number and text that depends on the list an answer comes from.
struct FoldingCase
{
    const char16_t *a;
    const char16_t *b;
    bool alike;
};

// A bracket or dash tail may be dropped only when it names a version: "Pyramid Song (Live)" meets
// "Pyramid Song", but "Song (Part 2)" stays apart from "Song". A new folding rule needs rows of
// both kinds, since one that folds too much fails only in the false rows.
const FoldingCase foldingCases[] = {
    // Case and spacing, as the real libraries hold them.
    {u"Minutes To Midnight", u"Minutes to Midnight", true},
    {u"RAMMSTEIN", u"Rammstein", true},
    {u"PY4INF-08-Lists.mp3", u"Py4Inf-08-Lists.mp3", true},
    {u"SubFocus", u"Subfocus", true},
    {u"Nothing Else Matters", u"Nothing  else matters ", true},
    {u"SELF MADE", u"Self-Made", true},
    {u"Markus Toivonen, Jari Mäenpää", u"Markus Toivonen/Jari Mäenpää", true},
    {u"Смирись и расслабься", u"Смирись и расслабься!", true},
    {u"Man On the Moon - The End of Day (Deluxe Version)",
     u"Man On the Moon: The End of Day (Deluxe Version)", true},
    {u"(Untitled)", u"untitled", true},
    // Version notes in brackets, after a dash, and "feat.".
    {u"Enjoy the Ride", u"Enjoy the Ride (Silver Saver Mix)", true},
    {u"Francene", u"Francene (Spanish Version)", true},
    {u"The Angry Mob", u"The Angry Mob [Live From Berlin]", true},
    {u"Pyramid Song", u"Pyramid Song (Live)", true},
    {u"3rd Planet", u"3rd Planet [Radio Edit]", true},
    {u"Give & Take", u"Give & Take (Live At l'Ancienne Belgique)", true},
    {u"Kill Everybody", u"Kill Everybody (Bare Noize Remix)", true},
    {u"Keep On Walking", u"Keep On Walking (Acoustic)", true},
    {u"Lift Me Up (Album Mix)", u"Lift Me Up (Mylo Mix)", true},
    {u"All The Little Lights", u"All The Little Lights (Bonus CD)", true},
    {u"Abbey Road (2019 Mix)", u"Abbey Road (Super Deluxe Edition)", true},
    {u"Tha Carter V", u"Tha Carter V (Deluxe)", true},
    {u"Bittersweet", u"Bittersweet - EP", true},
    {u"August", u"August - Single", true},
    {u"Here Comes the Sun", u"Here Comes the Sun - 2019 Mix", true},
    {u"Something", u"Something - 2009 Remaster", true},
    {u"Song", u"Song \u2013 Live", true},
    {u"Song", u"Song (Remastered 2009) [Bonus Track]", true},
    {u"Gone", u"Gone (feat. Consequence & Cam'Ron)", true},
    {u"What Can I Do?", u"What Can I Do? (Feat. Kelly Price)", true},
    {u"LOVE. (FEAT. ZACARI.)", u"Love", true},
    {u"Coone", u"Coone Ft. Ambassador Inc.", true},
    {u"Daddy Yankee", u"Daddy Yankee Ft. Zion y Lennox", true},
    // Accents, compatibility forms and invisible characters.
    {u"Beyoncé", u"Beyonce", true},
    {u"Beyonce\u0301", u"Beyonc\u00e9", true},
    {u"Motörhead", u"MOTORHEAD", true},
    {u"Ταξίδι", u"ΤΑΞΙΔΙ", true},
    {u"Straße", u"STRASSE", true},
    {u"\u0130stanbul", u"istanbul", true},
    {u"\uff21\uff22\uff23", u"abc", true},
    {u"\ufb01re", u"Fire", true},
    {u"Zero\u200bWidth", u"ZeroWidth", true},
    {u"\ufeffBOM", u"bom", true},
    {u"Soft\u00adhyphen", u"Softhyphen", true},
    {u"No\u00a0Break", u"No Break", true},
    {u"\u200fRight\u200e", u"right", true},
    {u"Don\u2019t Stop", u"Don't stop", true},
    // Apart: different words, notes that name no version, marks of other
    // scripts, texts of punctuation only.
    {u"Part 1", u"Part 2", false},
    {u"Song (Part 2)", u"Song", false},
    {u"Satisfaction (I Can't Get No)", u"Satisfaction", false},
    {u"Live", u"Love", false},
    {u"Song - The Sequel", u"Song", false},
    {u"Мой", u"Мои", false},
    {u"\u304c\u3089", u"\u304b\u3089", false},
    {u"?", u"~", false},
    {u"~", u"~~", false},
    {u"( )", u"\u2020", false},
    {u"Feat. Nobody", u"Nobody", false},
    {u"Remix", u"Mix", false},
};

} // namespace

TEST(AnswerFolding, PairsThatReadAlikeAndPairsThatDoNot)
{
    for (const FoldingCase &c : foldingCases) {
        // Reads up to the terminating zero, so no row can contain U+0000.
        const QString a = QString::fromUtf16(c.a);
        const QString b = QString::fromUtf16(c.b);
        // Each side is folded without sight of the other, so "Lift Me Up (Album Mix)" and "Lift Me
        // Up (Mylo Mix)" can meet only if both lose their note.
        const QString keyA = AnswerFolding::keyForText(a);
        const QString keyB = AnswerFolding::keyForText(b);
        // Punctuation alone must still give a key. If "?" and "~" both folded to nothing, they
        // would compare equal.
        EXPECT_FALSE(keyA.isEmpty()) << a.toStdString();
        if (c.alike)
            EXPECT_EQ(keyA, keyB) << a.toStdString() << " | " << b.toStdString();
        else
            EXPECT_NE(keyA, keyB) << a.toStdString() << " | " << b.toStdString();
    }
}

// Equal keys alone would not show what a key looks like, so the exact text is pinned here.
TEST(AnswerFolding, KeysAreLowerCaseWordsWithSingleSpaces)
{
    // Tab, dashes and outer spaces all act as separators, and a run such as " -- " leaves one
    // space.
    EXPECT_EQ(AnswerFolding::keyForText(u"  Minutes\tTo -- Midnight!  "),
              QStringLiteral("minutes to midnight"));
    EXPECT_EQ(AnswerFolding::keyForText(u"Gone (feat. Consequence)"), QStringLiteral("gone"));
    // A title that is all note keeps it.
    EXPECT_EQ(AnswerFolding::keyForText(u"(Live)"), QStringLiteral("live"));
    // QString treats null and empty as equal, so either result passes.
    EXPECT_EQ(AnswerFolding::keyForText(u""), QString());
}

TEST(AnswerFolding, YearsCompareAsNumbers)
{
    const QString year = AnswerFolding::keyForAnswer("Year", u"1970");
    EXPECT_EQ(year, QStringLiteral("1970"));
    EXPECT_EQ(AnswerFolding::keyForAnswer("Year", u" 1970 "), year);
    // Compared as text, the leading zero would keep this apart from "1970"; read as a number, both
    // give 1970.
    EXPECT_EQ(AnswerFolding::keyForAnswer("Year", u"01970"), year);
    EXPECT_NE(AnswerFolding::keyForAnswer("Year", u"1971"), year);
    EXPECT_EQ(AnswerFolding::yearOfText(u"-5"), std::optional<std::int64_t>(-5));
    // Tests whether the optional holds a value, not whether the year is zero: text that is no
    // number gives no year.
    EXPECT_FALSE(AnswerFolding::yearOfText(u"nineteen seventy"));
    EXPECT_FALSE(AnswerFolding::yearOfText(u""));
    // Other lists fold their text, numbers or not.
    EXPECT_EQ(AnswerFolding::keyForAnswer("Name", u"1970 (Live)"), QStringLiteral("1970"));
}
