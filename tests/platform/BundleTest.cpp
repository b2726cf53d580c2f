// Resources, information dictionaries, translations, the placeholder
// formatter, opening documents and tab pages by identifier.
#include <platform/Bundle.h>
#include <platform/Documents.h>
#include <platform/Localization.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks how the platform layer finds resources, translates texts, fills in format patterns, opens
// documents and selects pages. The bundle tests work on the build tree's own resources or on a
// temporary folder, and the document test catches the URL instead of starting a program. Several
// tests change state of the whole process, such as an environment variable, installed translators
// or a URL handler, and undo it before they end so that others are not affected.
const QString buildResources = QStringLiteral(TONRIX_BINARY_DIR "/share/tonrix");

TEST(BundleTest, MainBundleIsTheShareFolderBesideTheExecutable)
{
    // Tests run from <build>/bin, as the game does from the build tree.
    EXPECT_EQ(QDir(platform::Bundle::mainBundle().resourcePath()).canonicalPath(),
              QDir(buildResources).canonicalPath());
    // The variable is read at the time of the call, even after the main bundle has been made, and
    // its value comes back as written. It is unset again because other tests share the process.
    qputenv("TONRIX_DATA_DIR", "/somewhere/else");
    EXPECT_EQ(platform::Bundle::defaultResourcePath(), QStringLiteral("/somewhere/else"));
    qunsetenv("TONRIX_DATA_DIR");
}

TEST(BundleTest, ResourcesByNameAndType)
{
    QTemporaryDir folder;
    // The unnamed QFile creates an empty file and closes it at the end of the statement; looking
    // up a resource depends on its name, not on its content.
    QFile(folder.filePath(QStringLiteral("TonrixHelp.html"))).open(QIODevice::WriteOnly);
    QDir(folder.path()).mkdir(QStringLiteral("Diamond.tif")); // a folder is no resource
    const platform::Bundle bundle(folder.path());
    EXPECT_EQ(bundle.pathForResource(QStringLiteral("TonrixHelp"), QStringLiteral("html")),
              folder.filePath(QStringLiteral("TonrixHelp.html")));
    // With an empty type the name must carry the extension itself.
    EXPECT_EQ(bundle.pathForResource(QStringLiteral("TonrixHelp.html"), QString()),
              folder.filePath(QStringLiteral("TonrixHelp.html")));
    EXPECT_TRUE(
        bundle.pathForResource(QStringLiteral("TonrixHelp"), QStringLiteral("pdf")).isNull());
    EXPECT_TRUE(bundle.pathForResource(QStringLiteral("Diamond"), QStringLiteral("tif")).isNull());
    // A folder without an information dictionary gives an empty map, not an error.
    EXPECT_TRUE(bundle.infoDictionary().isEmpty());
}

TEST(BundleTest, InformationDictionariesAndTranslations)
{
    // Held by pointer so that it can be destroyed in the middle of the test. The reference taken
    // from it must not be used after the reset below.
    auto german = std::make_unique<platform::Bundle>(buildResources);
    platform::Bundle &bundle = *german;
    const QVariantMap info = bundle.infoDictionary();
    EXPECT_EQ(info.value(QStringLiteral("CFBundleShortVersionString")).toString(),
              QStringLiteral("1.0"));
    EXPECT_EQ(info.value(QStringLiteral("CFBundleVersion")).toString(), QStringLiteral("1"));
    const QString copyright = QStringLiteral("Copyright © 2026 The Tonrix developers");
    EXPECT_EQ(info.value(QStringLiteral("NSHumanReadableCopyright")).toString(), copyright);
    EXPECT_EQ(bundle.localizedInfoDictionary(), info); // English: the keys themselves

    ASSERT_TRUE(bundle.installTranslator(QLocale(QLocale::German, QLocale::Germany)));
    EXPECT_EQ(bundle.localizedInfoDictionary()
                  .value(QStringLiteral("NSHumanReadableCopyright"))
                  .toString(),
              QStringLiteral("Copyright © 2026 Die Tonrix-Entwickler"));
    // Qt's own texts follow: key names in menus, standard buttons.
    EXPECT_EQ(QKeySequence(Qt::CTRL | Qt::Key_Q).toString(QKeySequence::NativeText),
              QStringLiteral("Strg+Q"));
    EXPECT_EQ(bundle.localizedInfoDictionary().value(QStringLiteral("CFBundleVersion")).toString(),
              QStringLiteral("1"));
    // A text with no translation comes back as its own key, unless the caller passes a second
    // argument to be returned instead.
    EXPECT_EQ(bundle.localizedStringForKey(QStringLiteral("No translation for this")),
              QStringLiteral("No translation for this"));
    EXPECT_EQ(
        bundle.localizedStringForKey(QStringLiteral("No translation"), QStringLiteral("fallback")),
        QStringLiteral("fallback"));

    EXPECT_FALSE(bundle.installTranslator(QLocale(QLocale::Japanese))); // none: German stays
    // Still differs from the English dictionary, so the failed call has not removed the German
    // translator.
    EXPECT_NE(bundle.localizedInfoDictionary(), info);
    german.reset(); // the bundle's translators go with it
    EXPECT_EQ(QKeySequence(Qt::CTRL | Qt::Key_Q).toString(QKeySequence::NativeText),
              QStringLiteral("Ctrl+Q"));
    // A new bundle on the same folder starts in English again: the language belongs to the bundle
    // that installed it, not to the folder.
    platform::Bundle english(buildResources);
    EXPECT_EQ(english.localizedInfoDictionary()
                  .value(QStringLiteral("NSHumanReadableCopyright"))
                  .toString(),
              copyright);
}

