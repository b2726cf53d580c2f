#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <string_view>

// The key under which answers that read alike count as one: "Minutes To
// Midnight" and "Minutes to Midnight", "Beyoncé" and "Beyonce", "Song" and
// "Song (Remastered 2009)" must never stand on two bars, one right and one
// wrong. Answer lists keep one value per key, and a wrong answer is never one
// whose key is the right answer's.
//
// A key is only compared, never shown.
class AnswerFolding
{
public:
    // The key of a title, album, artist or composer:
    // - compatibility normalisation (full-width letters, ligatures) and case
    //   folding;
    // - accents removed from Latin and Greek letters (the letters of other
    //   scripts keep their marks: й is no и, が no か);
    // - format characters (zero-width spaces and joiners, bidi marks, soft
    //   hyphens) and variation selectors dropped;
    // - trailing version notes removed: bracketed ones that name a version
    //   ("(Remastered 2009)", "(Live at …)", "[Bonus Track]", "(… Mix)"),
    //   those after a spaced dash ("- 2011 Remaster", "- Live", "- Single"),
    //   and "feat. …";
    // - every run of spaces and punctuation made one space, none at the ends.
    // A text of punctuation only ("?", "~~") keeps its own key, spaces
    // collapsed, rather than becoming one with every other.
    static QString keyForText(QStringView text);

    // The key of a value of the answer list `answerKey` ("Name", "Year"...):
    // a year is a number, so "1970" and " 1970" are one (its decimal text);
    // other keys fold as keyForText.
    static QString keyForAnswer(std::string_view answerKey, QStringView text);

    // The year a text names: a decimal integer, spaces around it allowed.
    static std::optional<std::int64_t> yearOfText(QStringView text);
};
