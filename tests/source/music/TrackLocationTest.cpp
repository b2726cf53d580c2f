// Track locations to local paths: decoding, Unicode forms and re-rooting a
// moved library, on copies of real libraries with files laid out as a
// player copies them.
#include "Source/music/ITunesLibraryPlace.h"

#include "platform/TrackLocation.h"

#include "platform/FileNames.h"

#include "tests/source/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>

using platform::decodedPathForLocation;
using platform::LibraryPlace;
using platform::localPathForLocation;

namespace {

// The macro has to expand to a string literal, because it is joined to the rest of the path at
// compile time. Tests that need a library from this folder skip themselves when it is not there.
const QString fixtures = QStringLiteral(TONRIX_SHARED_DIR "/fixtures/itunes");

// Creates the parent folders first, so callers can name a deep path at once. The function returns
// void because the ASSERT macros need that; a failed one leaves this helper only, and the calling
// test runs on.
void makeFile(const QString &path)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath())) << path.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("ID3");
}

// Every string value of `key` in a library file, read from its text so
// these tests stand apart from the property-list reader.
QStringList stringsOfKey(const QString &path, const QString &key)
{
    QFile file(path);
    // An unreadable file gives an empty list, the same answer as a file without the key, so
    // callers check what they got before using it.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    // The key is escaped so that its characters match literally. Only white space may stand
    // between the key and its string, and [^<]* ends the value at the next tag, so a match cannot
    // run on into a later entry.
    const QRegularExpression pattern(u"<key>"_qs + QRegularExpression::escape(key) +
                                     u"</key>\\s*<string>([^<]*)</string>"_qs);
    QStringList values;
    for (const auto &match : pattern.globalMatch(text)) {
        QString value = match.captured(1);
        // Ampersands are the only entities undone here: "A &#38; B" and "A &amp; B" both become "A
        // & B". Other entities stay as they are written in the file.
        value.replace(u"&#38;"_qs, u"&"_qs).replace(u"&amp;"_qs, u"&"_qs);
        values.append(value);
    }
    return values;
}

// The search is case-sensitive and runs on the text as stored, so a part of a location has to be
// given percent-encoded, as in "Take%20On%20Me". Without a match the result is empty, which the
// tests assert against before going on.
QString firstContaining(const QStringList &values, const QString &part)
{
    for (const QString &value : values) {
        if (value.contains(part))
            return value;
    }
    return {};
}

// A real library copied into a temporary folder, as a player who moved it
// would have it.
struct CopiedLibrary
{
    // The folder and all that was put into it are removed with this object, so it has to live as
    // long as any path below it is looked up.
    QTemporaryDir folder;
    LibraryPlace place;
    QStringList locations;

    // Returns false when the fixture is missing, the temporary folder could not be made or the
    // copy fails; the tests answer by skipping. On success the place and the locations both
    // describe the copy, not the fixture.
    bool copy(const QString &fixture)
    {
        const QString source = fixtures + u'/' + fixture;
        if (!QFileInfo::exists(source) || !folder.isValid())
            return false;
        place.libraryFile = folder.filePath(u"iTunes Music Library.xml"_qs);
        if (!QFile::copy(source, place.libraryFile))
            return false;
        // The whole place is replaced by one built from the copy's path and the first "Music
        // Folder" value. value(0) gives a null string when the library names no such folder, so
        // the list needs no check of its length.
        place = iTunesLibraryPlace(place.libraryFile,
                                   stringsOfKey(place.libraryFile, u"Music Folder"_qs).value(0));
        locations = stringsOfKey(place.libraryFile, u"Location"_qs);
        return true;
    }
};

} // namespace

