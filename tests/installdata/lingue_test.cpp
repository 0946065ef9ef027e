// Checks the installed text table of the model database: every text the main program's windows
// look up by number is there, worded in every language, and fits the way the windows show it.
#include "tests/support/tempdir.h"

#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// The numbers of the texts that the main program's core, windows, page writers and editor use.
constexpr int kWindowTexts[] = {
    6,   7,   8,   9,   10,  11,  12,  13,  16,  17,  18,  19,  23,  24,  25,  26,  27,  28,
    29,  30,  32,  34,  35,  36,  39,  40,  41,  42,  43,  44,  45,  47,  48,  49,  50,  51,
    56,  64,  65,  67,  77,  79,  80,  81,  114, 115, 117, 293, 294, 295, 296, 297, 298, 299,
    300, 301, 302, 303, 311, 315, 316, 317, 318, 319, 320, 321, 322, 323, 324, 325, 326, 327,
    328, 329, 330, 331, 333, 335, 337, 338, 339, 340, 341, 343, 344, 345, 346, 347, 348, 349,
    350, 351, 352, 353, 354, 377, 378, 379, 380, 381, 382, 383, 384, 385, 386, 387, 388, 391,
    424, 425, 427, 428, 429, 430, 432, 433, 434, 435, 436, 438, 439, 440, 441, 442, 443, 444,
    445, 446, 451, 453, 454, 455, 456, 457, 660, 661, 662, 663, 664, 665, 667, 672, 673, 674,
    676, 677, 678, 679, 681, 682, 683, 684, 686, 687, 688, 689, 690, 691, 692, 710, 711, 712,
    713, 714, 715, 716, 717, 718, 719, 720, 721, 722, 723, 724, 725, 747, 748, 749, 750, 751,
    754, 755, 756, 757, 758, 759, 760, 779, 781, 782, 783, 788, 789, 790, 791, 822, 823, 824,
    826, 829, 831, 835, 836, 837, 845, 847, 853, 854, 856, 865, 868, 869, 870, 880, 881, 887,
    941, 942, 970, 971, 972, 973, 974, 975, 2001, 2002, 2003, 2004,
    844, 849, 850, 851, 852, 2101, 2102, 2103,
    761, 762, 763, 764, 765, 766, 767, 768, 769, 770, 771, 772, 773, 774, 775, 776, 777, 778, 2301, 2302,
};

// Menus of the main window with the texts of their items, in menu order. Within one menu every
// accelerator must be distinct, or the keyboard reaches only the first item that has it.
const std::map<QString, std::vector<int>> kMenus = {
    {QStringLiteral("menu bar"), {6, 9, 7, 47, 747, 8}},
    {QStringLiteral("file"), {32, 10, 11, 689, 690, 12, 16, 783, 691, 35}},
    {QStringLiteral("port"), {13}},
    {QStringLiteral("controller"), {18, 19, 17, 293, 294, 295, 296, 692, 297, 887}},
    {QStringLiteral("maintenance"), {298, 299}},
    {QStringLiteral("language"), {48, 49, 50, 51}},
    {QStringLiteral("tools"), {845, 748, 749, 781}},
    {QStringLiteral("editor options"), {751, 754, 750}},
    {QStringLiteral("text colour"), {755, 756, 757, 758}},
    {QStringLiteral("monitor options"), {779, 829}},
    {QStringLiteral("help"), {300, 301, 302}},
};

// Menu captions that are shown nowhere else. All other texts also serve as window titles,
// tooltips, labels or messages, where an '&' would show as it stands.
QSet<int> menuOnlyCaptions()
{
    QSet<int> only;
    for (const auto& [name, items] : kMenus)
        for (int n : items)
            only.insert(n);
    for (int shared : {689, 749, 781, 845}) // also a box title, a tooltip or a window caption
        only.remove(shared);
    return only;
}

const QStringList kLanguages = {QStringLiteral("Italiano"), QStringLiteral("Inglese"),
                                QStringLiteral("Francese"), QStringLiteral("Tedesco")};

class InstalledTexts : public ::testing::Test {
protected:
    // Opened per test: a failure here must fail the tests, not skip them.
    void SetUp() override
    {
        const QString path = testsupport::distDir() + QStringLiteral("/FileInc/var.mdb");
        ASSERT_TRUE(QFileInfo::exists(path)) << "no installed model database at " << path.toStdString();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection());
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
    }
    void TearDown() override
    {
        if (QSqlDatabase::contains(connection())) {
            QSqlDatabase::database(connection(), false).close();
            QSqlDatabase::removeDatabase(connection());
        }
    }
    static QString connection() { return QStringLiteral("installdata_lingue"); }

    static QSqlQuery run(const QString& sql)
    {
        QSqlQuery q(QSqlDatabase::database(connection()));
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return q;
    }

    // Every row by number: the four language fields.
    static std::map<int, QStringList> allTexts()
    {
        std::map<int, QStringList> texts;
        QSqlQuery q = run(QStringLiteral("SELECT Indice, Italiano, Inglese, Francese, Tedesco FROM Lingue"));
        while (q.next()) {
            QStringList fields;
            for (int i = 1; i <= 4; ++i)
                fields << (q.isNull(i) ? QString() : q.value(i).toString());
            texts[q.value(0).toInt()] = fields;
        }
        return texts;
    }
};

} // namespace