// Placeholders take the arguments in order, or by a position counted from 1: "%2$@ vor %1$@" with
// A and B gives "B vor A". A missing argument becomes empty text and a surplus one is ignored.
// Integers are cut towards zero, so -2.9 shows as -2. "%%" becomes one percent sign, while "%s",
// "%1" and a lone "%" stay as they are.
TEST(FormatTest, FillsPlaceholdersInOnePass)
{
    const struct
    {
        const char *pattern;
        QVariantList arguments;
        const char *expected;
    } cases[] = {
        {"%@ (%d songs)", {QStringLiteral("Rock"), 12}, "Rock (12 songs)"},
        {"%@ (%@)", {QStringLiteral("1.2"), QStringLiteral("45")}, "1.2 (45)"},
        // What an argument brings in is never substituted again.
        {"%@ (%d songs)", {QStringLiteral("100%@ %d %1 %%"), 3}, "100%@ %d %1 %% (3 songs)"},
        {"%@ and %@", {QStringLiteral("%@"), QStringLiteral("x")}, "%@ and x"},
        {"%2$@ vor %1$@", {QStringLiteral("A"), QStringLiteral("B")}, "B vor A"},
        {"%ld of %lld, %i", {1, 2, 3}, "1 of 2, 3"},
        {"%d", {2.9}, "2"},
        {"%d", {-2.9}, "-2"},
        // Reals no integer holds show the range's end, NaN as 0.
        {"%d", {1e19}, "9223372036854775807"},
        {"%d", {-1e300}, "-9223372036854775808"},
        {"%d", {std::nan("")}, "0"},
        {"%@", {1.5}, "1.5"},
        {"%@", {42}, "42"},
        {"100%% %s %1 %", {}, "100% %s %1 %"},
        {"%@ and %@", {QStringLiteral("only")}, "only and "},
        {"", {QStringLiteral("x")}, ""},
    };
    // The pattern is printed with a failure, since the line number is the same for all cases.
    for (const auto &c : cases)
        EXPECT_EQ(platform::format(QString::fromUtf8(c.pattern), c.arguments),
                  QString::fromUtf8(c.expected))
            << c.pattern;
}

// Qt calls open by name through the meta-object, so the slot must keep the name given to
// setUrlHandler. Q_OBJECT in a source file also needs the moc include at the end.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }
};

TEST(DocumentsTest, OpensFilesAsFileUrls)
{
    UrlCatcher catcher;
    // While this handler is set, file URLs go to catcher and no desktop program is started.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    EXPECT_TRUE(platform::openFile(QStringLiteral("/usr/share/tonrix/Tonrix Help.html")));
    // Comes before the ASSERT, which would leave the test early and skip it.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened[0],
              QUrl::fromLocalFile(QStringLiteral("/usr/share/tonrix/Tonrix Help.html")));
}

// Both widgets get the same four identifiers: the tabs through objectName, the stack through a
// property beside a different objectName.
TEST(DocumentsTest, SelectsPagesByIdentifier)
{
    QTabWidget tabs;
    QStackedWidget stack;
    for (const char *name : {"Welcome", "GameSettings", "Quiz", "HallOfFame"}) {
        auto *page = new QLabel;
        page->setObjectName(QLatin1String(name));
        // Adding a page hands it over to the widget, which deletes it; the same holds for the
        // stack.
        tabs.addTab(page, QLatin1String(name));
        auto *copy = new QLabel;
        copy->setObjectName(QStringLiteral("page") + QLatin1String(name));
        copy->setProperty("identifier", QLatin1String(name)); // wins over the objectName
        stack.addWidget(copy);
    }
    EXPECT_TRUE(platform::selectTabViewItemWithIdentifier(&tabs, QStringLiteral("Quiz")));
    EXPECT_EQ(tabs.currentIndex(), 2);
    // An unknown identifier leaves the current page selected, as the next check shows.
    EXPECT_FALSE(platform::selectTabViewItemWithIdentifier(&tabs, QStringLiteral("Nope")));
    EXPECT_EQ(platform::selectedTabViewItemIdentifier(&tabs), QStringLiteral("Quiz"));

    EXPECT_TRUE(platform::selectTabViewItemWithIdentifier(&stack, QStringLiteral("HallOfFame")));
    EXPECT_EQ(stack.currentIndex(), 3);
    // This is the objectName of a page that has an identifier property, and then only the property
    // counts. HallOfFame stays selected.
    EXPECT_FALSE(platform::selectTabViewItemWithIdentifier(&stack, QStringLiteral("pageWelcome")));
    EXPECT_EQ(platform::selectedTabViewItemIdentifier(&stack), QStringLiteral("HallOfFame"));
}

} // namespace

#include "BundleTest.moc"