TEST(TrackLocation, DecodesFileURLs)
{
    // An empty path stands for a refused location: another scheme, a broken or cut escape, an
    // encoded NUL, a host without a path, a relative path or no text at all. A bare # or ? ends
    // the path, while %23 and %3F become part of the name, and a plus sign stays a plus sign.
    const struct
    {
        const char *location;
        // Expected paths are written as UTF-8 bytes. The literal with \xb6 is split before "ck"
        // because a hex escape swallows every hex digit that follows it, and c is one.
        const char *path;
    } cases[] = {
        {"file://localhost/Users/joe/Music/a%20b.mp3", "/Users/joe/Music/a b.mp3"},
        {"file:///Users/joe/x+y%2B.mp3", "/Users/joe/x+y+.mp3"},
        {"file:/Users/joe/x.mp3", "/Users/joe/x.mp3"},
        {"FILE://LocalHost/x.mp3", "/x.mp3"},
        {"file://localhost/C:/Music/T%C3%B6ck's.mp3", "C:/Music/T\xc3\xb6"
                                                      "ck's.mp3"},
        {"file://localhost/c|/x.mp3", "c:/x.mp3"},
        {"file://D:/x.mp3", "D:/x.mp3"},
        {"file://nas/share/Music/x.mp3", "//nas/share/Music/x.mp3"},
        {"file:///Du%CC%81lama%CC%81n.mp3", "/Du\xcc\x81lama\xcc\x81n.mp3"},
        {"file:///a%23b.mp3#fragment", "/a#b.mp3"},
        {"file:///a%3Fb.mp3?query", "/a?b.mp3"},
        {"file://localhost/Network/!$&'()+,=@~.mp3", "/Network/!$&'()+,=@~.mp3"},
        {"http://example.com/x.mp3", ""},
        {"file:///bad%2", ""},
        {"file:///bad%zz.mp3", ""},
        {"file:///cut%00.mp3", ""},
        {"file://host", ""},
        {"file:relative.mp3", ""},
        {"", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(decodedPathForLocation(QString::fromUtf8(c.location)), QString::fromUtf8(c.path))
            << c.location;
    }
}

// A name that is no UTF-8 (Latin-1 "Café", a stray byte) decodes to the
// very bytes the URL encodes, and the file is found by them.
TEST(TrackLocation, NamesThatAreNoUtf8KeepTheirBytes)
{
    // The second name holds a literal percent sign, which must come back as "%FF" and not as one
    // byte. The last two are a two-byte sequence cut short and an encoded surrogate, both invalid
    // in UTF-8.
    for (const char *name :
         {"/Caf\xe9.mp3", "/%FF.mp3", "/\xff\xfe", "/a\xc3(b", "/\xed\xa0\x80"}) {
        const QByteArray bytes(name);
        const QString path = decodedPathForLocation(
            u"file://"_qs + QString::fromLatin1(bytes.toPercentEncoding("/")));
        EXPECT_EQ(platform::bytesOfFileName(path), bytes) << name;
        EXPECT_EQ(platform::bytesOfFileName(platform::fileNameFromBytes(bytes)), bytes) << name;
    }
    EXPECT_EQ(platform::fileNameFromBytes("/R\xc3\xb6yksopp"), u"/R\u00f6yksopp"_qs)
        << "UTF-8 reads as the text it is";

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // encodeName gives the folder's path in the bytes the file system uses, so the stray byte can
    // be appended without passing through a QString.
    const QByteArray latin1 = QFile::encodeName(folder.path()) + "/Caf\xe9.mp3";
    {
        // fopen takes the bytes as they are. A file system that refuses names outside UTF-8 fails
        // the test here, before any lookup.
        FILE *file = std::fopen(latin1.constData(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("ID3", file);
        std::fclose(file);
    }
    const QString location = u"file://"_qs + QString::fromLatin1(latin1.toPercentEncoding("/"));
    const QString found = localPathForLocation(location);
    EXPECT_EQ(platform::bytesOfFileName(found), latin1);
}

TEST(TrackLocation, FindsFilesWhereTheyStandInEitherUnicodeForm)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString base = folder.path();
    makeFile(base + u"/Plain Song.mp3"_qs);
    makeFile(base + QString::fromUtf8("/D\xc3\xbal\xc3\xa1m\xc3\xa1n.mp3")); // NFC on disk
    makeFile(base + QString::fromUtf8("/Ro\xcc\x88yksopp.mp3"));             // NFD on disk
    // A folder with a track's name: it exists on disk, yet the lookup below must not take it for a
    // file.
    ASSERT_TRUE(QDir().mkpath(base + u"/Folder.mp3"_qs));
    // Fully encoded, so that a temporary path with spaces or other special characters still forms
    // a valid location once a name is appended.
    const QString url = QUrl::fromLocalFile(base).toString(QUrl::FullyEncoded);

    EXPECT_EQ(localPathForLocation(url + u"/Plain%20Song.mp3"_qs), base + u"/Plain Song.mp3"_qs);
    // The location spells the accents decomposed and the disk holds them composed; the next check
    // has it the other way round. The expected result is the spelling on disk, since that is the
    // name the file was made with.
    EXPECT_EQ(localPathForLocation(url + u"/Du%CC%81la%CC%81ma%CC%81n.mp3"_qs),
              base + QString::fromUtf8("/D\xc3\xbal\xc3\xa1m\xc3\xa1n.mp3"));
    EXPECT_EQ(localPathForLocation(url + u"/R%C3%B6yksopp.mp3"_qs),
              base + QString::fromUtf8("/Ro\xcc\x88yksopp.mp3"));
    EXPECT_TRUE(localPathForLocation(url + u"/Folder.mp3"_qs).isEmpty());
    EXPECT_TRUE(localPathForLocation(url + u"/Missing.mp3"_qs).isEmpty());
}

TEST(TrackLocation, ReRootsAMacLibraryBelowItsLastITunesMusicFolder)
{
    // This library's "Music Folder" ("iTunesss Music") holds none of its
    // tracks; they lie below ".../iTunes Music/".
    CopiedLibrary library;
    if (!library.copy(u"2_mac_itunes-12.3.1.23_csev-py4e.xml"_qs))
        GTEST_SKIP() << "no fixture library in " << fixtures.toStdString();
    const QString base = QFileInfo(library.place.libraryFile).absolutePath();
    const QString asche = firstContaining(library.locations, u"Asche%20Zu%20Asche"_qs);
    const QString dulaman = firstContaining(library.locations, u"Du%CC%81lama%CC%81n"_qs);
    // No file is made for this track, so it shows that re-rooting reports a path only where a file
    // stands.
    const QString grease = firstContaining(library.locations, u"Beauty%20School"_qs);
    ASSERT_FALSE(asche.isEmpty());
    ASSERT_FALSE(dulaman.isEmpty());
    ASSERT_FALSE(grease.isEmpty());

    const QString aschePath = base + u"/iTunes Music/Rammstein/Herzeleid/04 Asche Zu Asche.mp3"_qs;
    // The name on disk is composed while the location looked up above is decomposed, so re-rooting
    // and the matching of Unicode forms have to work together here.
    const QString dulamanPath =
        base + QString::fromUtf8("/iTunes Music/Compilations/Natural Wonders Music Sampler "
                                 "1999/03 D\xc3\xbalam\xc3\xa1n.mp3");
    makeFile(aschePath);
    makeFile(dulamanPath);

    EXPECT_EQ(localPathForLocation(asche, library.place), aschePath);
    EXPECT_EQ(localPathForLocation(dulaman, library.place), dulamanPath);
    EXPECT_TRUE(localPathForLocation(grease, library.place).isEmpty());
    EXPECT_TRUE(localPathForLocation(asche).isEmpty()) << "no library place, no re-rooting";
}

TEST(TrackLocation, ReRootsAWindowsLibraryBelowItsMusicFolder)
{
    CopiedLibrary library;
    if (!library.copy(u"4_win_itunes-11.1.3_dwittenberg.xml"_qs))
        GTEST_SKIP() << "no fixture library in " << fixtures.toStdString();
    // The place keeps the music folder as the location it was in the library, and it decodes to
    // the Windows path with its closing slash.
    EXPECT_EQ(decodedPathForLocation(library.place.musicFolder),
              u"C:/Users/Emile/Music/iTunes/iTunes Media/"_qs);
    const QString base = QFileInfo(library.place.libraryFile).absolutePath();
    const QString takeOnMe = firstContaining(library.locations, u"Take%20On%20Me"_qs);
    const QString tock = firstContaining(library.locations, u"T%C3%B6ck's%20Taunt"_qs);
    ASSERT_FALSE(takeOnMe.isEmpty());
    ASSERT_FALSE(tock.isEmpty());

    // The whole "iTunes Media" folder copied beside the library file...
    const QString takeOnMePath =
        base + u"/iTunes Media/Music/A-Ha/Unknown Album/01 Take On Me.mp3"_qs;
    makeFile(takeOnMePath);
    EXPECT_EQ(localPathForLocation(takeOnMe, library.place), takeOnMePath);

    // ...or only its contents, with the name decomposed as a Mac copies it.
    const QString tockPath =
        base + QString::fromUtf8("/Music/Amon Amarth/Surtur Rising/02 To\xcc\x88"
                                 "ck's Taunt - Loke's Treachery P.mp3");
    makeFile(tockPath);
    EXPECT_EQ(localPathForLocation(tock, library.place), tockPath);

    // Each location of the library is looked up against the two files made above. A count of two
    // shows that no other entry is led to one of them by mistake.
    int found = 0;
    for (const QString &location : library.locations)
        found += localPathForLocation(location, library.place).isEmpty() ? 0 : 1;
    EXPECT_EQ(found, 2);
}

TEST(TrackLocation, ReRootingComparesTheMusicFolderLooselyAndStaysInside)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString base = folder.path();
    // Library.xml is never written: the place is built from the path alone, and its folder is what
    // the tracks are looked for in.
    const LibraryPlace place =
        iTunesLibraryPlace(base + u"/Library.xml"_qs, u"file:///Users/Joe/My%20Mu%CC%88sic/"_qs);
    makeFile(base + u"/Artist/Song.mp3"_qs);
    // In "x/../../Secret.mp3" the steps up cancel both x and the music folder, so the location
    // means /Users/Joe/Secret.mp3, outside that folder. This file gives a careless re-rooting
    // something to find.
    makeFile(base + u"/Secret.mp3"_qs);

    // Case and Unicode form differ from the music folder's: still below it.
    EXPECT_EQ(localPathForLocation(u"file:///users/joe/My%20M%C3%BCsic/Artist/Song.mp3"_qs, place),
              base + u"/Artist/Song.mp3"_qs);
    EXPECT_EQ(localPathForLocation(u"file://localhost/E:/iTunes%20Media/Artist/Song.mp3"_qs, place),
              base + u"/Artist/Song.mp3"_qs);
    // The folder names are the library's kind's: a place without them
    // re-roots only below its own music folder.
    const LibraryPlace plain{place.libraryFile, place.musicFolder};
    EXPECT_TRUE(
        localPathForLocation(u"file://localhost/E:/iTunes%20Media/Artist/Song.mp3"_qs, plain)
            .isEmpty());
    EXPECT_EQ(localPathForLocation(u"file:///users/joe/My%20M%C3%BCsic/Artist/Song.mp3"_qs, plain),
              base + u"/Artist/Song.mp3"_qs);
    // Nothing climbs out of the library's folder, and a path below no known
    // folder is not guessed at.
    EXPECT_TRUE(
        localPathForLocation(u"file:///Users/Joe/My%20M%C3%BCsic/x/../../Secret.mp3"_qs, place)
            .isEmpty());
    // Artist/Song.mp3 does exist beside the library, so a search by the end of the path alone
    // would find it and fail here.
    EXPECT_TRUE(localPathForLocation(u"file:///Elsewhere/Artist/Song.mp3"_qs, place).isEmpty());
    // The music folder itself leaves nothing below it to look for, and the library's folder must
    // not be returned as a track.
    EXPECT_TRUE(localPathForLocation(u"file:///Users/Joe/My%20M%C3%BCsic/"_qs, place).isEmpty());
}