TEST_F(InstalledTexts, TableHasTheFieldsAndTheUniqueIndexTheLookupUses)
{
    QSqlRecord record = QSqlDatabase::database(connection()).record(QStringLiteral("Lingue"));
    QStringList fields;
    for (int i = 0; i < record.count(); ++i)
        fields << record.fieldName(i);
    EXPECT_EQ(fields, QStringList({QStringLiteral("Indice")}) + kLanguages);

    QSqlQuery index = run(QStringLiteral("SELECT \"unique\" FROM pragma_index_list('Lingue') WHERE name = 'Lingue_Indice'"));
    ASSERT_TRUE(index.next()) << "index Lingue_Indice is missing";
    EXPECT_EQ(index.value(0).toInt(), 1);
    QSqlQuery columns = run(QStringLiteral("SELECT name FROM pragma_index_info('Lingue_Indice')"));
    QStringList indexed;
    while (columns.next())
        indexed << columns.value(0).toString();
    EXPECT_EQ(indexed, QStringList{QStringLiteral("Indice")});

    QSqlQuery duplicates = run(QStringLiteral("SELECT Indice FROM Lingue GROUP BY Indice HAVING COUNT(*) > 1"));
    EXPECT_FALSE(duplicates.next()) << "text " << duplicates.value(0).toInt() << " appears twice";
}

TEST_F(InstalledTexts, EveryTextTheWindowsUseIsPresent)
{
    const auto texts = allTexts();
    for (int n : kWindowTexts)
        EXPECT_TRUE(texts.count(n)) << "text " << n << " is missing";
}

TEST_F(InstalledTexts, EveryRowIsWordedInEveryLanguage)
{
    const auto texts = allTexts();
    ASSERT_FALSE(texts.empty());
    for (const auto& [n, fields] : texts)
        for (int lang = 0; lang < kLanguages.size(); ++lang)
            EXPECT_FALSE(fields[lang].trimmed().isEmpty())
                << "text " << n << " has no " << kLanguages[lang].toStdString() << " wording";
}

// The messages this suite adds of its own (9xx, 20xx to 23xx) speak French and German, not the
// English wording repeated.
TEST_F(InstalledTexts, OurOwnTextsAreTranslatedIntoFrenchAndGerman)
{
    const auto texts = allTexts();
    int own = 0;
    for (const auto& [n, fields] : texts) {
        if (!((n >= 900 && n <= 999) || (n >= 2000 && n <= 2399)))
            continue;
        ++own;
        EXPECT_NE(fields[2], fields[1]) << "text " << n << " has English in its French column";
        EXPECT_NE(fields[3], fields[1]) << "text " << n << " has English in its German column";
    }
    EXPECT_GT(own, 0);
}

TEST_F(InstalledTexts, OnlyMenuCaptionsCarryAcceleratorsAndThoseAreDistinctPerMenu)
{
    const auto texts = allTexts();
    const QSet<int> menuOnly = menuOnlyCaptions();
    for (int n : kWindowTexts) {
        auto it = texts.find(n);
        if (it == texts.end())
            continue; // reported by the presence test
        const QStringList& fields = it->second;
        for (int lang = 0; lang < kLanguages.size(); ++lang) {
            const qsizetype marks = fields[lang].count(QLatin1Char('&'));
            if (menuOnly.contains(n))
                EXPECT_LE(marks, 1) << "text " << n << " " << kLanguages[lang].toStdString();
            else
                EXPECT_EQ(marks, 0) << "text " << n << " is not a menu-only caption but has an '&' in "
                                    << kLanguages[lang].toStdString();
        }
    }

    for (const auto& [menu, items] : kMenus)
        for (int lang = 0; lang < kLanguages.size(); ++lang) {
            QSet<QChar> used;
            for (int n : items) {
                auto it = texts.find(n);
                if (it == texts.end())
                    continue; // reported by the presence test
                const QString caption = it->second[lang];
                const qsizetype at = caption.indexOf(QLatin1Char('&'));
                if (at < 0 || at + 1 >= caption.size())
                    continue;
                const QChar key = caption.at(at + 1).toLower();
                EXPECT_FALSE(used.contains(key)) << "accelerator '" << QString(key).toStdString() << "' twice in the "
                                                 << menu.toStdString() << " menu, "
                                                 << kLanguages[lang].toStdString() << " (text " << n << ")";
                used.insert(key);
            }
        }
}

TEST_F(InstalledTexts, TextsJoinedToValuesKeepTheirSeparatingBlank)
{
    // The windows glue these texts straight onto a number or another text.
    struct Case { int n; bool leadingBlank; bool trailingBlank; const char* joinedAs; };
    const Case cases[] = {
        {335, false, true, "status bar: text, row, \"  C\", column"},
        {318, true, false, "tree: text 317, port number, text"},
        {319, true, false, "tree: controller description, text"},
        {320, true, false, "tree: controller description, text, blank and value"},
        {322, true, true, "tree: port protocol, text, serial settings"},
        {323, false, true, "tree: text, project file"},
        {451, true, false, "main caption: program version, text"},
        {67, true, false, "size: digits, text"},
    };
    const auto texts = allTexts();
    for (const Case& c : cases) {
        auto it = texts.find(c.n);
        ASSERT_NE(it, texts.end()) << "text " << c.n;
        for (int lang = 0; lang < kLanguages.size(); ++lang) {
            const QString t = it->second[lang];
            if (c.leadingBlank) {
                EXPECT_TRUE(t.startsWith(QLatin1Char(' '))) << "text " << c.n << " (" << c.joinedAs << ")";
            }
            if (c.trailingBlank) {
                EXPECT_TRUE(t.endsWith(QLatin1Char(' '))) << "text " << c.n << " (" << c.joinedAs << ")";
            }
        }
    }
    // The printed summary shows only the first four characters of the trimmed unit.
    for (int lang = 0; lang < kLanguages.size(); ++lang)
        EXPECT_GE(texts.at(67)[lang].trimmed().size(), 4);
}
